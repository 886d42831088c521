/*
 * Answers which renderer or attachment point on a character model belongs to a skin slot, and
 * fills in bone links when the model wakes. The two lookups cover separate groups of slots, so a
 * slot known to one gets null from the other.
 */
#include "economy/StuffHelper.h"

#include "platform/anim/RigBody.h"

using Game::Items::SkinSlot;
using platform::Transform;

platform::SkinnedMeshRenderer* SlotRenderer::GetRenderer(SkinSlot slot) const {
    switch (slot) {
        case SkinSlot::Head: return HeadRenderer.get();
        case SkinSlot::Face: return FaceRenderer.get();
        case SkinSlot::Body: return BodyRenderer.get();
        case SkinSlot::Arms: return ArmsRenderer.get();
        case SkinSlot::Forearms: return ForearmsRenderer.get();
        case SkinSlot::Hands: return HandsRenderer.get();
        case SkinSlot::Thighs: return ThighsRenderer.get();
        case SkinSlot::Shins: return ShinsRenderer.get();
        case SkinSlot::Foots: return FootsRenderer.get();
        case SkinSlot::ExternalBody: return ExternalBodyRenderer.get();
        case SkinSlot::ExternalFoots: return ExternalFootsRenderer.get();
        // Accessory slots land here, and so does ExternalForearms, which has no renderer field.
        default: return nullptr;
    }
}

// A null result can also mean a known slot whose placeholder was not linked, so callers have to
// check it.
Transform* StuffHelper::GetPlaceholder(SkinSlot slot) const {
    switch (slot) {
        case SkinSlot::Hat: return HatPlaceholder.get();
        case SkinSlot::Glass: return GlassPlaceholder.get();
        case SkinSlot::Mask: return MaskPlaceholder.get();
        case SkinSlot::LeftBracelet: return LeftBraceletPlaceholder.get();
        case SkinSlot::RightBracelet: return RightBraceletPlaceholder.get();
        case SkinSlot::LeftHuckle: return LeftHucklePlaceholder.get();
        case SkinSlot::RightHuckle: return RightHucklePlaceholder.get();
        case SkinSlot::LeftPalm: return LeftPalmPlaceholder.get();
        case SkinSlot::RightPalm: return RightPalmPlaceholder.get();
        case SkinSlot::LeftToe: return LeftToePlaceholder.get();
        case SkinSlot::RightToe: return RightToePlaceholder.get();
        default: return nullptr;
    }
}

void StuffHelper::Awake() {
    const struct {
        platform::Ref<Transform>* link;
        const char* bone;
    } bones[] = {
        {&LeftUpperArm, "mixamorig:LeftArm"},   {&LeftForeArm, "mixamorig:LeftForeArm"}, {&RightUpperArm, "mixamorig:RightArm"},
        {&RightForeArm, "mixamorig:RightForeArm"}, {&Spine, "mixamorig:Spine"},          {&Chest, "mixamorig:Spine1"},
    };
    // Links that are already set win over the search, and a bone that is not found leaves its link
    // empty. Chest is searched as mixamorig:Spine1, so the bone names need not match the fields.
    for (const auto& b : bones)
        if (!*b.link)
            if (Transform* t = platform::RigBody::FindBone(transform(), b.bone)) *b.link = t;
}
