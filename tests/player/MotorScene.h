#pragma once
// A small scene for the humanoid motor: flat ground, a generated body with its animator, rigid
// body, capsule and surface sensor, and a driver that hands the motor a scripted input every step.
#include <string>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/SurfaceSensor.h"

namespace motor_scene {

using Motor = Game::Character::CharacterController::AnimationController;
using Game::Character::CharacterController::AnimState;

constexpr int kBodyLayer = 8;
constexpr int kNotBody = ~(1 << kBodyLayer);

// An input with no wish at all; the attack record says "no melee, no ranged weapon".
inline Motor::Input Idle() {
    Motor::Input in;
    in.AttackState.MeleeAttackState = MeleeAttackState::None;
    in.AttackState.RangedAttackState = RangedAttackState::None;
    in.AttackState.RangedWeaponType = RangedWeaponType::None;
    return in;
}

// Hands the motor its input once per physics step, as the player step does.
class MotorDriver : public platform::GameBehaviour {
public:
    Motor* motor = nullptr;
    Motor::Input in = Idle();
    bool drive = true;
    void FixedUpdate() override {
        if (drive && motor) motor->Move(in);
    }
};

struct Body {
    platform::GameObject* go = nullptr;
    platform::Rigidbody* rb = nullptr;
    platform::CapsuleCollider* capsule = nullptr;
    platform::Animator* animator = nullptr;
    SurfaceSensor* sensor = nullptr;
    Motor* motor = nullptr;
    MotorDriver* driver = nullptr;
};

// A static box whose top face is at `top`, turned by `pitch` degrees about x.
inline platform::GameObject* Ground(float top = 0.0f, float pitch = 0.0f, const std::string& name = "Ground") {
    platform::GameObject* g = platform::GameObject::Create(name);
    g->transform()->set_rotation(platform::Quaternion::Euler(pitch, 0, 0));
    g->transform()->set_position(platform::Vector3(0, top, 0) - g->transform()->up() * 0.5f);
    g->AddComponent<platform::BoxCollider>()->set_size(platform::Vector3(200, 1, 200));
    return g;
}

// `layer` is the body's own layer; `ground` what its sensor and motor rays take for ground.
inline Body MakeBody(const platform::Vector3& at, bool asPlayer = false, std::string* problem = nullptr,
                     int layer = kBodyLayer, int ground = kNotBody) {
    Body b;
    b.go = platform::AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "Body", problem);
    if (!b.go) return b;
    b.go->set_layer(layer);
    b.go->transform()->set_position(at);
    b.animator = b.go->GetComponent<platform::Animator>();
    b.animator->set_runtimeAnimatorController(
        platform::AnimationAssets::LoadController("Animation/Controllers/Character.controller.json", problem));
    b.rb = b.go->AddComponent<platform::Rigidbody>();
    b.rb->set_mass(70.0f);
    b.rb->set_freezeRotation(true);
    b.capsule = b.go->AddComponent<platform::CapsuleCollider>();
    b.capsule->set_radius(0.3f);
    b.capsule->set_height(1.8f);
    platform::GameObject* s = platform::GameObject::Create("Sensor");
    s->set_layer(layer);
    s->transform()->SetParent(b.go->transform(), false);
    b.sensor = s->AddComponent<SurfaceSensor>();
    b.sensor->TransformPositionOffset = platform::Vector3(0, 0.5f, 0);
    b.sensor->CheckingRayLenght = 0.7f;
    b.sensor->SurfaceLayerMask = ground;
    if (asPlayer) b.go->AddComponent<Player>();
    b.motor = b.go->AddComponent<Motor>();
    b.motor->advancedSettings.GroundLayerMask = ground;
    b.driver = b.go->AddComponent<MotorDriver>();
    b.driver->motor = b.motor;
    return b;
}

}  // namespace motor_scene
