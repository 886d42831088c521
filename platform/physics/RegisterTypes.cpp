// Colliders and bodies, so that scene and template files can hold them.
#include "platform/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/SceneLinks.h"

namespace platform {

// The strings are given apart from the enumerators, so renaming an enumerator in C++ leaves the
// described name as it was, while editing a string changes the name the type description holds.
TypeInfo& DescribeType(TypeTag<PhysicMaterialCombine>) {
    using E = PhysicMaterialCombine;
    return TypeBuilder<E>("Platform.PhysicMaterialCombine")
        .Value("Average", E::Average)
        .Value("Multiply", E::Multiply)
        .Value("Minimum", E::Minimum)
        .Value("Maximum", E::Maximum)
        .Info();
}

// The overload is picked by the TypeTag argument, which carries no data and is left unnamed. Each
// property is bound to a getter and a setter, not to a member, so a value written through this
// description passes whatever the setter does with it.
TypeInfo& DescribeType(TypeTag<PhysicMaterial>) {
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    using M = PhysicMaterial;
    return TypeBuilder<M>("Platform.PhysicMaterial")
        .Property("name", &M::name, &M::set_name, kSet)
        .Property("dynamicFriction", &M::dynamicFriction, &M::set_dynamicFriction, kSet)
        .Property("staticFriction", &M::staticFriction, &M::set_staticFriction, kSet)
        .Property("bounciness", &M::bounciness, &M::set_bounciness, kSet)
        .Property("frictionCombine", &M::frictionCombine, &M::set_frictionCombine, kSet)
        .Property("bounceCombine", &M::bounceCombine, &M::set_bounceCombine, kSet)
        .Info();
}

// This is described by value: Field takes a pointer to the data member itself, so no setter can
// check or react to a single field. HingeJoint registers its spring as one property, and there
// set_spring receives the whole value.
TypeInfo& DescribeType(TypeTag<JointSpring>) {
    return TypeBuilder<JointSpring>("Platform.JointSpring")
        .Struct()
        .Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition)
        .Info();
}

// Each field is bound alone, so a rule that ties two of them, such as min against max, can only be
// kept by code that takes the whole struct, as HingeJoint::set_limits does.
TypeInfo& DescribeType(TypeTag<JointLimits>) {
    return TypeBuilder<JointLimits>("Platform.JointLimits")
        .Struct()
        .Field("min", &JointLimits::min)
        .Field("max", &JointLimits::max)
        .Field("bounciness", &JointLimits::bounciness)
        .Field("bounceMinVelocity", &JointLimits::bounceMinVelocity)
        .Field("contactDistance", &JointLimits::contactDistance)
        .Info();
}

TypeInfo& DescribeType(TypeTag<JointMotor>) {
    return TypeBuilder<JointMotor>("Platform.JointMotor")
        .Struct()
        .Field("targetVelocity", &JointMotor::targetVelocity)
        .Field("force", &JointMotor::force)
        .Field("freeSpin", &JointMotor::freeSpin)
        .Info();
}

// Unlike the DescribeType overloads, these chains end without Info() and their builders are
// temporaries, so the registration has to outlive the builder. Bases come before the types that
// name them: Collider before its shapes, Joint before HingeJoint. Put a new type after its base to
// keep that order.
void RegisterPlatformPhysicsTypes() {
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    TypeBuilder<Collider>("Platform.Collider")
        .Base<Component>()
        .Property("enabled", &Collider::enabled, &Collider::set_enabled, kSet)
        .Property("isTrigger", &Collider::isTrigger, &Collider::set_isTrigger, kSet);
    // The centre is registered by each shape and not by Collider, so a new shape with an offset
    // has to register its own. The enabled and isTrigger entries are bound once, on the base.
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
    // The tyre curves keep their defaults in files.
    TypeBuilder<WheelCollider>("Platform.WheelCollider")
        .Base<Collider>()
        .Property("center", &WheelCollider::center, &WheelCollider::set_center, kSet)
        .Property("radius", &WheelCollider::radius, &WheelCollider::set_radius, kSet)
        .Property("suspensionDistance", &WheelCollider::suspensionDistance, &WheelCollider::set_suspensionDistance, kSet)
        .Property("suspensionSpring", &WheelCollider::suspensionSpring, &WheelCollider::set_suspensionSpring, kSet)
        .Property("forceAppPointDistance", &WheelCollider::forceAppPointDistance, &WheelCollider::set_forceAppPointDistance, kSet)
        .Property("mass", &WheelCollider::mass, &WheelCollider::set_mass, kSet)
        .Property("wheelDampingRate", &WheelCollider::wheelDampingRate, &WheelCollider::set_wheelDampingRate, kSet);
    // The break thresholds (infinite by default) and an explicit connected anchor stay out of files.
    TypeBuilder<Joint>("Platform.Joint")
        .Base<Component>()
        .Property(
            "connectedBody", [](const Joint& j) { return Ref<Rigidbody>(j.connectedBody()); },
            [](Joint& j, const Ref<Rigidbody>& b) { j.set_connectedBody(b.get()); }, kSet)
        .Property("anchor", &Joint::anchor, &Joint::set_anchor, kSet)
        .Property("axis", &Joint::axis, &Joint::set_axis, kSet)
        .Property("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor, &Joint::set_autoConfigureConnectedAnchor, kSet)
        .Property("enableCollision", &Joint::enableCollision, &Joint::set_enableCollision, kSet);
    // The limits, spring and motor each have a separate use flag, so a hinge with its motor
    // switched off still has the motor's numbers as a property of their own.
    TypeBuilder<HingeJoint>("Platform.HingeJoint")
        .Base<Joint>()
        .Property("useLimits", &HingeJoint::useLimits, &HingeJoint::set_useLimits, kSet)
        .Property("limits", &HingeJoint::limits, &HingeJoint::set_limits, kSet)
        .Property("useSpring", &HingeJoint::useSpring, &HingeJoint::set_useSpring, kSet)
        .Property("spring", &HingeJoint::spring, &HingeJoint::set_spring, kSet)
        .Property("useMotor", &HingeJoint::useMotor, &HingeJoint::set_useMotor, kSet)
        .Property("motor", &HingeJoint::motor, &HingeJoint::set_motor, kSet);
    // Each Range follows the property it belongs to. The lower bounds agree with the setters:
    // set_mass floors at 1e-7, and the two drag setters floor at 0. The upper bounds have no match
    // there, so set_mass(1e10) called from code keeps 1e10. Before a Bullet body exists these
    // setters only write their own part of settings_, so their order does not matter then. The
    // freezeRotation entry goes through set_constraints and leaves the position bits alone.
    TypeBuilder<Rigidbody>("Platform.Rigidbody")
        .Base<Component>()
        .Property("mass", &Rigidbody::mass, &Rigidbody::set_mass, kSet)
        .Range(1e-7, 1e9)
        .Property("drag", &Rigidbody::drag, &Rigidbody::set_drag, kSet)
        .Range(0, 1e6)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::set_angularDrag, kSet)
        .Range(0, 1e6)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::set_useGravity, kSet)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::set_isKinematic, kSet)
        .Property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::set_freezeRotation, kSet);
}

}  // namespace platform
