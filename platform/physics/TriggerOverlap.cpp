// Whether two boxes, spheres or capsules overlap, for trigger pairs: a trigger needs to know only
// that it touches, so these exact tests replace the contact generation (GJK, penetration depth,
// manifolds) Bullet would run for it every step.
#include <algorithm>
#include <cmath>

#include "platform/physics/detail/SegmentBox.h"
#include "platform/physics/detail/World.h"

namespace platform::physics_detail {
namespace {

// Which fields hold a value depends on the kind: a box fills only half, a round shape only radius,
// a and b. A sphere is stored as a capsule whose two ends coincide, so one segment test serves
// both.
struct Primitive {
    enum Kind { Box, Sphere, Capsule } kind;
    btTransform pose;
    btVector3 half;     // box: half extents
    btScalar radius;    // sphere, capsule
    btVector3 a, b;     // capsule: the ends of its inner segment, in world space
};

// Returns false for any other shape type; out then has only its pose set and must not be used.
bool Describe(const btCollisionShape* shape, const btTransform& pose, Primitive& out) {
    out.pose = pose;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out.kind = Primitive::Box;
            out.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = Primitive::Sphere;
            out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            out.a = out.b = pose.getOrigin();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            // Half height here is half the inner segment, without the round caps; the radius
            // covers those.
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            out.kind = Primitive::Capsule;
            out.radius = capsule->getRadius();
            out.a = pose(-axis);
            out.b = pose(axis);
            return true;
        }
        default:
            return false;
    }
}

// The squared distance between segments p1-q1 and p2-q2 (the closest points of two segments).
btScalar SegmentSegment2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    // Segments with a squared length at or below this count as points, which keeps a and e from
    // being divided by when they are near zero.
    const btScalar tiny = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= tiny && e <= tiny) return r.length2();
    if (a <= tiny) {
        t = std::clamp<btScalar>(f / e, 0, 1);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= tiny) {
            s = std::clamp<btScalar>(-c / a, 0, 1);
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and the clamping of
            // t corrects it. For (0,0,0)-(2,0,0) and (1,1,0)-(3,1,0), t comes out as -0.5, is set
            // to 0, and s becomes 0.5: squared distance 1.
            s = denom > tiny ? std::clamp<btScalar>((b * f - c * e) / denom, 0, 1) : 0;
            t = (b * s + f) / e;
            // Once t is moved to an end, the earlier s no longer fits it and is found again for
            // that end point.
            if (t < 0) {
                t = 0;
                s = std::clamp<btScalar>(-c / a, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = std::clamp<btScalar>((b - c) / a, 0, 1);
            }
        }
    }
    return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

// Two boxes by their separating axes: the six face normals and the nine edge crossings.
bool BoxesOverlap(const Primitive& x, const Primitive& y) {
    const btMatrix3x3& ra = x.pose.getBasis();
    const btMatrix3x3& rb = y.pose.getBasis();
    // y's axes in x's frame, and the centre offset in x's frame.
    const btMatrix3x3 r = ra.transposeTimes(rb);
    const btVector3 t = ra.transpose() * (y.pose.getOrigin() - x.pose.getOrigin());
    btScalar absR[3][3];
    // The small addition matters when two edges are nearly parallel: their cross product is then
    // almost zero, and rounding alone could look like a separation.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
    const btVector3& a = x.half;
    const btVector3& b = y.half;
    // Face normals of x: with half extents of 1 and aligned axes, centres 3 apart exceed 1 + 1 and
    // are separate. Exact touching does not separate, as the comparison is strict.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > a[i] + b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2]) return false;
    for (int j = 0; j < 3; ++j)
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j] + b[j])
            return false;
    // The axis is x's axis i crossed with y's axis j. It is not normalised, since its length
    // scales both sides of the comparison alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra2 = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const btScalar rb2 = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra2 + rb2) return false;
        }
    }
    return true;
}

// Needs both primitives filled by Describe. Touching counts as overlap in every branch.
bool Overlap(const Primitive& x, const Primitive& y) {
    if (x.kind == Primitive::Box && y.kind == Primitive::Box) return BoxesOverlap(x, y);
    if (x.kind == Primitive::Box || y.kind == Primitive::Box) {
        const Primitive& box = x.kind == Primitive::Box ? x : y;
        const Primitive& round = x.kind == Primitive::Box ? y : x;
        // In the box's own frame the box is axis-aligned and centred on the origin, so its half
        // extents describe it fully.
        const btVector3 p = box.pose.invXform(round.a), q = box.pose.invXform(round.b);
        return SegmentBoxDistance2(p, q, box.half) <= round.radius * round.radius;
    }
    const btScalar reach = x.radius + y.radius;
    return SegmentSegment2(x.a, x.b, y.a, y.b) <= reach * reach;
}

}  // namespace

// The return value says whether the test applies, not whether the shapes touch. On false, overlap
// is left unwritten and the caller needs another way to decide.
bool PrimitivesOverlap(const btCollisionShape* a, const btTransform& poseA, const btCollisionShape* b, const btTransform& poseB,
                       bool& overlap) {
    Primitive x, y;
    if (!Describe(a, poseA, x) || !Describe(b, poseB, y)) return false;
    overlap = Overlap(x, y);
    return true;
}

// Gap is the distance from the surface, negative inside a round shape: a point 2 from the centre
// of a sphere of radius 0.5 gives 1.5, the centre itself -0.5. False leaves gap unwritten.
bool GapToPoint(const btCollisionShape* shape, const btTransform& pose, const btVector3& point, btScalar& gap) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet rounds a box's edges by its margin: the inner box grown by the margin.
            auto* box = static_cast<const btBoxShape*>(shape);
            const btVector3 local = pose.invXform(point);
            // The point is passed as a segment of no length. With half extents 0.5 and margin
            // 0.04, a point 1 from the centre along a face normal is 0.54 from the inner box, so
            // the gap is 0.5.
            gap = std::sqrt(SegmentBoxDistance2(local, local, box->getHalfExtentsWithoutMargin())) - box->getMargin();
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE: {
            Primitive round;
            // The result can be ignored because Describe accepts both of these types.
            Describe(shape, pose, round);
            gap = std::sqrt(SegmentSegment2(point, point, round.a, round.b)) - round.radius;
            return true;
        }
        default:
            return false;
    }
}

// Must list the same types as Describe, so that a true here means PrimitivesOverlap and GapToPoint
// can handle the shape.
bool IsPrimitive(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

}  // namespace platform::physics_detail
