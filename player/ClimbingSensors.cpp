/*
 * Casts two forward rays and turns their hits into two answers: a wall to hold on to and an edge
 * to climb over. CheckWall keeps state between calls, so its grace is counted in calls, not
 * seconds. A jump off the wall blocks the sensing until a delayed EnableSensors.
 */
#include "player/ClimbingSensors.h"

#include "camera/utils/DebugDraw.h"
#include "platform/math/Color.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Game::Character::CharacterController {

using platform::Physics;
using platform::Time;
using platform::Vector3;

void ClimbingSensors::CheckWall(bool& outHasWall, bool& outShouldClimbToTop) {
    // A grace left from a climb long ago must not carry a new one.
    if (Time::time() - lastCheckTime > 0.5f) prevHasWall = false;
    if (disabled) {
        outHasWall = false;
        outShouldClimbToTop = false;
        prevHasWall = false;
        return;
    }
    platform::Transform* body = playerTransform ? playerTransform.get() : transform();
    const Vector3 fwd = body->forward();
    const bool a = TopPoint && Physics::Raycast(TopPoint->position(), fwd, RaycastLength, HookLayerMask);
    const bool b = BottomPoint && Physics::Raycast(BottomPoint->position(), fwd, RaycastLength, HookLayerMask);
    // Taken from the raw hits, so it can be true in the same call in which the grace below still
    // reports a wall.
    outShouldClimbToTop = b && !a;
    bool has = a && b;
    if (!has && prevHasWall) {
        // With maxNoWallTick at 10 and the count at 0, ten misses in a row still report a wall;
        // the eleventh reports none and resets the count.
        if (timer < maxNoWallTick) {
            ++timer;
            has = true;
        } else {
            timer = 0;
        }
    }
    outHasWall = has;
    prevHasWall = has;
    lastCheckTime = Time::time();
}

void ClimbingSensors::DisableSensorsForJumpOffTheWall() {
    disabled = true;
    // Drops a call pending from an earlier jump; with a delay of 1 s, jumps at 0 s and 0.6 s would
    // otherwise enable the sensors at 1 s, not 1.6 s.
    CancelInvoke("EnableSensors");
    Invoke("EnableSensors", disableTime);
}

void ClimbingSensors::Update() {
    if (!DrawDebug) return;
    // Spheres of radius 0.1 at the two ray origins.
    if (TopPoint) CameraFramework::DebugDraw::Sphere(TopPoint->position(), platform::Color::green(), 0.2f, 1);
    if (BottomPoint) CameraFramework::DebugDraw::Sphere(BottomPoint->position(), platform::Color::green(), 0.2f, 1);
}

}  // namespace Game::Character::CharacterController
