/*
 * Floats a ragdoll's hips body toward a water height set by `Init`. Each physics step pushes it by
 * force, caps its sideways drift, removes its spin about the vertical, then moves its position
 * part of the way to the surface. Nothing happens before `Init` or without a hips body.
 */
#include "npc/RagdollDrowning.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "foundation/PoolManager.h"
#include "player/PlayerManager.h"

using platform::Vector3;

void RagdollDrowning::Init(platform::Transform* hipsTransform, float height) {
    waterHight = height;
    hips = hipsTransform ? hipsTransform->gameObject()->GetComponent<platform::Rigidbody>() : nullptr;
    if (hips) {
        hips->set_velocity(Vector3::zero());
        hips->set_angularVelocity(Vector3::zero());
    }
    isInit = true;
}

void RagdollDrowning::FixedUpdate() {
    platform::Rigidbody* rb = hips.get();
    if (!isInit || !rb) return;
    // Out of the player's sight a drowned ragdoll goes back to its pool (a hips bone is no pooled
    // object: it just waits to be seen again).
    if (PlayerManager* pm = PlayerManager::Instance(); pm && pm->Player && !pm->OnPlayerSignline(transform())) {
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gameObject());
        return;
    }
    platform::Transform* t = rb->transform();
    // The push grows with depth and turns downward above the surface: 0.2 below gives 220 up, 0.2
    // above gives 220 down.
    rb->AddForce(Vector3::up() * FloatingForce * (waterHight - t->position().y));
    Vector3 v = rb->velocity();
    v.x = std::clamp(v.x, -ClampVelocity, ClampVelocity);
    v.z = std::clamp(v.z, -ClampVelocity, ClampVelocity);
    rb->set_velocity(v);
    Vector3 w = rb->angularVelocity();
    w.y = 0.0f;
    rb->set_angularVelocity(w);
    Vector3 p = t->position();
    // The clamp keeps the step within the gap: at 0.02 s a gap of 0.5 closes by 0.01.
    p.y += (waterHight - p.y) * std::clamp(platform::Time::deltaTime(), 0.0f, 1.0f);
    t->set_position(p);
}
