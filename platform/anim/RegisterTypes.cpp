// Animation assets, so that text naming them reads before code has used them.
#include "platform/RegisterTypes.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Avatar.h"
#include "platform/core/Serializer.h"

namespace platform {

void RegisterPlatformAnimTypes() {
    TypeOf<AnimationClip>();
    TypeOf<AnimatorController>();
    TypeOf<StateMachineBehaviour>();
    TypeOf<Avatar>();
    TypeOf<AvatarMask>();
}

}  // namespace platform
