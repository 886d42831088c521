// Writes the character animation data: the humanoid rig (bones, bone map and a body of smooth
// limbs, head, hands and feet skinned to them, coloured by clothing region) in two bone namings, procedural clips of the character's motions with
// their events, and the character's controller with the parameters and states its motor uses.
// Clips name humanoid bones, so they play on either rig. Same output on every run.
//   animgen <data folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Serializer.h"
#include "platform/render/Mesh.h"
#include "tools/animgen/MotorbikeRider.h"
#include "tools/animgen/SpiderLegs.h"
#include "tools/animgen/TransformationPieces.h"

using namespace platform;
using HB = HumanBone;

namespace {

constexpr float kPi = 3.14159265358979f;
float Rad(float deg) { return deg * kPi / 180.0f; }

// ---- the rig ----

struct BoneSpec {
    HB human;
    const char* mixamo;  // "mixamorig:" names
    const char* simple;  // short names
    HB parent;           // LastBone: under "metarig"
    Vector3 offset;      // from the parent at the bind pose (a T-pose facing +z; +x is the right)
};

// The order matters: parents first.
const BoneSpec kBones[] = {
    {HB::Hips, "mixamorig:Hips", "hips", HB::LastBone, {0, 1.0f, 0}},
    {HB::Spine, "mixamorig:Spine", "spine", HB::Hips, {0, 0.1f, 0}},
    {HB::Chest, "mixamorig:Spine1", "chest", HB::Spine, {0, 0.15f, 0}},
    {HB::UpperChest, "mixamorig:Spine2", "upper_chest", HB::Chest, {0, 0.15f, 0}},
    {HB::Neck, "mixamorig:Neck", "neck", HB::UpperChest, {0, 0.17f, 0}},
    {HB::Head, "mixamorig:Head", "head", HB::Neck, {0, 0.1f, 0}},
    {HB::LeftShoulder, "mixamorig:LeftShoulder", "shoulder.L", HB::UpperChest, {-0.06f, 0.12f, 0}},
    {HB::LeftUpperArm, "mixamorig:LeftArm", "upper_arm.L", HB::LeftShoulder, {-0.12f, 0, 0}},
    {HB::LeftLowerArm, "mixamorig:LeftForeArm", "forearm.L", HB::LeftUpperArm, {-0.28f, 0, 0}},
    {HB::LeftHand, "mixamorig:LeftHand", "hand.L", HB::LeftLowerArm, {-0.25f, 0, 0}},
    {HB::RightShoulder, "mixamorig:RightShoulder", "shoulder.R", HB::UpperChest, {0.06f, 0.12f, 0}},
    {HB::RightUpperArm, "mixamorig:RightArm", "upper_arm.R", HB::RightShoulder, {0.12f, 0, 0}},
    {HB::RightLowerArm, "mixamorig:RightForeArm", "forearm.R", HB::RightUpperArm, {0.28f, 0, 0}},
    {HB::RightHand, "mixamorig:RightHand", "hand.R", HB::RightLowerArm, {0.25f, 0, 0}},
    {HB::LeftUpperLeg, "mixamorig:LeftUpLeg", "thigh.L", HB::Hips, {-0.1f, -0.05f, 0}},
    {HB::LeftLowerLeg, "mixamorig:LeftLeg", "shin.L", HB::LeftUpperLeg, {0, -0.42f, 0}},
    {HB::LeftFoot, "mixamorig:LeftFoot", "foot.L", HB::LeftLowerLeg, {0, -0.42f, 0}},
    {HB::LeftToes, "mixamorig:LeftToeBase", "toe.L", HB::LeftFoot, {0, -0.06f, 0.12f}},
    {HB::RightUpperLeg, "mixamorig:RightUpLeg", "thigh.R", HB::Hips, {0.1f, -0.05f, 0}},
    {HB::RightLowerLeg, "mixamorig:RightLeg", "shin.R", HB::RightUpperLeg, {0, -0.42f, 0}},
    {HB::RightFoot, "mixamorig:RightFoot", "foot.R", HB::RightLowerLeg, {0, -0.42f, 0}},
    {HB::RightToes, "mixamorig:RightToeBase", "toe.R", HB::RightFoot, {0, -0.06f, 0.12f}},
};
constexpr int kBoneCount = sizeof(kBones) / sizeof(kBones[0]);

int IndexOf(HB h) {
    for (int i = 0; i < kBoneCount; ++i)
        if (kBones[i].human == h) return i + 1;  // 0 is "metarig"
    return 0;
}

Vector3 BindPosition(int rigIndex) {
    Vector3 p;
    for (int i = rigIndex - 1; i >= 0;) {
        p += kBones[i].offset;
        int parent = IndexOf(kBones[i].parent);
        i = parent - 1;
    }
    return p;
}

// Clothing regions and their default colours: skin, a blue shirt, dark trousers and shoes, brown hair.
const Color kRegionColours[] = {Color::white(), Color(0.87f, 0.67f, 0.54f, 1.0f), Color(0.2f, 0.36f, 0.62f, 1.0f),
                                Color(0.17f, 0.18f, 0.22f, 1.0f), Color(0.09f, 0.07f, 0.06f, 1.0f), Color(0.22f, 0.14f, 0.08f, 1.0f)};

// A smooth limb between two points of the bind pose: rings around the axis, closed at both ends
// and reaching a little past them so neighbouring parts overlap at the joints. `profile` holds
// (position along the axis from 0 at `from` to 1 at `to`, radius) pairs; `depth` flattens the
// cross-section front to back. Colours carry the clothing region in their alpha (region / 8).
struct BodyBuilder {
    RigFile& rig;
    // Sides of a part's cross-section and the angle of its first corner (4 at 45 degrees: a box).
    int sides = 10;
    float phase = 0.0f;
    // The colours by region; without region alpha the colours are the body's own everywhere.
    const Color* palette = kRegionColours;
    bool regionAlpha = true;
    void Part(int bone, int parent, Vector3 from, Vector3 to, const std::vector<std::pair<float, float>>& profile, float depth,
              const std::function<int(float t, const Vector3& local)>& region) {
        Vector3 d = to - from;
        float len = d.magnitude();
        Quaternion q = Quaternion::FromToRotation(Vector3::up(), d / len);
        int base = static_cast<int>(rig.vertices.size());
        int rings = static_cast<int>(profile.size());
        for (int r = 0; r < rings; ++r) {
            float t = profile[static_cast<size_t>(r)].first, radius = profile[static_cast<size_t>(r)].second;
            // The slope of the profile tilts the normals along the axis.
            float prevR = profile[static_cast<size_t>(std::max(0, r - 1))].second, nextR = profile[static_cast<size_t>(std::min(rings - 1, r + 1))].second;
            float prevT = profile[static_cast<size_t>(std::max(0, r - 1))].first, nextT = profile[static_cast<size_t>(std::min(rings - 1, r + 1))].first;
            float slope = (nextT - prevT) > 1e-4f ? -(nextR - prevR) / ((nextT - prevT) * len) : 0.0f;
            for (int s = 0; s <= sides; ++s) {
                float a = phase + 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
                Vector3 local(std::cos(a) * radius, t * len, std::sin(a) * radius * depth);
                Vector3 n = Vector3(std::cos(a), slope, std::sin(a) / depth).normalized();
                rig.vertices.push_back(from + q * local);
                rig.normals.push_back(q * n);
                // Near the joint the part bends half with its parent, so joints do not open.
                bool nearJoint = t < 0.2f && parent >= 0;
                rig.boneIndices.insert(rig.boneIndices.end(), {bone, nearJoint ? parent : bone, 0, 0});
                rig.boneWeights.insert(rig.boneWeights.end(), {nearJoint ? 0.6f : 1.0f, nearJoint ? 0.4f : 0.0f, 0, 0});
                int reg = region(t, local);
                Color c = palette[reg];
                c.a = regionAlpha ? static_cast<float>(reg) / 8.0f : 0.0f;
                rig.colors.push_back(c);
            }
        }
        const int row = sides + 1;
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < sides; ++s) {
                int a = base + r * row + s, c = a + row;
                // Clockwise seen from outside, as the primitives wind.
                rig.triangles.insert(rig.triangles.end(), {a, c, c + 1, a, c + 1, a + 1});
            }
    }
    // A limb tapering from r0 to r1, rounded at both ends.
    void Limb(int bone, int parent, Vector3 from, Vector3 to, float r0, float r1, int region, float depth = 1.0f) {
        Part(bone, parent, from, to,
             {{-0.08f, 0.0f}, {-0.05f, r0 * 0.7f}, {0.04f, r0}, {0.5f, (r0 + r1) * 0.5f}, {0.96f, r1}, {1.05f, r1 * 0.7f}, {1.08f, 0.0f}},
             depth, [region](float, const Vector3&) { return region; });
    }
};

RigFile MakeRig(bool mixamo) {
    RigFile rig;
    rig.name = mixamo ? "Humanoid" : "HumanoidSimple";
    rig.bones.push_back({"metarig", -1, Vector3::zero(), Quaternion::identity()});
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneSpec& b = kBones[i];
        rig.bones.push_back({mixamo ? b.mixamo : b.simple, IndexOf(b.parent), b.offset, Quaternion::identity()});
    }
    for (int i = 0; i < kBoneCount; ++i) {
        std::string path;
        for (int r = i + 1; r > 0; r = rig.bones[static_cast<size_t>(r)].parent)
            path = rig.bones[static_cast<size_t>(r)].name + (path.empty() ? "" : "/" + path);
        rig.humanoidMap.bones.push_back({std::string(HumanBoneName(kBones[i].human)), "metarig/" + path});
    }
    rig.humanoidMap.name = rig.name;
    BodyBuilder body{rig};
    auto at = [](HB h) { return BindPosition(IndexOf(h)); };
    auto parentOf = [](HB h) { return IndexOf(kBones[IndexOf(h) - 1].parent); };
    enum { kSkin = 1, kShirt = 2, kTrousers = 3, kShoes = 4, kHair = 5 };
    const Vector3 up = Vector3::up();
    body.Limb(IndexOf(HB::Hips), -1, at(HB::Hips) + up * -0.1f, at(HB::Spine) + up * 0.02f, 0.155f, 0.145f, kTrousers, 0.68f);
    body.Limb(IndexOf(HB::Spine), parentOf(HB::Spine), at(HB::Spine) - up * 0.03f, at(HB::Chest), 0.14f, 0.155f, kShirt, 0.68f);
    body.Limb(IndexOf(HB::Chest), parentOf(HB::Chest), at(HB::Chest) - up * 0.02f, at(HB::UpperChest), 0.16f, 0.175f, kShirt, 0.66f);
    body.Limb(IndexOf(HB::UpperChest), parentOf(HB::UpperChest), at(HB::UpperChest) - up * 0.02f, at(HB::Neck) - up * 0.02f, 0.18f, 0.11f,
              kShirt, 0.62f);
    body.Limb(IndexOf(HB::Neck), parentOf(HB::Neck), at(HB::Neck) - up * 0.04f, at(HB::Head) + up * 0.02f, 0.058f, 0.052f, kSkin);
    // The head: an egg, hair over the crown and the back.
    body.Part(IndexOf(HB::Head), IndexOf(HB::Neck), at(HB::Head) + Vector3(0, -0.05f, 0.01f), at(HB::Head) + Vector3(0, 0.2f, 0.01f),
              {{0.0f, 0.0f}, {0.06f, 0.055f}, {0.2f, 0.085f}, {0.45f, 0.1f}, {0.7f, 0.097f}, {0.86f, 0.08f}, {0.96f, 0.045f}, {1.0f, 0.0f}},
              1.12f, [](float t, const Vector3& local) { return t > 0.72f || (t > 0.3f && local.z < -0.035f) ? kHair : kSkin; });
    // A nose, so the face has a front.
    body.Limb(IndexOf(HB::Head), -1, at(HB::Head) + Vector3(0, 0.06f, 0.1f), at(HB::Head) + Vector3(0, 0.06f, 0.135f), 0.018f, 0.012f, kSkin);
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        HB sh = left ? HB::LeftShoulder : HB::RightShoulder, ua = left ? HB::LeftUpperArm : HB::RightUpperArm;
        HB la = left ? HB::LeftLowerArm : HB::RightLowerArm, hand = left ? HB::LeftHand : HB::RightHand;
        HB ul = left ? HB::LeftUpperLeg : HB::RightUpperLeg, ll = left ? HB::LeftLowerLeg : HB::RightLowerLeg;
        HB foot = left ? HB::LeftFoot : HB::RightFoot, toes = left ? HB::LeftToes : HB::RightToes;
        float sx = left ? -1.0f : 1.0f;
        Vector3 out(sx, 0, 0);
        body.Limb(IndexOf(sh), parentOf(sh), at(sh) - out * 0.02f - up * 0.03f, at(ua), 0.065f, 0.06f, kShirt);
        body.Limb(IndexOf(ua), parentOf(ua), at(ua), at(la), 0.058f, 0.046f, kShirt);
        body.Limb(IndexOf(la), parentOf(la), at(la), at(hand), 0.043f, 0.033f, kSkin);
        // A flat hand with the thumb side forward.
        body.Limb(IndexOf(hand), parentOf(hand), at(hand) - out * 0.01f, at(hand) + out * 0.17f, 0.036f, 0.03f, kSkin, 0.45f);
        body.Limb(IndexOf(ul), parentOf(ul), at(ul) + up * 0.04f, at(ll), 0.088f, 0.06f, kTrousers);
        body.Limb(IndexOf(ll), parentOf(ll), at(ll), at(foot), 0.058f, 0.042f, kTrousers);
        body.Limb(IndexOf(foot), parentOf(foot), at(foot) + Vector3(0, -0.07f, -0.06f), at(toes) + Vector3(0, 0.0f, -0.01f), 0.048f, 0.045f,
                  kShoes, 0.75f);
        body.Limb(IndexOf(toes), parentOf(toes), at(toes) + Vector3(0, 0, -0.02f), at(toes) + Vector3(0, 0.0f, 0.08f), 0.045f, 0.035f, kShoes,
                  0.7f);
    }
    rig.color = Color::white();  // the vertex colours are the body's own
    return rig;
}

// ---- the robot rig ----

// The robot's colours: yellow panels, black joints, silver, blue glass, glowing eyes, tyres.
const Color kRobotColours[] = {Color(0.93f, 0.7f, 0.08f, 1.0f), Color(0.08f, 0.08f, 0.09f, 1.0f), Color(0.7f, 0.72f, 0.75f, 1.0f),
                               Color(0.2f, 0.36f, 0.55f, 1.0f), Color(0.45f, 0.95f, 1.0f, 1.0f), Color(0.05f, 0.05f, 0.06f, 1.0f),
                               Color(1.0f, 0.92f, 0.7f, 1.0f)};

// The same bones as the humanoid, so every character clip plays on it: a car's panels on a robot's
// frame, square-cut, with wheels on the shoulders and shins and a glowing visor.
RigFile MakeRobotRig() {
    RigFile rig = MakeRig(true);
    rig.name = "Robot";
    rig.humanoidMap.name = rig.name;
    rig.vertices.clear();
    rig.normals.clear();
    rig.triangles.clear();
    rig.boneIndices.clear();
    rig.boneWeights.clear();
    rig.colors.clear();
    BodyBuilder body{rig};
    body.palette = kRobotColours;
    body.regionAlpha = false;
    auto at = [](HB h) { return BindPosition(IndexOf(h)); };
    auto parentOf = [](HB h) { return IndexOf(kBones[IndexOf(h) - 1].parent); };
    enum { kPanel = 0, kJoint = 1, kSilver = 2, kGlass = 3, kEyes = 4, kTyre = 5, kLamp = 6 };
    const Vector3 up = Vector3::up();
    auto box = [&](HB bone, int parent, Vector3 from, Vector3 to, float r0, float r1, int colour, float depth = 1.0f) {
        body.sides = 4;
        body.phase = kPi * 0.25f;
        body.Part(IndexOf(bone), parent, from, to, {{-0.02f, 0.0f}, {0.0f, r0 * 0.9f}, {0.04f, r0}, {0.96f, r1}, {1.0f, r1 * 0.9f}, {1.02f, 0.0f}},
                  depth, [colour](float, const Vector3&) { return colour; });
    };
    auto wheel = [&](HB bone, Vector3 centre, Vector3 axis, float radius) {
        body.sides = 12;
        body.phase = 0.0f;
        body.Part(IndexOf(bone), -1, centre - axis * 0.035f, centre + axis * 0.035f,
                  {{0.0f, 0.0f}, {0.02f, radius}, {0.98f, radius}, {1.0f, radius * 0.55f}, {1.01f, 0.0f}}, 1.0f,
                  [](float t, const Vector3&) { return t > 0.99f ? kSilver : kTyre; });
        body.Part(IndexOf(bone), -1, centre + axis * 0.03f, centre + axis * 0.05f, {{0.0f, 0.0f}, {0.05f, radius * 0.5f}, {1.0f, radius * 0.45f}, {1.01f, 0.0f}},
                  1.0f, [](float, const Vector3&) { return kSilver; });
    };
    box(HB::Hips, -1, at(HB::Hips) + up * -0.12f, at(HB::Spine) + up * 0.03f, 0.2f, 0.19f, kJoint, 0.7f);
    box(HB::Spine, parentOf(HB::Spine), at(HB::Spine) - up * 0.02f, at(HB::Chest), 0.16f, 0.17f, kJoint, 0.7f);
    // The chest is the car's bonnet: wide yellow panels, a windscreen across the front, two lamps.
    box(HB::Chest, parentOf(HB::Chest), at(HB::Chest) - up * 0.02f, at(HB::UpperChest), 0.25f, 0.29f, kPanel, 0.62f);
    box(HB::UpperChest, parentOf(HB::UpperChest), at(HB::UpperChest) - up * 0.02f, at(HB::Neck) + up * 0.01f, 0.31f, 0.27f, kPanel, 0.6f);
    box(HB::UpperChest, -1, at(HB::UpperChest) + Vector3(-0.17f, 0.08f, 0.15f), at(HB::UpperChest) + Vector3(0.17f, 0.08f, 0.15f), 0.075f, 0.075f,
        kGlass, 0.45f);
    for (float x : {-0.12f, 0.12f})
        box(HB::Chest, -1, at(HB::Chest) + Vector3(x, 0.06f, 0.13f), at(HB::Chest) + Vector3(x, 0.06f, 0.17f), 0.035f, 0.035f, kLamp);
    box(HB::Neck, parentOf(HB::Neck), at(HB::Neck) - up * 0.03f, at(HB::Head) + up * 0.02f, 0.06f, 0.055f, kJoint);
    // A helmet head with a crest and a visor.
    box(HB::Head, IndexOf(HB::Neck), at(HB::Head) + up * -0.02f, at(HB::Head) + up * 0.22f, 0.12f, 0.11f, kSilver, 1.0f);
    box(HB::Head, -1, at(HB::Head) + Vector3(-0.085f, 0.11f, 0.085f), at(HB::Head) + Vector3(0.085f, 0.11f, 0.085f), 0.025f, 0.025f, kEyes, 0.6f);
    box(HB::Head, -1, at(HB::Head) + Vector3(0.0f, 0.18f, -0.06f), at(HB::Head) + Vector3(0.0f, 0.27f, 0.06f), 0.022f, 0.02f, kPanel, 1.0f);
    for (float x : {-0.13f, 0.13f})
        box(HB::Head, -1, at(HB::Head) + Vector3(x, 0.08f, 0.0f), at(HB::Head) + Vector3(x * 1.1f, 0.26f, -0.01f), 0.018f, 0.012f, kPanel);
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        HB sh = left ? HB::LeftShoulder : HB::RightShoulder, ua = left ? HB::LeftUpperArm : HB::RightUpperArm;
        HB la = left ? HB::LeftLowerArm : HB::RightLowerArm, hand = left ? HB::LeftHand : HB::RightHand;
        HB ul = left ? HB::LeftUpperLeg : HB::RightUpperLeg, ll = left ? HB::LeftLowerLeg : HB::RightLowerLeg;
        HB foot = left ? HB::LeftFoot : HB::RightFoot, toes = left ? HB::LeftToes : HB::RightToes;
        float sx = left ? -1.0f : 1.0f;
        Vector3 out(sx, 0, 0);
        // Shoulder pads with a wheel on their outside.
        box(sh, parentOf(sh), at(sh) - out * 0.02f + up * 0.02f, at(ua) + out * 0.06f + up * 0.02f, 0.12f, 0.13f, kPanel, 0.9f);
        wheel(ua, at(ua) + out * 0.08f + up * 0.06f, out, 0.12f);
        box(ua, parentOf(ua), at(ua), at(la), 0.06f, 0.055f, kJoint);
        box(la, parentOf(la), at(la), at(hand), 0.08f, 0.07f, kPanel);
        box(hand, parentOf(hand), at(hand) - out * 0.01f, at(hand) + out * 0.15f, 0.05f, 0.045f, kJoint, 0.6f);
        box(ul, parentOf(ul), at(ul) + up * 0.04f, at(ll), 0.085f, 0.07f, kJoint);
        box(ll, parentOf(ll), at(ll) + up * 0.03f, at(foot), 0.1f, 0.085f, kPanel, 0.9f);
        wheel(ll, at(ll) + out * 0.11f - up * 0.14f, out, 0.13f);
        box(foot, parentOf(foot), at(foot) + Vector3(0, -0.06f, -0.07f), at(toes) + Vector3(0, 0.0f, 0.02f), 0.07f, 0.065f, kSilver, 0.7f);
        box(toes, parentOf(toes), at(toes) + Vector3(0, 0, -0.02f), at(toes) + Vector3(0, 0.0f, 0.09f), 0.06f, 0.05f, kSilver, 0.6f);
    }
    rig.color = Color::white();
    return rig;
}

// ---- clips ----

// A pose: local rotations (and the hips' offset from the bind pose) of the humanoid bones.
struct Pose {
    std::map<HB, Quaternion> rot;
    Vector3 hips;  // added to the hips' bind position
};

Vector3 RestDirection(HB bone) {
    // The direction from this joint to the next at the bind pose.
    switch (bone) {
        case HB::LeftUpperArm: case HB::LeftLowerArm: return Vector3::left();
        case HB::RightUpperArm: case HB::RightLowerArm: return Vector3::right();
        default: return Vector3::down();
    }
}

// An arm hanging `down` degrees below the T-pose (90 = along the body), swung forward by `swing`,
// with the elbow bent forward by `elbow`.
void Arm(Pose& p, bool left, float down, float swing, float elbow) {
    float sx = left ? -1.0f : 1.0f;
    float a = Rad(down), s = Rad(swing);
    Vector3 hang(0, -std::cos(s), std::sin(s));
    Vector3 dir = Vector3(sx, 0, 0) * std::cos(a) + hang * std::sin(a);
    HB ua = left ? HB::LeftUpperArm : HB::RightUpperArm, la = left ? HB::LeftLowerArm : HB::RightLowerArm;
    Quaternion upper = Quaternion::FromToRotation(RestDirection(ua), dir.normalized());
    p.rot[ua] = upper;
    // The elbow bends towards the arm's own forward.
    Vector3 rest = RestDirection(la);
    float e = Rad(elbow);
    p.rot[la] = Quaternion::FromToRotation(rest, (rest * std::cos(e) + Vector3::forward() * std::sin(e)).normalized());
}

// A leg swung forward by `swing` degrees with the knee bent by `knee` and the foot by `foot`.
void Leg(Pose& p, bool left, float swing, float knee, float foot = 0.0f) {
    HB ul = left ? HB::LeftUpperLeg : HB::RightUpperLeg, ll = left ? HB::LeftLowerLeg : HB::RightLowerLeg;
    HB ft = left ? HB::LeftFoot : HB::RightFoot;
    float s = Rad(swing), k = Rad(knee);
    p.rot[ul] = Quaternion::FromToRotation(Vector3::down(), Vector3(0, -std::cos(s), std::sin(s)));
    p.rot[ll] = Quaternion::FromToRotation(Vector3::down(), Vector3(0, -std::cos(k), -std::sin(k)));
    p.rot[ft] = Quaternion::Euler(-foot, 0, 0);
}

void Spine(Pose& p, float lean, float twist = 0.0f) {
    p.rot[HB::Spine] = Quaternion::Euler(lean * 0.4f, twist * 0.5f, 0);
    p.rot[HB::Chest] = Quaternion::Euler(lean * 0.3f, twist * 0.5f, 0);
    p.rot[HB::UpperChest] = Quaternion::Euler(lean * 0.3f, 0, 0);
}

Pose Stand() {
    Pose p;
    Arm(p, true, 80, 0, 10);
    Arm(p, false, 80, 0, 10);
    Leg(p, true, 0, 0);
    Leg(p, false, 0, 0);
    Spine(p, 0);
    p.rot[HB::Neck] = Quaternion::identity();
    p.rot[HB::Head] = Quaternion::identity();
    p.rot[HB::Hips] = Quaternion::identity();
    return p;
}

struct ClipSpec {
    std::string name;
    float length;
    bool loop;
    std::function<Pose(float phase)> pose;  // phase in [0, 1]
    Vector3 rootVelocity;                    // metres per second along the clip, in the body's frame
    std::function<Vector3(float phase)> rootPath;  // or an explicit root path (metres at phase)
    std::vector<AnimationEvent> events;
};

AnimationClip Bake(const ClipSpec& spec) {
    AnimationClip c;
    c.name = spec.name;
    c.length = spec.length;
    c.loop = spec.loop;
    c.wrapMode = spec.loop ? WrapMode::Loop : WrapMode::Once;
    c.frameRate = 30.0f;
    int frames = c.frameCount();
    std::map<HB, BoneTrack> tracks;
    BoneTrack hips;
    hips.humanBone = "Hips";
    bool moves = spec.rootPath || spec.rootVelocity.sqrMagnitude() > 0.0f;
    for (int f = 0; f < frames; ++f) {
        float t = std::min(static_cast<float>(f) / c.frameRate, c.length);
        float phase = t / c.length;
        Pose p = spec.pose(phase);
        for (auto& [bone, q] : p.rot) {
            BoneTrack& tr = tracks[bone];
            tr.humanBone = std::string(HumanBoneName(bone));
            Quaternion n = NormalizeOrIdentity(q);
            tr.rotations.insert(tr.rotations.end(), {n.x, n.y, n.z, n.w});
        }
        Vector3 hp = BindPosition(IndexOf(HB::Hips)) + p.hips;
        hips.positions.insert(hips.positions.end(), {hp.x, hp.y, hp.z});
        if (moves) {
            Vector3 r = spec.rootPath ? spec.rootPath(phase) : spec.rootVelocity * t;
            c.rootPositions.insert(c.rootPositions.end(), {r.x, r.y, r.z});
        }
    }
    for (auto& [bone, tr] : tracks) {
        if (bone == HB::Hips) {
            tr.positions = hips.positions;
            hips.positions.clear();
        }
        c.tracks.push_back(tr);
    }
    if (!hips.positions.empty()) c.tracks.push_back(hips);
    c.events = spec.events;
    return c;
}

float Wave(float phase, float offset = 0.0f) { return std::sin(2.0f * kPi * (phase + offset)); }

Pose Gait(float phase, float legSwing, float kneeLift, float armSwing, float elbow, float lean, float bounce) {
    Pose p = Stand();
    float l = Wave(phase), r = Wave(phase, 0.5f);
    Leg(p, true, legSwing * l, 10 + kneeLift * std::max(0.0f, -Wave(phase, 0.15f)));
    Leg(p, false, legSwing * r, 10 + kneeLift * std::max(0.0f, -Wave(phase, 0.65f)));
    Arm(p, true, 75, -armSwing * l, elbow);
    Arm(p, false, 75, -armSwing * r, elbow);
    Spine(p, lean, 6.0f * l);
    p.hips = Vector3(0, bounce * std::fabs(Wave(phase * 2.0f)) - bounce, 0);
    return p;
}

Pose Crouch(float phase, float walk) {
    Pose p = Stand();
    float l = Wave(phase) * walk, r = Wave(phase, 0.5f) * walk;
    Leg(p, true, 60 + 20 * l, 100, -20);
    Leg(p, false, 60 + 20 * r, 100, -20);
    Arm(p, true, 70, 20, 40);
    Arm(p, false, 70, 20, 40);
    Spine(p, 25);
    p.hips = Vector3(0, -0.35f, 0);
    return p;
}

// Where a bone's joint lies and how it is turned, in the body's frame, for a pose: bones the pose
// leaves out keep the bind pose's identity rotation.
struct Joint {
    Vector3 position;
    Quaternion rotation;
};
Joint JointOf(const Pose& p, HB bone) {
    std::vector<int> chain;
    for (int i = IndexOf(bone) - 1; i >= 0; i = IndexOf(kBones[i].parent) - 1) chain.push_back(i);
    Joint j{Vector3::zero(), Quaternion::identity()};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const BoneSpec& b = kBones[*it];
        j.position += j.rotation * (b.human == HB::Hips ? b.offset + p.hips : b.offset);
        const auto r = p.rot.find(b.human);
        if (r != p.rot.end()) j.rotation = j.rotation * NormalizeOrIdentity(r->second);
    }
    return j;
}

// Turns one arm so that its wrist comes to `wrist` (body frame) with the elbow bent towards `pole`
// and the hand turned to `hand` (body frame); out of reach the arm stretches towards the wrist.
void Reach(Pose& p, bool left, const Vector3& wrist, const Vector3& pole, const Quaternion& hand) {
    constexpr float U = 0.28f, F = 0.25f;  // upper arm and forearm, as the rig is built
    const HB shoulderBone = left ? HB::LeftShoulder : HB::RightShoulder;
    const HB ua = left ? HB::LeftUpperArm : HB::RightUpperArm, la = left ? HB::LeftLowerArm : HB::RightLowerArm;
    const HB hb = left ? HB::LeftHand : HB::RightHand;
    p.rot.erase(ua);
    p.rot.erase(la);
    const Quaternion parent = JointOf(p, shoulderBone).rotation;
    const Vector3 joint = JointOf(p, ua).position;
    const Vector3 d = wrist - joint;
    const float reach = std::clamp(d.magnitude(), 0.05f, U + F - 0.005f);
    const Vector3 n = d.normalized();
    const float along = (U * U - F * F + reach * reach) / (2.0f * reach);
    const float out = std::sqrt(std::max(0.0f, U * U - along * along));
    const Vector3 side = (pole - n * Vector3::Dot(pole, n)).normalized();
    const Vector3 elbow = joint + n * along + side * out;
    const Vector3 rest = left ? Vector3::left() : Vector3::right();
    const Quaternion upperWorld = Quaternion::FromToRotation(rest, (elbow - joint).normalized());
    const Quaternion upper = Quaternion::Inverse(parent) * upperWorld;
    const Quaternion lower = Quaternion::FromToRotation(rest, Quaternion::Inverse(upperWorld) * (joint + n * reach - elbow).normalized());
    p.rot[ua] = upper;
    p.rot[la] = lower;
    p.rot[hb] = Quaternion::Inverse(upperWorld * lower) * hand;
}

// A gun's frame with its barrel along `barrel` and the holding hand's fingers (the hand bone's
// length) as near `fingers` as the barrel allows. The gun hangs on the right hand's weapon holder
// without a turn of its own, so this is also the right hand's rotation.
Quaternion GunFrame(const Vector3& barrel, const Vector3& fingers) {
    const Vector3 z = barrel.normalized();
    const Vector3 x = (fingers - z * Vector3::Dot(fingers, z)).normalized();
    return Quaternion::LookRotation(z, Vector3::Cross(z, x));
}

// The hero's weapon holder sits this far from the right wrist in the hand's frame (the body
// template's "WeaponsPlaceholder"); the rifle's and the launcher's fore-grips lie this far along the
// gun from it (their templates' "LeftHandGrip", where the aiming left hand is drawn to). The long
// guns are held with the right hand's fingers round the grip from the right, so their frame's y
// points down and the launcher's grip (below its tube) has a positive y.
const Vector3 kWeaponHolder(0.08f, 0.0f, 0.03f);
const Vector3 kRifleForeGrip(0.0f, -0.03f, 0.15f);
const Vector3 kLauncherForeGrip(0.0f, 0.09f, 0.35f);

// Both hands on a long gun whose holder point is `holder` and whose frame is `gun`: the right
// wrist behind the holder, the left hand at `foreGrip` along the gun.
void HoldGun(Pose& p, const Vector3& holder, const Quaternion& gun, const Vector3& foreGrip) {
    Reach(p, false, holder - gun * kWeaponHolder, Vector3(1.0f, -0.8f, -0.2f), gun);
    Reach(p, true, holder + gun * foreGrip, Vector3(-0.4f, -1.0f, 0.0f), gun);
}

// The kinds of gun the arms hold differently.
enum class Gun { Pistol, Rifle, Launcher };

Pose Aim(Gun gun, float recoil) {
    Pose p = Stand();
    if (gun == Gun::Pistol) {
        // The right arm points forward at shoulder height.
        Arm(p, false, 0, 90, 0);
        p.rot[HB::RightUpperArm] = Quaternion::FromToRotation(Vector3::right(), Vector3(0.15f, 0.1f * recoil, 1).normalized());
        p.rot[HB::RightLowerArm] = Quaternion::Euler(-10 * recoil, 0, 0);
        Spine(p, 4 - 3 * recoil, 5.0f);
        return p;
    }
    // The chest turns a little right, bringing the left shoulder forward to the fore-grip; the gun
    // lies at the right shoulder along the aim, beside the head, where the camera behind the right
    // shoulder sees it reach past the body. The kick pushes it back and tips the muzzle up.
    Spine(p, 4 - 3 * recoil, 20.0f);
    const Quaternion frame = GunFrame(Quaternion::Euler(-6.0f * recoil, 0, 0) * Vector3::forward(), Vector3::left());
    if (gun == Gun::Rifle) {
        // Its stock in the shoulder, the barrel at the height of the camera behind the shoulder.
        HoldGun(p, Vector3(0.13f, 1.58f, 0.24f - 0.05f * recoil), frame, kRifleForeGrip);
    } else {
        // A launcher rests on the right shoulder, its tube beside the head.
        HoldGun(p, Vector3(0.2f, 1.66f, 0.3f - 0.06f * recoil), frame, kLauncherForeGrip);
    }
    return p;
}

// A launcher carried while not aiming: on the right shoulder in both hands, its muzzle tipped up.
// The arms keep it still whatever the legs do. (A rifle not aimed hangs in the right hand.)
Pose CarryLauncher(float phase) {
    Pose p = Stand();
    Spine(p, 3, 10.0f);
    HoldGun(p, Vector3(0.2f, 1.68f + 0.01f * Wave(phase), 0.22f),
            GunFrame(Quaternion::Euler(-12.0f, 0, 0) * Vector3::forward(), Vector3::left()), kLauncherForeGrip);
    return p;
}

Pose Punch(float phase, bool left) {
    Pose p = Stand();
    float ext = std::sin(kPi * std::min(1.0f, phase * 1.6f));
    Arm(p, !left, 70, 40, 100);
    Arm(p, left, 90 - 80 * ext, 90 * ext, 110 * (1 - ext));
    Spine(p, 5 * ext, (left ? 25.0f : -25.0f) * ext);
    Leg(p, left, 15, 20);
    Leg(p, !left, -15, 15);
    return p;
}

Pose Kick(float phase, bool high) {
    Pose p = Stand();
    float ext = std::sin(kPi * phase);
    Leg(p, false, (high ? 95.0f : 70.0f) * ext, 80 * (1 - ext) * ext + 5);
    Leg(p, true, -5 * ext, 15 * ext);
    Arm(p, true, 60, 30, 90);
    Arm(p, false, 60, -20, 90);
    Spine(p, -15 * ext);
    return p;
}

Pose Fly(float phase, float arms) {
    Pose p = Stand();
    p.rot[HB::Hips] = Quaternion::Euler(70, 0, 0);  // body forward, face still ahead
    p.rot[HB::Neck] = Quaternion::Euler(-35, 0, 0);
    p.rot[HB::Head] = Quaternion::Euler(-25, 0, 0);
    Leg(p, true, 5 + 5 * Wave(phase), 10);
    Leg(p, false, 5 - 5 * Wave(phase), 10);
    Arm(p, true, arms, 0, 5);
    Arm(p, false, arms, 0, 5);
    p.hips = Vector3(0, 0.2f, 0);
    return p;
}

// Falling into a glide, body forward: the arms spread low and swept back with the elbows bent and
// the knees a little drawn up, a skydiver's spread rather than arms held out straight.
Pose GlidePose(float phase) {
    Pose p = Fly(phase, 40);
    Arm(p, true, 40 + 6 * Wave(phase), -25, 45 + 8 * Wave(phase, 0.25f));
    Arm(p, false, 40 + 6 * Wave(phase, 0.5f), -25, 45 + 8 * Wave(phase, 0.75f));
    Leg(p, true, 15 + 5 * Wave(phase), 35);
    Leg(p, false, 10 - 5 * Wave(phase), 40);
    return p;
}

Pose Lying(bool onBack, float rise) {
    // rise 0: flat on the ground; 1: standing.
    Pose p = Stand();
    float down = 1.0f - rise;
    p.rot[HB::Hips] = Quaternion::Euler((onBack ? -85.0f : 85.0f) * down, 0, 0);
    Leg(p, true, 70 * rise * down * 2, 110 * rise * down * 2);
    Leg(p, false, 50 * rise * down * 2, 100 * rise * down * 2);
    Arm(p, true, 40 + 40 * rise, onBack ? -30.0f * down : 30.0f * down, 20);
    Arm(p, false, 40 + 40 * rise, onBack ? -30.0f * down : 30.0f * down, 20);
    p.hips = Vector3(0, -0.85f * down, 0);
    return p;
}

Pose SmashPose(float ph) {
    float up = std::sin(kPi * std::min(1.0f, ph * 2.0f));
    float down = ph > 0.5f ? std::sin(kPi * (ph - 0.5f) * 2.0f) : 0.0f;
    Pose p = Stand();
    Arm(p, true, -60 * up + 80 * down, 60 * up + 40 * down, 20);
    Arm(p, false, -60 * up + 80 * down, 60 * up + 40 * down, 20);
    Leg(p, true, 40 * down, 80 * down);
    Leg(p, false, 40 * down, 80 * down);
    Spine(p, -10 * up + 35 * down);
    p.hips = Vector3(0, -0.3f * down, 0);
    return p;
}

// Front crawl: the body lies along the surface, the arms turn over in turn and the legs kick.
Pose SwimStroke(float phase) {
    Pose p = Stand();
    p.rot[HB::Hips] = Quaternion::Euler(75, 0, 0);
    p.rot[HB::Neck] = Quaternion::Euler(-40, 0, 0);
    p.rot[HB::Head] = Quaternion::Euler(-20, 0, 0);
    // An arm reaches ahead over the head (swing 180) and pulls back along the body (swing 0).
    const float l = 0.5f + 0.5f * Wave(phase), r = 0.5f + 0.5f * Wave(phase, 0.5f);
    Arm(p, true, 85, 180.0f * l, 20 + 30 * (1 - l));
    Arm(p, false, 85, 180.0f * r, 20 + 30 * (1 - r));
    Leg(p, true, 12 * Wave(phase * 3.0f), 15, -30);
    Leg(p, false, -12 * Wave(phase * 3.0f), 15, -30);
    Spine(p, 0, 10 * Wave(phase));
    return p;
}

// Treading water upright: the hands scull at the sides, the legs cycle.
Pose SwimTread(float phase) {
    Pose p = Stand();
    Arm(p, true, 35 + 10 * Wave(phase), 20, 30);
    Arm(p, false, 35 + 10 * Wave(phase, 0.5f), 20, 30);
    Leg(p, true, 25 + 20 * Wave(phase), 50 + 30 * Wave(phase, 0.25f));
    Leg(p, false, 25 - 20 * Wave(phase), 50 - 30 * Wave(phase, 0.25f));
    Spine(p, 8);
    return p;
}

// Climbing a wall hand over hand: the body flat against it, arms and legs reaching up in turn.
Pose WallClimbPose(float phase) {
    Pose p = Stand();
    const float a = Wave(phase), b = Wave(phase, 0.5f);
    Arm(p, true, -70 + 25 * a, 20, 35 + 25 * (1 + a));
    Arm(p, false, -70 + 25 * b, 20, 35 + 25 * (1 + b));
    Leg(p, true, 35 + 30 * b, 60 + 40 * std::max(0.0f, b), 10);
    Leg(p, false, 35 + 30 * a, 60 + 40 * std::max(0.0f, a), 10);
    Spine(p, -5);
    p.rot[HB::Head] = Quaternion::Euler(-20, 0, 0);
    return p;
}

std::vector<ClipSpec> Clips() {
    std::vector<ClipSpec> c;
    auto add = [&](ClipSpec s) { c.push_back(std::move(s)); };
    add({"Idle", 2.0f, true, [](float ph) { Pose p = Stand(); Spine(p, 2 * Wave(ph)); Arm(p, true, 80 + 2 * Wave(ph), 0, 10); Arm(p, false, 80 + 2 * Wave(ph), 0, 10); return p; }, {}, nullptr, {}});
    add({"Walk", 1.0f, true, [](float ph) { return Gait(ph, 25, 35, 18, 15, 3, 0.02f); }, {0, 0, 1.4f}, nullptr, {}});
    add({"Run", 0.7f, true, [](float ph) { return Gait(ph, 40, 80, 35, 75, 10, 0.05f); }, {0, 0, 4.0f}, nullptr, {}});
    add({"Sprint", 0.55f, true, [](float ph) { return Gait(ph, 55, 100, 50, 90, 18, 0.06f); }, {0, 0, 7.0f}, nullptr, {}});
    add({"StrafeLeft", 0.9f, true, [](float ph) { Pose p = Gait(ph, 10, 30, 5, 20, 2, 0.02f); return p; }, {-1.5f, 0, 0}, nullptr, {}});
    add({"StrafeRight", 0.9f, true, [](float ph) { Pose p = Gait(ph, 10, 30, 5, 20, 2, 0.02f); return p; }, {1.5f, 0, 0}, nullptr, {}});
    add({"CrouchIdle", 2.0f, true, [](float ph) { return Crouch(ph, 0.0f); }, {}, nullptr, {}});
    add({"CrouchWalk", 1.2f, true, [](float ph) { return Crouch(ph, 1.0f); }, {0, 0, 0.8f}, nullptr, {}});
    add({"JumpUp", 0.4f, false, [](float ph) { Pose p = Stand(); Leg(p, true, 30 * ph, 60 * ph); Leg(p, false, 10 * ph, 30 * ph); Arm(p, true, 65, 25, 35); Arm(p, false, 65, 25, 35); return p; }, {}, nullptr, {}});
    add({"Fall", 0.8f, true, [](float ph) { Pose p = Stand(); Leg(p, true, 20 + 10 * Wave(ph), 40); Leg(p, false, 10 - 10 * Wave(ph), 30); Arm(p, true, 55 + 8 * Wave(ph), 20, 35); Arm(p, false, 55 - 8 * Wave(ph), 20, 35); return p; }, {}, nullptr, {}});
    add({"Land", 0.4f, false, [](float ph) { float k = std::sin(kPi * ph); Pose p = Stand(); Leg(p, true, 50 * k, 90 * k, -20 * k); Leg(p, false, 50 * k, 90 * k, -20 * k); Spine(p, 25 * k); p.hips = Vector3(0, -0.3f * k, 0); return p; }, {}, nullptr, {{0.1f, "StartTweak"}}});
    add({"ClimbLow", 1.0f, false, [](float ph) { float k = std::sin(kPi * ph); Pose p = Stand(); Leg(p, true, 80 * k, 100 * k); Leg(p, false, 40 * k, 60 * k); Arm(p, true, 60 - 40 * k, 60 * k, 20); Arm(p, false, 60 - 40 * k, 60 * k, 20); Spine(p, 30 * k); return p; }, {},
         [](float ph) { return Vector3(0, 0.6f * std::min(1.0f, ph * 1.5f), 0.9f * ph); }, {{0.1f, "ClimbStart"}, {0.9f, "ClimbEnd"}}});
    add({"ClimbMedium", 1.4f, false, [](float ph) { float k = std::sin(kPi * ph); Pose p = Stand(); Leg(p, true, 90 * k, 110 * k); Leg(p, false, 60 * k, 90 * k); Arm(p, true, -20 * k + 60, 120 * k, 30); Arm(p, false, -20 * k + 60, 120 * k, 30); Spine(p, 35 * k); return p; }, {},
         [](float ph) { return Vector3(0, 1.2f * std::min(1.0f, ph * 1.3f), 0.9f * ph); }, {{0.15f, "ClimbStart"}, {1.3f, "ClimbEnd"}}});
    add({"WallClimb", 1.0f, true, WallClimbPose, {0, 0.8f, 0}, nullptr, {}});
    // Swimming moves by root motion alone, so the stroke carries the swimmer forward.
    add({"Swim", 1.2f, true, SwimStroke, {0, 0, 1.8f}, nullptr, {}});
    add({"SwimIdle", 1.6f, true, SwimTread, {}, nullptr, {}});
    add({"Fly", 1.0f, true, [](float ph) { return Fly(ph, 75); }, {}, nullptr, {}});
    add({"FlyIdle", 2.0f, true, [](float ph) { Pose p = Stand(); Leg(p, true, 10 + 5 * Wave(ph), 20); Leg(p, false, 5 - 5 * Wave(ph), 30); Arm(p, true, 60, 10, 20); Arm(p, false, 60, 10, 20); p.hips = Vector3(0, 0.05f * Wave(ph), 0); return p; }, {}, nullptr, {}});
    add({"Glide", 1.0f, true, GlidePose, {}, nullptr, {}});
    add({"AimPistol", 1.0f, true, [](float) { return Aim(Gun::Pistol, 0); }, {}, nullptr, {}});
    add({"AimRifle", 1.0f, true, [](float) { return Aim(Gun::Rifle, 0); }, {}, nullptr, {}});
    add({"AimLauncher", 1.0f, true, [](float) { return Aim(Gun::Launcher, 0); }, {}, nullptr, {}});
    add({"ShootPistol", 0.3f, false, [](float ph) { return Aim(Gun::Pistol, std::sin(kPi * ph)); }, {}, nullptr, {}});
    add({"ShootRifle", 0.3f, false, [](float ph) { return Aim(Gun::Rifle, std::sin(kPi * ph)); }, {}, nullptr, {}});
    add({"ShootLauncher", 0.5f, false, [](float ph) { return Aim(Gun::Launcher, std::sin(kPi * ph)); }, {}, nullptr, {}});
    add({"CarryLauncher", 2.0f, true, CarryLauncher, {}, nullptr, {}});
    // An NPC's shots: one cycle per attack delay (the state's speed is 1 / delay), the kick early in it.
    add({"NpcShootPistol", 1.0f, false, [](float ph) { return Aim(Gun::Pistol, ph < 0.3f ? std::sin(kPi * ph / 0.3f) : 0.0f); }, {}, nullptr, {}});
    add({"NpcShootRifle", 1.0f, false, [](float ph) { return Aim(Gun::Rifle, ph < 0.3f ? std::sin(kPi * ph / 0.3f) : 0.0f); }, {}, nullptr, {}});
    add({"NpcShootLauncher", 1.0f, false, [](float ph) { return Aim(Gun::Launcher, ph < 0.3f ? std::sin(kPi * ph / 0.3f) : 0.0f); }, {}, nullptr, {}});
    // A flinch: the chest thrown back and the arms up.
    add({"Hit", 0.5f, false, [](float ph) { float k = std::sin(kPi * ph); Pose p = Stand(); Spine(p, -18 * k, 10 * k); Arm(p, true, 60 - 30 * k, 20 * k, 40 * k); Arm(p, false, 60 - 30 * k, 20 * k, 40 * k); p.rot[HB::Head] = Quaternion::Euler(-15 * k, 0, 0); return p; }, {}, nullptr, {}});
    // Riding a small bicycle: seated, hands forward on the bars, feet on the pedals.
    add({"RideBicycle", 1.0f, true, [](float ph) { Pose p = Stand(); Leg(p, true, 60 + 25 * Wave(ph), 70 + 20 * Wave(ph)); Leg(p, false, 60 - 25 * Wave(ph), 70 - 20 * Wave(ph)); Arm(p, true, 40, 50, 30); Arm(p, false, 40, 50, 30); Spine(p, 20); p.hips = Vector3(0, -0.25f, 0); return p; }, {}, nullptr, {}});
    add({"PunchLeft", 0.5f, false, [](float ph) { return Punch(ph, true); }, {}, nullptr, {}});
    add({"PunchRight", 0.5f, false, [](float ph) { return Punch(ph, false); }, {}, nullptr, {}});
    add({"Kick", 0.7f, false, [](float ph) { return Kick(ph, false); }, {}, nullptr, {}});
    add({"SuperKick", 0.9f, false, [](float ph) { return Kick(ph, true); }, {}, nullptr, {}});
    add({"SpinKick", 0.9f, false, [](float ph) { Pose p = Kick(ph, true); p.rot[HB::Hips] = Quaternion::Euler(0, 360.0f * ph, 0); return p; }, {}, nullptr, {}});
    // One throw for the net, balloon and bubble powers; the thrown object appears at the release.
    add({"WebThrow", 0.8f, false, [](float ph) { Pose p = Punch(ph, false); Spine(p, 10 * std::sin(kPi * ph), -20 * std::sin(kPi * ph)); return p; }, {}, nullptr, {{0.35f, "WebSpawn"}}});
    add({"Smash", 1.2f, false, SmashPose, {}, nullptr, {{0.6f, "Smash"}}});
    // The same two-armed blow for melee swings, without the event that sets off the ground smash.
    add({"DoubleArmHit", 1.2f, false, SmashPose, {}, nullptr, {}});
    add({"RopeShoot", 0.4f, false, [](float ph) { Pose p = Aim(Gun::Pistol, 0); float k = std::sin(kPi * ph); p.rot[HB::RightUpperArm] = Quaternion::FromToRotation(Vector3::right(), Vector3(0.1f, 0.3f + 0.3f * k, 1).normalized()); return p; }, {}, nullptr, {}});
    add({"RopeDrag", 0.8f, false, [](float ph) { Pose p = Stand(); float k = std::sin(kPi * ph); Arm(p, false, 20, 90 - 60 * k, 90 * k); Arm(p, true, 60, 40, 60); Spine(p, -20 * k, -20 * k); Leg(p, true, 25 * k, 20); Leg(p, false, -15 * k, 10); return p; }, {}, nullptr, {}});
    add({"RopeFail", 0.6f, false, [](float ph) { Pose p = Stand(); float k = std::sin(kPi * ph); Arm(p, false, 20 + 60 * ph, 90 - 90 * ph, 10); Spine(p, 10 * k); return p; }, {}, nullptr, {}});
    // Once the legs are in, the body takes the seat point: it rides on the car as a child, so the
    // clip's own sideways motion is not followed.
    add({"GetInCar", 1.5f, false, [](float ph) { Pose p = Crouch(0, 0); float k = std::min(1.0f, ph * 1.5f); Leg(p, true, 90 * k, 90 * k); Leg(p, false, 90 * k, 90 * k); Spine(p, 20 * (1 - k)); p.hips = Vector3(0, -0.45f * k, 0.1f * k); return p; }, {},
         [](float ph) { return Vector3(0.6f * std::min(1.0f, ph * 1.5f), 0, 0.2f * ph); }, {{0.2f, "StartTweak"}, {1.05f, "HeliCopterSittingPos"}}});
    add({"GetOutCar", 1.2f, false, [](float ph) { Pose p = Stand(); float k = 1.0f - std::min(1.0f, ph * 1.4f); Leg(p, true, 90 * k, 90 * k); Leg(p, false, 90 * k, 90 * k); Spine(p, 20 * std::sin(kPi * ph)); p.hips = Vector3(0, -0.45f * k, 0); return p; }, {},
         [](float ph) { return Vector3(-0.6f * std::min(1.0f, ph * 1.4f), 0, 0); }, {}});
    add({"GetInHeli", 1.5f, false, [](float ph) { Pose p = Stand(); float k = std::min(1.0f, ph * 1.4f); Leg(p, true, 90 * k, 90 * k); Leg(p, false, 90 * k, 90 * k); Arm(p, true, 60, 40 * k, 60 * k); Arm(p, false, 60, 40 * k, 60 * k); p.hips = Vector3(0, -0.45f * k, 0); return p; }, {},
         [](float ph) { return Vector3(0, 0.5f * std::min(1.0f, ph * 1.4f), 0.4f * ph); }, {{1.3f, "HeliCopterSittingPos"}}});
    add({"Sit", 2.0f, true, [](float) { Pose p = Stand(); Leg(p, true, 90, 90); Leg(p, false, 90, 90); Arm(p, true, 40, 60, 60); Arm(p, false, 40, 60, 60); p.hips = Vector3(0, -0.45f, 0); return p; }, {}, nullptr, {}});
    // Two-wheelers: astride a motorbike with the hands on the grips; on a bicycle the same reach with
    // the legs turning the pedals (one turn per clip length).
    add({"GetOnMoto", 0.8f, false, [](float ph) { Pose p = Stand(); float k = std::min(1.0f, ph * 1.3f); Leg(p, false, 60 * k, 80 * k); Leg(p, true, 50 * k, 75 * k); Arm(p, true, 55, 70 * k, 30 * k); Arm(p, false, 55, 70 * k, 30 * k); Spine(p, 25 * k); p.hips = Vector3(0, -0.3f * k, 0); return p; }, {}, nullptr, {}});
    // Riding: the arms reach the grips of the straight bar (the hands component turns them with it).
    add({"RideMoto", 2.0f, true, [](float ph) {
             Pose p = Stand();
             Leg(p, true, 50, 75, 10);
             Leg(p, false, 50, 75, 10);
             // Leaning over the tank as far as the hands component's straight pose has it.
             Spine(p, 40 + 2 * std::sin(2 * kPi * ph));
             const motorbike_rider::RiderPose straight = motorbike_rider::Solve(0.0f);
             p.rot[HB::LeftUpperArm] = Quaternion::Euler(straight.left.upper);
             p.rot[HB::LeftLowerArm] = Quaternion::Euler(straight.left.fore);
             p.rot[HB::RightUpperArm] = Quaternion::Euler(straight.right.upper);
             p.rot[HB::RightLowerArm] = Quaternion::Euler(straight.right.fore);
             p.hips = motorbike_rider::kHipsDrop;
             return p;
         }, {}, nullptr, {}});
    add({"BikeMount", 0.6f, true, [](float) { Pose p = Stand(); Leg(p, true, 40, 70); Leg(p, false, 40, 70); Arm(p, true, 55, 70, 25); Arm(p, false, 55, 70, 25); Spine(p, 30); p.hips = Vector3(0, -0.25f, 0); return p; }, {}, nullptr, {}});
    add({"Pedal", 1.0f, true, [](float ph) {
             Pose p = Stand();
             const float a = 2 * kPi * ph;
             // The feet follow the cranks: the thigh rises and falls, the knee opens as it falls.
             Leg(p, true, 45 + 25 * std::sin(a), 80 + 25 * std::sin(a), 10);
             Leg(p, false, 45 - 25 * std::sin(a), 80 - 25 * std::sin(a), 10);
             Arm(p, true, 55, 70, 25);
             Arm(p, false, 55, 70, 25);
             Spine(p, 30, 4 * std::sin(a));
             p.hips = Vector3(0, -0.25f, 0);
             return p;
         }, {}, nullptr, {}});
    // A driver shot at the wheel: slumped forward and to the side in the seat.
    add({"SitDead", 2.0f, true, [](float) { Pose p = Stand(); Leg(p, true, 90, 90); Leg(p, false, 80, 95); Arm(p, true, 10, 20, 10); Arm(p, false, 15, 10, 20); Spine(p, 35, 10); p.rot[HB::Head] = Quaternion::Euler(25, 0, 30); p.hips = Vector3(0, -0.45f, 0); return p; }, {}, nullptr, {}});
    add({"JumpOut", 1.0f, false, [](float ph) { Pose p = Lying(false, 1.0f - std::sin(kPi * ph) * 0.6f); return p; }, {}, [](float ph) { return Vector3(-1.5f * ph, 0, 0); }, {}});
    add({"Death", 1.2f, false, [](float ph) { return Lying(true, 1.0f - std::min(1.0f, ph * 1.3f)); }, {}, nullptr, {}});
    add({"GetUpFront", 2.0f, false, [](float ph) { return Lying(false, std::min(1.0f, ph * 1.1f)); }, {}, nullptr, {}});
    add({"GetUpBack", 2.0f, false, [](float ph) { return Lying(true, std::min(1.0f, ph * 1.1f)); }, {}, nullptr, {}});
    return c;
}


// ---- the character's controller ----

using P = AnimatorControllerParameterType;
using M = AnimatorConditionMode;

std::shared_ptr<Motion> ClipMotion(const std::string& clip) {
    auto m = std::make_shared<Motion>();
    m->clip = clip;
    return m;
}

std::shared_ptr<Motion> Tree1D(const std::string& parameter, std::vector<std::pair<std::string, float>> children) {
    auto m = std::make_shared<Motion>();
    m->blendParameter = parameter;
    for (auto& [clip, threshold] : children) {
        ChildMotion c;
        c.motion = ClipMotion(clip);
        c.threshold = threshold;
        m->children.push_back(c);
    }
    return m;
}

AnimatorState MakeState(const std::string& name, std::shared_ptr<Motion> motion, const std::string& tag = "") {
    AnimatorState s;
    s.name = name;
    s.tag = tag;
    s.motion = std::move(motion);
    return s;
}

AnimatorStateTransition Go(const std::string& to, std::vector<AnimatorCondition> conditions, float duration = 0.15f) {
    AnimatorStateTransition t;
    t.destinationState = to;
    t.conditions = std::move(conditions);
    t.duration = duration;
    return t;
}

AnimatorStateTransition AtEnd(const std::string& to, float exitTime = 0.9f, std::vector<AnimatorCondition> conditions = {}) {
    AnimatorStateTransition t = Go(to, std::move(conditions), 0.1f);
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

// The vehicle kind number of a helicopter in the "VehicleType" parameter.
constexpr float kCopter = 5.0f;
constexpr float kMotorbike = 2.0f;
constexpr float kBicycle = 3.0f;
// The point-sound kind of an ordinary landing.
constexpr int TypeOfSoundNormalLanding = 10;

// State behaviours the game attaches, as the controller data names them: only their type name and
// designer fields are data, the game builds its own behaviour from them when it reads the file.
struct SoundTypeBehaviourData : StateBehaviour {
    int soundType = -1;
};

// Plays its clip at the body when its state begins.
struct SoundClipBehaviourData : StateBehaviour {
    std::string sound;
};

// Fires the recorded attack of the body's weapon controller while its state plays.
struct ShootingBehaviourData : StateBehaviour {};

// Fires the swing of a melee state through the body's weapon controller, once per visit.
struct MeleeHitBehaviourData : StateBehaviour {};

// The fighting NPC's counterparts: they reach the weapons of the combat controller driving the NPC.
struct NpcShootingBehaviourData : StateBehaviour {};
struct NpcMeleeHitBehaviourData : StateBehaviour {};
// Ends the movement lock of a driver thrown out of a vehicle near the end of the throw.
struct ForceGetOutResetData : StateBehaviour {};

void DescribeBehaviourData() {
    TypeBuilder<NpcShootingBehaviourData>("NPCShootingAssistant").Base<StateBehaviour>();
    TypeBuilder<NpcMeleeHitBehaviourData>("NPCMeleeHitAssistant").Base<StateBehaviour>();
    TypeBuilder<ForceGetOutResetData>("ForceGetOutReset").Base<StateBehaviour>();
    TypeBuilder<SoundTypeBehaviourData>("PlaySoundTypeOnAnimation")
        .Base<StateBehaviour>()
        .Field("soundType", &SoundTypeBehaviourData::soundType);
    TypeBuilder<SoundClipBehaviourData>("PlaySoundOnAnimation").Base<StateBehaviour>().Field("sound", &SoundClipBehaviourData::sound);
    TypeBuilder<ShootingBehaviourData>("ShootingAssistant").Base<StateBehaviour>();
    TypeBuilder<MeleeHitBehaviourData>("MeleeHitAssistant").Base<StateBehaviour>();
}

std::shared_ptr<StateBehaviour> SoundOnEnter(int soundType) {
    auto b = std::make_shared<SoundTypeBehaviourData>();
    b->soundType = soundType;
    return b;
}

// "RangedWeaponType" numbers: the launchers (5 and 7); the long guns are those above the revolver
// (1) but the launchers.
constexpr float kLauncher = 5.0f, kRocketLauncher = 7.0f, kRevolver = 1.0f;

// The arms over the legs' motion, the hero's and a fighting person's alike: aiming a pistol (and
// revolver), a long gun or a launcher while strafing, with the shot clip and its shooting
// behaviour; a launcher not aimed is carried on the shoulder on the ground (in the air, in the
// water and at a wall the legs' own arms take over).
template <class Shooting>
AnimatorControllerLayer MakeArmsLayer(const char* shootPistolClip, const char* shootRifleClip, const char* shootLauncherClip) {
    AnimatorControllerLayer arms;
    arms.name = "Arms";
    arms.defaultWeight = 1.0f;
    arms.iKPass = true;
    arms.boneMask = std::make_shared<BoneMask>();
    arms.boneMask->name = "UpperBody";
    arms.boneMask->paths = {"@Spine"};
    AnimatorStateMachine& am = arms.stateMachine;
    am.defaultState = "Empty";
    using C = std::vector<AnimatorCondition>;
    auto all = [](std::initializer_list<C> parts) {
        C c;
        for (const C& part : parts) c.insert(c.end(), part.begin(), part.end());
        return c;
    };
    const C aiming = {{M::If, "Strafe", 0}}, notAiming = {{M::IfNot, "Strafe", 0}};
    const C rifle = {{M::Greater, "RangedWeaponType", kRevolver}, {M::NotEqual, "RangedWeaponType", kLauncher},
                     {M::NotEqual, "RangedWeaponType", kRocketLauncher}};
    const C notLauncher = {{M::NotEqual, "RangedWeaponType", kLauncher}, {M::NotEqual, "RangedWeaponType", kRocketLauncher}};
    // Carrying on foot: on the ground, not flying, swimming, clinging to a wall or fighting hand to hand.
    const C onFoot = {{M::If, "OnGround", 0}, {M::IfNot, "IsFlying", 0}, {M::IfNot, "IsOnWater", 0}, {M::IfNot, "NearWall", 0},
                      {M::IfNot, "DoMelee", 0}};
    AnimatorState empty = MakeState("Empty", nullptr);
    empty.transitions = {Go("AimPistol", all({aiming, {{M::Greater, "RangedWeaponType", -1}, {M::Less, "RangedWeaponType", 2}}})),
                         Go("AimRifle", all({aiming, rifle}))};
    for (float launcher : {kLauncher, kRocketLauncher}) {
        empty.transitions.push_back(Go("AimLauncher", all({aiming, {{M::Equals, "RangedWeaponType", launcher}}})));
        empty.transitions.push_back(Go("CarryLauncher", all({notAiming, onFoot, {{M::Equals, "RangedWeaponType", launcher}}}), 0.2f));
    }
    // The carry ends when the launcher is aimed, put away or changed, or the body leaves its feet.
    AnimatorState carry = MakeState("CarryLauncher", ClipMotion("CarryLauncher"));
    carry.transitions = {Go("AimLauncher", aiming), Go("Empty", notLauncher, 0.2f)};
    for (const AnimatorCondition& c : onFoot) {
        AnimatorCondition off = c;
        off.mode = c.mode == M::If ? M::IfNot : M::If;
        carry.transitions.push_back(Go("Empty", {off}, 0.2f));
    }
    AnimatorState aimPistol = MakeState("AimPistol", ClipMotion("AimPistol"), "Aim");
    aimPistol.transitions = {Go("ShootPistol", {{M::If, "RangedWeaponShoot", 0}}, 0.05f), Go("Empty", notAiming)};
    AnimatorState aimRifle = MakeState("AimRifle", ClipMotion("AimRifle"), "Aim");
    aimRifle.transitions = {Go("ShootRifle", {{M::If, "RangedWeaponShoot", 0}}, 0.05f), Go("Empty", notAiming)};
    AnimatorState aimLauncher = MakeState("AimLauncher", ClipMotion("AimLauncher"), "Aim");
    aimLauncher.transitions = {Go("ShootLauncher", {{M::If, "RangedWeaponShoot", 0}}, 0.05f), Go("Empty", notAiming)};
    AnimatorState shootPistol = MakeState("ShootPistol", ClipMotion(shootPistolClip), "Shoot");
    shootPistol.speedParameter = "ShootSpeed";
    shootPistol.behaviours.push_back(std::make_shared<Shooting>());
    shootPistol.transitions = {AtEnd("AimPistol", 0.95f)};
    AnimatorState shootRifle = MakeState("ShootRifle", ClipMotion(shootRifleClip), "Shoot");
    shootRifle.speedParameter = "ShootSpeed";
    shootRifle.behaviours.push_back(std::make_shared<Shooting>());
    shootRifle.transitions = {AtEnd("AimRifle", 0.95f)};
    AnimatorState shootLauncher = MakeState("ShootLauncher", ClipMotion(shootLauncherClip), "Shoot");
    shootLauncher.speedParameter = "ShootSpeed";
    shootLauncher.behaviours.push_back(std::make_shared<Shooting>());
    shootLauncher.transitions = {AtEnd("AimLauncher", 0.95f)};
    am.states = {empty, carry, aimPistol, aimRifle, aimLauncher, shootPistol, shootRifle, shootLauncher};
    return arms;
}

// The parameters and state names the character's motor and powers use.
AnimatorController MakeCharacterController(const std::vector<std::string>& clips) {
    AnimatorController c;
    c.name = "Character";
    for (const std::string& clip : clips) c.clipFiles.push_back("Animation/Clips/" + clip + ".clip.json");
    auto param = [&](const char* name, P type, float def = 0.0f) {
        AnimatorControllerParameter p;
        p.name = name;
        p.type = type;
        p.defaultFloat = def;
        p.defaultInt = static_cast<int>(def);
        c.parameters.push_back(p);
    };
    for (const char* f : {"Forward", "Turn", "Stamina", "Jump", "JumpLeg", "StrafeDir"}) param(f, P::Float);
    param("MeleeWeaponAttackSpeed", P::Float, 1.0f);
    param("GroundedSpeedMultiplier", P::Float, 1.0f);
    param("ShootSpeed", P::Float, 1.0f);
    for (const char* b : {"Crouch", "OnGround", "Strafe", "Sprint", "DoMelee", "RangedWeaponShoot", "RangedWeaponRecharge",
                          "JumpOut", "ForceGet", "DeadInCar", "CharacterLeftFromVehicle", "IsMoving", "NearWall", "IsOnWater",
                          "UseSuperheroLandings", "Flying", "Gliding", "IsFlying", "DoSmash", "out", "GetOutHeli", "IsSkateBoard"})
        param(b, P::Bool);
    for (const char* t : {"Reset", "Die", "ClimbLow", "ClimbMedium", "ClimbHigh", "GetIn", "GetOut", "StartInCar", "ShootRopeFly",
                          "ShootRopeDrag", "RopeFail", "IsWebThrow", "DoAbility"})
        param(t, P::Trigger);
    param("Melee", P::Int, -2.0f);
    param("MeleeWeaponType", P::Int);
    param("RangedWeaponType", P::Int, -1.0f);
    param("VehicleType", P::Int);

    AnimatorControllerLayer base;
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Grounded";
    AnimatorState grounded = MakeState("Grounded", Tree1D("Forward", {{"Idle", 0.0f}, {"Walk", 0.3f}, {"Run", 0.8f}, {"Sprint", 1.0f}}));
    grounded.speedParameter = "GroundedSpeedMultiplier";
    grounded.iKOnFeet = true;
    grounded.transitions = {Go("Airborne", {{M::IfNot, "OnGround", 0}}), Go("Crouching", {{M::If, "Crouch", 0}}),
                            Go("Strafing", {{M::If, "Strafe", 0}}), Go("WallClimb", {{M::If, "NearWall", 0}}),
                            Go("Smash", {{M::If, "DoSmash", 0}})};
    AnimatorState crouching = MakeState("Crouching", Tree1D("Forward", {{"CrouchIdle", 0.0f}, {"CrouchWalk", 0.5f}}));
    crouching.transitions = {Go("Grounded", {{M::IfNot, "Crouch", 0}}), Go("Airborne", {{M::IfNot, "OnGround", 0}})};
    auto strafe = std::make_shared<Motion>();
    strafe->blendType = BlendTreeType::FreeformCartesian2D;
    strafe->blendParameter = "StrafeDir";
    strafe->blendParameterY = "Forward";
    for (auto [clip, x, y] : std::vector<std::tuple<const char*, float, float>>{
             {"Idle", 0, 0}, {"StrafeLeft", -1, 0}, {"StrafeRight", 1, 0}, {"Walk", 0, 0.5f}, {"Run", 0, 1}}) {
        ChildMotion cm;
        cm.motion = ClipMotion(clip);
        cm.position = Vector2(x, y);
        strafe->children.push_back(cm);
    }
    AnimatorState strafing = MakeState("Strafing", strafe);
    strafing.transitions = {Go("Grounded", {{M::IfNot, "Strafe", 0}}), Go("Airborne", {{M::IfNot, "OnGround", 0}})};
    AnimatorState airborne = MakeState("Airborne", Tree1D("Jump", {{"Fall", -4.0f}, {"JumpUp", 4.0f}}));
    airborne.transitions = {Go("Landing", {{M::If, "OnGround", 0}, {M::If, "UseSuperheroLandings", 0}}, 0.05f),
                            Go("Grounded", {{M::If, "OnGround", 0}}, 0.1f), Go("WallClimb", {{M::If, "NearWall", 0}}),
                            Go("Gliding", {{M::If, "Gliding", 0}})};
    AnimatorState landing = MakeState("Landing", ClipMotion("Land"));
    landing.behaviours.push_back(SoundOnEnter(TypeOfSoundNormalLanding));
    landing.transitions = {AtEnd("Grounded")};
    AnimatorState climbLow = MakeState("ClimbLow", ClipMotion("ClimbLow"), "Climb");
    climbLow.transitions = {AtEnd("Grounded", 0.95f)};
    AnimatorState climbMedium = MakeState("ClimbMedium", ClipMotion("ClimbMedium"), "Climb");
    climbMedium.transitions = {AtEnd("Grounded", 0.95f)};
    AnimatorState wall = MakeState("WallClimb", ClipMotion("WallClimb"));
    wall.speedParameter = "Forward";
    wall.transitions = {Go("Airborne", {{M::IfNot, "NearWall", 0}, {M::IfNot, "OnGround", 0}}), Go("Grounded", {{M::IfNot, "NearWall", 0}})};
    AnimatorState flying = MakeState("Flying", Tree1D("Forward", {{"FlyIdle", 0.0f}, {"Fly", 1.0f}}));
    flying.transitions = {Go("Airborne", {{M::IfNot, "IsFlying", 0}}, 0.3f)};
    // Hovering while aiming: the arms layer holds the aim over it.
    AnimatorState flyAim = MakeState("FlyAim", ClipMotion("FlyIdle"));
    flyAim.transitions = {Go("Airborne", {{M::IfNot, "IsFlying", 0}}, 0.3f)};
    AnimatorState gliding = MakeState("Gliding", ClipMotion("Glide"));
    gliding.transitions = {Go("Airborne", {{M::IfNot, "Gliding", 0}}, 0.3f)};
    AnimatorState swimming = MakeState("Swimming", Tree1D("Forward", {{"SwimIdle", 0.0f}, {"Swim", 0.5f}}));
    swimming.transitions = {Go("Grounded", {{M::IfNot, "IsOnWater", 0}, {M::If, "OnGround", 0}}, 0.3f),
                            Go("Airborne", {{M::IfNot, "IsOnWater", 0}, {M::IfNot, "OnGround", 0}}, 0.3f)};
    AnimatorState death = MakeState("Death", ClipMotion("Death"), "Dead");
    death.transitions = {Go("Grounded", {{M::If, "Reset", 0}}, 0.0f)};
    AnimatorState ropeDrag = MakeState("RopeDrag", ClipMotion("RopeDrag"));
    ropeDrag.transitions = {AtEnd("Grounded")};
    AnimatorState fail = MakeState("Fail", ClipMotion("RopeFail"));
    fail.transitions = {AtEnd("Grounded")};
    AnimatorState ropeFly = MakeState("RopeFly", ClipMotion("RopeShoot"));
    ropeFly.transitions = {AtEnd("Airborne")};
    AnimatorState smash = MakeState("Smash", ClipMotion("Smash"));
    smash.transitions = {AtEnd("Grounded", 0.95f)};
    // The super kick.
    AnimatorState ability = MakeState("DoAbility", ClipMotion("SuperKick"), "Ability");
    auto whoosh = std::make_shared<SoundClipBehaviourData>();
    whoosh->sound = "Sounds/swing.wav";
    ability.behaviours.push_back(whoosh);
    ability.transitions = {AtEnd("Grounded", 0.95f)};
    sm.states = {grounded, crouching, strafing, airborne, landing, climbLow, climbMedium, wall, flying, flyAim, gliding, swimming, death, ropeDrag, fail, ropeFly, smash, ability};

    // Melee swings by the integer "Melee", at the weapon's attack speed.
    AnimatorStateMachine melee;
    melee.name = "Melee";
    struct Swing {
        const char* name;
        int value;
        const char* clip;
        bool mirror;
    };
    const Swing swings[] = {{"PunchLeft1", 0, "PunchLeft", false},   {"PunchLeft2", 1, "PunchLeft", false},
                            {"PunchLeft3", 2, "PunchLeft", false},   {"PunchRight1", 3, "PunchRight", false},
                            {"PunchRight2", 4, "PunchRight", false}, {"PunchRight3", 5, "PunchRight", false},
                            {"PunchRight4", 6, "PunchRight", false}, {"StabRight1", 20, "PunchRight", false},
                            {"StabRight2", 21, "PunchRight", false}, {"StabRight3", 22, "PunchRight", false},
                            {"DoubleArmHit1", 30, "DoubleArmHit", false}, {"DoubleArmHit2", 31, "DoubleArmHit", false},
                            {"DoubleArmHit3", 32, "DoubleArmHit", false},   {"BattleAxeHit1", 40, "PunchRight", false},
                            {"BattleAxeHit2", 41, "PunchLeft", false}, {"LowKickLeft1", 100, "Kick", true},
                            {"LowKickRight1", 101, "Kick", false},   {"HighKickLeft1", 102, "SuperKick", true},
                            {"HighKickRight1", 103, "SuperKick", false}, {"HighKickRight2", 104, "SuperKick", false},
                            {"HighKick360Right1", 105, "SpinKick", false}, {"GroundSmash", 125, "DoubleArmHit", false}};
    for (const Swing& sw : swings) {
        AnimatorState st = MakeState(sw.name, ClipMotion(sw.clip), "Melee");
        st.mirror = sw.mirror;
        st.speedParameter = "MeleeWeaponAttackSpeed";
        st.behaviours.push_back(std::make_shared<MeleeHitBehaviourData>());
        st.transitions = {AtEnd("Base Layer.Grounded", 0.95f)};
        melee.states.push_back(st);
        AnimatorStateTransition any = Go(sw.name, {{M::If, "DoMelee", 0}, {M::Equals, "Melee", static_cast<float>(sw.value)}}, 0.05f);
        any.canTransitionToSelf = false;
        sm.anyStateTransitions.push_back(any);
    }
    sm.stateMachines.push_back(melee);

    // Vehicles.
    AnimatorStateMachine vehicle;
    vehicle.name = "Vehicle";
    AnimatorState getIn = MakeState("GetIn", ClipMotion("GetInCar"), "Vehicle");
    getIn.transitions = {AtEnd("Sitting", 0.95f)};
    AnimatorState getInHeli = MakeState("GetInHeli", ClipMotion("GetInHeli"), "Vehicle");
    getInHeli.transitions = {AtEnd("Sitting", 0.95f)};
    AnimatorState sitting = MakeState("Sitting", ClipMotion("Sit"), "Vehicle");
    sitting.transitions = {Go("JumpOut", {{M::If, "GetOut", 0}, {M::If, "JumpOut", 0}}, 0.1f), Go("GetOut", {{M::If, "GetOut", 0}}, 0.1f),
                           Go("Base Layer.Death", {{M::If, "DeadInCar", 0}}, 0.1f)};
    AnimatorState getOut = MakeState("GetOut", ClipMotion("GetOutCar"), "Vehicle");
    AnimatorStateTransition leave = AtEnd("Base Layer.Grounded", 0.95f);
    getOut.transitions = {leave};
    AnimatorState jumpOut = MakeState("JumpOut", ClipMotion("JumpOut"), "Vehicle");
    jumpOut.transitions = {AtEnd("Base Layer.Airborne", 0.9f, {{M::IfNot, "OnGround", 0}}), AtEnd("Base Layer.Grounded", 0.95f)};
    AnimatorState getOnMoto = MakeState("GetOnMoto", ClipMotion("GetOnMoto"), "Vehicle");
    getOnMoto.transitions = {AtEnd("RidingMoto", 0.95f)};
    AnimatorState ridingMoto = MakeState("RidingMoto", ClipMotion("RideMoto"), "Vehicle");
    ridingMoto.transitions = sitting.transitions;
    // On a bicycle the hero reaches for the bar without a car's root motion; once his bones hang
    // under the bicycle its own animator pedals them.
    AnimatorState ridingBike = MakeState("RidingBike", ClipMotion("BikeMount"), "Vehicle");
    ridingBike.transitions = sitting.transitions;
    vehicle.states = {getIn, getInHeli, sitting, getOut, jumpOut, getOnMoto, ridingMoto, ridingBike};
    vehicle.defaultState = "GetIn";
    sm.stateMachines.push_back(vehicle);

    auto any = [&](const char* to, std::vector<AnimatorCondition> when, float duration = 0.1f) {
        AnimatorStateTransition t = Go(to, std::move(when), duration);
        t.canTransitionToSelf = false;
        sm.anyStateTransitions.insert(sm.anyStateTransitions.begin(), t);
    };
    // Inserted at the front in reverse priority: death first.
    any("Base Layer.Gliding", {{M::If, "Gliding", 0}, {M::IfNot, "IsFlying", 0}}, 0.3f);
    any("Base Layer.Flying", {{M::If, "IsFlying", 0}, {M::IfNot, "Strafe", 0}}, 0.3f);
    any("Base Layer.FlyAim", {{M::If, "IsFlying", 0}, {M::If, "Strafe", 0}}, 0.3f);
    any("Base Layer.Fail", {{M::If, "RopeFail", 0}});
    any("Base Layer.RopeFly", {{M::If, "ShootRopeFly", 0}});
    any("Base Layer.RopeDrag", {{M::If, "ShootRopeDrag", 0}});
    any("Base Layer.ClimbMedium", {{M::If, "ClimbMedium", 0}});
    any("Base Layer.ClimbLow", {{M::If, "ClimbLow", 0}});
    any("Base Layer.Vehicle.GetIn", {{M::If, "GetIn", 0}}, 0.2f);
    any("Base Layer.Vehicle.GetInHeli", {{M::If, "GetIn", 0}, {M::Equals, "VehicleType", kCopter}}, 0.2f);
    any("Base Layer.Vehicle.GetOnMoto", {{M::If, "GetIn", 0}, {M::Equals, "VehicleType", kMotorbike}}, 0.2f);
    any("Base Layer.Vehicle.RidingBike", {{M::If, "GetIn", 0}, {M::Equals, "VehicleType", kBicycle}}, 0.2f);
    any("Base Layer.Vehicle.Sitting", {{M::If, "StartInCar", 0}}, 0.0f);
    any("Base Layer.DoAbility", {{M::If, "DoAbility", 0}}, 0.05f);
    any("Base Layer.Swimming", {{M::If, "IsOnWater", 0}}, 0.3f);
    any("Base Layer.Death", {{M::If, "Die", 0}}, 0.1f);
    c.layers.push_back(base);

    // Arms: aiming and shooting over the legs' motion.
    AnimatorControllerLayer arms = MakeArmsLayer<ShootingBehaviourData>("ShootPistol", "ShootRifle", "ShootLauncher");
    AnimatorStateMachine& am = arms.stateMachine;
    // The throw of the net, balloon and bubble powers, over whatever the legs do.
    AnimatorState webThrow = MakeState("WebThrow", ClipMotion("WebThrow"), "Throw");
    webThrow.transitions = {AtEnd("Empty", 0.95f)};
    AnimatorStateTransition toThrow = Go("WebThrow", {{M::If, "IsWebThrow", 0}}, 0.05f);
    toThrow.canTransitionToSelf = false;
    am.anyStateTransitions.push_back(toThrow);
    am.states.push_back(webThrow);
    c.layers.push_back(arms);
    return c;
}

// The get-up a knocked-down body's ragdoll plays once it is calm: the wake-up component sets one of
// the two bools; each any-state transition fires once, then the body stands.
AnimatorController MakeWakeUpController() {
    AnimatorController c;
    c.name = "WakeUp";
    for (const char* clip : {"GetUpFront", "GetUpBack", "Idle"}) c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    for (const char* b : {"GetUpFromBack", "GetUpFromChest"}) {
        AnimatorControllerParameter p;
        p.name = b;
        p.type = P::Bool;
        c.parameters.push_back(p);
    }
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Lying";
    AnimatorState lying = MakeState("Lying", ClipMotion("GetUpFront"));
    lying.speed = 0.0f;
    AnimatorState chest = MakeState("GetUpFromChest", ClipMotion("GetUpFront"), "GetUp");
    chest.transitions = {AtEnd("Standing", 0.98f)};
    AnimatorState back = MakeState("GetUpFromBack", ClipMotion("GetUpBack"), "GetUp");
    back.transitions = {AtEnd("Standing", 0.98f)};
    AnimatorState standing = MakeState("Standing", ClipMotion("Idle"));
    sm.states = {lying, chest, back, standing};
    for (const char* state : {"GetUpFromBack", "GetUpFromChest"}) {
        AnimatorStateTransition t = Go(state, {{M::If, state, 0}}, 0.0f);
        t.canTransitionToSelf = false;
        sm.anyStateTransitions.push_back(t);
    }
    c.layers.push_back(base);
    return c;
}

// A standing NPC's controller: it idles, and walks (the clip's root motion carries it) while its
// controller sets "Walk".
AnimatorController MakeNpcController() {
    AnimatorController c;
    c.name = "Npc";
    for (const char* clip : {"Idle", "Walk"}) c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    AnimatorControllerParameter walk;
    walk.name = "Walk";
    walk.type = P::Bool;
    c.parameters.push_back(walk);
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Idle";
    AnimatorState idle = MakeState("Idle", ClipMotion("Idle"));
    idle.transitions = {Go("Walk", {{M::If, "Walk", 0}}, 0.25f)};
    AnimatorState walking = MakeState("Walk", ClipMotion("Walk"));
    walking.transitions = {Go("Idle", {{M::IfNot, "Walk", 0}}, 0.25f)};
    sm.states = {idle, walking};
    c.layers.push_back(base);
    return c;
}

AnimatorControllerParameter Param(const char* name, P type, float def = 0.0f) {
    AnimatorControllerParameter p;
    p.name = name;
    p.type = type;
    p.defaultFloat = def;
    p.defaultInt = static_cast<int>(def);
    return p;
}

// A fighting NPC: walk, run and sprint by "Forward" (its run speed is 1, a flight 2.5), strafing
// while it aims, aim and shoot on the arms, one melee state per swing number, the ground smash, a
// flinch, death, and the seat of a vehicle with the step out, and the throw-out that holds the NPC until it ends.
AnimatorController MakeSmartNpcController() {
    AnimatorController c;
    c.name = "SmartNpc";
    for (const char* clip : {"Idle", "Walk", "Run", "Sprint", "StrafeLeft", "StrafeRight", "Fall", "AimPistol", "AimRifle", "AimLauncher", "CarryLauncher", "NpcShootPistol",
                             "NpcShootRifle", "NpcShootLauncher", "PunchLeft", "PunchRight", "Kick", "SuperKick", "SpinKick", "DoubleArmHit", "Smash", "Hit",
                             "Death", "Sit", "JumpOut", "GetOutCar"})
        c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    for (const char* f : {"Forward", "Turn", "StrafeDir"}) c.parameters.push_back(Param(f, P::Float));
    c.parameters.push_back(Param("ShootSpeed", P::Float, 1.0f));
    for (const char* b : {"OnGround", "Strafe", "DoMelee", "RangedWeaponShoot", "RangedWeaponRecharge", "ForceGet", "DeadInCar", "IsMoving",
                          "DoSmash", "Walk", "BiCycle"})
        c.parameters.push_back(Param(b, P::Bool));
    // Never set for a person (it neither flies, swims nor climbs); the arms layer's carry reads them.
    for (const char* b : {"IsFlying", "IsOnWater", "NearWall"}) c.parameters.push_back(Param(b, P::Bool));
    for (const char* t : {"StartInCar", "Hit", "Die"}) c.parameters.push_back(Param(t, P::Trigger));
    c.parameters.push_back(Param("Melee", P::Int, -2.0f));
    c.parameters.push_back(Param("MeleeWeaponType", P::Int));
    c.parameters.push_back(Param("RangedWeaponType", P::Int, -1.0f));
    c.parameters.push_back(Param("VehicleType", P::Int));

    AnimatorControllerLayer base;
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Grounded";
    AnimatorState grounded = MakeState("Grounded", Tree1D("Forward", {{"Idle", 0.0f}, {"Walk", 0.5f}, {"Run", 1.0f}, {"Sprint", 2.5f}}));
    grounded.transitions = {Go("Airborne", {{M::IfNot, "OnGround", 0}}), Go("Strafing", {{M::If, "Strafe", 0}}),
                            Go("Smash", {{M::If, "DoSmash", 0}})};
    auto strafe = std::make_shared<Motion>();
    strafe->blendType = BlendTreeType::FreeformCartesian2D;
    strafe->blendParameter = "StrafeDir";
    strafe->blendParameterY = "Forward";
    for (auto [clip, x, y] : std::vector<std::tuple<const char*, float, float>>{
             {"Idle", 0, 0}, {"StrafeLeft", -1, 0}, {"StrafeRight", 1, 0}, {"Walk", 0, 0.5f}, {"Run", 0, 1}}) {
        ChildMotion cm;
        cm.motion = ClipMotion(clip);
        cm.position = Vector2(x, y);
        strafe->children.push_back(cm);
    }
    AnimatorState strafing = MakeState("Strafing", strafe);
    strafing.transitions = {Go("Grounded", {{M::IfNot, "Strafe", 0}}), Go("Airborne", {{M::IfNot, "OnGround", 0}})};
    AnimatorState airborne = MakeState("Airborne", ClipMotion("Fall"));
    airborne.transitions = {Go("Grounded", {{M::If, "OnGround", 0}}, 0.1f)};
    AnimatorState smash = MakeState("Smash", ClipMotion("Smash"));
    smash.transitions = {AtEnd("Grounded", 0.95f)};
    AnimatorState hit = MakeState("Hit", ClipMotion("Hit"));
    hit.transitions = {AtEnd("Grounded", 0.9f)};
    AnimatorState death = MakeState("Death", ClipMotion("Death"), "Dead");
    sm.states = {grounded, strafing, airborne, smash, hit, death};

    AnimatorStateMachine melee;
    melee.name = "Melee";
    const std::pair<int, const char*> swings[] = {{0, "PunchLeft"},     {1, "PunchLeft"},     {2, "PunchLeft"},    {3, "PunchRight"},
                                                  {4, "PunchRight"},    {5, "PunchRight"},    {6, "PunchRight"},   {20, "PunchRight"},
                                                  {21, "PunchRight"},   {22, "PunchRight"},   {30, "DoubleArmHit"}, {31, "DoubleArmHit"},
                                                  {32, "DoubleArmHit"}, {40, "PunchRight"},   {41, "PunchLeft"},   {100, "Kick"},
                                                  {101, "Kick"},        {102, "SuperKick"},   {103, "SuperKick"},  {104, "SuperKick"},
                                                  {105, "SpinKick"},    {125, "DoubleArmHit"}};
    for (const auto& [value, clip] : swings) {
        const std::string name = "Swing" + std::to_string(value);
        AnimatorState st = MakeState(name, ClipMotion(clip), "Melee");
        st.mirror = value == 100 || value == 102;
        st.behaviours.push_back(std::make_shared<NpcMeleeHitBehaviourData>());
        st.transitions = {AtEnd("Base Layer.Grounded", 0.95f)};
        melee.states.push_back(st);
        AnimatorStateTransition any = Go(name, {{M::If, "DoMelee", 0}, {M::Equals, "Melee", static_cast<float>(value)}}, 0.05f);
        any.canTransitionToSelf = false;
        sm.anyStateTransitions.push_back(any);
    }
    sm.stateMachines.push_back(melee);

    AnimatorStateMachine vehicle;
    vehicle.name = "Vehicle";
    AnimatorState sitting = MakeState("Sitting", ClipMotion("Sit"), "Vehicle");
    // A living driver let out steps out and stands; only a forced exit jumps, only the dead fall.
    sitting.transitions = {Go("ForceGetOut", {{M::If, "ForceGet", 0}}, 0.1f), Go("Base Layer.Death", {{M::If, "DeadInCar", 0}}, 0.1f),
                           Go("GetOut", {{M::IfNot, "ForceGet", 0}, {M::IfNot, "DeadInCar", 0}}, 0.1f)};
    AnimatorState thrown = MakeState("ForceGetOut", ClipMotion("JumpOut"), "Vehicle");
    thrown.behaviours.push_back(std::make_shared<ForceGetOutResetData>());
    thrown.transitions = {AtEnd("Base Layer.Grounded", 0.95f)};
    AnimatorState getOut = MakeState("GetOut", ClipMotion("GetOutCar"), "Vehicle");
    getOut.transitions = {AtEnd("Base Layer.Grounded", 0.95f)};
    vehicle.states = {sitting, thrown, getOut};
    vehicle.defaultState = "Sitting";
    sm.stateMachines.push_back(vehicle);
    auto any = [&](const char* to, std::vector<AnimatorCondition> when, float duration) {
        AnimatorStateTransition t = Go(to, std::move(when), duration);
        t.canTransitionToSelf = false;
        sm.anyStateTransitions.insert(sm.anyStateTransitions.begin(), t);
    };
    any("Base Layer.Hit", {{M::If, "Hit", 0}}, 0.05f);
    any("Base Layer.Vehicle.Sitting", {{M::If, "StartInCar", 0}}, 0.0f);
    any("Base Layer.Death", {{M::If, "Die", 0}}, 0.1f);
    c.layers.push_back(base);

    c.layers.push_back(MakeArmsLayer<NpcShootingBehaviourData>("NpcShootPistol", "NpcShootRifle", "NpcShootLauncher"));
    return c;
}

// A pedestrian: idles, walks by root motion while "Walk" is set, rides a small bicycle while
// "BiCycle" is set (the rider's hands and feet are held on the grips); a board rider stands.
AnimatorController MakePedestrianController() {
    AnimatorController c;
    c.name = "Pedestrian";
    for (const char* clip : {"Idle", "Walk", "RideBicycle"}) c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    c.parameters.push_back(Param("Walk", P::Bool));
    c.parameters.push_back(Param("BiCycle", P::Bool));
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Idle";
    AnimatorState idle = MakeState("Idle", ClipMotion("Idle"));
    idle.transitions = {Go("Walk", {{M::If, "Walk", 0}}, 0.25f)};
    AnimatorState walking = MakeState("Walk", ClipMotion("Walk"));
    walking.transitions = {Go("Idle", {{M::IfNot, "Walk", 0}}, 0.25f)};
    AnimatorState bicycle = MakeState("RideBicycle", ClipMotion("RideBicycle"));
    bicycle.transitions = {Go("Idle", {{M::IfNot, "BiCycle", 0}}, 0.1f)};
    idle.transitions.push_back(Go("RideBicycle", {{M::If, "BiCycle", 0}}, 0.1f));
    walking.transitions.push_back(Go("RideBicycle", {{M::If, "BiCycle", 0}}, 0.1f));
    sm.states = {idle, walking, bicycle};
    c.layers.push_back(base);
    return c;
}

// The sample zombie: idle, walking and running by "Speed", a slow shamble when "Injured", and
// falling dead on "Die".
AnimatorController MakeZombieController() {
    AnimatorController c;
    c.name = "Zombie";
    for (const char* clip : {"Idle", "Walk", "Run", "CrouchIdle", "CrouchWalk", "Death"})
        c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    c.parameters.push_back(Param("Speed", P::Float));
    c.parameters.push_back(Param("Injured", P::Bool));
    c.parameters.push_back(Param("Die", P::Bool));
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Locomotion";
    AnimatorState walk = MakeState("Locomotion", Tree1D("Speed", {{"Idle", 0.0f}, {"Walk", 0.5f}, {"Run", 1.0f}}));
    walk.transitions = {Go("Injured", {{M::If, "Injured", 0}}, 0.2f), Go("Death", {{M::If, "Die", 0}}, 0.1f)};
    AnimatorState injured = MakeState("Injured", Tree1D("Speed", {{"CrouchIdle", 0.0f}, {"CrouchWalk", 0.5f}}));
    injured.transitions = {Go("Locomotion", {{M::IfNot, "Injured", 0}}, 0.2f), Go("Death", {{M::If, "Die", 0}}, 0.1f)};
    AnimatorState death = MakeState("Death", ClipMotion("Death"), "Dead");
    death.transitions = {Go("Locomotion", {{M::IfNot, "Die", 0}}, 0.2f)};
    sm.states = {walk, injured, death};
    c.layers.push_back(base);
    return c;
}

// The bicycle's rider: the bicycle's own animator drives the hero's bones once they hang under it.
// It holds the mount pose until the rider sits, then pedals as fast as "Speed" says.
AnimatorController MakeBikeRiderController() {
    AnimatorController c;
    c.name = "BikeRider";
    for (const char* clip : {"BikeMount", "Pedal"}) c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    auto param = [&](const char* name, P type) {
        AnimatorControllerParameter p;
        p.name = name;
        p.type = type;
        c.parameters.push_back(p);
    };
    param("Steer", P::Float);
    param("Direction", P::Int);
    param("Speed", P::Float);
    param("Revers", P::Bool);
    param("Sit", P::Bool);
    param("Enter", P::Bool);
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Mount";
    AnimatorState mount = MakeState("Mount", ClipMotion("BikeMount"));
    mount.transitions = {Go("Pedal", {{M::If, "Sit", 0}}, 0.2f)};
    AnimatorState pedal = MakeState("Pedal", ClipMotion("Pedal"));
    pedal.speedParameter = "Speed";
    pedal.transitions = {Go("Mount", {{M::IfNot, "Sit", 0}}, 0.2f)};
    sm.states = {mount, pedal};
    c.layers.push_back(base);
    return c;
}

// A seated character's controller: it holds its seat's clip, or slumps dead while "Dead" is set.
AnimatorController MakeSeatedController(const char* name, const char* seatClip, const char* seatState,
                                        const char* deadState) {
    AnimatorController c;
    c.name = name;
    for (const char* clip : {seatClip, "SitDead"}) c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    AnimatorControllerParameter dead;
    dead.name = "Dead";
    dead.type = P::Bool;
    c.parameters.push_back(dead);
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = seatState;
    AnimatorState seated = MakeState(seatState, ClipMotion(seatClip));
    seated.transitions = {Go(deadState, {{M::If, "Dead", 0}}, 0.3f)};
    AnimatorState slumped = MakeState(deadState, ClipMotion("SitDead"));
    slumped.transitions = {Go(seatState, {{M::IfNot, "Dead", 0}}, 0.0f)};
    sm.states = {seated, slumped};
    c.layers.push_back(base);
    return c;
}

// A seated driver.
AnimatorController MakeDriverController() { return MakeSeatedController("Driver", "Sit", "Sit", "SitDead"); }

// An AI motorbike rider: astride with his hands on the grips.
AnimatorController MakeMotoRiderController() { return MakeSeatedController("MotoRider", "RideMoto", "Ride", "RideDead"); }

// ---- the mechs ----

// A mech's legs, as the city generator builds them (paths under the mech's root): the pelvis carries
// the torso and two legs of hip, knee and foot joints.
struct MechPose {
    float pelvisY = 0.0f;     // offset from the standing height
    float hipL = 0, kneeL = 0, footL = 0, hipR = 0, kneeR = 0, footR = 0;  // degrees about x
    float torso = 0.0f;       // pitch of the torso (recoil)
    float yaw = 0.0f;         // root turn since the clip's start, degrees
    float forward = 0.0f;     // root travel since the clip's start, metres
};

constexpr float kMechPelvisHeight = 2.6f;

AnimationClip BakeMech(const std::string& name, float length, bool loop, const std::function<MechPose(float)>& pose, bool root,
                       std::vector<AnimationEvent> events = {}) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    c.wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
    c.frameRate = 30.0f;
    const int frames = c.frameCount();
    BoneTrack pelvis, torso, hipL, kneeL, footL, hipR, kneeR, footR;
    pelvis.path = "Rig/Pelvis";
    torso.path = "Rig/Pelvis/Torso";
    hipL.path = "Rig/Pelvis/HipL";
    kneeL.path = "Rig/Pelvis/HipL/KneeL";
    footL.path = "Rig/Pelvis/HipL/KneeL/FootL";
    hipR.path = "Rig/Pelvis/HipR";
    kneeR.path = "Rig/Pelvis/HipR/KneeR";
    footR.path = "Rig/Pelvis/HipR/KneeR/FootR";
    auto rot = [](BoneTrack& t, float deg) {
        Quaternion q = Quaternion::Euler(deg, 0, 0);
        t.rotations.insert(t.rotations.end(), {q.x, q.y, q.z, q.w});
    };
    for (int f = 0; f < frames; ++f) {
        const float t = std::min(static_cast<float>(f) / c.frameRate, c.length);
        const MechPose p = pose(t / c.length);
        pelvis.positions.insert(pelvis.positions.end(), {0.0f, kMechPelvisHeight + p.pelvisY, 0.0f});
        rot(torso, p.torso);
        rot(hipL, p.hipL);
        rot(kneeL, p.kneeL);
        rot(footL, p.footL);
        rot(hipR, p.hipR);
        rot(kneeR, p.kneeR);
        rot(footR, p.footR);
        if (root) {
            c.rootPositions.insert(c.rootPositions.end(), {0.0f, 0.0f, p.forward});
            Quaternion q = Quaternion::Euler(0, p.yaw, 0);
            c.rootRotations.insert(c.rootRotations.end(), {q.x, q.y, q.z, q.w});
        }
    }
    c.tracks = {pelvis, torso, hipL, kneeL, footL, hipR, kneeR, footR};
    c.events = std::move(events);
    return c;
}

// A stride: the legs swing in turn (a raised knee on the way forward), the pelvis dips at each step.
MechPose Stride(float ph, float swing) {
    MechPose p;
    const float l = std::sin(2 * kPi * ph), r = std::sin(2 * kPi * ph + kPi);
    p.hipL = -swing * l;
    p.hipR = -swing * r;
    p.kneeL = 35.0f * std::max(0.0f, std::cos(2 * kPi * ph));
    p.kneeR = 35.0f * std::max(0.0f, -std::cos(2 * kPi * ph));
    p.footL = -p.hipL * 0.5f;
    p.footR = -p.hipR * 0.5f;
    p.pelvisY = -0.12f * std::fabs(std::cos(2 * kPi * ph));
    return p;
}

// Crouched at rest: the knees folded, the pelvis low.
MechPose Crouched(float k) {
    MechPose p;
    p.hipL = p.hipR = -50.0f * k;
    p.kneeL = p.kneeR = 100.0f * k;
    p.footL = p.footR = -50.0f * k;
    p.pelvisY = -1.0f * k;
    return p;
}

std::vector<AnimationClip> MechClips() {
    std::vector<AnimationClip> clips;
    clips.push_back(BakeMech("MechIdle", 2.0f, true, [](float ph) { MechPose p; p.pelvisY = -0.03f * std::sin(2 * kPi * ph); return p; }, false));
    clips.push_back(BakeMech("MechParked", 1.0f, true, [](float) { return Crouched(1.0f); }, false));
    // One stride of both legs carries the body 3 m (1.9 m/s); backwards at half the pace.
    clips.push_back(BakeMech("MechWalk", 1.6f, true, [](float ph) { MechPose p = Stride(ph, 25.0f); p.forward = 3.0f * ph; return p; }, true));
    clips.push_back(BakeMech("MechWalkBack", 1.6f, true, [](float ph) { MechPose p = Stride(1.0f - ph, 18.0f); p.forward = -1.5f * ph; return p; }, true));
    // Stepping on the spot while turning 45 degrees a stride.
    clips.push_back(BakeMech("MechTurnLeft", 1.2f, true, [](float ph) { MechPose p = Stride(ph, 10.0f); p.yaw = -45.0f * ph; return p; }, true));
    clips.push_back(BakeMech("MechTurnRight", 1.2f, true, [](float ph) { MechPose p = Stride(ph, 10.0f); p.yaw = 45.0f * ph; return p; }, true));
    auto quarter = [](float sign) {
        return [sign](float ph) {
            MechPose p = Stride(ph, 12.0f);
            p.yaw = sign * 90.0f * (0.5f - 0.5f * std::cos(kPi * ph));
            return p;
        };
    };
    clips.push_back(BakeMech("MechRight90", 1.2f, false, quarter(1.0f), true));
    clips.push_back(BakeMech("MechLeft90", 1.2f, false, quarter(-1.0f), true));
    clips.push_back(BakeMech("MechTurn180", 2.0f, false, [](float ph) { MechPose p = Stride(ph * 2.0f, 12.0f); p.yaw = 180.0f * (0.5f - 0.5f * std::cos(kPi * ph)); return p; }, true));
    clips.push_back(BakeMech("MechStandUp", 1.4f, false, [](float ph) { return Crouched(1.0f - std::min(1.0f, ph * 1.2f)); }, false));
    clips.push_back(BakeMech("MechSitDown", 1.4f, false, [](float ph) { return Crouched(std::min(1.0f, ph * 1.2f)); }, false));
    clips.push_back(BakeMech("MechShoot", 0.8f, true, [](float ph) { MechPose p; p.torso = -6.0f * std::exp(-6.0f * ph) * std::sin(kPi * ph * 4.0f); return p; }, false));
    return clips;
}

// The mechs' controller: parked crouched until "Up", then a blend of walking and turning by the
// stick, the one-shot turns on their triggers, the shoot pose while "MakeShoot", and "Down" back to
// the crouch.
AnimatorController MakeMechController(const std::vector<AnimationClip>& clips) {
    AnimatorController c;
    c.name = "Mech";
    for (const AnimationClip& clip : clips) c.clipFiles.push_back("Animation/Clips/" + clip.name + ".clip.json");
    auto param = [&](const char* name, P type) {
        AnimatorControllerParameter p;
        p.name = name;
        p.type = type;
        c.parameters.push_back(p);
    };
    param("Forward", P::Float);
    param("Turn", P::Float);
    for (const char* t : {"Up", "Down", "Right90", "Left90", "Turn180"}) param(t, P::Trigger);
    param("MakeShoot", P::Bool);
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Parked";
    auto walk = std::make_shared<Motion>();
    walk->blendType = BlendTreeType::FreeformCartesian2D;
    walk->blendParameter = "Turn";
    walk->blendParameterY = "Forward";
    for (auto [clip, x, y] : std::vector<std::tuple<const char*, float, float>>{
             {"MechIdle", 0, 0}, {"MechWalk", 0, 1}, {"MechWalkBack", 0, -1}, {"MechTurnLeft", -1, 0}, {"MechTurnRight", 1, 0}}) {
        ChildMotion cm;
        cm.motion = ClipMotion(clip);
        cm.position = Vector2(x, y);
        walk->children.push_back(cm);
    }
    AnimatorState parked = MakeState("Parked", ClipMotion("MechParked"));
    parked.transitions = {Go("StandUp", {{M::If, "Up", 0}}, 0.1f)};
    AnimatorState standUp = MakeState("StandUp", ClipMotion("MechStandUp"));
    standUp.transitions = {AtEnd("Walking", 0.95f)};
    AnimatorState walking = MakeState("Walking", walk);
    walking.transitions = {Go("Right90", {{M::If, "Right90", 0}}, 0.15f), Go("Left90", {{M::If, "Left90", 0}}, 0.15f),
                           Go("Turn180", {{M::If, "Turn180", 0}}, 0.15f), Go("Shoot", {{M::If, "MakeShoot", 0}}, 0.15f)};
    AnimatorState right = MakeState("Right90", ClipMotion("MechRight90"));
    right.transitions = {AtEnd("Walking", 0.95f)};
    AnimatorState left = MakeState("Left90", ClipMotion("MechLeft90"));
    left.transitions = {AtEnd("Walking", 0.95f)};
    AnimatorState back = MakeState("Turn180", ClipMotion("MechTurn180"));
    back.transitions = {AtEnd("Walking", 0.95f)};
    AnimatorState shoot = MakeState("Shoot", ClipMotion("MechShoot"));
    shoot.transitions = {Go("Walking", {{M::IfNot, "MakeShoot", 0}}, 0.15f)};
    AnimatorState sitDown = MakeState("SitDown", ClipMotion("MechSitDown"));
    sitDown.transitions = {AtEnd("Parked", 0.98f)};
    sm.states = {parked, standUp, walking, right, left, back, shoot, sitDown};
    AnimatorStateTransition down = Go("SitDown", {{M::If, "Down", 0}}, 0.15f);
    down.canTransitionToSelf = false;
    sm.anyStateTransitions.push_back(down);
    c.layers.push_back(base);
    return c;
}

// ---- the spider mech ----

// Where the hull stands and each foot is, in the mech's frame (feet on the ground unless lifted).
struct SpiderPose {
    float height = spider::kStandHeight;
    Vector3 feet[spider::kLegs.size()];
    float yaw = 0.0f;      // root turn since the clip's start, degrees
    float forward = 0.0f;  // root travel since the clip's start, metres
};

SpiderPose SpiderRest(float height) {
    SpiderPose p;
    p.height = height;
    for (size_t i = 0; i < spider::kLegs.size(); ++i) p.feet[i] = spider::RestingFoot(spider::kLegs[i]);
    return p;
}

// One tripod plants while the other swings: a planted foot slides back along `s` from +1 to -1 (in
// shares of the stride) over half the cycle, a swinging one comes forward lifted.
void SpiderStep(float ph, int group, float& s, float& lift) {
    float q = ph + (group == 0 ? 0.0f : 0.5f);
    q -= std::floor(q);
    if (q < 0.5f) {
        s = 1.0f - 4.0f * q;
        lift = 0.0f;
        return;
    }
    const float t = (q - 0.5f) * 2.0f;
    s = -1.0f + 2.0f * t * t * (3.0f - 2.0f * t);
    lift = 0.45f * std::sin(kPi * t);
}

// Walking: the planted feet slide back by `stride` each half cycle, so the hull goes twice the
// stride a cycle; a negative stride walks backwards.
SpiderPose SpiderWalk(float ph, float stride) {
    SpiderPose p = SpiderRest(spider::kStandHeight);
    for (size_t i = 0; i < spider::kLegs.size(); ++i) {
        float s, lift;
        SpiderStep(ph, spider::kLegs[i].group, s, lift);
        p.feet[i] = p.feet[i] + Vector3(0.0f, lift, 0.5f * stride * s);
    }
    p.height += -0.05f * std::fabs(std::cos(4.0f * kPi * ph));
    p.forward = 2.0f * stride * ph;
    return p;
}

// Turning on the spot: the planted feet swing round the middle by `degrees` each half cycle.
SpiderPose SpiderTurn(float ph, float degrees) {
    SpiderPose p = SpiderRest(spider::kStandHeight);
    for (size_t i = 0; i < spider::kLegs.size(); ++i) {
        float s, lift;
        SpiderStep(ph, spider::kLegs[i].group, s, lift);
        p.feet[i] = Quaternion::Euler(0.0f, 0.5f * degrees * s, 0.0f) * p.feet[i] + Vector3(0.0f, lift, 0.0f);
    }
    p.yaw = 2.0f * degrees * ph;
    return p;
}

AnimationClip BakeSpider(const std::string& name, float length, bool loop, const std::function<SpiderPose(float)>& pose, bool root) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    c.wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
    c.frameRate = 30.0f;
    const int frames = c.frameCount();
    BoneTrack body;
    body.path = "Rig/Body";
    std::vector<BoneTrack> hips(spider::kLegs.size()), knees(spider::kLegs.size());
    for (size_t i = 0; i < spider::kLegs.size(); ++i) {
        hips[i].path = std::string("Rig/Body/") + spider::kLegs[i].name;
        knees[i].path = hips[i].path + "/Knee";
    }
    auto put = [](BoneTrack& t, const Quaternion& q) { t.rotations.insert(t.rotations.end(), {q.x, q.y, q.z, q.w}); };
    for (int f = 0; f < frames; ++f) {
        const float t = std::min(static_cast<float>(f) / c.frameRate, c.length);
        const SpiderPose p = pose(t / c.length);
        body.positions.insert(body.positions.end(), {0.0f, p.height, 0.0f});
        for (size_t i = 0; i < spider::kLegs.size(); ++i) {
            Quaternion hip, knee;
            spider::LegTurns(spider::kLegs[i], p.height, p.feet[i], hip, knee);
            put(hips[i], hip);
            put(knees[i], knee);
        }
        if (root) {
            c.rootPositions.insert(c.rootPositions.end(), {0.0f, 0.0f, p.forward});
            Quaternion q = Quaternion::Euler(0, p.yaw, 0);
            c.rootRotations.insert(c.rootRotations.end(), {q.x, q.y, q.z, q.w});
        }
    }
    c.tracks = {body};
    c.tracks.insert(c.tracks.end(), hips.begin(), hips.end());
    c.tracks.insert(c.tracks.end(), knees.begin(), knees.end());
    return c;
}

std::vector<AnimationClip> SpiderClips() {
    const float stand = spider::kStandHeight, parked = spider::kParkedHeight;
    std::vector<AnimationClip> clips;
    clips.push_back(BakeSpider("SpiderIdle", 2.0f, true, [stand](float ph) { return SpiderRest(stand - 0.04f * std::sin(2 * kPi * ph)); }, false));
    clips.push_back(BakeSpider("SpiderParked", 1.0f, true, [parked](float) { return SpiderRest(parked); }, false));
    // A stride of 1.1 m: 2.2 m a cycle of 1.2 s; backwards at about half the pace.
    clips.push_back(BakeSpider("SpiderWalk", 1.2f, true, [](float ph) { return SpiderWalk(ph, 1.1f); }, true));
    clips.push_back(BakeSpider("SpiderWalkBack", 1.2f, true, [](float ph) { return SpiderWalk(ph, -0.6f); }, true));
    // 45 degrees a cycle, as the big-foot turns.
    clips.push_back(BakeSpider("SpiderTurnLeft", 1.2f, true, [](float ph) { return SpiderTurn(ph, -22.5f); }, true));
    clips.push_back(BakeSpider("SpiderTurnRight", 1.2f, true, [](float ph) { return SpiderTurn(ph, 22.5f); }, true));
    auto rise = [stand, parked](bool up) {
        return [=](float ph) {
            const float k = std::min(1.0f, ph * 1.2f);
            const float e = k * k * (3.0f - 2.0f * k);
            return SpiderRest(up ? parked + (stand - parked) * e : stand - (stand - parked) * e);
        };
    };
    clips.push_back(BakeSpider("SpiderStandUp", 1.4f, false, rise(true), false));
    clips.push_back(BakeSpider("SpiderSitDown", 1.4f, false, rise(false), false));
    return clips;
}

// The spider's controller: parked low until "Up", then walking and turning by the stick, and
// "Down" back to the ground. It has no one-shot turns and no shoot pose: its turret aims.
AnimatorController MakeSpiderController(const std::vector<AnimationClip>& clips) {
    AnimatorController c;
    c.name = spider::kController;
    for (const AnimationClip& clip : clips) c.clipFiles.push_back("Animation/Clips/" + clip.name + ".clip.json");
    auto param = [&](const char* name, P type) {
        AnimatorControllerParameter p;
        p.name = name;
        p.type = type;
        c.parameters.push_back(p);
    };
    param("Forward", P::Float);
    param("Turn", P::Float);
    param("Up", P::Trigger);
    param("Down", P::Trigger);
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Parked";
    auto walk = std::make_shared<Motion>();
    walk->blendType = BlendTreeType::FreeformCartesian2D;
    walk->blendParameter = "Turn";
    walk->blendParameterY = "Forward";
    for (auto [clip, x, y] : std::vector<std::tuple<const char*, float, float>>{{"SpiderIdle", 0, 0},
                                                                               {"SpiderWalk", 0, 1},
                                                                               {"SpiderWalkBack", 0, -1},
                                                                               {"SpiderTurnLeft", -1, 0},
                                                                               {"SpiderTurnRight", 1, 0}}) {
        ChildMotion cm;
        cm.motion = ClipMotion(clip);
        cm.position = Vector2(x, y);
        walk->children.push_back(cm);
    }
    AnimatorState parkedState = MakeState("Parked", ClipMotion("SpiderParked"));
    parkedState.transitions = {Go("StandUp", {{M::If, "Up", 0}}, 0.1f)};
    AnimatorState standUp = MakeState("StandUp", ClipMotion("SpiderStandUp"));
    standUp.transitions = {AtEnd("Walking", 0.95f)};
    AnimatorState walking = MakeState("Walking", walk);
    AnimatorState sitDown = MakeState("SitDown", ClipMotion("SpiderSitDown"));
    sitDown.transitions = {AtEnd("Parked", 0.98f)};
    sm.states = {parkedState, standUp, walking, sitDown};
    AnimatorStateTransition down = Go("SitDown", {{M::If, "Down", 0}}, 0.15f);
    down.canTransitionToSelf = false;
    sm.anyStateTransitions.push_back(down);
    c.layers.push_back(base);
    return c;
}

// ---- the car-to-robot transformation ----

// The transformation model's pieces move from the car's layout to the robot's one after another,
// lifting a little on the way; the wheels spin about their axles as they go.
AnimationClip BakeTransformation(const char* name, bool toRobot) {
    using transformation::kPieces;
    AnimationClip c;
    c.name = name;
    c.length = transformation::kLength;
    c.loop = false;
    c.wrapMode = WrapMode::Once;
    c.frameRate = 30.0f;
    const int frames = c.frameCount();
    for (const transformation::Piece& piece : kPieces) {
        BoneTrack track;
        track.path = piece.name;
        const Quaternion carRot = Quaternion::Euler(piece.car.euler[0], piece.car.euler[1], piece.car.euler[2]);
        const Quaternion robotRot = Quaternion::Euler(piece.robot.euler[0], piece.robot.euler[1], piece.robot.euler[2]);
        const bool wheel = std::string(piece.mesh) == "Cylinder";
        for (int f = 0; f < frames; ++f) {
            const float t = std::min(static_cast<float>(f) / c.frameRate, c.length) / c.length;
            const float toward = toRobot ? t : 1.0f - t;
            float s = std::clamp((toward - piece.start) / transformation::kMoveShare, 0.0f, 1.0f);
            s = s * s * (3.0f - 2.0f * s);
            const float lift = 0.35f * std::sin(kPi * s);
            for (int i = 0; i < 3; ++i) {
                const float p = piece.car.pos[i] + (piece.robot.pos[i] - piece.car.pos[i]) * s + (i == 1 ? lift : 0.0f);
                track.positions.push_back(p);
            }
            Quaternion q = Quaternion::Slerp(carRot, robotRot, s);
            if (wheel) q = q * Quaternion::Euler(0.0f, 540.0f * s, 0.0f);
            track.rotations.insert(track.rotations.end(), {q.x, q.y, q.z, q.w});
            for (int i = 0; i < 3; ++i) track.scales.push_back(piece.car.size[i] + (piece.robot.size[i] - piece.car.size[i]) * s);
        }
        c.tracks.push_back(track);
    }
    return c;
}

// Still until "Transformating" is set; then the way "SpeedMultipler" points: above zero towards
// the robot, below towards the car.
AnimatorController MakeTransformationController() {
    AnimatorController c;
    c.name = transformation::kController;
    for (const char* clip : {transformation::kToRobotClip, transformation::kToCarClip})
        c.clipFiles.push_back(std::string("Animation/Clips/") + clip + ".clip.json");
    AnimatorControllerParameter speed;
    speed.name = "SpeedMultipler";
    speed.type = P::Float;
    speed.defaultFloat = 1.0f;
    AnimatorControllerParameter on;
    on.name = "Transformating";
    on.type = P::Bool;
    c.parameters = {speed, on};
    AnimatorControllerLayer base;
    base.name = "Base Layer";
    AnimatorStateMachine& sm = base.stateMachine;
    sm.defaultState = "Still";
    AnimatorState still = MakeState("Still", ClipMotion(transformation::kToCarClip));
    still.speed = 0.0f;
    AnimatorState toRobot = MakeState("ToRobot", ClipMotion(transformation::kToRobotClip));
    toRobot.transitions = {Go("Still", {{M::IfNot, "Transformating", 0}}, 0.0f)};
    AnimatorState toCar = MakeState("ToCar", ClipMotion(transformation::kToCarClip));
    toCar.transitions = {Go("Still", {{M::IfNot, "Transformating", 0}}, 0.0f)};
    still.transitions = {Go("ToRobot", {{M::If, "Transformating", 0}, {M::Greater, "SpeedMultipler", 0}}, 0.0f),
                         Go("ToCar", {{M::If, "Transformating", 0}, {M::Less, "SpeedMultipler", 0}}, 0.0f)};
    sm.states = {still, toRobot, toCar};
    c.layers.push_back(base);
    return c;
}

bool Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: animgen <data folder>\n");
        return 2;
    }
    std::filesystem::path root = std::filesystem::path(argv[1]) / "Animation";
    // The rider's handlebar poses are solved on the rig's measures: they must be this rig's.
    {
        namespace mr = motorbike_rider;
        auto offset = [](HB h) { return kBones[IndexOf(h) - 1].offset; };
        const bool same = offset(HB::Hips) == mr::kHips && offset(HB::Spine) == mr::kSpine && offset(HB::Chest) == mr::kChest &&
                          offset(HB::UpperChest) == mr::kUpperChest &&
                          offset(HB::RightShoulder) == Vector3(mr::kShoulderX, mr::kShoulderY, 0) &&
                          offset(HB::RightUpperArm) == Vector3(mr::kUpperArmX, 0, 0) &&
                          offset(HB::RightLowerArm) == Vector3(mr::kUpperArmLength, 0, 0) &&
                          offset(HB::RightHand) == Vector3(mr::kForearmLength, 0, 0);
        if (!same) {
            std::fprintf(stderr, "animgen: the motorbike rider's measures differ from the rig's\n");
            return 1;
        }
    }
    bool ok = true;
    for (bool mixamo : {true, false}) {
        RigFile rig = MakeRig(mixamo);
        std::string problem;
        if (!rig.Check(&problem)) {
            std::fprintf(stderr, "animgen: %s\n", problem.c_str());
            return 1;
        }
        ok &= Write(root / "Rigs" / (rig.name + ".rig.json"), json::Serialize(rig));
    }
    {
        RigFile robot = MakeRobotRig();
        std::string problem;
        if (!robot.Check(&problem)) {
            std::fprintf(stderr, "animgen: %s\n", problem.c_str());
            return 1;
        }
        ok &= Write(root / "Rigs" / (robot.name + ".rig.json"), json::Serialize(robot));
    }
    std::vector<std::string> names;
    for (const ClipSpec& spec : Clips()) {
        AnimationClip clip = Bake(spec);
        names.push_back(clip.name);
        std::string problem;
        if (!clip.Prepare(&problem)) {
            std::fprintf(stderr, "animgen: %s\n", problem.c_str());
            return 1;
        }
        ok &= Write(root / "Clips" / (clip.name + ".clip.json"), json::Serialize(clip));
    }
    DescribeBehaviourData();
    AnimatorController controller = MakeCharacterController(names);
    ok &= Write(root / "Controllers" / "Character.controller.json", json::Serialize(controller));
    ok &= Write(root / "Controllers" / "WakeUp.controller.json", json::Serialize(MakeWakeUpController()));
    ok &= Write(root / "Controllers" / "Npc.controller.json", json::Serialize(MakeNpcController()));
    ok &= Write(root / "Controllers" / "SmartNpc.controller.json", json::Serialize(MakeSmartNpcController()));
    ok &= Write(root / "Controllers" / "Pedestrian.controller.json", json::Serialize(MakePedestrianController()));
    ok &= Write(root / "Controllers" / "Zombie.controller.json", json::Serialize(MakeZombieController()));
    ok &= Write(root / "Controllers" / "BikeRider.controller.json", json::Serialize(MakeBikeRiderController()));
    ok &= Write(root / "Controllers" / "Driver.controller.json", json::Serialize(MakeDriverController()));
    ok &= Write(root / "Controllers" / "MotoRider.controller.json", json::Serialize(MakeMotoRiderController()));
    const std::vector<AnimationClip> mechClips = MechClips();
    for (AnimationClip clip : mechClips) {
        std::string problem;
        if (!clip.Prepare(&problem)) {
            std::fprintf(stderr, "animgen: %s\n", problem.c_str());
            return 1;
        }
        ok &= Write(root / "Clips" / (clip.name + ".clip.json"), json::Serialize(clip));
    }
    ok &= Write(root / "Controllers" / "Mech.controller.json", json::Serialize(MakeMechController(mechClips)));
    const std::vector<AnimationClip> spiderClips = SpiderClips();
    for (AnimationClip clip : spiderClips) {
        std::string problem;
        if (!clip.Prepare(&problem)) {
            std::fprintf(stderr, "animgen: %s\n", problem.c_str());
            return 1;
        }
        ok &= Write(root / "Clips" / (clip.name + ".clip.json"), json::Serialize(clip));
    }
    ok &= Write(root / "Controllers" / (std::string(spider::kController) + ".controller.json"), json::Serialize(MakeSpiderController(spiderClips)));
    for (bool toRobot : {true, false}) {
        AnimationClip clip = BakeTransformation(toRobot ? transformation::kToRobotClip : transformation::kToCarClip, toRobot);
        std::string problem;
        if (!clip.Prepare(&problem)) {
            std::fprintf(stderr, "animgen: %s\n", problem.c_str());
            return 1;
        }
        ok &= Write(root / "Clips" / (clip.name + ".clip.json"), json::Serialize(clip));
    }
    ok &= Write(root / "Controllers" / (std::string(transformation::kController) + ".controller.json"),
                json::Serialize(MakeTransformationController()));
    if (!ok) {
        std::fprintf(stderr, "animgen: cannot write under %s\n", root.string().c_str());
        return 1;
    }
    return 0;
}
