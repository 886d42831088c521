#pragma once
// Value types of the physics layer: modes, materials, hits and contacts.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class Collider;
class Rigidbody;
class Transform;
class GameObject;
class PhysicsWorld;

// What the simulation keeps for a component; defined only inside platform/physics.
namespace physics_detail {
struct Body;
struct CompoundShape;
struct CollisionObject;
struct BuiltShape;
struct Constraint;
}  // namespace physics_detail

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Position freezes are along the world axes; rotation freezes are about the body's own axes (a
// motorbike's roll lock stays a roll lock whichever way it heads).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & 126);
}

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

class PhysicMaterial;
template <class T>
struct TypeTag;
class TypeInfo;
// Described in the physics type registration, so data can hold materials inline.
TypeInfo& DescribeType(TypeTag<PhysicMaterialCombine>);
TypeInfo& DescribeType(TypeTag<PhysicMaterial>);

// Friction and bounce of a surface; shared by the colliders that use it, read live at each new contact.
class PhysicMaterial {
public:
    explicit PhysicMaterial(std::string name = {}) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void set_name(const std::string& n) { name_ = n; }
    float dynamicFriction() const { return dynamicFriction_; }
    void set_dynamicFriction(float v) { dynamicFriction_ = v < 0 ? 0 : v; }
    float staticFriction() const { return staticFriction_; }
    void set_staticFriction(float v) { staticFriction_ = v < 0 ? 0 : v; }
    float bounciness() const { return bounciness_; }
    void set_bounciness(float v) { bounciness_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    PhysicMaterialCombine frictionCombine() const { return frictionCombine_; }
    void set_frictionCombine(PhysicMaterialCombine c) { frictionCombine_ = c; }
    PhysicMaterialCombine bounceCombine() const { return bounceCombine_; }
    void set_bounceCombine(PhysicMaterialCombine c) { bounceCombine_ = c; }

private:
    std::string name_;
    float dynamicFriction_ = 0.6f;
    float staticFriction_ = 0.6f;
    float bounciness_ = 0.0f;
    PhysicMaterialCombine frictionCombine_ = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine_ = PhysicMaterialCombine::Average;
};
using PhysicsMaterial = PhysicMaterial;

// One hit of a ray or shape cast.
class RaycastHit {
public:
    Vector3 point() const { return point_; }
    void set_point(const Vector3& p) { point_ = p; }
    Vector3 normal() const { return normal_; }
    void set_normal(const Vector3& n) { normal_ = n; }
    float distance() const { return distance_; }
    void set_distance(float d) { distance_ = d; }
    int triangleIndex() const { return triangleIndex_; }
    Collider* collider() const { return collider_; }
    Rigidbody* rigidbody() const;
    // The body's transform when the collider has one, else the collider's.
    Transform* transform() const;

private:
    friend class PhysicsWorld;
    Vector3 point_, normal_;
    float distance_ = 0.0f;
    int triangleIndex_ = -1;
    Collider* collider_ = nullptr;
};

class ContactPoint {
public:
    Vector3 point() const { return point_; }
    // Points towards thisCollider.
    Vector3 normal() const { return normal_; }
    Collider* thisCollider() const { return thisCollider_; }
    Collider* otherCollider() const { return otherCollider_; }
    float separation() const { return separation_; }

private:
    friend class PhysicsWorld;
    Vector3 point_, normal_;
    Collider* thisCollider_ = nullptr;
    Collider* otherCollider_ = nullptr;
    float separation_ = 0.0f;
};

// What a collision message reports about the other side. Valid during the message only.
class Collision {
public:
    Collider* collider() const { return collider_; }
    Rigidbody* rigidbody() const { return rigidbody_; }
    GameObject* gameObject() const;
    Transform* transform() const;
    // Velocity of the other side relative to this one, before the step that made the contact.
    Vector3 relativeVelocity() const { return relativeVelocity_; }
    // Total impulse the solver applied to this side in the step.
    Vector3 impulse() const { return impulse_; }
    const std::vector<ContactPoint>& contacts() const { return contacts_; }
    int contactCount() const { return static_cast<int>(contacts_.size()); }
    ContactPoint GetContact(int index) const { return contacts_.at(static_cast<size_t>(index)); }
    int GetContacts(std::vector<ContactPoint>& out) const {
        out = contacts_;
        return contactCount();
    }

private:
    friend class PhysicsWorld;
    Collider* collider_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;
    Vector3 relativeVelocity_, impulse_;
    std::vector<ContactPoint> contacts_;
};

struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;
};
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};
struct JointMotor {
    float targetVelocity = 0.0f;
    float force = 0.0f;
    bool freeSpin = false;
};
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
};

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    // Friction coefficient at a slip.
    float Evaluate(float slip) const;
};

struct WheelHit {
    Collider* collider = nullptr;
    Vector3 point, normal, forwardDir, sidewaysDir;
    float force = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
};

// Receives the lines of the shapes for the debug view.
class PhysicsDebugDrawer {
public:
    virtual ~PhysicsDebugDrawer() = default;
    virtual void DrawLine(const Vector3& from, const Vector3& to, const Color& color) = 0;
};

}  // namespace platform
