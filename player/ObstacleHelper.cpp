/*
 * Probes the scene for something to vault. A forward ray looks for a steep face, a second ray cast
 * down just behind that face looks for its top, and the rise from the body to that top picks the
 * class. Both rays gather every hit, and the nearest non-trigger one that passes the filter is
 * used. Nothing is kept between calls, so the result depends only on the arguments and the physics
 * scene.
 */
#include "player/ObstacleHelper.h"

#include <algorithm>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace Game::Character::CharacterController {

using platform::Physics;
using platform::RaycastHit;
using platform::Vector3;

namespace {

// The nearest hit on a solid collider that passes `accept`, or none.
template <class Accept>
const RaycastHit* NearestSolid(std::vector<RaycastHit>& hits, Accept accept) {
    std::sort(hits.begin(), hits.end(), ObstacleHelper::HitComparer{});
    for (const RaycastHit& h : hits) {
        const platform::Collider* c = h.collider();
        // The result points into `hits`, so the caller's vector must outlive it unchanged.
        if (c && !c->isTrigger() && accept(h)) return &h;
    }
    return nullptr;
}

}  // namespace

Obstacle ObstacleHelper::FindObstacle(const Vector3& pos, const Vector3& dir, float maxDistance, float maxHeight, int layerMask) {
    std::vector<RaycastHit> ahead = Physics::RaycastAll(pos + Vector3::up() * 0.5f, dir, maxDistance, layerMask);
    // Only a steep face counts as a wall; a ramp is walked up.
    const RaycastHit* wall = NearestSolid(ahead, [](const RaycastHit& h) { return Vector3::Dot(h.normal(), Vector3::up()) < 0.2f; });
    if (!wall) return {};
    std::vector<RaycastHit> below =
        Physics::RaycastAll(wall->point() + dir * 0.25f + Vector3::up() * maxHeight, Vector3::down(), maxHeight, Physics::DefaultRaycastLayers);
    const RaycastHit* top = NearestSolid(below, [](const RaycastHit&) { return true; });
    if (!top) return {};
    Obstacle o;
    o.Type = GetType(pos, top->point());
    o.WallPoint = top->point();
    o.WallNormal = wall->normal();
    // A larger value means a lower top: with maxHeight 3 and a top 1 above the forward hit, this
    // is 2.
    o.Height = top->distance();
    o.Distance = wall->distance();
    return o;
}

ObstacleType ObstacleHelper::GetType(const Vector3& ground, const Vector3& wall) {
    RaycastHit ceiling;
    // Trigger volumes (zones, the kick's reach) are no ceiling.
    if (Physics::Raycast(wall, Vector3::up(), ceiling, platform::Maths::Infinity, Physics::DefaultRaycastLayers,
                         platform::QueryTriggerInteraction::Ignore) &&
        ceiling.distance() < HeightCharacter)
        return ObstacleType::None;
    // Upper bounds are exclusive: a rise of exactly 1.0 is already medium, and 3.0 is too high for
    // a vault.
    const float h = wall.y - ground.y;
    if (h < HeightObstacleLow) return ObstacleType::ObstacleLow;
    if (h < HeightObstacleMid) return ObstacleType::ObstacleMedium;
    if (h < HeightObstacleHigh) return ObstacleType::ObstacleHigh;
    return ObstacleType::None;
}

}  // namespace Game::Character::CharacterController
