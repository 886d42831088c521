// The animator's limb-target pass and the solvers it uses.
#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/anim/IKSolver.h"
#include "platform/core/Log.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
// The cross with up vanishes when v runs along up, so right is tried instead. The input must not
// be zero, since both products would then be zero; the solver below passes a unit direction.
Vector3 AnyPerpendicular(const Vector3& v) {
    Vector3 p = Vector3::Cross(v, Vector3::up());
    if (p.sqrMagnitude() < 1e-8f) p = Vector3::Cross(v, Vector3::right());
    return p.normalized();
}
// The turn goes on the left, so it acts about world axes and is added to the rotation the pose
// already gave the bone.
void RotateWorld(Transform* t, const Quaternion& q) { t->set_rotation(q * t->rotation()); }
}  // namespace

// Finds where the middle joint must lie by the law of cosines, then turns the upper bone to put it
// there and the lower bone to bring the end onto the goal. Only rotations are written, so bone
// lengths stay as they are. The end bone is carried along and its own rotation is left to the
// caller.
void SolveTwoBoneIK(Transform* upper, Transform* lower, Transform* end, const Vector3& goal, float weight,
                    const Vector3& hint, float hintWeight) {
    if (!upper || !lower || !end || weight <= 0.0f) return;
    weight = std::min(weight, 1.0f);
    Vector3 a = upper->position(), b = lower->position(), c = end->position();
    // The weight moves the target, not the resulting rotations: at 0.5 the limb is solved fully
    // for a point halfway between the current end and the goal.
    Vector3 target = Vector3::Lerp(c, goal, weight);
    float lab = (b - a).magnitude(), lbc = (c - b).magnitude();
    // Bones without length would give a zero divisor below and no direction to turn from.
    if (lab < 1e-6f || lbc < 1e-6f) return;
    Vector3 at = target - a;
    float dist = at.magnitude();
    if (dist < 1e-6f) return;
    Vector3 dir = at / dist;
    // The bend side: the elbow's current offset from the shoulder-hand line, or the hint's.
    Vector3 bend = (b - a) - dir * Vector3::Dot(b - a, dir);
    if (hintWeight > 0.0f) {
        // Only the part of the hint across the line to the target can choose a side. A hint lying
        // on that line says nothing and the current bend is kept.
        Vector3 h = (hint - a) - dir * Vector3::Dot(hint - a, dir);
        if (h.sqrMagnitude() > 1e-10f) {
            // A straight limb has no bend of its own to blend from, so it takes the hint's side
            // whole, however small the hint weight.
            Vector3 cur = bend.sqrMagnitude() > 1e-10f ? bend.normalized() : h.normalized();
            bend = Vector3::Lerp(cur, h.normalized(), std::min(hintWeight, 1.0f));
        }
    }
    bend = bend.sqrMagnitude() > 1e-10f ? bend.normalized() : AnyPerpendicular(dir);
    // Out of reach: the limb lies straight along the line to the goal.
    float reach = std::clamp(dist, std::fabs(lab - lbc) + 1e-5f, lab + lbc);
    // With bones of 3 and 4 and a reach of 5, cosA is (9 + 25 - 16) / 30 = 0.6 and sinA is 0.8.
    // The elbow then lies 1.8 along the line and 2.4 to the side, which is 4 from the end as
    // required. The clamp keeps rounding from pushing the cosine outside its range.
    float cosA = std::clamp((lab * lab + reach * reach - lbc * lbc) / (2.0f * lab * reach), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    Vector3 elbow = a + dir * (lab * cosA) + bend * (lab * sinA);
    RotateWorld(upper, Quaternion::FromToRotation(b - a, elbow - a));
    // Read again because turning the upper bone has moved both joints; the earlier b and c no
    // longer hold.
    Vector3 nb = lower->position(), nc = end->position();
    Vector3 wantEnd = a + dir * reach;
    RotateWorld(lower, Quaternion::FromToRotation(nc - nb, wantEnd - nb));
}

// Walks the chain in order, and each bone turns by its share of the angle still left, not of the
// first one. Ignoring the shift of the face, 100 degrees with shares 0.4 and 0.6 gives turns of 40
// and 36. The turns together may not exceed maxAngle: with a limit of 50 the second would be cut
// to 10.
void SolveLookAt(const LookAtChain& chain, Transform* face, const Vector3& faceForwardLocal, const Vector3& target,
                 float maxAngle) {
    if (!face) return;
    float budget = maxAngle;
    // The face's world pose is followed through each turn instead of being read again up its chain:
    // a turn of a bone about its own place turns the face below it about that place too.
    Quaternion faceRotation = face->rotation();
    Vector3 facePosition = face->position();
    for (int i = 0; i < 4; ++i) {
        Transform* bone = chain.bones[i];
        float share = std::clamp(chain.shares[i], 0.0f, 1.0f);
        if (!bone || share <= 0.0f || budget <= 0.0f) continue;
        Vector3 forward = faceRotation * faceForwardLocal;
        Vector3 to = target - facePosition;
        // A target at the face itself gives no direction; turns already made by earlier bones
        // stay.
        if (to.sqrMagnitude() < 1e-10f) return;
        Quaternion turn = Quaternion::FromToRotation(forward, to);
        float angle;
        Vector3 axis;
        turn.ToAngleAxis(angle, axis);
        // Takes the short way round: 350 degrees about the axis becomes -10.
        if (angle > 180.0f) angle -= 360.0f;
        float step = std::clamp(angle * share, -budget, budget);
        budget -= std::fabs(step);
        if (std::fabs(step) > 1e-4f) {
            const Quaternion q = Quaternion::AngleAxis(step, axis);
            const Vector3 pivot = bone->position();
            RotateWorld(bone, q);
            // A bone that does not carry the face leaves the followed pose unchanged, though its
            // turn has still used up budget.
            if (face->IsChildOf(bone)) {
                facePosition = pivot + q * (facePosition - pivot);
                faceRotation = q * faceRotation;
            }
        }
    }
}

// ---- animator side ----

namespace {
// Values past the last goal, and negative ones through the unsigned cast, fall on slot 3, so the
// arrays are not indexed beyond their end. The enum order must match the rows of kLimbs.
size_t GoalIndex(IKGoal g) { return std::min<size_t>(static_cast<size_t>(g), 3); }
size_t HintIndex(IKHint h) { return std::min<size_t>(static_cast<size_t>(h), 3); }
// The bones of each goal's limb: upper, lower, end.
constexpr HumanBone kLimbs[4][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};
}  // namespace

void Animator::SetIKPosition(IKGoal goal, const Vector3& position) { ikGoals_[GoalIndex(goal)].position = position; }
void Animator::SetIKRotation(IKGoal goal, const Quaternion& rotation) { ikGoals_[GoalIndex(goal)].rotation = rotation; }
void Animator::SetIKPositionWeight(IKGoal goal, float weight) {
    ikGoals_[GoalIndex(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(IKGoal goal, float weight) {
    ikGoals_[GoalIndex(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
// Without a position weight the answer is the bone's present place, even if a position has been
// set. As IKPass clears the weights first, a callback can read the animated hand or foot here
// before it sets a weight.
Vector3 Animator::GetIKPosition(IKGoal goal) const {
    const GoalTarget& g = ikGoals_[GoalIndex(goal)];
    if (g.positionWeight > 0.0f) return g.position;
    Transform* end = GetBoneTransform(kLimbs[GoalIndex(goal)][2]);
    return end ? end->position() : g.position;
}
Quaternion Animator::GetIKRotation(IKGoal goal) const {
    const GoalTarget& g = ikGoals_[GoalIndex(goal)];
    if (g.rotationWeight > 0.0f) return g.rotation;
    Transform* end = GetBoneTransform(kLimbs[GoalIndex(goal)][2]);
    return end ? end->rotation() : g.rotation;
}
float Animator::GetIKPositionWeight(IKGoal goal) const { return ikGoals_[GoalIndex(goal)].positionWeight; }
float Animator::GetIKRotationWeight(IKGoal goal) const { return ikGoals_[GoalIndex(goal)].rotationWeight; }
void Animator::SetIKHintPosition(IKHint hint, const Vector3& position) { ikHints_[HintIndex(hint)].position = position; }
void Animator::SetIKHintPositionWeight(IKHint hint, float weight) {
    ikHints_[HintIndex(hint)].weight = std::clamp(weight, 0.0f, 1.0f);
}
Vector3 Animator::GetIKHintPosition(IKHint hint) const { return ikHints_[HintIndex(hint)].position; }
float Animator::GetIKHintPositionWeight(IKHint hint) const { return ikHints_[HintIndex(hint)].weight; }
void Animator::SetLookAtPosition(const Vector3& position) { lookAt_.position = position; }
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
    lookAt_.weight = std::clamp(weight, 0.0f, 1.0f);
    lookAt_.body = std::clamp(bodyWeight, 0.0f, 1.0f);
    lookAt_.head = std::clamp(headWeight, 0.0f, 1.0f);
    lookAt_.eyes = std::clamp(eyesWeight, 0.0f, 1.0f);
    lookAt_.clamp = std::clamp(clampWeight, 0.0f, 1.0f);
}

bool Animator::GetCurrentStateIKOnFeet(int layer) const {
    const CompiledLayer* L = Layer(layer);
    if (!L || static_cast<size_t>(layer) >= layers_.size()) return false;
    // During a transition this is the state being left, not the one being entered; a negative
    // index means no state.
    int s = layers_[static_cast<size_t>(layer)].current.state;
    return s >= 0 && L->states[static_cast<size_t>(s)].state->iKOnFeet;
}

// Each layer with the pass enabled gets its own round of clearing weights, running callbacks and
// solving, so a later layer starts from the pose the earlier one left. Only weights are cleared;
// positions and rotations keep their last values.
void Animator::IKPass() {
    for (size_t li = 0; li < layers_.size(); ++li) {
        if (!controller_->layers[li].iKPass) continue;
        // Goals hold only for the pass that set them: a callback that stops setting them lets go.
        for (GoalTarget& g : ikGoals_) g.positionWeight = g.rotationWeight = 0.0f;
        for (HintTarget& h : ikHints_) h.weight = 0.0f;
        lookAt_.weight = 0.0f;
        GameObject* go = gameObject();
        for (int i = 0; i < go->componentCount(); ++i) {
            Component* c = go->GetComponentAtIndex(i);
            if (!c || !c->IsGameBehaviour()) continue;
            auto* gb = static_cast<GameBehaviour*>(c);
            if (!gb->isActiveAndEnabled()) continue;
            // A behaviour that throws is logged and the others still run. Goals it set before
            // throwing remain in force for this solve.
            try {
                gb->OnAnimatorIK(static_cast<int>(li));
            } catch (const std::exception& e) {
                Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
            }
        }
        // Solved once all behaviours have run, so when two set the same goal the later component
        // wins.
        SolveIK();
    }
}

// The look-at comes before the limbs because turning the spine and chest also moves the arms;
// solved the other way round, the hands would be pulled off their goals.
void Animator::SolveIK() {
    if (!isHuman()) return;
    if (lookAt_.weight > 0.0f) {
        LookAtChain chain;
        // The overall weight scales each part: with 0.5 overall and 0.5 for the body, body is
        // 0.25, giving the spine a share of 0.1 and the chest 0.15.
        float body = lookAt_.weight * lookAt_.body, head = lookAt_.weight * lookAt_.head;
        chain.bones[0] = GetBoneTransform(HumanBone::Spine);
        chain.shares[0] = body * 0.4f;
        chain.bones[1] = GetBoneTransform(HumanBone::Chest);
        chain.shares[1] = body * 0.6f;
        chain.bones[2] = GetBoneTransform(HumanBone::Neck);
        chain.shares[2] = head * 0.4f;
        chain.bones[3] = GetBoneTransform(HumanBone::Head);
        // The head comes last and takes its full weight, so at weight 1 it closes whatever angle
        // the bones before it left, as far as the budget allows.
        chain.shares[3] = head;
        // Clamp 0 leaves the turn free, 1 forbids it.
        float maxAngle = 180.0f * (1.0f - lookAt_.clamp);
        SolveLookAt(chain, GetBoneTransform(HumanBone::Head), headForwardLocal_, lookAt_.position, maxAngle);
        if (lookAt_.eyes > 0.0f)
            for (HumanBone eye : {HumanBone::LeftEye, HumanBone::RightEye})
                if (Transform* e = GetBoneTransform(eye)) {
                    // Each eye is a chain of its own with a fresh maxAngle, so what the spine,
                    // neck and head have used does not reduce it.
                    LookAtChain one;
                    one.bones[0] = e;
                    one.shares[0] = lookAt_.weight * lookAt_.eyes;
                    SolveLookAt(one, e, Quaternion::Inverse(e->rotation()) * transform()->forward(), lookAt_.position, maxAngle);
                }
    }
    // Indexed by goal, in the same order as the rows of kLimbs: feet take the knee hints, hands
    // the elbow hints.
    static constexpr IKHint kHintOf[4] = {IKHint::LeftKnee, IKHint::RightKnee, IKHint::LeftElbow,
                                                IKHint::RightElbow};
    for (size_t g = 0; g < 4; ++g) {
        const GoalTarget& goal = ikGoals_[g];
        if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
        Transform* upper = GetBoneTransform(kLimbs[g][0]);
        Transform* lower = GetBoneTransform(kLimbs[g][1]);
        Transform* end = GetBoneTransform(kLimbs[g][2]);
        // Without all three bones even a goal with only a rotation weight is skipped.
        if (!upper || !lower || !end) continue;
        const HintTarget& hint = ikHints_[HintIndex(kHintOf[g])];
        if (goal.positionWeight > 0.0f) SolveTwoBoneIK(upper, lower, end, goal.position, goal.positionWeight, hint.position, hint.weight);
        // Done after the position solve, because bending the limb swings the end bone with it and
        // would spoil a rotation set earlier.
        if (goal.rotationWeight > 0.0f) end->set_rotation(Quaternion::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
    }
}

}  // namespace platform
