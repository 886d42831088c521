#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__) && !defined(BT_USE_DOUBLE_PRECISION)
#include <emmintrin.h>
#endif

#include "platform/physics/detail/World.h"

namespace platform {
namespace {

PhysicsWorld& W() { return PhysicsWorld::Get(); }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clips [0, maxDistance] of the ray to the world's bounds grown by `grow`; false when it misses.
bool ClipToWorld(btDiscreteDynamicsWorld& world, const Vector3& o, const Vector3& d, float grow, float& length) {
    btVector3 lo, hi;
    world.getBroadphase()->getBroadphaseAabb(lo, hi);
    if (lo.x() > hi.x()) return false;  // empty world
    float t0 = 0.0f, t1 = length;
    for (int a = 0; a < 3; ++a) {
        float mn = lo[a] - grow - 1.0f, mx = hi[a] + grow + 1.0f;
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < mn || o[a] > mx) return false;
            continue;
        }
        float ta = (mn - o[a]) / d[a], tb = (mx - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    length = t1;
    return length > 0;
}

// Bullet's ray test on boxes is iterative and loses precision on large boxes; boxes get an exact
// slab test in their own frame instead.
bool ExactBoxHit(const Collider* c, const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btCollisionShape* s = PhysicsWorld::ShapeOf(c);
    if (!s || s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    btVector3 he = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
    btTransform pose = PhysicsWorld::ColliderPose(c);
    btVector3 o = pose.invXform(from), e = pose.invXform(to), d = e - o;
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < -he[a] || o[a] > he[a]) return false;
            continue;
        }
        btScalar ta = (-he[a] - o[a]) / d[a], tb = (he[a] - o[a]) / d[a];
        btScalar s0 = -1;
        if (ta > tb) std::swap(ta, tb), s0 = 1;
        if (ta > t0) t0 = ta, axis = a, sign = s0;
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = t0;
    normal = pose.getBasis() * n;
    return true;
}

int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Keeps one hit per collider (the nearest) in `all`, using the collider's query stamp.
void AddUnique(std::vector<RaycastHit>& all, const RaycastHit& hit, Collider* c, unsigned stamp) {
    if (PhysicsWorld::StampOf(c) != stamp) {
        PhysicsWorld::StampOf(c) = stamp;
        all.push_back(hit);
        return;
    }
    for (RaycastHit& h : all)
        if (h.collider() == c) {
            if (hit.distance() < h.distance()) h = hit;
            return;
        }
}

}  // namespace

// ---- rays ----

struct RayCollector : btCollisionWorld::RayResultCallback {
    PhysicsWorld& world;
    int mask;
    bool triggers;
    btVector3 from;
    float length;
    const btCollisionObject* skip;
    RaycastHit* best;
    std::vector<RaycastHit>* all;
    unsigned stamp;
    bool found = false;
    btVector3 to;

    RayCollector(PhysicsWorld& w, int m, bool t, const btVector3& f, float len, const btCollisionObject* s, RaycastHit* b,
                 std::vector<RaycastHit>* a)
        : world(w), mask(m), triggers(t), from(f), length(len), skip(s), best(b), all(a), stamp(w.NextQueryStamp()) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.RayMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers, skip);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int index = ChildIndex(r.m_localShapeInfo);
        Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, index);
        if (!c || !world.AcceptForQuery(c, mask, triggers)) return m_closestHitFraction;
        btScalar fraction = r.m_hitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        ExactBoxHit(c, from, to, fraction, n);
        return Add(r.m_collisionObject, c, index, fraction, n);
    }

    // A hit on collider `c` at `fraction` of the ray, its normal in world space.
    btScalar Add(const btCollisionObject* object, Collider* c, int index, btScalar fraction, btVector3 n) {
        float distance = fraction * length;
        // A ray that starts inside (or on) a shape does not report it.
        if (distance < 1e-4f) return m_closestHitFraction;
        if (!all && fraction >= m_closestHitFraction) return m_closestHitFraction;
        RaycastHit hit;
        hit.set_distance(distance);
        hit.set_point(FromBt(from.lerp(to, fraction)));
        hit.set_normal(FromBt(n.safeNormalize()));
        PhysicsWorld::FillHitCollider(hit, c, object->getUserIndex() == kColliderObject ? index : -1);
        found = true;
        m_collisionObject = object;
        if (all) {
            AddUnique(*all, hit, c, stamp);
            return m_closestHitFraction;
        }
        *best = hit;
        m_closestHitFraction = fraction;
        return fraction;
    }
};

namespace {

// A ray's slab data, worked out once for all the boxes it is tested against, per axis in the first
// three lanes: the inverse direction, the start moved by the boxes' growth away from a box's minimum
// and from its maximum, and all bits set where the ray runs towards - (a box's maximum is met first).
struct RaySlabs {
    alignas(16) btScalar inverse[4];
    alignas(16) btScalar loStart[4];
    alignas(16) btScalar hiStart[4];
    alignas(16) std::uint32_t towardsMin[4];
    // The same for two boxes at once: x, x, y, y, and z, z in the first two lanes.
    alignas(16) btScalar inverseXY[4], inverseZ[4];
    alignas(16) btScalar loStartXY[4], loStartZ[4];
    alignas(16) btScalar hiStartXY[4], hiStartZ[4];
    alignas(16) std::uint32_t towardsMinXY[4], towardsMinZ[4];
};

RaySlabs MakeSlabs(const btVector3& from, const btVector3& inverse) {
    // The boxes are grown a little so that rounding never drops a shape the narrow test would hit.
    const btScalar grow = 1e-4f;
    RaySlabs r{};
    for (int a = 0; a < 3; ++a) {
        r.inverse[a] = inverse[a];
        r.towardsMin[a] = inverse[a] < 0 ? ~0u : 0u;
        r.loStart[a] = from[a] + grow;
        r.hiStart[a] = from[a] - grow;
    }
    for (int lane = 0; lane < 4; ++lane) {
        const int a = lane / 2;
        r.inverseXY[lane] = r.inverse[a];
        r.loStartXY[lane] = r.loStart[a];
        r.hiStartXY[lane] = r.hiStart[a];
        r.towardsMinXY[lane] = r.towardsMin[a];
    }
    for (int lane = 0; lane < 2; ++lane) {
        r.inverseZ[lane] = r.inverse[2];
        r.loStartZ[lane] = r.loStart[2];
        r.hiStartZ[lane] = r.hiStart[2];
        r.towardsMinZ[lane] = r.towardsMin[2];
    }
    return r;
}

// A walk's stack on a vector kept at its size: a push is a compare and a store; only a walk deeper
// than any before grows the vector.
template <class T>
class KeptStack {
public:
    explicit KeptStack(std::vector<T>& room) : room_(room), data_(room.data()), size_(room.size()) {}
    [[gnu::always_inline]] void Push(const T& v) {
        if (depth_ == size_) [[unlikely]]
            Grow();
        data_[depth_++] = v;
    }
    [[gnu::always_inline]] T Pop() { return data_[--depth_]; }
    bool Empty() const { return depth_ == 0; }
    void Clear() { depth_ = 0; }

private:
    [[gnu::noinline]] void Grow() {
        room_.resize(2 * size_ + 1);
        data_ = room_.data();
        size_ = room_.size();
    }
    std::vector<T>& room_;
    T* data_;
    size_t size_;
    size_t depth_ = 0;
};

// Where the ray enters a tree node's box, as a fraction of the ray; false when it misses the box
// or enters it past `limit`. The three axes are worked out side by side, then taken in order as
// t0 = max(t0, near) and t1 = min(t1, far) (a NaN is passed over, a tie keeps the earlier value);
// the early way out of a scalar loop gives the same answer, as t0 only grows and t1 only shrinks.
[[gnu::always_inline]] inline bool EntersBox(const btDbvtVolume& v, const RaySlabs& r, btScalar limit, btScalar& enter) {
#if defined(__SSE2__) && !defined(BT_USE_DOUBLE_PRECISION)
    const __m128 inverse = _mm_load_ps(r.inverse);
    const __m128 atLo = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&v.Mins()[0]), _mm_load_ps(r.loStart)), inverse);
    const __m128 atHi = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&v.Maxs()[0]), _mm_load_ps(r.hiStart)), inverse);
    // Running towards -, the near face is the maximum: the two swap lanes.
    const __m128 swap = _mm_and_ps(_mm_xor_ps(atLo, atHi), _mm_load_ps(reinterpret_cast<const float*>(r.towardsMin)));
    const __m128 nearT = _mm_xor_ps(atLo, swap), farT = _mm_xor_ps(atHi, swap);
    // _mm_max_ss(x, t) is x > t ? x : t, which is std::max(t, x); the same for min.
    __m128 t0 = _mm_max_ss(nearT, _mm_setzero_ps());
    __m128 t1 = _mm_min_ss(farT, _mm_set_ss(limit));
    t0 = _mm_max_ss(_mm_shuffle_ps(nearT, nearT, _MM_SHUFFLE(1, 1, 1, 1)), t0);
    t1 = _mm_min_ss(_mm_shuffle_ps(farT, farT, _MM_SHUFFLE(1, 1, 1, 1)), t1);
    t0 = _mm_max_ss(_mm_shuffle_ps(nearT, nearT, _MM_SHUFFLE(2, 2, 2, 2)), t0);
    t1 = _mm_min_ss(_mm_shuffle_ps(farT, farT, _MM_SHUFFLE(2, 2, 2, 2)), t1);
    if (_mm_comigt_ss(t0, t1)) return false;
    enter = _mm_cvtss_f32(t0);
    return true;
#else
    btScalar t0 = 0, t1 = limit;
    for (int a = 0; a < 3; ++a) {
        const btScalar atLo = (v.Mins()[a] - r.loStart[a]) * r.inverse[a], atHi = (v.Maxs()[a] - r.hiStart[a]) * r.inverse[a];
        const bool down = r.towardsMin[a] != 0;
        t0 = std::max(t0, down ? atHi : atLo);
        t1 = std::min(t1, down ? atLo : atHi);
        if (t0 > t1) return false;
    }
    enter = t0;
    return true;
#endif
}

// EntersBox for the two children of a tree node at once, each lane pair doing what EntersBox does
// for one box, in the same order: max(max(max(0, x), y), z) and min(min(min(limit, x), y), z).
[[gnu::always_inline]] inline void EntersBoxes(const btDbvtVolume& v0, const btDbvtVolume& v1, const RaySlabs& r, btScalar limit,
                                               bool& hit0, btScalar& enter0, bool& hit1, btScalar& enter1) {
#if defined(__SSE2__) && !defined(BT_USE_DOUBLE_PRECISION)
    const __m128 mins0 = _mm_loadu_ps(&v0.Mins()[0]), mins1 = _mm_loadu_ps(&v1.Mins()[0]);
    const __m128 maxs0 = _mm_loadu_ps(&v0.Maxs()[0]), maxs1 = _mm_loadu_ps(&v1.Maxs()[0]);
    // Lanes x0 x1 y0 y1, and z0 z1.
    const __m128 inverseXY = _mm_load_ps(r.inverseXY), inverseZ = _mm_load_ps(r.inverseZ);
    const __m128 atLoXY = _mm_mul_ps(_mm_sub_ps(_mm_unpacklo_ps(mins0, mins1), _mm_load_ps(r.loStartXY)), inverseXY);
    const __m128 atHiXY = _mm_mul_ps(_mm_sub_ps(_mm_unpacklo_ps(maxs0, maxs1), _mm_load_ps(r.hiStartXY)), inverseXY);
    const __m128 atLoZ = _mm_mul_ps(_mm_sub_ps(_mm_unpackhi_ps(mins0, mins1), _mm_load_ps(r.loStartZ)), inverseZ);
    const __m128 atHiZ = _mm_mul_ps(_mm_sub_ps(_mm_unpackhi_ps(maxs0, maxs1), _mm_load_ps(r.hiStartZ)), inverseZ);
    const __m128 swapXY = _mm_and_ps(_mm_xor_ps(atLoXY, atHiXY), _mm_load_ps(reinterpret_cast<const float*>(r.towardsMinXY)));
    const __m128 swapZ = _mm_and_ps(_mm_xor_ps(atLoZ, atHiZ), _mm_load_ps(reinterpret_cast<const float*>(r.towardsMinZ)));
    const __m128 nearXY = _mm_xor_ps(atLoXY, swapXY), farXY = _mm_xor_ps(atHiXY, swapXY);
    const __m128 nearZ = _mm_xor_ps(atLoZ, swapZ), farZ = _mm_xor_ps(atHiZ, swapZ);
    // _mm_max_ps(x, t) is x > t ? x : t in each lane, which is std::max(t, x); the same for min.
    __m128 t0 = _mm_max_ps(nearXY, _mm_setzero_ps());
    __m128 t1 = _mm_min_ps(farXY, _mm_set1_ps(limit));
    t0 = _mm_max_ps(_mm_movehl_ps(nearXY, nearXY), t0);
    t1 = _mm_min_ps(_mm_movehl_ps(farXY, farXY), t1);
    t0 = _mm_max_ps(nearZ, t0);
    t1 = _mm_min_ps(farZ, t1);
    const int missed = _mm_movemask_ps(_mm_cmpgt_ps(t0, t1));
    hit0 = (missed & 1) == 0;
    hit1 = (missed & 2) == 0;
    enter0 = _mm_cvtss_f32(t0);
    enter1 = _mm_cvtss_f32(_mm_shuffle_ps(t0, t0, _MM_SHUFFLE(1, 1, 1, 1)));
#else
    hit0 = EntersBox(v0, r, limit, enter0);
    hit1 = EntersBox(v1, r, limit, enter1);
#endif
}

}  // namespace

// Bullet's own ray walk tests every shape whose box lies anywhere along the whole ray, which in a
// city is hundreds of narrow tests behind the first wall, and tests boxes only iteratively. This
// walk opens the nearer child box first and, for the nearest hit, never opens a box that starts
// beyond the nearest hit so far; boxes get the exact slab test.
void PhysicsWorld::NearestRayWalk(const btVector3& from, const btVector3& to, RayCollector& cb) {
    btVector3 d = to - from, inverse;
    for (int a = 0; a < 3; ++a) inverse[a] = d[a] == 0 ? BT_LARGE_FLOAT : 1 / d[a];
    const RaySlabs slabs = MakeSlabs(from, inverse);
    const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
    KeptStack<RayStackEntry> stack(walkStack_);
    for (const btDbvt& tree : broadphase_->m_sets) {
        btScalar enter;
        if (!tree.m_root || !EntersBox(tree.m_root->volume, slabs, cb.m_closestHitFraction, enter)) continue;
        stack.Clear();
        stack.Push({tree.m_root, enter});
        while (!stack.Empty()) {
            const RayStackEntry top = stack.Pop();
            // The nearest hit may have come closer since this box was put on the stack.
            if (top.enter > cb.m_closestHitFraction || cb.m_closestHitFraction <= 0) continue;
            const btDbvtNode* node = top.node;
            if (node->isinternal()) {
                btScalar e0 = 0, e1 = 0;
                bool h0 = false, h1 = false;
                EntersBoxes(node->childs[0]->volume, node->childs[1]->volume, slabs, cb.m_closestHitFraction, h0, e0, h1, e1);
                // The nearer child goes on top.
                if (h0 && h1) {
                    if (e0 <= e1) {
                        stack.Push({node->childs[1], e1});
                        stack.Push({node->childs[0], e0});
                    } else {
                        stack.Push({node->childs[0], e0});
                        stack.Push({node->childs[1], e1});
                    }
                } else if (h0) {
                    stack.Push({node->childs[0], e0});
                } else if (h1) {
                    stack.Push({node->childs[1], e1});
                }
                continue;
            }
            if (cb.needsCollision(static_cast<btBroadphaseProxy*>(node->data))) RayLeaf(node, from, to, fromPose, toPose, cb);
        }
    }
}

void PhysicsWorld::RayLeaf(const btDbvtNode* node, const btVector3& from, const btVector3& to, const btTransform& fromPose,
                           const btTransform& toPose, RayCollector& cb) {
    auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    btScalar fraction;
    btVector3 normal;
    if (o->getUserIndex() == kColliderObject) {
        // A box of its own is hit exactly where its slab test says; Bullet's iterative test is
        // needed only where that one misses.
        auto* c = static_cast<Collider*>(o->getUserPointer());
        if (ExactBoxHit(c, from, to, fraction, normal)) {
            if (fraction < cb.m_closestHitFraction) cb.Add(o, c, -1, fraction, normal);
            return;
        }
    } else if (o->getUserIndex() == kBodyObject) {
        // The boxes of a body are tested exactly too; Bullet's test runs only when the body has
        // other shapes (its reports on the boxes are then made exact as they come).
        bool onlyBoxes = true;
        const std::vector<Collider*>& shapes = static_cast<Rigidbody*>(o->getUserPointer())->shapes_;
        for (size_t i = 0; i < shapes.size(); ++i) {
            Collider* c = shapes[i];
            if (!AcceptForQuery(c, cb.mask, cb.triggers)) continue;
            const btCollisionShape* s = ShapeOf(c);
            if (!s || s->getShapeType() != BOX_SHAPE_PROXYTYPE) {
                onlyBoxes = false;
                continue;
            }
            if (ExactBoxHit(c, from, to, fraction, normal) && fraction < cb.m_closestHitFraction)
                cb.Add(o, c, static_cast<int>(i), fraction, normal);
        }
        if (onlyBoxes) return;
    }
    btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(), cb);
}

bool PhysicsWorld::RayMayHit(const btCollisionObject* o, int mask, bool hitTriggers, const btCollisionObject* skip) const {
    if (o == skip) return false;
    if (o->getUserIndex() == kColliderObject)
        return AcceptForQuery(static_cast<const Collider*>(o->getUserPointer()), mask, hitTriggers) && !(skip && BodyOf(o) == BodyOf(skip));
    return o->getUserIndex() == kBodyObject;
}

namespace {
// Bullet's own box overlap test (its plain form, the one this build of it uses), three axes at once:
// a NaN fails it as it fails there.
[[gnu::always_inline]] inline bool BoxesMeet(const btDbvtVolume& a, const btDbvtVolume& b) {
#if defined(__SSE2__) && !defined(BT_USE_DOUBLE_PRECISION)
    const __m128 below = _mm_cmple_ps(_mm_loadu_ps(&a.Mins()[0]), _mm_loadu_ps(&b.Maxs()[0]));
    const __m128 above = _mm_cmpge_ps(_mm_loadu_ps(&a.Maxs()[0]), _mm_loadu_ps(&b.Mins()[0]));
    return (_mm_movemask_ps(_mm_and_ps(below, above)) & 7) == 7;
#else
    return Intersect(a, b);
#endif
}
}  // namespace

void PhysicsWorld::LeavesInBox(const btVector3& lo, const btVector3& hi, int mask, bool hitTriggers, const btCollisionObject* skip,
                               std::vector<const btDbvtNode*>& out) {
    EnsureSynced();
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    // Depth first, the first child before the second, as a stack of both children would take them;
    // only the boxes that meet the box go on the stack.
    KeptStack<const btDbvtNode*> stack(boxStack_);
    for (const btDbvt& tree : broadphase_->m_sets) {
        if (!tree.m_root || !BoxesMeet(tree.m_root->volume, box)) continue;
        stack.Clear();
        stack.Push(tree.m_root);
        while (!stack.Empty()) {
            const btDbvtNode* node = stack.Pop();
            if (node->isinternal()) {
                if (BoxesMeet(node->childs[1]->volume, box)) stack.Push(node->childs[1]);
                if (BoxesMeet(node->childs[0]->volume, box)) stack.Push(node->childs[0]);
            } else if (RayMayHit(static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject), mask,
                                 hitTriggers, skip)) {
                out.push_back(node);
            }
        }
    }
}

bool PhysicsWorld::StartRay(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to,
                            float& length) {
    float mag = direction.magnitude();
    if (!(mag > 1e-12f) || !Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
    Vector3 dir = direction / mag;
    EnsureSynced();
    length = maxDistance;
    if (!ClipToWorld(*world_, origin, dir, 0.0f, length)) return false;
    from = ToBt(origin);
    to = ToBt(origin + dir * length);
    return true;
}

bool PhysicsWorld::NearestRayAmong(std::span<const btDbvtNode* const> leaves, const Vector3& origin, const Vector3& direction,
                                   float maxDistance, int mask, QueryTriggerInteraction q, RaycastHit& best,
                                   const btCollisionObject* skip) {
    btVector3 from, to;
    float length = 0;
    if (!StartRay(origin, direction, maxDistance, from, to, length)) return false;
    RayCollector cb(*this, mask, HitTriggers(q), from, length, skip, &best, nullptr);
    cb.to = to;
    btVector3 d = to - from, inverse;
    for (int a = 0; a < 3; ++a) inverse[a] = d[a] == 0 ? BT_LARGE_FLOAT : 1 / d[a];
    const RaySlabs slabs = MakeSlabs(from, inverse);
    const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
    // The leaves passed the ray's filter as they were found. Those the ray enters, nearest first (the
    // moving tree's before the still one's where they enter at once, as the walk takes them), each
    // tested while it may still hold a nearer hit.
    std::vector<RayStackEntry>& entered = rayStack_;
    entered.clear();
    for (const btDbvtNode* leaf : leaves) {
        btScalar enter;
        if (!EntersBox(leaf->volume, slabs, cb.m_closestHitFraction, enter)) continue;
        entered.push_back({leaf, enter});
        for (size_t i = entered.size() - 1; i > 0 && entered[i - 1].enter > entered[i].enter; --i) std::swap(entered[i - 1], entered[i]);
    }
    for (const RayStackEntry& e : entered) {
        if (e.enter > cb.m_closestHitFraction || cb.m_closestHitFraction <= 0) break;
        RayLeaf(e.node, from, to, fromPose, toPose, cb);
    }
    return cb.found;
}

bool PhysicsWorld::RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                            QueryTriggerInteraction q, RaycastHit* best, std::vector<RaycastHit>* all,
                            const btCollisionObject* skip) {
    btVector3 from, to;
    float length = 0;
    if (!StartRay(origin, direction, maxDistance, from, to, length)) return false;
    RayCollector cb(*this, mask, HitTriggers(q), from, length, skip, best, all);
    cb.to = to;
    // Both forms walk the tree themselves, so every shape they report is tested the same exact way;
    // the all-hits form never lowers the nearest fraction, so it opens every box along the ray.
    NearestRayWalk(from, to, cb);
    if (all) {
        // Distances were measured on the clipped ray, which starts where the real one does.
        return !all->empty();
    }
    return cb.found;
}

// ---- sweeps ----

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld& world;
    int mask;
    bool triggers;
    Vector3 direction;
    float length;
    RaycastHit* best;
    std::vector<RaycastHit>* all;
    unsigned stamp;
    bool found = false;

    SweepCollector(PhysicsWorld& w, int m, bool t, const Vector3& d, float len, RaycastHit* b, std::vector<RaycastHit>* a)
        : world(w), mask(m), triggers(t), direction(d), length(len), best(b), all(a), stamp(w.NextQueryStamp()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderObject)
            return world.AcceptForQuery(static_cast<const Collider*>(o->getUserPointer()), mask, triggers);
        return o->getUserIndex() == kBodyObject;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int index = ChildIndex(r.m_localShapeInfo);
        Collider* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, index);
        if (!c || !world.AcceptForQuery(c, mask, triggers)) return m_closestHitFraction;
        float distance = r.m_hitFraction * length;
        RaycastHit hit;
        PhysicsWorld::FillHitCollider(hit, c, r.m_hitCollisionObject->getUserIndex() == kColliderObject ? index : -1);
        if (distance < 1e-4f) {
            // Overlapping at the start: the nearest form skips it, the all form reports it at zero.
            if (!all) return m_closestHitFraction;
            hit.set_distance(0);
            hit.set_point(Vector3::zero());
            hit.set_normal(-direction);
            AddUnique(*all, hit, c, stamp);
            found = true;
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.set_distance(distance);
        hit.set_point(FromBt(r.m_hitPointLocal));
        hit.set_normal(FromBt(n.safeNormalize()));
        found = true;
        if (all) {
            AddUnique(*all, hit, c, stamp);
            return m_closestHitFraction;
        }
        *best = hit;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

bool PhysicsWorld::SweepQuery(const btConvexShape& shape, const Quaternion& rotation, const Vector3& origin, const Vector3& direction,
                              float maxDistance, int mask, QueryTriggerInteraction q, RaycastHit* best,
                              std::vector<RaycastHit>* all) {
    float mag = direction.magnitude();
    if (!(mag > 1e-12f) || !Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
    Vector3 dir = direction / mag;
    EnsureSynced();
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    float grow = (hi - lo).length();
    float length = maxDistance;
    if (!ClipToWorld(*world_, origin, dir, grow, length)) return false;
    SweepCollector cb(*this, mask, HitTriggers(q), dir, length, best, all);
    btQuaternion rot = ToBt(rotation);
    world_->convexSweepTest(&shape, btTransform(rot, ToBt(origin)), btTransform(rot, ToBt(origin + dir * length)), cb, 0);
    if (all) {
        // Bullet's sweep skips what the shape overlaps at its start; those hits sit at zero.
        std::vector<Collider*> start;
        OverlapQuery(shape, btTransform(rot, ToBt(origin)), mask, q, &start, {}, false);
        for (Collider* c : start) {
            RaycastHit hit;
            FillHitCollider(hit, c, -1);
            hit.set_normal(-dir);
            auto it = std::find_if(all->begin(), all->end(), [c](const RaycastHit& h) { return h.collider() == c; });
            if (it != all->end())
                *it = hit;
            else
                all->push_back(hit);
        }
    }
    return all ? !all->empty() : cb.found;
}

// ---- overlaps ----

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    PhysicsWorld& world;
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    std::vector<Collider*>* out;
    std::span<Collider*> span;
    bool stopAtFirst;
    unsigned stamp;
    int count = 0;

    OverlapCollector(PhysicsWorld& w, const btCollisionObject* p, int m, bool t, std::vector<Collider*>* o, std::span<Collider*> s,
                     bool first)
        : world(w), probe(p), mask(m), triggers(t), out(o), span(s), stopAtFirst(first), stamp(w.NextQueryStamp()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (stopAtFirst && count > 0) return false;
        if (!out && !stopAtFirst && count >= static_cast<int>(span.size())) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderObject)
            return world.AcceptForQuery(static_cast<const Collider*>(o->getUserPointer()), mask, triggers);
        return o->getUserIndex() == kBodyObject;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > kTouching) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Report(other, probeFirst ? index1 : index0);
        return 0;
    }

    // A shape counts as met when Bullet's contact test finds it this close or closer.
    static constexpr btScalar kTouching = 1e-4f;

    void Report(const btCollisionObject* other, int index) {
        Collider* c = PhysicsWorld::ColliderOf(other, index);
        if (!c || PhysicsWorld::StampOf(c) == stamp || !world.AcceptForQuery(c, mask, triggers)) return;
        if (!out && !stopAtFirst && count >= static_cast<int>(span.size())) return;
        PhysicsWorld::StampOf(c) = stamp;
        if (out)
            out->push_back(c);
        else if (!stopAtFirst)
            span[static_cast<size_t>(count)] = c;
        ++count;
    }
};

// A sphere's overlap test, shape by shape in the order Bullet's own contact test takes them. Bullet
// runs a full contact generation (GJK and its point) for each shape in the sphere's box; a single
// box, sphere or capsule needs only the distance from the sphere's centre, which is exact. Shapes
// within a few millimetres of touching, and every other kind of shape, still go through Bullet's
// test, so the answer is Bullet's wherever the two could differ.
struct SphereOverlapWalk : btBroadphaseAabbCallback {
    // Hands Bullet's points for the other shape to the collector as its contact test does (the
    // other side's part index is the one the pair's second wrapper was given).
    struct ToCollector : btManifoldResult {
        OverlapCollector& collector;
        const btCollisionObject* other;
        ToCollector(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, OverlapCollector& c, const btCollisionObject* o)
            : btManifoldResult(w0, w1), collector(c), other(o) {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            if (depth <= OverlapCollector::kTouching) collector.Report(other, m_index1);
        }
    };

    btCollisionWorld& world;
    OverlapCollector& collector;
    btCollisionObject& probe;
    btVector3 centre;
    btScalar radius;
    btScalar doubt;

    SphereOverlapWalk(btCollisionWorld& w, OverlapCollector& c, btCollisionObject& p, btScalar r)
        : world(w), collector(c), probe(p), centre(p.getWorldTransform().getOrigin()), radius(r),
          doubt(1e-3f + 1e-4f * r) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == &probe || !collector.needsCollision(other->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = other->getCollisionShape();
        btScalar gap;
        if (shape->getLocalScaling() == btVector3(1, 1, 1) &&
            physics_detail::GapToPoint(shape, other->getWorldTransform(), centre, gap)) {
            const btScalar apart = gap - radius - OverlapCollector::kTouching;
            if (apart < -doubt) {
                collector.Report(other, -1);
                return true;
            }
            if (apart > doubt) return true;
        }
        // What Bullet's contact test does for this one shape.
        btCollisionObjectWrapper w0(nullptr, probe.getCollisionShape(), &probe, probe.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper w1(nullptr, shape, other, other->getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algorithm = world.getDispatcher()->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (algorithm) {
            ToCollector result(&w0, &w1, collector, other);
            algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
            algorithm->~btCollisionAlgorithm();
            world.getDispatcher()->freeCollisionAlgorithm(algorithm);
        }
        return true;
    }
};

int PhysicsWorld::OverlapQuery(const btConvexShape& shape, const btTransform& pose, int mask, QueryTriggerInteraction q,
                               std::vector<Collider*>* out, std::span<Collider*> span, bool stopAtFirst) {
    EnsureSynced();
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(pose);
    probe.setUserIndex(kProbe);
    OverlapCollector cb(*this, &probe, mask, HitTriggers(q), out, span, stopAtFirst);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        btVector3 lo, hi;
        shape.getAabb(pose, lo, hi);
        SphereOverlapWalk walk(*world_, cb, probe, static_cast<const btSphereShape&>(shape).getRadius());
        world_->getBroadphase()->aabbTest(lo, hi, walk);
    } else {
        world_->contactTest(&probe, cb);
    }
    return cb.count;
}

// ---- the static front ----

Vector3 Physics::gravity() { return W().Gravity(); }
Physics::WorldCounts Physics::Counts() { return W().counts_; }
void Physics::SetBulletIslandSearch(bool on) { W().bulletIslandSearch_ = on; }
void Physics::set_gravity(const Vector3& g) { W().SetGravity(g); }
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers_; }
void Physics::set_queriesHitTriggers(bool on) { W().queriesHitTriggers_ = on; }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { W().SetLayerCollision(a, b, !ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !W().LayersCollide(a, b); }
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) { W().SetIgnore(a, b, ignore); }
bool Physics::GetIgnoreCollision(Collider* a, Collider* b) { return a && b && W().Ignored(a, b); }
void Physics::SyncTransforms() { W().SyncTransforms(); }

bool Physics::Raycast(const Vector3& o, const Vector3& d, float maxDistance, int mask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return W().RayQuery(o, d, maxDistance, mask, q, &hit, nullptr);
}
bool Physics::Raycast(const Vector3& o, const Vector3& d, RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q) {
    RaycastHit found;
    bool any = W().RayQuery(o, d, maxDistance, mask, q, &found, nullptr);
    hit = found;
    return any;
}
bool Physics::Raycast(const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, maxDistance, mask, q);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& o, const Vector3& d, float maxDistance, int mask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> hits;
    W().RayQuery(o, d, maxDistance, mask, q, nullptr, &hits);
    return hits;
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction q) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, mask, q);
}
void Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int mask, QueryTriggerInteraction q) {
    results.clear();
    W().RayQuery(ray.origin, ray.direction, maxDistance, mask, q, nullptr, &results);
}
int Physics::RaycastNonAlloc(const Vector3& o, const Vector3& d, std::span<RaycastHit> results, float maxDistance, int mask,
                             QueryTriggerInteraction q) {
    // The scratch list is only used within this call (queries never call back into game code).
    std::vector<RaycastHit>& scratch = W().ScratchHits();
    scratch.clear();
    W().RayQuery(o, d, maxDistance, mask, q, nullptr, &scratch);
    size_t n = std::min(scratch.size(), results.size());
    std::copy_n(scratch.begin(), n, results.begin());
    return static_cast<int>(n);
}
int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int mask, QueryTriggerInteraction q) {
    return RaycastNonAlloc(ray.origin, ray.direction, results, maxDistance, mask, q);
}
bool Physics::Linecast(const Vector3& s, const Vector3& e, int mask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return Linecast(s, e, hit, mask, q);
}
bool Physics::Linecast(const Vector3& s, const Vector3& e, RaycastHit& hit, int mask, QueryTriggerInteraction q) {
    return Raycast(s, e - s, hit, (e - s).magnitude(), mask, q);
}

bool Physics::SphereCast(const Vector3& o, float radius, const Vector3& d, RaycastHit& hit, float maxDistance, int mask,
                         QueryTriggerInteraction q) {
    btSphereShape sphere(std::max(radius, 1e-4f));
    RaycastHit found;
    bool any = W().SweepQuery(sphere, Quaternion::identity(), o, d, maxDistance, mask, q, &found, nullptr);
    hit = found;
    return any;
}
bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int mask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, mask, q);
}
bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, mask, q);
}
std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& o, float radius, const Vector3& d, float maxDistance, int mask,
                                               QueryTriggerInteraction q) {
    btSphereShape sphere(std::max(radius, 1e-4f));
    std::vector<RaycastHit> hits;
    W().SweepQuery(sphere, Quaternion::identity(), o, d, maxDistance, mask, q, nullptr, &hits);
    return hits;
}
std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int mask, QueryTriggerInteraction q) {
    return SphereCastAll(ray.origin, radius, ray.direction, maxDistance, mask, q);
}

namespace {
// A capsule between two points: Bullet's capsule runs along its local y.
btCapsuleShape CapsuleBetween(const Vector3& p1, const Vector3& p2, float radius, Quaternion& rotation, Vector3& centre) {
    Vector3 axis = p2 - p1;
    float len = axis.magnitude();
    centre = (p1 + p2) * 0.5f;
    rotation = len > 1e-6f ? Quaternion::FromToRotation(Vector3::up(), axis / len) : Quaternion::identity();
    return btCapsuleShape(std::max(radius, 1e-4f), len);
}
}  // namespace

bool Physics::CapsuleCast(const Vector3& p1, const Vector3& p2, float radius, const Vector3& d, float maxDistance, int mask,
                          QueryTriggerInteraction q) {
    RaycastHit hit;
    return CapsuleCast(p1, p2, radius, d, hit, maxDistance, mask, q);
}
bool Physics::CapsuleCast(const Vector3& p1, const Vector3& p2, float radius, const Vector3& d, RaycastHit& hit, float maxDistance,
                          int mask, QueryTriggerInteraction q) {
    Quaternion rot;
    Vector3 centre;
    btCapsuleShape capsule = CapsuleBetween(p1, p2, radius, rot, centre);
    RaycastHit found;
    bool any = W().SweepQuery(capsule, rot, centre, d, maxDistance, mask, q, &found, nullptr);
    hit = found;
    return any;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& p, float radius, int mask, QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    if (!Finite(p) || !(radius >= 0)) return out;
    btSphereShape sphere(std::max(radius, 1e-4f));
    W().OverlapQuery(sphere, Pose(p, Quaternion::identity()), mask, q, &out, {}, false);
    return out;
}
int Physics::OverlapSphereNonAlloc(const Vector3& p, float radius, std::span<Collider*> results, int mask, QueryTriggerInteraction q) {
    if (!Finite(p) || !(radius >= 0) || results.empty()) return 0;
    btSphereShape sphere(std::max(radius, 1e-4f));
    return W().OverlapQuery(sphere, Pose(p, Quaternion::identity()), mask, q, nullptr, results, false);
}
std::vector<Collider*> Physics::OverlapBox(const Vector3& c, const Vector3& half, const Quaternion& rot, int mask,
                                           QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    if (!Finite(c) || !Finite(half)) return out;
    btBoxShape box(btVector3(std::max(std::fabs(half.x), 1e-4f), std::max(std::fabs(half.y), 1e-4f), std::max(std::fabs(half.z), 1e-4f)));
    box.setMargin(std::min<btScalar>(0.04f, 0.25f * std::min(std::fabs(half.x), std::min(std::fabs(half.y), std::fabs(half.z)))));
    W().OverlapQuery(box, Pose(c, rot.normalized()), mask, q, &out, {}, false);
    return out;
}
std::vector<Collider*> Physics::OverlapCapsule(const Vector3& p0, const Vector3& p1, float radius, int mask, QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    if (!Finite(p0) || !Finite(p1)) return out;
    Quaternion rot;
    Vector3 centre;
    btCapsuleShape capsule = CapsuleBetween(p0, p1, radius, rot, centre);
    W().OverlapQuery(capsule, Pose(centre, rot), mask, q, &out, {}, false);
    return out;
}
bool Physics::CheckSphere(const Vector3& p, float radius, int mask, QueryTriggerInteraction q) {
    if (!Finite(p) || !(radius >= 0)) return false;
    btSphereShape sphere(std::max(radius, 1e-4f));
    return W().OverlapQuery(sphere, Pose(p, Quaternion::identity()), mask, q, nullptr, {}, true) > 0;
}

// ---- debug lines ----

namespace {
struct DrawerBridge : btIDebugDraw {
    PhysicsDebugDrawer& out;
    explicit DrawerBridge(PhysicsDebugDrawer& d) : out(d) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        out.DrawLine(FromBt(from), FromBt(to), Color(color.x(), color.y(), color.z()));
    }
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int, const btVector3& color) override {
        drawLine(p, p + n * 0.2f, color);
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe | DBG_DrawConstraints; }
};
}  // namespace

void Physics::DebugDraw(PhysicsDebugDrawer& drawer) {
    PhysicsWorld& w = W();
    w.EnsureSynced();
    DrawerBridge bridge(drawer);
    w.world().setDebugDrawer(&bridge);
    w.world().debugDrawWorld();
    w.world().setDebugDrawer(nullptr);
}

}  // namespace platform
