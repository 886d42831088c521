// The NPC root and its status: controller swaps, alarms, the sector check, voice lines, collision
// damage and knock-downs, drowning, the dropped pick-up and the return to the pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MetroManager.h"
#include "missions/PickUpManager.h"
#include "npc/BodyPartDamageReciever.h"
#include "npc/HumanoidRagdoll.h"
#include "npc/RagdollMark.h"
#include "platform/anim/Animator.h"
#include "npc/TalkingObject.h"
#include "platform/audio/Audio.h"
#include "platform/core/Exception.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/npc/NpcScene.h"

using namespace platform;
using Game::PickUps::HealthPickup;
using Game::PickUps::MoneyPickup;
using Game::PickUps::PickUp;

namespace {

class NpcStatusTest : public npc_test::NpcScene {};

// Follows one NPC through its controller swaps: the quiet one from the pool, the same type again,
// combat, and a type with no link. The greeting is available with the quiet controller and not in
// combat.
TEST_F(NpcStatusTest, TakenFromThePoolTheNpcStandsWithItsQuietController) {
    HumanoidNPC* npc = Take(Vector3(5, 0, 5));
    ASSERT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::Simple);
    BaseControllerNPC* first = npc->CurrentController();
    ASSERT_NE(dynamic_cast<SimpleHumanoidController*>(first), nullptr);
    EXPECT_EQ(first->transform()->parent(), npc->transform());
    EXPECT_TRUE(first->IsInited());
    EXPECT_FALSE(Status(npc)->Dead);
    // The same type again keeps the very instance.
    BaseControllerNPC* again = nullptr;
    // The second argument receives the controller in use after the call, which lets the test
    // compare instances and not just types.
    npc->ChangeController(BaseNPC::NPCControllerType::Simple, again);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(npc->NPCPhrases->IsGreetingAvaible());
    npc->ChangeController(BaseNPC::NPCControllerType::Smart);
    EXPECT_FALSE(first->IsInited()) << "the old controller is detached";
    EXPECT_FALSE(npc->NPCPhrases->IsGreetingAvaible());
    try {
        npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian);
        FAIL() << "no pedestrian link";
    } catch (const Exception& e) {
        // The name in the message is that of the pooled copy: the template's name with a suffix.
        EXPECT_STREQ(e.what(), "Controller type 'Pedestrian' for NPC 'Civilian(Clone)' not assigned!");
    }
    // The failed swap does not fall back to Smart: the old controller is already gone when the
    // missing link is found, so the NPC is left with none.
    EXPECT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::None);
}

// An alarm leads to combat unless the relations call the other side a friend. The table pairs
// Civilian with Police as Friendly but has no pair of Civilian and Gang; that reads Neutral, which
// is enough to fight back.
TEST_F(NpcStatusTest, AHitTurnsTheNpcToFightItsAttackerUnlessTheAttackerIsAFriend) {
    HumanoidNPC* npc = Take();
    auto* friendly = Make<HitEntity>("Neighbour");
    friendly->Faction = Faction::Police;
    npc->OnAlarm(friendly);
    EXPECT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::Simple) << "civilians and police are friends";
    auto* thug = Make<HitEntity>("Thug");
    thug->Faction = Faction::Gang;
    Status(npc)->OnHit(DamageType::MeleeHit, thug, 10.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    ASSERT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::Smart);
    auto* combat = dynamic_cast<SmartHumanoidController*>(npc->CurrentController());
    ASSERT_NE(combat, nullptr);
    // The attacker must be handed over to the new combat controller, both as a personal target and
    // as a target in general; the swap alone would leave it with nobody to fight.
    EXPECT_TRUE(combat->HasPersonalTarget(thug));
    EXPECT_TRUE(combat->HasTarget(thug));
    EXPECT_TRUE(combat->IsBackToDummyArmed());
    EXPECT_FLOAT_EQ(Status(npc)->Health.Current, 90.0f);
}

// Runs both quiet types on a template whose root comes before its status, the order in which the
// root could start its controller too early.
TEST_F(NpcStatusTest, TheStatusInitialisesFirstWhateverTheTemplatesOrder) {
    for (BaseNPC::NPCControllerType quiet : {BaseNPC::NPCControllerType::Simple, BaseNPC::NPCControllerType::Smart}) {
        GameObject* rootFirst = MakeTemplate(std::string("RootFirst") + BaseNPC::ControllerTypeName(quiet), Faction::Civilian, true);
        // Set on the template before the copy is taken, because the copy picks its first
        // controller as it leaves the pool.
        rootFirst->GetComponent<HumanoidNPC>()->QuietControllerType = quiet;
        HumanoidNPC* npc = Take(Vector3::zero(), rootFirst);
        // The controller's hit listener (the quiet one's turn to combat, the combat one's aggro)
        // survives the status's own initialisation.
        EXPECT_EQ(Status(npc)->OnHitEvent.Count(), 1u);
        EXPECT_EQ(npc->CurrentControllerType(), quiet) << "a Smart quiet type starts in combat";
        pool->ReturnToPool(npc->gameObject());
    }
}

// The camera stands in one corner of the city, one NPC in the opposite corner and the other about
// 14 units from the camera. The near one shows that distance, and not age, sends the far one away.
TEST_F(NpcStatusTest, AnNpcOutsideTheActiveSectorsStaysOneSecondThenGoesBackToThePool) {
    camera->transform()->set_position(Vector3(-450, 0, -450));
    // A few frames pass first, so the grid has taken up the camera's new place before the NPCs are
    // taken.
    Run(0.1f);
    HumanoidNPC* far = Take(Vector3(450, 0, 450));
    HumanoidNPC* near = Take(Vector3(-440, 0, -440));
    Run(0.9f);
    EXPECT_TRUE(far->gameObject()->activeSelf()) << "kept for at least a second";
    // 2.1 s after the far NPC was taken. The test fixes the return between 0.9 s and 2.1 s, not to
    // an exact frame.
    Run(1.2f);
    EXPECT_FALSE(far->gameObject()->activeSelf());
    EXPECT_EQ(far->CurrentControllerType(), BaseNPC::NPCControllerType::None) << "its controller went back too";
    EXPECT_TRUE(near->gameObject()->activeSelf());
}

// The NPC stands near the camera, where the test above shows that it would stay. It is still there
// after 2.1 s, so its return within the next 1.1 s comes from InMetro alone.
TEST_F(NpcStatusTest, EveryoneGoesBackToThePoolWhileTheHeroRidesTheMetro) {
    camera->transform()->set_position(Vector3(-450, 0, -450));
    auto* metro = GameObject::Create("Metro")->AddComponent<Game::GlobalComponent::MetroManager>();
    GameObject::Create("Interactions")->AddComponent<PlayerInteractionsManager>();
    Run(0.1f);
    HumanoidNPC* near = Take(Vector3(-440, 0, -440));
    Run(2.1f);
    ASSERT_TRUE(near->gameObject()->activeSelf());
    metro->InMetro = true;
    Run(1.1f);
    EXPECT_FALSE(near->gameObject()->activeSelf()) << "nobody stays in the sectors the hero left underground";
}

// Impact is the velocity along the contact normal, which points up here, so the y component sets
// it. The z component sets the side: the NPC faces +z, so +z comes from behind and -z from the
// front.
TEST_F(NpcStatusTest, CollisionDamageFollowsTheImpactTable) {
    LayerNames::SetName(12, "BigDynamic");
    // The status compares layers by this number, so it must agree with the layer given to the car;
    // the crate stays on its default layer.
    BaseStatusNPC::bigDynamicLayerNumber = 12;
    GameObject* car = GameObject::Create("Car");
    car->set_layer(12);
    GameObject* crate = GameObject::Create("Crate");
    struct Case {
        const char* what;
        GameObject* other;
        Vector3 velocity;  // of the other side, relative to the NPC (facing +z)
        float damage;
        bool knockedDown;
    };
    const Vector3 up = Vector3::up();
    // Damage and knock-down are separate results. A car at impact 2 from behind costs 12 and fells
    // the NPC, while 1.5 does neither. A crate costs 10 at 5 from behind but nothing at 9 from the
    // front. The last row has a negative impact, -12: it takes no health, yet the NPC still falls.
    for (const Case c : {Case{"a car from behind, impact 2", car, Vector3(0, 2, 2), 12.0f, true},
                         Case{"a car from behind, impact 1.5", car, Vector3(0, 1.5f, 1.5f), 0.0f, false},
                         Case{"a car head on, impact 4", car, Vector3(0, 4, -4), 12.0f, true},
                         Case{"a crate from behind, impact 5", crate, Vector3(0, 5, 5), 10.0f, true},
                         Case{"a crate head on, impact 9", crate, Vector3(0, 9, -1), 0.0f, false},
                         Case{"separating hard", crate, Vector3(0, -12, -1), 0.0f, true}}) {
        HumanoidNPC* npc = Take();
        HumanoidStatusNPC* status = Status(npc);
        // Given to the copy, not to the shared template, so an NPC gets its ragdoll right before
        // its own collision.
        status->Ragdoll = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, "TestRagdoll");
        status->TakeCollision(c.velocity, up, Vector3::zero(), c.other);
        EXPECT_NEAR(status->Health.Current, 100.0f - c.damage, 1e-3f) << c.what;
        EXPECT_EQ(status->CurrentRagdoll() != nullptr, c.knockedDown) << c.what;
        EXPECT_LE(status->Health.Current, 100.0f) << c.what << ": a hit never heals";
        // While the ragdoll lies there the person itself is switched off; the two are not shown
        // together.
        if (c.knockedDown) {
            EXPECT_FALSE(npc->gameObject()->activeSelf()) << c.what;
        }
    }
}

// With 10 health left, an impact of 20 kills even though no other object is named. Death by
// collision could make a ragdoll twice, once for the knock-down and once for the death, so the
// ragdolls are counted.
TEST_F(NpcStatusTest, ACollisionThatKillsLeavesOneDeadRagdollAndPoolsTheNpc) {
    HumanoidNPC* npc = Take();
    HumanoidStatusNPC* status = Status(npc);
    status->Ragdoll = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, "TestRagdoll");
    status->Health.Setup(10.0f, 100.0f);
    status->TakeCollision(Vector3(0, 20, 0), Vector3::up(), Vector3::zero(), nullptr);
    EXPECT_TRUE(status->Dead);
    GameObject* ragdoll = status->CurrentRagdoll();
    EXPECT_EQ(ragdoll, nullptr) << "the NPC went back to its pool and forgot its ragdoll";
    // Only ragdolls have an animator on their root here.
    std::vector<Animator*> lying(8, nullptr);
    // The pool writes the animators in use into the list, which has room for 8, and returns their
    // number. The room beyond one lets a second ragdoll show up in the count.
    ASSERT_EQ(pool->GetItemInUse(lying), 1);
    EXPECT_NE(lying[0]->GetComponentInChildren<RagdollMark>(true), nullptr) << "a dead ragdoll is marked";
    EXPECT_FALSE(npc->gameObject()->activeSelf());
    // The kill is looked up by the status, which still exists because the NPC was pooled and not
    // destroyed.
    EXPECT_TRUE(EntityManager::Instance().EntityWasKilled(status));
}

// Moves the NPC by its transform, as something dragging it would. Speed counts only after the
// first 2 s, since being placed by the pool is itself a jump in position.
TEST_F(NpcStatusTest, ADraggedNpcFallsOverButAFreshlyPlacedOneDoesNot) {
    for (bool fresh : {true, false}) {
        HumanoidNPC* npc = Take();
        HumanoidStatusNPC* status = Status(npc);
        status->Ragdoll = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, "TestRagdoll");
        if (!fresh) Run(2.5f);
        // 9 units a second, horizontally: within its first 2 s, or for two whole check periods later.
        const int steps = fresh ? 90 : 125;
        for (int i = 0; i < steps && npc->gameObject()->activeSelf(); ++i) {
            npc->transform()->set_position(npc->transform()->position() + Vector3(9.0f * 0.02f, 0, 0));
            Frame();
        }
        EXPECT_EQ(status->CurrentRagdoll() != nullptr, !fresh) << (fresh ? "fresh" : "dragged");
        // Clears the place, since the next case also takes its NPC at the origin.
        Object::DestroyImmediate(npc->gameObject());
    }
}

// The limit of 20 keeps the loop finite: an NPC that never drowned would fail the count of 9 and
// not hang the run.
TEST_F(NpcStatusTest, ADrowningNpcDiesOnTheNinthTick) {
    HumanoidNPC* npc = Take();
    HumanoidStatusNPC* status = Status(npc);
    int ticks = 0;
    while (!status->Dead && ticks < 20) {
        status->Drowning(1.0f, 1.0f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 9);
    EXPECT_FALSE(npc->gameObject()->activeSelf());
}

// Adds what a kill needs to leave something behind: the pick-up templates with their manager, and
// a player to act as the killer.
class DropTest : public npc_test::NpcScene {
protected:
    void SetUp() override {
        NpcScene::SetUp();
        money = GameObject::CreateTemplate("Money")->AddComponent<MoneyPickup>();
        // A pack of each size: the drop picks one at random.
        for (auto size : {Game::PickUps::HealthPackType::Small, Game::PickUps::HealthPackType::Medium, Game::PickUps::HealthPackType::Large}) {
            packs.push_back(GameObject::CreateTemplate("Pack")->AddComponent<HealthPickup>());
            packs.back()->healthPackType = size;
        }
        GameObject* go = GameObject::Create("PickUps");
        // The manager is inactive until its list is filled, so it comes up with all four templates
        // in place.
        go->SetActive(false);
        pickups = go->AddComponent<PickUpManager>();
        pickups->Pickups = {money, packs[0], packs[1], packs[2]};
        go->SetActive(true);
        auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
        GameObject* body = GameObject::Create("Hero");
        // The hero's object is left inactive: these tests need the player's health, its faction
        // and its identity as the attacker, not a hero that moves.
        body->SetActive(false);
        player = body->AddComponent<Player>();
        player->Faction = Faction::Player;
        pm->Player = player;
    }
    MoneyPickup* money = nullptr;
    std::vector<HealthPickup*> packs;
    PickUpManager* pickups = nullptr;
    Player* player = nullptr;
};

// The limit is inclusive: 25 of 100 still gives a pack, 26 gives money. The check asks for the
// kind of pick-up and not its size, because the size is random.
TEST_F(DropTest, AKillDropsAHealthPackForAPlayerAtAQuarterHealthElseMoney) {
    for (const auto& [health, packExpected] : std::vector<std::pair<float, bool>>{{25.0f, true}, {26.0f, false}}) {
        player->Health.Setup(health, 100.0f);
        HumanoidNPC* npc = Take(Vector3(3, 0, 0));
        Status(npc)->Die(player);
        std::vector<PickUp*> placed(8, nullptr);
        // Counts the pick-ups in use, so a kill that dropped both a pack and money would fail
        // here.
        const int n = pool->GetItemInUse(placed);
        ASSERT_EQ(n, 1) << health;
        GameObject* drop = placed[0]->gameObject();
        EXPECT_EQ(dynamic_cast<HealthPickup*>(placed[0]) != nullptr, packExpected) << health;
        EXPECT_EQ(dynamic_cast<MoneyPickup*>(placed[0]) != nullptr, !packExpected) << health;
        EXPECT_NEAR(drop->transform()->position().x, 4.0f, 1e-3f) << "one unit to the NPC's right";
        // Returned to the pool so that the next case again finds exactly one pick-up in use.
        pool->ReturnToPool(drop);
    }
}

// The first hit on a civilian counts as a crime and the second does not. The two shots leave 80
// health, so the 100 of the third kills, and the kill counts again: 0, -1, -1, -2.
TEST_F(DropTest, KillingACivilianIsASecondCrimeAfterTheFirstHit) {
    player->Health.Setup(100.0f, 100.0f);
    HumanoidNPC* npc = Take();
    Status(npc)->OnHit(DamageType::Bullet, player, 10.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    Status(npc)->OnHit(DamageType::Bullet, player, 10.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -1.0f) << "two shots, one crime";
    Status(npc)->OnHit(DamageType::Bullet, player, 100.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -2.0f);
}

// The part has no say in the result beyond its factor: the owner loses 10 times 2 for the bullet,
// down to 80, but the plain 10 for the melee hit, down to 70.
TEST_F(NpcStatusTest, ABodyPartPassesItsHitsOnScaledExceptMelee) {
    auto* owner = Make<HitEntity>("Owner");
    owner->Health.Setup(100.0f, 100.0f);
    auto* part = Make<BodyPartDamageReciever>("Arm");
    part->RerouteEntity = owner;
    part->DamageCounter = 2.0f;
    part->OnHit(DamageType::Bullet, nullptr, 10.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(owner->Health.Current, 80.0f);
    part->OnHit(DamageType::MeleeHit, nullptr, 10.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(owner->Health.Current, 70.0f);
}

TEST_F(NpcStatusTest, APhraseKeepsTheNpcSilentForItsLengthTwiceThatWhenItPlayed) {
    // 48000 samples at 48000 a second make a clip of exactly 1 s, so the expected silences read
    // directly as multiples of its length.
    auto clip = AudioClip::Create("Hello", 48000, 1, 48000);
    struct Case {
        float chance;
        bool source;
        float silence;
    };
    // A chance of 0 does not play and a chance of 1 does, which takes the luck out of the test. A
    // phrase that plays silences the NPC for 2 s. One that fails its chance, or has no source to
    // play through, still costs 1 s.
    for (const Case c : {Case{0.0f, true, 1.0f}, Case{1.0f, true, 2.0f}, Case{1.0f, false, 1.0f}}) {
        GameObject* go = GameObject::Create("Talker");
        if (c.source) go->AddComponent<AudioSource>();
        auto* talk = go->AddComponent<TalkingObject>();
        talk->Phrases = {{TalkingObject::PhraseType::Greeting, {clip}, c.chance}};
        const float now = Time::time();
        talk->TalkPhraseOfType(TalkingObject::PhraseType::Greeting);
        EXPECT_NEAR(talk->nextAvaibleTalkTime, now + c.silence, 1e-4f) << c.chance << " " << c.source;
        if (c.source) {
            EXPECT_EQ(go->GetComponent<AudioSource>()->isPlaying(), c.chance > 0.5f);
        }
        const float until = talk->nextAvaibleTalkTime;
        // No frame has passed, so this call falls within the silence. It must leave the time
        // alone; otherwise repeated calls would push it further away and the NPC would stay
        // silent.
        talk->TalkPhraseOfType(TalkingObject::PhraseType::Greeting);
        EXPECT_FLOAT_EQ(talk->nextAvaibleTalkTime, until) << "silent until then";
    }
}

}  // namespace
