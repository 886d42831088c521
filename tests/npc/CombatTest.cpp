// The combat controller in a small scene: fight or flee by temper and health, whom it takes as a
// target, the attack distance against a hovering target, the evasion, the hand-back, the weapon
// choice by distance, the shooting and melee behaviours and the motor's turning and ground check.
#include <gtest/gtest.h>

#include <cmath>

#include "npc/NpcWeaponSets.h"
#include "npc/SmartHumanoidAnimationController.h"
#include "npc/SmartHumanoidController.h"
#include "npc/SmartHumanoidWeaponController.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "tests/HeapCount.h"
#include "tests/npc/NpcScene.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/RangedWeapon.h"

using namespace platform;

namespace {

// Sets up a gang member ready to fight on top of the shared NPC scene. A test takes one with
// Fighter, gives it targets through AddPersonalTarget or AddTarget, then either calls one decision
// or motor step directly or lets frames run, and reads the result back from the controller, its
// weapon controller or its motor.
class CombatTest : public npc_test::NpcScene {
protected:
    // The base scene has to be set up first, because the lines after it hang components on
    // `smart`. The ground test calls this again after an engine reset, so whatever a fighter needs
    // must be built here.
    void SetUp() override {
        NpcScene::SetUp();
        GameObject* t = smart->gameObject();
        auto* anim = t->AddComponent<SmartHumanoidAnimationController>();
        auto* weapons = t->AddComponent<SmartHumanoidWeaponController>();
        // The tests reach the motor and the weapons through these two links on the controller that
        // Fighter returns, so both are set before a fighter is taken.
        smart->AnimationController = anim;
        smart->WeaponController = weapons;
        gangTemplate = MakeTemplate("Gang", Faction::Gang);
        auto* body = gangTemplate->AddComponent<Rigidbody>();
        // With its rotation frozen the body is not turned or tipped by physics, so a change of yaw
        // seen in the turning test comes from the motor.
        body->set_freezeRotation(true);
        HumanoidNPC* root = gangTemplate->GetComponent<HumanoidNPC>();
        root->NPCRigidbody = body;
        // The motor does nothing without an animator (it has no controller asset here).
        root->NPCAnimator = gangTemplate->AddComponent<Animator>();
    }
    // A gang member of the temper, health and weapon set given, fighting already.
    SmartHumanoidController* Fighter(ActionType temper, float health = 100.0f, GameObject* set = nullptr, Vector3 at = {}) {
        // Temper, weapon set and health are all written before the switch to the Smart controller,
        // so the controller finds them in place when it takes over. A null set means empty hands.
        HumanoidNPC* npc = Take(at, gangTemplate);
        // A pooled copy keeps the links it was made with: set them on the copy.
        npc->SpecificNpcLinks->SmartActionType = temper;
        npc->SpecificNpcLinks->UsingWeapons = set;
        Status(npc)->Health.Current = health;
        BaseControllerNPC* c = nullptr;
        // The switch hands the new controller back through `c`. The cast gives null if none came
        // back or if it is of another kind.
        npc->ChangeController(BaseNPC::NPCControllerType::Smart, c);
        return dynamic_cast<SmartHumanoidController*>(c);
    }
    // Someone to fight: an entity of the faction at the place.
    HitEntity* Someone(Faction faction, Vector3 at, const char* name = "Target") {
        // The entity does not come from the pool, so a test that loops over cases destroys it
        // itself. No collider is added here, so a ray cast down from it finds ground only if the
        // test has called Ground.
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        auto* e = go->AddComponent<HitEntity>();
        e->Faction = faction;
        e->Health.Setup(100.0f, 100.0f);
        return e;
    }
    void Ground() {
        GameObject* g = GameObject::Create("Ground");
        g->isStatic = true;
        // The box is 1 high and centred at -0.5, so its top lies exactly at y = 0, the height at
        // which fighters are placed by default.
        g->transform()->set_position({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->set_size({200, 1, 200});
    }
    GameObject* gangTemplate = nullptr;
};

// One row of the temper test: a fighter of this temper and health must end up in this state after
// its first decision with an enemy known.
struct TemperCase {
    ActionType temper;
    float health;
    SmartHumanoidController::ActionState state;
};

TEST_F(CombatTest, ItFightsOrFleesByTemperAndHealth) {
    // The two Neutral rows sit on either side of the limit: 31 still fights and 30 already flees,
    // so the limit itself counts as flight. The other two show that health does not matter there:
    // an Agressive one fights at 5 and a Coward flees at 100.
    const TemperCase cases[] = {
        {ActionType::Neutral, 31.0f, SmartHumanoidController::ActionState::Enemy},
        {ActionType::Neutral, 30.0f, SmartHumanoidController::ActionState::RunOut},
        {ActionType::Agressive, 5.0f, SmartHumanoidController::ActionState::Enemy},
        {ActionType::Coward, 100.0f, SmartHumanoidController::ActionState::RunOut},
    };
    for (const TemperCase& c : cases) {
        SmartHumanoidController* s = Fighter(c.temper, c.health);
        ASSERT_NE(s, nullptr);
        HitEntity* cop = Someone(Faction::Police, {4, 0, 4});
        s->AddPersonalTarget(cop);
        // The target must be listed before this call, since this is the decision that picks the
        // enemy and chooses between fighting and fleeing. Calling it directly spares the test from
        // running frames.
        s->SlowUpdate();
        EXPECT_EQ(s->EnemyTarget(), cop);
        EXPECT_EQ(s->CurrentActionState(), c.state) << static_cast<int>(c.temper) << " at " << c.health;
        if (c.state == SmartHumanoidController::ActionState::RunOut) {
            EXPECT_TRUE(s->MoveToDestination());
            EXPECT_FLOAT_EQ(s->MoveSpeed(), s->RunSpeed * SmartHumanoidController::RunOutSpeedCounter) << "a sprint at first";
        }
        // The fighter goes back to the pool and the cop is destroyed, so that neither is left in
        // the scene to affect the next row.
        pool->ReturnToPool(s->CurrentControlledNpc->gameObject());
        Object::DestroyImmediate(cop->gameObject());
    }
}

TEST_F(CombatTest, AFlightSprintsForTheSprintTimeThenRuns) {
    SmartHumanoidController* s = Fighter(ActionType::Coward);
    HitEntity* cop = Someone(Faction::Police, {3, 0, 0});
    s->AddPersonalTarget(cop);
    s->SlowUpdate();
    // The factor is written out as 2.5 on purpose of the check: a changed RunOutSpeedCounter fails
    // here, while the temper test, which uses the constant, would follow the change.
    EXPECT_FLOAT_EQ(s->MoveSpeed(), 2.5f * s->RunSpeed);
    // The speed may change only at a decision, and decisions come about half a second apart, so
    // 0.6 s beyond the sprint leaves room for one more.
    Run(s->SprintDurationTime + 0.6f);
    EXPECT_EQ(s->CurrentActionState(), SmartHumanoidController::ActionState::RunOut);
    EXPECT_FLOAT_EQ(s->MoveSpeed(), s->RunSpeed);
    // Away from the cop.
    const Vector3 away = s->LastInput().CamMove;
    // The fighter stands at the origin and the cop at x = 3, so a move away from him has a
    // negative x.
    EXPECT_LT(away.x, 0.0f) << "the flight leads away from the target";
}

TEST_F(CombatTest, OnlyAManiacTakesANeutralPasserByAsATarget) {
    for (bool maniac : {false, true}) {
        SmartHumanoidController* s = Fighter(ActionType::Agressive);
        s->IsManiac = maniac;
        HitEntity* passerBy = Someone(Faction::Civilian, {2, 0, 0}, "PasserBy");
        HitEntity* cop = Someone(Faction::Police, {6, 0, 0}, "Cop");
        // The flag chooses the list: false puts the entity among the ordinary targets that
        // HasTarget looks in, true among the secondary ones of HasSecondaryTarget.
        s->AddTarget(passerBy, false);
        float range = 0.0f;
        EXPECT_EQ(s->ChooseTarget(range), maniac ? passerBy : nullptr) << "maniac " << maniac;
        s->AddTarget(cop, false);
        // The passer-by is 2 away and the cop 6. A maniac takes the nearer one, while the other
        // fighter must pass over him and settle for the cop, so distance counts only among those
        // that qualify.
        EXPECT_EQ(s->ChooseTarget(range), maniac ? passerBy : cop) << "the nearest that qualifies";
        pool->ReturnToPool(s->CurrentControlledNpc->gameObject());
        Object::DestroyImmediate(passerBy->gameObject());
        Object::DestroyImmediate(cop->gameObject());
    }
}

TEST_F(CombatTest, DeadAndDestroyedTargetsLeaveEveryList) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    HitEntity* dead = Someone(Faction::Police, {1, 0, 0});
    HitEntity* gone = Someone(Faction::Police, {2, 0, 0});
    HitEntity* alive = Someone(Faction::Police, {9, 0, 0});
    // The two that are about to drop out stand nearer, at 1 and 2, than the living one at 9. A
    // stale entry that stayed in a list would therefore win the choice.
    for (HitEntity* e : {dead, gone, alive}) s->AddPersonalTarget(e);
    dead->Dead = true;
    // From here on `gone` points to a destroyed object and must not be used. That is why the
    // checks below ask about `dead` alone.
    Object::DestroyImmediate(gone->gameObject());
    float range = 0.0f;
    EXPECT_EQ(s->ChooseTarget(range), alive);
    // ChooseTarget gives the distance back squared: 9 * 9 = 81. Code that compares it with an
    // attack distance has to square that distance too.
    EXPECT_NEAR(range, 81.0f, 1.0f) << "squared distance";
    EXPECT_FALSE(s->HasPersonalTarget(dead));
    EXPECT_FALSE(s->HasTarget(dead));
}

TEST_F(CombatTest, AHoveringTargetDoublesTheRangedAttackDistanceAndNeedsNoStraightWay) {
    Ground();
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, SceneFile::FindTemplate("NPC/Weapons/GangKnife"));
    ASSERT_NE(s->WeaponController->CurrentWeapon(), nullptr);
    EXPECT_EQ(s->WeaponController->CurrentArchetype(), WeaponArchetype::Ranged) << "a gun first";
    EXPECT_FLOAT_EQ(s->RangeAttackDistance, 15.0f) << "the gun's NPC fire distance";
    // The target hangs 3 above the ground and 10 ahead, which makes it hovering rather than merely
    // far off.
    HitEntity* flyer = Someone(Faction::Police, {0, 3, 10});
    s->AddPersonalTarget(flyer);
    s->SlowUpdate();
    // The gun's 15 is doubled to 30 for the hovering target. RangeAttackDistance keeps the plain
    // value and AttackDistance gives the one in force.
    EXPECT_FLOAT_EQ(s->AttackDistance(), 30.0f);
    EXPECT_NEAR(s->EnemyTargetPosition().y, 0.0f, 1e-3f) << "the ground under the target";
    EXPECT_TRUE(s->AttackEnemy()) << "shoots up without a way to walk";
    EXPECT_EQ(s->CurrentActionState(), SmartHumanoidController::ActionState::Enemy);
}

TEST_F(CombatTest, WithNothingUnderTheTargetItsOwnPositionStandsForTheGround) {
    // Ground is left out here, so a ray down from the target hits nothing. A missed hit read as a
    // zero vector would send the fighter to the origin, about 8.6 away from the cop.
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    HitEntity* cop = Someone(Faction::Police, {5, 0, 7});
    s->AddPersonalTarget(cop);
    s->SlowUpdate();
    EXPECT_LT(Vector3::Distance(s->EnemyTargetPosition(), Vector3(5, 0, 7)), 1e-3f) << "never the world's origin";
}

TEST_F(CombatTest, FrontAndRightBlockedTurnsFortyFiveDegreesLeftAndHoldsTheHeading) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    Frame();
    const Vector3 forward = s->CurrentControlledNpc->transform()->forward();
    // The sensor flags are raised by hand, just as a sensor trigger would report them, so the test
    // needs no walls.
    s->UpdateSensorInfo(static_cast<int>(SmartHumanoidCollisionTrigger::HumanoidSensorType::Front));
    s->UpdateSensorInfo(static_cast<int>(SmartHumanoidCollisionTrigger::HumanoidSensorType::Right));
    // This call chooses the evading direction and also starts the time for which it is held. Later
    // calls return the same heading until that time is used up.
    const Vector3 v = s->Evade(forward, SmartHumanoidController::EvadeTime);
    const Vector3 left = -s->CurrentControlledNpc->transform()->right();
    EXPECT_NEAR(Vector3::Angle(forward, v), 45.0f, 0.5f);
    // The angle alone would fit a turn to either side. At 45 degrees the dot product with the left
    // direction is about 0.71, and for a right turn it would be negative.
    EXPECT_GT(Vector3::Dot(v, left), 0.5f) << "to the left";
    // The flags clear after the frame's movement; the heading stays for the evasion time.
    Frame();
    EXPECT_FALSE(s->FrontBlocked());
    int held = 0;
    // No frame runs between these calls, so it is each call of Evade that takes one 0.02 s step
    // off the hold. One second lasts 1 / 0.02 = 50 of the 60 calls, and calling it more than once
    // per frame would shorten the evasion.
    for (int i = 0; i < 60; ++i)
        if (Vector3::Angle(s->Evade(forward, SmartHumanoidController::EvadeTime), v) < 0.1f) ++held;
    EXPECT_NEAR(held, 50, 2) << "one second of 0.02 s frames";
    // With the hold used up and the front no longer blocked, the wanted direction comes back
    // unchanged.
    EXPECT_LT(Vector3::Angle(s->Evade(forward, SmartHumanoidController::EvadeTime), forward), 0.1f);
}

TEST_F(CombatTest, BothSidesBlockedGoesRight) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    Frame();
    const Vector3 forward = s->CurrentControlledNpc->transform()->forward();
    for (auto t : {SmartHumanoidCollisionTrigger::HumanoidSensorType::Front, SmartHumanoidCollisionTrigger::HumanoidSensorType::Right,
                   SmartHumanoidCollisionTrigger::HumanoidSensorType::Left})
        s->UpdateSensorInfo(static_cast<int>(t));
    const Vector3 v = s->Evade(forward, 1.0f);
    // With no free side to prefer, right is the fixed choice. A dot product above 0.5 means within
    // 60 degrees of it, so the side is tested here and not the exact angle.
    EXPECT_GT(Vector3::Dot(v, s->CurrentControlledNpc->transform()->right()), 0.5f);
}

TEST_F(CombatTest, AGuardNeverHandsBackAndAnArmedOneDoesAboutThreeSecondsIntoItsSearch) {
    SmartHumanoidController* guard = Fighter(ActionType::Agressive, 100.0f, nullptr, {-3, 0, 0});
    SmartHumanoidController* walker = Fighter(ActionType::Agressive, 100.0f, nullptr, {3, 0, 0});
    // The NPC is kept by its own pointer because the hand-back takes the controller away from it,
    // and the loop must still be able to ask which controller is in charge.
    BaseNPC* walkerNpc = walker->CurrentControlledNpc.get();
    // This call is the one difference between the two: the walker is armed to hand back and the
    // guard is not.
    walker->InitBackToDummyLogic();
    float searchStart = 0.0f;
    float handBack = 0.0f;
    // The loop ends at the hand-back. 1100 frames of 0.02 s make 22 s, well over the 12.5 s of
    // grace and about 3 s of search that are expected.
    for (int i = 0; i < 1100 && handBack == 0.0f; ++i) {
        Frame();
        // The first frame with a start time above zero is noted once. IsInited is asked first, so
        // that nothing is read from a walker that has already been handed back.
        if (searchStart == 0.0f && walker->IsInited() && walker->SearchStartTime() > 0.0f) searchStart = Time::time();
        if (walkerNpc->CurrentControllerType() == BaseNPC::NPCControllerType::Simple) handBack = Time::time();
    }
    ASSERT_GT(searchStart, 0.0f) << "the search starts once the grace has run out";
    ASSERT_GT(handBack, 0.0f);
    // The hand-back happens at a decision, which can come up to half a second after the time is
    // reached, hence the tolerance of 0.6.
    EXPECT_NEAR(handBack - searchStart, SmartHumanoidController::BackToDummyTime, 0.6f);
    // The grace runs down by the physics step per decision: 25 decisions of half a second.
    EXPECT_NEAR(searchStart, 12.5f, 1.0f);
    // The guard has lived through the same frames, so its staying Smart shows that time alone does
    // not bring about a hand-back.
    EXPECT_TRUE(guard->IsInited());
    EXPECT_EQ(guard->CurrentControlledNpc->CurrentControllerType(), BaseNPC::NPCControllerType::Smart);
}

// A crowd of enemies all in sight at once (as many as one look of the sensor takes in) is listed
// in the room the controller was made with, and the nearest is chosen from it.
TEST_F(CombatTest, AWholeCrowdInSightIsListedWithoutNewMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    std::vector<HitEntity*> crowd;
    // The crowd is made before counting starts, so the growth of this vector is not counted. The
    // places run along x from 3.0 in steps of 0.1, which makes the first one the nearest.
    for (int i = 0; i < NPCSensor::MaxSeen; ++i) crowd.push_back(Someone(Faction::Police, {3.0f + 0.1f * static_cast<float>(i), 0, 2}));
    long taken = 0;
    {
        // The counter lives in a block of its own and is read inside it, so the count covers the
        // list calls and none of the checks that follow.
        testing_support::HeapCount heap;
        for (HitEntity* cop : crowd) {
            // Each entity goes into both lists, so the reserved room of both is filled to the
            // sensor's limit.
            s->AddTarget(cop, false);
            s->AddTarget(cop, true);
        }
        taken = heap.Count();
    }
    EXPECT_EQ(taken, 0);
    for (HitEntity* cop : crowd) EXPECT_TRUE(s->HasTarget(cop) && s->HasSecondaryTarget(cop));
    float range = 0.0f;
    EXPECT_EQ(s->ChooseTarget(range), crowd.front());
}

TEST_F(CombatTest, APooledControllerComesBackWithoutOldTargets) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    HitEntity* cop = Someone(Faction::Police, {3, 0, 0});
    s->AddPersonalTarget(cop);
    s->AddTarget(cop, true);
    s->SlowUpdate();
    ASSERT_EQ(s->EnemyTarget(), cop);
    // The NPC is remembered before the switch, since the controller is about to leave it for the
    // pool. The pooled object lives on, so its lists can still be read through `s`.
    BaseNPC* npc = s->CurrentControlledNpc.get();
    npc->ChangeController(BaseNPC::NPCControllerType::Simple);
    EXPECT_FALSE(s->HasPersonalTarget(cop));
    EXPECT_FALSE(s->HasTarget(cop));
    EXPECT_FALSE(s->HasSecondaryTarget(cop));
    EXPECT_EQ(s->EnemyTarget(), nullptr);
    BaseControllerNPC* again = nullptr;
    npc->ChangeController(BaseNPC::NPCControllerType::Smart, again);
    // Without this the last check would prove nothing: a newly made controller has no targets
    // anyway.
    ASSERT_EQ(again, s) << "the same pooled copy";
    float range = 0.0f;
    EXPECT_EQ(s->ChooseTarget(range), nullptr);
}

TEST_F(CombatTest, AGuardsPooledControllerMakesNoManiacOfTheNextOne) {
    SmartHumanoidController* guard = Fighter(ActionType::Agressive);
    guard->IsManiac = true;  // as a respawn point sets it for its guard
    // Returning the NPC sends its controller back as well, with the flag still set, so the flag
    // must be cleared before the next fighter uses that controller.
    pool->ReturnToPool(guard->CurrentControlledNpc->gameObject());
    SmartHumanoidController* next = Fighter(ActionType::Agressive, 100.0f, nullptr, {5, 0, 0});
    ASSERT_EQ(next, guard) << "the same pooled copy";
    EXPECT_FALSE(next->IsManiac);
    // The passer-by stands just 1 away from the new fighter, so it is his faction and not the
    // distance that keeps him from being chosen.
    HitEntity* passerBy = Someone(Faction::Civilian, {6, 0, 0}, "PasserBy");
    next->AddTarget(passerBy, false);
    float range = 0.0f;
    EXPECT_EQ(next->ChooseTarget(range), nullptr) << "a neutral passer-by is no one's target but a maniac's";
}

TEST_F(CombatTest, TheWeaponInHandFollowsTheDistance) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, SceneFile::FindTemplate("NPC/Weapons/GangKnife"));
    SmartHumanoidWeaponController* w = s->WeaponController.get();
    ASSERT_EQ(w->Weapons.size(), 2u);
    // The comfortable weapon is chosen by the distance passed in: 1 brings out the knife and 8 the
    // gun. AttackDistance must change with it, or the fighter would stab from firing range.
    s->SwitchOnComfortWeapon(1.0f);
    EXPECT_EQ(w->CurrentArchetype(), WeaponArchetype::Melee);
    EXPECT_FLOAT_EQ(s->AttackDistance(), s->MeleeAttackDistance);
    s->SwitchOnComfortWeapon(8.0f);
    EXPECT_EQ(w->CurrentArchetype(), WeaponArchetype::Ranged);
    EXPECT_FLOAT_EQ(s->AttackDistance(), s->RangeAttackDistance);
    // The switch must hide the old weapon as well as show the new one, so the objects that are
    // active are counted over the whole set.
    int active = 0;
    for (const auto& weapon : w->Weapons) active += weapon->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1) << "one weapon in hand at a time";
}

TEST_F(CombatTest, AnEmptyPistolLeavesTheKnifeInHand) {
    GameObject* set = MakeNpcWeaponSet("EmptyPistolAndKnife", {"Knife", "Pistol"});
    // The ammunition is taken from the set before the fighter gets its copy. Passing true also
    // reaches guns on inactive objects, which weapons not in hand are.
    for (RangedWeapon* gun : set->GetComponentsInChildren<RangedWeapon>(true)) gun->AmmoOutOfCartridgeCount = 0;
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, set);
    SmartHumanoidWeaponController* w = s->WeaponController.get();
    ASSERT_NE(w->CurrentWeapon(), nullptr);
    EXPECT_EQ(w->CurrentArchetype(), WeaponArchetype::Melee);
    // A refused switch returns false and leaves the weapon in hand as it was, so the caller can
    // tell that nothing was changed.
    EXPECT_FALSE(w->ActivateWeaponByType(WeaponArchetype::Ranged));
    s->SwitchOnComfortWeapon(8.0f);
    EXPECT_EQ(w->CurrentArchetype(), WeaponArchetype::Melee) << "an empty gun is never taken";
}

TEST_F(CombatTest, AOneWeaponSetKeepsItsGunEvenEmpty) {
    GameObject* set = MakeNpcWeaponSet("EmptyPistol", {"Pistol"});
    for (RangedWeapon* gun : set->GetComponentsInChildren<RangedWeapon>(true)) gun->AmmoOutOfCartridgeCount = 0;
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, set);
    SmartHumanoidWeaponController* w = s->WeaponController.get();
    ASSERT_NE(w->CurrentWeapon(), nullptr);
    // With nothing else to fall back on, the gun is kept although it is empty. That is why holding
    // a Ranged weapon does not mean it can fire, and CheckCurrentWeaponAmmoExist has to be asked.
    EXPECT_EQ(w->CurrentArchetype(), WeaponArchetype::Ranged);
    EXPECT_FALSE(w->ActivateWeaponByType(WeaponArchetype::Melee));
    EXPECT_FALSE(w->CheckCurrentWeaponAmmoExist());
}

TEST_F(CombatTest, APooledWeaponSetComesBackRefilled) {
    GameObject* set = SceneFile::FindTemplate("NPC/Weapons/Police");
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, set);
    auto* gun = dynamic_cast<RangedWeapon*>(s->WeaponController->CurrentWeapon());
    ASSERT_NE(gun, nullptr);
    // The full count is noted before the reserve is emptied. Without emptying it, a set that came
    // back untouched would look the same as a refilled one.
    const int full = gun->AmmoCount();
    gun->AmmoOutOfCartridgeCount = 0;
    BaseNPC* npc = s->CurrentControlledNpc.get();
    npc->ChangeController(BaseNPC::NPCControllerType::Simple);
    BaseControllerNPC* c = nullptr;
    npc->ChangeController(BaseNPC::NPCControllerType::Smart, c);
    auto* again = dynamic_cast<RangedWeapon*>(dynamic_cast<SmartHumanoidController*>(c)->WeaponController->CurrentWeapon());
    // The same gun object must come back, otherwise the count below would belong to a newly made
    // set and say nothing about refilling.
    ASSERT_EQ(again, gun) << "the same pooled set";
    EXPECT_EQ(again->AmmoCount(), full);
}

TEST_F(CombatTest, NoWeaponSetMeansEmptyHands) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, nullptr);
    SmartHumanoidWeaponController* w = s->WeaponController.get();
    EXPECT_EQ(w->CurrentWeapon(), nullptr);
    EXPECT_TRUE(w->Weapons.empty());
    const ::AttackState a = w->UpdateAttackState(true);
    EXPECT_FALSE(a.CanAttack);
    // With no weapon in hand these calls must simply do nothing. Animation states may call them
    // whatever the NPC holds.
    w->AttackWithWeapon();
    w->MeleeWeaponAttack(3);
    // The shooting state must also bear a null animator. It still marks its shot as done, so it
    // does not try again at each update.
    NPCShootingAssistant shooting;
    shooting.OnStateEnter(nullptr, {}, 0);
    shooting.OnStateUpdate(nullptr, {}, 0);
    EXPECT_TRUE(shooting.shooted);
}

TEST_F(CombatTest, AShootingStatePlaysOneCyclePerAttackDelayAndFiresAtItsFirstUpdate) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, SceneFile::FindTemplate("NPC/Weapons/Police"));
    BaseNPC* npc = s->CurrentControlledNpc.get();
    auto* anim = npc->gameObject()->AddComponent<Animator>();
    // The weapon controller, the target and the animator must all be in place before the state is
    // entered, since the behaviour works through them and not through this test.
    npc->NPCAnimator = anim;
    auto* gun = dynamic_cast<RangedWeapon*>(s->WeaponController->CurrentWeapon());
    ASSERT_NE(gun, nullptr);
    HitEntity* cop = Someone(Faction::Police, {0, 0, 10});
    s->WeaponController->Attack(cop);
    // ShootSpeed is one divided by the delay: 1 / 0.5 = 2, so the clip plays twice as fast and one
    // cycle fits into one attack delay.
    gun->AttackDelay = 0.5f;
    const int before = gun->AmmoInCartridgeCount();
    // A loaded cartridge is needed here, or the expected count of one less could not be reached.
    ASSERT_GT(before, 0);
    NPCShootingAssistant shooting;
    AnimatorStateSnapshot state;
    shooting.OnStateEnter(anim, state, 1);
    EXPECT_FLOAT_EQ(anim->GetFloat("ShootSpeed"), 2.0f);
    shooting.OnStateUpdate(anim, state, 1);
    EXPECT_EQ(gun->AmmoInCartridgeCount(), before - 1) << "the shot at the first update";
    // A second update in the same visit finds the shot already marked as done, so the count stays
    // where it was.
    shooting.OnStateUpdate(anim, state, 1);
    EXPECT_EQ(gun->AmmoInCartridgeCount(), before - 1) << "one shot per cycle";
    // A weapon without a delay keeps the clip's own speed: no division by zero.
    anim->SetFloat("ShootSpeed", 1.0f);
    gun->AttackDelay = 0.0f;
    shooting.OnStateEnter(anim, state, 1);
    EXPECT_FLOAT_EQ(anim->GetFloat("ShootSpeed"), 1.0f);
}

TEST_F(CombatTest, AMeleeStateStrikesOncePerVisit) {
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, SceneFile::FindTemplate("NPC/Weapons/Civilian"));
    BaseNPC* npc = s->CurrentControlledNpc.get();
    auto* anim = npc->gameObject()->AddComponent<Animator>();
    auto* fists = dynamic_cast<MeleeWeapon*>(s->WeaponController->CurrentWeapon());
    ASSERT_NE(fists, nullptr);
    // The parameter must be set before the state is entered, because OnStateEnter copies it into
    // meleeAttackState as the strike to make.
    anim->SetInteger("Melee", static_cast<int>(MeleeAttackState::PunchRight1));
    NPCMeleeHitAssistant melee;
    AnimatorStateSnapshot state;
    melee.OnStateEnter(anim, state, 0);
    EXPECT_EQ(melee.meleeAttackState, static_cast<int>(MeleeAttackState::PunchRight1));
    // The time is noted after entering and before the update, so a change can come only from the
    // update. Entering the state alone does not strike.
    const float before = fists->lastAttackTime;
    melee.OnStateUpdate(anim, state, 0);
    EXPECT_TRUE(melee.hitted);
    EXPECT_NE(fists->lastAttackTime, before) << "the swing started";
}

// ---- the motor ----

TEST_F(CombatTest, AStandingNpcTurnsToALookPointFarToItsSideOnly) {
    Ground();
    // The two angles lie on either side of the turning threshold: at 120 the NPC turns, at 90 it
    // stays as it is.
    for (float angle : {120.0f, 90.0f}) {
        SmartHumanoidController* s = Fighter(ActionType::Agressive);
        SmartHumanoidAnimationController* motor = s->AnimationController.get();
        Transform* root = s->CurrentControlledNpc->transform();
        Frame();
        const float yaw0 = root->eulerAngles().y;
        SmartHumanoidAnimationController::Input in;
        const float a = angle * Maths::Deg2Rad;
        // Sine goes to x and cosine to z, so the angle is measured from +z towards +x. For 120
        // degrees the point is about (4.33, 0, -2.5) from the NPC, to its right and behind.
        in.LookPos = root->position() + Vector3(std::sin(a), 0, std::cos(a)) * 5.0f;
        motor->Move(in);
        // DeltaAngle gives the signed shortest way round, so a turn that crosses 360 degrees still
        // reads as a small one. A positive result is a turn to the right.
        const float turned = Maths::DeltaAngle(yaw0, root->eulerAngles().y);
        if (angle > motor->AutoTurnThresholdAngle) EXPECT_GT(turned, 0.5f) << "turns towards the point on its right";
        else EXPECT_NEAR(turned, 0.0f, 1e-3f) << "within the threshold it stays";
        pool->ReturnToPool(s->CurrentControlledNpc->gameObject());
    }
}

TEST_F(CombatTest, AStandingNpcGetsHighFrictionAndNoHorizontalSpeed) {
    Ground();
    SmartHumanoidController* s = Fighter(ActionType::Agressive);
    SmartHumanoidAnimationController* motor = s->AnimationController.get();
    // Two separate materials are needed, because the checks below compare the pointers to see
    // which one the capsule has been given.
    motor->HighFrictionMaterial = std::make_shared<PhysicMaterial>();
    motor->ZeroFrictionMaterial = std::make_shared<PhysicMaterial>();
    Frame();
    Rigidbody* body = s->CurrentControlledNpc->NPCRigidbody.get();
    // The body is given a sideways speed that the motor has to remove in a single step when the
    // input asks for no movement.
    body->set_velocity({2, 0, 1});
    SmartHumanoidAnimationController::Input in;
    motor->Move(in);
    EXPECT_TRUE(motor->OnGround());
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-4f);
    auto* capsule = s->CurrentControlledNpc->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->sharedMaterial(), motor->HighFrictionMaterial);
    // The same motor, now asked to walk, must swap the material back, or the high friction meant
    // for standing would hold the NPC in place.
    in.CamMove = Vector3(0, 0, 1);
    motor->Move(in);
    EXPECT_EQ(capsule->sharedMaterial(), motor->ZeroFrictionMaterial);
}

// Triggers around a fighter's feet (the sensors of a crowd standing close) are not ground, and however
// many of them the ground ray passes through first, the ground below them is still found.
TEST_F(CombatTest, TheGroundIsFoundBelowAnyNumberOfTriggers) {
    struct Case {
        int triggers;
        bool ground;
    };
    // The last row is the counter-check: eight triggers with nothing beneath them must not pass
    // for ground.
    const Case cases[] = {{0, true}, {2, true}, {8, true}, {8, false}};
    for (const Case& c : cases) {
        // The reset clears the whole scene, template included, so SetUp has to run again before a
        // fighter can be taken.
        engine().Reset();
        SetUp();
        if (c.ground) Ground();
        for (int i = 0; i < c.triggers; ++i) {
            GameObject* t = GameObject::Create("Sensor");
            // Between the ray's start and the ground, each a little apart.
            t->transform()->set_position({0.01f * static_cast<float>(i), 0.1f - 0.01f * static_cast<float>(i), 0});
            auto* box = t->AddComponent<BoxCollider>();
            box->set_isTrigger(true);
            // Each box is 0.005 thick and they are 0.01 apart in height, so they never overlap and
            // the ray meets them one by one. Eight of them reach from 0.1 down to 0.03, still
            // above the ground.
            box->set_size({1.0f, 0.005f, 1.0f});
        }
        SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, nullptr, {0, 0, 0});
        SmartHumanoidAnimationController* motor = s->AnimationController.get();
        Frame();
        // The frame may have moved the NPC, so its place and speed are set anew. It stands a
        // little above the ground and at rest, so that only the ray decides the result.
        s->CurrentControlledNpc->transform()->set_position({0, 0.05f, 0});
        s->CurrentControlledNpc->NPCRigidbody->set_velocity(Vector3::zero());
        motor->Move(SmartHumanoidAnimationController::Input{});
        EXPECT_EQ(motor->OnGround(), c.ground) << c.triggers << " triggers, ground " << c.ground;
    }
}

TEST_F(CombatTest, AFallingNpcLandsOnlyBelowTheVerticalSpeedAndTellsItsFallSpeed) {
    Ground();
    SmartHumanoidController* s = Fighter(ActionType::Agressive, 100.0f, nullptr, {0, 3, 0});
    SmartHumanoidAnimationController* motor = s->AnimationController.get();
    Frame();
    s->CurrentControlledNpc->transform()->set_position({0, 3, 0});
    // No fall speed is negative here, so -1 would show that the callback was never called.
    float impact = -1.0f;
    motor->OnFallImpactCallback = [&impact](float speed) { impact = speed; };
    Rigidbody* body = s->CurrentControlledNpc->NPCRigidbody.get();
    SmartHumanoidAnimationController::Input in;
    motor->Move(in);
    EXPECT_FALSE(motor->OnGround()) << "3 above the ground";
    s->CurrentControlledNpc->transform()->set_position({0, 0.3f, 0});
    // The height now allows a landing, but the NPC is rising at 3, so it is the speed that refuses
    // it. Otherwise a jump would end in the step in which it began.
    body->set_velocity({0, 3.0f, 0});
    motor->Move(in);
    EXPECT_FALSE(motor->OnGround()) << "rising too fast to land";
    body->set_velocity({0, -4.0f, 0});
    motor->Move(in);
    EXPECT_TRUE(motor->OnGround());
    // The callback gets the speed as a positive number: falling at -4 is reported as 4.
    EXPECT_NEAR(impact, 4.0f, 1e-3f);
}

}  // namespace
