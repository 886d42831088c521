// Types known only by name are there once the program's registration has run, even when no code
// of the program has used them yet.
#include <gtest/gtest.h>

#include <string>

#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"

namespace {

TEST(RegisterTypes, TypesNamedOnlyInTextAreFoundByName) {
    for (const char* name : {"Platform.Vector3", "Platform.AnimationCurve", "SystemSettingsList", "QwestProfileList",
                             "Game.Shop.WeaponNameList", "Game.PickUps.CollectionPickup", "SmartHumanoidController"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(platform::TypeRegistry::FindByName(name), nullptr);
    }
}

TEST(RegisterTypes, DerivedTypesKnowTheirBaseAndOperations) {
    RegisterGameTypes();  // a second run adds nothing
    const platform::TypeInfo* pickup = platform::TypeRegistry::FindByName("Game.PickUps.CollectionPickup");
    ASSERT_NE(pickup, nullptr);
    EXPECT_TRUE(pickup->IsSubclassOf(platform::TypeRegistry::FindByName("Game.PickUps.PickUp")));
    const platform::TypeInfo* helper = platform::TypeRegistry::FindByName("StashHelper");
    ASSERT_NE(helper, nullptr);
    ASSERT_NE(helper->FindOperation("UpdateObjects"), nullptr);
    EXPECT_EQ(helper->Operations().size(), 1u);
}

}  // namespace
