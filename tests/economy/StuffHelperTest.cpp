// The costume holder's look-ups: accessory slots to attachment points, body slots to renderers.
#include <gtest/gtest.h>

#include "economy/StuffHelper.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using Game::Items::SkinSlot;
using platform::GameObject;

namespace {

// Checks both slot look-ups by filling every listed field with an object of its own and asking for
// it by slot number. The arrays are written in the order of the slot numbers, so a swapped pair of
// fields or a shifted number shows up as the wrong object. Slots of the other group must answer
// null.
class StuffHelperTest : public testing_support::EngineTest {};

TEST_F(StuffHelperTest, EachAccessorySlotFindsItsOwnAttachmentPointAndBodySlotsNone) {
    auto* helper = GameObject::Create("Model")->AddComponent<StuffHelper>();
    platform::Ref<platform::Transform>* points[] = {
        &helper->HatPlaceholder,         &helper->GlassPlaceholder,      &helper->MaskPlaceholder,  &helper->LeftBraceletPlaceholder,
        &helper->RightBraceletPlaceholder, &helper->LeftHucklePlaceholder, &helper->RightHucklePlaceholder, &helper->LeftPalmPlaceholder,
        &helper->RightPalmPlaceholder,   &helper->LeftToePlaceholder,    &helper->RightToePlaceholder,
    };
    for (auto* link : points) *link = GameObject::Create("Point")->transform();
    // Accessory slots are numbered from 100 in the order of the array: 103, for instance, must
    // give the left bracelet point.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(helper->GetPlaceholder(static_cast<SkinSlot>(100 + i)), points[i]->get()) << 100 + i;
    for (SkinSlot body : {SkinSlot::Head, SkinSlot::Foots, SkinSlot::ExternalForearms}) EXPECT_EQ(helper->GetPlaceholder(body), nullptr);
}

TEST_F(StuffHelperTest, EachBodySlotFindsItsRendererAndAccessorySlotsNone) {
    SlotRenderer slots;
    platform::Ref<platform::SkinnedMeshRenderer>* renderers[] = {
        &slots.HeadRenderer,   &slots.FaceRenderer,   &slots.BodyRenderer, &slots.ArmsRenderer,         &slots.ForearmsRenderer,     &slots.HandsRenderer,
        &slots.ThighsRenderer, &slots.ShinsRenderer, &slots.FootsRenderer, &slots.ExternalBodyRenderer, &slots.ExternalFootsRenderer,
    };
    for (auto* link : renderers) *link = GameObject::Create("Part")->AddComponent<platform::SkinnedMeshRenderer>();
    // Body slots start at 0, so 3 must give the arms renderer and 10 the one for the external
    // feet.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(slots.GetRenderer(static_cast<SkinSlot>(i)), renderers[i]->get()) << i;
    // ExternalForearms is asked for in both tests and has neither an attachment point nor a
    // renderer here.
    for (SkinSlot other : {SkinSlot::ExternalForearms, SkinSlot::Hat, SkinSlot::RightToe}) EXPECT_EQ(slots.GetRenderer(other), nullptr);
}

}  // namespace
