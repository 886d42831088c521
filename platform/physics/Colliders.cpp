/*
 * Turns collider settings into Bullet shapes and answers questions about one collider at a time.
 * DescribeShape reduces a collider's settings and a world scale to plain ColliderShape data;
 * BuildShape makes a new Bullet shape from such data, while ResizeInPlace alters an existing box
 * or sphere. Enabling, disabling, trigger changes and, for a joined collider, shape changes are
 * passed on to PhysicsWorld. Bounds, nearest points and rays read the built shape at the pose
 * PhysicsWorld gives, so they need a joined collider and otherwise return a fallback.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/World.h"

namespace platform {

// ---- hits and contacts ----

Rigidbody* RaycastHit::rigidbody() const { return collider_ ? collider_->attachedRigidbody() : nullptr; }
// A hit on a collider that belongs to a body reports the body's transform, which may sit on a
// parent object; the collider's own is used for static ones.
Transform* RaycastHit::transform() const {
    if (!collider_) return nullptr;
    Rigidbody* rb = collider_->attachedRigidbody();
    return rb ? rb->transform() : collider_->transform();
}
GameObject* Collision::gameObject() const { return collider_ ? collider_->gameObject() : nullptr; }
Transform* Collision::transform() const {
    if (rigidbody_) return rigidbody_->transform();
    return collider_ ? collider_->transform() : nullptr;
}

// Rises linearly to the extremum, falls linearly to the asymptote, then stays flat. With extremum
// (0.4, 1), asymptote (0.8, 0.5) and stiffness 1, slip 0.2 gives 0.5, slip 0.6 gives 0.75 and slip
// 2 gives 0.5. The sign of the slip is dropped, so the caller must supply the direction.
float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    float v;
    // An extremumSlip of 0 would divide by zero, so slip 0 then gives the peak value at once. The
    // next branch runs only when asymptoteSlip is above extremumSlip, so its divisor is positive.
    if (s <= extremumSlip)
        v = extremumSlip > 0 ? s / extremumSlip * extremumValue : extremumValue;
    else if (s < asymptoteSlip)
        v = extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    else
        v = asymptoteValue;
    return v * stiffness;
}

// ---- collider ----

namespace {
// Colliders are numbered as they are made; a copy is a new collider with a number of its own.
std::uint64_t NextColliderSerial() {
    static std::uint64_t next = 0;
    return ++next;
}
}  // namespace

// Only the settings are taken over; the world state keeps its member defaults, so a copy starts
// outside the world with no shape or object.
Collider::Collider(const Collider& other) : Component(other), colliderSettings_(other.colliderSettings_), serial_(NextColliderSerial()) {
    AddKind(kCollider);
}

Collider::Collider() : serial_(NextColliderSerial()) { AddKind(kCollider); }
Collider::~Collider() = default;

void Collider::Internal_Enable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::Internal_Disable() { PhysicsWorld::Get().RemoveCollider(this); }
// Disabling only removes the collider; destruction also makes the world forget it, and the removal
// comes first.
void Collider::Internal_Destroy() {
    PhysicsWorld::Get().RemoveCollider(this);
    PhysicsWorld::Get().ForgetCollider(this);
}

void Collider::set_isTrigger(bool on) {
    if (colliderSettings_.isTrigger == on) return;
    // The flag is stored before the rejoin, so that the world sees the new value while it takes
    // the collider in again.
    colliderSettings_.isTrigger = on;
    PhysicsWorld::Get().RejoinCollider(this);
}

void Collider::ShapeChanged() {
    // Outside the world there is nothing to rebuild: the new values are read when DescribeShape is
    // next called.
    if (joined_) PhysicsWorld::Get().RebuildCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (joined_) return body_;
    // Not joined, so body_ can't be used: the nearest Rigidbody counts, starting with the
    // collider's own object and going up through its parents.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::set_sharedMaterial(std::shared_ptr<PhysicMaterial> m) {
    colliderSettings_.material = std::move(m);
    // Clearing the flag makes the next call of material() copy this material instead of handing
    // out the shared one for editing.
    colliderSettings_.ownMaterial = false;
    if (object_) object_->setFriction(colliderSettings_.material ? colliderSettings_.material->dynamicFriction() : 0.6f);
}

std::shared_ptr<PhysicMaterial> Collider::material() {
    // The copy is made once and kept, so edits through it leave the shared material alone. The
    // suffix is added only where the name lacks it, so copying an instance doesn't pile up
    // suffixes.
    if (!colliderSettings_.ownMaterial) {
        colliderSettings_.material = colliderSettings_.material ? std::make_shared<PhysicMaterial>(*colliderSettings_.material) : std::make_shared<PhysicMaterial>("Default (Instance)");
        if (colliderSettings_.material->name().find(" (Instance)") == std::string::npos) colliderSettings_.material->set_name(colliderSettings_.material->name() + " (Instance)");
        colliderSettings_.ownMaterial = true;
    }
    return colliderSettings_.material;
}

Bounds Collider::bounds() const {
    if (!joined_ || !shape_) return Bounds();
    btVector3 lo, hi;
    shape_->shape->getAabb(PhysicsWorld::ColliderPose(this), lo, hi);
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

// Clamps to the axis-aligned world box, so for a rotated or round shape the result can lie off the
// shape itself.
Vector3 Collider::ClosestPointOnBounds(const Vector3& position) const {
    Bounds b = bounds();
    Vector3 lo = b.min(), hi = b.max();
    return Vector3(std::clamp(position.x, lo.x, hi.x), std::clamp(position.y, lo.y, hi.y), std::clamp(position.z, lo.z, hi.z));
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    // Triangle meshes and colliders outside the world return the position unchanged, which a
    // caller can't tell from a point inside the shape.
    if (!joined_ || !shape_ || !shape_->shape->isConvex()) return position;
    auto* convex = static_cast<const btConvexShape*>(shape_->shape.get());
    btTransform pose = PhysicsWorld::ColliderPose(this);
    if (shape_->shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        // Exact for boxes: clamp in the box's own frame.
        auto* box = static_cast<const btBoxShape*>(shape_->shape.get());
        // The margin is part of the box's outer size. With half extents (1, 1, 1), a local point
        // (3, 0.5, 0) clamps to (1, 0.5, 0); a point inside stays as it is.
        btVector3 he = box->getHalfExtentsWithMargin();
        btVector3 local = pose.invXform(ToBt(position));
        btVector3 clamped(std::clamp(local.x(), -he.x(), he.x()), std::clamp(local.y(), -he.y(), he.y()),
                          std::clamp(local.z(), -he.z(), he.z()));
        return FromBt(pose(clamped));
    }
    btGjkEpaSolver2::sResults r;
    // The solver measures from a sphere to the shape; radius 0 makes that sphere the point itself.
    btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(position), 0, convex, pose, r);
    // The solver's distance and witness include the shape's margin.
    if (d <= 0) return position;
    return FromBt(r.witnesses[0]);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!joined_ || !shape_) return false;
    Vector3 dir = ray.direction;
    float len = dir.magnitude();
    // Written as negated comparisons so that NaN is turned away along with zero-length directions
    // and distances of zero or less.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    dir = dir / len;
    // An infinite maxDistance would give the ray an infinite end point, so its length is capped.
    float dist = std::min(maxDistance, 1e5f);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * dist);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    // Bullet's single ray test wants a collision object, and a collider inside a body's compound
    // may have none of its own. This temporary one borrows the shape without owning it.
    btCollisionObject probe;
    probe.setCollisionShape(shape_->shape.get());
    btTransform pose = PhysicsWorld::ColliderPose(this);
    probe.setWorldTransform(pose);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    &probe, shape_->shape.get(), pose, cb);
    // Hits practically at the origin are dropped. The fraction is relative to the capped length:
    // 0.25 of a 100 unit ray is a distance of 25. `hit` is left untouched on each false return.
    if (!cb.hasHit() || cb.m_closestHitFraction * dist < 1e-5f) return false;
    hit = RaycastHit();
    hit.set_point(FromBt(cb.m_hitPointWorld));
    hit.set_normal(FromBt(cb.m_hitNormalWorld.normalized()));
    hit.set_distance(cb.m_closestHitFraction * dist);
    PhysicsWorld::FillHitCollider(hit, const_cast<Collider*>(this), -1);
    return true;
}

// ---- shapes ----

ColliderShape Collider::WorldShape() const {
    Vector3 s = transform()->lossyScale();
    // Mirrored objects have negative scale; DescribeShape expects absolute values.
    return DescribeShape(Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)));
}

Vector3 Collider::WorldCentre() const { return transform()->TransformPoint(LocalCentre()); }

ColliderShape BoxCollider::DescribeShape(const Vector3& scale) const {
    ColliderShape d;
    d.kind = ColliderShape::Kind::Box;
    Vector3 s = Vector3::Scale(size_, scale);
    d.size = Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    return d;
}

ColliderShape SphereCollider::DescribeShape(const Vector3& scale) const {
    ColliderShape d;
    d.kind = ColliderShape::Kind::Sphere;
    // A sphere can't be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 3) becomes
    // 1.5.
    d.radius = std::fabs(radius_) * std::max(scale.x, std::max(scale.y, scale.z));
    return d;
}

ColliderShape CapsuleCollider::DescribeShape(const Vector3& scale) const {
    // Height follows the scale along the capsule, radius the larger of the two scales across it.
    // Along y, radius 0.5 and height 2 at scale (1, 3, 2) become radius 1 and height 6.
    float along = direction_ == 0 ? scale.x : direction_ == 2 ? scale.z : scale.y;
    float across = direction_ == 0 ? std::max(scale.y, scale.z) : direction_ == 2 ? std::max(scale.x, scale.y) : std::max(scale.x, scale.z);
    ColliderShape d;
    d.kind = ColliderShape::Kind::Capsule;
    d.radius = std::fabs(radius_) * across;
    d.height = std::fabs(height_) * along;
    d.direction = direction_;
    return d;
}

ColliderShape MeshCollider::DescribeShape(const Vector3& scale) const {
    ColliderShape d;
    d.mesh = mesh_;
    d.scale = scale;
    if (!mesh_ || mesh_->vertices.empty()) {
        d.kind = ColliderShape::Kind::Box;  // a speck: no mesh yet
        return d;
    }
    // A moving body cannot use loose triangles; it gets the hull.
    bool moving = false;
    // A kinematic body doesn't end the walk: a non-kinematic one further up still turns the mesh
    // into a hull.
    for (Transform* t = transform(); t && !moving; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) moving = !rb->isKinematic();
    d.kind = convex_ || moving || mesh_->triangles.size() < 3 ? ColliderShape::Kind::ConvexHull : ColliderShape::Kind::Triangles;
    return d;
}

namespace physics_detail {
namespace {
// Keeps flat or zero-sized boxes from having a zero extent, from which BoxMargin would derive a
// zero margin.
btVector3 BoxHalf(const btVector3& half) {
    return btVector3(std::max<btScalar>(half.x(), 1e-4f), std::max<btScalar>(half.y(), 1e-4f), std::max<btScalar>(half.z(), 1e-4f));
}
// Small boxes get a small margin, so the margin never exceeds the box.
btScalar BoxMargin(const btVector3& h) { return std::min<btScalar>(0.04f, 0.25f * h[h.minAxis()]); }
// Returns a raw pointer that the caller must own. A half extent of 0.1 on the thinnest axis gives
// margin 0.025; from 0.16 upwards it stays 0.04.
btBoxShape* MakeBox(const btVector3& half) {
    const btVector3 h = BoxHalf(half);
    auto* box = new btBoxShape(h);
    box->setMargin(BoxMargin(h));
    return box;
}
}  // namespace

// Returns false, with nothing changed, when the shape can't be altered in place; the caller then
// needs BuildShape. Capsules, hulls and triangle meshes take that way, as does a change of kind.
bool ResizeInPlace(BuiltShape& built, const ColliderShape& d) {
    if (!built.shape || d.kind != built.description.kind || built.triangles) return false;
    if (d.kind == ColliderShape::Kind::Box && built.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        auto* box = static_cast<btBoxShape*>(built.shape.get());
        const btVector3 h = BoxHalf(ToBt(d.size) * 0.5f);
        const btScalar m = BoxMargin(h);
        // The same state a new box of this size would have: dimensions inside the margin.
        box->setMargin(m);
        // This must follow setMargin, which itself rewrites the inner dimensions to preserve the
        // old outer size. Half extents of 0.5 with margin 0.04 leave 0.46 here.
        box->setImplicitShapeDimensions(h - btVector3(m, m, m));
    } else if (d.kind == ColliderShape::Kind::Sphere && built.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        static_cast<btSphereShape*>(built.shape.get())->setUnscaledRadius(std::max(d.radius, 1e-4f));
    } else {
        return false;
    }
    built.description = d;
    return true;
}

std::unique_ptr<BuiltShape> BuildShape(const ColliderShape& d) {
    auto built = std::make_unique<BuiltShape>();
    built->description = d;
    switch (d.kind) {
        case ColliderShape::Kind::None:
            // Kind::None yields null rather than an empty BuiltShape, so callers must check for
            // it.
            return nullptr;
        case ColliderShape::Kind::Box:
            built->shape.reset(MakeBox(ToBt(d.size) * 0.5f));
            break;
        case ColliderShape::Kind::Sphere:
            built->shape = std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
            break;
        case ColliderShape::Kind::Capsule: {
            float r = std::max(d.radius, 1e-4f);
            // Bullet's capsule height runs between the cap centres: radius 0.5 and height 2 give
            // 1. A height below the diameter gives 0, which is a sphere.
            float h = std::max(d.height - 2.0f * r, 0.0f);
            if (d.direction == 0) built->shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (d.direction == 2) built->shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else built->shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case ColliderShape::Kind::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false to addPoint puts off the bounds update for each vertex;
            // recalcLocalAabb below does it once, and without it the hull's bounds would be stale.
            if (d.mesh)
                for (const Vector3& v : d.mesh->vertices) hull->addPoint(ToBt(Vector3::Scale(v, d.scale)), false);
            if (hull->getNumPoints() == 0) {
                built->shape.reset(MakeBox(btVector3(1e-4f, 1e-4f, 1e-4f)));
                break;
            }
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            built->shape = std::move(hull);
            break;
        }
        case ColliderShape::Kind::Triangles: {
            // The Bullet mesh shape refers to this triangle data without copying it, so BuiltShape
            // holds both and the data must live as long as the shape.
            built->triangles = std::make_unique<btTriangleMesh>();
            if (d.mesh) {
                const auto& tri = d.mesh->triangles;
                const auto& vert = d.mesh->vertices;
                int nv = static_cast<int>(vert.size());
                // Leftover indices that don't fill a triangle are ignored: 7 indices give 2
                // triangles. A triangle with an index outside the vertices is skipped whole.
                for (size_t i = 0; i + 2 < tri.size(); i += 3) {
                    if (tri[i] < 0 || tri[i] >= nv || tri[i + 1] < 0 || tri[i + 1] >= nv || tri[i + 2] < 0 || tri[i + 2] >= nv)
                        continue;
                    built->triangles->addTriangle(ToBt(Vector3::Scale(vert[static_cast<size_t>(tri[i])], d.scale)),
                                                  ToBt(Vector3::Scale(vert[static_cast<size_t>(tri[i + 1])], d.scale)),
                                                  ToBt(Vector3::Scale(vert[static_cast<size_t>(tri[i + 2])], d.scale)));
                }
            }
            // With no usable triangle a tiny box stands in, so the collider still has a valid
            // shape.
            if (built->triangles->getNumTriangles() == 0) {
                built->triangles.reset();
                built->shape.reset(MakeBox(btVector3(1e-4f, 1e-4f, 1e-4f)));
            } else {
                built->shape = std::make_unique<btBvhTriangleMeshShape>(built->triangles.get(), true);
            }
            break;
        }
    }
    return built;
}

}  // namespace physics_detail

}  // namespace platform
