// Animation assets, so that text naming them reads before code has used them.
#include "platform/RegisterTypes.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Cloth.h"
#include "platform/anim/RigBody.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanoidMap.h"
#include "platform/core/Serializer.h"

namespace platform {

// The quoted names are separate from the C++ enumerators, so renaming an enumerator leaves the
// described name as it was.
TypeInfo& DescribeType(TypeTag<AnimatorUpdateMode>) {
    return TypeBuilder<AnimatorUpdateMode>("Platform.AnimatorUpdateMode")
        .Value("Normal", AnimatorUpdateMode::Normal)
        .Value("AnimatePhysics", AnimatorUpdateMode::AnimatePhysics)
        .Value("UnscaledTime", AnimatorUpdateMode::UnscaledTime)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AnimatorCullingMode>) {
    return TypeBuilder<AnimatorCullingMode>("Platform.AnimatorCullingMode")
        .Value("AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate)
        .Value("CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms)
        .Value("CullCompletely", AnimatorCullingMode::CullCompletely)
        .Info();
}

// Describes the animation types in two ways. The first five go through TypeOf, whose result is
// dropped because the call is made for its effect; the four components are described by builder
// chains written out here.
void RegisterPlatformAnimTypes() {
    // Goes with each Property below; the Field calls take no flag.
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    TypeOf<AnimationClip>();
    TypeOf<AnimatorController>();
    TypeOf<StateBehaviour>();
    TypeOf<HumanoidMap>();
    TypeOf<BoneMask>();
    // Components, so scene and template files can hold them; assets go by data file name.
    TypeBuilder<Animator>("Platform.Animator")
        .Base<Behaviour>()
        .Property("humanoidMap", &Animator::humanoidMapFile, &Animator::set_humanoidMapFile, kSet)
        .Property("controller", &Animator::controllerFile, &Animator::set_controllerFile, kSet)
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("updateMode", &Animator::updateMode)
        .Field("cullingMode", &Animator::cullingMode)
        .Field("fireEvents", &Animator::fireEvents);
    TypeBuilder<Animation>("Platform.Animation")
        .Base<Behaviour>()
        .Property("clips", &Animation::clipFiles, &Animation::set_clipFiles, kSet)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode);
    // These are plain fields, so filling them in does not run RigBody::Build. The rig appears only
    // once Build is called with them set.
    TypeBuilder<RigBody>("Platform.RigBody").Base<Component>().Field("rig", &RigBody::rig).Field("attach", &RigBody::attach).Field("color", &RigBody::color);
    // Cloth has no data member for "enabled": the property reads and writes the component's own
    // enabled state through the two accessors. The stretching and bending stiffness are not part
    // of this description, so they stay at 1.0 unless code changes them.
    TypeBuilder<Cloth>("Platform.Cloth")
        .Base<Component>()
        .Property("enabled", &Cloth::enabled, &Cloth::set_enabled, kSet)
        .Field("damping", &Cloth::damping)
        .Field("useGravity", &Cloth::useGravity);
}

}  // namespace platform
