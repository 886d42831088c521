#include "platform/scene/Object.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {
int g_nextInstanceId = 1;
}

thread_local detail::RefFixups* detail::g_refFixups = nullptr;

Object::Object() : life_(std::make_shared<ObjectLife>()), instanceId_(g_nextInstanceId++) {}
Object::Object(const Object&) : Object() {}
Object::~Object() { life_->alive = false; }

void Object::Destroy(Object* object, float delay) {
    if (!object || !object->IsAlive()) return;
    Engine::Instance().ScheduleDestroy(object, delay);
}

void Object::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    Engine::Instance().DestroyNow(object);
}

void Object::KeepAcrossLoads(Object* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (go) Engine::Instance().KeepAcrossLoads(go);
}

}  // namespace platform
