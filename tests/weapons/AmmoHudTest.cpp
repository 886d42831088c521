// The HUD's ammunition count, built in code and read back from the text the scene generator writes
// for it beside the armed body: the controller's link holds and the count follows the current gun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/AmmoHud.h"
#include "weapons/RangedWeapon.h"
#include "weapons/WeaponController.h"

using namespace platform;
using Game::Items::GameItemWeapon;

namespace {

// An armed body (fists, melee and a secondary slot at its hand) and the game interface with the count.
struct Armed {
    // Root of the first tree, carrying the player and the weapon controller.
    GameObject* body = nullptr;
    // Root of the second tree, under which AmmoHud::Build puts the text.
    RectTransform* gameUi = nullptr;
};
// Builds both trees the same way for either use: as templates to be written out as scene text, or
// as live objects to be tested directly.
Armed MakeArmed(bool asTemplate) {
    auto make = [asTemplate](const char* name) { return asTemplate ? GameObject::CreateTemplate(name) : GameObject::Create(name); };
    Armed a;
    a.body = make("Hero");
    a.body->AddComponent<Player>();  // only the player's controller writes the count
    GameObject* hand = make("Hand");
    hand->transform()->SetParent(a.body->transform(), false);
    auto* wc = a.body->AddComponent<WeaponController>();
    // The order gives the slot numbers: the secondary slot is number 2, the one the test equips
    // its guns into.
    for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional}) {
        WeaponSlot slot;
        slot.WeaponSlotType = t;
        slot.Placeholder = hand;
        wc->WeaponSet.Slots.push_back(slot);
    }
    a.gameUi = make("Game")->AddComponent<RectTransform>();
    AmmoHud::Build(a.gameUi, wc);
    return a;
}

// The parameter picks where the scene comes from: false builds it in code, true writes it to text
// and reads it back. The same test then runs on both.
class AmmoHudTest : public weapons_test::WeaponScene, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        Game::Shop::ShopManager::LoadBI();
        // The loadout is static and outlives a test, so each one starts with a fresh one.
        Game::Shop::PlayerStoreProfile::CurrentLoadout = Game::Shop::Loadout();
        if (GetParam()) {
            Armed tpl = MakeArmed(true);
            std::vector<SceneProblem> problems;
            // Both roots go into one text because the controller in the first points at the count
            // in the second. This string hides the fixture's text member until the block ends.
            std::string text = SceneFile::Write({tpl.body, tpl.gameUi->gameObject()}, false, &problems);
            for (const auto& p : problems) ADD_FAILURE() << p.Text();
            // The originals go before the text is read, so whatever is found afterwards comes from
            // the text.
            Object::DestroyImmediate(tpl.body);
            Object::DestroyImmediate(tpl.gameUi->gameObject());
            SceneLoad load = SceneFile::Read(text, "armed.json");
            for (const auto& p : load.problems) ADD_FAILURE() << p.Text();
            ASSERT_EQ(load.roots.size(), 2u);
            // Roots come back in the order they were written, the body first.
            controller = load.roots[0]->GetComponent<WeaponController>();
        } else {
            controller = MakeArmed(false).body->GetComponent<WeaponController>();
        }
        ASSERT_NE(controller, nullptr);
        // Found by name, not through the controller, so that the test can compare the controller's
        // own link with it.
        Transform* t = GameObject::Find("Game")->transform()->Find(AmmoHud::TextName);
        ASSERT_NE(t, nullptr);
        text = t->gameObject()->GetComponent<Text>();
        ASSERT_NE(text, nullptr);
    }

    // Makes a shop item whose weapon is a template pistol. An energy cost above 0 turns it into a
    // gun without a round count; the id also goes into the object names, which keeps two guns
    // apart.
    GameItemWeapon* GunItem(int id, float energyCost = 0.0f) {
        auto* tpl = GameObject::CreateTemplate("Gun" + std::to_string(id));
        GameObject::Create(RangedWeapon::MuzzleName)->transform()->SetParent(tpl->transform(), false);
        auto* gun = tpl->AddComponent<RangedWeapon>();
        gun->Type = WeaponTypes::Pistol;
        gun->AttackDelay = 0.1f;
        gun->AttackDistance = 100.0f;
        gun->AmmoCartridgeCapacity = 10;
        gun->AmmoOutOfCartridgeCount = 20;
        gun->EnergyCost = energyCost;
        auto* item = GameObject::Create("item" + std::to_string(id))->AddComponent<GameItemWeapon>();
        item->ID = id;
        item->Weapon = gun;
        return item;
    }

    WeaponController* controller = nullptr;
    Text* text = nullptr;
};

// Names the two runs, so a failure tells whether the code or the scene text is at fault.
INSTANTIATE_TEST_SUITE_P(BuiltOrRead, AmmoHudTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ReadFromSceneText" : "BuiltInCode"; });

}  // namespace

TEST_P(AmmoHudTest, TheCountBelongsToTheControllerAndFollowsTheCurrentGun) {
    // For the scene read from text, this shows that the link between the two roots survived
    // writing and reading.
    EXPECT_EQ(controller->AmmoText.get(), text);
    EXPECT_FALSE(text->enabled());  // nothing in hand yet
    controller->Initialization();
    controller->EquipWeapon(GunItem(71), 2, false);
    EXPECT_TRUE(text->enabled());
    EXPECT_EQ(text->text(), "10 / 10");
    auto* gun = dynamic_cast<RangedWeapon*>(controller->CurrentWeapon());
    ASSERT_NE(gun, nullptr);
    // One shot takes one round from the first number and leaves the second alone. No frame runs
    // before the check, so the text has to change within the call.
    gun->PrepareAttack();
    EXPECT_EQ(text->text(), "9 / 10");
    controller->ActivateFists();
    EXPECT_FALSE(text->enabled());
    // A gun that spends energy counts no rounds.
    controller->EquipWeapon(GunItem(72, 10.0f), 2, false);
    EXPECT_FALSE(text->enabled());
}
