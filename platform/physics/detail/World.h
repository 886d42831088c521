#pragma once
// The Bullet world behind the physics components. Internal to platform/physics: nothing outside
// this folder includes it, and no public physics header names a Bullet type.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/RecycledBlocks.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

namespace physics_detail {

// What the components hold of the simulation (declared, not defined, in the public headers).
struct Body : btRigidBody {
    using btRigidBody::btRigidBody;
};
struct CompoundShape : btCompoundShape {
    CompoundShape() : btCompoundShape(false) {}
};
struct CollisionObject : btCollisionObject {};
// A collider's shape, and the triangles a triangle-mesh shape points into.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    ColliderShape description;  // what it was built from
};
struct Constraint {
    std::unique_ptr<btTypedConstraint> constraint;
    // Made and dropped with a ragdoll's joints at every knock-down: the records go back to a kept
    // list, not the heap.
    static void* operator new(std::size_t bytes) { return RecycledBlocks::Take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { RecycledBlocks::Give(block, bytes); }
};

// The Bullet shape for a collider's description; null for Kind::None.
std::unique_ptr<BuiltShape> BuildShape(const ColliderShape& description);
// Gives a built box or sphere the new description's size in place (no new shape, so no
// allocation); false when the shape is of another kind and must be built afresh.
bool ResizeInPlace(BuiltShape& built, const ColliderShape& description);
// A capsule meeting a box gets its contacts from a direct test instead of Bullet's general one.
void RegisterCapsuleBoxContacts(btCollisionDispatcher& dispatcher);
// Boxes, spheres and capsules: the shapes a trigger pair is tested on without Bullet's contacts.
bool IsPrimitive(const btCollisionShape* shape);
// Whether the two shapes at their poses overlap (touching counts); false when either is no primitive.
bool PrimitivesOverlap(const btCollisionShape* a, const btTransform& poseA, const btCollisionShape* b, const btTransform& poseB,
                       bool& overlap);
// The distance from a point to the surface of a box, sphere or capsule at its pose (0 or less
// inside, as Bullet's own shape with its margin sees it); false when the shape is no primitive.
bool GapToPoint(const btCollisionShape* shape, const btTransform& pose, const btVector3& point, btScalar& gap);

}  // namespace physics_detail

struct RayCollector;

// Bullet's user index on each collision object says what its user pointer is.
enum ObjectKind { kProbe = 0, kColliderObject = 1, kBodyObject = 2 };

struct Joint::Frames {
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;  // null: the world
    btTransform frameA, frameB;  // joint frame in each body's simulated frame
    float dt = 0.02f;
    btTypedConstraint* built = nullptr;  // what Build made (owned by the joint from then on)
};

class PhysicsWorld final : public EngineSystem {
public:
    static PhysicsWorld& Get();

    // Membership, called from the components' hooks.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void RebuildCollider(Collider* c);
    void RejoinCollider(Collider* c);
    // After `t` changed parent: its colliders that now sit under another body (or none) join that one.
    void Reparented(Transform* t);
    void ForgetCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void RebuildBody(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void DestroyConstraint(Joint* j);

    // A trigger pair of boxes, spheres and capsules (on either side) is tested here and its touching
    // colliders noted for this step's messages; false when Bullet must generate its contacts.
    bool TestTriggerPair(const btCollisionObject* a, const btCollisionObject* b);

    void OnPhysicsStep(float dt) override;
    void OnReset() override;
    int Order() const override { return -100; }

    void SyncTransforms();
    void EnsureSynced();
    // The physics components that follow a transform (colliders with objects of their own, bodies,
    // and a body's shapes on other objects): listed from the transform, in the order of its
    // object's components, and the transform watched, so a sync visits only what moved.
    void Follow(Component* c);
    void Unfollow(Component* c);
    static Component*& NextFollower(Component* c);

    // Queries (Queries.cpp). `out` receives every hit when `all`; else `best`.
    bool RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance, int mask, QueryTriggerInteraction q,
                  RaycastHit* best, std::vector<RaycastHit>* all, const btCollisionObject* skip = nullptr);
    bool SweepQuery(const btConvexShape& shape, const Quaternion& rotation, const Vector3& origin, const Vector3& direction,
                    float maxDistance, int mask, QueryTriggerInteraction q, RaycastHit* best, std::vector<RaycastHit>* all);
    int OverlapQuery(const btConvexShape& shape, const btTransform& pose, int mask, QueryTriggerInteraction q,
                     std::vector<Collider*>* out, std::span<Collider*> span, bool stopAtFirst);
    // A ray's ends clipped to the world, once the world is synced; false for a ray that cannot hit.
    bool StartRay(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to,
                  float& length);
    std::vector<RaycastHit>& ScratchHits() { return scratchHits_; }
    void NearestRayWalk(const btVector3& from, const btVector3& to, RayCollector& cb);
    // A ray's filter on what the broadphase holds: whether a ray of `mask`, seeing triggers or not
    // and skipping `skip` (and the colliders of skip's body), may hit `o`. A body's own shapes are
    // sorted out as they are hit.
    bool RayMayHit(const btCollisionObject* o, int mask, bool hitTriggers, const btCollisionObject* skip) const;
    // The leaves of the trees of moving and still things whose boxes meet [lo, hi], moving first,
    // that pass RayMayHit.
    void LeavesInBox(const btVector3& lo, const btVector3& hi, int mask, bool hitTriggers, const btCollisionObject* skip,
                     std::vector<const btDbvtNode*>& out);
    // RayQuery's nearest hit, with the ray tested only against `leaves`: LeavesInBox of a box round
    // the ray for the same mask, triggers and skip, found once for several rays close together (a
    // car's wheels).
    bool NearestRayAmong(std::span<const btDbvtNode* const> leaves, const Vector3& origin, const Vector3& direction, float maxDistance,
                         int mask, QueryTriggerInteraction q, RaycastHit& best, const btCollisionObject* skip);

    static Collider* ColliderOf(const btCollisionObject* o, int childIndex);
    static Rigidbody* BodyOf(const btCollisionObject* o);
    static btTransform ColliderPose(const Collider* c);
    static btTransform BodyPose(const Rigidbody* rb);
    static btTransform Principal(const Rigidbody* rb) { return Pose(rb->principalPos_, rb->principalRot_); }
    static int LayerOf(const btCollisionObject* o);
    static void FillHitCollider(RaycastHit& hit, Collider* c, int triangle) {
        hit.collider_ = c;
        hit.triangleIndex_ = triangle;
    }
    static btCollisionShape* ShapeOf(const Collider* c) { return c->shape_ ? c->shape_->shape.get() : nullptr; }
    // The collider's shape for its object's current world scale; null for colliders without one.
    static std::unique_ptr<physics_detail::BuiltShape> MakeShape(const Collider* c);
    // The same, reusing the shape the collider kept from its last time in the world when it still fits.
    static std::unique_ptr<physics_detail::BuiltShape> TakeShape(Collider* c);
    static unsigned& StampOf(Collider* c) { return c->queryStamp_; }
    static bool Live(const Collider* c) { return c->IsAlive() && c->joined_; }
    template <class T>
    static void SwapRemove(std::vector<T*>& v, T* item, long& index) {
        if (index >= 0 && static_cast<size_t>(index) < v.size() && v[static_cast<size_t>(index)] == item) {
            v[static_cast<size_t>(index)] = v.back();
            v[static_cast<size_t>(index)]->worldIndex_ = index;
            v.pop_back();
        }
        index = -1;
    }
    bool AcceptForQuery(const Collider* c, int mask, bool hitTriggers) const;
    bool HitTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers_ : q == QueryTriggerInteraction::Collide;
    }
    bool LayersCollide(int a, int b) const {
        return a < 0 || b < 0 || a > 31 || b > 31 || (layerCollide_[a] >> b & 1u) != 0;
    }
    int CollisionMaskOf(int layer) const { return layer >= 0 && layer < 32 ? static_cast<int>(layerCollide_[layer]) : ~0; }
    bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    void SetLayerCollision(int a, int b, bool collide);
    void SetIgnore(Collider* a, Collider* b, bool ignore);
    bool Ignored(const Collider* a, const Collider* b) const;
    void SetGravity(const Vector3& g);
    Vector3 Gravity() const { return gravity_; }
    bool queriesHitTriggers_ = true;
    // Tests: each island's joints found by Bullet's own search through all of them.
    bool bulletIslandSearch_ = false;
    Physics::WorldCounts counts_;
    unsigned NextQueryStamp() { return ++queryStamp_ == 0 ? ++queryStamp_ : queryStamp_; }

    btDiscreteDynamicsWorld& world() { return *world_; }
    btCollisionDispatcher& dispatcher() { return *dispatcher_; }
    const std::vector<Rigidbody*>& bodies() const { return bodies_; }

private:
    PhysicsWorld();
    void CreateWorld();
    void EnsureFreshWorld();
    Rigidbody* FindBody(const Collider* c) const;
    void MakeOwnObject(Collider* c);
    void ApplyForces(float dt);
    void UpdateJoints(float dt);
    void UpdateWheels(float dt);
    // A body whose wheels changed, or whose wheels' ground went, is woken to find its feet again.
    static void WakeWheelBody(Rigidbody* rb);
    void GroundLeaving(const Collider* c);
    void WriteBack();
    // Places a body whose transform or shapes may have moved; true when it was built again (it then
    // left its place in the body list for the end).
    bool SyncBody(Rigidbody* rb);
    void DispatchContacts();
    static Collider* SoleColliderOf(const btCollisionObject* o);
    static bool HasReceivers(const Collider* c);
    void PurgePairs(const Collider* c);
    void RemoveFromWorld(Rigidbody* rb);
    void AddToWorld(Rigidbody* rb);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    class DynamicsWorld;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    struct PairFilter;
    std::unique_ptr<PairFilter> filter_;
    bool freshWorldPending_ = false;

    std::vector<Collider*> owned_;  // colliders with a collision object of their own
    std::vector<Transform*> moved_;  // watched transforms taken from the moved list
    std::vector<Rigidbody*> movedBodies_;  // the bodies they lead to, in the body list's order
    unsigned syncRound_ = 0;
    std::vector<Rigidbody*> bodies_;
    std::vector<WheelCollider*> wheels_;
    std::vector<Joint*> joints_;
    std::vector<Rigidbody*> hingedUnder_;  // WriteBack's second-pass bodies (sorted), kept for its capacity

    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    uint32_t layerCollide_[32];
    std::vector<std::pair<const Collider*, const Collider*>> ignored_;
    int syncFrame_ = -1;
    long syncStep_ = -1;
    unsigned queryStamp_ = 0;
    std::vector<RaycastHit> scratchHits_;
    // Kept buffers of the membership changes, so a pooled body rejoining allocates nothing.
    std::vector<Collider*> scratchBelow_, scratchDetached_, scratchReparented_;
    // The bodies whose write-back waits for the bodies they are jointed under, with their depth.
    std::vector<std::pair<int, Rigidbody*>> writeOrder_;
    std::vector<btTransform> scratchPoses_;
    struct RayStackEntry {
        const btDbvtNode* node;
        btScalar enter;  // where the ray enters the node's box
    };
    std::vector<RayStackEntry> rayStack_;
    // The tree walks' stacks, kept at their size (a walk indexes them).
    std::vector<RayStackEntry> walkStack_;
    std::vector<const btDbvtNode*> boxStack_;
    // Tests the ray on a leaf that passed its filter.
    void RayLeaf(const btDbvtNode* node, const btVector3& from, const btVector3& to, const btTransform& fromPose,
                 const btTransform& toPose, RayCollector& cb);
    // The wheels' rays of a step, their cars' boxes round them and the leaves found in each box.
    struct WheelRay {
        Quaternion rotation;
        Vector3 top;
        int mask;
        int group;
    };
    struct WheelGroup {
        Rigidbody* body;
        int mask;  // the rays' layer mask: wheels of one body on different layers see different things
        btVector3 lo, hi;
        int first, count;  // in wheelLeaves_; -1 until the first of its rays needs them
    };
    std::vector<WheelRay> wheelRays_;
    std::vector<WheelGroup> wheelGroups_;
    std::vector<const btDbvtNode*> wheelLeaves_;

    // Contact bookkeeping: touching pairs of this step and the last, sorted by their colliders'
    // serial numbers (the order they were made in), lower first.
    struct RawPoint {
        btVector3 onLo, onHi, normalToLo;
        float impulse, distance;
        int next;
    };
    struct Pair {
        Collider* lo;
        Collider* hi;
        bool trigger;
        int first, last, count;
        std::uint64_t loSerial, hiSerial;
        bool operator<(const Pair& o) const { return loSerial != o.loSerial ? loSerial < o.loSerial : hiSerial < o.hiSerial; }
        bool SameKey(const Pair& o) const { return loSerial == o.loSerial && hiSerial == o.hiSerial; }
    };
    // The pair of two colliders, the one made first as `lo`.
    static Pair MakePair(Collider* a, Collider* b, bool trigger, int count) {
        const bool swap = b->serial_ < a->serial_;
        Collider* lo = swap ? b : a;
        Collider* hi = swap ? a : b;
        return Pair{lo, hi, trigger, -1, -1, count, lo->serial_, hi->serial_};
    }
    enum class Phase { Enter, Stay, Exit };
    void Deliver(Phase phase, const Pair& p);
    void DeliverCollision(Phase phase, const Pair& p, bool toLo);
    void AppendPoint(Pair& pair, const btManifoldPoint& q, bool swap);
    std::vector<Pair> current_, previous_;
    std::vector<std::pair<Collider*, Collider*>> triggerTouches_;  // found by TestTriggerPair this step
    std::vector<RawPoint> points_;
    std::vector<const Collider*> pendingPurge_;
    bool dispatching_ = false;
    Collision collision_;
};

}  // namespace platform
