// Melee swings in a small scene stepped by hand: the timed hit window, one hit per entity per
// swing, friends and body parts, the attack speed, and swings cut short.
#include <gtest/gtest.h>

#include <vector>

#include "npc/BodyPartDamageReciever.h"
#include "npc/FactionsManager.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/TestSupport.h"
#include "tests/platform/anim/AnimTestSupport.h"
#include "tests/weapons/WeaponScene.h"
#include "platform/anim/Animator.h"
#include "weapons/WeaponController.h"
#include "weapons/MeleeWeapon.h"

using namespace platform;

namespace {

// What one call of InflictDamageEvent reported. The two vectors the event also passes are dropped.
struct Blow {
    HitEntity* owner;
    HitEntity* victim;
    float defenceReduction;
};

// A kinematic Police fighter at the origin, with the weapon and a trigger box for the fist as
// children of its body. Tests start a swing, step frames, and read either the trigger's open state
// or the recorded blows.
class MeleeWeaponTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
        Physics::set_gravity(Vector3::zero());
        // Friend or enemy is decided by faction: with these relations a Police fighter spares
        // Police and hits Civilian, which the tests rely on when they place entities.
        GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();

        auto* body = GameObject::Create("Fighter");
        body->AddComponent<Rigidbody>()->set_isKinematic(true);
        body->AddComponent<BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
        fighter = body->AddComponent<HitEntity>();
        fighter->Faction = Faction::Police;
        fighter->Initialization(true);

        auto* weaponObject = GameObject::Create("Fists");
        weaponObject->transform()->SetParent(body->transform(), false);
        weapon = weaponObject->AddComponent<MeleeWeapon>();
        weapon->Damage = 10.0f;
        weapon->AttackDelay = 0.8f;

        auto* fist = GameObject::Create("Fist");
        fist->transform()->SetParent(body->transform(), false);
        // The fist's 0.6 box is centred at z = 1 and so spans z 0.7 to 1.3, clear of the fighter's
        // own box, which ends at z = 0.3. Entity() uses the same centre for a target in reach.
        fist->transform()->set_localPosition(Vector3(0, 1, 1));
        auto* box = fist->AddComponent<BoxCollider>();
        box->set_isTrigger(true);
        box->set_size(Vector3(0.6f, 0.6f, 0.6f));
        trigger = fist->AddComponent<MeleeDamageTrigger>();
        // The last value is the swing's length in seconds at attack speed 1. The hit window
        // follows from it: it opens at a fifth, 0.2 s, and closes at 1.0 s. The times used in the
        // tests below are built on these two numbers.
        weapon->MeleeAnimations.push_back({MeleeAttackState::PunchLeft1, trigger, 1.0f});

        // Blows are recorded here, so the tests count reported hits and need not work them out
        // from health. The lambda holds the fixture's this, which outlives the weapon's use in a
        // test.
        weapon->InflictDamageEvent = [this](Weapon*, HitEntity* owner, HitEntity* victim, const Vector3&, const Vector3&, float reduction) {
            blows.push_back({owner, victim, reduction});
        };
        weapon->Init();
        Frame();  // the weapon's set-up runs before its first frame
    }
    void TearDown() override {
        // The entity manager is a singleton, so it is emptied before the scene goes, and no entity
        // of this test is left in it for the next.
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }

    // An entity standing inside the fist's reach (z = 1) or out of it (z = 5).
    HitEntity* Entity(const std::string& name, Faction faction, bool inReach = true) {
        auto* go = GameObject::Create(name);
        go->transform()->set_position(Vector3(0, 1, inReach ? 1.0f : 5.0f));
        go->AddComponent<BoxCollider>()->set_size(Vector3(0.5f, 0.5f, 0.5f));
        auto* e = go->AddComponent<HitEntity>();
        e->Faction = faction;
        e->Initialization(true);
        return e;
    }
    // Counts by victim, so a test can tell a blow on one entity from a blow on another. Compare
    // with blows.size() to learn whether somebody else was hit too.
    int BlowsOn(const HitEntity* victim) const {
        int n = 0;
        for (const Blow& b : blows) n += b.victim == victim ? 1 : 0;
        return n;
    }
    // Starts the one swing registered in SetUp. The window does not open here but while later
    // frames run, so a test has to step time before it looks at the trigger.
    void Swing() { weapon->MeleeAttack(static_cast<int>(MeleeAttackState::PunchLeft1)); }

    HitEntity* fighter = nullptr;
    MeleeWeapon* weapon = nullptr;
    MeleeDamageTrigger* trigger = nullptr;
    std::vector<Blow> blows;
};

TEST_F(MeleeWeaponTest, SetUpMakesItAMeleeWeaponWithAClosedTriggerOwnedByTheBody) {
    EXPECT_EQ(weapon->Archetype, WeaponArchetype::Melee);
    EXPECT_FLOAT_EQ(weapon->AttackDistance, 1.0f);
    EXPECT_EQ(trigger->Owner(), fighter);
    EXPECT_EQ(trigger->ParentWeapon(), weapon);
    EXPECT_FALSE(trigger->IsOpen());
    // The fixture sets Damage on the weapon alone; the trigger is expected to carry the same 10.
    EXPECT_FLOAT_EQ(trigger->Damage, 10.0f);
}

struct WindowCase {
    float attackSpeed;
    float opensAt;
    float closesAt;
    float attackDelay;
};
class MeleeWindow : public MeleeWeaponTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(MeleeWindow, TheTriggerIsOpenFromAFifthOfTheSwingToItsEnd) {
    const WindowCase c = GetParam();
    // The speed is set before the swing starts, so that the whole swing is timed with it.
    weapon->UpdateDelay(c.attackSpeed);
    EXPECT_FLOAT_EQ(weapon->AttackDelay, c.attackDelay);
    const float start = Time::time();
    Swing();
    // Steps in frames of 0.01 s until t seconds of the swing have gone by. The small slack keeps
    // rounding in the summed frame times from adding one frame too many.
    auto runUntil = [&](float t) {
        while (Time::time() - start < t - 1e-4f) Frame(0.01f);
    };
    // Each edge is probed 0.02 s, or two frames, before and after it, so the test does not hang on
    // the exact frame of the change. At speed 2 the probes fall at 0.08, 0.12, 0.48 and 0.52 s.
    runUntil(c.opensAt - 0.02f);
    EXPECT_FALSE(trigger->IsOpen());
    runUntil(c.opensAt + 0.02f);
    EXPECT_TRUE(trigger->IsOpen());
    runUntil(c.closesAt - 0.02f);
    EXPECT_TRUE(trigger->IsOpen());
    runUntil(c.closesAt + 0.02f);
    EXPECT_FALSE(trigger->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeleeWindow,
                         ::testing::Values(WindowCase{1.0f, 0.2f, 1.0f, 0.8f}, WindowCase{2.0f, 0.1f, 0.5f, 0.4f}));

TEST_F(MeleeWeaponTest, AnEnemyIsHitOncePerSwingAndAgainInTheNextSwing) {
    HitEntity* enemy = Entity("enemy", Faction::Civilian, false);
    Swing();
    // Past the opening at 0.2 s, with the enemy still out of reach. The moves that follow take
    // place at 0.3, 0.4 and 0.5 s, all inside the window that closes at 1.0 s.
    Run(0.3f);
    // In and out of the open trigger twice during one swing.
    enemy->transform()->set_position(Vector3(0, 1, 1));
    Run(0.1f);
    enemy->transform()->set_position(Vector3(0, 1, 5));
    Run(0.1f);
    enemy->transform()->set_position(Vector3(0, 1, 1));
    Run(0.1f);
    EXPECT_EQ(BlowsOn(enemy), 1);
    ASSERT_FALSE(blows.empty());
    EXPECT_EQ(blows[0].owner, fighter);
    EXPECT_FLOAT_EQ(blows[0].defenceReduction, 0.0f);
    // Brings the time to 1.2 s, past both the close of the window at 1.0 s and the attack delay of
    // 0.8 s, so the next swing is a separate one and is not refused.
    Run(0.6f);
    enemy->transform()->set_position(Vector3(0, 1, 5));
    Run(0.1f);
    // The next swing opens afresh and may hit it again.
    enemy->transform()->set_position(Vector3(0, 1, 1));
    Swing();
    // This time the enemy already stands in the box when the window opens, 0.2 s into the swing,
    // so the hit must not depend on it moving in afterwards.
    Run(0.4f);
    EXPECT_EQ(BlowsOn(enemy), 2);
}

TEST_F(MeleeWeaponTest, FriendsAndTheOwnerAreNeverHit) {
    HitEntity* friendly = Entity("partner", Faction::Police);
    Swing();
    // Ends 0.3 s into the open window, with the partner inside the trigger the whole time.
    Run(0.5f);
    EXPECT_EQ(BlowsOn(friendly), 0);
    EXPECT_EQ(BlowsOn(fighter), 0);
    EXPECT_TRUE(blows.empty());
}

TEST_F(MeleeWeaponTest, SeveralBodyPartsOfOneNpcInTheTriggerHitTheNpcOnce) {
    auto* npcObject = GameObject::Create("npc");
    npcObject->transform()->set_position(Vector3(0, 0, 1));
    auto* npc = npcObject->AddComponent<HitEntity>();
    npc->Faction = Faction::Civilian;
    npc->Initialization(true);
    // The parts span y 0.8 to 1.0 and 1.0 to 1.2, both within the fist's 0.7 to 1.3. The NPC's own
    // object has no collider, so a blow can reach it only through RerouteEntity of a part.
    for (float y : {0.9f, 1.1f}) {
        auto* part = GameObject::Create("part");
        part->transform()->SetParent(npcObject->transform(), false);
        part->transform()->set_localPosition(Vector3(0, y, 0));
        part->AddComponent<BoxCollider>()->set_size(Vector3(0.2f, 0.2f, 0.2f));
        part->AddComponent<BodyPartDamageReciever>()->RerouteEntity = npc;
    }
    Swing();
    Run(0.5f);
    EXPECT_EQ(BlowsOn(npc), 1);
    // The total is checked as well, because a blow reported on anything other than the NPC would
    // not show in BlowsOn.
    EXPECT_EQ(blows.size(), 1u);
}

TEST_F(MeleeWeaponTest, AnEnemyStandingOutsideTheTriggerIsNotHit) {
    HitEntity* enemy = Entity("enemy", Faction::Civilian, false);
    Swing();
    // Longer than the whole 1.0 s swing, so the window has opened and closed again.
    Run(1.2f);
    EXPECT_EQ(BlowsOn(enemy), 0);
}

struct CancelCase {
    const char* what;
    int how;  // 0 put away (DeInit), 1 deactivated, 2 disabled, 3 cancelled by name
};
// Runs the same cancelled swing once for each way of ending it.
class MeleeCancel : public MeleeWeaponTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(MeleeCancel, ACancelledSwingNeverOpensOrStaysOpen) {
    const CancelCase c = GetParam();
    HitEntity* enemy = Entity("enemy", Faction::Civilian);
    // 0.1 s cuts the swing before its window opens at 0.2 s, and 0.5 s cuts it while the window is
    // open. The enemy stands in reach in both rounds, so a trigger opened late would add a blow.
    for (float cutAt : {0.1f, 0.5f}) {
        blows.clear();
        // Puts the last attack far in the past, so the cooldown of an earlier round cannot refuse
        // this swing.
        weapon->lastAttackTime = -100.0f;
        Swing();
        Run(cutAt);
        switch (c.how) {
            case 0: weapon->DeInit(); break;
            case 1: weapon->gameObject()->SetActive(false); break;
            case 2: weapon->set_enabled(false); break;
            default: weapon->CancelSwing(MeleeAttackState::PunchLeft1); break;
        }
        // No frame is stepped between the cut and this check: the trigger has to close within the
        // cancelling call.
        EXPECT_FALSE(trigger->IsOpen()) << c.what << " at " << cutAt;
        const size_t before = blows.size();
        // Runs beyond the times at which the swing would have opened and closed the trigger, so a
        // step of it still pending would show. Blows landed before the cut are allowed; only new
        // ones fail.
        Run(1.5f);
        EXPECT_FALSE(trigger->IsOpen()) << c.what << " at " << cutAt;
        EXPECT_EQ(blows.size(), before) << c.what << " at " << cutAt;
        // Ready again for the next round.
        weapon->gameObject()->SetActive(true);
        weapon->set_enabled(true);
        // Runs after each kind of cut, though only case 0 called DeInit, so Init has to bear being
        // repeated on a weapon that is already set up.
        weapon->Init();
    }
    (void)enemy;
}

INSTANTIATE_TEST_SUITE_P(Cases, MeleeCancel,
                         ::testing::Values(CancelCase{"put away", 0}, CancelCase{"deactivated", 1}, CancelCase{"disabled", 2},
                                           CancelCase{"cancelled", 3}));

TEST_F(MeleeWeaponTest, ANewSwingIsNotCutShortByTheCloseOfTheOneBefore) {
    Swing();
    Run(0.5f);
    // Only 0.5 s have passed of the 0.8 s delay, so the cooldown is lifted by hand to let a second
    // swing start while the first one's window is open.
    weapon->lastAttackTime = -100.0f;
    Swing();
    // The first swing would have closed the trigger at 1.0 s; the second holds it open to 1.5 s.
    Run(0.7f);
    EXPECT_TRUE(trigger->IsOpen());
    Run(0.4f);
    EXPECT_FALSE(trigger->IsOpen());
}

TEST_F(MeleeWeaponTest, AttackStateIsIdleOnCooldownAndNoneWithoutSwings) {
    EXPECT_EQ(weapon->GetMeleeAttackState(), MeleeAttackState::PunchLeft1);
    Swing();
    EXPECT_EQ(weapon->GetMeleeAttackState(), MeleeAttackState::Idle);
    // Just over the 0.8 s delay, so the cooldown has ended and a swing is offered again.
    Run(0.9f);
    EXPECT_EQ(weapon->GetMeleeAttackState(), MeleeAttackState::PunchLeft1);
    weapon->MeleeAnimations.clear();
    EXPECT_EQ(weapon->GetMeleeAttackState(), MeleeAttackState::None);
}

TEST_F(MeleeWeaponTest, AnInactiveWeaponDoesNotSwing) {
    weapon->set_enabled(false);
    Swing();
    Run(0.5f);
    EXPECT_FALSE(trigger->IsOpen());
}

// ---- the behaviour on the swing's animation state

// Idle -> Punch while "DoMelee" holds and "Melee" names the swing; the punch clip lasts 0.5 s and
// then goes back to Idle. The punch state carries the melee behaviour.
std::shared_ptr<AnimatorController> PunchController() {
    using P = AnimatorControllerParameterType;
    using M = AnimatorConditionMode;
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {anim_test::Param("DoMelee", P::Bool), anim_test::Param("Melee", P::Int)};
    // Any value other than 0 would do: it keeps the Equals 0 condition unmet until a test names
    // the swing.
    c->parameters[1].defaultInt = -2;
    AnimatorControllerLayer layer;
    auto idle = anim_test::State("Idle", anim_test::Hold("idle", 0.0f));
    idle.transitions.push_back(anim_test::To("Punch", {{M::If, "DoMelee", 0.0f}, {M::Equals, "Melee", 0.0f}}));
    auto punch = anim_test::State("Punch", anim_test::Hold("punch", 0.0f, 0.5f, false));
    punch.behaviours.push_back(std::make_shared<MeleeHitAssistant>());
    auto back = anim_test::To("Idle", {});
    // With no conditions, the exit time alone sends the state back. It is a fraction of the clip,
    // so 1.0 means the end of its 0.5 s.
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    punch.transitions.push_back(back);
    // The states are copied into the list, so their transitions and behaviours must be complete by
    // now; later changes to idle or punch would be lost.
    layer.stateMachine.states = {idle, punch};
    layer.stateMachine.defaultState = "Idle";
    c->layers.push_back(layer);
    return c;
}

// Here no test calls MeleeAttack. The animator enters the Punch state, and the behaviour on that
// state makes the fists held by the WeaponController swing, so the animator, controller and weapon
// must all sit on the fighter.
class MeleeAnimationTest : public weapons_test::WeaponScene {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        Physics::set_gravity(Vector3::zero());
        fighter = Body("fighter", Vector3::zero(), Faction::Police);
        fighter->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* bone = GameObject::Create("bone");
        bone->transform()->SetParent(fighter->transform(), false);
        auto* fistsObject = GameObject::Create("Fists");
        fistsObject->transform()->SetParent(fighter->transform(), false);
        fists = fistsObject->AddComponent<MeleeWeapon>();
        fists->Type = WeaponTypes::Melee;
        fists->Damage = 7.0f;
        fists->AttackDelay = 0.2f;
        auto* fist = GameObject::Create("Fist");
        fist->transform()->SetParent(fighter->transform(), false);
        fist->transform()->set_localPosition(Vector3(0, 1, 1));
        auto* box = fist->AddComponent<BoxCollider>();
        box->set_isTrigger(true);
        box->set_size(Vector3(0.6f, 0.6f, 0.6f));
        trigger = fist->AddComponent<MeleeDamageTrigger>();
        // The swing's window runs well past the clip, so only leaving the state can end it early.
        fists->MeleeAnimations.push_back({MeleeAttackState::PunchLeft1, trigger, 1.5f});

        animator = fighter->gameObject()->AddComponent<Animator>();
        animator->set_runtimeAnimatorController(PunchController());
        controller = fighter->gameObject()->AddComponent<WeaponController>();
        controller->Owner = fighter;
        WeaponSlot hands;
        hands.WeaponSlotType = WeaponSlotTypes::None;
        hands.WeaponInstance = fists;
        // The slot is copied in, so it is filled first. Initialization follows once the set is
        // complete, and ActivateFists after that, to put the fists in hand before the animator can
        // ask for a swing.
        controller->WeaponSet.Slots.push_back(hands);
        controller->Initialization();
        controller->ActivateFists();
        fists->PerformAttackEvent = [this](Weapon*) { ++swings; };
        Frame();
    }

    HitEntity* fighter = nullptr;
    MeleeWeapon* fists = nullptr;
    MeleeDamageTrigger* trigger = nullptr;
    Animator* animator = nullptr;
    WeaponController* controller = nullptr;
    int swings = 0;
};

TEST_F(MeleeAnimationTest, OneSwingIsFiredPerVisitOfTheSwingState) {
    ASSERT_EQ(controller->CurrentWeapon(), fists);
    std::vector<float> damages;
    Body("enemy", Vector3(0, 0, 1), Faction::Civilian, &damages);
    animator->SetInteger("Melee", 0);
    animator->SetBool("DoMelee", true);
    Frame();
    Frame();
    // Two frames are enough to enter Punch. The flag is dropped while the clip plays, or Idle
    // would lead straight into another punch when the clip ends.
    animator->SetBool("DoMelee", false);
    // The window opens at a fifth of the swing's 1.5 s, before the 0.5 s clip ends.
    Run(0.42f);
    EXPECT_EQ(swings, 1);
    EXPECT_TRUE(trigger->IsOpen());
    ASSERT_EQ(damages.size(), 1u);
    EXPECT_FLOAT_EQ(damages[0], 7.0f);
    // Together with the run before it, more than 0.7 s have passed, beyond the 0.5 s clip but well
    // short of the 1.5 s at which the window would close by itself.
    Run(0.3f);
    // The state was left at the end of its clip: the window closed with it, long before its own end.
    EXPECT_FALSE(trigger->IsOpen());
    Run(0.4f);
    EXPECT_FALSE(trigger->IsOpen());
    // A second visit fires a second swing.
    animator->SetBool("DoMelee", true);
    // Shorter than the clip, so the flag can stay on without starting a third swing. Melee still
    // holds 0 from the first visit.
    Run(0.2f);
    EXPECT_EQ(swings, 2);
}

}  // namespace
