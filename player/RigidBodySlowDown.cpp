/*
 * Compares the link against the main body's velocity first, then against the parent distance that
 * Start measured; a missing reference skips just its own check.
 */
#include "player/RigidBodySlowDown.h"

using platform::Vector3;

void RigidBodySlowDown::Start() {
    rigidbody = GetComponent<platform::Rigidbody>();
    parrantTransform = transform()->parent();
    if (parrantTransform) StartDistanceToParant = Vector3::Distance(transform()->position(), parrantTransform->position());
}

void RigidBodySlowDown::Update() {
    if (!rigidbody) return;
    if (MainRigidbody && (MainRigidbody->velocity() - rigidbody->velocity()).magnitude() > MaxSpeed)
        rigidbody->set_velocity(MainRigidbody->velocity());
    if (!parrantTransform) return;
    const Vector3 from = parrantTransform->position();
    const Vector3 offset = transform()->position() - from;
    distanceToParrant = offset.magnitude();
    // With a start distance of 2, the link moves freely up to 3 and beyond that returns to 2 along
    // the same direction.
    if (distanceToParrant > 1.5f * StartDistanceToParant) {
        rigidbody->Sleep();
        const Vector3 back = from + offset.normalized() * StartDistanceToParant;
        transform()->set_position(back);
        rigidbody->set_position(back);
        rigidbody->WakeUp();
    }
}
