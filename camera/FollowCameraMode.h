#pragma once
// What the on-foot, flight and vehicle cameras share: the followed point with its filter, dead zone
// and spring, the collision pull-in, the look point between head and offset point, and the angles.
#include "camera/CameraMode.h"
#include "camera/InputFilter.h"

class FollowCameraMode : public CameraMode {
public:
    bool LerpFromLastPos = true;
    bool dbgRing = false;
    bool rotationInput = false;
    float rotationInputTimeout = 0.0f;
    float rotX = 0.0f;
    float rotY = 0.0f;
    float collisionDistance = 0.0f;
    float currCollisionTargetDist = 1.0f;
    float collisionTargetDist = 1.0f;
    float collisionTargetVelocity = 0.0f;
    platform::Vector3 targetPos;
    platform::Vector3 lastTargetPos;
    platform::Vector3 springVelocity;
    platform::Ref<platform::GameObject> debugRing;
    float activateTimeout = 0.0f;
    float resetTimeout = 0.0f;
    PositionFilter targetFilter{10, 1.0f};

    void Reset() override { activateTimeout = 1.0f; }
    virtual platform::Vector3 GetOffsetPos() const = 0;
    void UpdateDistance();
    void UpdateFOV();

    // The view direction of a yaw and an elevation, radians.
    static platform::Vector3 Direction(float yaw, float elevation);

protected:
    // One collision query for the wanted distance, then the distance and free fraction follow it.
    void CollisionStep(float wantedDistance);
    // How far behind the look point to put the camera along `forward`: the eased distance, unless
    // the view has turned since the last collision query and something now stands nearer.
    float PlacementDistance(const platform::Vector3& forward);
    // The followed point towards the filtered target: held inside the dead zone, then by the spring.
    void DeadZoneStep();
    // Pitch kept inside the set's "RotationYMin".."RotationYMax".
    void ClampPitch();

private:
    // The view direction the last collision query was made with.
    platform::Vector3 queriedForward_;
};
