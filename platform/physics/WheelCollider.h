#pragma once
// A wheel: a ray-cast suspension along the object's down axis with tyre friction, pushing the
// body above it. It has no shape of its own; queries do not hit it.
#include "platform/physics/Collider.h"

namespace platform {

class WheelCollider : public Collider {
public:
    WheelCollider() = default;
    // Copies the settings; the simulation state starts afresh.
    WheelCollider(const WheelCollider& other) : Collider(other), wheelSettings_(other.wheelSettings_) {}

    Vector3 center() const { return wheelSettings_.center; }
    void set_center(const Vector3& c) { wheelSettings_.center = c; }
    float radius() const { return wheelSettings_.radius; }
    void set_radius(float r) { wheelSettings_.radius = r > 0 ? r : 0.01f; }
    float suspensionDistance() const { return wheelSettings_.suspensionDistance; }
    void set_suspensionDistance(float d) { wheelSettings_.suspensionDistance = d < 0 ? 0 : d; }
    JointSpring suspensionSpring() const { return wheelSettings_.spring; }
    void set_suspensionSpring(const JointSpring& s) { wheelSettings_.spring = s; }
    float forceAppPointDistance() const { return wheelSettings_.forceAppPointDistance; }
    void set_forceAppPointDistance(float d) { wheelSettings_.forceAppPointDistance = d; }
    float mass() const { return wheelSettings_.mass; }
    void set_mass(float m) { wheelSettings_.mass = m > 0.0001f ? m : 0.0001f; }
    float wheelDampingRate() const { return wheelSettings_.dampingRate; }
    void set_wheelDampingRate(float r) { wheelSettings_.dampingRate = r; }
    WheelFrictionCurve forwardFriction() const { return wheelSettings_.forward; }
    void set_forwardFriction(const WheelFrictionCurve& c) { wheelSettings_.forward = c; }
    WheelFrictionCurve sidewaysFriction() const { return wheelSettings_.sideways; }
    void set_sidewaysFriction(const WheelFrictionCurve& c) { wheelSettings_.sideways = c; }
    float motorTorque() const { return wheelSettings_.motorTorque; }
    void set_motorTorque(float t) { wheelSettings_.motorTorque = t; }
    float brakeTorque() const { return wheelSettings_.brakeTorque; }
    void set_brakeTorque(float t) { wheelSettings_.brakeTorque = t < 0 ? 0 : t; }
    // Degrees about the object's up axis.
    float steerAngle() const { return wheelSettings_.steerAngle; }
    void set_steerAngle(float a) { wheelSettings_.steerAngle = a; }

    bool isGrounded() const { return grounded_; }
    float rpm() const { return spin_ * 60.0f / (2.0f * Maths::PI); }
    float sprungMass() const { return sprungMass_; }
    bool GetGroundHit(WheelHit& hit) const;
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // The position GetWorldPose gives, without working out the turn.
    Vector3 WorldCentre() const;
    // The same pose in the space of the wheel's own transform: a model below that transform is
    // placed without working out the world poses up the chain.
    void GetLocalPose(Vector3& position, Quaternion& rotation) const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {}

protected:
    ColliderShape DescribeShape(const Vector3& scale) const override { return {}; }
    Vector3 LocalCentre() const override { return wheelSettings_.center; }

private:
    friend class PhysicsWorld;
    // What a copy takes over.
    struct Settings {
        Vector3 center;
        float radius = 0.5f, suspensionDistance = 0.3f, forceAppPointDistance = 0.0f;
        JointSpring spring{35000.0f, 4500.0f, 0.5f};
        float mass = 20.0f, dampingRate = 0.25f;
        WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
        WheelFrictionCurve sideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
        float motorTorque = 0.0f, brakeTorque = 0.0f, steerAngle = 0.0f;
    } wheelSettings_;
    // How far the wheel hangs below its top along the local up axis, in world units.
    float Drop() const;

    // Simulation state.
    bool grounded_ = false;
    WheelHit hit_;
    float compression_ = 0.0f;  // metres of travel used
    bool hadContact_ = false;
    float spin_ = 0.0f;       // radians per second
    float spinAngle_ = 0.0f;  // degrees
    float sprungMass_ = 0.0f;
    float hitDistance_ = 0.0f;
    // WorldCentre's walk from the wheel up to its car, kept while nothing between the two moves.
    mutable Transform::PartialPose centreWalk_;
};

}  // namespace platform
