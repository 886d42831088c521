#include "camera/FollowCameraMode.h"

#include <cmath>

#include "camera/CameraCollision.h"
#include "camera/utils/CameraMath.h"
#include "camera/utils/RingPrimitive.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

using CameraFramework::Math;
using platform::Maths;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

Vector3 FollowCameraMode::Direction(float yaw, float elevation) {
    Vector3 d;
    Math::ToCartesian(yaw, elevation, d);
    return d;
}

void FollowCameraMode::UpdateFOV() { ViewCamera->set_fieldOfView(config->GetFloat("FOV")); }

void FollowCameraMode::UpdateDistance() {
    Vector3 q = targetPos + GetOffsetPos();
    Vector3 h = GetTargetHeadPos();
    float w = Maths::Clamp01(1.0f - currCollisionTargetDist);
    cameraTarget = q + (h - q) * w;
}

void FollowCameraMode::ClampPitch() {
    float p = -rotY * Maths::Rad2Deg;
    float maxPitch = config->GetFloat("RotationYMax"), minPitch = config->GetFloat("RotationYMin");
    if (p > maxPitch || p < minPitch) rotY = -(p < minPitch ? minPitch : maxPitch) * Maths::Deg2Rad;
}

void FollowCameraMode::CollisionStep(float distance) {
    if (!collision) collision = CameraCollision::Instance();
    if (!collision) {
        // Without a collision the camera keeps the wanted distance.
        ReportOnce(std::string(Modes::Name(Type())) + " camera: no camera collision in the scene");
        collisionTargetDist = 1.0f;
        collisionDistance = targetDistance = distance;
        return;
    }
    Vector3 forward = ViewCamera ? ViewCamera->transform()->forward() : Vector3::forward();
    queriedForward_ = forward;
    collision->ProcessCollision(targetPos + GetOffsetPos(), GetTargetHeadPos(), forward, distance, collisionTargetDist,
                                collisionDistance);
    if (distance > 0.0f && collisionTargetDist > collisionDistance / distance) collisionTargetDist = collisionDistance / distance;
    float k = collisionDistance < targetDistance ? collision->GetClipSpeed() : collision->GetReturnSpeed();
    targetDistance = targetDistance + (collisionDistance - targetDistance) * k;
    // The pull-in eases only within the tolerance the free distance keeps from the obstacle: a view
    // swung onto a wall comes in front of it at once instead of looking out of the building for the
    // half second the easing takes. A free line (the wanted distance) is never capped.
    const float beforeObstacle = collisionDistance + collision->GetRaycastTolerance() * 0.5f;
    if (collisionDistance < distance && targetDistance > beforeObstacle) targetDistance = beforeObstacle;
    float smooth = currCollisionTargetDist > collisionTargetDist ? collision->GetTargetClipSpeed() : collision->GetReturnTargetSpeed();
    currCollisionTargetDist = Math::SmoothDamp(currCollisionTargetDist, collisionTargetDist, collisionTargetVelocity, smooth,
                                               Maths::Infinity, platform::Time::deltaTime());
}

float FollowCameraMode::PlacementDistance(const Vector3& forward) {
    // The query runs in the physics step with the view of the frame before: a quick turn since
    // then, or a frame without a step, would swing the camera through a wall beside the target for
    // a frame or two. Within a degree of the queried view the eased distance stands as it is.
    static const float kSameView = std::cos(1.0f * Maths::Deg2Rad);
    if (!collision || Vector3::Dot(forward, queriedForward_) >= kSameView) return targetDistance;
    const float free = collision->FreeDistance(cameraTarget, forward, targetDistance);
    // The same margin from the obstacle the eased distance keeps.
    return free < targetDistance ? Maths::Min(targetDistance, free + collision->GetRaycastTolerance() * 0.5f) : targetDistance;
}

void FollowCameraMode::DeadZoneStep() {
    Vector2 zone = config->GetVector2("DeadZone");
    Vector3 goal = targetFilter.GetValue();
    if (zone.sqrMagnitude() > Maths::Epsilon) {
        float a = zone.x, b = zone.y;
        if (dbgRing && debugRing) {
            CameraFramework::RingPrimitive::Generate(debugRing.get(), a, b, 0.1f, 50);
            Vector3 fwd = ViewCamera ? Math::VectorXZ(ViewCamera->transform()->forward()) : Vector3::zero();
            if (fwd == Vector3::zero()) fwd = Vector3::forward();
            debugRing->transform()->SetPositionAndRotation(targetPos + Vector3::up() * 2.0f, Quaternion::LookRotation(fwd));
            debugRing->SetActive(true);
        }
        Vector3 d = targetFilter.GetValue() - targetPos;
        float l = d.magnitude();
        if (l <= a && l <= b) return;
        Vector3 local = ViewCamera ? ViewCamera->transform()->InverseTransformDirection(d / l) : d / l;
        float theta = std::atan2(local.x, local.z);
        float r = std::sqrt(Math::Sqr(b * std::cos(theta)) + Math::Sqr(a * std::sin(theta)));
        if (l <= r) return;
        goal = targetPos + (d / l) * (l - r);
    }
    targetPos = Math::SmoothDamp(targetPos, goal, springVelocity, config->GetFloat("Spring"), Maths::Infinity,
                                 platform::Time::deltaTime());
}
