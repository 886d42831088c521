#include "npc/HumanoidRagdoll.h"

#include <memory>
#include <vector>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

using platform::GameObject;
using platform::Transform;
using platform::Vector3;

namespace {

constexpr HumanoidRagdoll::Part kParts[] = {
    {"mixamorig:Hips", 0.20f, 0.14f},        {"mixamorig:Spine1", 0.20f, 0.15f},     {"mixamorig:Head", 0.08f, 0.11f},
    {"mixamorig:LeftArm", 0.04f, 0.05f},     {"mixamorig:LeftForeArm", 0.03f, 0.045f}, {"mixamorig:RightArm", 0.04f, 0.05f},
    {"mixamorig:RightForeArm", 0.03f, 0.045f}, {"mixamorig:LeftUpLeg", 0.10f, 0.07f},  {"mixamorig:LeftLeg", 0.09f, 0.06f},
    {"mixamorig:RightUpLeg", 0.10f, 0.07f},  {"mixamorig:RightLeg", 0.09f, 0.06f},
};

const HumanoidRagdoll::Part* PartOf(const std::string& bone) {
    for (const auto& p : kParts)
        if (bone == p.bone) return &p;
    return nullptr;
}

// The capsule runs from the bone towards its first child (or up for the head).
void AddShape(GameObject* go, const HumanoidRagdoll::Part& part) {
    Transform* t = go->transform();
    Vector3 toChild = t->childCount() > 0 ? t->GetChild(0)->localPosition() : Vector3(0, 0.2f, 0);
    if (toChild.sqrMagnitude() < 1e-6f) toChild = Vector3(0, 0.2f, 0);
    const float length = toChild.magnitude();
    auto* capsule = go->AddComponent<platform::CapsuleCollider>();
    const Vector3 a(std::fabs(toChild.x), std::fabs(toChild.y), std::fabs(toChild.z));
    capsule->set_direction(a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2));
    capsule->set_radius(part.radius);
    capsule->set_height(std::max(length, 2.0f * part.radius));
    capsule->set_center(toChild * 0.5f);
}

}  // namespace

GameObject* HumanoidRagdoll::MakeTemplate(const std::string& rigRelative, const std::string& name, std::string* problem) {
    std::shared_ptr<const platform::RigFile> rig = platform::AnimationAssets::LoadRig(rigRelative, problem);
    return rig ? MakeTemplate(*rig, name) : nullptr;
}

GameObject* HumanoidRagdoll::MakeTemplate(const platform::RigFile& rig, const std::string& name) {
    GameObject* root = GameObject::CreateTemplate(name);
    std::vector<Transform*> bones;
    // Every part is template too, so the template's bodies never join the world; copies are live.
    for (const platform::RigBone& b : rig.bones) {
        GameObject* go = GameObject::CreateTemplate(b.name);
        Transform* parent = b.parent >= 0 ? bones[static_cast<size_t>(b.parent)] : root->transform();
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPositionAndRotation(b.position, b.rotation);
        bones.push_back(go->transform());
    }
    // Bodies after the whole skeleton exists, so each capsule can reach its child bone.
    std::vector<platform::Rigidbody*> bodyOf(bones.size(), nullptr);
    for (size_t i = 0; i < bones.size(); ++i) {
        const Part* part = PartOf(rig.bones[i].name);
        if (!part) continue;
        GameObject* go = bones[i]->gameObject();
        go->set_layer(LayerRagdoll);
        AddShape(go, *part);
        auto* rb = go->AddComponent<platform::Rigidbody>();
        rb->set_mass(TotalMass * part->massShare);
        rb->set_isKinematic(true);  // until a body is posed into it
        bodyOf[i] = rb;
        // The nearest ancestor part holds this one.
        for (int p = rig.bones[i].parent; p >= 0; p = rig.bones[static_cast<size_t>(p)].parent) {
            if (!bodyOf[static_cast<size_t>(p)]) continue;
            auto* joint = go->AddComponent<platform::CharacterJoint>();
            joint->set_connectedBody(bodyOf[static_cast<size_t>(p)]);
            joint->set_axis(Vector3::right());
            joint->set_swingAxis(Vector3::forward());
            break;
        }
    }
    // The lying body is drawn with the rig's own skin, bound to the ragdoll's bones.
    platform::AnimationAssets::AddSkinnedBody(root, rig, bones);
    // The get-up blends through an animator on the root; it stays off while the parts lie free.
    auto* anim = root->AddComponent<platform::Animator>();
    anim->set_humanoidMap(std::make_shared<platform::HumanoidMap>(rig.humanoidMap));
    anim->set_enabled(false);
    return root;
}
