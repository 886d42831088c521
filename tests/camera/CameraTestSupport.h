#pragma once
// A small world for camera tests: walls as static boxes, a target, and the camera rig built as a
// scene so its parts wake together.
#include <cmath>
#include <functional>
#include <string>

#include "camera/CameraRig.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"

namespace camera_test {

inline platform::GameObject* Wall(const platform::Vector3& at, const platform::Vector3& size, const std::string& tag = "") {
    auto* go = platform::GameObject::Create("Wall");
    go->transform()->set_position(at);
    go->AddComponent<platform::BoxCollider>()->set_size(size);
    if (!tag.empty()) go->set_tag(tag);
    return go;
}

// The heading of a view direction in degrees, clockwise from +z seen from above.
inline float YawOf(const platform::Vector3& f) { return std::atan2(f.x, f.z) * platform::Maths::Rad2Deg; }
// How far a view direction looks down, in degrees (negative: up).
inline float PitchOf(const platform::Vector3& f) {
    return -std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * platform::Maths::Rad2Deg;
}

// Builds the scene `name` from the builder and loads it (the builder's objects wake together).
inline void LoadBuilt(const std::string& name, std::function<void()> builder) {
    platform::SceneManager::RegisterScene(name, std::move(builder));
    platform::SceneManager::LoadScene(name);
    platform::Engine::Instance().StepFrame(0.0f);
}

}  // namespace camera_test
