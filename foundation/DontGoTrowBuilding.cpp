/*
 * Moves the player by a random walk of downward raycasts, at most Tries of them, ending at the
 * first hit on GroundLayer. If no ray meets that layer, the last hit on something else serves;
 * with no hit at all the player stays put.
 */
#include "foundation/DontGoTrowBuilding.h"

#include <cmath>

#include "platform/math/Maths.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

using namespace platform;

void DontGoTrowBuilding::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // The body itself, not one of its sensor volumes (the kick trigger reaches a metre ahead of it).
    if (other->isTrigger()) return;
    Transform* player = other->transform();
    // The collider may sit on a child object, so the transform that owns the body is the one
    // moved.
    if (Rigidbody* body = other->attachedRigidbody()) player = body->transform();
    Vector3 probe = player->position();
    bool found = false;
    Vector3 landing;
    for (int i = 0; i < Tries; ++i) {
        const float distance = static_cast<float>(Random::Range(5, 10));
        const float angle = Random::Range(0.0f, 2.0f * Maths::PI);
        // Offsets add up from try to try, so the search can wander far from the start.
        probe.x += std::cos(angle) * distance;
        probe.z += std::sin(angle) * distance;
        RaycastHit hit;
        if (!Physics::Raycast(probe + Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -1000.0f, 0.0f), hit)) continue;
        found = true;
        landing = hit.point();
        if (hit.collider()->gameObject()->layer() == GroundLayer) break;
    }
    if (!found) return;
    player->set_position(landing + Vector3(0.0f, 1.0f, 0.0f));
    if (Rigidbody* body = player->GetComponent<Rigidbody>()) body->set_position(player->position());
}
