/*
 * Lets a still object turn into a physics body when it is hit hard enough or when ReplaceOnDynamic
 * is called. LateUpdate then limits its speed for a set time, and OnDisable removes the body and
 * restores the placement stored by Awake, so the object can be hit afresh.
 */
#include "foundation/PseudoDynamicObject.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

using namespace platform;

void PseudoDynamicObject::Awake() {
    initialPosition = transform()->position();
    initialRotation = transform()->rotation();
    // A body can only move a convex shape.
    if (auto* mesh = GetComponent<MeshCollider>()) mesh->set_convex(true);
}

Rigidbody* PseudoDynamicObject::OwnRigidbody() const { return ownRigidbody.get(); }

void PseudoDynamicObject::ReplaceOnDynamic(const Vector3& force, const Vector3& direction) {
    if (isAnimated && animation) animation->set_enabled(false);
    // The body is added on the first call only; later calls just push the existing one.
    if (!alreadyDynamic) {
        alreadyDynamic = true;
        Rigidbody* rb = gameObject()->AddComponent<Rigidbody>();
        if (!rb) return;
        rb->set_mass(static_cast<float>(BodyMass));
        ownRigidbody = rb;
        clampRemaining = RigidbodyClampSpeedPeriod;
    }
    Rigidbody* rb = ownRigidbody.get();
    if (!rb) return;
    rb->AddForce(force, ForceMode::Impulse);
    rb->AddTorque(direction, ForceMode::Impulse);
}

void PseudoDynamicObject::LateUpdate() {
    // Tested before the subtraction, so the frame in which the time runs out is still limited.
    if (clampRemaining <= 0.0f) return;
    clampRemaining -= Time::deltaTime();
    Rigidbody* rb = ownRigidbody.get();
    if (!alreadyDynamic || !rb) return;
    Vector3 v = rb->velocity();
    float speed = v.magnitude();
    // Scaling keeps the direction: with MaxVelocity 20, a speed of 40 is multiplied by 0.5.
    if (speed > MaxVelocity) rb->set_velocity(v * (MaxVelocity / speed));
}

void PseudoDynamicObject::OnCollisionEnter(const Collision& collision) {
    if (alreadyDynamic || !collision.rigidbody()) return;
    float impulse = collision.impulse().magnitude();
    if (IsDebug) Debug::Log("PDO collision impule = " + std::to_string(impulse));
    if (impulse < StayImpulse) return;
    if (isAnimated && animation) animation->set_enabled(false);
    // The hitter keeps its speed: a car is not stopped dead by a bin.
    Rigidbody* other = collision.rigidbody();
    other->set_velocity(collision.relativeVelocity());
    // Zero force and torque: this call only adds the body and starts the speed limit.
    ReplaceOnDynamic(Vector3::zero(), Vector3::zero());
}

void PseudoDynamicObject::OnDisable() {
    // If the object is still active, only this component was switched off, and the body stays.
    if (gameObject()->activeInHierarchy() || !ownRigidbody) return;
    Object::DestroyImmediate(ownRigidbody.get());
    ownRigidbody = nullptr;
    alreadyDynamic = false;
    clampRemaining = 0.0f;
    transform()->set_position(initialPosition);
    transform()->set_rotation(initialRotation);
    if (isAnimated && animation) animation->set_enabled(true);
    StopAllRoutines();
}
