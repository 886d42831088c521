#pragma once
// A wheel: a ray-cast suspension along the object's down axis with tyre friction, pushing the
// body above it. It has no shape of its own; queries do not hit it.
#include "platform/physics/Collider.h"

namespace platform {

class WheelCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void set_center(const Vector3& c) { center_ = c; }
    float radius() const { return radius_; }
    void set_radius(float r) { radius_ = r > 0 ? r : 0.01f; }
    float suspensionDistance() const { return suspensionDistance_; }
    void set_suspensionDistance(float d) { suspensionDistance_ = d < 0 ? 0 : d; }
    JointSpring suspensionSpring() const { return spring_; }
    void set_suspensionSpring(const JointSpring& s) { spring_ = s; }
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void set_forceAppPointDistance(float d) { forceAppPointDistance_ = d; }
    float mass() const { return mass_; }
    void set_mass(float m) { mass_ = m > 0.0001f ? m : 0.0001f; }
    float wheelDampingRate() const { return dampingRate_; }
    void set_wheelDampingRate(float r) { dampingRate_ = r; }
    WheelFrictionCurve forwardFriction() const { return forward_; }
    void set_forwardFriction(const WheelFrictionCurve& c) { forward_ = c; }
    WheelFrictionCurve sidewaysFriction() const { return sideways_; }
    void set_sidewaysFriction(const WheelFrictionCurve& c) { sideways_ = c; }
    float motorTorque() const { return motorTorque_; }
    void set_motorTorque(float t) { motorTorque_ = t; }
    float brakeTorque() const { return brakeTorque_; }
    void set_brakeTorque(float t) { brakeTorque_ = t < 0 ? 0 : t; }
    // Degrees about the object's up axis.
    float steerAngle() const { return steerAngle_; }
    void set_steerAngle(float a) { steerAngle_ = a; }

    bool isGrounded() const { return grounded_; }
    float rpm() const { return spin_ * 60.0f / (2.0f * Maths::PI); }
    float sprungMass() const { return sprungMass_; }
    bool GetGroundHit(WheelHit& hit) const;
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {}

protected:
    btCollisionShape* BuildShape(const Vector3& scale) const override { return nullptr; }
    Vector3 LocalCentre() const override { return center_; }

private:
    friend class PhysicsWorld;
    Vector3 center_;
    float radius_ = 0.5f, suspensionDistance_ = 0.3f, forceAppPointDistance_ = 0.0f;
    JointSpring spring_{35000.0f, 4500.0f, 0.5f};
    float mass_ = 20.0f, dampingRate_ = 0.25f;
    WheelFrictionCurve forward_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sideways_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque_ = 0.0f, brakeTorque_ = 0.0f, steerAngle_ = 0.0f;

    // Simulation state.
    bool grounded_ = false;
    WheelHit hit_;
    float compression_ = 0.0f;  // metres of travel used
    bool hadContact_ = false;
    float spin_ = 0.0f;       // radians per second
    float spinAngle_ = 0.0f;  // degrees
    float sprungMass_ = 0.0f;
    float hitDistance_ = 0.0f;
};

}  // namespace platform
