#pragma once
// Joints between the body on this object and a connected body (or the world when none).
#include <memory>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class btTypedConstraint;

namespace platform {

class Joint : public Component {
public:
    Joint();
    Joint(const Joint& other);
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void set_connectedBody(Rigidbody* b) { connectedBody_ = b; MarkDirty(); }
    // In this object's local space.
    Vector3 anchor() const { return anchor_; }
    void set_anchor(const Vector3& a) { anchor_ = a; MarkDirty(); }
    Vector3 axis() const { return axis_; }
    void set_axis(const Vector3& a) { axis_ = a; MarkDirty(); }
    // In the connected body's local space (world space without one).
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void set_connectedAnchor(const Vector3& a) { connectedAnchor_ = a; anchorConfigured_ = true; MarkDirty(); }
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void set_autoConfigureConnectedAnchor(bool on) { autoConfigure_ = on; MarkDirty(); }
    float breakForce() const { return breakForce_; }
    void set_breakForce(float f) { breakForce_ = f; MarkDirty(); }
    float breakTorque() const { return breakTorque_; }
    void set_breakTorque(float t) { breakTorque_ = t; MarkDirty(); }
    bool enableCollision() const { return enableCollision_; }
    void set_enableCollision(bool on) { enableCollision_ = on; MarkDirty(); }

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;
    void MarkDirty() { dirty_ = true; }

    struct Frames;  // defined where constraints are built
    virtual btTypedConstraint* Build(const Frames& f) = 0;
    // Called every step before the solver while the constraint exists.
    virtual void BeforeStep(float dt) {}
    btTypedConstraint* constraint() const { return constraint_.get(); }

private:
    friend class PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 axis_ = Vector3::right();
    Vector3 connectedAnchor_;
    bool autoConfigure_ = true;
    bool anchorConfigured_ = false;
    float breakForce_ = Maths::Infinity, breakTorque_ = Maths::Infinity;
    bool enableCollision_ = false;

    std::unique_ptr<btTypedConstraint> constraint_;
    Rigidbody* builtA_ = nullptr;
    Rigidbody* builtB_ = nullptr;
    unsigned genA_ = 0, genB_ = 0;
    bool dirty_ = true;
    bool joined_ = false;
    bool broken_ = false;
    bool referenceSet_ = false;
    Quaternion referenceRot_;  // the joint frame at first build, relative to the connected side
    long worldIndex_ = -1;
};

class HingeJoint : public Joint {
public:
    bool useLimits() const { return useLimits_; }
    void set_useLimits(bool on) { useLimits_ = on; MarkDirty(); }
    JointLimits limits() const { return limits_; }
    void set_limits(const JointLimits& l) { limits_ = l; MarkDirty(); }
    bool useSpring() const { return useSpring_; }
    void set_useSpring(bool on) { useSpring_ = on; }
    JointSpring spring() const { return spring_; }
    void set_spring(const JointSpring& s) { spring_ = s; }
    bool useMotor() const { return useMotor_; }
    void set_useMotor(bool on) { useMotor_ = on; }
    JointMotor motor() const { return motor_; }
    void set_motor(const JointMotor& m) { motor_ = m; }
    // Degrees from the pose at creation, about the axis.
    float angle() const;
    // Degrees per second.
    float velocity() const;

protected:
    btTypedConstraint* Build(const Frames& f) override;
    void BeforeStep(float dt) override;

private:
    bool useLimits_ = false, useSpring_ = false, useMotor_ = false;
    JointLimits limits_;
    JointSpring spring_;
    JointMotor motor_;
};

class FixedJoint : public Joint {
protected:
    btTypedConstraint* Build(const Frames& f) override;
};

// Twist about `axis` between low and high; swing about `swingAxis` and the third axis.
class CharacterJoint : public Joint {
public:
    Vector3 swingAxis() const { return swingAxis_; }
    void set_swingAxis(const Vector3& a) { swingAxis_ = a; MarkDirty(); }
    SoftJointLimit lowTwistLimit() const { return lowTwist_; }
    void set_lowTwistLimit(const SoftJointLimit& l) { lowTwist_ = l; MarkDirty(); }
    SoftJointLimit highTwistLimit() const { return highTwist_; }
    void set_highTwistLimit(const SoftJointLimit& l) { highTwist_ = l; MarkDirty(); }
    SoftJointLimit swing1Limit() const { return swing1_; }
    void set_swing1Limit(const SoftJointLimit& l) { swing1_ = l; MarkDirty(); }
    SoftJointLimit swing2Limit() const { return swing2_; }
    void set_swing2Limit(const SoftJointLimit& l) { swing2_ = l; MarkDirty(); }
    bool enableProjection = false;

protected:
    btTypedConstraint* Build(const Frames& f) override;

private:
    Vector3 swingAxis_ = Vector3::up();
    SoftJointLimit lowTwist_{-20.0f}, highTwist_{70.0f}, swing1_{40.0f}, swing2_{40.0f};
};

}  // namespace platform
