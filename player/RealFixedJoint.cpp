/*
 * Poses a two-bone arm after animation has run. Start builds a parent and child helper pair and
 * measures the bones; LateUpdate then aims the upper arm at the target, swings it off that line by
 * the shoulder angle, aims the forearm, and blends both results with the rotations saved on entry.
 * Aim works through the shared helpers, so Start has to run first.
 */
#include "player/RealFixedJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"

namespace Game::GlobalComponent {

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
}

void RealFixedJoint::Start() {
    platform::GameObject* start = platform::GameObject::Create("JointStart");
    platform::GameObject* end = platform::GameObject::Create("JointEnd");
    end->transform()->SetParent(start->transform(), false);
    armIK = start->transform();
    armRotation = end->transform();
    // Lengths are taken once, from the pose at Start; a missing bone leaves its length at zero.
    if (Forearm) upperArmLength = Vector3::Distance(transform()->position(), Forearm->position());
    if (Forearm && Hand) forearmLength = Vector3::Distance(Forearm->position(), Hand->position());
    armLength = upperArmLength + forearmLength;
}

void RealFixedJoint::Aim(Transform* bone, const Vector3& child, const Vector3& point) {
    // The helper pair holds the bone's pose while its parent turns from the child towards the point.
    armIK->set_position(bone->position());
    armIK->LookAt(child);
    armRotation->set_rotation(bone->rotation());
    armIK->LookAt(point);
    bone->set_rotation(armRotation->rotation());
}

void RealFixedJoint::LateUpdate() {
    if (!Forearm || !Hand || !Target || !RooTransform || !armIK || !armRotation) return;
    Transform* upper = transform();
    const Quaternion upperBefore = upper->rotation(), foreBefore = Forearm->rotation(), rootBefore = RooTransform->rotation();
    RooTransform->set_rotation(Quaternion::identity());
    RooTransform->set_eulerAngles(OfsetRotation);

    const Vector3 target = Target->position();
    Aim(upper, Forearm->position(), target);
    // A target out of reach counts as 0.1 short of full stretch, so the elbow stays slightly bent.
    const float d = std::min(Vector3::Distance(upper->position(), target), armLength - 0.1f);
    const float u = upperArmLength, f = forearmLength;
    // Law of cosines at the shoulder: lengths 3 and 4 with the target 5 away give 18 / 10 / 3 =
    // 0.6, about 53.1 degrees.
    lastShoulderAngle = std::acos((u * u - f * f + d * d) / (2.0f * d) / u) * kRadToDeg;
    // Closer than the arm can fold: the arm only turns towards the target this frame.
    if (std::isnan(lastShoulderAngle)) return;

    upper->RotateAround(upper->position(), upper->forward(), -lastShoulderAngle);
    Aim(Forearm.get(), Hand->position(), target);
    const Vector3 line = target - upper->position();
    if (line.sqrMagnitude() > 0.0f) upper->RotateAround(upper->position(), line.normalized(), elbowAngle);
    Transition = std::clamp(Transition, 0.0f, 1.0f);
    const Quaternion upperSolved = upper->rotation(), foreSolved = Forearm->rotation();
    // Transition 0 keeps the animated rotation and 1 the solved one; both solved rotations were
    // read before this write.
    upper->set_rotation(Quaternion::Slerp(upperBefore, upperSolved, Transition));
    Forearm->set_rotation(Quaternion::Slerp(foreBefore, foreSolved, Transition));
    Forearm->set_localEulerAngles(Forearm->localEulerAngles() + ForearmOfsetRotation);
    upper->set_localEulerAngles(upper->localEulerAngles() + HandOfsetRotation);
    RooTransform->set_rotation(rootBefore);
}

}  // namespace Game::GlobalComponent
