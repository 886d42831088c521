#include "app/GameScenes.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game_app {

using namespace platform;

namespace {

void BuildGamePlay() {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->transform()->set_position(Vector3(0.0f, 30.0f, -60.0f));
    camera->transform()->LookAt(Vector3::zero());

    GameObject* city = GameObject::Create("City");
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetParent(city->transform(), false);
    ground->transform()->set_localScale(Vector3(1000.0f, 1.0f, 1000.0f));
    // A block grid stands in for the city content.
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z) {
            GameObject* block = GameObject::Create("Block");
            block->transform()->SetParent(city->transform(), false);
            block->transform()->set_localPosition(Vector3(x * 40.0f, 10.0f, z * 40.0f));
            block->transform()->set_localScale(Vector3(20.0f, 20.0f + 5.0f * ((x + z + 4) % 4), 20.0f));
        }
    GameObject* light = GameObject::Create("Directional Light");
    light->transform()->set_rotation(Quaternion::Euler(50.0f, -30.0f, 0.0f));
}

void BuildMenu() { GameObject::Create("Menu"); }
void BuildPerformanceDetecting() { GameObject::Create("PerformanceDetecting"); }

}  // namespace

void RegisterScenes() {
    SceneManager::RegisterScene("Menu", BuildMenu);
    SceneManager::RegisterScene("GamePlay", BuildGamePlay);
    SceneManager::RegisterScene("PerformanceDetecting", BuildPerformanceDetecting);
}

}  // namespace game_app
