// Where a segment crosses the face planes of a box round the origin: between two such places the
// squared distance from the segment to the box is one quadratic, so callers minimise it piece by piece.
#pragma once

#include <LinearMath/btVector3.h>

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

}  // namespace platform::physics_detail
