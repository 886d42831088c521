#pragma once
// The costume holder on a character model (the player's body, its ragdoll, the shop's preview
// dummy): where accessories hang, which renderer draws each body part, the complete outfits (one
// shown at a time) and the bones the motorcycle rider's posing turns.
#include <vector>

#include "economy/GameItem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

// The skinned renderers of a model's body parts, and its cape.
struct SlotRenderer {
    platform::Ref<platform::SkinnedMeshRenderer> HeadRenderer, FaceRenderer, BodyRenderer, ArmsRenderer, ForearmsRenderer,
        HandsRenderer, ThighsRenderer, ShinsRenderer, FootsRenderer, ExternalBodyRenderer, ExternalFootsRenderer;
    platform::Ref<platform::GameObject> cape;

    // The renderer of a body-part slot (Head to ExternalFoots); none for the others.
    platform::SkinnedMeshRenderer* GetRenderer(Game::Items::SkinSlot slot) const;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<SlotRenderer>);
};

class StuffHelper : public platform::GameBehaviour {
public:
    platform::Ref<platform::Transform> HatPlaceholder, GlassPlaceholder, MaskPlaceholder, LeftBraceletPlaceholder,
        RightBraceletPlaceholder, LeftHucklePlaceholder, RightHucklePlaceholder, LeftPalmPlaceholder, RightPalmPlaceholder,
        LeftToePlaceholder, RightToePlaceholder;
    ::SlotRenderer SlotRenderers;
    std::vector<platform::Ref<GameItemClothes>> DefaultClotheses;
    std::vector<platform::Ref<platform::GameObject>> CompleteCostumes;
    platform::Ref<platform::Transform> LeftUpperArm, LeftForeArm, RightUpperArm, RightForeArm, Spine, Chest;

    // A model whose bones are built when it wakes cannot name them in its data: the ones left
    // unset are found by the rig's bone names below the model.
    void Awake() override;

    // The attachment point of an accessory slot (Hat to RightToe); none for the others.
    platform::Transform* GetPlaceholder(Game::Items::SkinSlot slot) const;
};
