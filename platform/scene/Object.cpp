/*
 * Gives each scene object its number and its lazily made life record, and hands requests to
 * destroy or keep an object to the engine once null and dead ones are dropped. Links and routines
 * share the record, so it can outlast the object and still report it gone.
 */
#include "platform/scene/Object.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/detail/SmallBlocks.h"

namespace platform {
namespace {
int g_nextInstanceId = 1;
}

thread_local detail::RefFixups* detail::g_refFixups = nullptr;

Object::Object() : instanceId_(g_nextInstanceId++) {}
Object::Object(const Object&) : Object() {}
Object::~Object() {
    if (life_) life_->alive = false;
}

void Object::MakeLife() const {
    life_ = std::allocate_shared<ObjectLife>(detail::SmallBlockAllocator<ObjectLife>());
    // The object may already be marked dead when its first link is made; copying the flag keeps
    // that link from reading as live.
    life_->alive = alive_;
}

void* Object::operator new(std::size_t size) { return detail::AllocateSmall(size); }
void Object::operator delete(void* p, std::size_t size) noexcept { detail::FreeSmall(p, size); }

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
