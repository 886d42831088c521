/*
 * Loads clips, controllers and rigs from JSON data files and builds a rig's bones, skinned mesh
 * and animator in the scene. Each loader looks in its cache by relative path, then ReadRecord
 * turns the file into a record, which is checked, prepared or compiled before it is cached.
 * Callers asking for the same path share one object until Clear, while a load that returned null
 * is tried again next time. InstantiateRig chains LoadRig, BuildRigUnder and AddSkinnedBody, and
 * the last two index arrays on the strength of RigFile::Check.
 */
#include "platform/anim/AnimationAssets.h"

#include <map>

#include "platform/anim/Animator.h"
#include "platform/core/Application.h"
#include "platform/core/JsonParser.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace platform {

TypeInfo& DescribeType(TypeTag<RigBone>) {
    return TypeBuilder<RigBone>("Platform.RigBone")
        .Field("name", &RigBone::name)
        .Field("parent", &RigBone::parent)
        .Field("position", &RigBone::position)
        .Field("rotation", &RigBone::rotation)
        .Info();
}

TypeInfo& DescribeType(TypeTag<RigFile>) {
    return TypeBuilder<RigFile>("Platform.Rig")
        .Field("name", &RigFile::name)
        .Field("bones", &RigFile::bones)
        .Field("humanoidMap", &RigFile::humanoidMap)
        .Field("vertices", &RigFile::vertices)
        .Field("normals", &RigFile::normals)
        .Field("triangles", &RigFile::triangles)
        .Field("boneIndices", &RigFile::boneIndices)
        .Field("boneWeights", &RigFile::boneWeights)
        .Field("colors", &RigFile::colors)
        .Field("color", &RigFile::color)
        .Info();
}

// Stops at the first fault found. The builders below index bones, weights and vertices without
// testing ranges, so a rig has to pass here first.
bool RigFile::Check(std::string* problem) const {
    auto fail = [&](const std::string& why) {
        if (problem) *problem = "Rig " + name + ": " + why;
        return false;
    };
    // A parent must come earlier in the list, or be -1 for a top bone: bone 2 may have parent -1,
    // 0 or 1. This rules out cycles and lets the bones be built in one pass.
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent >= static_cast<int>(i) || bones[i].parent < -1) return fail("bone " + bones[i].name + " has a bad parent");
    size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return fail("normals do not match the vertices");
    if (!colors.empty() && colors.size() != n) return fail("colours do not match the vertices");
    // Each vertex has exactly four influences, so 100 vertices need 400 indices and 400 weights.
    if (boneIndices.size() != n * 4 || boneWeights.size() != n * 4) return fail("weights do not match the vertices");
    // Indices are tested whatever their weight, so an unused influence must still name an existing
    // bone.
    for (int b : boneIndices)
        if (b < 0 || b >= static_cast<int>(bones.size())) return fail("a weight names a missing bone");
    if (triangles.size() % 3 != 0) return fail("triangles are not a list of threes");
    for (int t : triangles)
        if (t < 0 || static_cast<size_t>(t) >= n) return fail("a triangle names a missing vertex");
    return true;
}

namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<AnimatorController>> controllers;
    std::map<std::string, std::shared_ptr<const RigFile>> rigs;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

void Set(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
}

// Sets missing to true only when the file does not exist and never resets it, so the caller starts
// it at false. Both problem and missing may be null.
template <class T>
bool ReadRecord(const std::string& relative, T& out, std::string* problem, bool* missing) {
    std::string text, why;
    if (Application::FindDataFile(relative).empty()) {
        Set(problem, "no file " + relative);
        if (missing) *missing = true;
        return false;
    }
    if (!Application::ReadDataFile(relative, text, why)) {
        Set(problem, relative + ": " + why);
        return false;
    }
    std::vector<std::string> messages;
    try {
        // Controllers and their blend trees are walked recursively every frame, and so are the
        // records when they are freed: deeper text is refused before anything is made of it.
        uint32_t depth = json::Parse(text).MaxDepth();
        if (depth > AnimationAssets::kMaxFileDepth) {
            Set(problem, relative + ": nested " + std::to_string(depth) + " levels deep, more than the " +
                             std::to_string(AnimationAssets::kMaxFileDepth) + " an animation file may have");
            return false;
        }
        out = json::DeserializeAs<T>(text, &messages);
    } catch (const std::exception& e) {
        Set(problem, relative + ": " + e.what());
        return false;
    }
    // One message refuses the whole file, although out may already be filled by then.
    if (!messages.empty()) {
        Set(problem, relative + ": " + messages.front());
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationAssets::LoadClip(const std::string& relative, std::string* problem, bool* missing) {
    auto& cache = TheCache().clips;
    // A cached result leaves problem and missing untouched.
    if (auto it = cache.find(relative); it != cache.end()) return it->second;
    auto clip = std::make_shared<AnimationClip>();
    if (!ReadRecord(relative, *clip, problem, missing)) return nullptr;
    std::string why;
    if (!clip->Prepare(&why)) {
        Set(problem, relative + ": " + why);
        return nullptr;
    }
    // Cached only after Prepare has succeeded, so a clip that failed it is never handed out.
    cache[relative] = clip;
    return clip;
}

// Returns null only when the controller's own file cannot be read. Clips that fail to load and
// compile problems are logged, and the controller is still cached and returned, so its
// animationClips can be shorter than clipFiles.
std::shared_ptr<AnimatorController> AnimationAssets::LoadController(const std::string& relative, std::string* problem,
                                                                    bool* missing) {
    auto& cache = TheCache().controllers;
    if (auto it = cache.find(relative); it != cache.end()) return it->second;
    auto c = std::make_shared<AnimatorController>();
    if (!ReadRecord(relative, *c, problem, missing)) return nullptr;
    for (const std::string& file : c->clipFiles) {
        std::string why;
        if (auto clip = LoadClip(file, &why)) c->animationClips.push_back(clip);
        else Debug::LogError("Controller " + relative + ": " + why);
    }
    std::vector<std::string> problems;
    if (!c->Compile(&problems))
        for (const std::string& p : problems) Debug::LogError("Controller " + relative + ": " + p);
    c->sourceFile = relative;
    cache[relative] = c;
    return c;
}

std::shared_ptr<const RigFile> AnimationAssets::LoadRig(const std::string& relative, std::string* problem) {
    auto& cache = TheCache().rigs;
    if (auto it = cache.find(relative); it != cache.end()) return it->second;
    auto rig = std::make_shared<RigFile>();
    if (!ReadRecord(relative, *rig, problem, nullptr)) return nullptr;
    if (!rig->Check(problem)) return nullptr;
    cache[relative] = rig;
    return rig;
}

GameObject* AnimationAssets::InstantiateRig(const std::string& relative, const std::string& name, std::string* problem) {
    std::shared_ptr<const RigFile> rig = LoadRig(relative, problem);
    if (!rig) return nullptr;
    GameObject* root = GameObject::Create(name);
    BuildRigUnder(root, *rig, relative);
    return root;
}

// Expects a rig that passed Check: parents come first, so a bone's parent is already in the list
// when it is looked up.
void AnimationAssets::BuildRigUnder(GameObject* root, const RigFile& rigFile, const std::string& relative) {
    const RigFile* rig = &rigFile;
    std::vector<Transform*> bones;
    for (const RigBone& b : rig->bones) {
        GameObject* go = GameObject::Create(b.name);
        Transform* parent = b.parent >= 0 ? bones[static_cast<size_t>(b.parent)] : root->transform();
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPositionAndRotation(b.position, b.rotation);
        // Added in file order, so a position in this list is the bone number that the weights use.
        bones.push_back(go->transform());
    }
    AddSkinnedBody(root, *rig, bones);
    auto* animator = root->GetComponent<Animator>();
    if (!animator) animator = root->AddComponent<Animator>();
    // A humanoid map already on the animator is kept. Otherwise it gets its own copy, because the
    // shared rig is const and the source file has to be written into the map.
    if (rig->humanoidMap.isHuman() && !animator->humanoidMap()) {
        auto humanoidMap = std::make_shared<HumanoidMap>(rig->humanoidMap);
        humanoidMap->sourceFile = relative;
        animator->set_humanoidMap(humanoidMap);
    }
}

// The bones must be in the rig's order and still in their bind pose, since the bind matrices are
// taken from where they stand now.
void AnimationAssets::AddSkinnedBody(GameObject* root, const RigFile& rigFile, const std::vector<Transform*>& bones) {
    const RigFile* rig = &rigFile;
    // Bind poses: from the rig object's space into each bone's, with the rig at the origin.
    std::vector<Matrix4x4> bind;
    Matrix4x4 rootToWorld = root->transform()->localToWorldMatrix();
    // The root's own placement cancels out: with the root moved to (5,0,0) and a bone one unit
    // above it, the point (0,1,0) goes to (5,1,0) in the world and to (0,0,0) in the bone, as it
    // would at the origin.
    for (Transform* b : bones) bind.push_back(b->worldToLocalMatrix() * rootToWorld);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = rig->name;
    mesh->set_vertices(rig->vertices);
    if (!rig->colors.empty()) mesh->set_colors(rig->colors);
    if (rig->normals.empty()) {
        mesh->set_triangles(rig->triangles);
        // Normals are worked out from the faces, so the triangles have to be set first.
        mesh->RecalculateNormals();
    } else {
        mesh->set_normals(rig->normals);
        mesh->set_triangles(rig->triangles);
    }
    std::vector<BoneWeight> weights(rig->vertices.size());
    for (size_t i = 0; i < weights.size(); ++i) {
        // Four entries per vertex: vertex 2 reads entries 8 to 11 of both arrays.
        const int* b = &rig->boneIndices[i * 4];
        const float* w = &rig->boneWeights[i * 4];
        weights[i] = BoneWeight{b[0], b[1], b[2], b[3], w[0], w[1], w[2], w[3]};
    }
    mesh->set_boneWeights(std::move(weights));
    mesh->set_bindposes(std::move(bind));
    mesh->RecalculateBounds();
    // The body is made as a template when its root is one, so the two are of the same kind.
    GameObject* body = root->isTemplate() ? GameObject::CreateTemplate("Body") : GameObject::Create("Body");
    body->transform()->SetParent(root->transform(), false);
    auto* smr = body->AddComponent<SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    // Same order as the bind poses and the bone numbers in the weights; a different order would
    // tie vertices to the wrong bones.
    for (Transform* b : bones) smr->bones.emplace_back(b);
    if (!bones.empty()) smr->rootBone = Ref<Transform>(bones.front());
    // The mesh and material are made anew on each call, so recolouring one body leaves others
    // built from the same rig alone.
    auto mat = std::make_shared<Material>();
    mat->set_color(rig->color);
    smr->set_sharedMaterial(mat);
}

// Objects still in use stay alive through their shared pointers, but the next load of the same
// path makes a separate object.
void AnimationAssets::Clear() {
    TheCache().clips.clear();
    TheCache().controllers.clear();
    TheCache().rigs.clear();
}

}  // namespace platform
