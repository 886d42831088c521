#pragma once
// Joints between the body on this object and a connected body (or the world when none).
#include <memory>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class Joint : public Component {
public:
    Joint();
    Joint(const Joint& other);
    ~Joint() override;

    Rigidbody* connectedBody() const { return settings_.connectedBody.get(); }
    void set_connectedBody(Rigidbody* b) { settings_.connectedBody = b; MarkDirty(); }
    // In this object's local space.
    Vector3 anchor() const { return settings_.anchor; }
    void set_anchor(const Vector3& a) { settings_.anchor = a; MarkDirty(); }
    Vector3 axis() const { return settings_.axis; }
    void set_axis(const Vector3& a) { settings_.axis = a; MarkDirty(); }
    // In the connected body's local space (world space without one).
    Vector3 connectedAnchor() const { return settings_.connectedAnchor; }
    void set_connectedAnchor(const Vector3& a) { settings_.connectedAnchor = a; settings_.anchorConfigured = true; MarkDirty(); }
    bool autoConfigureConnectedAnchor() const { return settings_.autoConfigure; }
    void set_autoConfigureConnectedAnchor(bool on) { settings_.autoConfigure = on; MarkDirty(); }
    float breakForce() const { return settings_.breakForce; }
    void set_breakForce(float f) { settings_.breakForce = f; MarkDirty(); }
    float breakTorque() const { return settings_.breakTorque; }
    void set_breakTorque(float t) { settings_.breakTorque = t; MarkDirty(); }
    bool enableCollision() const { return settings_.enableCollision; }
    void set_enableCollision(bool on) { settings_.enableCollision = on; MarkDirty(); }

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;
    void MarkDirty() { dirty_ = true; }

    struct Frames;  // defined where constraints are built
    // Makes the constraint for the bodies and frames given (into `f.built`).
    virtual void Build(Frames& f) = 0;
    // Called every step before the solver while the constraint exists.
    virtual void BeforeStep(float dt) {}
    physics_detail::Constraint* constraint() const { return constraint_.get(); }

private:
    friend class PhysicsWorld;
    // What a copy takes over.
    struct Settings {
        Ref<Rigidbody> connectedBody;
        Vector3 anchor;
        Vector3 axis = Vector3::right();
        Vector3 connectedAnchor;
        bool autoConfigure = true;
        bool anchorConfigured = false;
        float breakForce = Maths::Infinity, breakTorque = Maths::Infinity;
        bool enableCollision = false;
    } settings_;

    std::unique_ptr<physics_detail::Constraint> constraint_;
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
    void Build(Frames& f) override;
    void BeforeStep(float dt) override;

private:
    bool useLimits_ = false, useSpring_ = false, useMotor_ = false;
    JointLimits limits_;
    JointSpring spring_;
    JointMotor motor_;
};

class FixedJoint : public Joint {
protected:
    void Build(Frames& f) override;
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
    void Build(Frames& f) override;

private:
    Vector3 swingAxis_ = Vector3::up();
    SoftJointLimit lowTwist_{-20.0f}, highTwist_{70.0f}, swing1_{40.0f}, swing2_{40.0f};
};

}  // namespace platform
