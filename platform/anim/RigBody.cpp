/*
 * Builds a rig's hierarchy under a game object from a named rig file, tints its skinned meshes if
 * a colour is given, then hangs listed children on named bones. Attaching comes last because its
 * bone search walks the hierarchy that the build step has just made.
 */
#include "platform/anim/RigBody.h"

#include "platform/anim/AnimationAssets.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

TypeInfo& DescribeType(TypeTag<RigAttachment>) {
    return TypeBuilder<RigAttachment>("Platform.RigAttachment")
        .Field("child", &RigAttachment::child)
        .Field("bone", &RigAttachment::bone)
        .Info();
}

// Depth-first search below root, which is itself not tested. A child's whole subtree is searched
// before its next sibling, so with duplicate names a deep match under the first child beats a
// direct second child.
Transform* RigBody::FindBone(Transform* root, const std::string& name) {
    if (!root) return nullptr;
    for (Transform* c : root->children()) {
        if (c->gameObject() && c->gameObject()->name() == name) return c;
        if (Transform* t = FindBone(c, name)) return t;
    }
    return nullptr;
}

bool RigBody::Build() {
    GameObject* go = gameObject();
    if (!go || go->isTemplate() || rig.empty()) return false;
    std::string problem;
    std::shared_ptr<const RigFile> file = AnimationAssets::LoadRig(rig, &problem);
    if (!file) {
        Debug::LogError("Rig " + rig + ": " + problem);
        return false;
    }
    // The first bone's name stands for the whole rig, so a repeated call succeeds here without
    // tinting or attaching again.
    if (!file->bones.empty() && transform()->Find(file->bones.front().name)) return true;  // built already
    AnimationAssets::BuildRigUnder(go, *file, rig);
    // Zero alpha means no tint, which leaves the shared material in place. Only direct children
    // are looked at.
    if (color.a > 0.0f)
        for (Transform* c : transform()->children())
            if (auto* body = c->gameObject()->GetComponent<SkinnedMeshRenderer>()) {
                // A material of its own: the rig's is shared by every body built from it.
                auto tinted = body->sharedMaterial() ? std::make_shared<Material>(*body->sharedMaterial()) : std::make_shared<Material>();
                tinted->set_color(color);
                body->set_sharedMaterial(tinted);
            }
    Attach();
    return true;
}

void RigBody::Attach() {
    for (const RigAttachment& a : attach) {
        Transform* child = transform()->Find(a.child);
        Transform* bone = FindBone(transform(), a.bone);
        if (!child || !bone) {
            Debug::LogError("Rig " + rig + ": cannot put " + a.child + " under bone " + a.bone +
                            (child ? " (no such bone)" : " (no such child)"));
            // One bad entry is logged and skipped; the others are still attached, and Build still
            // returns true.
            continue;
        }
        child->SetParent(bone, false);
    }
}

}  // namespace platform
