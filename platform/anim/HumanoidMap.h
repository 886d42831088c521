#pragma once
// The humanoid bone map (which transform is the hips, the left hand, ...) and the masks that limit a
// layer to some bones.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace platform {

enum class HumanBone {
    Hips = 0,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    UpperChest,
    LastBone
};
constexpr int kHumanBoneCount = static_cast<int>(HumanBone::LastBone);

// "LeftUpperArm" and back; LastBone when the name is not a bone.
std::string_view HumanBoneName(HumanBone bone);
HumanBone HumanBoneFromName(std::string_view name);
// The same bone on the other side (LeftHand <-> RightHand); central bones map to themselves.
HumanBone MirrorBone(HumanBone bone);

enum class IKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class IKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

struct HumanBoneEntry {
    std::string humanBone;  // "Hips"
    std::string path;       // relative to the animated object: "metarig/mixamorig:Hips"
    friend TypeInfo& DescribeType(TypeTag<HumanBoneEntry>);
};

// A rig's humanoid bone map.
class HumanoidMap {
public:
    std::string name;
    std::vector<HumanBoneEntry> bones;
    std::string sourceFile;  // the rig file it came from, if any

    bool isHuman() const { return !bones.empty(); }
    // Path of a human bone; empty when the rig lacks it.
    const std::string& PathOf(HumanBone bone) const;
    void Set(HumanBone bone, std::string path);

    friend TypeInfo& DescribeType(TypeTag<HumanoidMap>);
};

// Limits a layer to the bones it lists and their descendants: paths relative to the animated object,
// or "@" and a humanoid bone ("@Spine"), found through the rig's bone map.
class BoneMask {
public:
    std::string name;
    std::vector<std::string> paths;

    bool Includes(std::string_view bonePath, const HumanoidMap* humanoidMap = nullptr) const;

    friend TypeInfo& DescribeType(TypeTag<BoneMask>);
};

}  // namespace platform
