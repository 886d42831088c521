/*
 * Keeps a body's lasting state in settings_ and mirrors it into a Bullet body while one exists.
 * Setters store the value first and then push it through ApplyMassProperties or ApplySettings,
 * both of which do nothing without a body; changes to the centre of mass, inertia or body kind ask
 * PhysicsWorld for a rebuild instead. Bullet's frame is the body's pose times a principal frame,
 * so pose reads and writes convert between the two. Forces, torques and MovePosition or
 * MoveRotation targets are only gathered here, with flags that mark them as pending.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/detail/World.h"

namespace platform {

// The velocities are read through the getters, so copying a simulated body takes its present
// Bullet velocity and not the stored velocity_, which may be stale. The Bullet body, collider
// lists and gathered forces are not copied.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other), settings_(other.settings_), velocity_(other.velocity()), angularVelocity_(other.angularVelocity()) {}

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::Internal_Enable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::Internal_Disable() { PhysicsWorld::Get().RemoveBody(this); }
void Rigidbody::Internal_Destroy() { PhysicsWorld::Get().RemoveBody(this); }

namespace {
// The engine damps as v *= 1 - drag * dt; Bullet as v *= (1 - d)^dt. Same result per step.
btScalar BulletDamping(float drag) {
    // The result depends on the current fixed step, so ApplySettings has to run again for a body
    // if that step changes.
    float dt = Time::fixedDeltaTime();
    if (dt <= 0 || drag <= 0) return 0;
    // With drag 5 and a step of 0.02, keep is 0.9 and the result is 1 - 0.9^50, about 0.995;
    // Bullet then raises 0.005 to the power 0.02 and gets 0.9 back. Drag of 1 / dt or more gives
    // keep 0, which stops the body within one step.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    return 1.0f - std::pow(keep, 1.0f / dt);
}
}  // namespace

void Rigidbody::ApplyMassProperties() {
    btRigidBody* b = body_.get();
    if (!b) return;
    btVector3 inertia(0, 0, 0);
    // Bullet takes a mass of 0 to mean a static body, so the floor keeps a dynamic one dynamic.
    float m = std::max(settings_.mass, 1e-7f);
    if (settings_.customInertia) {
        // A custom tensor is used as it stands, so later mass changes do not scale it.
        inertia = ToBt(settings_.inertia);
    } else if (b->getCollisionShape() != compound_.get()) {
        b->getCollisionShape()->calculateLocalInertia(m, inertia);
    } else if (compound_->getNumChildShapes() == 1 &&
               compound_->getChildTransform(0).getOrigin().length2() < 1e-12f &&
               compound_->getChildTransform(0).getBasis() == btMatrix3x3::getIdentity()) {
        // A lone child at the origin, unrotated, can use its own exact formula: a sphere of mass 1
        // and radius 1 gets 0.4 per axis.
        compound_->getChildShape(0)->calculateLocalInertia(m, inertia);
    } else if (compound_->getNumChildShapes() > 0) {
        // Bullet treats a compound as its bounding box, so that same sphere would get about 0.67
        // here.
        compound_->calculateLocalInertia(m, inertia);
    }
    // One component at or below zero replaces all three, as Bullet reads zero inertia as an axis
    // that cannot turn. A body of mass 10 without shapes gets 1 per axis.
    if (inertia.x() <= 0 || inertia.y() <= 0 || inertia.z() <= 0) inertia = btVector3(1, 1, 1) * (0.1f * m);
    // Saved before any lock or kinematic zeroing, so set_constraints can restore the full tensor
    // from it.
    massInertia_ = FromBt(inertia);
    int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (settings_.isKinematic) {
        b->setMassProps(0, btVector3(0, 0, 0));
        // Must follow setMassProps: a mass of 0 makes Bullet set the static flag, and writing the
        // flags taken earlier removes it again.
        b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b->setMassProps(m, inertia);
        // Has to come after setMassProps, which rewrites the inverse inertia and would undo the
        // lock.
        ApplyRotationLock();
        b->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // Bullet's plain setActivationState ignores a change away from DISABLE_DEACTIVATION, so a
        // body that was kinematic needs the forced call before it can sleep again.
        if (b->getActivationState() == DISABLE_DEACTIVATION) b->forceActivationState(ACTIVE_TAG);
    }
    b->updateInertiaTensor();
}

void Rigidbody::ApplySettings() {
    btRigidBody* b = body_.get();
    if (!b) return;
    b->setDamping(BulletDamping(settings_.drag), BulletDamping(settings_.angularDrag));
    int c = static_cast<int>(settings_.constraints);
    // Bits 2, 4 and 8 stop movement along world x, y and z; 16, 32 and 64 stop turning about the
    // body's x, y and z, and 112 is those three together. A value of 10 gives the factor (0, 1,
    // 0).
    b->setLinearFactor(btVector3(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1));
    // A full rotation freeze is the same in any axes; a partial one is about the body's own axes,
    // done through the inverse inertia (ApplyRotationLock), so the world factors stay open.
    const bool allRotation = (c & 112) == 112;
    b->setAngularFactor(allRotation ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    // The implicit gyroscopic term works from the full inertia and would turn the body about a
    // locked axis.
    if (c & 112) b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    else b->setFlags(b->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (settings_.useGravity && !settings_.isKinematic) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(ToBt(PhysicsWorld::Get().Gravity()));
    } else {
        // Bullet copies the world's gravity into a body when it is added unless this flag is set,
        // so the zero vector alone would not last.
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    // Mass-normalised energy threshold -> speed.
    float speed = std::sqrt(2.0f * std::max(settings_.sleepThreshold, 0.0f));
    // Energy per mass is v * v / 2, so a threshold of 0.005 gives a speed of 0.1, used for both
    // linear and angular motion.
    b->setSleepingThresholds(speed, speed);
    if (settings_.detectionMode != CollisionDetectionMode::Discrete && compound_) {
        btVector3 lo, hi;
        compound_->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        // Half the thinnest side of the local bounds: 1 by 0.2 by 2 gives a threshold of 0.1 and a
        // swept radius of 0.08. The bounds are taken at identity, so the body's present rotation
        // does not affect them.
        btScalar r = std::max<btScalar>(0.01f, 0.5f * std::min(e.x(), std::min(e.y(), e.z())));
        b->setCcdMotionThreshold(r);
        b->setCcdSweptSphereRadius(0.8f * r);
    } else {
        // A zero threshold switches Bullet's continuous test off, so the old swept radius can
        // stay.
        b->setCcdMotionThreshold(0);
    }
}

void Rigidbody::set_mass(float m) {
    // Written as a comparison so that NaN also ends at the floor.
    settings_.mass = m > 1e-7f ? m : 1e-7f;
    if (body_) ApplyMassProperties();
}
void Rigidbody::set_drag(float d) {
    settings_.drag = std::max(0.0f, d);
    ApplySettings();
}
void Rigidbody::set_angularDrag(float d) {
    settings_.angularDrag = std::max(0.0f, d);
    ApplySettings();
}
void Rigidbody::set_useGravity(bool on) {
    settings_.useGravity = on;
    ApplySettings();
    // Bullet does not integrate a sleeping body, so without this it would stay put after gravity
    // is turned on.
    WakeUp();
}
void Rigidbody::set_isKinematic(bool on) {
    if (settings_.isKinematic == on) return;
    settings_.isKinematic = on;
    // Body kind decides broadphase pairing; rebuilding re-enters the world with fresh pairs.
    if (joined_) {
        PhysicsWorld& w = PhysicsWorld::Get();
        w.RebuildBody(this);
        // Walks a copy, so the loop holds even if rejoining a collider alters triggers_.
        std::vector<Collider*> followers(triggers_);
        for (Collider* c : followers) w.RejoinCollider(c);
    }
}
void Rigidbody::set_constraints(RigidbodyConstraints c) {
    const bool lockChanged = ((static_cast<int>(settings_.constraints) ^ static_cast<int>(c)) & 112) != 0;
    settings_.constraints = c;
    if (lockChanged && body_ && !settings_.isKinematic) {
        btRigidBody* b = body_.get();
        // ApplyRotationLock can only zero entries, so the full inertia goes back first. Going from
        // 16 to 32 must free x before y is locked.
        b->setMassProps(std::max(settings_.mass, 1e-7f), ToBt(massInertia_));
        ApplyRotationLock();
        b->updateInertiaTensor();
    }
    ApplySettings();
    if (lockChanged && body_) ProjectLockedSpin();
}

// Gives the partly locked axes as world directions. The count is 0 both for no lock and for a full
// one, which the angular factor handles.
std::array<Vector3, 3> Rigidbody::LockedSpinAxes(int& count) const {
    std::array<Vector3, 3> axes{};
    count = 0;
    const int c = static_cast<int>(settings_.constraints) & 112;
    if (c == 0 || c == 112) return axes;
    const Quaternion q = rotation();
    if (c & 16) axes[count++] = q * Vector3::right();
    if (c & 32) axes[count++] = q * Vector3::up();
    if (c & 64) axes[count++] = q * Vector3::forward();
    return axes;
}

// The simulated frame's axes are the body's own unless an inertia rotation turns them; an axis that
// still lines up with one of them loses its inverse inertia, so no torque or contact turns the body
// about it. ProjectLockedSpin clears what spin is left each step (and covers turned frames).
void Rigidbody::ApplyRotationLock() {
    btRigidBody* b = body_.get();
    const int c = static_cast<int>(settings_.constraints) & 112;
    if (!b || c == 0 || c == 112) return;
    btVector3 inv = b->getInvInertiaDiagLocal();
    const Quaternion toSimulated = principalRot_.normalized();
    const Vector3 local[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int i = 0; i < 3; ++i) {
        if (!(c & (16 << i))) continue;
        const Vector3 a = Quaternion::Inverse(toSimulated) * local[i];
        const float parts[3] = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
        // A quarter turn about z lines the body's x up with the simulated y, so inv[1] is cleared.
        // At 45 degrees both parts are about 0.707 and nothing is cleared, which leaves the lock
        // to ProjectLockedSpin.
        for (int j = 0; j < 3; ++j)
            if (parts[j] > 0.9999f) inv[j] = 0;
    }
    b->setInvInertiaDiagLocal(inv);
}

void Rigidbody::ProjectLockedSpin() {
    btRigidBody* b = body_.get();
    if (!b || settings_.isKinematic) return;
    int n = 0;
    const std::array<Vector3, 3> axes = LockedSpinAxes(n);
    if (n == 0) return;
    Vector3 w = FromBt(b->getAngularVelocity());
    // The axes are perpendicular, so removing one part never brings back another. With x locked
    // and no rotation, (1, 2, 3) becomes (0, 2, 3).
    for (int i = 0; i < n; ++i) w = w - axes[i] * Vector3::Dot(w, axes[i]);
    b->setAngularVelocity(ToBt(w));
}
void Rigidbody::set_freezeRotation(bool on) {
    set_constraints(on ? settings_.constraints | RigidbodyConstraints::FreezeRotation : settings_.constraints & ~RigidbodyConstraints::FreezeRotation);
}
void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode m) {
    settings_.detectionMode = m;
    ApplySettings();
}
void Rigidbody::set_sleepThreshold(float v) {
    settings_.sleepThreshold = std::max(0.0f, v);
    ApplySettings();
}

// Once joined this is the centre in use; before that it is the stored setting, even if it was
// never customised.
Vector3 Rigidbody::centerOfMass() const { return joined_ ? principalPos_ : settings_.centre; }
void Rigidbody::set_centerOfMass(const Vector3& c) {
    settings_.centre = c;
    settings_.customCentre = true;
    if (joined_) PhysicsWorld::Get().RebuildBody(this);
}
void Rigidbody::ResetCenterOfMass() {
    settings_.customCentre = false;
    if (joined_) PhysicsWorld::Get().RebuildBody(this);
}
Vector3 Rigidbody::worldCenterOfMass() const {
    if (body_) return FromBt(body_->getCenterOfMassPosition());
    return transform()->TransformPoint(settings_.centre);
}
Vector3 Rigidbody::inertiaTensor() const {
    if (body_ && !settings_.isKinematic) return massInertia_;
    return settings_.inertia;
}
void Rigidbody::set_inertiaTensor(const Vector3& t) {
    settings_.inertia = Vector3(std::max(t.x, 1e-7f), std::max(t.y, 1e-7f), std::max(t.z, 1e-7f));
    settings_.customInertia = true;
    if (joined_) PhysicsWorld::Get().RebuildBody(this);
}
void Rigidbody::set_inertiaTensorRotation(const Quaternion& q) {
    // Setting only the rotation pins the current tensor as custom, so it no longer follows mass or
    // shape until ResetInertiaTensor.
    if (!settings_.customInertia) {
        settings_.inertia = inertiaTensor();
        settings_.customInertia = true;
    }
    settings_.inertiaRotation = q.normalized();
    if (joined_) PhysicsWorld::Get().RebuildBody(this);
}
void Rigidbody::ResetInertiaTensor() {
    settings_.customInertia = false;
    settings_.inertiaRotation = Quaternion::identity();
    if (joined_) PhysicsWorld::Get().RebuildBody(this);
}

Vector3 Rigidbody::velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : velocity_; }
void Rigidbody::set_velocity(const Vector3& v) {
    velocity_ = v;
    if (body_ && !settings_.isKinematic) {
        // The factor drops frozen axes: (3, 4, 0) with x frozen becomes (0, 4, 0), while velocity_
        // keeps the full request.
        body_->setLinearVelocity(ToBt(v) * body_->getLinearFactor());
        if (v.sqrMagnitude() > 0) body_->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const { return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_; }
void Rigidbody::set_angularVelocity(const Vector3& w) {
    Vector3 c = w;
    float m = c.magnitude();
    // Scales the whole vector to keep its direction: with a maximum of 7, (0, 14, 0) becomes (0,
    // 7, 0).
    if (m > settings_.maxAngularVelocity && m > 0) c = c * (settings_.maxAngularVelocity / m);
    angularVelocity_ = c;
    if (body_ && !settings_.isKinematic) {
        body_->setAngularVelocity(ToBt(c) * body_->getAngularFactor());
        ProjectLockedSpin();
        if (m > 0) body_->activate(true);
    }
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    if (!body_) return velocity_;
    // Bullet wants the offset from the centre of mass in world axes and adds the spin's share to
    // the linear velocity.
    return FromBt(body_->getVelocityInLocalPoint(ToBt(p) - body_->getCenterOfMassPosition()));
}
Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& local) const {
    return GetPointVelocity(transform()->TransformPoint(local));
}

Vector3 Rigidbody::position() const {
    if (!body_) return transform()->position();
    // Undoes the principal frame, since Bullet's origin sits at the centre of mass and not at the
    // transform's origin.
    return FromBt((body_->getWorldTransform() * PhysicsWorld::Principal(this).inverse()).getOrigin());
}
Quaternion Rigidbody::rotation() const {
    if (!body_) return transform()->rotation();
    return FromBt((body_->getWorldTransform() * PhysicsWorld::Principal(this).inverse()).getRotation());
}
void Rigidbody::set_position(const Vector3& p) {
    transform()->set_position(p);
    if (body_) {
        // The rotation is read from the Bullet body before it is overwritten, so only the position
        // changes.
        btTransform w = Pose(p, rotation()) * PhysicsWorld::Principal(this);
        body_->setWorldTransform(w);
        body_->setInterpolationWorldTransform(w);
        // Taken after the transform write above, so the recorded version already includes it.
        syncedVersion_ = transform()->version();
        // Refreshes the broadphase bounds at once, so queries made before the next step can find
        // the body in its new place.
        PhysicsWorld::Get().world().updateSingleAabb(body_.get());
        if (!settings_.isKinematic) body_->activate(true);
    }
}
void Rigidbody::set_rotation(const Quaternion& q) {
    transform()->set_rotation(q);
    if (body_) {
        btTransform w = Pose(position(), q) * PhysicsWorld::Principal(this);
        body_->setWorldTransform(w);
        body_->setInterpolationWorldTransform(w);
        syncedVersion_ = transform()->version();
        PhysicsWorld::Get().world().updateSingleAabb(body_.get());
        if (!settings_.isKinematic) body_->activate(true);
    }
}
void Rigidbody::MovePosition(const Vector3& p) {
    // Only the target is stored, so position() still returns the old place, and a second call
    // replaces the first while it is pending.
    movePosition_ = p;
    movePending_ = true;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    moveRotation_ = q.normalized();
    rotatePending_ = true;
}

void Rigidbody::Sleep() {
    if (!body_ || settings_.isKinematic) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    if (body_ && !settings_.isKinematic) body_->activate(true);
}
bool Rigidbody::IsSleeping() const { return body_ && !settings_.isKinematic && !body_->isActive(); }

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    // One NaN or infinite component drops the whole call, as it would otherwise spoil the running
    // sum.
    if (settings_.isKinematic || !std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return;
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        // Uses the mass at the time of the call: acceleration 5 on mass 2 adds a force of 10.
        case ForceMode::Acceleration: force_ += f * settings_.mass; break;
        case ForceMode::Impulse: impulse_ += f; break;
        case ForceMode::VelocityChange: impulse_ += f * settings_.mass; break;
    }
    hasForces_ = true;
}
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(transform()->TransformDirection(f), mode); }
void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (settings_.isKinematic || !std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) return;
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        // Turning modes keep separate sums because the inertia differs by axis, so one mass factor
        // cannot convert them.
        case ForceMode::Acceleration: angularAccel_ += t; break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
    }
    hasForces_ = true;
}
void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) { AddTorque(transform()->TransformDirection(t), mode); }
void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (settings_.isKinematic) return;
    // Mass-independent modes act as that force on this body's mass, at the point.
    Vector3 asForce = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? f * settings_.mass : f;
    ForceMode linear = mode == ForceMode::Acceleration ? ForceMode::Force : mode == ForceMode::VelocityChange ? ForceMode::Impulse : mode;
    AddForce(asForce, linear);
    // The torque is lever arm cross force, so a push through the centre of mass adds no spin.
    AddTorque(Vector3::Cross(p - worldCenterOfMass(), asForce), linear);
}
void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& centre, float radius, float upwardsModifier, ForceMode mode) {
    if (settings_.isKinematic) return;
    // The body's point nearest to the blast: over its solid colliders, else its centre of mass.
    Vector3 point = worldCenterOfMass();
    float best = Maths::Infinity;
    for (Collider* c : shapes_) {
        Vector3 q = c->ClosestPoint(centre);
        float d = (q - centre).sqrMagnitude();
        if (d < best) best = d, point = q;
    }
    float distance = (point - centre).magnitude();
    // A radius of 0 or less means no range limit and no falloff.
    if (radius > 0 && distance > radius) return;
    // Lowering the source tilts the push upwards; distance and falloff still use the real centre.
    Vector3 from = centre - Vector3::up() * upwardsModifier;
    Vector3 dir = point - from;
    float len = dir.magnitude();
    // With the point on the shifted source there is no direction, so one is built from the centre
    // of mass and the lift. If that vanishes too, no force is added.
    if (len < 1e-5f) {
        dir = point - worldCenterOfMass() + Vector3::up() * upwardsModifier;
        len = dir.magnitude();
        if (len < 1e-5f) return;
    }
    // Linear falloff: distance 4 in radius 10 leaves 0.6, so a force of 100 acts as 60, and it
    // reaches 0 at the edge.
    float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    AddForceAtPosition(dir / len * (explosionForce * falloff), point, mode);
}

}  // namespace platform
