/*
 * Checks how EntityManager registers, finds and alarms entities and credits kills, and how
 * PlayerManager judges sight lines. The fixture builds the factions, a player known to both
 * managers, and NPCs that note each alarm they receive. Initialization registers an NPC; searches
 * and OverallAlarm then pick from the registered ones by distance, and Die moves one from
 * registered to killed. EntityManager is reached through its single instance, so an alarm raised
 * inside another works on the same registry.
 */
#include <vector>

#include "npc/BaseStatusNPC.h"
#include "platform/physics/Physics.h"
#include "tests/player/PlayerFixture.h"
#include "player/LevelManager.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

using player_test::PlayerTest;
using platform::Vector3;

namespace {
// Records who alarmed it.
class AlarmedNpc : public BaseStatusNPC {
public:
    // In order of arrival, repeats included, so a test can check both how often and in what order
    // alarms came. The pointers are not owned.
    std::vector<HitEntity*> alarms;
    void OnStatusAlarm(HitEntity* disturber) override { alarms.push_back(disturber); }
};
// Raises an area alarm of its own at its first alarm, from inside the one that reached it.
class PanickingNpc : public AlarmedNpc {
public:
    void OnStatusAlarm(HitEntity* disturber) override {
        // Must run before the size check: it adds the entry that makes the size 1 at the first
        // alarm.
        AlarmedNpc::OnStatusAlarm(disturber);
        // Only the first alarm is answered. Without this limit, two such NPCs in range of each
        // other could keep setting each other off.
        if (alarms.size() == 1) EntityManager::Instance().OverallAlarm(this, nullptr, transform()->position(), 20.0f);
    }
};
}  // namespace

class EntityRegistryTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MakeInfo();
        factions = MakeFactions();
        levels = Make<LevelManager>("levels");
        player = Make<Player>("player");
        player->Faction = Faction::Player;
        player->Initialization(true);
        pm = Make<PlayerManager>("pm");
        pm->Player = player;
        EntityManager::Instance().RegisterPlayer(player);
    }
    // The faction is set before Initialization, as for the player in SetUp. SmartActionType is set
    // by the tests afterwards and still takes effect, so it must be read when the alarm is raised.
    AlarmedNpc* Npc(Faction f, Vector3 pos = {}) {
        auto* n = Make<AlarmedNpc>("npc", pos);
        n->Faction = f;
        n->Initialization(true);
        return n;
    }
    Game::Factions::FactionsManager* factions = nullptr;
    LevelManager* levels = nullptr;
    Player* player = nullptr;
    PlayerManager* pm = nullptr;
};

namespace {
// As a mask this is 1 << 9 = 512, which the sight-line tests assign to PlayerSignlineMask.
constexpr int kWallLayer = 9;

// The size is the full extent around the centre: 0.5 thick at x = 4 covers 3.75 to 4.25.
platform::GameObject* Wall(Vector3 centre, Vector3 size, int layer = kWallLayer) {
    auto* go = platform::GameObject::Create("wall");
    go->set_layer(layer);
    go->transform()->set_position(centre);
    go->AddComponent<platform::BoxCollider>()->set_size(size);
    return go;
}
}  // namespace

// Both NPCs stand 8 m away, inside the radius of 20, and both have a wall half-way. Only the layer
// of the wall separates them.
TEST_F(EntityRegistryTest, SightLineAlarmsSkipNpcsBehindAWallOnTheSightLineLayers) {
    pm->PlayerSignlineMask = 1 << kWallLayer;
    auto* inView = Npc(Faction::Civilian, Vector3(0, 0, 8));
    auto* hidden = Npc(Faction::Civilian, Vector3(8, 0, 0));
    Wall(Vector3(4, 0, 0), Vector3(0.5f, 4, 4));
    Wall(Vector3(0, 0, 4), Vector3(4, 4, 0.5f), 0);  // not a sight-line layer
    auto& em = EntityManager::Instance();
    // The third argument asks for the sight-line check; with false, the same search returns both
    // NPCs.
    EXPECT_EQ(em.FindAllClosestNPCs(Vector3(), 20.0f, true), (std::vector<BaseStatusNPC*>{inView}));
    EXPECT_EQ(em.FindAllClosestNPCs(Vector3(), 20.0f, false).size(), 2u);
    EXPECT_TRUE(pm->OnPlayerSignline(inView));
    EXPECT_FALSE(pm->OnPlayerSignline(hidden));
    EXPECT_FALSE(pm->OnPlayerSignline(hidden->transform()));
    EXPECT_TRUE(pm->OnPlayerSignline(inView->transform()));
}

TEST_F(EntityRegistryTest, SightLineRunsBetweenAimPointsAndStopsAtTheGivenDistance) {
    pm->PlayerSignlineMask = 1 << kWallLayer;
    auto* target = Npc(Faction::Civilian, Vector3(8, 0, 0));
    // Spans heights 0 to 1, with its near face at x = 3.75. A check limited to 3 m ends before it,
    // while one of 5 m reaches it.
    Wall(Vector3(4, 0.5f, 0), Vector3(0.5f, 1, 4));  // waist-high
    EXPECT_FALSE(pm->OnPlayerSignline(target, 20.0f));
    // A wall nearer than the given distance blocks; one beyond it does not.
    EXPECT_TRUE(pm->OnPlayerSignline(target, 3.0f));
    EXPECT_FALSE(pm->OnPlayerSignline(target, 5.0f));
    // Aim points above the wall see over it.
    player->NpcShootVectorOffset = Vector3(0, 1.6f, 0);
    // Both ends must be raised for a level line at 1.6, which passes 0.6 above the wall's top.
    target->NpcShootVectorOffset = Vector3(0, 1.6f, 0);
    EXPECT_TRUE(pm->OnPlayerSignline(target, 20.0f));
    platform::Object::Destroy(pm->Player->gameObject());
    // Lets the destruction take effect before the sight line is asked for again.
    Frame();
    EXPECT_FALSE(pm->OnPlayerSignline(target, 20.0f));  // no player, no sight
}

// The two results are separate: a friendly victim brings no experience, yet the kill event still
// fires. A kill by an NPC brings neither.
struct KillCase {
    float playerStanding;  // toward the victim's faction
    bool byPlayer;
    int expectedExp;
    int expectedKillEvents;
};
class EntityKillTable : public EntityRegistryTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(EntityKillTable, KillExperienceOnlyForNonFriendlyVictimsOfThePlayer) {
    const auto c = GetParam();
    factions->PlayerTable().push_back({Faction::Civilian, c.playerStanding});
    auto* victim = Npc(Faction::Civilian);
    auto* other = Npc(Faction::Gang);
    int kills = 0;
    EntityManager::Instance().PlayerKillEvent.Add([&](HitEntity* v) { EXPECT_EQ(v, victim); ++kills; });
    // The cast gives both branches a common type; Player and AlarmedNpc pointers do not convert to
    // each other.
    victim->Die(c.byPlayer ? static_cast<HitEntity*>(player) : other);
    EXPECT_EQ(PlayerInfoManager::Experience(), c.expectedExp);
    EXPECT_EQ(kills, c.expectedKillEvents);
    EXPECT_TRUE(EntityManager::Instance().EntityWasKilled(victim));
    // A killed entity leaves the registered set but is still remembered as killed.
    EXPECT_FALSE(EntityManager::Instance().IsRegistered(victim));
}
INSTANTIATE_TEST_SUITE_P(Cases, EntityKillTable,
                         ::testing::Values(KillCase{0.0f, true, 100, 1},     // neutral pedestrian
                                           KillCase{-20.0f, true, 100, 1},   // hostile
                                           KillCase{10.0f, true, 0, 1},      // friendly: no experience
                                           KillCase{0.0f, false, 0, 0}));    // killed by an NPC

TEST_F(EntityRegistryTest, AreaAlarmIsThrottledPerAttacker) {
    auto* police = Npc(Faction::Police, Vector3(5, 0, 0));
    auto* shooter = Npc(Faction::Gang);
    auto& em = EntityManager::Instance();
    em.OverallAlarm(shooter, nullptr, Vector3(), 20.0f);
    Run(1.5f);
    em.OverallAlarm(shooter, nullptr, Vector3(), 20.0f);
    EXPECT_EQ(police->alarms.size(), 1u);
    // 1.5 + 0.52 = 2.02 s after the first alarm, but only 0.52 s after the refused one. The third
    // alarm gets through, so a refused call does not restart the wait.
    Run(0.52f);
    em.OverallAlarm(shooter, nullptr, Vector3(), 20.0f);
    EXPECT_EQ(police->alarms.size(), 2u);
}

// One NPC for each rule: a coward, a police officer, a friend of the victim's faction, an
// unrelated bystander, and a police officer at 50 m, outside the radius of 20.
TEST_F(EntityRegistryTest, WhoIsAlarmed) {
    factions->NpcTable().push_back({Faction::Civilian, Faction::Gang, Relations::Friendly});
    auto* coward = Npc(Faction::Military, Vector3(1, 0, 0));
    coward->SmartActionType = BaseStatusNPC::SmartActionType::Coward;
    auto* police = Npc(Faction::Police, Vector3(2, 0, 0));
    auto* friendOfVictim = Npc(Faction::Gang, Vector3(3, 0, 0));
    auto* bystander = Npc(Faction::Mafia, Vector3(4, 0, 0));
    auto* far = Npc(Faction::Police, Vector3(50, 0, 0));
    auto* victim = Npc(Faction::Civilian, Vector3(0, 0, 1));
    // Makes the victim fit two rules at once, so a double alarm would show as a count of 2.
    victim->SmartActionType = BaseStatusNPC::SmartActionType::Coward;
    EntityManager::Instance().OverallAlarm(player, victim, Vector3(), 20.0f);
    EXPECT_EQ(coward->alarms.size(), 1u);
    EXPECT_EQ(police->alarms.size(), 1u);
    EXPECT_EQ(friendOfVictim->alarms.size(), 1u);
    EXPECT_TRUE(bystander->alarms.empty());
    EXPECT_TRUE(far->alarms.empty());
    EXPECT_EQ(victim->alarms.size(), 1u);  // only as a coward, not as its own friend
    EXPECT_EQ(police->alarms[0], player);
}

// An inner alarm must not disturb the list the outer one is walking. The outer alarm reaches NPC
// 0, then NPC 1, whose own alarm reaches 0, 2, 3 and 4 before the outer one continues with 2, 3
// and 4.
TEST_F(EntityRegistryTest, AnAreaAlarmRaisedFromInsideAnotherStillReachesEveryoneTheOuterOneFound) {
    std::vector<AlarmedNpc*> cowards;
    for (int i = 0; i < 5; ++i) {
        // The NPCs stand at x = 1 to 5, so creation order and distance order agree, and the
        // expected list does not tell which one the search follows.
        AlarmedNpc* n = i == 1 ? Make<PanickingNpc>("panic", Vector3(static_cast<float>(i + 1), 0, 0))
                               : Make<AlarmedNpc>("npc", Vector3(static_cast<float>(i + 1), 0, 0));
        n->Faction = Faction::Civilian;
        n->Initialization(true);
        n->SmartActionType = BaseStatusNPC::SmartActionType::Coward;
        cowards.push_back(n);
    }
    auto& em = EntityManager::Instance();
    std::vector<BaseStatusNPC*> near{cowards[3]};  // a list with an entry left in it is emptied first
    em.FindAllClosestNPCs(Vector3(), 20.0f, false, near);
    EXPECT_EQ(near, (std::vector<BaseStatusNPC*>(cowards.begin(), cowards.end())));
    em.OverallAlarm(player, nullptr, Vector3(), 20.0f);
    for (size_t i = 0; i < cowards.size(); ++i) {
        const std::vector<HitEntity*>& got = cowards[i]->alarms;
        // The panicking one alarms the others (inner alarm) before the outer one reaches those after it.
        if (i == 1) {
            EXPECT_EQ(got, (std::vector<HitEntity*>{player}));
        } else if (i == 0) {
            EXPECT_EQ(got, (std::vector<HitEntity*>{player, cowards[1]}));
        } else {
            EXPECT_EQ(got, (std::vector<HitEntity*>{cowards[1], player}));
        }
    }
}

TEST_F(EntityRegistryTest, DestroyedEntityNeverAnswersForANewOne) {
    auto& em = EntityManager::Instance();
    auto* first = Npc(Faction::Civilian);
    first->Die();
    ASSERT_TRUE(em.EntityWasKilled(first));
    platform::Object::DestroyImmediate(first->gameObject());
    Frame();
    // New objects may get the memory address of the destroyed one. Repeating raises the chance of
    // that, and a killed mark left under the old address would then show on a fresh NPC.
    for (int i = 0; i < 20; ++i) {
        auto* fresh = Npc(Faction::Civilian);
        EXPECT_FALSE(em.EntityWasKilled(fresh));
        EXPECT_TRUE(em.IsRegistered(fresh));
    }
}

TEST_F(EntityRegistryTest, FindTakesNearestStrictlyInsideRadius) {
    auto* a = Npc(Faction::Gang, Vector3(3, 0, 0));
    Npc(Faction::Gang, Vector3(5, 0, 0));
    // The third argument of Find is a tag to leave out. The player stands nearest to the search
    // point and would otherwise be the answer.
    player->gameObject()->set_tag("Player");
    EXPECT_EQ(EntityManager::Instance().Find(Vector3(), 10.0f, "Player"), a);
    // The NPC is exactly 3 m away, so a radius of 3 must not include it.
    EXPECT_EQ(EntityManager::Instance().Find(Vector3(), 3.0f, "Player"), nullptr);
}
