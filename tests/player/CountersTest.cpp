/*
 * Exercises the player's counters from a change in memory to the stored profile and back, through
 * bonuses, limits, save thresholds, listeners, new games and restarts. A change is made through
 * the counter manager, then read back from memory or straight from the profile, so the two can be
 * told apart. The last tests put the level manager on top, where experience turns into levels and
 * upgrade points. Values placed in the store beforehand must be there before the manager is made,
 * since it loads them then.
 */
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/BaseProfile.h"

#include "tests/HeapCount.h"
#include "tests/player/PlayerFixture.h"
#include "player/LevelManager.h"

using player_test::PlayerTest;
using T = PlayerInfoType;

namespace {
// The stored counter, read without writing a default back; -1 when absent.
int Stored(T type) {
    // The key test comes first so that looking at a missing counter leaves it missing, which the
    // new-game test relies on.
    const std::string name = PlayerInfoManager::ProfileName(type);
    return BaseProfile::HasKey(name) ? BaseProfile::GetValue<int>(name) : -1;
}
}  // namespace

// The rows show 10% more money and 20% more experience per VIP level: at level 3, 100 money
// becomes 130 and 100 experience becomes 160. At level 1, 5 money would be 5.5 and is cut to 5.
// Spent money gets no bonus, so -100 stays -100 at level 5.
struct VipCase {
    int vip;
    T type;
    int amount;
    int expected;
};
class PlayerVipTable : public PlayerTest, public ::testing::WithParamInterface<VipCase> {};

TEST_P(PlayerVipTable, BonusInSinglePrecisionTruncated) {
    const auto c = GetParam();
    auto* info = MakeInfo();
    PlayerInfoManager::set_VipLevel(c.vip);
    // The last argument asks for the VIP bonus; the tests below pass false to add plain amounts.
    info->ChangeInfoValue(c.type, c.amount, true);
    EXPECT_EQ(info->GetInfoValue(c.type), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerVipTable,
                         ::testing::Values(VipCase{3, T::Money, 100, 130}, VipCase{3, T::Experience, 100, 160},
                                           VipCase{0, T::Money, 100, 100}, VipCase{1, T::Money, 5, 5},
                                           VipCase{2, T::Experience, 1000, 1400}, VipCase{5, T::TotalSpentMoney, -100, -100}));

// Rows step outside a limit and expect the nearest end of the range: level 60 becomes 50 and level
// 0 becomes 1. Money stops at 2147000000, a little under the largest int.
struct ClampCase {
    T type;
    int set;
    int expected;
};
class PlayerClampTable : public PlayerTest, public ::testing::WithParamInterface<ClampCase> {};
TEST_P(PlayerClampTable, SetClampsIntoRange) {
    auto* info = MakeInfo();
    info->SetInfoValue(GetParam().type, GetParam().set);
    EXPECT_EQ(info->GetInfoValue(GetParam().type), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerClampTable,
                         ::testing::Values(ClampCase{T::LvL, 60, 50}, ClampCase{T::LvL, 0, 1},
                                           ClampCase{T::Money, 2147483647, 2147000000}, ClampCase{T::VipLvL, 11, 10},
                                           ClampCase{T::TotalSpentMoney, -2000000, -1000000},
                                           ClampCase{T::TotalReceivedMoney, 5000000, 1000000}));

TEST_F(PlayerTest, ACounterSavedAgainTakesNoMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    auto* info = MakeInfo();
    // The first saves make the key's entries; the minute's playing time and gems saved again do not.
    PlayerInfoManager::set_TotalTimeInGame(PlayerInfoManager::TotalTimeInGame() + 1);
    info->ChangeInfoValue(T::Gems, 1, false);
    long made = 0;
    for (int minute = 0; minute < 3; ++minute) {
        // Made anew in each pass, so the count covers the two saves and not the set-up before the
        // loop.
        testing_support::HeapCount heap;
        PlayerInfoManager::set_TotalTimeInGame(PlayerInfoManager::TotalTimeInGame() + 1);
        info->ChangeInfoValue(T::Gems, 1, false);
        made += heap.Count();
    }
    EXPECT_EQ(made, 0);
    // One from the warm-up and three from the loop make 4, which proves that the uncounted
    // allocations are not due to skipped writes.
    EXPECT_EQ(Stored(T::TotalTimeInGame), 4);
    EXPECT_EQ(Stored(T::Gems), 4);
}

// The plain sum of 4000000000 does not fit in a 32-bit int, where wrapping would give a negative
// number; the result has to be the money ceiling instead.
TEST_F(PlayerTest, LargeGainSaturatesInsteadOfWrapping) {
    auto* info = MakeInfo();
    info->SetInfoValue(T::Money, 2000000000);
    info->ChangeInfoValue(T::Money, 2000000000, false);
    EXPECT_EQ(PlayerInfoManager::Money(), 2147000000);
}

// Gains add up against the last written value: 999 is held back, and 1 more reaches 1000 and is
// written. After the fall memory holds 500 while the profile still says 1000.
TEST_F(PlayerTest, SaveThresholdOfMoneyIsOneThousand) {
    auto* info = MakeInfo();
    int before = Stored(T::Money);
    info->ChangeInfoValue(T::Money, 999, false);
    EXPECT_EQ(Stored(T::Money), before);
    info->ChangeInfoValue(T::Money, 1, false);
    EXPECT_EQ(Stored(T::Money), 1000);
    info->ChangeInfoValue(T::Money, -500, false);  // a fall writes nothing
    EXPECT_EQ(Stored(T::Money), 1000);
    info->ChangeInfoValue(T::Gems, 1, false);  // threshold 1
    EXPECT_EQ(Stored(T::Gems), 1);
}

// Loading does not move the mark that gains are measured from. The gain of 1 is therefore judged
// as 1501 against 0, and the whole counter is written.
TEST_F(PlayerTest, LoadedCounterAboveThresholdIsWrittenOnFirstGain) {
    BaseProfile::StoreValue<int>(1500, PlayerInfoManager::ProfileName(T::Experience));
    auto* info = MakeInfo();
    EXPECT_EQ(PlayerInfoManager::Experience(), 1500);
    info->ChangeInfoValue(T::Experience, 1, false);  // the mark starts at the template's 0
    EXPECT_EQ(Stored(T::Experience), 1501);
}

TEST_F(PlayerTest, ListenersHearNewValueInOrder) {
    auto* info = MakeInfo();
    std::vector<int> heard;
    info->AddOnValueChangedEvent(T::Gems, [&](int v) { heard.push_back(v); });
    // Pushes the value negated, so the record shows which listener ran and in what order.
    info->AddOnValueChangedEvent(T::Gems, [&](int v) { heard.push_back(-v); });
    info->ChangeInfoValue(T::Gems, 7, false);
    EXPECT_EQ(heard, (std::vector<int>{7, -7}));
}

// A listener that registers more during a change (enough to move the list) runs to its end, the one
// after it still hears this change, and the new ones hear from the next change on, in their order.
TEST_F(PlayerTest, ListenersAddedDuringAChangeHearFromTheNextOne) {
    auto* info = MakeInfo();
    std::vector<int> heard;
    bool added = false;
    info->AddOnValueChangedEvent(T::Gems, [&](int v) {
        // Without this flag the second change would register another 32 listeners.
        if (!added) {
            added = true;
            // The index is captured by value because these listeners run long after the loop
            // variable is gone.
            for (int i = 0; i < 32; ++i) info->AddOnValueChangedEvent(T::Gems, [&heard, i](int) { heard.push_back(100 + i); });
        }
        heard.push_back(v);
    });
    info->AddOnValueChangedEvent(T::Gems, [&](int v) { heard.push_back(-v); });
    info->ChangeInfoValue(T::Gems, 7, false);
    EXPECT_EQ(heard, (std::vector<int>{7, -7}));
    heard.clear();
    info->ChangeInfoValue(T::Gems, 1, false);
    // Gems stand at 7 + 1 = 8, so the two old listeners report 8 and -8, followed by 100 to 131
    // from the added ones.
    std::vector<int> next{8, -8};
    for (int i = 0; i < 32; ++i) next.push_back(100 + i);
    EXPECT_EQ(heard, next);
}

// A new game resets money, level, VIP level, experience and upgrade points but keeps the lifetime
// totals. Gems are refunded from the received total: 40 came in, 10 were left after the purchase,
// and 40 are held again afterwards.
TEST_F(PlayerTest, NewGameKeepsTotalsAndGivesBackAllGems) {
    auto* info = MakeInfo();
    // The received-gems and received-money listeners as the menu scene registers them.
    platform::SceneManager::RegisterScene("Menu", [] {});
    platform::SceneManager::LoadScene("Menu");
    Frame();
    info->ChangeInfoValue(T::Gems, 40, false);
    info->SetInfoValue(T::Gems, 10);  // a purchase: not received
    info->ChangeInfoValue(T::Money, 5000, false);
    info->AddSpendMoney(-700);  // never written by its threshold
    info->SetInfoValue(T::LvL, 7);
    info->SetInfoValue(T::VipLvL, 2);
    info->ChangeInfoValue(T::Experience, 300, false);
    info->SetInfoValue(T::UpgradePoints, 3);
    info->SetInfoValue(T::TotalTimeInGame, 99);
    // One key goes into the profile and one plain key into the settings store beneath, to show
    // that the clear removes the first and spares the second.
    BaseProfile::StoreValue<int>(2, "Health");
    platform::SettingsStore::SetInt("Gems", 8);
    ASSERT_EQ(PlayerInfoManager::AllRecievedGems(), 40);
    ASSERT_EQ(PlayerInfoManager::TotalReceivedMoney(), 5000);

    BaseProfile::ClearBaseProfileWithoutSystemSettings();

    EXPECT_EQ(PlayerInfoManager::Gems(), 40);
    EXPECT_EQ(Stored(T::Gems), 40);
    EXPECT_EQ(PlayerInfoManager::Money(), 0);
    EXPECT_EQ(PlayerInfoManager::Level(), 1);
    EXPECT_EQ(PlayerInfoManager::VipLevel(), 0);
    EXPECT_EQ(PlayerInfoManager::Experience(), 0);
    EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 0);
    EXPECT_EQ(PlayerInfoManager::AllRecievedGems(), 40);
    EXPECT_EQ(PlayerInfoManager::TotalReceivedMoney(), 5000);
    // This total had no threshold write to fall back on, so the clear has to carry it over from
    // memory.
    EXPECT_EQ(PlayerInfoManager::TotalSpentMoney(), -700);
    EXPECT_EQ(PlayerInfoManager::TotalTimeInGame(), 99);
    EXPECT_FALSE(BaseProfile::HasKey("Health"));
    EXPECT_EQ(platform::SettingsStore::GetInt("Gems", -1), 8);  // plain keys stay
}

// No manager is made here, so the clear has to work from the profile alone: the stored 17 received
// gems replace the 3 held, and the level's key is removed, which reads as -1.
TEST_F(PlayerTest, NewGameWithoutServiceUsesStoredTotals) {
    BaseProfile::StoreValue<int>(17, PlayerInfoManager::ProfileName(T::AllReceivedGems));
    BaseProfile::StoreValue<int>(3, PlayerInfoManager::ProfileName(T::Gems));
    BaseProfile::StoreValue<int>(9, PlayerInfoManager::ProfileName(T::LvL));
    PlayerInfoManager::ClearPlayerInfo();
    EXPECT_EQ(Stored(T::Gems), 17);
    EXPECT_EQ(Stored(T::LvL), -1);
    EXPECT_EQ(Stored(T::AllReceivedGems), 17);
}

// This lighter clear must leave the counters alone both in memory and in the profile.
TEST_F(PlayerTest, PartialResetKeepsCounters) {
    auto* info = MakeInfo();
    info->SetInfoValue(T::LvL, 6);
    info->SetInfoValue(T::Gems, 5);
    BaseProfile::ClearBaseDataAtlastLevel();
    EXPECT_EQ(PlayerInfoManager::Level(), 6);
    EXPECT_EQ(Stored(T::LvL), 6);
    EXPECT_EQ(Stored(T::Gems), 5);
}

TEST_F(PlayerTest, SecondCopyIsDestroyedAndCountersStay) {
    auto* info = MakeInfo();
    info->SetInfoValue(T::Gems, 12);
    // Held through a Ref, which turns false once its object is destroyed; a raw pointer would
    // dangle after the frame.
    platform::Ref<PlayerInfoManager> copy = MakeInfo();
    Frame();
    EXPECT_EQ(PlayerInfoManager::Instance(), info);
    EXPECT_FALSE(copy);
    EXPECT_EQ(PlayerInfoManager::Gems(), 12);
}

TEST_F(PlayerTest, CountersSurviveRestartThroughProfile) {
    char path[] = "/tmp/player_counters_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // mkstemp is used for a unique name; its empty file is removed so that the store opens on a
    // path with no file.
    std::remove(path);
    platform::SettingsStore::Open(path);
    {
        auto* info = MakeInfo();
        info->ChangeInfoValue(T::Gems, 25, false);
        info->ChangeInfoValue(T::Experience, 1500, false);
        info->SetInfoValue(T::LvL, 4);
        info->AddSpendMoney(-300);  // a fall: kept only by the full save
        info->SaveAllInfoValues();
        // Written after the full save, so that save cannot replace it.
        platform::SettingsStore::SetInt("Money", 321);
    }
    // Closing the store and resetting the engine drops what is in memory, so the values read below
    // must come from the file.
    platform::SettingsStore::Close();
    engine().Reset();
    platform::SettingsStore::Open(path);
    // Pins the exact stored text, key prefix and type name included; a change to either would
    // leave existing saves unread.
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_GemsPlayerInfo"), R"({"$content":25,"$type":"System.Int32"})");
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_LvLPlayerInfo"), R"({"$content":4,"$type":"System.Int32"})");
    MakeInfo();
    Frame();
    EXPECT_EQ(PlayerInfoManager::Gems(), 25);
    EXPECT_EQ(PlayerInfoManager::Experience(), 1500);
    EXPECT_EQ(PlayerInfoManager::Level(), 4);
    EXPECT_EQ(PlayerInfoManager::TotalSpentMoney(), -300);
    EXPECT_EQ(PlayerInfoManager::Money(), 321);  // the plain mirror wins
    platform::SettingsStore::Close();
    std::remove(path);
}

TEST_F(PlayerTest, UnreadableStoredCounterFallsBackToTemplateAndIsRewritten) {
    // Set before the manager is made, so the bad text is what it meets when loading. It must end
    // with level 1 in memory and a readable 1 in the profile.
    platform::SettingsStore::SetString("v1_3_LvLPlayerInfo", "not json");
    MakeInfo();
    EXPECT_EQ(PlayerInfoManager::Level(), 1);
    EXPECT_EQ(Stored(T::LvL), 1);
}

// Each level multiplies the last threshold by 1.1 and cuts the fraction before the next step. The
// cuts add up: level 10 gives 2591, while 1000 * 1.1^10 cut once would give 2593. Replacing the
// steps by a single power would break the last two checks.
TEST_F(PlayerTest, LevelThresholdTable) {
    auto* info = MakeInfo();
    (void)info;
    auto* lm = Make<LevelManager>("levels");
    const int expected[] = {1000, 1100, 1210, 1331, 1464, 1610};
    for (int lvl = 0; lvl < 6; ++lvl) EXPECT_EQ(lm->CalculateExpForLvl(lvl, 1000), expected[lvl]) << lvl;
    EXPECT_EQ(lm->CalculateExpForLvl(10, 1000), 2591);
    EXPECT_EQ(lm->CalculateExpForLvl(50, 1000), 117087);
}

// Level 1 needs 1100, so 2400 leaves 1300; level 2 needs 1210, which leaves 90 at level 3, where
// 1331 is needed next. Two levels passed give two upgrade points and two calls of the action.
TEST_F(PlayerTest, ExperienceLevelsUpWithLeftover) {
    MakeInfo();
    auto* lm = Make<LevelManager>("levels");
    int levelUps = 0;
    lm->OnLevelUpAction.Add([&] { ++levelUps; });
    lm->AddExperience(2400, false);
    EXPECT_EQ(PlayerInfoManager::Level(), 3);
    EXPECT_EQ(PlayerInfoManager::Experience(), 90);
    EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 2);
    EXPECT_EQ(levelUps, 2);
    EXPECT_EQ(lm->ExpForNextLevel, 1331);
}

TEST_F(PlayerTest, ZeroThresholdDoesNotLoopForever) {
    MakeInfo();
    auto* lm = Make<LevelManager>("levels");
    // Taking 0 from the experience would never use it up, so a level-up loop must stop on this
    // value by itself. The level staying at 1 shows that no level was granted.
    lm->ExpForNextLevel = 0;
    lm->AddExperience(10, false);
    EXPECT_EQ(PlayerInfoManager::Level(), 1);
}
