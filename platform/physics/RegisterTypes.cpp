// Colliders and bodies, so that scene and template files can hold them.
#include "platform/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void RegisterPlatformPhysicsTypes() {
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    TypeBuilder<Collider>("Platform.Collider")
        .Base<Component>()
        .Property("enabled", &Collider::enabled, &Collider::set_enabled, kSet)
        .Property("isTrigger", &Collider::isTrigger, &Collider::set_isTrigger, kSet);
    TypeBuilder<BoxCollider>("Platform.BoxCollider")
        .Base<Collider>()
        .Property("size", &BoxCollider::size, &BoxCollider::set_size, kSet)
        .Property("center", &BoxCollider::center, &BoxCollider::set_center, kSet);
    TypeBuilder<SphereCollider>("Platform.SphereCollider")
        .Base<Collider>()
        .Property("radius", &SphereCollider::radius, &SphereCollider::set_radius, kSet)
        .Property("center", &SphereCollider::center, &SphereCollider::set_center, kSet);
    TypeBuilder<CapsuleCollider>("Platform.CapsuleCollider")
        .Base<Collider>()
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::set_radius, kSet)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::set_height, kSet)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::set_direction, kSet)
        .Property("center", &CapsuleCollider::center, &CapsuleCollider::set_center, kSet);
    TypeBuilder<Rigidbody>("Platform.Rigidbody")
        .Base<Component>()
        .Property("mass", &Rigidbody::mass, &Rigidbody::set_mass, kSet)
        .Property("drag", &Rigidbody::drag, &Rigidbody::set_drag, kSet)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::set_angularDrag, kSet)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::set_useGravity, kSet)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::set_isKinematic, kSet);
}

}  // namespace platform
