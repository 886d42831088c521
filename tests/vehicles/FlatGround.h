#pragma once
// The vehicle tests' world: a terrain box `size` metres square and 1 m thick whose top is at y = 0.
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace testing_support {

inline platform::GameObject* CreateFlatGround(float size) {
    platform::GameObject* g = platform::GameObject::Create("Ground");
    g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
    g->AddComponent<platform::BoxCollider>()->set_size(platform::Vector3(size, 1, size));
    g->transform()->set_position(platform::Vector3(0, -0.5f, 0));
    return g;
}

}  // namespace testing_support
