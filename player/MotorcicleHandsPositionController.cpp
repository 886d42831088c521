/*
 * Bends the rider's arms and torso to match the handlebar. Each LateUpdate turns the bar's angle
 * into a signed amount: its sign picks the left or right pose and its size sets the blend away
 * from the middle pose. Those poses come from Record, which reads the bones, while Pose puts a
 * recorded pose back on them. Both work on the same bone handlers, so SetArms must supply the arm
 * bones before either can affect the arms.
 */
#include "player/MotorcicleHandsPositionController.h"

#include <algorithm>
#include <cmath>

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace {

float Normalised360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

Vector3 Normalised360(const Vector3& e) { return Vector3(Normalised360(e.x), Normalised360(e.y), Normalised360(e.z)); }

}  // namespace

// Builds the rotation on first use. Assigning to the rotation field directly would leave an old
// cached value in place; Store clears the flag so that the next call rebuilds it.
const Quaternion& MotorcicleHandsPositionController::BoneState::QRotation() {
    if (!rotInit) {
        _QRotation = Quaternion::Euler(rotation);
        rotInit = true;
    }
    return _QRotation;
}

void MotorcicleHandsPositionController::BoneState::Store(const Vector3& euler) {
    rotation = euler;
    rotInit = false;
}

float MotorcicleHandsPositionController::SteeringAmount() const {
    // A missing bar or a zero lock angle reads as centred, which also avoids dividing by zero.
    if (!SteeringWheel || MaxSteeringAngle == 0.0f) return 0.0f;
    const float s = Normalised360(SteeringWheel->localEulerAngles().z);
    // With a centre of 180 and a lock of 40, a bar at 200 gives 0.5, and one at 130 gives -1.25,
    // held at -1.
    return std::clamp((s - ZeroSteeringAngle) / MaxSteeringAngle, -1.0f, 1.0f);
}

void MotorcicleHandsPositionController::LateUpdate() {
    const float a = SteeringAmount();
    const float k = std::abs(a);
    for (BoneHandler* b : {&LeftArm.Upperarm, &LeftArm.Forearm, &RightArm.Upperarm, &RightArm.Forearm}) {
        // curState is a copy, so the recorded poses stay untouched. At exactly 0 the right pose is
        // picked, but a weight of 0 still yields the middle; -0.25 goes a quarter of the way to
        // the left pose.
        b->curState = a < 0.0f ? b->TurnLeftState : b->TurnRightState;
        if (b->bone) b->bone->set_localRotation(Quaternion::Slerp(b->MiddleState.QRotation(), b->curState.QRotation(), k));
    }
    // An all-zero middle spine pose counts as not recorded, and the spine and chest are then left
    // to the animation. Both lean towards a single max pose, whichever way the bar turns.
    if (spine.zeroSpinePosition.sqrMagnitude() >= 1e-10f) {
        if (spine.spineTransform)
            spine.spineTransform->set_localRotation(
                Quaternion::Slerp(Quaternion::Euler(spine.zeroSpinePosition), Quaternion::Euler(spine.maxSpinePosition), k));
        if (spine.chestTransform)
            spine.chestTransform->set_localRotation(
                Quaternion::Slerp(Quaternion::Euler(spine.zeroChestPosition), Quaternion::Euler(spine.maxChestPosition), k));
    }
}

void MotorcicleHandsPositionController::SetArms(Transform* leftUpper, Transform* leftFore, Transform* rightUpper,
                                                Transform* rightFore) {
    LeftArm.Upperarm.bone = leftUpper;
    LeftArm.Forearm.bone = leftFore;
    RightArm.Upperarm.bone = rightUpper;
    RightArm.Forearm.bone = rightFore;
}

void MotorcicleHandsPositionController::Record(Side side) {
    for (BoneHandler* b : {&LeftArm.Upperarm, &LeftArm.Forearm, &RightArm.Upperarm, &RightArm.Forearm}) {
        // An unassigned bone is skipped and keeps whatever was recorded for it before.
        if (!b->bone) continue;
        const Vector3 e = Normalised360(b->bone->localEulerAngles());
        (side == Side::Left ? b->TurnLeftState : side == Side::Right ? b->TurnRightState : b->MiddleState).Store(e);
    }
    // Left and right share the max slots, so recording one side replaces the spine and chest pose
    // saved from the other.
    Vector3& spineTo = side == Side::Middle ? spine.zeroSpinePosition : spine.maxSpinePosition;
    Vector3& chestTo = side == Side::Middle ? spine.zeroChestPosition : spine.maxChestPosition;
    if (spine.spineTransform) spineTo = spine.spineTransform->localEulerAngles();
    if (spine.chestTransform) chestTo = spine.chestTransform->localEulerAngles();
}

// The counterpart of Record, used to view or adjust a saved pose. Unlike LateUpdate it applies the
// spine and chest angles even when they are zero.
void MotorcicleHandsPositionController::Pose(Side side) {
    for (BoneHandler* b : {&LeftArm.Upperarm, &LeftArm.Forearm, &RightArm.Upperarm, &RightArm.Forearm}) {
        if (!b->bone) continue;
        BoneState& s = side == Side::Left ? b->TurnLeftState : side == Side::Right ? b->TurnRightState : b->MiddleState;
        b->bone->set_localRotation(s.QRotation());
    }
    if (SteeringWheel) {
        Vector3 e = SteeringWheel->localEulerAngles();
        // Sets the angle that SteeringAmount reads back as this pose: with a centre of 180 and a
        // lock of 40, right is 220 and left is 140.
        e.z = ZeroSteeringAngle + (side == Side::Right ? MaxSteeringAngle : side == Side::Left ? -MaxSteeringAngle : 0.0f);
        SteeringWheel->set_localEulerAngles(e);
    }
    const bool middle = side == Side::Middle;
    if (spine.spineTransform) spine.spineTransform->set_localEulerAngles(middle ? spine.zeroSpinePosition : spine.maxSpinePosition);
    if (spine.chestTransform) spine.chestTransform->set_localEulerAngles(middle ? spine.zeroChestPosition : spine.maxChestPosition);
}

void MotorcicleHandsPositionController::SetMiddlePosition() { Record(Side::Middle); }
void MotorcicleHandsPositionController::SetRightPosition() { Record(Side::Right); }
void MotorcicleHandsPositionController::SetLeftPosition() { Record(Side::Left); }
void MotorcicleHandsPositionController::SetCharacterMiddlePosition() { Pose(Side::Middle); }
void MotorcicleHandsPositionController::SetCharacterRightPosition() { Pose(Side::Right); }
void MotorcicleHandsPositionController::SetCharacterLeftPosition() { Pose(Side::Left); }
