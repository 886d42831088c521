// Contacts of a capsule (a person's body) on a box (the ground, a wall, a car's part), worked out
// directly. Bullet's general convex test (GJK on support points) took most of the near phase of a
// crowd standing on the city's boxes. Bullet rounds a box's edges by its margin and a capsule is a
// segment rounded by its radius, so the two touch where the segment comes within radius + margin of
// the box's inner core: the same surfaces Bullet's own test sees.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/SegmentBox.h"
#include "platform/physics/detail/World.h"

namespace platform::physics_detail {
namespace {

btVector3 ClampToBox(const btVector3& v, const btVector3& h) {
    return btVector3(std::clamp(v.x(), -h.x(), h.x()), std::clamp(v.y(), -h.y(), h.y()), std::clamp(v.z(), -h.z(), h.z()));
}

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        bool swapped)
        : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(ci.m_manifold), swapped_(swapped) {
        const btCollisionObject* capsule = (swapped ? w1 : w0)->getCollisionObject();
        const btCollisionObject* box = (swapped ? w0 : w1)->getCollisionObject();
        if (!manifold_ && m_dispatcher->needsCollision(capsule, box)) {
            manifold_ = m_dispatcher->getNewManifold(capsule, box);
            ownManifold_ = true;
        }
    }
    ~CapsuleBoxAlgorithm() override {
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                          btManifoldResult* out) override {
        if (!manifold_) return;
        const btCollisionObjectWrapper* capsuleWrap = swapped_ ? w1 : w0;
        const btCollisionObjectWrapper* boxWrap = swapped_ ? w0 : w1;
        out->setPersistentManifold(manifold_);
        AddContacts(*static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape()), capsuleWrap->getWorldTransform(),
                    *static_cast<const btBoxShape*>(boxWrap->getCollisionShape()), boxWrap->getWorldTransform(), *out);
        if (ownManifold_) out->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override { return 1; }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                                                       const btCollisionObjectWrapper* w1) override {
            void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
            return new (memory) CapsuleBoxAlgorithm(ci, w0, w1, m_swapped);
        }
    };

private:
    // The point of the segment nearest the box's core, on the surfaces round both.
    void AddContacts(const btCapsuleShape& capsule, const btTransform& capsulePose, const btBoxShape& box, const btTransform& boxPose,
                     btManifoldResult& out) {
        btVector3 axis(0, 0, 0);
        axis[capsule.getUpAxis()] = capsule.getHalfHeight();
        const btVector3 p = boxPose.invXform(capsulePose(-axis)), q = boxPose.invXform(capsulePose(axis));
        const btVector3 h = box.getHalfExtentsWithoutMargin();
        const btScalar margin = box.getMargin();
        const btScalar reach = capsule.getRadius() + margin;
        btScalar t = 0;
        const btScalar distance2 = SegmentBoxNearest(p, q, h, t);
        if (distance2 <= 0) {
            AddPenetration(p, q, h, margin, reach, boxPose, out);
            return;
        }
        // Like Bullet's own test, one point a step: the manifold keeps the earlier ones while they
        // hold, so a capsule lying along a face comes to rest on both its ends.
        const btVector3 onSegment = p + (q - p) * t;
        const btVector3 onCore = ClampToBox(onSegment, h);
        const btScalar gap = std::sqrt(distance2);
        if (gap - reach > manifold_->getContactBreakingThreshold()) return;
        const btVector3 normal = (onSegment - onCore) / gap;
        out.addContactPoint(boxPose.getBasis() * normal, boxPose(onCore + normal * margin), gap - reach);
    }

    // The segment reaches into the box's core: it is pushed out through the face it leaves by the
    // shortest way, from the end that lies deepest.
    static void AddPenetration(const btVector3& p, const btVector3& q, const btVector3& h, btScalar margin, btScalar reach,
                               const btTransform& boxPose, btManifoldResult& out) {
        int bestAxis = 0;
        btScalar bestSign = 1, bestMove = BT_LARGE_FLOAT;
        for (int a = 0; a < 3; ++a) {
            const btScalar outPlus = h[a] - std::min(p[a], q[a]), outMinus = std::max(p[a], q[a]) + h[a];
            if (outPlus < bestMove) bestMove = outPlus, bestAxis = a, bestSign = 1;
            if (outMinus < bestMove) bestMove = outMinus, bestAxis = a, bestSign = -1;
        }
        btVector3 normal(0, 0, 0);
        normal[bestAxis] = bestSign;
        btVector3 deepest = bestSign * p[bestAxis] <= bestSign * q[bestAxis] ? p : q;
        btVector3 onFace = ClampToBox(deepest, h);
        onFace[bestAxis] = bestSign * (h[bestAxis] + margin);
        out.addContactPoint(boxPose.getBasis() * normal, boxPose(onFace), -(bestMove + reach));
    }

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    bool swapped_;
};

CapsuleBoxAlgorithm::CreateFunc capsuleThenBox, boxThenCapsule;

}  // namespace

void RegisterCapsuleBoxContacts(btCollisionDispatcher& dispatcher) {
    boxThenCapsule.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleThenBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxThenCapsule);
}

}  // namespace platform::physics_detail
