#pragma once
// A simulated body. Its colliders (on its object and on child objects without a body of their
// own) form one compound shape. Forces added between physics steps are applied at the next step.
#include <array>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace platform {

class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass() const { return settings_.mass; }
    void set_mass(float m);
    float drag() const { return settings_.drag; }
    void set_drag(float d);
    float angularDrag() const { return settings_.angularDrag; }
    void set_angularDrag(float d);
    bool useGravity() const { return settings_.useGravity; }
    void set_useGravity(bool on);
    bool isKinematic() const { return settings_.isKinematic; }
    void set_isKinematic(bool on);
    bool detectCollisions() const { return settings_.detectCollisions; }
    void set_detectCollisions(bool on) { settings_.detectCollisions = on; }
    RigidbodyConstraints constraints() const { return settings_.constraints; }
    void set_constraints(RigidbodyConstraints c);
    bool freezeRotation() const {
        return (settings_.constraints & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
    }
    void set_freezeRotation(bool on);
    CollisionDetectionMode collisionDetectionMode() const { return settings_.detectionMode; }
    void set_collisionDetectionMode(CollisionDetectionMode m);
    RigidbodyInterpolation interpolation() const { return settings_.interpolation; }
    void set_interpolation(RigidbodyInterpolation i) { settings_.interpolation = i; }
    float maxAngularVelocity() const { return settings_.maxAngularVelocity; }
    void set_maxAngularVelocity(float v) { settings_.maxAngularVelocity = v < 0 ? 0 : v; }
    float sleepThreshold() const { return settings_.sleepThreshold; }
    void set_sleepThreshold(float v);

    // In the body's local space; computed from the colliders until set.
    Vector3 centerOfMass() const;
    void set_centerOfMass(const Vector3& c);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Diagonal inertia in the frame given by inertiaTensorRotation (relative to the body).
    Vector3 inertiaTensor() const;
    void set_inertiaTensor(const Vector3& t);
    Quaternion inertiaTensorRotation() const { return settings_.inertiaRotation; }
    void set_inertiaTensorRotation(const Quaternion& q);
    void ResetInertiaTensor();

    Vector3 velocity() const;
    void set_velocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void set_angularVelocity(const Vector3& w);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    // The body's pose in the simulation.
    Vector3 position() const;
    void set_position(const Vector3& p);
    Quaternion rotation() const;
    void set_rotation(const Quaternion& q);
    // Moves to the pose during the next step (a kinematic body carries what rests on it).
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce(Vector3(x, y, z), mode); }
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddTorque(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddTorque(Vector3(x, y, z), mode); }
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Pushes away from `explosionPosition` at the body's point nearest to it, falling off linearly
    // to zero at `explosionRadius` (no falloff for radius 0); the centre is lowered by
    // `upwardsModifier` for the direction only.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    void ApplyMassProperties();
    void ApplySettings();
    void ApplyRotationLock();
    // Clears the spin about the locked own axes (partial rotation freezes only).
    void ProjectLockedSpin();
    std::array<Vector3, 3> LockedSpinAxes(int& count) const;

    // What a copy takes over.
    struct Settings {
        float mass = 1.0f, drag = 0.0f, angularDrag = 0.05f;
        bool useGravity = true, isKinematic = false, detectCollisions = true;
        RigidbodyConstraints constraints = RigidbodyConstraints::None;
        CollisionDetectionMode detectionMode = CollisionDetectionMode::Discrete;
        RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
        float maxAngularVelocity = 7.0f, sleepThreshold = 0.005f;
        bool customCentre = false, customInertia = false;
        Vector3 centre, inertia = Vector3::one();
        Quaternion inertiaRotation = Quaternion::identity();
    } settings_;
    Vector3 velocity_, angularVelocity_;  // kept while outside the world

    // Between steps.
    Vector3 force_, impulse_, torque_, angularAccel_, angularImpulse_, angularVelocityChange_;
    bool hasForces_ = false;
    bool movePending_ = false, rotatePending_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;

    // World state (never copied).
    std::unique_ptr<physics_detail::Body> body_;
    std::unique_ptr<physics_detail::CompoundShape> compound_;
    // Kept while out of the world: a copy taken from a pool again reuses them.
    std::unique_ptr<physics_detail::Body> spareBody_;
    std::unique_ptr<physics_detail::CompoundShape> spareCompound_;
    std::vector<Collider*> shapes_;    // compound children, in child order
    std::vector<Collider*> triggers_;  // trigger colliders that follow the body
    bool joined_ = false;
    bool childObjects_ = false;  // some shapes sit on other objects
    long worldIndex_ = -1;
    unsigned syncedVersion_ = 0;
    unsigned generation_ = 0;  // changes when the simulated frame changes (joints rebuild)
    Vector3 preStepVelocity_;
    Vector3 massInertia_ = Vector3::one();  // the inertia before a rotation lock takes axes out
    Vector3 principalPos_;  // simulated frame (centre of mass, inertia axes) in the body's space
    Quaternion principalRot_;
    int wheelShare_ = 0;  // wheels carrying it, counted each step
    Component* nextFollower_ = nullptr;  // the next of the physics components that follow its transform
    unsigned syncRound_ = 0;  // the last sync that listed it as moved
};

}  // namespace platform
