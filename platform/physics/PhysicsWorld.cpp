#include "platform/physics/detail/World.h"

#include <BulletCollision/CollisionDispatch/btHashedSimplePairCache.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <mutex>
#include <new>

#include "platform/core/Log.h"
#include "platform/scene/GameBehaviour.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {

constexpr btScalar kBroadphaseMargin = 0.3f;
// Touching box pairs the pair table has room for from the start.
constexpr int kPairsKept = 8192;
// Moved transforms a sync takes at once (sensors, bodies and their parts) without growing its lists.
constexpr size_t kMovedKept = 4096;

// Bullet's own memory (bodies, shapes, broadphase proxies, tree nodes, the contact bookkeeping of
// touching compound bodies) goes back to small lists per size instead of the heap, so a body or
// collider leaving the world and joining again (a pooled copy given back and taken) reuses the same
// memory. Every freed block is kept: a crowd of pooled copies leaves the world together and comes
// back a few at a time, so a cap would hand most of them back to the heap. A size whose list runs
// dry gets a slab of blocks at once, a quarter of what is out of that size (at least 16): a city
// whose touching pairs creep to new peaks now and then finds their blocks waiting instead of taking
// one from the heap each time. Slabs are never freed (their blocks stay in the lists). Fresh memory
// comes from operator new, where allocation counters see it.
#if defined(__SANITIZE_ADDRESS__)
#define BULLET_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BULLET_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define BULLET_POISON(p, n) ((void)(p), (void)(n))
#define BULLET_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
namespace bullet_memory {
constexpr size_t kGranule = 16;
constexpr size_t kClasses = 128;  // blocks up to 2 KB (every joint Bullet builds) are kept
constexpr size_t kSmallestSlab = 16;
struct alignas(16) Header {
    size_t sizeClass;
};
struct FreeBlock {
    FreeBlock* next;
};
std::mutex lock;
FreeBlock* kept[kClasses];
size_t out[kClasses];  // blocks of each size now held by Bullet
// Larger blocks (the still tree's leaf list at each of its rebuilds, the solver's and the pair
// table's arrays) get the next power of two of room (with Bullet's few bytes for alignment over
// it), and every one freed is kept by that room: a list a little longer than at its last rebuild
// finds its block waiting. The header holds a block's own room, so it goes back as what it is.
// Larger still (a city mesh's tree, made at load) go back to the heap.
constexpr int kLargeRooms = 9;  // 2 KB to 512 KB
constexpr size_t RoomBytes(int room) { return (kClasses * kGranule << room) + 4 * kGranule; }
constexpr size_t kLargestKept = RoomBytes(kLargeRooms - 1);
FreeBlock* large[kLargeRooms];

int LargeRoom(size_t bytes) {
    int r = 0;
    while (RoomBytes(r) < bytes) ++r;
    return r;
}

// Carves `count` blocks of class `cls` from one allocation; all but the returned one are kept.
Header* TakeSlab(size_t cls, size_t count) {
    const size_t stride = sizeof(Header) + std::max<size_t>(cls, 1) * kGranule;  // keeps every block 16-aligned
    char* slab = static_cast<char*>(::operator new(stride * count));
    for (size_t i = 1; i < count; ++i) {
        auto* h = reinterpret_cast<Header*>(slab + i * stride);
        h->sizeClass = cls;
        auto* b = reinterpret_cast<FreeBlock*>(h + 1);
        b->next = kept[cls];
        kept[cls] = b;
    }
    auto* first = reinterpret_cast<Header*>(slab);
    first->sizeClass = cls;
    return first;
}

Header* NewLarge(int room) {
    const size_t bytes = RoomBytes(room);
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + bytes));
    h->sizeClass = bytes / kGranule;
    return h;
}

void* Allocate(size_t bytes) {
    size_t cls = (bytes + kGranule - 1) / kGranule;
    if (cls < kClasses) {
        std::lock_guard<std::mutex> hold(lock);
        ++out[cls];
        if (FreeBlock* b = kept[cls]) {
            if (cls * kGranule > sizeof(FreeBlock)) BULLET_UNPOISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), cls * kGranule - sizeof(FreeBlock));
            kept[cls] = b->next;
            return b;
        }
        return TakeSlab(cls, std::max(kSmallestSlab, out[cls] / 4)) + 1;
    }
    if (bytes <= kLargestKept) {
        const int room = LargeRoom(bytes);
        std::lock_guard<std::mutex> hold(lock);
        if (FreeBlock* b = large[room]) {
            BULLET_UNPOISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), RoomBytes(room) - sizeof(FreeBlock));
            large[room] = b->next;
            return b;
        }
        return NewLarge(room) + 1;
    }
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + cls * kGranule));
    h->sizeClass = cls;
    return h + 1;
}

void Keep(FreeBlock*& list, void* p, size_t room) {
    auto* b = static_cast<FreeBlock*>(p);
    b->next = list;
    list = b;
    // Poisoned for the address sanitizer until taken again: our code reaching into Bullet memory
    // that was given back is then reported. The list's link stays readable for the leak checker.
    if (room > sizeof(FreeBlock)) BULLET_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), room - sizeof(FreeBlock));
}

void Release(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    size_t cls = h->sizeClass;
    if (cls < kClasses) {
        std::lock_guard<std::mutex> hold(lock);
        --out[cls];
        Keep(kept[cls], p, cls * kGranule);
        return;
    }
    if (cls * kGranule <= kLargestKept) {
        std::lock_guard<std::mutex> hold(lock);
        Keep(large[LargeRoom(cls * kGranule)], p, cls * kGranule);
        return;
    }
    ::operator delete(h);
}

// Makes `count` blocks ahead for Bullet objects or lists of `bytes` (up to 2 KB), so the first ones
// in play take no heap memory. Bullet asks for a few bytes more, to align them.
void MakeAhead(size_t bytes, size_t count) {
    const size_t cls = (bytes + sizeof(void*) + 15 + kGranule - 1) / kGranule;
    if (count == 0 || cls >= kClasses) return;
    std::lock_guard<std::mutex> hold(lock);
    Header* first = TakeSlab(cls, count);
    Keep(kept[cls], first + 1, cls * kGranule);
}

// Keeps `count` blocks of each large room up to `rooms` made ahead: Bullet's lists that grow past
// 2 KB in play (a query's manifold list, an island's manifolds at a new peak) then find one waiting.
void MakeAheadLarge(int rooms, size_t count) {
    std::lock_guard<std::mutex> hold(lock);
    for (int room = 0; room < std::min(rooms, kLargeRooms); ++room)
        for (size_t i = 0; i < count; ++i) Keep(large[room], NewLarge(room) + 1, RoomBytes(room));
}

// Installed before anything can reach Bullet, so every block Bullet frees came from Allocate.
struct Install {
    Install() { btAlignedAllocSetCustom(&Allocate, &Release); }
} install;
}  // namespace bullet_memory

int CombinePriority(PhysicMaterialCombine c) {
    switch (c) {
        case PhysicMaterialCombine::Average: return 0;
        case PhysicMaterialCombine::Minimum: return 1;
        case PhysicMaterialCombine::Multiply: return 2;
        case PhysicMaterialCombine::Maximum: return 3;
    }
    return 0;
}

float Combine(float a, float b, PhysicMaterialCombine ca, PhysicMaterialCombine cb) {
    PhysicMaterialCombine m = CombinePriority(ca) >= CombinePriority(cb) ? ca : cb;
    switch (m) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return a;
}

const PhysicMaterial& MaterialOf(const Collider* c) {
    static const PhysicMaterial kDefault("Default");
    return c && c->sharedMaterial() ? *c->sharedMaterial() : kDefault;
}

// Friction and bounce per contact from the two colliders' materials and combine modes.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0, const btCollisionObjectWrapper* w1,
                  int, int index1) {
    const PhysicMaterial& m0 = MaterialOf(PhysicsWorld::ColliderOf(w0->getCollisionObject(), index0));
    const PhysicMaterial& m1 = MaterialOf(PhysicsWorld::ColliderOf(w1->getCollisionObject(), index1));
    cp.m_combinedFriction = Combine(m0.dynamicFriction(), m1.dynamicFriction(), m0.frictionCombine(), m1.frictionCombine());
    cp.m_combinedRestitution = Combine(m0.bounciness(), m1.bounciness(), m0.bounceCombine(), m1.bounceCombine());
    return true;
}

btManifoldArray& ScratchManifolds() {
    static btManifoldArray a;
    return a;
}

// Layer matrix, ignored pairs and detectCollisions apply every step, so changes take effect at once.
bool IsTriggerObject(const btCollisionObject* o);
// The proxies in the broadphase carry what the step asks of most pairs, so it need not reach for
// the objects behind them: every collider with an object of its own (static, or kinematic when it
// follows a body: it never joins bodies into one island) has the first mark, a trigger the second.
// Our own callback filters the pairs, so Bullet reads no group; a collider turning to or from a
// trigger leaves the world and joins again.
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kOwnObjectGroup = 1 << 6;
bool TriggerProxy(const btBroadphaseProxy* p) { return (p->m_collisionFilterGroup & kTriggerGroup) != 0; }
bool OwnObjectProxy(const btBroadphaseProxy* p) { return (p->m_collisionFilterGroup & kOwnObjectGroup) != 0; }

// Two convex solids whose boxes lie further apart than a contact point of theirs can reach have no
// points: Bullet's test would only work that out and drop the points the pair still had. Only a pair
// that already has its one manifold is skipped (Bullet makes it at the first test, and the order
// manifolds are made in is the solver's), and only one the dispatcher would test (a sleeping pair
// keeps its points). A kept point may be up to the manifold's distance away along its normal and
// as far across it (the boxes are not counted on to be grown by Bullet's distance).
bool SolidsApart(const btBroadphasePair& pair, btCollisionDispatcher& d, const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!o0->getCollisionShape()->isConvex() || !o1->getCollisionShape()->isConvex() || !d.needsCollision(o0, o1)) return false;
    btManifoldArray& a = ScratchManifolds();
    a.resize(0);
    pair.m_algorithm->getAllContactManifolds(a);
    if (a.size() != 1) return false;
    const btScalar pad = btScalar(1.5) * a[0]->getContactBreakingThreshold() + btScalar(1e-3);
    const btVector3 grow(pad, pad, pad);
    if (TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin - grow, pair.m_pProxy0->m_aabbMax + grow, pair.m_pProxy1->m_aabbMin,
                             pair.m_pProxy1->m_aabbMax))
        return false;
    if (a[0]->getNumContacts() > 0) a[0]->clearManifold();
    return true;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    PhysicsWorld& world = PhysicsWorld::Get();
    // A trigger pair touches only when the shapes overlap, so when the proxies' own boxes (the
    // shapes' bounds; the tree keeps moving objects' boxes larger) do not meet it is not tested; a
    // trigger pair of simple shapes needs no contact points either: it is tested exactly instead.
    // Most pairs of a crowd's and a street's sensors are such near misses, told apart from the
    // proxies alone without reaching for the objects and colliders behind them.
    assert(TriggerProxy(pair.m_pProxy0) == IsTriggerObject(o0) && TriggerProxy(pair.m_pProxy1) == IsTriggerObject(o1) &&
           "a trigger's proxy lost its mark");
    const bool trigger = TriggerProxy(pair.m_pProxy0) || TriggerProxy(pair.m_pProxy1);
    const bool apart = trigger && !TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax,
                                                        pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax);
    const bool tested = !apart && world.PairAllowed(o0, o1) && !(trigger && world.TestTriggerPair(o0, o1));
    if (tested) {
        if (!trigger && pair.m_algorithm && SolidsApart(pair, d, o0, o1)) return;
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    if (pair.m_algorithm) {
        btManifoldArray& a = ScratchManifolds();
        a.resize(0);
        pair.m_algorithm->getAllContactManifolds(a);
        for (int i = 0; i < a.size(); ++i) a[i]->clearManifold();
    }
}

bool IsTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject && static_cast<const Collider*>(o->getUserPointer())->isTrigger();
}
bool IsDynamicObject(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject && !static_cast<const Rigidbody*>(o->getUserPointer())->isKinematic();
}

// Bullet keeps an island's lists of bodies and contacts private and grows them as an island of a
// new size first forms (the first ragdoll of the game); they are given room with the world through
// the one legal way in, an explicit instantiation naming the members.
struct IslandBodiesList {
    using type = btAlignedObjectArray<btCollisionObject*> btSimulationIslandManager::*;
    friend type MemberOf(IslandBodiesList);
};
struct IslandContactsList {
    using type = btAlignedObjectArray<btPersistentManifold*> btSimulationIslandManager::*;
    friend type MemberOf(IslandContactsList);
};
template <class List, typename List::type Member>
struct NamedMember {
    friend typename List::type MemberOf(List) { return Member; }
};
template struct NamedMember<IslandBodiesList, &btSimulationIslandManager::m_islandBodies>;
template struct NamedMember<IslandContactsList, &btSimulationIslandManager::m_islandmanifold>;

}  // namespace

// Pairs that can never matter are dropped in the broadphase: parts of one body, two static or
// kinematic solids, and triggers without a rigid body on either side.
struct PhysicsWorld::PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (o0->getUserIndex() == kProbe || o1->getUserIndex() == kProbe) return true;
        Rigidbody* r0 = BodyOf(o0);
        Rigidbody* r1 = BodyOf(o1);
        if (r0 && r0 == r1) return false;
        bool t0 = IsTriggerObject(o0), t1 = IsTriggerObject(o1);
        if (!t0 && !t1) return IsDynamicObject(o0) || IsDynamicObject(o1);
        return r0 || r1;
    }
};

// Colliders with objects of their own are placed, and their boxes in the broadphase updated, by
// SyncTransforms when they move; inside a step only the bodies move. So the step's box pass looks
// at the awake bodies alone instead of every object in the world.
//
// Bullet also walks every object in the world three times a step to number the simulation islands
// and to note kinematic bodies' poses, writing to each. The city's static colliders (thousands, cold
// in memory) and the sensors following people and cars take no part in either: Bullet only rewrites
// the same values into them. So those walks go over the other objects alone, kept in the world's
// order (island numbers, and so the solver's order, depend on it), and the colliders' own objects
// are given once, as they join, what Bullet would keep writing.
class PhysicsWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
        // Room for a crowd's ragdoll joints.
        m_constraints.reserve(kJointsKept);
        m_sortedConstraints.reserve(kJointsKept);
    }

    // Bullet's own island pass looks through every joint in the world for each island to find the
    // island's joints, a cost that grows with islands times joints (a street of cars and a crowd
    // with a few people lying as ragdolls). The joints are sorted by island already, so the island's
    // run is found by a binary search instead; everything else is as Bullet does it, the same
    // batches going to the solver in the same order.
    void solveConstraints(btContactSolverInfo& info) override {
        if (owner_.bulletIslandSearch_) {
            btDiscreteDynamicsWorld::solveConstraints(info);
            return;
        }
        m_sortedConstraints.resize(m_constraints.size());
        for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
        m_sortedConstraints.quickSort(JointIslandOrder());
        const int joints = m_sortedConstraints.size();
        islands_.Setup(&info, joints ? &m_sortedConstraints[0] : nullptr, joints, getDebugDrawer(), m_constraintSolver, getDispatcher());
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
        m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands_);
        islands_.ProcessBatch();
        m_constraintSolver->allSolved(info, getDebugDrawer());
    }

    void updateAabbs() override {
        for (Rigidbody* rb : owner_.bodies_)
            if (rb->body_->isActive()) updateSingleAabb(rb->body_.get());
    }

    void saveKinematicState(btScalar timeStep) override {
        for (const Member& m : Members()) {
            btRigidBody* body = btRigidBody::upcast(m.object);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
        }
    }

    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
        ++changes_;
    }
    void removeCollisionObject(btCollisionObject* o) override {
        btDiscreteDynamicsWorld::removeCollisionObject(o);
        ++changes_;
    }
    void addRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::addRigidBody(body);
        ++changes_;
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        ++changes_;
    }
    void removeRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        ++changes_;
    }

private:
    // An object that is not a static collider, with its place in the world's object list.
    struct Member {
        int index;
        btCollisionObject* object;
    };

    // Colliders with objects of their own are static, or kinematic when they follow a body (a
    // sensor), and never change kind in place (they leave and join again): once given the values
    // Bullet writes into every static or kinematic object they can be left out. A crowd's and a
    // street's sensors outnumber their bodies several times over.
    static bool OwnCollider(const btCollisionObject* o) {
        return o->getUserIndex() == kColliderObject &&
               (o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) != 0;
    }

    const std::vector<Member>& Members() {
        if (builtAt_ != changes_) {
            builtAt_ = changes_;
            members_.clear();
            for (int i = 0; i < m_collisionObjects.size(); ++i) {
                btCollisionObject* o = m_collisionObjects[i];
                if (OwnCollider(o)) {
                    o->setIslandTag(-1);
                    o->setCompanionId(-2);
                    o->setHitFraction(1);
                } else {
                    members_.push_back({i, o});
                }
            }
        }
        return members_;
    }

    // Bullet's numbering of the islands, over the members alone.
    class Islands final : public btSimulationIslandManager {
    public:
        // Room to number a street full of cars and people's bodies.
        explicit Islands(DynamicsWorld& world) : world_(world) {
            getUnionFind().allocate(kNumbered);
            (this->*MemberOf(IslandBodiesList{})).reserve(kIslandKept);
            (this->*MemberOf(IslandContactsList{})).reserve(kIslandKept);
        }

        void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
            int index = 0;
            for (const Member& m : world_.Members()) {
                btCollisionObject* o = m.object;
                if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
                o->setCompanionId(-1);
                o->setHitFraction(1);
            }
            initUnionFind(index);
            if (world_.owner_.bulletIslandSearch_) {
                findUnions(dispatcher, colWorld);
                return;
            }
            // Bullet's union of the islands of every touching pair whose objects both merge
            // islands, in the pair list's order, with the colliders' own objects (most pairs: a
            // crowd's and a street's sensors) told from their proxies alone.
            btOverlappingPairCache* cache = colWorld->getPairCache();
            const int n = cache->getNumOverlappingPairs();
            if (n == 0) return;
            const btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
            for (int i = 0; i < n; ++i) {
                const btBroadphasePair& pair = pairs[i];
                if (OwnObjectProxy(pair.m_pProxy0) || OwnObjectProxy(pair.m_pProxy1)) continue;
                auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
                auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
                if (o0 && o0->mergesSimulationIslands() && o1 && o1->mergesSimulationIslands())
                    getUnionFind().unite(o0->getIslandTag(), o1->getIslandTag());
            }
        }

        void storeIslandActivationState(btCollisionWorld*) override {
            int index = 0;
            for (const Member& m : world_.Members()) {
                btCollisionObject* o = m.object;
                if (!o->isStaticOrKinematicObject()) {
                    o->setIslandTag(getUnionFind().find(index));
                    // Where the object sits in the world's list, for the island builder.
                    getUnionFind().getElement(index).m_sz = m.index;
                    o->setCompanionId(-1);
                    ++index;
                } else {
                    o->setIslandTag(-1);
                    o->setCompanionId(-2);
                }
            }
        }

    private:
        static constexpr int kNumbered = 4096;
        static constexpr int kIslandKept = 1024;
        DynamicsWorld& world_;
    };
    static constexpr int kJointsKept = 1024;

    // The island a joint is solved in: its first body's, or the second's when the first is static.
    static int JointIsland(const btTypedConstraint* joint) {
        const int a = joint->getRigidBodyA().getIslandTag();
        return a >= 0 ? a : joint->getRigidBodyB().getIslandTag();
    }
    struct JointIslandOrder {
        bool operator()(const btTypedConstraint* a, const btTypedConstraint* b) const { return JointIsland(a) < JointIsland(b); }
    };

    // Hands the islands to the solver as Bullet's own callback does: islands are gathered into one
    // batch until it holds more contact manifolds and joints than the solver info's batch size.
    class IslandBatches final : public btSimulationIslandManager::IslandCallback {
    public:
        IslandBatches() {
            bodies_.reserve(kBatchKept);
            manifolds_.reserve(kBatchKept);
            joints_.reserve(kJointsKept);
        }

        void Setup(btContactSolverInfo* info, btTypedConstraint** sorted, int count, btIDebugDraw* drawer, btConstraintSolver* solver,
                   btDispatcher* dispatcher) {
            info_ = info;
            sorted_ = sorted;
            count_ = count;
            drawer_ = drawer;
            solver_ = solver;
            dispatcher_ = dispatcher;
            // Bullet counts the island's joints from its first one to the end of the list, which is
            // the run of the island when the list is in island order; a list out of that order (an
            // island number changed since the sort) is searched as Bullet searches it.
            ordered_ = true;
            for (int i = 1; i < count && ordered_; ++i) ordered_ = JointIsland(sorted[i - 1]) <= JointIsland(sorted[i]);
            bodies_.clear();
            manifolds_.clear();
            joints_.clear();
        }

        void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds, int island) override {
            if (island < 0) {
                solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, sorted_, count_, *info_, drawer_, dispatcher_);
                return;
            }
            int first = 0, count = 0;
            FindJoints(island, first, count);
            btTypedConstraint** joints = count > 0 ? sorted_ + first : nullptr;
            if (info_->m_minimumSolverBatchSize <= 1) {
                solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, joints, count, *info_, drawer_, dispatcher_);
                return;
            }
            bodies_.insert(bodies_.end(), bodies, bodies + numBodies);
            manifolds_.insert(manifolds_.end(), manifolds, manifolds + numManifolds);
            if (count > 0) joints_.insert(joints_.end(), joints, joints + count);
            if (static_cast<int>(manifolds_.size() + joints_.size()) > info_->m_minimumSolverBatchSize) ProcessBatch();
        }

        void ProcessBatch() {
            solver_->solveGroup(bodies_.empty() ? nullptr : bodies_.data(), static_cast<int>(bodies_.size()),
                                manifolds_.empty() ? nullptr : manifolds_.data(), static_cast<int>(manifolds_.size()),
                                joints_.empty() ? nullptr : joints_.data(), static_cast<int>(joints_.size()), *info_, drawer_, dispatcher_);
            bodies_.clear();
            manifolds_.clear();
            joints_.clear();
        }

    private:
        void FindJoints(int island, int& first, int& count) const {
            if (ordered_) {
                const auto below = [](const btTypedConstraint* j, int id) { return JointIsland(j) < id; };
                const auto above = [](int id, const btTypedConstraint* j) { return id < JointIsland(j); };
                btTypedConstraint** lo = std::lower_bound(sorted_, sorted_ + count_, island, below);
                btTypedConstraint** hi = std::upper_bound(lo, sorted_ + count_, island, above);
                first = static_cast<int>(lo - sorted_);
                count = static_cast<int>(hi - lo);
                return;
            }
            first = count_;
            for (int i = 0; i < count_; ++i)
                if (JointIsland(sorted_[i]) == island) {
                    first = i;
                    break;
                }
            count = 0;
            for (int i = first; i < count_; ++i) count += JointIsland(sorted_[i]) == island;
        }

        static constexpr size_t kBatchKept = 4096;
        btContactSolverInfo* info_ = nullptr;
        btTypedConstraint** sorted_ = nullptr;
        int count_ = 0;
        bool ordered_ = true;
        btIDebugDraw* drawer_ = nullptr;
        btConstraintSolver* solver_ = nullptr;
        btDispatcher* dispatcher_ = nullptr;
        std::vector<btCollisionObject*> bodies_;
        std::vector<btPersistentManifold*> manifolds_;
        std::vector<btTypedConstraint*> joints_;
    };

    PhysicsWorld& owner_;
    IslandBatches islands_;
    std::vector<Member> members_;
    long changes_ = 0;
    long builtAt_ = -1;
};

namespace {

// Bullet moves an object that stays put for two steps from the tree of moving objects into the
// tree of still ones, one insertion at a time; a city loaded that way left the still tree so
// unbalanced that a half-metre ray down to the pavement opened 80 of its boxes. Once a quarter of
// the still tree has come in since its last build, it is built again from the top down (its blocks
// are recycled, so this allocates nothing once warm). People stopping and setting off count as
// arrivals too, so in a crowd this comes every half minute or so: the groups at the bottom that
// are built pair by pair (a cost that grows with the cube of their size) hold 32 boxes, not
// Bullet's 128, which made each build of the city's tree cost as much as a whole busy frame.
class StillTreeRebuildingBroadphase final : public btDbvtBroadphase {
public:
    explicit StillTreeRebuildingBroadphase(long& builds) : builds_(builds) {}

    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        // The stage list that this collision pass moves into the still tree.
        for (const btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1]) ++arrived_;
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
        btDbvt& still = m_sets[1];
        if (arrived_ >= kMinArrivals && arrived_ * 4 >= still.m_leaves) {
            still.optimizeTopDown(kBottomUpGroup);
            arrived_ = 0;
            ++builds_;
        }
    }

private:
    static constexpr int kMinArrivals = 64;
    static constexpr int kBottomUpGroup = 32;
    int arrived_ = 0;
    long& builds_;
};

// The solver's lists get room for a busy island batch as the world is made (a pile-up, a crowd's
// ragdolls), so a new peak of contacts or joint rows in play grows nothing.
class RoomySolver final : public btSequentialImpulseConstraintSolver {
public:
    RoomySolver() {
        m_tmpSolverBodyPool.reserve(kBodies);
        m_tmpSolverContactConstraintPool.reserve(kContacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(kContacts * 2);
        m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
        m_tmpConstraintSizesPool.reserve(kJoints);
        m_orderTmpConstraintPool.reserve(kContacts);
        m_orderFrictionConstraintPool.reserve(kContacts * 2);
        m_orderNonContactConstraintPool.reserve(kJointRows);
    }

private:
    static constexpr int kBodies = 512;
    static constexpr int kContacts = 1024;
    static constexpr int kJoints = 256;
    static constexpr int kJointRows = 1024;
};

// The pair table's list and hash grow to `pairs` once, with stand-in proxies added and taken out
// again, so the city's touching pairs creeping to a new peak never grow them in play. Their
// order is untouched: the table is empty again, and its size only changes where a pair is looked up.
// Bullet has no public reserve for them: its hash is masked by the list's room and grows with it only as a pair is added.
void PrimePairTable(btOverlappingPairCache& table, btDispatcher* dispatcher, int pairs) {
    constexpr int kProxies = 256;
    std::vector<btBroadphaseProxy> proxies(kProxies);
    for (int i = 0; i < kProxies; ++i) {
        proxies[static_cast<size_t>(i)] = btBroadphaseProxy(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, -1, -1);
        proxies[static_cast<size_t>(i)].m_uniqueId = i + 1;
    }
    std::vector<std::pair<int, int>> added;
    added.reserve(static_cast<size_t>(pairs));
    for (int i = 0; i < kProxies && static_cast<int>(added.size()) < pairs; ++i)
        for (int j = i + 1; j < kProxies && static_cast<int>(added.size()) < pairs; ++j)
            if (table.addOverlappingPair(&proxies[static_cast<size_t>(i)], &proxies[static_cast<size_t>(j)])) added.emplace_back(i, j);
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        table.removeOverlappingPair(&proxies[static_cast<size_t>(it->first)], &proxies[static_cast<size_t>(it->second)], dispatcher);
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld* w = new PhysicsWorld();
    return *w;
}

PhysicsWorld::PhysicsWorld() {
    // Room for the wheels of a street full of cars: traffic reaching a new peak grows nothing.
    wheels_.reserve(1024);
    // Room for the boxes a ray enters and for the tree walks, deeper than they get in the city's tree
    // of still things.
    rayStack_.reserve(256);
    walkStack_.resize(256);
    boxStack_.resize(256);
    // The wheels' rays of a step with their cars' boxes and what lies in them.
    wheelRays_.reserve(1024);
    wheelGroups_.reserve(256);
    wheelLeaves_.reserve(4096);
    // The limbs of the ragdolls lying at once, written back after the bodies they hang on.
    hingedUnder_.reserve(1024);
    movedBodies_.reserve(1024);
    // Room for a busy city's moved transforms on both lists the hand-over swaps (nothing is listed
    // before the world watches anything).
    moved_.reserve(kMovedKept);
    Transform::TakeMoved(moved_);
    moved_.reserve(kMovedKept);
    writeOrder_.reserve(1024);
    // A busy city's touching pairs, their points, trigger touches and a ray's hits in one step, so
    // a new peak of them (a crowd in a fight, a pile-up) grows nothing.
    current_.reserve(2048);
    previous_.reserve(2048);
    points_.reserve(4096);
    triggerTouches_.reserve(1024);
    scratchHits_.reserve(256);
    // The colliders a contact handler switches off while contacts are handed out (a knocked-down
    // person leaves the world with all his colliders) and a crowd's ragdoll joints.
    pendingPurge_.reserve(256);
    joints_.reserve(1024);
    // A crowd's ragdolls at once: their joints and the bodies' lists of them (of one, two and four).
    bullet_memory::MakeAhead(sizeof(btConeTwistConstraint), 192);
    for (const size_t refs : {1, 2, 4}) bullet_memory::MakeAhead(sizeof(btTypedConstraint*) * refs, 256);
    // Bullet's lists of 2 to 8 KB that reach a new length in play (a busy street's).
    bullet_memory::MakeAheadLarge(3, 16);
    // Two cars touching: their pair keeps a table of the parts that touch.
    bullet_memory::MakeAhead(sizeof(btHashedSimplePairCache), 64);
    CreateWorld();
    gContactAddedCallback = &ContactAdded;
    std::fill(std::begin(layerCollide_), std::end(layerCollide_), ~0u);
    Engine::Instance().AddSystem(this);
    Transform::SetReparentedHook([](Transform* t) { PhysicsWorld::Get().Reparented(t); });
}

void PhysicsWorld::CreateWorld() {
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    physics_detail::RegisterCapsuleBoxContacts(*dispatcher_);
    // A moving object's box in the broadphase tree is kept this much larger than the object, so a
    // person walking or a sensor following it moves the tree (and searches it for new pairs) every
    // few steps rather than every step; the near phase's own tests drop the extra pairs.
    gDbvtMargin = kBroadphaseMargin;
    broadphase_ = std::make_unique<StillTreeRebuildingBroadphase>(counts_.stillTreeBuilds);
    solver_ = std::make_unique<RoomySolver>();
    world_ = std::make_unique<DynamicsWorld>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    PrimePairTable(*world_->getPairCache(), dispatcher_.get(), kPairsKept);
    filter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dispatcher_->setNearCallback(&NearCallback);
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(ToBt(gravity_));
    world_->getSolverInfo().m_numIterations = 6;
    freshWorldPending_ = false;
}

void PhysicsWorld::EnsureFreshWorld() {
    // After a reset the first object to join gets a new Bullet world: proxy ids, pair order and
    // the broadphase tree then start as they did the first time, so runs repeat exactly.
    if (freshWorldPending_ && world_->getNumCollisionObjects() == 0 && world_->getNumConstraints() == 0) CreateWorld();
}

// ---- identification ----

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        if (rb->shapes_.empty()) return nullptr;
        if (childIndex >= 0 && static_cast<size_t>(childIndex) < rb->shapes_.size()) return rb->shapes_[static_cast<size_t>(childIndex)];
        return rb->shapes_.front();
    }
    return nullptr;
}

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer())->body_;
    if (o->getUserIndex() == kBodyObject) return static_cast<Rigidbody*>(o->getUserPointer());
    return nullptr;
}

int PhysicsWorld::LayerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer())->gameObject()->layer();
    if (o->getUserIndex() == kBodyObject) return static_cast<Rigidbody*>(o->getUserPointer())->gameObject()->layer();
    return 0;
}

btTransform PhysicsWorld::ColliderPose(const Collider* c) {
    Vector3 centre;
    Quaternion rotation;
    const Transform* body = c->body_ ? c->body_->transform() : nullptr;
    c->transform()->TransformPointAndRotation(c->LocalCentre(), centre, rotation, body, c->partialPose_);
    return Pose(centre, rotation);
}

btTransform PhysicsWorld::BodyPose(const Rigidbody* rb) {
    Transform* t = rb->transform();
    return Pose(t->position(), t->rotation());
}

bool PhysicsWorld::AcceptForQuery(const Collider* c, int mask, bool hitTriggers) const {
    if (!c || !c->joined_) return false;
    if (c->colliderSettings_.isTrigger && !hitTriggers) return false;
    int layer = c->gameObject()->layer();
    return layer >= 0 && layer < 32 && (mask >> layer & 1) != 0;
}

bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    if (a->getUserIndex() == kProbe || b->getUserIndex() == kProbe) return true;
    if (!LayersCollide(LayerOf(a), LayerOf(b))) return false;
    Rigidbody* ra = BodyOf(a);
    Rigidbody* rb = BodyOf(b);
    if ((ra && !ra->settings_.detectCollisions) || (rb && !rb->settings_.detectCollisions)) return false;
    if (ignored_.empty()) return true;
    // Ignored only when every collider of one side is ignored with every collider of the other.
    auto each = [](const btCollisionObject* o, auto&& fn) {
        if (o->getUserIndex() == kColliderObject)
            return fn(static_cast<const Collider*>(o->getUserPointer()));
        for (Collider* c : static_cast<const Rigidbody*>(o->getUserPointer())->shapes_)
            if (!fn(c)) return false;
        return true;
    };
    bool allIgnored = each(a, [&](const Collider* ca) { return each(b, [&](const Collider* cb) { return Ignored(ca, cb); }); });
    return !allIgnored;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (collide) {
        layerCollide_[a] |= 1u << b;
        layerCollide_[b] |= 1u << a;
    } else {
        layerCollide_[a] &= ~(1u << b);
        layerCollide_[b] &= ~(1u << a);
    }
}

void PhysicsWorld::SetIgnore(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    std::pair<const Collider*, const Collider*> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    auto it = std::find(ignored_.begin(), ignored_.end(), key);
    if (ignore && it == ignored_.end()) ignored_.push_back(key);
    if (!ignore && it != ignored_.end()) ignored_.erase(it);
}

bool PhysicsWorld::Ignored(const Collider* a, const Collider* b) const {
    auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    return std::find(ignored_.begin(), ignored_.end(), key) != ignored_.end();
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* rb : bodies_)
        if (!rb->settings_.useGravity) rb->body_->setGravity(btVector3(0, 0, 0));
}

// ---- membership ----

std::unique_ptr<physics_detail::BuiltShape> PhysicsWorld::MakeShape(const Collider* c) {
    Vector3 s = c->transform()->lossyScale();
    return physics_detail::BuildShape(c->DescribeShape(Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z))));
}

namespace {
bool SameShape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height && a.direction == b.direction &&
           a.mesh == b.mesh && a.scale == b.scale;
}
}  // namespace

std::unique_ptr<physics_detail::BuiltShape> PhysicsWorld::TakeShape(Collider* c) {
    std::unique_ptr<physics_detail::BuiltShape> spare = std::move(c->spareShape_);
    if (!spare) return MakeShape(c);
    Vector3 s = c->transform()->lossyScale();
    ColliderShape d = c->DescribeShape(Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)));
    if (SameShape(d, spare->description)) return spare;
    return physics_detail::BuildShape(d);
}

Rigidbody* PhysicsWorld::FindBody(const Collider* c) const {
    for (Transform* t = c->transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->joined_) return rb;
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->joined_ || !c->IsRunning()) return;
    if (auto* w = dynamic_cast<WheelCollider*>(c)) {
        c->joined_ = true;
        c->body_ = FindBody(c);
        c->worldIndex_ = static_cast<long>(wheels_.size());
        wheels_.push_back(w);
        WakeWheelBody(c->body_);
        return;
    }
    Vector3 scale = c->transform()->lossyScale();
    c->shape_ = TakeShape(c);
    if (!c->shape_) return;
    c->syncedScale_ = scale;
    c->syncedVersion_ = c->transform()->version();
    Rigidbody* rb = FindBody(c);
    c->body_ = rb;
    c->joined_ = true;
    if (c->colliderSettings_.isTrigger || !rb) {
        MakeOwnObject(c);
        if (rb) rb->triggers_.push_back(c);
    } else {
        c->inCompound_ = true;
        rb->shapes_.push_back(c);
        if (c->gameObject() != rb->gameObject()) {
            rb->childObjects_ = true;
            Follow(c);
        }
        RebuildBody(rb);
    }
}

void PhysicsWorld::MakeOwnObject(Collider* c) {
    EnsureFreshWorld();
    std::unique_ptr<physics_detail::CollisionObject> o = std::move(c->spareObject_);
    if (o) {
        // A fresh object in the kept storage.
        o->~CollisionObject();
        ::new (static_cast<void*>(o.get())) physics_detail::CollisionObject();
    } else {
        o = std::make_unique<physics_detail::CollisionObject>();
    }
    o->setCollisionShape(ShapeOf(c));
    o->setWorldTransform(ColliderPose(c));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    o->setUserPointer(c);
    o->setUserIndex(kColliderObject);
    o->setFriction(MaterialOf(c).dynamicFriction());
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c->colliderSettings_.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c->body_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    // Triggers and parts that follow a body must stay awake to be tested; static solids sleep.
    o->forceActivationState(c->colliderSettings_.isTrigger || c->body_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const int group = btBroadphaseProxy::DefaultFilter | kOwnObjectGroup | (c->colliderSettings_.isTrigger ? kTriggerGroup : 0);
    world_->addCollisionObject(o.get(), group, btBroadphaseProxy::AllFilter);
    c->object_ = std::move(o);
    c->worldIndex_ = static_cast<long>(owned_.size());
    owned_.push_back(c);
    // Its pose is synced when its transform or one above it moves, never by checking every step.
    Follow(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (!c->joined_) return;
    PurgePairs(c);
    if (auto* w = dynamic_cast<WheelCollider*>(c)) {
        SwapRemove(wheels_, w, c->worldIndex_);
        w->grounded_ = false;
        w->hit_.collider = nullptr;
        c->joined_ = false;
        WakeWheelBody(c->body_);
        c->body_ = nullptr;
        return;
    }
    GroundLeaving(c);
    Rigidbody* rb = c->body_;
    if (c->object_) {
        world_->removeCollisionObject(c->object_.get());
        SwapRemove(owned_, c, c->worldIndex_);
        if (rb) rb->triggers_.erase(std::remove(rb->triggers_.begin(), rb->triggers_.end(), c), rb->triggers_.end());
        c->spareObject_ = std::move(c->object_);
        Unfollow(c);
    } else if (c->inCompound_ && rb) {
        if (c->follows_) Unfollow(c);
        rb->shapes_.erase(std::remove(rb->shapes_.begin(), rb->shapes_.end(), c), rb->shapes_.end());
        c->inCompound_ = false;
        RebuildBody(rb);
    }
    c->spareShape_ = std::move(c->shape_);
    c->body_ = nullptr;
    c->joined_ = false;
    c->inCompound_ = false;
}

void PhysicsWorld::RebuildCollider(Collider* c) {
    if (!c->joined_ || dynamic_cast<WheelCollider*>(c)) return;
    Vector3 scale = c->transform()->lossyScale();
    // A collider with its own object (a trigger sensor that grows with speed, a static box) keeps
    // its box or sphere and takes the new size.
    if (c->object_ && c->shape_ &&
        physics_detail::ResizeInPlace(*c->shape_, c->DescribeShape(Vector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z))))) {
        c->syncedScale_ = scale;
        btCollisionObject* o = c->object_.get();
        o->setWorldTransform(ColliderPose(c));
        if (o->getBroadphaseHandle())
            world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher_.get());
        world_->updateSingleAabb(o);
        return;
    }
    // A change that leaves a box, sphere or capsule as it was (a capsule's centre moved) keeps the
    // built shape: only its place in the object or the body changes. A mesh is built again, as its
    // vertices may have been edited in place.
    const ColliderShape d = c->DescribeShape(Vector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)));
    const bool primitive = d.kind == ColliderShape::Kind::Box || d.kind == ColliderShape::Kind::Sphere || d.kind == ColliderShape::Kind::Capsule;
    std::unique_ptr<physics_detail::BuiltShape> fresh;
    if (!primitive || !c->shape_ || !SameShape(d, c->shape_->description)) {
        fresh = physics_detail::BuildShape(d);
        if (!fresh) return;
    }
    c->syncedScale_ = scale;
    if (c->object_) {
        btCollisionObject* o = c->object_.get();
        o->setCollisionShape(fresh ? fresh->shape.get() : c->shape_->shape.get());
        o->setWorldTransform(ColliderPose(c));
        if (o->getBroadphaseHandle())
            world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher_.get());
        world_->updateSingleAabb(o);
        if (fresh) c->shape_ = std::move(fresh);
    } else if (c->inCompound_ && c->body_) {
        // The body is taken out of the world while its compound changes, so no stale child is used.
        if (fresh) std::swap(c->shape_, fresh);
        RebuildBody(c->body_);
    }
}

void PhysicsWorld::RejoinCollider(Collider* c) {
    if (!c->joined_) return;
    RemoveCollider(c);
    AddCollider(c);
}

void PhysicsWorld::Reparented(Transform* t) {
    std::vector<Collider*>& below = scratchReparented_;
    below.clear();
    t->gameObject()->GetComponentsInChildren<Collider>(below);
    for (Collider* c : below)
        if (c->joined_ && FindBody(c) != c->body_) RejoinCollider(c);
}

void PhysicsWorld::ForgetCollider(Collider* c) {
    ignored_.erase(std::remove_if(ignored_.begin(), ignored_.end(), [c](auto& p) { return p.first == c || p.second == c; }),
                   ignored_.end());
}

void PhysicsWorld::RemoveFromWorld(Rigidbody* rb) {
    if (rb->worldIndex_ < 0) return;
    world_->removeRigidBody(rb->body_.get());
    SwapRemove(bodies_, rb, rb->worldIndex_);
}

void PhysicsWorld::AddToWorld(Rigidbody* rb) {
    if (rb->worldIndex_ >= 0) return;
    EnsureFreshWorld();
    world_->addRigidBody(rb->body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!rb->settings_.useGravity || rb->settings_.isKinematic) rb->body_->setGravity(btVector3(0, 0, 0));
    rb->worldIndex_ = static_cast<long>(bodies_.size());
    bodies_.push_back(rb);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->joined_ || !rb->IsRunning()) return;
    // Room for a car's colliders with a seated driver's, made as the body first joins (a pooled
    // copy, while it is made).
    constexpr size_t kShapesKept = 16;
    rb->shapes_.reserve(kShapesKept);
    rb->triggers_.reserve(kShapesKept);
    // The compound kept from the last time has no children left.
    rb->compound_ = rb->spareCompound_ ? std::move(rb->spareCompound_) : std::make_unique<physics_detail::CompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->settings_.mass, nullptr, rb->compound_.get(), btVector3(1, 1, 1));
    if (rb->spareBody_) {
        // A fresh body in the kept storage.
        rb->body_ = std::move(rb->spareBody_);
        rb->body_->~Body();
        ::new (static_cast<void*>(rb->body_.get())) physics_detail::Body(info);
    } else {
        rb->body_ = std::make_unique<physics_detail::Body>(info);
    }
    rb->body_->setUserPointer(rb);
    rb->body_->setUserIndex(kBodyObject);
    rb->joined_ = true;
    Follow(rb);
    rb->syncedVersion_ = rb->transform()->version();
    // Colliders below that belonged to the world or to a body higher up now belong to this one.
    std::vector<Collider*>& adopt = scratchBelow_;
    adopt.clear();
    rb->gameObject()->GetComponentsInChildren<Collider>(adopt);
    adopt.erase(std::remove_if(adopt.begin(), adopt.end(), [this, rb](Collider* c) { return !c->joined_ || c->body_ == rb || FindBody(c) != rb; }),
                adopt.end());
    for (Collider* c : adopt) RemoveCollider(c);
    for (Collider* c : adopt) AddCollider(c);
    RebuildBody(rb);
    rb->body_->setLinearVelocity(ToBt(rb->velocity_));
    rb->body_->setAngularVelocity(ToBt(rb->angularVelocity_));
    AddToWorld(rb);
    rb->body_->activate(true);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (!rb->joined_) return;
    rb->velocity_ = FromBt(rb->body_->getLinearVelocity());
    rb->angularVelocity_ = FromBt(rb->body_->getAngularVelocity());
    for (Joint* j : joints_)
        if (j->builtA_ == rb || j->builtB_ == rb) DestroyConstraint(j);
    RemoveFromWorld(rb);
    std::vector<Collider*>& detached = scratchDetached_;
    detached.assign(rb->shapes_.begin(), rb->shapes_.end());
    detached.insert(detached.end(), rb->triggers_.begin(), rb->triggers_.end());
    for (Collider* c : detached) {
        PurgePairs(c);
        if (c->object_) {
            world_->removeCollisionObject(c->object_.get());
            SwapRemove(owned_, c, c->worldIndex_);
            c->spareObject_ = std::move(c->object_);
        }
        if (c->follows_) Unfollow(c);
        c->spareShape_ = std::move(c->shape_);
        c->joined_ = false;
        c->inCompound_ = false;
        c->body_ = nullptr;
    }
    rb->shapes_.clear();
    rb->triggers_.clear();
    rb->joined_ = false;
    Unfollow(rb);
    rb->childObjects_ = false;
    // Body and compound are kept for the next time; the compound lets go of the shapes now.
    btCompoundShape& compound = *rb->compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    rb->spareBody_ = std::move(rb->body_);
    rb->spareCompound_ = std::move(rb->compound_);
    for (WheelCollider* w : wheels_)
        if (w->body_ == rb) w->body_ = nullptr;
    // What stays enabled becomes static or joins a body higher up; colliders on objects going
    // inactive (a copy given back to its pool) leave with them.
    for (Collider* c : detached)
        if (c->IsAlive() && c->IsRunning() && c->gameObject()->activeInHierarchy()) AddCollider(c);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    if (!rb->body_) return;
    bool inWorld = rb->worldIndex_ >= 0;
    if (inWorld) RemoveFromWorld(rb);
    btCompoundShape& compound = *rb->compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    btTransform bodyPose = BodyPose(rb);
    btTransform inv = bodyPose.inverse();
    // Centre of mass: the volume-weighted centre of the shapes, unless set.
    btVector3 weighted(0, 0, 0);
    btScalar volume = 0;
    rb->childObjects_ = false;
    std::vector<btTransform>& rel = scratchPoses_;
    rel.clear();
    for (Collider* c : rb->shapes_) {
        btTransform r = inv * ColliderPose(c);
        rel.push_back(r);
        c->relPos_ = FromBt(r.getOrigin());
        c->relRot_ = FromBt(r.getRotation());
        c->syncedVersion_ = c->transform()->version();
        c->syncedBelowBody_ = c->transform()->versionBelow(rb->transform());
        if (c->gameObject() != rb->gameObject()) rb->childObjects_ = true;
        btVector3 lo, hi;
        ShapeOf(c)->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        btScalar v = std::max<btScalar>(e.x() * e.y() * e.z(), 1e-9f);
        weighted += r(btScalar(0.5) * (lo + hi)) * v;
        volume += v;
    }
    btVector3 com = rb->settings_.customCentre ? ToBt(rb->settings_.centre) : (volume > 0 ? weighted / volume : btVector3(0, 0, 0));
    rb->principalPos_ = FromBt(com);
    rb->principalRot_ = rb->settings_.customInertia ? rb->settings_.inertiaRotation : Quaternion::identity();
    btTransform principal = Principal(rb);
    btTransform toPrincipal = principal.inverse();
    for (size_t i = 0; i < rb->shapes_.size(); ++i) compound.addChildShape(toPrincipal * rel[i], ShapeOf(rb->shapes_[i]));
    compound.recalculateLocalAabb();
    // A single shape placed at the simulated frame is used as is: the compound layer costs time in
    // every contact test.
    btCollisionShape* simulated = &compound;
    if (rb->shapes_.size() == 1) {
        btTransform child = toPrincipal * rel[0];
        if (child.getOrigin().length2() < 1e-12f && std::fabs(child.getRotation().getW()) > 1.0f - 1e-7f)
            simulated = ShapeOf(rb->shapes_[0]);
    }
    rb->body_->setCollisionShape(simulated);
    rb->ApplyMassProperties();
    btTransform w = bodyPose * principal;
    rb->body_->setWorldTransform(w);
    rb->body_->setInterpolationWorldTransform(w);
    rb->syncedVersion_ = rb->transform()->version();
    rb->generation_++;
    rb->ApplySettings();
    if (inWorld) {
        AddToWorld(rb);
        rb->body_->activate(true);
    }
}

void PhysicsWorld::AddJoint(Joint* j) {
    if (j->joined_) return;
    j->joined_ = true;
    j->dirty_ = true;
    j->worldIndex_ = static_cast<long>(joints_.size());
    joints_.push_back(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    if (!j->joined_) return;
    DestroyConstraint(j);
    SwapRemove(joints_, j, j->worldIndex_);
    j->joined_ = false;
}

void PhysicsWorld::DestroyConstraint(Joint* j) {
    if (!j->constraint_) return;
    world_->removeConstraint(j->constraint_->constraint.get());
    j->constraint_.reset();
    j->builtA_ = j->builtB_ = nullptr;
}

// ---- the step ----

void PhysicsWorld::EnsureSynced() {
    const auto& t = Engine::Instance().time;
    if (t.frameCount == syncFrame_ && t.fixedStepCount == syncStep_) return;
    SyncTransforms();
}

namespace {
int ComponentIndex(const Component* c) {
    const GameObject* go = c->gameObject();
    for (int k = 0; k < go->componentCount(); ++k)
        if (go->GetComponentAtIndex(k) == c) return k;
    return -1;
}
}  // namespace

Component*& PhysicsWorld::NextFollower(Component* c) {
    return c->IsCollider() ? static_cast<Collider*>(c)->nextFollower_ : static_cast<Rigidbody*>(c)->nextFollower_;
}

void PhysicsWorld::Follow(Component* c) {
    Transform* t = c->transform();
    const int at = ComponentIndex(c);
    Component* before = nullptr;
    Component* after = t->physicsFollower();
    while (after && ComponentIndex(after) < at) {
        before = after;
        after = NextFollower(after);
    }
    NextFollower(c) = after;
    if (before)
        NextFollower(before) = c;
    else
        t->set_physicsFollower(c);
    if (c->IsCollider()) static_cast<Collider*>(c)->follows_ = true;
    t->Watch();
}

void PhysicsWorld::Unfollow(Component* c) {
    Transform* t = c->transform();
    Component* before = nullptr;
    for (Component* f = t->physicsFollower(); f; before = f, f = NextFollower(f)) {
        if (f != c) continue;
        if (before)
            NextFollower(before) = NextFollower(c);
        else
            t->set_physicsFollower(NextFollower(c));
        break;
    }
    NextFollower(c) = nullptr;
    if (c->IsCollider()) static_cast<Collider*>(c)->follows_ = false;
    t->Unwatch();
}

void PhysicsWorld::SyncTransforms() {
    const auto& t = Engine::Instance().time;
    syncFrame_ = t.frameCount;
    syncStep_ = t.fixedStepCount;
    // The colliders with objects of their own on transforms that moved, in the moved list's order;
    // the bodies that moved, or whose shapes on other objects did, after them in the body list's
    // order. A body not listed has nothing to sync.
    Transform::TakeMoved(moved_);
    if (++syncRound_ == 0) syncRound_ = 1;
    movedBodies_.clear();
    auto note = [this](Rigidbody* rb) {
        if (!rb || rb->syncRound_ == syncRound_ || rb->worldIndex_ < 0) return;
        rb->syncRound_ = syncRound_;
        movedBodies_.push_back(rb);
    };
    for (Transform* t : moved_) {
        if (!t) continue;
        bool versioned = false;
        unsigned v = 0;
        for (Component* f = t->physicsFollower(); f; f = NextFollower(f)) {
            if (!f->IsCollider()) {
                note(static_cast<Rigidbody*>(f));
                continue;
            }
            auto* c = static_cast<Collider*>(f);
            if (!c->object_) {
                note(c->body_);
                continue;
            }
            if (!versioned) {
                v = t->version();
                versioned = true;
            }
            if (v == c->syncedVersion_) continue;
            c->syncedVersion_ = v;
            if (t->lossyScale() != c->syncedScale_) RebuildCollider(c);
            btCollisionObject* o = c->object_.get();
            o->setWorldTransform(ColliderPose(c));
            world_->updateSingleAabb(o);
        }
    }
    std::sort(movedBodies_.begin(), movedBodies_.end(), [](const Rigidbody* a, const Rigidbody* b) { return a->worldIndex_ < b->worldIndex_; });
    for (Rigidbody* rb : movedBodies_) {
        const size_t i = static_cast<size_t>(rb->worldIndex_);
        if (!SyncBody(rb)) continue;
        // A body built again went to the end of the list, and the last one took its place: the
        // rest of the list is gone through as a whole, as a walk over all bodies goes on.
        for (size_t k = i + 1; k < bodies_.size(); ++k) SyncBody(bodies_[k]);
        break;
    }
}

bool PhysicsWorld::SyncBody(Rigidbody* rb) {
    unsigned v = rb->transform()->version();
    bool moved = v != rb->syncedVersion_;
    bool reshape = false;
    std::vector<std::unique_ptr<physics_detail::BuiltShape>> retired;  // still referenced until the rebuild
    if (moved || rb->childObjects_) {
        for (Collider* c : rb->shapes_) {
            Transform* ct = c->transform();
            unsigned cv = ct->version();
            if (cv == c->syncedVersion_) continue;
            c->syncedVersion_ = cv;
            if (ct->lossyScale() != c->syncedScale_) {
                Vector3 s = ct->lossyScale();
                retired.push_back(std::move(c->shape_));
                c->shape_ = MakeShape(c);
                c->syncedScale_ = s;
                reshape = true;
            } else if (c->gameObject() != rb->gameObject()) {
                // The body's own number says nothing about what lies between it and the child.
                const unsigned below = ct->versionBelow(rb->transform());
                if (below == c->syncedBelowBody_) continue;
                c->syncedBelowBody_ = below;
                btTransform r = BodyPose(rb).inverse() * ColliderPose(c);
                if ((FromBt(r.getOrigin()) - c->relPos_).sqrMagnitude() > 1e-10f ||
                    std::fabs(Quaternion::Dot(FromBt(r.getRotation()), c->relRot_)) < 1.0f - 1e-7f)
                    reshape = true;
            }
        }
    }
    if (reshape) {
        ++counts_.bodyRebuilds;
        RebuildBody(rb);  // also places the body
        return true;
    }
    if (!moved) return false;
    rb->syncedVersion_ = v;
    btTransform w = BodyPose(rb) * Principal(rb);
    rb->body_->setWorldTransform(w);
    rb->body_->setInterpolationWorldTransform(w);
    if (!rb->settings_.isKinematic) rb->body_->activate(true);
    world_->updateSingleAabb(rb->body_.get());
    return false;
}

void PhysicsWorld::ApplyForces(float dt) {
    for (Rigidbody* rb : bodies_) {
        btRigidBody* b = rb->body_.get();
        rb->preStepVelocity_ = FromBt(b->getLinearVelocity());
        if (rb->settings_.isKinematic) {
            if (rb->movePending_ || rb->rotatePending_) {
                Vector3 p = rb->movePending_ ? rb->movePosition_ : rb->transform()->position();
                Quaternion q = rb->rotatePending_ ? rb->moveRotation_ : rb->transform()->rotation();
                // Only the current pose changes, so Bullet derives the body's velocity from the move.
                b->setWorldTransform(Pose(p, q) * Principal(rb));
            }
            rb->hasForces_ = false;
            rb->force_ = rb->impulse_ = rb->torque_ = rb->angularAccel_ = rb->angularImpulse_ = rb->angularVelocityChange_ = Vector3::zero();
            continue;
        }
        if (rb->movePending_ || rb->rotatePending_) {
            Vector3 p = rb->movePending_ ? rb->movePosition_ : rb->position();
            Quaternion q = rb->rotatePending_ ? rb->moveRotation_ : rb->rotation();
            btTransform w = Pose(p, q) * Principal(rb);
            b->setWorldTransform(w);
            b->setInterpolationWorldTransform(w);
            b->activate(true);
            rb->movePending_ = rb->rotatePending_ = false;
        }
        // A teleport leaves Bullet's world inertia in the old orientation; a partial rotation lock
        // lives in it, so it must follow the pose before anything pushes the body.
        if ((static_cast<int>(rb->settings_.constraints) & 112) != 0) b->updateInertiaTensor();
        if (rb->hasForces_) {
            const btMatrix3x3& basis = b->getWorldTransform().getBasis();
            btVector3 inertia = b->getLocalInertia();
            auto worldInertiaTimes = [&](const Vector3& v) {
                btVector3 local = basis.transpose() * ToBt(v);
                return basis * (local * inertia);
            };
            b->applyCentralForce(ToBt(rb->force_));
            b->applyCentralImpulse(ToBt(rb->impulse_));
            b->applyTorque(ToBt(rb->torque_) + worldInertiaTimes(rb->angularAccel_));
            b->applyTorqueImpulse(ToBt(rb->angularImpulse_) + worldInertiaTimes(rb->angularVelocityChange_));
            b->activate(true);
            rb->hasForces_ = false;
            rb->force_ = rb->impulse_ = rb->torque_ = rb->angularAccel_ = rb->angularImpulse_ = rb->angularVelocityChange_ = Vector3::zero();
        }
        if (rb->settings_.constraints != RigidbodyConstraints::None) {
            b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
            b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
            rb->ProjectLockedSpin();
        }
        btVector3 w = b->getAngularVelocity();
        btScalar maxW = rb->settings_.maxAngularVelocity;
        if (w.length2() > maxW * maxW) b->setAngularVelocity(w * (maxW / w.length()));
    }
    (void)dt;
}

namespace {
// A body on a joint to a body above it in the hierarchy (a turret on its hull, a ragdoll's limb).
bool JointedUnderItsBody(const Joint* joint, const Rigidbody* rb) {
    const Rigidbody* outer = joint->connectedBody();
    return outer && outer != rb && rb->transform()->IsChildOf(outer->transform());
}
int Depth(const Transform* t) {
    int depth = 0;
    for (t = t->parent(); t; t = t->parent()) ++depth;
    return depth;
}
}  // namespace

void PhysicsWorld::WriteBack() {
    // A body jointed under the body it sits on keeps its place on it only when it is written after
    // that body: its transform follows the outer one's, and a ragdoll's limb written first would be
    // dragged along by its parent's write, off its own body, without regard to what it touches.
    // Such bodies wait for the second pass, outermost first. They are found from the world's
    // joints: asking every moving body for a joint each step cost a type check per component of each.
    writeOrder_.clear();
    hingedUnder_.clear();
    for (Joint* j : joints_) {
        Rigidbody* rb = j->gameObject()->GetComponent<Rigidbody>();
        if (rb && JointedUnderItsBody(j, rb)) hingedUnder_.push_back(rb);
    }
    std::sort(hingedUnder_.begin(), hingedUnder_.end());
    for (int pass = 0; pass < 2; ++pass) {
        // Outermost first, in place and in order among equals (a sort with a buffer would take heap).
        if (pass == 1)
            for (size_t i = 1; i < writeOrder_.size(); ++i)
                for (size_t k = i; k > 0 && writeOrder_[k - 1].first > writeOrder_[k].first; --k) std::swap(writeOrder_[k - 1], writeOrder_[k]);
        const size_t count = pass == 0 ? bodies_.size() : writeOrder_.size();
        for (size_t i = 0; i < count; ++i) {
            Rigidbody* rb = pass == 0 ? bodies_[i] : writeOrder_[i].second;
            btRigidBody* b = rb->body_.get();
            Transform* t = rb->transform();
            if (rb->settings_.isKinematic) {
                if (rb->movePending_ || rb->rotatePending_) {
                    btTransform pose = b->getWorldTransform() * Principal(rb).inverse();
                    t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
                    rb->syncedVersion_ = t->version();
                    rb->movePending_ = rb->rotatePending_ = false;
                }
                continue;
            }
            if (!b->isActive()) continue;
            if (pass == 0 && !hingedUnder_.empty() && std::binary_search(hingedUnder_.begin(), hingedUnder_.end(), rb)) {
                writeOrder_.emplace_back(Depth(t), rb);
                continue;
            }
            btVector3 w = b->getAngularVelocity();
            btScalar maxW = rb->settings_.maxAngularVelocity;
            if (w.length2() > maxW * maxW) b->setAngularVelocity(w * (maxW / w.length()));
            btTransform pose = b->getWorldTransform() * Principal(rb).inverse();
            t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()).normalized());
            rb->syncedVersion_ = t->version();
        }
    }
}

bool PhysicsWorld::TestTriggerPair(const btCollisionObject* a, const btCollisionObject* b) {
    // Each side as its colliders with their shapes and world poses: a collider's own object, a
    // body's single shape, or a body's compound children (in the order of its shape list).
    struct Part {
        Collider* collider;
        const btCollisionShape* shape;
        btTransform pose;
    };
    constexpr int kMaxParts = 8;
    auto parts = [](const btCollisionObject* o, Part* out) {
        if (o->getUserIndex() == kColliderObject) {
            if (!physics_detail::IsPrimitive(o->getCollisionShape())) return -1;
            out[0] = {static_cast<Collider*>(o->getUserPointer()), o->getCollisionShape(), o->getWorldTransform()};
            return 1;
        }
        if (o->getUserIndex() != kBodyObject) return -1;
        const std::vector<Collider*>& shapes = static_cast<Rigidbody*>(o->getUserPointer())->shapes_;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
            if (shapes.size() != 1 || !physics_detail::IsPrimitive(shape)) return -1;
            out[0] = {shapes[0], shape, o->getWorldTransform()};
            return 1;
        }
        auto* compound = static_cast<const btCompoundShape*>(shape);
        const int n = compound->getNumChildShapes();
        if (n > kMaxParts || static_cast<size_t>(n) != shapes.size()) return -1;
        for (int i = 0; i < n; ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            if (!physics_detail::IsPrimitive(child)) return -1;
            out[i] = {shapes[static_cast<size_t>(i)], child, o->getWorldTransform() * compound->getChildTransform(i)};
        }
        return n;
    };
    Part pa[kMaxParts], pb[kMaxParts];
    const int na = parts(a, pa);
    if (na < 0) return false;
    const int nb = parts(b, pb);
    if (nb < 0) return false;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            bool overlap = false;
            physics_detail::PrimitivesOverlap(pa[i].shape, pa[i].pose, pb[j].shape, pb[j].pose, overlap);
            if (overlap && pa[i].collider != pb[j].collider) triggerTouches_.emplace_back(pa[i].collider, pb[j].collider);
        }
    return true;
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    if (dt <= 0) return;
    SyncTransforms();
    ApplyForces(dt);
    UpdateJoints(dt);
    UpdateWheels(dt);
    triggerTouches_.clear();
    world_->stepSimulation(dt, 0, dt);
    WriteBack();
    for (Joint* j : joints_)
        if (j->constraint_ && !j->constraint_->constraint->isEnabled() && !j->broken_) {
            j->broken_ = true;
            if (GameObject* go = j->gameObject()) {
                std::vector<GameBehaviour*> receivers;
                go->GetComponents(receivers);
                for (GameBehaviour* mb : receivers) Engine::Guard("OnJointBreak", [&] { mb->OnJointBreak(j->breakForce()); });
            }
            Object::Destroy(j);
        }
    syncFrame_ = -1;  // bodies moved: the next query syncs the parts that follow them
    DispatchContacts();
}

void PhysicsWorld::OnReset() {
    current_.clear();
    previous_.clear();
    pendingPurge_.clear();
    ignored_.clear();
    std::fill(std::begin(layerCollide_), std::end(layerCollide_), ~0u);
    queriesHitTriggers_ = true;
    SetGravity(Vector3(0.0f, -9.81f, 0.0f));
    syncFrame_ = -1;
    freshWorldPending_ = true;
}

// ---- contacts and triggers ----

void PhysicsWorld::PurgePairs(const Collider* c) {
    if (dispatching_) {
        pendingPurge_.push_back(c);
        return;
    }
    // Most colliders leave touching nothing (a streamed-out building, a spent trigger).
    if (c->pairCount_ == 0) return;
    auto gone = [c](const Pair& p) {
        if (p.lo != c && p.hi != c) return false;
        --(p.lo == c ? p.hi : p.lo)->pairCount_;
        return true;
    };
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), gone), previous_.end());
    const_cast<Collider*>(c)->pairCount_ = 0;
}

// Adds one manifold point to the pair's chain, seen from the pair's first collider.
void PhysicsWorld::AppendPoint(Pair& pair, const btManifoldPoint& q, bool swap) {
    RawPoint rp{swap ? q.m_positionWorldOnB : q.m_positionWorldOnA, swap ? q.m_positionWorldOnA : q.m_positionWorldOnB,
                swap ? -q.m_normalWorldOnB : q.m_normalWorldOnB, q.m_appliedImpulse, q.getDistance(), -1};
    int idx = static_cast<int>(points_.size());
    points_.push_back(rp);
    if (pair.last >= 0)
        points_[static_cast<size_t>(pair.last)].next = idx;
    else
        pair.first = idx;
    pair.last = idx;
}

void PhysicsWorld::DispatchContacts() {
    current_.clear();
    points_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
        int count = man->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        bool trigger = IsTriggerObject(o0) || IsTriggerObject(o1);
        Collider* sole0 = SoleColliderOf(o0);
        Collider* sole1 = SoleColliderOf(o1);
        if (sole0 && sole1) {
            // One collider on each side (most pairs): every point is theirs, and the points are
            // kept only when a behaviour on either side will read them.
            if (sole0 == sole1) continue;
            Pair pair = MakePair(sole0, sole1, trigger, 0);
            const bool swap = pair.lo != sole0;
            float limit = trigger ? 0.0f : std::max(sole0->colliderSettings_.contactOffset, sole1->colliderSettings_.contactOffset);
            bool keep = !trigger && (HasReceivers(sole0) || HasReceivers(sole1));
            for (int k = 0; k < count; ++k) {
                const btManifoldPoint& q = man->getContactPoint(k);
                if (q.getDistance() > limit) continue;
                pair.count++;
                if (keep) AppendPoint(pair, q, swap);
            }
            if (pair.count > 0) current_.push_back(pair);
            continue;
        }
        unsigned used = 0;
        for (int i = 0; i < count; ++i) {
            if (used >> i & 1u) continue;
            const btManifoldPoint& pt = man->getContactPoint(i);
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Pair pair = MakePair(c0, c1, trigger, 0);
            const bool swap = pair.lo != c0;
            float limit = trigger ? 0.0f : std::max(c0->colliderSettings_.contactOffset, c1->colliderSettings_.contactOffset);
            for (int k = i; k < count; ++k) {
                const btManifoldPoint& q = man->getContactPoint(k);
                if (ColliderOf(o0, q.m_index0) != c0 || ColliderOf(o1, q.m_index1) != c1) continue;
                used |= 1u << k;
                if (q.getDistance() > limit) continue;
                AppendPoint(pair, q, swap);
                pair.count++;
            }
            if (pair.count > 0) current_.push_back(pair);
        }
    }
    for (const auto& [c0, c1] : triggerTouches_) current_.push_back(MakePair(c0, c1, true, 1));
    triggerTouches_.clear();
    std::sort(current_.begin(), current_.end());
    // One record per collider pair, whatever number of manifolds it came from.
    size_t w = 0;
    for (size_t r = 0; r < current_.size(); ++r) {
        if (w > 0 && current_[w - 1].SameKey(current_[r])) {
            // Pairs whose points were not kept have no list to join.
            Pair& into = current_[w - 1];
            const Pair& from = current_[r];
            if (from.first >= 0) {
                if (into.last >= 0)
                    points_[static_cast<size_t>(into.last)].next = from.first;
                else
                    into.first = from.first;
                into.last = from.last;
            }
            into.count += from.count;
            continue;
        }
        current_[w++] = current_[r];
    }
    current_.resize(w);

    dispatching_ = true;
    size_t a = 0, b = 0;
    while (a < current_.size() || b < previous_.size()) {
        if (b >= previous_.size() || (a < current_.size() && current_[a] < previous_[b])) {
            Deliver(Phase::Enter, current_[a++]);
        } else if (a >= current_.size() || previous_[b] < current_[a]) {
            Deliver(Phase::Exit, previous_[b++]);
        } else {
            Deliver(current_[a].trigger == previous_[b].trigger ? Phase::Stay : Phase::Enter, current_[a]);
            ++a;
            ++b;
        }
    }
    dispatching_ = false;
    for (const Pair& p : previous_) p.lo->pairCount_ = p.hi->pairCount_ = 0;
    previous_.swap(current_);
    for (const Pair& p : previous_) ++p.lo->pairCount_, ++p.hi->pairCount_;
    if (!pendingPurge_.empty()) {
        for (const Collider* c : pendingPurge_) PurgePairs(c);
        pendingPurge_.clear();
    }
}

namespace {

template <class Arg>
void SendTo(GameObject* go, void (GameBehaviour::*message)(Arg), PhysicsMessage kind, Arg arg) {
    // Most touching objects (props, sensors of engine parts, people's bodies in a crowd's sensors)
    // have no behaviour to tell.
    if (!go->Hears(kind)) return;
    for (int i = 0; i < go->componentCount(); ++i) {
        Component* any = go->GetComponentAtIndex(i);
        // As in the engine, disabled behaviours hear physics messages too.
        if (!any || !any->IsGameBehaviour() || !any->HasAwoken() || !any->IsAlive()) continue;
        auto* mb = static_cast<GameBehaviour*>(any);
        if (!mb->DefinesMessage(kind)) continue;
        try {
            (mb->*message)(arg);
        } catch (const std::exception& e) {
            Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
        } catch (...) {
            Debug::LogError("Unknown error", Debug::CurrentStackTrace(1));
        }
    }
}

}  // namespace

// The one collider behind a collision object, or null when it stands for several (a compound body).
Collider* PhysicsWorld::SoleColliderOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        return rb->shapes_.size() == 1 ? rb->shapes_.front() : nullptr;
    }
    return nullptr;
}

// Objects with only engine components are common (props, the ground): their contacts tell no one.
bool PhysicsWorld::HasReceivers(const Collider* c) {
    GameObject* go = c->gameObject();
    return go->HearsPhysics() || (c->body_ && c->body_->gameObject() != go && c->body_->gameObject()->HearsPhysics());
}

void PhysicsWorld::Deliver(Phase phase, const Pair& p) {
    if (!Live(p.lo) || !Live(p.hi)) return;
    if (p.trigger) {
        auto msg = phase == Phase::Enter ? &GameBehaviour::OnTriggerEnter
                   : phase == Phase::Stay ? &GameBehaviour::OnTriggerStay
                                          : &GameBehaviour::OnTriggerExit;
        const PhysicsMessage kind = phase == Phase::Enter ? PhysicsMessage::TriggerEnter
                                    : phase == Phase::Stay ? PhysicsMessage::TriggerStay
                                                           : PhysicsMessage::TriggerExit;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? p.lo : p.hi;
            Collider* other = side == 0 ? p.hi : p.lo;
            if (!Live(self) || !Live(other)) return;
            GameObject* go = self->gameObject();
            SendTo<Collider*>(go, msg, kind, other);
            if (self->body_ && self->body_->gameObject() != go && Live(other)) SendTo<Collider*>(self->body_->gameObject(), msg, kind, other);
        }
        return;
    }
    DeliverCollision(phase, p, true);
    if (Live(p.lo) && Live(p.hi)) DeliverCollision(phase, p, false);
}

void PhysicsWorld::DeliverCollision(Phase phase, const Pair& p, bool toLo) {
    Collider* self = toLo ? p.lo : p.hi;
    Collider* other = toLo ? p.hi : p.lo;
    GameObject* go = self->gameObject();
    GameObject* bodyGo = self->body_ && self->body_->gameObject() != go ? self->body_->gameObject() : nullptr;
    if (!HasReceivers(self)) return;
    Collision& c = collision_;
    c.collider_ = other;
    c.rigidbody_ = other->body_;
    Vector3 vSelf = self->body_ ? self->body_->preStepVelocity_ : Vector3::zero();
    Vector3 vOther = other->body_ ? other->body_->preStepVelocity_ : Vector3::zero();
    c.relativeVelocity_ = vOther - vSelf;
    c.contacts_.clear();
    btVector3 impulse(0, 0, 0);
    if (phase != Phase::Exit) {
        for (int i = p.first; i >= 0; i = points_[static_cast<size_t>(i)].next) {
            const RawPoint& rp = points_[static_cast<size_t>(i)];
            btVector3 n = toLo ? rp.normalToLo : -rp.normalToLo;
            ContactPoint cp;
            cp.point_ = FromBt(toLo ? rp.onLo : rp.onHi);
            cp.normal_ = FromBt(n);
            cp.thisCollider_ = self;
            cp.otherCollider_ = other;
            cp.separation_ = rp.distance;
            c.contacts_.push_back(cp);
            impulse += n * rp.impulse;
        }
    }
    c.impulse_ = FromBt(impulse);
    auto msg = phase == Phase::Enter ? &GameBehaviour::OnCollisionEnter
               : phase == Phase::Stay ? &GameBehaviour::OnCollisionStay
                                      : &GameBehaviour::OnCollisionExit;
    const PhysicsMessage kind = phase == Phase::Enter ? PhysicsMessage::CollisionEnter
                                : phase == Phase::Stay ? PhysicsMessage::CollisionStay
                                                       : PhysicsMessage::CollisionExit;
    SendTo<const Collision&>(go, msg, kind, c);
    if (bodyGo && Live(self) && Live(other)) SendTo<const Collision&>(bodyGo, msg, kind, c);
}

}  // namespace platform
