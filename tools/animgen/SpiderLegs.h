#pragma once
// The spider mech's six legs: where each hip sits on the hull and where its foot rests on the
// ground. The city generator builds the legs from this table and the animation generator bakes the
// walk from it, so both read one list. Bones by path under the mech's root: "Rig/Body" (the hull,
// moved up and down), "Rig/Body/<leg>" (the hip: the thigh's yaw and elevation) and
// "Rig/Body/<leg>/Knee" (the shin's bend). A thigh runs along its hip's +z, a shin along its knee's +z.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace spider {

struct Leg {
    const char* name;
    float hip[2];   // x, z on the hull, at the hull's height
    float foot[2];  // x, z of the resting foot on the ground, in the mech's frame
    int group;      // the tripod it steps with (0 or 1)
};

// Three legs a side, front ones reaching forward and back ones back; the two tripods step in turn.
constexpr std::array<Leg, 6> kLegs{{
    {"LegL1", {-1.15f, 1.1f}, {-2.7f, 2.9f}, 0},
    {"LegL2", {-1.25f, 0.0f}, {-3.3f, 0.0f}, 1},
    {"LegL3", {-1.15f, -1.1f}, {-2.7f, -2.9f}, 0},
    {"LegR1", {1.15f, 1.1f}, {2.7f, 2.9f}, 1},
    {"LegR2", {1.25f, 0.0f}, {3.3f, 0.0f}, 0},
    {"LegR3", {1.15f, -1.1f}, {2.7f, -2.9f}, 1},
}};

constexpr float kThigh = 1.6f;       // hip to knee
constexpr float kShin = 2.3f;        // knee to the sole
constexpr float kStandHeight = 1.7f; // the hull's height walking
constexpr float kParkedHeight = 0.7f;

constexpr const char* kController = "MechSpider";

// The hip's and knee's turns that put a foot (in the mech's frame) where a pose wants it with the
// hull at `height`: the thigh yaws towards the foot and rises, the knee bends the shin down to it
// (a knee-up two-bone reach in that upright plane).
inline void LegTurns(const Leg& leg, float height, const platform::Vector3& foot, platform::Quaternion& hip, platform::Quaternion& knee) {
    constexpr float kPi = 3.14159265f, kDeg = 180.0f / kPi;
    const float a = kThigh, b = kShin;
    const float dx = foot.x - leg.hip[0], dz = foot.z - leg.hip[1];
    const float r = std::sqrt(dx * dx + dz * dz), v = foot.y - height;
    const float d = std::clamp(std::sqrt(r * r + v * v), std::fabs(a - b) + 0.01f, a + b - 0.01f);
    const float rise = std::atan2(v, r) + std::acos(std::clamp((a * a + d * d - b * b) / (2.0f * a * d), -1.0f, 1.0f));
    const float bend = kPi - std::acos(std::clamp((a * a + b * b - d * d) / (2.0f * a * b), -1.0f, 1.0f));
    hip = platform::Quaternion::Euler(-rise * kDeg, std::atan2(dx, dz) * kDeg, 0.0f);
    knee = platform::Quaternion::Euler(bend * kDeg, 0.0f, 0.0f);
}

// A resting foot on the ground.
inline platform::Vector3 RestingFoot(const Leg& leg) { return platform::Vector3(leg.foot[0], 0.0f, leg.foot[1]); }

}  // namespace spider
