#pragma once
// The player made from its template on flat ground, with the camera rig following it and the
// player registry beside it, as the gameplay scene puts them (without the city).
#include <string>

#include "camera/CameraManager.h"
#include "camera/CameraRig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"

namespace player_scene {

struct Scene {
    platform::GameObject* ground = nullptr;
    platform::GameObject* camera = nullptr;
    PlayerManager* manager = nullptr;
    Player* player = nullptr;
    Game::Character::CharacterController::AnimationController* motor = nullptr;
    platform::Rigidbody* body = nullptr;
};

// A static box whose top face is at height 0, 400 units wide.
inline platform::GameObject* FlatGround() {
    platform::GameObject* g = platform::GameObject::Create("Ground");
    g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
    g->transform()->set_position(platform::Vector3(0, -0.5f, 0));
    g->AddComponent<platform::BoxCollider>()->set_size(platform::Vector3(400, 1, 400));
    return g;
}

inline Scene Make(const platform::Vector3& at = platform::Vector3(0, 0.05f, 0)) {
    Scene s;
    std::vector<platform::SceneProblem> problems;
    platform::SceneFile::LoadTagsAndLayers(&problems);
    s.ground = FlatGround();
    platform::GameObject* templ = platform::SceneFile::FindTemplate("Player");
    if (!templ) return s;
    platform::GameObject* go = platform::Instantiate(templ, at, platform::Quaternion::identity());
    s.camera = CameraRig::Create(go->transform());
    platform::GameObject* managers = platform::GameObject::Create("Managers");
    s.manager = managers->AddComponent<PlayerManager>();
    managers->AddComponent<PlayerInteractionsManager>();
    s.player = go->GetComponent<Player>();
    s.motor = go->GetComponent<Game::Character::CharacterController::AnimationController>();
    s.body = go->GetComponent<platform::Rigidbody>();
    return s;
}

}  // namespace player_scene
