/*
 * Checks how upgrade points become stat levels through an UpgradeElement row, and how the upgrade
 * panels and the map are bound to a new body. Points and player level sit in PlayerInfoManager,
 * the stat level in the stored profile and the gates in UpgradeManager; a raise depends on them
 * all, and the bar, the button's alpha and the current player's stats follow it. Much of this
 * state is reached through static calls, so the raise table stores its values before the row runs
 * its first frame, and StatsManager is reset after each test.
 */
#include <memory>
#include <string>
#include <vector>

#include "foundation/BaseProfile.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/UpgradeManager.h"
#include "tests/player/PlayerFixture.h"

#include "frontend/MiniMap.h"
#include "player/PlayerSetuper.h"
#include "player/PlayerSetuperHelper.h"
#include "player/UISetUpHelper.h"

using namespace Game::Character::Stats;
using platform::GameObject;
using player_test::PlayerTest;

namespace {

// The gate entry at index statLevel is the player level needed for the next raise, and an empty
// gate asks for nothing. From stat level 1 with {1, 3, 5, ...} the player must have reached level
// 3.
struct RaiseCase {
    const char* name;
    int points, playerLevel, statLevel;
    std::vector<int32_t> gate;
    bool raised;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in RaiseCase's
// namespace; a failure then prints the case name instead of raw bytes.
void PrintTo(const RaiseCase& c, std::ostream* os) { *os << c.name; }

class UpgradeTest : public PlayerTest {
protected:
    void TearDown() override {
        StatsManager::ResetInstance();
        PlayerTest::TearDown();
    }
    UpgradeElement* MakeElement(StatsList stat) {
        auto* go = GameObject::Create("row");
        auto* slider = go->AddComponent<platform::Slider>();
        // The bar counts in stat levels up to 5, the level at which the AtTopLevel case refuses a
        // raise.
        slider->set_maxValue(5.0f);
        auto* image = go->AddComponent<platform::Image>();
        auto* e = go->AddComponent<UpgradeElement>();
        e->stat = stat;
        e->ButtonImage = image;
        e->progressBar = slider;
        return e;
    }
};

// WithParamInterface is used because UpgradeTest already has testing::Test as a base;
// TestWithParam would bring in a second one.
class UpgradeRaiseTable : public UpgradeTest, public ::testing::WithParamInterface<RaiseCase> {};

}  // namespace

TEST_P(UpgradeRaiseTable, RaiseSpendsPointOnlyWhenAllowed) {
    const auto c = GetParam();
    MakeInfo();
    auto* manager = Make<UpgradeManager>("upgrades");
    manager->LevelPerStatLevel = c.gate;
    PlayerInfoManager::set_UpgradePoints(c.points);
    PlayerInfoManager::set_Level(c.playerLevel);
    BaseProfile::StoreValue<int>(c.statLevel, "Health");
    UpgradeElement* e = MakeElement(StatsList::Health);
    Frame();
    EXPECT_FLOAT_EQ(e->progressBar->value(), static_cast<float>(c.statLevel));
    e->set_enabled(false);
    e->set_enabled(true);  // the row refreshes its button when enabled
    // The button tells beforehand whether the raise will do anything.
    EXPECT_FLOAT_EQ(e->ButtonImage->color().a, c.raised ? 1.0f : 0.3f);
    EXPECT_EQ(e->IsCanRaise(), c.raised);

    // Called in the refused cases too, where level, points and bar must stay as they were.
    e->Upgrade();
    const int newLevel = c.statLevel + (c.raised ? 1 : 0);
    EXPECT_EQ(StatsManager::GetStat(StatsList::Health), newLevel);
    EXPECT_EQ(PlayerInfoManager::UpgradePoints(), c.points - (c.raised ? 1 : 0));
    EXPECT_FLOAT_EQ(e->progressBar->value(), static_cast<float>(newLevel));
}
// ShortGateRefuses stands at stat level 3 while its gate ends at index 2, so a missing entry
// refuses. AtTopLevel has points and player level to spare and is refused for its stat level
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeRaiseTable,
    ::testing::Values(RaiseCase{"NoPoints", 0, 1, 0, {}, false}, RaiseCase{"NoGate", 1, 1, 0, {}, true},
                      RaiseCase{"BelowGate", 2, 2, 1, {1, 3, 5, 7, 9, 10}, false},
                      RaiseCase{"GateMet", 2, 3, 1, {1, 3, 5, 7, 9, 10}, true},
                      RaiseCase{"FromLastEntryAll", 1, 10, 4, {1, 3, 5, 7, 9, 10}, true},
                      RaiseCase{"ShortGateRefuses", 1, 4, 3, {1, 3, 6}, false},
                      RaiseCase{"AtTopLevel", 3, 50, 5, {}, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpgradeTest, ButtonFollowsUpgradePointChanges) {
    auto* info = MakeInfo();
    Make<UpgradeManager>("upgrades");
    UpgradeElement* e = MakeElement(StatsList::Stamina);
    Frame();
    // The row is not enabled again here, so the new alpha has to come through the counter's
    // listener.
    info->ChangeInfoValue(PlayerInfoType::UpgradePoints, 1, false);
    EXPECT_FLOAT_EQ(e->ButtonImage->color().a, 1.0f);
    info->ChangeInfoValue(PlayerInfoType::UpgradePoints, -1, false);
    EXPECT_FLOAT_EQ(e->ButtonImage->color().a, 0.3f);
    // A row destroyed mid-scene is skipped by the counter's listener.
    GameObject::Destroy(e->gameObject());
    Frame();
    info->ChangeInfoValue(PlayerInfoType::UpgradePoints, 1, false);
    EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 1);
}

TEST_F(UpgradeTest, RaiseRecomputesCurrentPlayersStats) {
    MakeInfo();
    Make<UpgradeManager>("upgrades");
    auto list = std::make_shared<UpgradeList>();
    StatsMas row;
    row.stat = StatsList::Stamina;
    // Indexed by spent points: the first point moves the maximum from values[0], 100, to
    // values[1], 120.
    row.values = {100, 120, 140, 160, 180, 200};
    list->Add(row);
    auto* player = Make<Player>("player");
    player->stats.upgradeValues = list;
    player->stats.Init();
    // Drained first, so that a full 120 afterwards proves a refill and not just a higher maximum.
    player->stats.stamina.SetAmount(-70.0f);
    auto* pm = Make<PlayerManager>("players");
    pm->Player = player;
    PlayerInfoManager::set_UpgradePoints(1);
    UpgradeElement* e = MakeElement(StatsList::Stamina);
    Frame();
    e->Upgrade();
    EXPECT_EQ(list->GetStatMas(StatsList::Stamina)->SpentPoints, 1);
    EXPECT_FLOAT_EQ(player->stats.stamina.Max, 120.0f);
    EXPECT_FLOAT_EQ(player->stats.stamina.Current, 120.0f);  // reset to full
}

TEST_F(UpgradeTest, TabShowsOnlyItsPanels) {
    auto* manager = Make<UpgradeManager>("upgrades");
    std::vector<GameObject*> on, off;
    // Fly stands on both sides of Car, so the switch must go through the whole list and not stop
    // at the first match.
    for (PanelsList t : {PanelsList::Fly, PanelsList::Car, PanelsList::Fly}) {
        UpgradePanel p;
        p.type = t;
        on.push_back(GameObject::Create("on"));
        off.push_back(GameObject::Create("off"));
        p.OnState = on.back();
        p.OffState = off.back();
        manager->Panels.push_back(p);
    }
    UpgradeElement* e = MakeElement(StatsList::Health);
    e->panel = PanelsList::Fly;
    e->SwitchButton();
    const bool expectedOn[] = {true, false, true};
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i]->activeSelf(), expectedOn[i]) << i;
        EXPECT_EQ(off[i]->activeSelf(), !expectedOn[i]) << i;
    }
}

// A new player body takes the interface's upgrade panels and the map follows it.
TEST_F(UpgradeTest, SettingUpABodyBindsTheInterfacesUpgradePanelsAndTheMap) {
    auto* upgrades = GameObject::Create("Upgrades")->AddComponent<UpgradeManager>();
    auto* map = GameObject::Create("Map")->AddComponent<MiniMap>();
    GameObject* ui = GameObject::Create("UI");
    auto* helper = ui->AddComponent<UISetUpHelper>();
    UpgradePanel panel;
    panel.name = "Fly";
    panel.type = PanelsList::Fly;
    helper->Panels = {panel};
    GameObject* body = GameObject::Create("Body");
    auto* setup = body->AddComponent<PlayerSetuperHelper>();
    setup->PlayerScript = body->AddComponent<Player>();
    // The upgrade manager and the map are not passed in, so the call has to find them in the scene
    // by itself.
    PlayerSetuper::SetUpManagers(setup, ui);
    ASSERT_EQ(upgrades->Panels.size(), 1u);
    EXPECT_EQ(upgrades->Panels[0].type, PanelsList::Fly);
    EXPECT_EQ(map->Target.get(), body);
}
