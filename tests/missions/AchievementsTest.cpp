// The achievements under the mission hub of the city: each kind counts its events, and a completed
// one is saved as done, leaves the open list and pays its reward.
#include <gtest/gtest.h>

#include "foundation/BaseProfile.h"
#include "missions/Achievement.h"
#include "missions/GameEventManager.h"
#include "platform/scene/GameObject.h"
#include "player/HitEntity.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/CityTest.h"

using namespace Game::GlobalComponent::Qwest;
using platform::GameObject;

namespace {

// Raises game events on the hub by hand and reads the counters of the achievements that listen. A
// test gets its achievement by type from the hub's full list, which still holds it once completed,
// while Open searches the list of those not yet done. The city fixture supplies the hub, the
// player and the profile that the tests rely on.
class AchievementsTest : public testing_support::CityTest {
protected:
    template <class T>
    T* Find() const {
        // The first achievement of the type wins, and nullptr means none, so the tests assert the
        // result before using it.
        for (const auto& a : hub()->allAchievements)
            if (auto* t = dynamic_cast<T*>(a.get())) return t;
        return nullptr;
    }
    static GameEventManager* hub() { return GameEventManager::Instance(); }
    static bool Open(const Achievement* a) {
        for (const auto& r : hub()->activeAchievements)
            if (r.get() == a) return true;
        return false;
    }
};

}  // namespace

TEST_F(AchievementsTest, TheHubHearsTheAchievementsOfItsTemplate) {
    ASSERT_NE(hub(), nullptr);
    // Both counts follow the template, so adding an achievement there means changing them here.
    EXPECT_EQ(hub()->allAchievements.size(), 4u);
    EXPECT_EQ(hub()->activeAchievements.size(), 4u) << "none done in a first run";
    KillAchievement* kills = Find<KillAchievement>();
    ASSERT_NE(kills, nullptr);
    EXPECT_EQ(kills->achiveParams.achiveTarget, KillAchievement::ACHIEVTARGERT);
}

TEST_F(AchievementsTest, KillsCountOnlyPeopleThePlayerKilled) {
    KillAchievement* kills = Find<KillAchievement>();
    ASSERT_NE(kills, nullptr);
    GameObject* someone = GameObject::Create("Someone");
    auto* other = someone->AddComponent<HitEntity>();
    HitEntity* hero = PlayerInteractionsManager::Player();
    ASSERT_NE(hero, nullptr);
    // The two events differ only in the last argument, the killer, so that alone decides whether
    // the counter moves.
    hub()->Event.NpcKilledEvent(platform::Vector3(), Faction::Civilian, other, other);
    EXPECT_EQ(kills->achiveParams.achiveCounter, 0) << "not the player's kill";
    hub()->Event.NpcKilledEvent(platform::Vector3(), Faction::Civilian, other, hero);
    EXPECT_EQ(kills->achiveParams.achiveCounter, 1);
}

TEST_F(AchievementsTest, TheEleventhDeathCompletesAndPays) {
    DieAchievment* deaths = Find<DieAchievment>();
    ASSERT_NE(deaths, nullptr);
    // Read before any death, because the reward is paid while the completing event is handled.
    const int gems = PlayerInfoManager::Gems();
    for (int i = 0; i < 10; ++i) hub()->Event.PlayerDeadEvent(SuicideAchievment::DethType::Falling);
    EXPECT_EQ(deaths->achiveParams.achiveCounter, 10);
    EXPECT_FALSE(deaths->achiveParams.isDone) << "10 / 10 shown before the eleventh";
    ASSERT_TRUE(Open(deaths));
    hub()->Event.PlayerDeadEvent(SuicideAchievment::DethType::Falling);
    EXPECT_TRUE(deaths->achiveParams.isDone);
    EXPECT_FALSE(Open(deaths)) << "done for good";
    EXPECT_TRUE(BaseProfile::GetValue<Achievement::SaveLoadAchievmentStruct>(deaths->achievementName).isDone) << "saved at once";
    // Checked first, since the comparison below would mean nothing for a reward in another
    // currency.
    ASSERT_TRUE(deaths->Rewards.RewardInGems);
    EXPECT_GE(PlayerInfoManager::Gems(), gems + deaths->Rewards.MoneyReward);
}

TEST_F(AchievementsTest, TheLevelShownIsTheLevelReachedAndCompletesAfterTwenty) {
    GetLevellAchievement* levels = Find<GetLevellAchievement>();
    ASSERT_NE(levels, nullptr);
    // Nineteen events, for levels 2 to 20, leave the counter at 20, so it takes the level itself
    // and doesn't count events.
    for (int level = 2; level <= 20; ++level) hub()->Event.GetLevelEvent(level);
    EXPECT_EQ(levels->achiveParams.achiveCounter, 20);
    EXPECT_FALSE(levels->achiveParams.isDone);
    hub()->Event.GetLevelEvent(21);
    EXPECT_TRUE(levels->achiveParams.isDone);
}
