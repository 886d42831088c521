#include "platform/anim/RigBody.h"

#include "platform/anim/AnimationAssets.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

TypeInfo& DescribeType(TypeTag<RigAttachment>) {
    return TypeBuilder<RigAttachment>("Platform.RigAttachment")
        .Field("child", &RigAttachment::child)
        .Field("bone", &RigAttachment::bone)
        .Info();
}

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
    if (!file->bones.empty() && transform()->Find(file->bones.front().name)) return true;  // built already
    AnimationAssets::BuildRigUnder(go, *file, rig);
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
            continue;
        }
        child->SetParent(bone, false);
    }
}

}  // namespace platform
