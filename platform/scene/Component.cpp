/*
 * Answers a component's name, tag, transform and message calls through its owning game object,
 * with empty, null or no-op results while it has none.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {
// Outlives every call, since name() and tag() return references even without an owner.
const std::string kEmpty;
}

// The owner, clone_ and life-cycle flags keep their defaults, so a copy of an awoken component
// starts un-awoken.
Component::Component(const Component& other) : Object(other), selfEnabled_(other.selfEnabled_) { AddKind(kComponent); }
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : kEmpty; }
void Component::set_name(const std::string& n) {
    if (gameObject_) gameObject_->set_name(n);
}
const std::string& Component::tag() const { return gameObject_ ? gameObject_->tag() : kEmpty; }
bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->CompareTag(t); }

void Component::SendMessage(std::string_view operation, SendMessageOptions options) const {
    if (gameObject_) gameObject_->SendMessage(operation, options);
}

void Component::SetSelfEnabled(bool on) {
    if (selfEnabled_ == on) return;
    // The engine stores selfEnabled_ itself, then runs the enable or disable hook only if the
    // component has awoken.
    Engine::Instance().SetComponentEnabled(this, on);
}

}  // namespace platform
