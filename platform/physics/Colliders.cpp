#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"

namespace platform {

// ---- hits and contacts ----

Rigidbody* RaycastHit::rigidbody() const { return collider_ ? collider_->attachedRigidbody() : nullptr; }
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

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    float v;
    if (s <= extremumSlip)
        v = extremumSlip > 0 ? s / extremumSlip * extremumValue : extremumValue;
    else if (s < asymptoteSlip)
        v = extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    else
        v = asymptoteValue;
    return v * stiffness;
}

// ---- collider ----

Collider::Collider(const Collider& other)
    : Component(other),
      isTrigger_(other.isTrigger_),
      contactOffset_(other.contactOffset_),
      material_(other.material_),
      ownMaterial_(other.ownMaterial_) {}

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::Internal_Enable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::Internal_Disable() { PhysicsWorld::Get().RemoveCollider(this); }
void Collider::Internal_Destroy() {
    PhysicsWorld::Get().RemoveCollider(this);
    PhysicsWorld::Get().ForgetCollider(this);
}

void Collider::set_isTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    PhysicsWorld::Get().RejoinCollider(this);
}

void Collider::ShapeChanged() {
    if (joined_) PhysicsWorld::Get().RebuildCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (joined_) return body_;
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::set_sharedMaterial(std::shared_ptr<PhysicMaterial> m) {
    material_ = std::move(m);
    ownMaterial_ = false;
    if (object_) object_->setFriction(material_ ? material_->dynamicFriction() : 0.6f);
}

std::shared_ptr<PhysicMaterial> Collider::material() {
    if (!ownMaterial_) {
        material_ = material_ ? std::make_shared<PhysicMaterial>(*material_) : std::make_shared<PhysicMaterial>("Default (Instance)");
        if (material_->name().find(" (Instance)") == std::string::npos) material_->set_name(material_->name() + " (Instance)");
        ownMaterial_ = true;
    }
    return material_;
}

Bounds Collider::bounds() const {
    if (!joined_ || !shape_) return Bounds();
    btVector3 lo, hi;
    shape_->getAabb(PhysicsWorld::ColliderPose(this), lo, hi);
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& position) const {
    Bounds b = bounds();
    Vector3 lo = b.min(), hi = b.max();
    return Vector3(std::clamp(position.x, lo.x, hi.x), std::clamp(position.y, lo.y, hi.y), std::clamp(position.z, lo.z, hi.z));
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    if (!joined_ || !shape_ || !shape_->isConvex()) return position;
    auto* convex = static_cast<const btConvexShape*>(shape_.get());
    btTransform pose = PhysicsWorld::ColliderPose(this);
    if (shape_->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        // Exact for boxes: clamp in the box's own frame.
        auto* box = static_cast<const btBoxShape*>(shape_.get());
        btVector3 he = box->getHalfExtentsWithMargin();
        btVector3 local = pose.invXform(ToBt(position));
        btVector3 clamped(std::clamp(local.x(), -he.x(), he.x()), std::clamp(local.y(), -he.y(), he.y()),
                          std::clamp(local.z(), -he.z(), he.z()));
        return FromBt(pose(clamped));
    }
    btGjkEpaSolver2::sResults r;
    btScalar d = btGjkEpaSolver2::SignedDistance(ToBt(position), 0, convex, pose, r);
    // The solver's distance and witness include the shape's margin.
    if (d <= 0) return position;
    return FromBt(r.witnesses[0]);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!joined_ || !shape_) return false;
    Vector3 dir = ray.direction;
    float len = dir.magnitude();
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    dir = dir / len;
    float dist = std::min(maxDistance, 1e5f);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * dist);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionObject probe;
    probe.setCollisionShape(shape_.get());
    btTransform pose = PhysicsWorld::ColliderPose(this);
    probe.setWorldTransform(pose);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    &probe, shape_.get(), pose, cb);
    if (!cb.hasHit() || cb.m_closestHitFraction * dist < 1e-5f) return false;
    hit = RaycastHit();
    hit.set_point(FromBt(cb.m_hitPointWorld));
    hit.set_normal(FromBt(cb.m_hitNormalWorld.normalized()));
    hit.set_distance(cb.m_closestHitFraction * dist);
    PhysicsWorld::FillHitCollider(hit, const_cast<Collider*>(this), -1);
    return true;
}

// ---- shapes ----

namespace {
btBoxShape* MakeBox(const btVector3& half) {
    btVector3 h(std::max<btScalar>(half.x(), 1e-4f), std::max<btScalar>(half.y(), 1e-4f), std::max<btScalar>(half.z(), 1e-4f));
    auto* box = new btBoxShape(h);
    // Small boxes get a small margin, so the margin never exceeds the box.
    btScalar m = std::min<btScalar>(0.04f, 0.25f * h[h.minAxis()]);
    box->setMargin(m);
    return box;
}
}  // namespace

btCollisionShape* BoxCollider::BuildShape(const Vector3& scale) const {
    Vector3 s = Vector3::Scale(size_, scale);
    return MakeBox(btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)) * 0.5f);
}

btCollisionShape* SphereCollider::BuildShape(const Vector3& scale) const {
    float s = std::max(scale.x, std::max(scale.y, scale.z));
    return new btSphereShape(std::max(std::fabs(radius_) * s, 1e-4f));
}

btCollisionShape* CapsuleCollider::BuildShape(const Vector3& scale) const {
    float along = direction_ == 0 ? scale.x : direction_ == 2 ? scale.z : scale.y;
    float across = direction_ == 0 ? std::max(scale.y, scale.z) : direction_ == 2 ? std::max(scale.x, scale.y) : std::max(scale.x, scale.z);
    float r = std::max(std::fabs(radius_) * across, 1e-4f);
    float h = std::max(std::fabs(height_) * along - 2.0f * r, 0.0f);
    if (direction_ == 0) return new btCapsuleShapeX(r, h);
    if (direction_ == 2) return new btCapsuleShapeZ(r, h);
    return new btCapsuleShape(r, h);
}

MeshCollider::MeshCollider(const MeshCollider& other) : Collider(other), mesh_(other.mesh_), convex_(other.convex_) {}
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

btCollisionShape* MeshCollider::BuildShape(const Vector3& scale) const {
    if (!mesh_ || mesh_->vertices.empty()) return MakeBox(btVector3(1e-4f, 1e-4f, 1e-4f));
    // A moving body cannot use loose triangles; it gets the hull.
    bool moving = false;
    for (Transform* t = transform(); t && !moving; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) moving = !rb->isKinematic();
    if (convex_ || moving || mesh_->triangles.size() < 3) {
        auto* hull = new btConvexHullShape();
        for (const Vector3& v : mesh_->vertices) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    triangles_ = std::make_unique<btTriangleMesh>();
    const auto& tri = mesh_->triangles;
    int nv = static_cast<int>(mesh_->vertices.size());
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] < 0 || tri[i] >= nv || tri[i + 1] < 0 || tri[i + 1] >= nv || tri[i + 2] < 0 || tri[i + 2] >= nv) continue;
        triangles_->addTriangle(ToBt(Vector3::Scale(mesh_->vertices[static_cast<size_t>(tri[i])], scale)),
                                ToBt(Vector3::Scale(mesh_->vertices[static_cast<size_t>(tri[i + 1])], scale)),
                                ToBt(Vector3::Scale(mesh_->vertices[static_cast<size_t>(tri[i + 2])], scale)));
    }
    if (triangles_->getNumTriangles() == 0) return MakeBox(btVector3(1e-4f, 1e-4f, 1e-4f));
    return new btBvhTriangleMeshShape(triangles_.get(), true);
}

}  // namespace platform
