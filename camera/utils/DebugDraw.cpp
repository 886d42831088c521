/*
 * Shows short-lived marker spheres from a fixed pool, so drawing one creates no scene object after
 * the drawer exists. Awake builds the hidden spheres, Sphere claims one and sets its timer, and
 * Update counts the timers down and hides what has run out. Enabled switches the common root,
 * while the timers go on counting.
 */
#include "camera/utils/DebugDraw.h"

#include <algorithm>
#include <memory>

#include "camera/CameraInstance.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"

namespace CameraFramework {

bool DebugDraw::Enabled = false;
platform::Ref<DebugDraw> DebugDraw::instance;

DebugDraw* DebugDraw::Instance() {
    if (!instance) instance = CameraInstance::CreateInstance<DebugDraw>("DebugDraw");
    return instance.get();
}

void DebugDraw::Awake() {
    instance = this;
    debugRoot = platform::GameObject::Create("DebugDrawRoot");
    debugRoot->transform()->SetParent(transform(), false);
    for (DbgObject& d : dbgObjects) {
        platform::GameObject* s = platform::CreatePrimitive(platform::PrimitiveType::Sphere, "DebugSphere");
        // Without its collider a marker cannot be hit by physics queries or block anything.
        if (auto* c = s->GetComponent<platform::Collider>()) platform::Object::DestroyImmediate(c);
        s->transform()->SetParent(debugRoot->transform(), false);
        // One material per sphere, because Sphere colours the shared material and would otherwise
        // recolour the other markers too.
        s->GetComponent<platform::MeshRenderer>()->set_sharedMaterial(
            std::make_shared<platform::Material>(platform::Shader::Find("VertexLit")));
        s->SetActive(false);
        d.obj = s;
        d.timer = -1;
    }
}

void DebugDraw::OnDestroy() {
    // Clears the pointer only if it still refers to this drawer, so a newer instance stays
    // registered.
    if (instance.get() == this) instance = nullptr;
}

void DebugDraw::Sphere(const platform::Vector3& position, const platform::Color& color, float scale, int frames) {
    DebugDraw* d = Instance();
    auto& list = d->dbgObjects;
    // Idle timers keep falling below -1, so the longest idle entry comes first; a visible one is
    // taken over only when none is idle.
    std::sort(list.begin(), list.end(), [](const DbgObject& a, const DbgObject& b) { return a.timer < b.timer; });
    DbgObject& e = list.front();
    e.timer = frames;
    if (platform::GameObject* s = e.obj.get()) {
        s->transform()->set_position(position);
        s->transform()->set_localScale(platform::Vector3::one() * scale);
        s->GetComponent<platform::MeshRenderer>()->sharedMaterial()->set_color(color);
        s->SetActive(true);
    }
}

void DebugDraw::Update() {
    if (debugRoot) debugRoot->SetActive(Enabled);
    for (DbgObject& d : dbgObjects) {
        --d.timer;
        // Hides at -1, not 0: a timer set to 2 survives two updates and is hidden by the third.
        if (d.timer < 0 && d.obj) d.obj->SetActive(false);
    }
}

}  // namespace CameraFramework
