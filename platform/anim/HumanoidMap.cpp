/*
 * Holds the name side of the humanoid bone map: enum value to name, name to enum value, and name
 * to transform path. Paths are stored under the bone's text name, so each lookup by enum first
 * turns the value into its name and then scans the list. Masks build on both steps to resolve "@"
 * entries, and match plain entries directly against the bone path.
 */
#include "platform/anim/HumanoidMap.h"

#include "platform/core/Serializer.h"

namespace platform {

namespace {
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw",
    "UpperChest"};
}  // namespace

std::string_view HumanBoneName(HumanBone bone) {
    int i = static_cast<int>(bone);
    // Valid values run from 0 (Hips) to 24 (UpperChest). LastBone is 25, so it fails the range
    // check and yields an empty view instead of reading past the table.
    return i >= 0 && i < kHumanBoneCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

HumanBone HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<HumanBone>(i);
    return HumanBone::LastBone;
}

// Works on the name, not the number: "LeftHand" (17) drops its 4-letter prefix, becomes
// "RightHand" and is looked up as 18. This relies on each sided name having a partner in the
// table. LastBone has an empty name, matches neither prefix and comes back unchanged.
HumanBone MirrorBone(HumanBone bone) {
    std::string_view n = HumanBoneName(bone);
    if (n.starts_with("Left")) return HumanBoneFromName(std::string("Right") + std::string(n.substr(4)));
    if (n.starts_with("Right")) return HumanBoneFromName(std::string("Left") + std::string(n.substr(5)));
    return bone;
}

TypeInfo& DescribeType(TypeTag<HumanBoneEntry>) {
    return TypeBuilder<HumanBoneEntry>("Platform.HumanBone")
        .Field("humanBone", &HumanBoneEntry::humanBone)
        .Field("path", &HumanBoneEntry::path)
        .Info();
}

TypeInfo& DescribeType(TypeTag<HumanoidMap>) {
    return TypeBuilder<HumanoidMap>("Platform.HumanoidMap").Field("name", &HumanoidMap::name).Field("bones", &HumanoidMap::bones).Info();
}

TypeInfo& DescribeType(TypeTag<BoneMask>) {
    return TypeBuilder<BoneMask>("Platform.BoneMask")
        .Field("name", &BoneMask::name)
        .Field("paths", &BoneMask::paths)
        .Info();
}

const std::string& HumanoidMap::PathOf(HumanBone bone) const {
    static const std::string kNone;
    std::string_view n = HumanBoneName(bone);
    for (const HumanBoneEntry& e : bones)
        if (e.humanBone == n) return e.path;
    return kNone;
}

// Keeps one entry per bone name by overwriting the path of the first match, and appends only when
// there is none. PathOf also stops at the first match, so the two agree on which entry counts.
void HumanoidMap::Set(HumanBone bone, std::string path) {
    std::string_view n = HumanBoneName(bone);
    for (HumanBoneEntry& e : bones)
        if (e.humanBone == n) {
            e.path = std::move(path);
            return;
        }
    bones.push_back({std::string(n), std::move(path)});
}

bool BoneMask::Includes(std::string_view bonePath, const HumanoidMap* humanoidMap) const {
    for (const std::string& entry : paths) {
        std::string_view p = entry;
        if (p.starts_with("@")) {
            HumanBone hb = HumanBoneFromName(p.substr(1));
            // Without a map, or with an unknown name after the "@", the entry selects nothing; the
            // remaining entries can still include the bone.
            if (!humanoidMap || hb == HumanBone::LastBone) continue;
            p = humanoidMap->PathOf(hb);
            if (p.empty()) continue;
        }
        if (p.empty()) return true;  // the root: everything
        if (bonePath.size() >= p.size() && bonePath.compare(0, p.size(), p) == 0 &&
            (bonePath.size() == p.size() || bonePath[p.size()] == '/'))
            return true;
    }
    return false;
}

}  // namespace platform
