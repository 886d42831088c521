#pragma once
// Colliders: the shapes of the physics world. Without a rigid body above them they are static;
// under one they join its compound body; a trigger reports overlaps instead of colliding.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace platform {

// Triangles for a mesh collider, in the object's local space.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
};

// A collider's shape as data, already sized for the collider's world scale; the physics world
// builds its own shape from it.
struct ColliderShape {
    enum class Kind : uint8_t {
        None,        // no shape of its own (wheels)
        Box,         // `size` (full extents)
        Sphere,      // `radius`
        Capsule,     // `radius`, `height` (caps included) along `direction` (0 = x, 1 = y, 2 = z)
        ConvexHull,  // the hull of `mesh`'s vertices times `scale`
        Triangles,   // `mesh`'s triangles times `scale` (never on a moving body)
    };
    Kind kind = Kind::None;
    Vector3 size;
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 1;
    std::shared_ptr<const CollisionMesh> mesh;
    Vector3 scale = Vector3::one();
};

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    bool enabled() const { return SelfEnabled(); }
    void set_enabled(bool on) { SetSelfEnabled(on); }
    bool isTrigger() const { return colliderSettings_.isTrigger; }
    void set_isTrigger(bool on);
    float contactOffset() const { return colliderSettings_.contactOffset; }
    void set_contactOffset(float v) { colliderSettings_.contactOffset = v > 0 ? v : 0.0001f; }

    // The body this collider belongs to, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; empty while the collider is not in the world.
    Bounds bounds() const;
    // The point of the shape nearest to `position` (the position itself when inside).
    Vector3 ClosestPoint(const Vector3& position) const;
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    // A ray against this collider alone.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    // The shape as the world builds it for the object's present scale, and its centre in world
    // space: for readers of a static scene that has no world (the navigation bake).
    ColliderShape WorldShape() const;
    Vector3 WorldCentre() const;

    std::shared_ptr<PhysicMaterial> sharedMaterial() const { return colliderSettings_.material; }
    void set_sharedMaterial(std::shared_ptr<PhysicMaterial> m);
    // The collider's own copy of its material (made on first use).
    std::shared_ptr<PhysicMaterial> material();
    void set_material(std::shared_ptr<PhysicMaterial> m) { set_sharedMaterial(std::move(m)); }

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

    // The shape sized for the given world scale (absolute values).
    virtual ColliderShape DescribeShape(const Vector3& scale) const = 0;
    // Centre of the shape in the collider object's local space (scaled).
    virtual Vector3 LocalCentre() const { return Vector3::zero(); }
    // Re-makes the shape after a change of size or centre.
    void ShapeChanged();
    // Sets a shape value and re-makes the shape only when it really changed: scripts set the same
    // value every step, and a rebuilt shape costs allocations.
    void SetShapeValue(float& field, float v) {
        if (field == v) return;
        field = v;
        ShapeChanged();
    }
    void SetShapeValue(Vector3& field, const Vector3& v) {
        if (field.x == v.x && field.y == v.y && field.z == v.z) return;
        field = v;
        ShapeChanged();
    }
    void SetShapeValue(int& field, int v) {
        if (field == v) return;
        field = v;
        ShapeChanged();
    }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    // What a copy takes over.
    struct Settings {
        bool isTrigger = false;
        float contactOffset = 0.01f;
        std::shared_ptr<PhysicMaterial> material;
        bool ownMaterial = false;
    } colliderSettings_;

    // The order it was made in among all colliders: touching pairs go to the scripts in this order,
    // so a run repeats whatever addresses the colliders were given.
    std::uint64_t serial_ = 0;

    // World state (never copied).
    std::unique_ptr<physics_detail::BuiltShape> shape_;
    std::unique_ptr<physics_detail::CollisionObject> object_;  // static and trigger colliders own one
    // Kept while out of the world: a copy taken from a pool again reuses them.
    std::unique_ptr<physics_detail::BuiltShape> spareShape_;
    std::unique_ptr<physics_detail::CollisionObject> spareObject_;
    Rigidbody* body_ = nullptr;
    bool joined_ = false;
    bool inCompound_ = false;
    long worldIndex_ = -1;
    unsigned syncedVersion_ = 0;
    Vector3 syncedScale_;
    Vector3 relPos_;  // pose relative to the body's object, for compound children
    Quaternion relRot_;
    // The largest change number of the transforms from this one up to the body's (not counting the
    // body's), at the last sync: while it stays the same, nothing between the two moved, so the body
    // can move without the child being checked again (the check on world poses sees rounding far
    // from the origin as a move).
    unsigned syncedBelowBody_ = 0;
    unsigned queryStamp_ = 0;
    int pairCount_ = 0;  // touching pairs of the last step it is in
    // The next of the physics components that follow this collider's transform, and whether this
    // one is among them (one with an object of its own; a shape of a body on another object).
    Component* nextFollower_ = nullptr;
    bool follows_ = false;
    // The walk from the collider's transform up to its body's, kept for the next pose while nothing
    // between the two moves (the body moves every step).
    mutable Transform::PartialPose partialPose_;
};

class BoxCollider : public Collider {
public:
    Vector3 size() const { return size_; }
    void set_size(const Vector3& s) { SetShapeValue(size_, s); }
    Vector3 center() const { return center_; }
    void set_center(const Vector3& c) { SetShapeValue(center_, c); }

protected:
    ColliderShape DescribeShape(const Vector3& scale) const override;
    Vector3 LocalCentre() const override { return center_; }

private:
    Vector3 size_ = Vector3::one();
    Vector3 center_;
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void set_radius(float r) { SetShapeValue(radius_, r); }
    Vector3 center() const { return center_; }
    void set_center(const Vector3& c) { SetShapeValue(center_, c); }

protected:
    ColliderShape DescribeShape(const Vector3& scale) const override;
    Vector3 LocalCentre() const override { return center_; }

private:
    float radius_ = 0.5f;
    Vector3 center_;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void set_radius(float r) { SetShapeValue(radius_, r); }
    // Full height, caps included.
    float height() const { return height_; }
    void set_height(float h) { SetShapeValue(height_, h); }
    // 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void set_direction(int d) { SetShapeValue(direction_, d < 0 || d > 2 ? 1 : d); }
    Vector3 center() const { return center_; }
    void set_center(const Vector3& c) { SetShapeValue(center_, c); }

protected:
    ColliderShape DescribeShape(const Vector3& scale) const override;
    Vector3 LocalCentre() const override { return center_; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
    Vector3 center_;
};

// A convex hull of the mesh, or (static or kinematic use only) the triangles themselves.
// A non-convex mesh on a moving body is simulated as its hull.
class MeshCollider : public Collider {
public:
    std::shared_ptr<const CollisionMesh> sharedMesh() const { return mesh_; }
    void set_sharedMesh(std::shared_ptr<const CollisionMesh> m) { mesh_ = std::move(m); ShapeChanged(); }
    bool convex() const { return convex_; }
    void set_convex(bool c) { convex_ = c; ShapeChanged(); }

protected:
    ColliderShape DescribeShape(const Vector3& scale) const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
    bool convex_ = false;
};

}  // namespace platform
