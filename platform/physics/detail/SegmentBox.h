// The nearest place of a segment to a box round the origin. Between two places where the segment
// crosses a face's plane the squared distance to the box is one quadratic, so it is minimised
// exactly piece by piece.
#pragma once

#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::physics_detail {

// The segment is p + d t for t in [0, 1], the box has half extents `h`. Fills `cuts` with 0, every
// crossing strictly inside, and 1, in increasing order, and gives their count (2 to 8).
inline int SegmentPlaneCuts(const btVector3& p, const btVector3& d, const btVector3& h, btScalar (&cuts)[8]) {
    int n = 0;
    cuts[n++] = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) continue;
        for (btScalar plane : {-h[axis], h[axis]}) {
            const btScalar t = (plane - p[axis]) / d[axis];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    // At most eight: sorted in place.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    return n;
}

// The squared distance from the segment p-q to the box of half extents `h` round the origin, and,
// when `kPlace`, in `t` the place along p + (q - p) t where it is least: the first such place when
// the segment stays outside, one where it is inside when it reaches in (the answer is then 0).
template <bool kPlace>
inline btScalar SegmentBoxSearch(const btVector3& p, const btVector3& q, const btVector3& h, btScalar& t) {
    const btVector3 d = q - p;
    auto at = [&](btScalar s) {
        btScalar sum = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const btScalar x = p[axis] + d[axis] * s;
            const btScalar over = x < -h[axis] ? x + h[axis] : x > h[axis] ? x - h[axis] : 0;
            sum += over * over;
        }
        return sum;
    };
    // The ends first: one inside the box settles it. Every value is a sum of squares, so the
    // answer is 0 as soon as one is.
    if constexpr (kPlace) t = 0;
    btScalar best = at(0);
    if (best <= 0) return 0;
    // A point (a sphere's centre) is its own nearest place.
    if (d.x() == 0 && d.y() == 0 && d.z() == 0) return best;
    const btScalar end = at(1);
    if (end <= 0) {
        if constexpr (kPlace) t = 1;
        return 0;
    }
    btScalar cuts[8];
    const int n = SegmentPlaneCuts(p, d, h, cuts);
    // The candidates in order along the segment, a later one taken only when strictly nearer; the
    // pieces share their ends, and the far end was measured already.
    auto consider = [&](btScalar s, btScalar v) {
        if constexpr (kPlace) {
            if (v < best) best = v, t = s;
        } else {
            best = std::min(best, v);
        }
    };
    for (int i = 0; i + 1 < n; ++i) {
        const btScalar lo = cuts[i], hi = cuts[i + 1], mid = (lo + hi) * 0.5f;
        if (i > 0) consider(lo, at(lo));
        // Within the piece each axis stays below, inside or above its slab.
        btScalar num = 0, den = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const btScalar x = p[axis] + d[axis] * mid;
            const btScalar bound = x < -h[axis] ? -h[axis] : x > h[axis] ? h[axis] : x;
            if (bound == x) continue;
            num += (bound - p[axis]) * d[axis];
            den += d[axis] * d[axis];
        }
        const btScalar inner = den > 0 ? std::clamp(num / den, lo, hi) : mid;
        consider(inner, at(inner));
        if (best <= 0) return 0;
    }
    consider(1, end);
    return best;
}

// The capsule contacts need the place; the trigger tests want only the distance and skip keeping it.
inline btScalar SegmentBoxNearest(const btVector3& p, const btVector3& q, const btVector3& h, btScalar& t) {
    return SegmentBoxSearch<true>(p, q, h, t);
}
inline btScalar SegmentBoxDistance2(const btVector3& p, const btVector3& q, const btVector3& h) {
    btScalar unused;
    return SegmentBoxSearch<false>(p, q, h, unused);
}

}  // namespace platform::physics_detail
