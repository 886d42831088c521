#pragma once
// The motorbike rider's three handlebar poses (turned full left, straight, turned full right): the
// arms reach the grips wherever the turned bar puts them. The animation generator bakes the ride
// clip from the straight pose and the city generator records all three into the motorbike's hands
// component and builds the handlebar from the same geometry, so hands and grips meet.
// Positions are local to the motorbike (y up, z forward, x right); the rig's bones rest along the
// T-pose with identity rotations, as the humanoid rig is built.
#include <algorithm>
#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace motorbike_rider {

using platform::Quaternion;
using platform::Vector3;

// The handlebar turns about the steering head's axis, raked back like the forks.
constexpr float kRake = 25.0f;                   // degrees from the vertical
inline const Vector3 kHelmPivot{0.0f, 1.0f, 0.47f};
constexpr float kHelmAngle = 22.0f;  // full lock, degrees
constexpr float kGripX = 0.3f;  // half the bar's width
// A tall cross bar on a riser, back towards the rider: his arms reach it with the elbows bent.
inline const Vector3 kBarCentre{0.0f, 1.22f, 0.36f};
// Where the rider's root stands on the bike (the seat point) and the ride pose's hips drop.
inline const Vector3 kSeat{0.0f, 0.42f, -0.15f};
inline const Vector3 kHipsDrop{0.0f, -0.3f, 0.0f};
// The ride pose's forward lean of spine and chest (local Euler x, degrees): straight, and at full
// lock, where the rider reaches a little further over the tank.
constexpr float kSpineLean = 16.0f, kChestLean = 12.0f, kUpperChestLean = 12.0f;
constexpr float kSpineLeanTurned = 20.0f, kChestLeanTurned = 15.0f;

// The rig's resting offsets along the arm chain (metres), as the humanoid rig is built.
inline const Vector3 kHips{0.0f, 1.0f, 0.0f};
inline const Vector3 kSpine{0.0f, 0.1f, 0.0f};
inline const Vector3 kChest{0.0f, 0.15f, 0.0f};
inline const Vector3 kUpperChest{0.0f, 0.15f, 0.0f};
constexpr float kShoulderX = 0.06f, kShoulderY = 0.12f, kUpperArmX = 0.12f;
constexpr float kUpperArmLength = 0.28f, kForearmLength = 0.25f;

// The steering axis, pointing up the steering head.
inline Vector3 SteeringAxis() {
    const float r = kRake * 3.14159265358979f / 180.0f;
    return Vector3(0.0f, std::cos(r), -std::sin(r));
}

// A grip's centre with the bar turned by `steer` degrees (positive turns right).
inline Vector3 Grip(bool left, float steer) {
    const Vector3 grip = kBarCentre + Vector3(left ? -kGripX : kGripX, 0.0f, 0.0f);
    return kHelmPivot + Quaternion::AngleAxis(steer, SteeringAxis()) * (grip - kHelmPivot);
}

struct ArmPose {
    Vector3 upper, fore;  // local Euler angles, degrees
};

struct RiderPose {
    ArmPose left, right;
    Vector3 spine, chest;  // local Euler angles, degrees
};

// The rider's pose with the bar turned by `steer` degrees: a two-bone reach from each shoulder to
// its grip, the elbows bent out and down.
inline RiderPose Solve(float steer) {
    RiderPose pose;
    const bool turned = steer != 0.0f;
    pose.spine = Vector3(turned ? kSpineLeanTurned : kSpineLean, 0.0f, 0.0f);
    pose.chest = Vector3(turned ? kChestLeanTurned : kChestLean, 0.0f, 0.0f);
    // Down the chain from the rider's root (at the seat) to the upper chest.
    const Quaternion spineRot = Quaternion::Euler(pose.spine);
    const Quaternion chestRot = spineRot * Quaternion::Euler(pose.chest);
    const Quaternion upperChestRot = chestRot * Quaternion::Euler(kUpperChestLean, 0.0f, 0.0f);
    const Vector3 spinePos = kSeat + kHips + kHipsDrop + kSpine;
    const Vector3 chestPos = spinePos + spineRot * kChest;
    const Vector3 upperChestPos = chestPos + chestRot * kUpperChest;
    for (bool left : {true, false}) {
        const float sx = left ? -1.0f : 1.0f;
        // The shoulder bone keeps its rest rotation, so its frame is the upper chest's.
        const Vector3 shoulder = upperChestPos + upperChestRot * Vector3(sx * kShoulderX, kShoulderY, 0.0f);
        const Vector3 joint = shoulder + upperChestRot * Vector3(sx * kUpperArmX, 0.0f, 0.0f);
        // The wrist stops short of the grip's centre: the hand closes round the bar beyond it.
        const Vector3 grip = Grip(left, steer);
        Vector3 toGrip = grip - joint;
        const Vector3 target = joint + toGrip.normalized() * (toGrip.magnitude() - 0.06f);
        toGrip = target - joint;
        const float reach = std::min(toGrip.magnitude(), kUpperArmLength + kForearmLength - 0.005f);
        const Vector3 u = toGrip.normalized();
        const float cosA = std::clamp((kUpperArmLength * kUpperArmLength + reach * reach - kForearmLength * kForearmLength) /
                                          (2.0f * kUpperArmLength * reach),
                                      -1.0f, 1.0f);
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        // The elbow goes out to the side and a little down, square to the reach.
        Vector3 pole = Vector3(sx, -0.6f, 0.0f) - u * Vector3::Dot(Vector3(sx, -0.6f, 0.0f), u);
        pole = pole.normalized();
        const Vector3 elbow = joint + (u * cosA + pole * sinA) * kUpperArmLength;
        const Vector3 rest(sx, 0.0f, 0.0f);
        const Quaternion upperLocal =
            Quaternion::FromToRotation(rest, (Quaternion::Inverse(upperChestRot) * (elbow - joint)).normalized());
        const Quaternion upperWorld = upperChestRot * upperLocal;
        const Quaternion foreLocal =
            Quaternion::FromToRotation(rest, (Quaternion::Inverse(upperWorld) * (joint + u * reach - elbow)).normalized());
        ArmPose& arm = left ? pose.left : pose.right;
        arm.upper = upperLocal.eulerAngles();
        arm.fore = foreLocal.eulerAngles();
    }
    return pose;
}

}  // namespace motorbike_rider
