#include "platform/anim/RigBody.h"

#include "platform/anim/AnimationAssets.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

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
    return true;
}

}  // namespace platform
