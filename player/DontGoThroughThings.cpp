/*
 * Remembers where a raised point of the body was at the last physics step and casts a ray from
 * there to where it is now. The nearest foreign hit decides the outcome: a trigger gets its entry
 * notice, and a solid moves the body back and caps its speed. The remembered point and time are
 * renewed at each step that has a rigidbody, whether or not a ray was cast.
 */
#include "player/DontGoThroughThings.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "player/AnimationController.h"

using platform::Vector3;

void DontGoThroughThings::Start() {
    myRigidbody = GetComponent<platform::Rigidbody>();
    myCollider = GetComponent<platform::Collider>();
    controller = GetComponent<Game::Character::CharacterController::AnimationController>();
    offset = Vector3(0.0f, 1.0f, 0.0f);
    previousPosition = (myRigidbody ? myRigidbody->position() : transform()->position()) + offset;
    if (myCollider) {
        const Vector3 e = myCollider->bounds().extents;
        minimumExtent = std::min({e.x, e.y, e.z});
    }
    // The distance kept from a wall: a smallest half-size of 0.3 with a skin of 0.1 gives 0.27.
    partialExtent = minimumExtent * (1.0f - skinWidth);
    previousTime = platform::Time::fixedTime();
}

void DontGoThroughThings::SetPrevPostion() { previousPosition = transform()->position(); }

void DontGoThroughThings::FixedUpdate() {
    platform::Rigidbody* rb = myRigidbody.get();
    if (!rb) return;
    const float now = platform::Time::fixedTime();
    const bool onGround = controller && controller->AnimOnGround;
    // Only an airborne body is tested, and one without a controller counts as airborne. After a
    // gap of 0.3 s or more the remembered point is too old, so it is just renewed below.
    if (!onGround && now - previousTime < minDeltaTime) {
        const Vector3 movement = rb->position() + offset - previousPosition;
        const float length = movement.magnitude();
        // The nearest hit that is not the body's own: its sensor volumes move with it and would
        // otherwise stand in the ray's way every time.
        platform::RaycastHit hits[8];
        // A body that hardly moved gets no ray, since dividing by a length near zero would give no
        // usable direction.
        const int n = length > 1e-5f ? platform::Physics::RaycastNonAlloc(previousPosition, movement / length, hits, length, layerMask.value) : 0;
        const platform::RaycastHit* nearest = nullptr;
        for (int i = 0; i < n; ++i) {
            platform::Collider* c = hits[i].collider();
            if (!c || c->transform()->IsChildOf(transform())) continue;
            if (!nearest || hits[i].distance() < nearest->distance()) nearest = &hits[i];
        }
        if (nearest) {
            const platform::RaycastHit& hit = *nearest;
            // For a solid hit at z = 5 while moving along +z, a partialExtent of 0.27 leaves the
            // tested point at z = 4.73.
            platform::Collider* c = hit.collider();
            if (c && c->isTrigger()) {
                // The same notice as a trigger entry, to everything on the trigger's object.
                if (myCollider)
                    for (platform::GameBehaviour* b : c->gameObject()->GetComponents<platform::GameBehaviour>()) b->OnTriggerEnter(myCollider.get());
            } else {
                // The body's origin goes where its tested point stops short of the wall.
                rb->set_position(hit.point() - movement / length * partialExtent - offset);
                // Only the speed is cut and the direction stays: a velocity of (0, 0, 20) becomes
                // (0, 0, 5).
                if (rb->velocity().magnitude() > MaxSpeedAfterCatch) rb->set_velocity(rb->velocity().normalized() * MaxSpeedAfterCatch);
            }
        }
    }
    previousTime = now;
    previousPosition = rb->position() + offset;
}
