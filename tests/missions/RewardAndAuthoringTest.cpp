// Rewards (the VIP text, gems, unknown items, relations) and the authoring tree (links between
// task nodes, inactive nodes, the teleport node's target, the error naming a bad link).
#include <gtest/gtest.h>

#include <string>

#include "economy/ItemsManager.h"
#include "economy/ShopManager.h"
#include "npc/FactionsManager.h"
#include "platform/core/Exception.h"
#include "tests/missions/MissionFixture.h"

using namespace missions_test;

// Checks how a UniversalReward pays out and how a tree of authored nodes turns into missions. The
// reward tests fill in a fresh UniversalReward, call GiveReward, and read the outcome from the
// static player and shop managers, the factions manager or the message log. The authoring tests
// hand MakeHub a callback that builds nodes under the hub's container, then inspect the allQwests
// list the hub made from them. Balances and VIP level are static state, so the tests that depend
// on the VIP level set it before granting.
TEST_F(MissionTest, MoneyAtVipOneShowsTheBonusAndPaysIt) {
    PlayerInfoManager::set_VipLevel(1);
    UniversalReward r;
    r.MoneyReward = 500;
    r.GiveReward();
    EXPECT_TRUE(Logged(MessageType::Money, "500 + 50"));
    // The bonus is really paid: 10 percent of 500 is 50, so the balance ends at 550, matching the
    // two parts of the logged text.
    EXPECT_EQ(PlayerInfoManager::Money(), 550);
    // A zero percentage gives the plain number with no plus part, while 10 percent of 25 gives "25
    // + 2.5", so a fractional bonus is not rounded away in the text.
    EXPECT_EQ(UniversalReward::WithVipBonus(500, 0.0f, 0), "500");
    EXPECT_EQ(UniversalReward::WithVipBonus(25, 10.0f, 1), "25 + 2.5");
}

TEST_F(MissionTest, GemsArePaidExactlyWithoutTheBonus) {
    for (int vip : {0, 1}) {
        PlayerInfoManager::set_VipLevel(vip);
        // Gems are static, so without this reset the second pass would read 60 instead of 30.
        PlayerInfoManager::set_Gems(0);
        UniversalReward r;
        r.MoneyReward = 30;
        r.RewardInGems = true;
        r.GiveReward();
        EXPECT_EQ(PlayerInfoManager::Gems(), 30) << "VIP " << vip;
        // RewardInGems sends MoneyReward to the gem balance instead of the money balance; it does
        // not pay both.
        EXPECT_EQ(PlayerInfoManager::Money(), 0);
        EXPECT_TRUE(Logged(MessageType::Gems, vip ? "30 + 3" : "30")) << "the gem line keeps the VIP text";
    }
}

TEST_F(MissionTest, ExperienceGoesToTheLevelsAndIsLogged) {
    UniversalReward r;
    r.ExperienceReward = 120;
    r.GiveReward();
    EXPECT_EQ(PlayerInfoManager::Experience(), 120);
    EXPECT_TRUE(Logged(MessageType::Experience, "120"));
}

TEST_F(MissionTest, AnUnknownItemPaysAndLogsNothing) {
    GameObject* registry = GameObject::Create("Items");
    auto* items = registry->AddComponent<Game::Items::ItemsManager>();
    items->Init();
    Game::Shop::ShopManager::LoadBI();
    UniversalReward r;
    r.ItemRewardID = 4242;
    // An item id alone is not a reward: nothing is registered under 4242, so the id does not
    // resolve and the check says no.
    EXPECT_FALSE(r.IsHaveReward());
    // GiveReward is called in spite of that answer, to show that it copes with the unknown id
    // itself and leaves both the log and the bought items empty.
    r.GiveReward();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Game::Shop::ShopManager::BoughtItemsCoins.empty());
}

TEST_F(MissionTest, AKnownItemIsGivenThroughTheStoreOnce) {
    RegisterCartridges([](Game::Items::GameItemAmmo& ammo) {
        // A maximum of 0 does not cap the amount here, as the total of 24 below shows.
        ammo.ShopVariables.MaxAmount = 0;
        ammo.ShopVariables.PerStackAmount = 12;
    });
    Game::Shop::ShopManager::LoadBI();
    UniversalReward r;
    r.ItemRewardID = 77;
    EXPECT_TRUE(r.IsHaveReward());
    r.GiveReward();
    r.GiveReward();
    EXPECT_TRUE(Logged(MessageType::Item, "Cartridges"));
    // Two grants of one 12-round stack make 24.
    EXPECT_EQ(Game::Shop::ShopManager::GetBIValue(77, false), 24) << "each grant adds a stack";
}

TEST_F(MissionTest, RelationEntriesCountAsARewardAndChangeTheStanding) {
    auto* factions = MakeFactions();
    UniversalReward r;
    // The change is zero on purpose: the presence of an entry makes it a reward, whatever its
    // amount.
    r.RelationRewards = {FactionRelationReward{Faction::Gang, 0.0f}};
    EXPECT_TRUE(r.IsHaveReward());
    // This assignment replaces the zero entry, so just these two changes are applied, one raising
    // and one lowering a standing.
    r.RelationRewards = {FactionRelationReward{Faction::Gang, 3.0f}, FactionRelationReward{Faction::Police, -2.0f}};
    r.GiveReward();
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Gang), 3.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -2.0f);
}

// ---- Authoring ----

TEST_F(MissionTest, TaskNodeLinksReplaceTheChildOrderAndInactiveMissionsAreLeftOut) {
    GameEventManager* hub = MakeHub([](GameObject* c) {
        GameObject* m = Child(c, "M");
        m->AddComponent<QwestNode>();
        auto* first = Child(m, "First")->AddComponent<ReachPointTaskNode>();
        auto* second = Child(m, "Second")->AddComponent<ReachPointTaskNode>();
        GameObject* third = Child(m, "Third");
        auto* back = third->AddComponent<ReachPointTaskNode>();
        third->SetActive(false);  // an inactive task node is still built
        // The links are deliberately one-sided and skip the sibling order: First names Third as
        // next, and Third names Second as previous. A builder that chained siblings or mirrored
        // links would fail the checks below.
        first->NextTask = back;
        back->PrevTask = second;
        GameObject* off = Child(c, "Off");
        off->AddComponent<QwestNode>();
        // A follow-up mission under the inactive one; it must vanish with its parent, which leaves
        // M alone in the list.
        MissionNode(off, "Under off");
        off->SetActive(false);
        // The start position defaults to the node's own.
        m->transform()->set_position(Vector3(3, 0, 4));
    });
    ASSERT_EQ(hub->allQwests.size(), 1u) << "an inactive mission goes with its follow-ups";
    const auto& tasks = hub->allQwests[0]->TasksList;
    // The inactive Third is counted, so the active flag filters missions but not task nodes.
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0]->Next(), tasks[2]);
    EXPECT_EQ(tasks[0]->Prev(), nullptr);
    EXPECT_EQ(tasks[1]->Next(), nullptr) << "no node link, no task link";
    EXPECT_EQ(tasks[2]->Prev(), tasks[1]);
    EXPECT_EQ(hub->allQwests[0]->StartPosition, Vector3(3, 0, 4));
    EXPECT_EQ(hub->allQwests[0]->MMMarkId, -1);
}

TEST_F(MissionTest, ATeleportNodeTakesItsTargetPointAtBuildTime) {
    GameEventManager* hub = MakeHub([](GameObject* c) {
        GameObject* m = Child(c, "M");
        m->AddComponent<QwestNode>();
        auto* node = Child(m, "Teleport")->AddComponent<TeleportPlayerToPositionTaskNode>();
        GameObject* target = Child(c, "Target", Vector3(7, 1, -2));
        target->transform()->set_rotation(platform::Quaternion::Euler(0, 90, 0));
        node->m_TargetPoint = target->transform();
        node->m_LoadPositionFromTargetTransform = true;
        // A decoy: with the load flag on, the target's transform must win over this typed-in
        // position.
        node->m_TargetPositon = Vector3(100, 0, 0);
    });
    auto* task = dynamic_cast<TeleportPlayerToPositionTask*>(hub->allQwests.at(0)->TasksList.at(0).get());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->targetPosition, Vector3(7, 1, -2));
    // The yaw goes through a quaternion and back to Euler angles, so it is compared with a
    // tolerance.
    EXPECT_NEAR(task->targetRotarion.eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(MissionTest, ALinkOutsideTheMissionNamesTheNodesAndLeavesTheDataAsItWas) {
    for (bool viaNext : {true, false}) {
        GameEventManager* hub = MakeHub([&](GameObject* c) {
            GameObject* m = Child(c, "Mission");
            m->AddComponent<QwestNode>();
            auto* node = Child(m, "Linker")->AddComponent<ReachPointTaskNode>();
            // Stray hangs beside the mission under the container, so it is not among the mission's
            // own tasks and the link to it cannot be resolved.
            GameObject* elsewhere = Child(c, "Stray");
            auto* stray = elsewhere->AddComponent<ReachPointTaskNode>();
            if (viaNext) node->NextTask = stray;
            else node->PrevTask = stray;
        });
        EXPECT_TRUE(hub->allQwests.empty());
        // The path runs hub, container, Mission, Linker; Stray is the container's second child.
        // Instance ids are assigned at run time, so the expected text has to be built from the
        // live objects.
        const std::string linker = std::to_string(hub->transform()->GetChild(0)->GetChild(0)->GetChild(0)->gameObject()->GetInstanceID());
        const std::string stray = std::to_string(hub->transform()->GetChild(0)->GetChild(1)->gameObject()->GetInstanceID());
        // The next-link part names the next node, or nothing when the bad link is the other one.
        const std::string text = "TaskNode-Task corresponding failed Mission->Linker(" + linker + ")-" +
                                 (viaNext ? "Stray(" + stray + ")" : std::string("()")) + " ";
        EXPECT_TRUE(log.Contains(platform::LogType::Error, text)) << text;
        // Removes this pass's hub before the next pass builds its own.
        platform::Object::DestroyImmediate(hub->gameObject());
    }
}

TEST_F(MissionTest, AHubWithoutItsContainerLogsAndReadsItsOldData) {
    GameObject* go = GameObject::Create("Hub");
    // The object stays inactive while its components and data are set up, so the hub starts on the
    // SetActive(true) below with everything in place.
    go->SetActive(false);
    auto* hub = go->AddComponent<GameEventManager>();
    hub->QwestStartPrefab = startTemplate;
    go->AddComponent<QwestMaker>();
    // With no container to build from, the hub falls back to this serialized list, so the mission
    // named "Kept" must come back from it.
    hub->QwestData = QwestMaker::WriteData({ProbeMission("Kept", 0)});
    go->SetActive(true);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "QwestContainer not found"));
    ASSERT_EQ(hub->allQwests.size(), 1u);
    EXPECT_EQ(hub->allQwests[0]->Name, "Kept");
}
