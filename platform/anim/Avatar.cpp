/*
 * Translates humanoid bones between enum values and names, and uses those names as keys to
 * transform paths. One name table serves both directions, and mirroring and the avatar's reads and
 * writes go through it as well. A mask check takes an entry such as "@Spine" from name to enum
 * value to the avatar's path, then compares that path with the bone being asked about.
 */
#include "platform/anim/Avatar.h"

#include "platform/core/Serializer.h"

namespace platform {

namespace {
// The position in this table is the enum value: both lookups cast between index and
// HumanBodyBones, so a reordered entry would give one bone another's name.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw",
    "UpperChest"};
}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
    int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

HumanBodyBones HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<HumanBodyBones>(i);
    return HumanBodyBones::LastBone;
}

HumanBodyBones MirrorBone(HumanBodyBones bone) {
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

TypeInfo& DescribeType(TypeTag<Avatar>) {
    return TypeBuilder<Avatar>("Platform.Avatar").Field("name", &Avatar::name).Field("bones", &Avatar::bones).Info();
}

TypeInfo& DescribeType(TypeTag<AvatarMask>) {
    return TypeBuilder<AvatarMask>("Platform.AvatarMask")
        .Field("name", &AvatarMask::name)
        .Field("paths", &AvatarMask::paths)
        .Info();
}

// The result refers into bones, or to a static empty string when nothing matches. Set may grow the
// vector, so use or copy the path before calling it.
const std::string& Avatar::PathOf(HumanBodyBones bone) const {
    static const std::string kNone;
    std::string_view n = HumanBoneName(bone);
    for (const HumanBoneEntry& e : bones)
        if (e.humanBone == n) return e.path;
    return kNone;
}

void Avatar::Set(HumanBodyBones bone, std::string path) {
    std::string_view n = HumanBoneName(bone);
    for (HumanBoneEntry& e : bones)
        if (e.humanBone == n) {
            e.path = std::move(path);
            return;
        }
    bones.push_back({std::string(n), std::move(path)});
}

bool AvatarMask::Includes(std::string_view bonePath, const Avatar* avatar) const {
    for (const std::string& entry : paths) {
        std::string_view p = entry;
        if (p.starts_with("@")) {
            HumanBodyBones hb = HumanBoneFromName(p.substr(1));
            if (!avatar || hb == HumanBodyBones::LastBone) continue;
            p = avatar->PathOf(hb);
            // A bone the avatar has no path for must be skipped here; falling through with an
            // empty path would count as the root and include everything.
            if (p.empty()) continue;
        }
        if (p.empty()) return true;  // the root: everything
        // A plain prefix test is not enough. For the 12-character entry "metarig/Hips",
        // "metarig/Hips/Spine" has '/' at index 12 and matches, while "metarig/Hips2" has '2'
        // there and does not.
        if (bonePath.size() >= p.size() && bonePath.compare(0, p.size(), p) == 0 &&
            (bonePath.size() == p.size() || bonePath[p.size()] == '/'))
            return true;
    }
    return false;
}

}  // namespace platform
