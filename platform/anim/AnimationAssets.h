#pragma once
// Animation data files, read as typed JSON text from the data folders (hand-written first, then
// the generated one) and kept once loaded:
//   clips        Animation/Clips/<name>.clip.json              an AnimationClip
//   controllers  Animation/Controllers/<name>.controller.json  an AnimatorController; its clipFiles
//                name clip files, loaded with it
//   rigs         Animation/Rigs/<name>.rig.json                bones, a humanoid bone map and a
//                skinned body mesh
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanoidMap.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class GameObject;
class Transform;

struct RigBone {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1: a child of the rig's object
    Vector3 position;
    Quaternion rotation;
    friend TypeInfo& DescribeType(TypeTag<RigBone>);
};

// A skeleton and the body skinned to it, in the rig object's space at the bind pose.
struct RigFile {
    std::string name;
    std::vector<RigBone> bones;
    HumanoidMap humanoidMap;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<int> triangles;
    std::vector<int> boneIndices;    // 4 per vertex
    std::vector<float> boneWeights;  // 4 per vertex
    // The body's own colours, one per vertex or none; the alpha names a clothing region (region / 8)
    // whose colour a material may set instead ("_SkinColor", "_ShirtColor", "_TrousersColor",
    // "_ShoesColor", "_HairColor" for regions 1 to 5).
    std::vector<Color> colors;
    Color color = Color(0.8f, 0.7f, 0.6f, 1.0f);
    friend TypeInfo& DescribeType(TypeTag<RigFile>);

    // False (with the reason) when parents, weights or sizes do not fit together.
    bool Check(std::string* problem) const;
};

class AnimationAssets {
public:
    // The deepest nesting a clip, controller or rig file may have (the generated ones nest about a
    // dozen levels); deeper files are refused whole.
    static constexpr uint32_t kMaxFileDepth = 256;
    // Null (with the reason in `problem` when given) when the file is missing or unusable; `missing`
    // tells a file that is not there (a warning for callers) from a damaged one (an error).
    static std::shared_ptr<AnimationClip> LoadClip(const std::string& relative, std::string* problem = nullptr,
                                                   bool* missing = nullptr);
    static std::shared_ptr<AnimatorController> LoadController(const std::string& relative, std::string* problem = nullptr,
                                                              bool* missing = nullptr);
    static std::shared_ptr<const RigFile> LoadRig(const std::string& relative, std::string* problem = nullptr);
    // A new object named `name` with the rig's bones below it, a skinned body renderer and an animator
    // holding the rig's bone map; null (with the reason) when the rig cannot be read.
    static GameObject* InstantiateRig(const std::string& relative, const std::string& name, std::string* problem = nullptr);
    // Puts the rig's bones and skinned body below `root` and gives its animator (added when missing)
    // the rig's bone map unless it has one.
    static void BuildRigUnder(GameObject* root, const RigFile& rig, const std::string& relative);
    // Adds the rig's skinned body ("Body") below `root`, bound to `bones` (the rig's bones in its
    // order, already posed below `root`); a template root gets a template body.
    static void AddSkinnedBody(GameObject* root, const RigFile& rig, const std::vector<Transform*>& bones);
    // Forgets loaded files.
    static void Clear();
};

}  // namespace platform
