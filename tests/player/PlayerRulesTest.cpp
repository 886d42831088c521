// The player step's rules on the player template: stamina spend and refill, the jump's cost, the
// flight toggle, the aim parameter sets, the height ceiling, landings, the anti-tunnelling catch,
// the body swap and the skeleton's root.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/Config.h"
#include "camera/EffectManager.h"
#include "foundation/PoolManager.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "frontend/DangerIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "economy/StuffHelper.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Instantiate.h"
#include "player/DontGoThroughThings.h"
#include "player/PlayerSetuper.h"
#include "player/PlayerSetuperHelper.h"
#include "vehicles/Transformer.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "tests/player/PlayerFixture.h"
#include "tests/player/PlayerScene.h"

using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Quaternion;
using platform::Vector3;
using MoveState = Player::MoveState;
using Game::Items::SkinSlot;

namespace {

// Each test starts from the player scene after half a second of running, with the hero
// initialised. The tests then write inputs and states by hand and often call a single step or
// callback directly, so that one rule is seen apart from the rest.
class PlayerRulesTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        s = player_scene::Make();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // player without checking it again.
        ASSERT_NE(s.player, nullptr);
        Run(0.5f);
        ASSERT_TRUE(s.player->IsInitialized());
        p = s.player;
        motor = s.motor;
    }
    void TearDown() override {
        // Input is reset while the engine is still up, so a key pressed in one test is not held
        // down in the next.
        InputEvents::Reset();
        PlayerTest::TearDown();
    }
    // The camera's current parameter set.
    std::string CameraSet() const { return p->mode->Configuration()->GetCurrentMode(); }
    // The camera's fall shake, when a landing made one.
    static Fall* FallEffect() { return EffectManager::instance ? EffectManager::instance->GetComponent<Fall>() : nullptr; }

    player_scene::Scene s;
    // Shortcuts into the scene above, not owners. They go on pointing at the original body after a
    // swap, which the swap test uses to see it come back.
    Player* p = nullptr;
    Game::Character::CharacterController::AnimationController* motor = nullptr;
};

// ---- stamina ----

struct SprintCase {
    // Keeping the sprint and paying for it are separate outcomes: a hero who stands still with the
    // sprint held keeps it and pays nothing.
    const char* name;
    float stamina;
    float forward;  // the motor's forward amount
    bool keepsSprint;
    bool spends;
};

class SprintStaminaTable : public PlayerRulesTest, public ::testing::WithParamInterface<SprintCase> {};

TEST_P(SprintStaminaTable, TooLittleStaminaDropsTheSprintAndOnlyAForwardSprintSpends) {
    const SprintCase c = GetParam();
    p->stats.stamina.Current = c.stamina;
    // The delay is longer than one step, so no refill can mix with the cost. It also makes both
    // outcomes visible: spending sets it back to the full timeout, otherwise it runs down from 1
    // by one step.
    p->StaminaRefillDelay = 1.0f;  // no refill in this step
    p->inputs = {};
    p->inputs.sprint = true;
    motor->forwardAmount = c.forward;
    const float dt = platform::Time::deltaTime();
    // With a step of zero length the cost would be zero as well, and the spending rows would prove
    // nothing.
    ASSERT_GT(dt, 0.0f);

    p->ProceedStamina();

    EXPECT_EQ(p->inputs.sprint, c.keepsSprint);
    const float spent = c.spends ? p->StaminaPerSprint * dt : 0.0f;
    EXPECT_NEAR(p->stats.stamina.Current, c.stamina - spent, 1e-5f);
    EXPECT_NEAR(p->StaminaRefillDelay, c.spends ? Player::StaminaRefillDelayTimeout : 1.0f - dt, 1e-5f);
    // A kept sprint always runs forward.
    if (c.keepsSprint) {
        // The inputs were cleared above, so a forward value of 1 can come only from the stamina
        // step itself.
        EXPECT_FLOAT_EQ(p->inputs.moveInput.y, 1.0f);
    }
}

// The limit for keeping the sprint lies above 0.3 and no higher than 0.4. With plenty of stamina
// the motor's forward amount decides: 0 costs nothing, while 0.8 pays the same full rate as 1.
INSTANTIATE_TEST_SUITE_P(Cases, SprintStaminaTable,
                         ::testing::Values(SprintCase{"BelowTheCost", 0.3f, 1.0f, false, false},
                                           SprintCase{"JustTheCost", 0.4f, 1.0f, true, true},
                                           SprintCase{"PlentyStandingStill", 50.0f, 0.0f, true, false},
                                           SprintCase{"PlentyRunning", 50.0f, 0.8f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefillCase {
    const char* name;
    bool byJump;      // the delay comes from a jump, else from a sprint step
    float forward;    // the motor's forward amount while waiting
    bool jumpHeld;
    bool refills;     // refills at all once the delay is over
};

class RefillDelayTable : public PlayerRulesTest, public ::testing::WithParamInterface<RefillCase> {};

// Spends once, then repeats the stamina step by hand without running frames, so time moves here
// only by the step length that each call takes off the delay.
TEST_P(RefillDelayTable, StaminaRefillsOnlyOneAndAHalfSecondsAfterTheLastSpend) {
    const RefillCase c = GetParam();
    auto& stamina = p->stats.stamina;
    stamina.Current = 50.0f;
    p->inputs = {};
    if (c.byJump) {
        // A jump pays through the motor's event, a sprint through the stamina step. Both must
        // start the same delay.
        motor->JumpEvent.Invoke();
    } else {
        p->inputs.sprint = true;
        motor->forwardAmount = 1.0f;
        p->ProceedStamina();
    }
    const float afterSpend = stamina.Current;
    ASSERT_LT(afterSpend, 50.0f);
    const float dt = platform::Time::deltaTime();
    // With a step of 0.02 s the delay would be about 75 steps. One step fewer must give nothing
    // back, and three more carry it past the edge even if the division was rounded down.
    const int waitSteps = static_cast<int>(Player::StaminaRefillDelayTimeout / dt);
    // The sprint is released here, since holding it would spend again and restart the delay at
    // each step.
    p->inputs = {};
    p->inputs.jump = c.jumpHeld;
    motor->forwardAmount = c.forward;
    for (int i = 0; i < waitSteps - 1; ++i) p->ProceedStamina();
    EXPECT_FLOAT_EQ(stamina.Current, afterSpend) << "nothing back within 1.5 s";
    for (int i = 0; i < 3; ++i) p->ProceedStamina();
    // Running on or holding jump stops the refill altogether, not just for the length of the
    // delay, so these rows must still show the amount left after the spend.
    if (c.refills) EXPECT_GT(stamina.Current, afterSpend);
    else EXPECT_FLOAT_EQ(stamina.Current, afterSpend);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefillDelayTable,
                         ::testing::Values(RefillCase{"AfterASprint", false, 0.0f, false, true},
                                           RefillCase{"AfterAJump", true, 0.0f, false, true},
                                           RefillCase{"WhileRunningOn", false, 0.6f, false, false},
                                           RefillCase{"WhileJumpIsHeld", true, 0.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerRulesTest, AJumpCostsItsFiveStaminaAndTheStatStopsAtZero) {
    for (const auto& [before, after] : std::vector<std::pair<float, float>>{{10.0f, 5.0f}, {5.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, 0.0f}}) {
        p->stats.stamina.Current = before;
        // The delay starts from zero so that its restart can be seen. It restarts for the jump
        // from 0 stamina too, where nothing is left to take, and 3 ends at 0 rather than at -2.
        p->StaminaRefillDelay = 0.0f;
        motor->JumpEvent.Invoke();
        EXPECT_FLOAT_EQ(p->stats.stamina.Current, after) << "from " << before;
        EXPECT_FLOAT_EQ(p->StaminaRefillDelay, Player::StaminaRefillDelayTimeout);
    }
}

// ---- flight toggle and camera sets ----

struct FlyHoldCase {
    const char* name;
    float held;
    int toggles;
};

class FlyToggleTable : public PlayerRulesTest, public ::testing::WithParamInterface<FlyHoldCase> {};

// Holds the key for the given time and notes the moment of each change. The count, the gaps and
// the final state are checked separately, since a flight state that flickers could still end up
// right.
TEST_P(FlyToggleTable, HoldingTheFlyKeyTogglesFlightAtMostOncePerThreeTenthsOfASecond) {
    const FlyHoldCase c = GetParam();
    ASSERT_TRUE(motor->UseSuperFly);
    std::vector<float> at;
    MoveState last = p->defMoveState;
    InputEvents::KeyDown(KeyCode::V);
    const float start = platform::Time::time();
    // The small margin takes up rounding in the summed time, so the loop does not run one frame
    // too many with the key held.
    while (platform::Time::time() - start < c.held - 1e-4f) {
        Frame();
        if (p->defMoveState != last) {
            at.push_back(platform::Time::time());
            last = p->defMoveState;
        }
    }
    InputEvents::KeyUp(KeyCode::V);
    // Half a second without the key is longer than the toggle interval. A toggle still pending
    // after the release would show here, because the final state would no longer fit an odd or
    // even count.
    Run(0.5f);
    EXPECT_EQ(p->defMoveState, c.toggles % 2 ? MoveState::Fly : MoveState::Default);
    ASSERT_EQ(static_cast<int>(at.size()), c.toggles);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], Player::FlyToggleInterval) << "toggle " << i;
}

// The first toggle comes at the press and the next ones just over 0.3 s apart. A hold of 0.6 s
// therefore has room for two, and 0.9 s for a third just after 0.6 s, which leaves the hero
// flying.
INSTANTIATE_TEST_SUITE_P(Cases, FlyToggleTable,
                         ::testing::Values(FlyHoldCase{"AFewSteps", 0.06f, 1}, FlyHoldCase{"AQuarterSecond", 0.25f, 1},
                                           FlyHoldCase{"NearlyTwoThirds", 0.6f, 2}, FlyHoldCase{"AlmostOneSecond", 0.9f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AimCase {
    const char* name;
    MoveState base;
    RangedAttackState ranged;
    MoveState state;
    const char* set;
};

class AimSetTable : public PlayerRulesTest, public ::testing::WithParamInterface<AimCase> {};

// Two choices are made apart from each other: the base state picks Aim or FlyAim, and the ranged
// state picks the camera set. With no gun the set is the melee one, on foot and in flight alike.
TEST_P(AimSetTable, AimingWithAGunGivesTheAimSetAndOtherwiseTheMeleeOne) {
    const AimCase c = GetParam();
    ASSERT_NE(p->mode.get(), nullptr);
    // Starting from a set that no row expects shows that the result was chosen by this call and
    // was not left from before.
    p->mode->SetCameraConfigMode("Default");
    p->inputs = {};
    p->defMoveState = c.base;
    p->state = c.base;
    p->attackState.RangedAttackState = c.ranged;

    p->DecideMoveState(true);

    EXPECT_EQ(p->state, c.state);
    EXPECT_EQ(CameraSet(), c.set);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AimSetTable,
    ::testing::Values(AimCase{"OnFootNoGun", MoveState::Default, RangedAttackState::None, MoveState::Aim, "MeleeAim"},
                      AimCase{"OnFootGunReady", MoveState::Default, RangedAttackState::Idle, MoveState::Aim, "Aim"},
                      AimCase{"OnFootFiring", MoveState::Default, RangedAttackState::Shoot, MoveState::Aim, "Aim"},
                      AimCase{"FlyingNoGun", MoveState::Fly, RangedAttackState::None, MoveState::FlyAim, "MeleeAim"},
                      AimCase{"FlyingFiring", MoveState::Fly, RangedAttackState::Shoot, MoveState::FlyAim, "Aim"}),
    [](const auto& info) { return std::string(info.param.name); });

// The set is chosen when aiming begins. The first call enters Aim without a gun and takes
// "MeleeAim"; the second finds the hero aiming already, so firing does not change it. In the table
// above the same firing state gives "Aim", because each row enters aiming anew.
TEST_F(PlayerRulesTest, StartingToFireWhileAimingKeepsTheAimSet) {
    p->inputs = {};
    p->attackState.RangedAttackState = RangedAttackState::None;
    p->DecideMoveState(true);
    ASSERT_EQ(CameraSet(), "MeleeAim");
    p->attackState.RangedAttackState = RangedAttackState::Shoot;
    p->DecideMoveState(true);
    EXPECT_EQ(p->state, MoveState::Aim);
    EXPECT_EQ(CameraSet(), "MeleeAim");
}

// ---- the height ceiling ----

struct CeilingCase {
    // Flying and height are both needed for damage: a hero who falls at 25 with the ceiling at 20
    // is not hurt by it.
    const char* name;
    bool flying;
    float height;
    bool hurts;
};

class CeilingTable : public PlayerRulesTest, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(CeilingTable, FlyingAboveTheCeilingCostsItsDamagePerSecond) {
    const CeilingCase c = GetParam();
    motor->MaxHigh = 20.0f;
    p->defMoveState = c.flying ? MoveState::Fly : MoveState::Default;
    p->transform()->set_position(Vector3(0, c.height, 0));
    const float before = p->Health.Current;
    // Starting at full health leaves regeneration nothing to add except after damage in the same
    // step, so the rows without damage must show no change.
    ASSERT_FLOAT_EQ(before, p->Health.Max);
    const float dt = platform::Time::deltaTime();
    GameObject* warning = GameObject::Create("DangerPanel");
    warning->AddComponent<platform::Image>();
    GameObject* holder = GameObject::Create("Danger");
    // The holder stays off until the panel and the text are linked, so the indicator does not
    // become active without them.
    holder->SetActive(false);
    auto* danger = holder->AddComponent<DangerIndicator>();
    danger->Panel = warning;
    danger->Text = GameObject::Create("DangerText")->AddComponent<platform::Text>();
    holder->SetActive(true);
    danger->Activate("an earlier warning");  // a step below the ceiling takes it away

    p->FixedUpdate();

    // The comparison is strict: at exactly 20 with a ceiling of 20 the hero is not too high.
    EXPECT_EQ(p->ToHighToFly(), c.flying && c.height > motor->MaxHigh);
    // The same step's regeneration gives a little back once the body is below its maximum.
    const float regen = p->Health.RegenPerSecond * dt;
    EXPECT_NEAR(before - p->Health.Current, c.hurts ? motor->OverHighDamagePerTic * dt : 0.0f, regen + 1e-4f);
    if (c.hurts) {
        EXPECT_GT(motor->OverHighDamagePerTic * dt, 2.0f * regen) << "the check tells damage from regeneration";
    }
    EXPECT_EQ(danger->IsActive, c.hurts);
    EXPECT_EQ(warning->activeSelf(), c.hurts);
    // The warning is taken away by hand, and one more step above the ceiling has to bring it back.
    // The first step alone could not show this, as an earlier warning was already up.
    if (c.hurts) {
        danger->Deactivate();
        p->FixedUpdate();
        EXPECT_TRUE(danger->IsActive);
        // The text is compared letter for letter with the game's, so copy it rather than type it
        // anew.
        EXPECT_EQ(danger->Text->text(), "You are too hight. Сome down!");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CeilingTable,
                         ::testing::Values(CeilingCase{"FlyingAbove", true, 25.0f, true},
                                           CeilingCase{"FlyingAtTheCeiling", true, 20.0f, false},
                                           CeilingCase{"FlyingBelow", true, 10.0f, false},
                                           CeilingCase{"FallingAbove", false, 25.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- landings ----

struct LandingCase {
    const char* name;
    float speed;
    float mass;
    bool inWater;
    float damage;
    bool knockedDown;
};

class LandingTable : public PlayerRulesTest, public ::testing::WithParamInterface<LandingCase> {};

// Feeds the landing straight into the motor's callback, so speed and mass are exact and no real
// fall is needed. Damage and knock-down go together: a row without damage leaves no ragdoll
// either.
TEST_P(LandingTable, OnlyLandingsFasterThanTenHurtByTheSquareOfTheExcessAndKnockDown) {
    const LandingCase c = GetParam();
    s.body->set_mass(c.mass);
    p->IsInWater = c.inWater;
    const float before = p->Health.Current;

    // The small sideways part tests what counts as speed. In the row at 10 the whole vector is
    // slightly longer than 10, yet nothing may happen, so only the downward part is measured.
    motor->OnFallImpactCallback(Vector3(0.5f, -c.speed, 0.0f));

    EXPECT_NEAR(before - p->Health.Current, c.damage, 1e-3f);
    EXPECT_EQ(p->CurrentRagdoll() != nullptr, c.knockedDown);
    EXPECT_FALSE(p->Dead);
}

// The damage is the square of the speed over 10, scaled by mass / 75. At 20 that is 10 * 10 = 100
// for a mass of 75 and 100 * 60 / 75 = 80 for 60; at 11 it is 1, which still knocks down. Water
// takes away both the damage and the fall.
INSTANTIATE_TEST_SUITE_P(Cases, LandingTable,
                         ::testing::Values(LandingCase{"AtTen", 10.0f, 75.0f, false, 0.0f, false},
                                           LandingCase{"JustOverTen", 11.0f, 75.0f, false, 1.0f, true},
                                           LandingCase{"AtTwenty", 20.0f, 75.0f, false, 100.0f, true},
                                           LandingCase{"AtTwentyLighter", 20.0f, 60.0f, false, 80.0f, true},
                                           LandingCase{"AtTwentyInWater", 20.0f, 75.0f, true, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerRulesTest, AHeroKnockedDownByAHardLandingGetsUpAgainWhereItLies) {
    GameObject::Create("Pools")->AddComponent<PoolManager>();  // the get-up pieces are pooled
    s.body->set_mass(75.0f);
    motor->OnFallImpactCallback(Vector3(0, -20.0f, 0));
    ASSERT_NE(p->CurrentRagdoll(), nullptr);
    EXPECT_FALSE(p->gameObject()->activeSelf()) << "the ragdoll lies in the body's place";
    // Runs until the ragdoll is gone, with a limit of 1000 frames, so a hero who does not get up
    // fails the next check and does not hang the test.
    for (int i = 0; i < 1000 && p->CurrentRagdoll(); ++i) Frame();
    EXPECT_EQ(p->CurrentRagdoll(), nullptr) << "the get-up template stands the body up";
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_FALSE(p->Dead);
    EXPECT_NEAR(p->Health.Current, p->Health.Max - 100.0f, 10.0f) << "the landing's damage stays, less a little regeneration";
    EXPECT_LT(Vector3::Distance(p->transform()->position(), Vector3(0, 0, 0)), 2.0f);
}

TEST_F(PlayerRulesTest, TheLandingShakeWaitsForTheFirstFiveSecondsAndThenComesEvenInWater) {
    p->IsInWater = true;
    // A speed of 8 is under the limit of 10, so this landing neither hurts nor knocks down and the
    // shake is seen alone.
    motor->OnFallImpactCallback(Vector3(0, -8.0f, 0));
    EXPECT_EQ(FallEffect(), nullptr);
    // The set-up already used half a second, so these 5 s carry the level's time past the grace
    // period. The assertion after it guards against a change to either length.
    Run(5.0f);
    ASSERT_GT(platform::Time::timeSinceLevelLoad(), Player::FallEffectGrace);
    motor->OnFallImpactCallback(Vector3(0, -8.0f, 0));
    ASSERT_NE(FallEffect(), nullptr);
    EXPECT_FLOAT_EQ(FallEffect()->ImpactVelocity, 8.0f);
}

struct SuperLandingCase {
    const char* name;
    float after;      // seconds since the level loaded
    Vector3 velocity;
    bool explodes;
};

class SuperheroLandingTable : public PlayerRulesTest, public ::testing::WithParamInterface<SuperLandingCase> {};

// Swaps the ordinary landing for the superhero one and checks both sides: a landing that triggers
// gives a shake and a blast, any other gives neither, and no row costs health, not even the one at
// 40.
TEST_P(SuperheroLandingTable, ALandingAtTheTriggerSpeedShakesAndExplodesWithoutHurting) {
    const SuperLandingCase c = GetParam();
    auto* pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject* blast = GameObject::CreateTemplate("Blast");
    p->LandingExplosionPrefab = blast;
    p->UseSuperLandingExplosion = true;
    motor->useSuperheroLandings = true;
    // The flags were changed after the hero was set up, so the landing reaction has to be
    // refreshed before the callback is used.
    p->UpdateOnFallImpact();
    // The time in the row counts from the level's load and the set-up has used part of it, so only
    // the rest is run.
    Run(c.after - platform::Time::timeSinceLevelLoad());
    const float before = p->Health.Current;

    motor->OnFallImpactCallback(c.velocity);

    EXPECT_FLOAT_EQ(p->Health.Current, before);
    EXPECT_EQ(p->CurrentRagdoll(), nullptr);
    // The blast is taken from the pool, so the count of items in use tells whether one was made.
    EXPECT_EQ(pool->ItemInUseCount, c.explodes ? 1 : 0);
    if (!c.explodes) {
        EXPECT_EQ(FallEffect(), nullptr);
        return;
    }
    ASSERT_NE(FallEffect(), nullptr);
    // The shake takes the downward speed as a positive number: -6 gives 6. At 2.5 s the ordinary
    // landing shake is still held back by its five seconds, so this one comes from the superhero
    // landing.
    EXPECT_NEAR(FallEffect()->ImpactVelocity, std::fabs(c.velocity.y), 1e-4f);
    GameObject* made = GameObject::Find("Blast(Clone)");
    ASSERT_NE(made, nullptr);
    const Vector3 at = p->transform()->position() + p->LandingExplosionOffset;
    EXPECT_LT(Vector3::Distance(made->transform()->position(), at), 0.05f) << "on the ground under the body";
}

// The trigger lies above 4.9 and no higher than 6, and only the downward part counts: 9 sideways
// with 4.9 down is over 10 in all and still does nothing. In the first two seconds even 40 is
// ignored.
INSTANTIATE_TEST_SUITE_P(Cases, SuperheroLandingTable,
                         ::testing::Values(SuperLandingCase{"AtSix", 2.5f, Vector3(0, -6.0f, 0), true},
                                           SuperLandingCase{"SidewaysDoesNotCount", 2.5f, Vector3(9.0f, -4.9f, 0), false},
                                           SuperLandingCase{"JustUnder", 2.5f, Vector3(0, -4.9f, 0), false},
                                           SuperLandingCase{"FastInTheFirstTwoSeconds", 1.5f, Vector3(0, -40.0f, 0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- anti-tunnelling ----

class ThinWallTable : public PlayerRulesTest, public ::testing::WithParamInterface<bool> {};

// Runs the same shot with the guard on and off. The unguarded run proves that the shot really
// passes the wall; without it, the guarded result could come from ordinary collision.
TEST_P(ThinWallTable, ABodyShotThroughAThinWallInOneStepIsPutBackInFrontOfIt) {
    const bool guarded = GetParam();
    auto* sweep = p->GetComponent<DontGoThroughThings>();
    ASSERT_NE(sweep, nullptr);
    sweep->set_enabled(guarded);
    constexpr float wallZ = 1.5f;
    GameObject* wall = GameObject::Create("Wall");
    wall->set_layer(platform::LayerNames::NameToLayer("SimpleStaticObject"));
    wall->transform()->set_position(Vector3(0, 10, wallZ));
    wall->AddComponent<platform::BoxCollider>()->set_size(Vector3(10, 20, 0.05f));
    // The wall is 20 high around y 10, so it reaches from 0 to 20 and the body at 8 flies at its
    // middle. The check below makes sure that the ground plays no part.
    s.body->set_position(Vector3(0, 8, 0));
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_FALSE(motor->AnimOnGround);
    // Taken after the three frames of falling, so the height check measures only what happens from
    // the shot on.
    const float y0 = s.body->position().y;
    // At 150 units a second a step of 0.02 s covers 3 units, twice the way to a wall that is only
    // 0.05 thick.
    s.body->set_velocity(Vector3(0, 0, 150));
    Frame();
    Frame();

    const Vector3 at = s.body->position();
    if (!guarded) {
        EXPECT_GT(at.z, wallZ) << "without the guard the step carries the body through";
        return;
    }
    EXPECT_LT(at.z, wallZ);
    // In front of the wall is not enough: a body thrown far back would pass the check above, so it
    // must also stay within one unit of the wall.
    EXPECT_GT(at.z, wallZ - 1.0f);
    EXPECT_LE(s.body->velocity().magnitude(), DontGoThroughThings::MaxSpeedAfterCatch + 0.5f);
    EXPECT_NEAR(at.y, y0, 0.2f) << "the catch keeps the body's height";
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinWallTable, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Guarded" : "Unguarded"); });

// ---- the proximity sensor ----

TEST_F(PlayerRulesTest, TheBodysProximitySensorOffersTheVehiclesWithinReachOnly) {
    PlayerInteractionsManager* manager = PlayerInteractionsManager::Instance();
    ASSERT_NE(manager, nullptr);
    auto car = [](const char* name, const Vector3& at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        // Kinematic bodies do not fall or get pushed, so the cars keep their distances while the
        // frames run.
        go->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
        auto* vehicle = go->AddComponent<DrivableVehicle>();
        // The collider sits on a child, while the vehicle and the rigidbody are on the parent, so
        // the sensor has to get from the part it touches to the whole car.
        GameObject* shell = GameObject::Create("Body");
        shell->transform()->SetParent(go->transform(), false);
        shell->AddComponent<platform::BoxCollider>()->set_size(Vector3(2, 1.5f, 4));
        return vehicle;
    };
    // The shell is 2 wide, so the near car's side is about 1 unit from the hero's centre and the
    // far car's about 7.
    DrivableVehicle* near = car("Near", p->transform()->position() + Vector3(2.0f, 0.75f, 0));
    car("Far", p->transform()->position() + Vector3(8.0f, 0.75f, 0));
    Run(0.3f);
    ASSERT_EQ(manager->nearestVehicles.size(), 1u);
    EXPECT_EQ(manager->nearestVehicles[0].get(), near);
}

// ---- the body swap and the skeleton ----

TEST_F(PlayerRulesTest, TwoSwapsAndAResetBringTheDefaultBodyBackWhereTheLastOneStood) {
    PlayerManager* registry = s.manager;
    GameObject* templ = platform::SceneFile::FindTemplate("Player");
    ASSERT_NE(templ, nullptr);
    GameObject* original = registry->defaultPlayerInstance.get();
    ASSERT_EQ(original, p->gameObject());
    GameObject* defaultRagdoll = registry->PlayerRagdoll.get();

    registry->SwitchPlayer(templ);
    Frame();
    // A Ref turns false once its object is destroyed, so it can tell a body that is gone from one
    // that is only switched off. A plain pointer kept over the next swap could not be tested.
    const platform::Ref<GameObject> first = registry->currPlayerInstance;
    ASSERT_NE(first.get(), original);
    // The original body is put aside, not destroyed. ResetPlayer needs this same object again,
    // together with its own motor and ragdoll.
    EXPECT_FALSE(original->activeSelf());
    EXPECT_FALSE(registry->PlayerIsDefault());
    registry->SwitchPlayer(templ);
    Frame();
    const platform::Ref<GameObject> second = registry->currPlayerInstance;
    EXPECT_FALSE(first) << "the first swapped body is gone";
    ASSERT_TRUE(second);
    // The second body is moved away from where the original was left, so the reset has to carry
    // its place over. The check allows 0.2, as one frame runs in between.
    second->transform()->set_position(Vector3(4, 0.05f, 7));
    const Vector3 lastPlace = second->transform()->position();

    registry->ResetPlayer();
    Frame();

    EXPECT_FALSE(second) << "the second swapped body is gone";
    EXPECT_TRUE(registry->IsOriginalPlayer());
    EXPECT_TRUE(registry->PlayerIsDefault());
    EXPECT_EQ(registry->Player.get(), p);
    EXPECT_EQ(registry->AnimationController.get(), motor);
    EXPECT_EQ(registry->PlayerRagdoll.get(), defaultRagdoll);
    EXPECT_TRUE(original->activeSelf());
    EXPECT_LT(Vector3::Distance(original->transform()->position(), lastPlace), 0.2f);
    EXPECT_TRUE(p->IsInitialized());
}

// The body's costume holder: accessory points on their bones, the rider's bones found, the
// ragdoll dressed alike, and the registry following the body swaps.
TEST_F(PlayerRulesTest, TheCostumeHolderHangsOnTheBonesAndFollowsTheBodySwaps) {
    PlayerManager* registry = s.manager;
    auto* helper = p->GetComponent<StuffHelper>();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(registry->CurrentStuffHelper.get(), helper);
    EXPECT_EQ(registry->DefaultStuffHelper.get(), helper);
    platform::Animator* a = motor->MainAnimator.get();
    ASSERT_NE(a, nullptr);
    using platform::HumanBone;
    const std::pair<SkinSlot, HumanBone> on[] = {{SkinSlot::Hat, HumanBone::Head},           {SkinSlot::LeftBracelet, HumanBone::LeftLowerArm},
                                                 {SkinSlot::RightPalm, HumanBone::RightHand}, {SkinSlot::LeftToe, HumanBone::LeftToes}};
    for (auto [slot, bone] : on) {
        platform::Transform* point = helper->GetPlaceholder(slot);
        ASSERT_NE(point, nullptr) << static_cast<int>(slot);
        EXPECT_EQ(point->parent(), a->GetBoneTransform(bone)) << static_cast<int>(slot);
    }
    EXPECT_EQ(helper->LeftUpperArm.get(), a->GetBoneTransform(HumanBone::LeftUpperArm));
    EXPECT_EQ(helper->RightForeArm.get(), a->GetBoneTransform(HumanBone::RightLowerArm));
    EXPECT_EQ(helper->Chest.get(), a->GetBoneTransform(HumanBone::Chest));
    ASSERT_TRUE(registry->DefaultRagdollStuffHelper) << "the ragdoll carries one too";
    EXPECT_EQ(registry->DefaultRagdollStuffHelper->gameObject(), registry->PlayerRagdoll.get());

    // The swapped body brings a holder of its own, and the registry's current one must point to
    // that. The default one stays with the original body, so the reset can go back to it.
    registry->SwitchPlayer(platform::SceneFile::FindTemplate("Player"));
    Frame();
    ASSERT_TRUE(registry->CurrentStuffHelper);
    EXPECT_NE(registry->CurrentStuffHelper.get(), helper);
    EXPECT_EQ(registry->CurrentStuffHelper->gameObject(), registry->currPlayerInstance.get());
    EXPECT_EQ(registry->DefaultStuffHelper.get(), helper);
    registry->ResetPlayer();
    Frame();
    EXPECT_EQ(registry->CurrentStuffHelper.get(), helper);
}

// A model put in place of another: same parent and pose, the hand holders carried over, its
// renderers set for a player model, the motor and animator on it.
TEST_F(PlayerRulesTest, SwitchingTheModelCarriesTheHandHoldersOverAndHandsItToTheMotor) {
    GameObject* templ = GameObject::CreateTemplate("Model");
    templ->AddComponent<platform::RigBody>()->rig = "Animation/Rigs/Humanoid.rig.json";
    templ->AddComponent<platform::Animator>()->set_humanoidMapFile("Animation/Rigs/Humanoid.rig.json");
    // The old model comes from the same template that is switched in below, so one set of bone
    // paths serves for both.
    GameObject* old = platform::Instantiate(templ, p->transform(), false);
    old->transform()->set_localPosition(Vector3(0, 0.1f, 0.2f));
    old->transform()->set_localRotation(Quaternion::Euler(0, 30, 0));
    const char* rightHand =
        "metarig/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/mixamorig:RightArm/"
        "mixamorig:RightForeArm/mixamorig:RightHand";
    const char* leftHand =
        "metarig/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/mixamorig:LeftArm/"
        "mixamorig:LeftForeArm/mixamorig:LeftHand";
    // The holders below are hung on whatever these paths find, without a further check, so a wrong
    // path must stop the test here.
    ASSERT_NE(old->transform()->Find(rightHand), nullptr);
    for (auto [name, hand] : {std::pair{"WeaponsPlaceholder", rightHand}, std::pair{"HookPlaceholder", rightHand},
                              std::pair{"LeftWeaponsPlaceholder", leftHand}}) {
        GameObject* h = GameObject::Create(name);
        h->transform()->SetParent(old->transform()->Find(hand), false);
        // A small offset from the hand shows later that a holder kept its local place and was not
        // just attached to the bone anew.
        h->transform()->set_localPosition(Vector3(0, 0.05f, 0));
    }
    auto* setup = p->GetComponent<PlayerSetuperHelper>();
    auto* transformer = p->gameObject()->AddComponent<Transformer>();
    GameObject* model = PlayerSetuper::SwitchModel(setup, templ, old);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model, old);
    EXPECT_EQ(model->transform()->parent(), p->transform());
    EXPECT_LT(Vector3::Distance(model->transform()->localPosition(), Vector3(0, 0.1f, 0.2f)), 1e-4f);
    EXPECT_LT(Quaternion::Angle(model->transform()->localRotation(), Quaternion::Euler(0, 30, 0)), 0.01f);
    for (auto [name, hand] : {std::pair{"WeaponsPlaceholder", rightHand}, std::pair{"HookPlaceholder", rightHand},
                              std::pair{"LeftWeaponsPlaceholder", leftHand}}) {
        platform::Transform* h = model->transform()->Find(std::string(hand) + "/" + name);
        ASSERT_NE(h, nullptr) << name;
        EXPECT_LT(Vector3::Distance(h->localPosition(), Vector3(0, 0.05f, 0)), 1e-4f) << name;
        // The holders must be moved, not copied: one left behind on the old model would be a
        // second holder of the same name.
        EXPECT_EQ(old->transform()->Find(std::string(hand) + "/" + name), nullptr) << name << " left the old model";
    }
    auto renderers = model->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
    // The loop below checks nothing when the list is empty, so a model without renderers has to
    // fail here.
    ASSERT_FALSE(renderers.empty());
    for (auto* r : renderers) {
        EXPECT_EQ(r->shadowCastingMode, platform::ShadowCastingMode::On);
        EXPECT_FALSE(r->receiveShadows);
        EXPECT_EQ(r->lightProbeUsage, platform::LightProbeUsage::Off);
        EXPECT_EQ(r->reflectionProbeUsage, platform::ReflectionProbeUsage::Off);
    }
    EXPECT_EQ(motor->CharacterModel.get(), model);
    EXPECT_EQ(transformer->robotModel.get(), model) << "a transformer walks as the new model";
}

TEST_F(PlayerRulesTest, TheSkeletonRootStaysAlignedWithTheTurningBody) {
    platform::Transform* rig = p->GetMetarig();
    ASSERT_NE(rig, nullptr);
    // The root is tilted 40 degrees away from the body and the body is turned by 90. One frame
    // must take the tilt out and keep the turn: the local rotation returns to identity, so the
    // world rotation equals the body's.
    rig->set_localRotation(Quaternion::Euler(0, 0, 40));
    p->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    Frame();
    EXPECT_LT(Quaternion::Angle(rig->localRotation(), Quaternion::identity()), 0.5f);
    EXPECT_LT(Quaternion::Angle(rig->rotation(), p->transform()->rotation()), 0.5f) << "it turns with the body";
}

}  // namespace
