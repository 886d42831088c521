#pragma once
// Limb solvers on scene transforms (world space), used by the animator's IK pass.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class Transform;

// Turns `upper` and `lower` so that `end` reaches `target` (blended in by `weight`), bending in the
// plane towards `hint` when hintWeight > 0, else in the limb's current plane. A target out of reach
// straightens the limb towards it.
void SolveTwoBoneIK(Transform* upper, Transform* lower, Transform* end, const Vector3& target, float weight,
                    const Vector3& hint, float hintWeight);

// Turns the chain (lowest first, any may be null) so that `faceDirection` of the last bone points at
// `target`; each bone takes its share of what is left. `maxAngle` (degrees) limits the total turn.
struct LookAtChain {
    Transform* bones[4] = {nullptr, nullptr, nullptr, nullptr};
    float shares[4] = {0, 0, 0, 0};
};
void SolveLookAt(const LookAtChain& chain, Transform* face, const Vector3& faceForwardLocal, const Vector3& target,
                 float maxAngle);

}  // namespace platform
