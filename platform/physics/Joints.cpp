/*
 * Makes Bullet constraints from joint components and keeps them in step with the bodies they link.
 * UpdateJoints drops a constraint whose bodies or settings changed, works out a frame on each
 * body, and has the joint's Build turn these into a constraint. It then calls BeforeStep, where a
 * hinge applies its motor and spring. Anchor and reference rotation are stored on the joint at the
 * first build, so a rebuild restores the original relation instead of the present one.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/detail/World.h"

namespace platform {

Joint::Joint(const Joint& other) : Component(other), settings_(other.settings_) {
    // An anchor worked out for the original is worked out again for the copy.
    if (settings_.autoConfigure) settings_.anchorConfigured = false;
}

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::Internal_Enable() { PhysicsWorld::Get().AddJoint(this); }
void Joint::Internal_Disable() { PhysicsWorld::Get().RemoveJoint(this); }
void Joint::Internal_Destroy() { PhysicsWorld::Get().RemoveJoint(this); }

namespace {
// A frame whose `primary` column (0 = x, 2 = z) is the axis and column 1 follows `secondary`.
btMatrix3x3 FrameFromAxes(btVector3 axis, btVector3 secondary, int primary) {
    if (axis.length2() < 1e-12f) axis = btVector3(1, 0, 0);
    axis.normalize();
    // Removes the part of `secondary` that lies along the axis: axis (0, 1, 0) with secondary (1,
    // 1, 0) leaves (1, 0, 0).
    btVector3 y = secondary - axis * axis.dot(secondary);
    // A secondary parallel to the axis leaves nothing to normalize, so some perpendicular
    // direction is taken.
    if (y.length2() < 1e-10f) {
        btVector3 p, q;
        btPlaneSpace1(axis, p, q);
        y = p;
    }
    y.normalize();
    btVector3 third = axis.cross(y);
    btMatrix3x3 m;
    if (primary == 2) {
        // x, y, z = y × axis ... keep right-handed: x = y × z.
        btVector3 x = y.cross(axis);
        // setValue takes rows, so the axes are spread over the columns.
        m.setValue(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
    } else {
        m.setValue(axis.x(), y.x(), third.x(), axis.y(), y.y(), third.y(), axis.z(), y.z(), third.z());
    }
    return m;
}
// The cast is unchecked: pass only constraints made by HingeJoint::Build. Null means that the
// joint isn't built at present.
btHingeConstraint* HingeOf(physics_detail::Constraint* c) {
    return c ? static_cast<btHingeConstraint*>(c->constraint.get()) : nullptr;
}
}  // namespace

// Hinge: Bullet's hinge turns about the frame's z axis.
void HingeJoint::Build(Frames& f) {
    auto* h = f.b ? new btHingeConstraint(*f.a, *f.b, f.frameA, f.frameB) : new btHingeConstraint(*f.a, f.frameA);
    // The one-body constructor derives the second frame from the first body's present pose; this
    // replaces it with the stored one, which is in world space when there is no second body.
    if (!f.b) h->setFrames(f.frameA, f.frameB);
    if (useLimits_) {
        h->setLimit(limits_.min * Maths::Deg2Rad, limits_.max * Maths::Deg2Rad, 0.9f, 0.3f, 1.0f);
    }
    f.built = h;
}

float HingeJoint::angle() const {
    auto* h = HingeOf(constraint());
    return h ? h->getHingeAngle() * Maths::Rad2Deg : 0.0f;
}

float HingeJoint::velocity() const {
    auto* h = HingeOf(constraint());
    if (!h) return 0.0f;
    // The hinge axis is column z of the first body's frame, turned into world space. The result is
    // the first body's turning speed relative to the second, in degrees per second.
    btVector3 axis = h->getRigidBodyA().getWorldTransform().getBasis() * h->getAFrame().getBasis().getColumn(2);
    btVector3 wa = h->getRigidBodyA().getAngularVelocity();
    btVector3 wb = h->getRigidBodyB().getAngularVelocity();
    return (wa - wb).dot(axis) * Maths::Rad2Deg;
}

void HingeJoint::BeforeStep(float dt) {
    auto* h = HingeOf(constraint());
    if (!h) return;
    // Bullet limits a motor by impulse per step, hence force times dt: 100 at a step of 0.02 s
    // allows 2.
    if (useMotor_)
        h->enableAngularMotor(true, motor_.targetVelocity * Maths::Deg2Rad, std::max(0.0f, motor_.force) * dt);
    else
        h->enableMotor(false);
    if (useSpring_) {
        // A torque towards the target angle, damped by the relative turning speed (per radian).
        btVector3 axis = h->getRigidBodyA().getWorldTransform().getBasis() * h->getAFrame().getBasis().getColumn(2);
        float err = spring_.targetPosition * Maths::Deg2Rad - h->getHingeAngle();
        // velocity() is in degrees, so it is turned back to radians. A target of 90 degrees, angle
        // 0, spring 10 and no motion give a torque of about 15.7.
        float torque = spring_.spring * err - spring_.damper * velocity() * Maths::Deg2Rad;
        h->getRigidBodyA().applyTorque(axis * torque);
        // The opposite torque on the other body keeps the pair's total at zero.
        h->getRigidBodyB().applyTorque(-axis * torque);
        h->getRigidBodyA().activate(true);
    }
}

void FixedJoint::Build(Frames& f) {
    // Bullet's shared fixed body sits at the world origin, so frameB can stay in world space when
    // nothing is connected.
    f.built = new btFixedConstraint(*f.a, f.b ? *f.b : btTypedConstraint::getFixedBody(), f.frameA, f.frameB);
}

// Character joint: Bullet's cone-twist twists about the frame's x axis; the twist range is made
// symmetric by turning the connected frame to the middle of low and high.
void CharacterJoint::Build(Frames& f) {
    float low = lowTwist_.limit, high = highTwist_.limit;
    if (low > high) std::swap(low, high);
    // Limits of -20 and 70 become a middle of 25 and a span of 45 to either side. The floor of
    // half a degree keeps the span above zero.
    float mid = (low + high) * 0.5f * Maths::Deg2Rad;
    float span = std::max((high - low) * 0.5f, 0.5f) * Maths::Deg2Rad;
    btTransform frameB = f.frameB;
    frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
    btConeTwistConstraint* c = f.b ? new btConeTwistConstraint(*f.a, *f.b, f.frameA, frameB) : new btConeTwistConstraint(*f.a, f.frameA);
    if (!f.b) c->setFrames(f.frameA, frameB);
    float s1 = std::max(std::fabs(swing1_.limit), 0.5f) * Maths::Deg2Rad;
    float s2 = std::max(std::fabs(swing2_.limit), 0.5f) * Maths::Deg2Rad;
    // Bullet's first swing span turns about the frame's z axis, the second about y (the swing axis).
    c->setLimit(s2, s1, span);
    f.built = c;
}

void PhysicsWorld::UpdateJoints(float dt) {
    for (Joint* j : joints_) {
        if (j->broken_) continue;
        Rigidbody* a = j->GetComponent<Rigidbody>();
        Rigidbody* b = j->settings_.connectedBody.get();
        // No connected body means a joint to the world; a joint from a body to itself is never
        // built.
        bool usable = a && a->joined_ && (!b || b->joined_) && a != b;
        // A changed generation makes the constraint stale even if the Rigidbody pointers are the
        // same.
        if (j->constraint_ && (!usable || j->dirty_ || j->builtA_ != a || j->builtB_ != b || j->genA_ != a->generation_ ||
                               (b && j->genB_ != b->generation_)))
            DestroyConstraint(j);
        if (!usable) continue;
        if (!j->constraint_) {
            Transform* ta = a->transform();
            Vector3 anchorW = j->transform()->TransformPoint(j->settings_.anchor);
            Vector3 axisW = j->transform()->TransformDirection(j->settings_.axis);
            Vector3 secondW = ta->up();
            if (auto* cj = dynamic_cast<CharacterJoint*>(j)) secondW = j->transform()->TransformDirection(cj->swingAxis());
            int primary = dynamic_cast<HingeJoint*>(j) ? 2 : 0;
            btMatrix3x3 basisW = FrameFromAxes(ToBt(axisW), ToBt(secondW), primary);
            if (dynamic_cast<FixedJoint*>(j)) basisW = btMatrix3x3(ToBt(ta->rotation()));
            // Done once: the anchor is stored in the connected body's space, or in world space
            // without one, so later rebuilds don't take over any drift.
            if (j->settings_.autoConfigure && !j->settings_.anchorConfigured) {
                j->settings_.connectedAnchor = b ? b->transform()->InverseTransformPoint(anchorW) : anchorW;
                j->settings_.anchorConfigured = true;
            }
            Vector3 anchorB = b ? b->transform()->TransformPoint(j->settings_.connectedAnchor) : j->settings_.connectedAnchor;
            Quaternion rotB = b ? b->transform()->rotation() : Quaternion::identity();
            btQuaternion frameRotW;
            basisW.getRotation(frameRotW);
            if (!j->referenceSet_) {
                // The joint frame as seen from the connected body. If that body stood at 30
                // degrees and the frame at 50 about one axis, 20 is kept; a rebuild with the body
                // at 90 puts its frame at 110, wherever the first body has turned.
                j->referenceRot_ = Quaternion::Inverse(rotB) * FromBt(frameRotW);
                j->referenceSet_ = true;
            }
            btTransform frameBW(ToBt(rotB * j->referenceRot_), ToBt(anchorB));
            btTransform frameAW(frameRotW, ToBt(anchorW));
            Joint::Frames f;
            f.a = a->body_.get();
            f.b = b ? b->body_.get() : nullptr;
            // Frames are relative to the Bullet body's own pose, which need not match the object's
            // transform.
            f.frameA = a->body_->getWorldTransform().inverse() * frameAW;
            f.frameB = b ? b->body_->getWorldTransform().inverse() * frameBW : frameBW;
            f.dt = dt;
            j->Build(f);
            btTypedConstraint* c = f.built;
            if (!c) continue;
            // The threshold is an impulse, so the force is multiplied by the step: 500 at 0.02 s
            // gives 10. An infinite force leaves Bullet's default in place.
            if (std::isfinite(j->settings_.breakForce)) c->setBreakingImpulseThreshold(j->settings_.breakForce * dt);
            j->constraint_ = std::make_unique<physics_detail::Constraint>();
            j->constraint_->constraint.reset(c);
            // Bullet's flag means "disable collisions between the linked bodies", hence the
            // negation.
            world_->addConstraint(c, !j->settings_.enableCollision);
            j->builtA_ = a;
            j->builtB_ = b;
            j->genA_ = a->generation_;
            j->genB_ = b ? b->generation_ : 0;
            j->dirty_ = false;
            // Sleeping bodies would not react to the new constraint until something else woke
            // them.
            a->body_->activate(true);
            if (b) b->body_->activate(true);
        }
        j->BeforeStep(dt);
    }
}

}  // namespace platform
