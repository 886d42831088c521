// People in the generated city: they stand near the hero's start, a kicked civilian falls as a
// ragdoll and gets up again, and hurting a police officer is a crime that the police remember.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/PoolManager.h"
#include "missions/PickUp.h"
#include "npc/BaseNPC.h"
#include "npc/FactionsManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/RagdollStatus.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/SuperKick.h"
#include "tests/GamePlaySupport.h"
#include "tests/npc/PeopleInCity.h"

using namespace platform;
using Game::Factions::FactionsManager;

namespace {

// Drives people in the generated city through simulated time and reads their state afterwards.
// Some tests take the people already placed there, others spawn one person right in front of the
// hero and then kick, shoot or kill them. Results appear only once Run has advanced the game, so
// the Run calls between an action and its checks are part of each test. The faction checks compare
// absolute standings, not differences, so they need a standing that no earlier crime has touched.
class NpcsInCityTest : public npc_test::PeopleInCityTest {
protected:
    // A person of the template a step and a half ahead of the hero, facing as he does.
    HumanoidStatusNPC* PersonAhead(const char* templ) {
        // Sharing the hero's rotation turns the person's back to him. With the hero at z = 10
        // facing along z, the person stands at z = 11.5.
        return Spawn(templ, hero->transform()->position() + hero->transform()->forward() * 1.5f, hero->transform()->rotation());
    }
};

TEST_F(NpcsInCityTest, PeopleStandAndIdleNearTheStart) {
    Run(1.0f);
    std::vector<BaseNPC*> people = People();
    ASSERT_GE(people.size(), 8u) << "the respawn points of the sectors around the start place people";
    int near = 0;
    // Filled once per person with no skips, so before[i] belongs to people[i] in the later loop.
    std::vector<Vector3> before;
    for (BaseNPC* npc : people) {
        const Vector3 p = npc->transform()->position();
        if (Vector3::Distance(p, hero->transform()->position()) < 60.0f) ++near;
        EXPECT_NE(npc->CurrentControllerType(), BaseNPC::NPCControllerType::None) << npc->gameObject()->name();
        before.push_back(p);
    }
    EXPECT_GE(near, 2) << "someone to meet within a minute";
    Run(3.0f);
    // The pointers were collected before the wait, so someone may have been deactivated since;
    // such entries are skipped, not counted as having moved.
    for (size_t i = 0; i < people.size(); ++i) {
        // Pedestrians walk the pavements; the people placed at a spot stay there.
        if (!people[i]->gameObject()->activeSelf() || people[i]->CurrentControllerType() == BaseNPC::NPCControllerType::Pedestrian) continue;
        const Vector3 p = people[i]->transform()->position();
        EXPECT_LT(Vector3::Distance(p, before[i]), 1.0f) << people[i]->gameObject()->name() << " stays at its spot";
        EXPECT_NEAR(p.y, 0.16f, 0.3f) << people[i]->gameObject()->name() << " stands on the pavement";
    }
}

TEST_F(NpcsInCityTest, AKickedCivilianFallsAsARagdollAndGetsUp) {
    HumanoidStatusNPC* person = PersonAhead("NPC/Civilian1");
    ASSERT_NE(person, nullptr);
    // A sturdy one: the kick's 100 would kill an ordinary civilian, who then lies for good.
    person->Health.Setup(250.0f, 250.0f);
    // Time for the kick to pick up its target, which must be set before the key goes down.
    Run(0.3f);
    auto* kick = hero->GetComponentInChildren<SuperKick>();
    ASSERT_NE(kick, nullptr);
    ASSERT_NE(kick->lastTarget.get(), nullptr);
    ASSERT_TRUE(kick->lastTarget->transform()->IsChildOf(person->transform())) << "the kick volume holds the person";
    // The key stays down across simulated time so that a frame can see it pressed before the
    // release.
    InputEvents::KeyDown(KeyCode::G);
    Run(0.06f);
    InputEvents::KeyUp(KeyCode::G);
    Run(0.8f);
    ASSERT_NE(person->CurrentRagdoll(), nullptr) << "knocked down";
    EXPECT_FALSE(person->gameObject()->activeSelf());
    EXPECT_FALSE(person->Dead);
    EXPECT_FLOAT_EQ(FactionsManager::Instance()->GetPlayerRelationsValue(Faction::Police), -1.0f) << "a crime";
    ASSERT_NE(person->CurrentWakeUper(), nullptr);
    // Kept now because the person's ragdoll is gone once it stands, and the final health
    // comparison still needs this status.
    platform::Ref<RagdollStatus> lying = person->CurrentWakeUper()->Status();
    ASSERT_TRUE(lying);
    // Waits at most 40 x 0.5 = 20 s and stops at the first half second that finds the person
    // active again.
    for (int i = 0; i < 40 && !person->gameObject()->activeSelf(); ++i) Run(0.5f);
    EXPECT_TRUE(person->gameObject()->activeSelf()) << "back on its feet";
    EXPECT_EQ(person->CurrentRagdoll(), nullptr);
    // The kick's 100, and what the landing took from the lying body.
    EXPECT_LE(person->Health.Current, 150.0f);
    // 250 - 100 leaves at most 150, and the exact figure comes from the lying body.
    EXPECT_FLOAT_EQ(person->Health.Current, lying->Health.Current) << "it stands with the ragdoll's health";
}

TEST_F(NpcsInCityTest, ShootingAPoliceOfficerLowersThePoliceStandingAndKillingOneDropsAPickUp) {
    HumanoidStatusNPC* officer = PersonAhead("NPC/Police");
    ASSERT_NE(officer, nullptr);
    Run(0.2f);
    FactionsManager* factions = FactionsManager::Instance();
    officer->OnHit(DamageType::Bullet, hero, 20.0f, officer->transform()->position(), hero->transform()->forward(), 0.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -1.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Civilian), -1.0f) << "the police's friends follow";
    std::vector<Game::PickUps::PickUp*> before(64, nullptr);
    // Counted after the hit and just before the death, so the difference covers only what Die
    // adds.
    const int pickupsBefore = pool->GetItemInUse(before);
    officer->Die(hero);
    EXPECT_TRUE(officer->Dead);
    // One point for the hit and one for the kill: 0 - 1 - 1 = -2.
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -2.0f) << "a kill is a crime of its own";
    EXPECT_EQ(factions->WantedStars(), 1);
    std::vector<Game::PickUps::PickUp*> after(64, nullptr);
    EXPECT_EQ(pool->GetItemInUse(after), pickupsBefore + 2) << "a pick-up dropped, and the bullets of the gun the officer drew";
    EXPECT_FALSE(officer->gameObject()->activeSelf()) << "back in its pool, a dead ragdoll lying instead";
    // One second past the 20 s wait; the check asks only for some recovery, not for an amount.
    Run(21.0f);
    EXPECT_GT(factions->GetPlayerRelationsValue(Faction::Police), -2.0f) << "the police cool down 20 s after the last crime";
}

}  // namespace
