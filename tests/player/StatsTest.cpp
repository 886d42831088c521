/*
 * Checks the numbers behind the stats: regeneration by fixed steps, the limits of a value, the
 * offer of help on low health, and the way a stored upgrade level becomes a stamina size. The
 * tests call DoFixedUpdate themselves, so the number of steps is exact. In the manager test a
 * level goes from the profile into the upgrade table, from there into the stamina stat, and a
 * saved level goes back to the store and updates the stat at once.
 */
#include <memory>
#include <string>

#include "economy/HelpfullAdsManager.h"
#include "foundation/BaseProfile.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/CharacterStat.h"
#include "player/CharacterStatDisplay.h"
#include "player/Stats.h"
#include "tests/player/PlayerFixture.h"

using namespace Game::Character::Stats;
using Game::GlobalComponent::HelpfulAds::HelpfulAds;
using Game::GlobalComponent::HelpfulAds::HelpfullAdsManager;
using Game::GlobalComponent::HelpfulAds::HelpfullAdsType;
using player_test::PlayerTest;

namespace {

// The smallest help entry of the Heal type, so the manager has something to offer.
class HealHelp : public HelpfulAds {
public:
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::Heal; }
};

class StatsTest : public PlayerTest {
protected:
    void TearDown() override {
        // The manager test's StatsManager is a local that is gone by now, so the static instance
        // has to be dropped before another test can reach it.
        StatsManager::ResetInstance();
        PlayerTest::TearDown();
    }
    StatText* MakeText() {
        auto* go = platform::GameObject::Create("text");
        go->AddComponent<platform::Text>();
        return go->AddComponent<StatText>();
    }
};

}  // namespace

TEST_F(StatsTest, RegenerationAddsFixedPerStepAmountUntilMax) {
    CharacterStat stat;
    stat.Setup(99.0f, 100.0f);
    stat.RegenPerSecond = 10.0f;  // 0.2 per 0.02 s step
    // Four steps of 0.2 take 99 to 99.8.
    for (int i = 0; i < 4; ++i) stat.DoFixedUpdate();
    EXPECT_NEAR(stat.Current, 99.8f, 1e-4f);
    // The step amount is worked out from the rate once and then kept, so a later change of the
    // rate has no effect on this stat.
    stat.RegenPerSecond = 1000.0f;  // the per-step amount is already fixed
    EXPECT_NEAR(stat.RegenModifier(), 0.2f, 1e-6f);
    // Two steps from 99.8 pass about 100 and end at 100.2. The next one finds the value above the
    // maximum and sets it back to 100.
    stat.DoFixedUpdate();
    stat.DoFixedUpdate();
    EXPECT_NEAR(stat.Current, 100.2f, 1e-4f);  // one step of overshoot
    stat.DoFixedUpdate();
    EXPECT_FLOAT_EQ(stat.Current, 100.0f);
}

TEST_F(StatsTest, NoRegenerationLeavesValue) {
    CharacterStat stat;
    stat.Setup(30.0f, 100.0f);
    for (int i = 0; i < 10; ++i) stat.DoFixedUpdate();
    EXPECT_FLOAT_EQ(stat.Current, 30.0f);
    EXPECT_FLOAT_EQ(stat.RegenModifier(), 0.0f);
}

TEST_F(StatsTest, RegenerationRefreshesDisplayThrottled) {
    StatText* text = MakeText();
    CharacterStat stat;
    stat.StatDisplay = text;
    stat.Setup(10.0f, 100.0f);
    ASSERT_FLOAT_EQ(text->current, 10.0f);
    stat.RegenPerSecond = 10.0f;
    // 120 steps of 0.2 add 24, which takes 10 to 34.
    for (int i = 0; i < 120; ++i) stat.DoFixedUpdate();  // 2.4 s of steps
    EXPECT_NEAR(stat.Current, 34.0f, 1e-3f);
    EXPECT_GT(text->current, 10.0f);
    // The display is refreshed less often than the stat steps, so it may lag behind. The test asks
    // that it has moved and has not run ahead.
    EXPECT_LE(text->current, stat.Current);
}

struct StatClampCase {
    const char* name;
    float start, amount, expected;
    // Tells how `amount` is read: as the new value for Set, or as a difference for Change.
    bool useSet;
};
class StatsClampTable : public StatsTest, public ::testing::WithParamInterface<StatClampCase> {};
TEST_P(StatsClampTable, ValuesStayInRange) {
    const auto c = GetParam();
    StatText* text = MakeText();
    CharacterStat stat;
    stat.StatDisplay = text;
    stat.Setup(c.start, 100.0f);
    if (c.useSet)
        stat.Set(c.amount);
    else
        stat.Change(c.amount);
    EXPECT_FLOAT_EQ(stat.Current, c.expected);
    EXPECT_FLOAT_EQ(text->current, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, StatsClampTable,
                         ::testing::Values(StatClampCase{"ChangeBelowZero", 20, -50, 0, false},
                                           StatClampCase{"ChangeAboveMax", 90, 50, 100, false},
                                           StatClampCase{"SetAboveMax", 10, 150, 100, true},
                                           StatClampCase{"SetBelowZero", 10, -5, 0, true}),
                         [](const auto& i) { return std::string(i.param.name); });

struct HealCase {
    const char* name;
    const char* statName;
    bool withDisplay;
    bool viaSetAmount;
    float amount;
    bool offered;
};
class StatsHealOffer : public StatsTest, public ::testing::WithParamInterface<HealCase> {};
TEST_P(StatsHealOffer, OnlyDisplayedHealthChangeBelowFiftyOffersHeal) {
    const auto c = GetParam();
    auto* managerGo = platform::GameObject::Create("help");
    // The help entry is put under the manager's object before the manager itself is added, and a
    // frame runs before the stat changes.
    platform::GameObject::Create("heal")->transform()->SetParent(managerGo->transform());
    managerGo->transform()->GetChild(0)->gameObject()->AddComponent<HealHelp>();
    auto* help = managerGo->AddComponent<HelpfullAdsManager>();
    Frame();
    CharacterStat stat;
    stat.Name = c.statName;
    if (c.withDisplay) stat.StatDisplay = MakeText();
    stat.Setup(100.0f, 100.0f);
    if (c.viaSetAmount)
        stat.SetAmount(c.amount);
    else
        stat.Change(c.amount);
    // SetAmount adds its argument like Change does: 100 with -60 gives 40 by both ways.
    EXPECT_FLOAT_EQ(stat.Current, 100.0f + c.amount);
    EXPECT_EQ(help->PendingOffer() != nullptr, c.offered);
}
// Each refused row differs from the first in one thing. -50 leaves exactly 50, which is not yet
// below the limit, while -60 leaves 40.
INSTANTIATE_TEST_SUITE_P(Cases, StatsHealOffer,
                         ::testing::Values(HealCase{"ChangeWithDisplay", "PlayerHealth", true, false, -60, true},
                                           HealCase{"SetAmount", "PlayerHealth", true, true, -60, false},
                                           HealCase{"NoDisplay", "PlayerHealth", false, false, -60, false},
                                           HealCase{"StillFifty", "PlayerHealth", true, false, -50, false},
                                           HealCase{"NotHealth", "Stamina", true, false, -60, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StatsTest, ManagerReadsStoredLevelsIntoTableAndStamina) {
    auto list = std::make_shared<UpgradeList>();
    StatsMas row;
    row.stat = StatsList::Stamina;
    // The level picks the entry, counted from 0, so the stored level 2 reads 140.
    row.values = {100, 120, 140, 160, 180, 200};
    list->Add(row);
    BaseProfile::StoreValue<int>(2, "Stamina");
    StatsManager stats;
    // Must be in place before Init, which writes the stored levels into this table.
    stats.upgradeValues = list;
    stats.Init();
    EXPECT_EQ(StatsManager::Instance(), &stats);
    EXPECT_EQ(list->GetStatMas(StatsList::Stamina)->SpentPoints, 2);
    EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::Stamina), 140.0f);
    EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::Health), 0.0f);  // no row
    EXPECT_FLOAT_EQ(stats.stamina.Max, 140.0f);
    EXPECT_FLOAT_EQ(stats.stamina.Current, 140.0f);
    // The rate refills the whole bar in 60 seconds: 140 / 60 is about 2.33 per second.
    EXPECT_NEAR(stats.stamina.RegenPerSecond, 140.0f / 60.0f, 1e-5f);

    stats.stamina.SetAmount(-40.0f);
    // The bonus is added on top of the table value: 140 + 10 gives a maximum of 150, while the
    // current value stays at 140 - 40 = 100.
    list->GetStatMas(StatsList::Stamina)->bonusvalue = 10.0f;
    stats.UpdateStats(false);  // keeps the current value
    EXPECT_FLOAT_EQ(stats.stamina.Max, 150.0f);
    EXPECT_FLOAT_EQ(stats.stamina.Current, 100.0f);

    StatsManager::SaveStat(StatsList::Stamina, 3);
    EXPECT_EQ(StatsManager::GetStat(StatsList::Stamina), 3);
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_Stamina"), R"({"$content":3,"$type":"System.Int32"})");
    // SaveStat is static and reaches the live manager through its instance: level 3 reads 160, and
    // the bonus of 10 makes 170.
    EXPECT_FLOAT_EQ(stats.stamina.Max, 170.0f);
}

TEST_F(StatsTest, StoredLevelOutsideTableReadsNearestEnd) {
    StatsMas row;
    row.values = {1, 2, 3, 4, 5, 6};
    // The six values have indexes 0 to 5, so level 9 reads the last one and -3 the first, instead
    // of reading outside the table.
    row.SpentPoints = 9;
    EXPECT_FLOAT_EQ(row.ActualValue(), 6.0f);
    row.SpentPoints = -3;
    EXPECT_FLOAT_EQ(row.ActualValue(), 1.0f);
}
