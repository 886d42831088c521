// The humanoid motor on a generated body in a small scene, stepped by hand.
#include <cmath>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"
#include "foundation/PoolManager.h"
#include "player/Human.h"
#include "player/PlayerManager.h"
#include "weapons/WeaponController.h"
#include "weapons/Explosion.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/TargetManager.h"

using namespace motor_scene;
using platform::GameObject;
using platform::Time;
using platform::Vector3;

namespace {

// Drives the humanoid motor in a small physics scene and checks the state it chooses, the velocity
// it gives the body, the animator values it writes and the callbacks it raises. With the driver
// on, a test edits the driver's input record and lets frames pass. With the driver off, it calls
// Move itself, so a single step lies between the input and the check. Tests put a motor into its
// starting situation by writing its fields directly, and table tests either rewrite those fields
// for each row or reset the engine and build a new body.
class MotorTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The melee test tags its targets with these two names, so they are registered before a
        // body or target exists.
        platform::Tags::Add("Robot");
        platform::Tags::Add("Player");
    }
    Body Make(const Vector3& at = Vector3(0, 0, 0), bool asPlayer = false) {
        std::string problem;
        Body b = MakeBody(at, asPlayer, &problem);
        // A fatal assertion cannot be used in a function that returns a value, so a failed build
        // is only recorded here and the caller goes on with a Body whose go is null.
        EXPECT_NE(b.go, nullptr) << problem;
        return b;
    }
    // Standing still until the body has settled on the ground.
    Body Standing(bool asPlayer = false) {
        // The ground must be there before the first step. Without it the half second would be a
        // free fall and AnimOnGround would not become true.
        Ground();
        Body b = Make(Vector3(0, 0, 0), asPlayer);
        Run(0.5f);
        EXPECT_TRUE(b.motor->AnimOnGround);
        return b;
    }
    // Camera move, stick and look point all agree on +z, so distance walked can be read from z
    // alone. An amount of 0 gives a body that stands still but keeps looking ahead.
    static Motor::Input Forward(float amount = 1.0f) {
        Motor::Input in = Idle();
        in.camMove = Vector3(0, 0, amount);
        in.inputMove = Vector3(0, amount, 0);
        in.lookPos = Vector3(0, 1.5f, 100);
        return in;
    }
};

TEST_F(MotorTest, MovementStateFollowsTheInputRecord) {
    struct Case {
        const char* name;
        AnimState from;
        bool superFlying, die, crouch, aim, reset;
        AnimState expected;
    };
    // The rows fix which request wins: die beats aim, flight ignores crouch but accepts aim, and
    // Death ignores everything but reset. A jump ignores crouch and aim but gives way to flight,
    // and Obstacle is not even left by die.
    const std::vector<Case> cases = {
        {"dying while aiming", AnimState::MoveAim, false, true, false, true, false, AnimState::Death},
        {"crouch on foot", AnimState::Move, false, false, true, false, false, AnimState::Crouch},
        {"aim on foot", AnimState::Move, false, false, false, true, false, AnimState::MoveAim},
        {"crouch released", AnimState::Crouch, false, false, false, false, false, AnimState::Move},
        {"crouch while flying keeps flying", AnimState::Fly, true, false, true, false, false, AnimState::Fly},
        {"aim while flying", AnimState::Fly, true, false, false, true, false, AnimState::FlyAim},
        {"aim released in flight", AnimState::FlyAim, true, false, false, false, false, AnimState::Fly},
        {"flight ends", AnimState::Fly, false, false, false, false, false, AnimState::Move},
        {"dead stays dead", AnimState::Death, false, false, true, true, false, AnimState::Death},
        {"reset revives", AnimState::Death, false, false, false, false, true, AnimState::Move},
        {"a jump carries on", AnimState::Jump, false, false, true, true, false, AnimState::Jump},
        {"a jump becomes flight", AnimState::Jump, true, false, false, false, false, AnimState::Fly},
        {"a vault is left by its own step", AnimState::Obstacle, false, true, false, false, false, AnimState::Obstacle},
    };
    Body b = Make(Vector3(0, 50, 0));
    b.driver->drive = false;
    for (const Case& k : cases) {
        b.motor->animState = k.from;
        b.motor->IsSuperFlying = k.superFlying;
        // The default state is where a body returns once a held input is released: Move on foot,
        // Fly in flight. It has to match the flight flag of the row, otherwise "aim released in
        // flight" could not end in Fly.
        b.motor->defAnimState = k.superFlying ? AnimState::Fly : AnimState::Move;
        Motor::Input in = Idle();
        in.die = k.die;
        in.crouch = k.crouch;
        in.reset = k.reset;
        in.AttackState.Aim = k.aim;
        b.motor->Move(in);
        EXPECT_EQ(b.motor->CurAnimState(), k.expected) << k.name;
    }
}

TEST_F(MotorTest, TheLookAtTakesThePlayersWeaponAimOffsetOnlyWhileAiming) {
    Body b = Make(Vector3(0, 50, 0));
    b.driver->drive = false;
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    auto* wc = b.go->AddComponent<WeaponController>();
    pm->WeaponController = wc;
    // Both weapons carry the same offset, so the expected look point holds whichever one the
    // switch selects.
    for (const char* name : {"Fists", "Gun"}) {
        GameObject* w = GameObject::Create(name);
        w->transform()->SetParent(b.go->transform(), false);
        auto* weapon = w->AddComponent<MeleeWeapon>();
        weapon->AimOffset = platform::Vector2(0.1f, -0.2f);
        wc->AddWeaponInList(weapon);
    }
    wc->SwitchWeapon(true);
    ASSERT_NE(wc->CurrentWeapon(), nullptr);
    b.motor->lookPos = Vector3(0, 50, 10);
    for (bool aim : {false, true}) {
        b.motor->input = Idle();
        b.motor->input.AttackState.Aim = aim;
        b.motor->OnAnimatorIK(0);
        // The offset grows with the distance to the look point. From (0, 50, 0) to (0, 50, 10) the
        // distance is 10, so an offset of (0.1, -0.2) moves the point 1 unit to the body's right
        // and 2 units down.
        const Vector3 d = b.motor->lookPos - b.go->transform()->position();
        const float dist = d.magnitude();
        const Vector3 expected = aim ? b.motor->lookPos + b.go->transform()->right() * (0.1f * dist) + Vector3::up() * (-0.2f * dist)
                                     : b.motor->lookPos;
        EXPECT_LT(Vector3::Distance(b.animator->GetLookAtPosition(), expected), 1e-3f) << aim;
    }
}

TEST_F(MotorTest, ADeadBodyStaysDeadUntilReset) {
    Body b = Standing();
    b.driver->in.AttackState.Aim = true;
    Frame();
    ASSERT_EQ(b.motor->CurAnimState(), AnimState::MoveAim);
    b.driver->in.die = true;
    Frame();
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Death);
    // The transition uses up the trigger, so after one frame the death may show as a trigger still
    // set, as the state being entered or as the current state. Each of the three proves that the
    // motor passed it on.
    EXPECT_TRUE(b.animator->IsTriggerSet("Die") || b.animator->GetCurrentStateSnapshot(0).IsName("Death") ||
                b.animator->GetNextStateSnapshot(0).IsName("Death"));
    // Aim is still held during this second and die is no longer asked for, so only the motor's own
    // Death state keeps the body from going back to aiming.
    b.driver->in.die = false;
    Run(1.0f);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Death);
    b.driver->in.reset = true;
    Frame();
    b.driver->in.reset = false;
    // Aim is released together with the reset, because a revived body that still aims would go on
    // to MoveAim instead of Move.
    b.driver->in.AttackState.Aim = false;
    Frame();
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
}

TEST_F(MotorTest, MeleeOrSmashIsChosenByWhatStandsWithinFourUnitsAhead) {
    struct Case {
        const char* name;
        bool smashPrefab;
        float targetDistance;  // 0: nothing ahead
        const char* tag;
        bool melee;
    };
    const std::vector<Case> cases = {
        {"no smash: always melee", false, 0.0f, "Untagged", true},
        {"robot ahead", true, 2.0f, "Robot", true},
        {"player ahead", true, 3.5f, "Player", true},
        {"nothing ahead", true, 0.0f, "Untagged", false},
        {"a wall is no opponent", true, 2.0f, "Untagged", false},
        {"robot beyond four units", true, 5.0f, "Robot", false},
    };
    for (const Case& k : cases) {
        // A new scene for each row, since a target left over from the row before would still stand
        // ahead of the next body.
        platform::Engine::Instance().Reset();
        Body b = Make(Vector3(0, 100, 0));
        b.driver->drive = false;
        // There is no ground at this height. A kinematic body does not fall during the frame below
        // and stays level with the target.
        b.rb->set_isKinematic(true);
        Frame();  // the animator binds its controller on its first pass
        GameObject* prefab = GameObject::Create("SmashPrefab");
        if (k.smashPrefab) b.motor->SmashPrefab = prefab;
        if (k.targetDistance > 0.0f) {
            GameObject* t = GameObject::Create("Target");
            t->set_tag(k.tag);
            // The box is 0.5 deep, so the extra 0.25 puts its near face, not its centre, at the
            // stated distance. For 3.5 the centre is at 3.75 and the face at 3.5, inside four
            // units; for 5 the face itself is outside.
            t->transform()->set_position(Vector3(0, 100, k.targetDistance + 0.25f));
            t->AddComponent<platform::BoxCollider>()->set_size(Vector3(1, 3, 0.5f));
        }
        // The target was placed through its transform and no step follows, so the physics scene
        // must be told before Move looks ahead.
        platform::Physics::SyncTransforms();
        Motor::Input in = Idle();
        in.AttackState.MeleeAttackState = MeleeAttackState::PunchLeft1;
        b.motor->Move(in);
        EXPECT_EQ(b.animator->GetBool("DoMelee"), k.melee) << k.name;
        EXPECT_EQ(b.animator->GetBool("DoSmash"), !k.melee) << k.name;
        // The look IK is switched off for a smash and stays on for a melee blow. The second Move,
        // with no attack, has to clear both animator flags and switch the look back on.
        EXPECT_EQ(b.motor->useIKLook, k.melee) << k.name;
        if (k.melee) {
            EXPECT_EQ(b.animator->GetInteger("Melee"), static_cast<int>(MeleeAttackState::PunchLeft1)) << k.name;
        }
        in.AttackState.MeleeAttackState = MeleeAttackState::None;
        b.motor->Move(in);
        EXPECT_FALSE(b.animator->GetBool("DoMelee")) << k.name;
        EXPECT_FALSE(b.animator->GetBool("DoSmash")) << k.name;
        EXPECT_TRUE(b.motor->useIKLook) << k.name;
    }
}

TEST_F(MotorTest, TheSmashAnimationBlastsAheadAndSparesTheSmasher) {
    GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject* blast = GameObject::CreateTemplate("Smash blast");
    auto* explosion = blast->AddComponent<Game::Weapons::Explosion>();
    explosion->MaxDamage = 100.0f;
    explosion->ExplosionRange = 3.0f;
    Body b = Standing();
    auto* self = b.go->AddComponent<Human>();
    self->Initialization(true);
    // Health far above the largest damage of 100 keeps both alive through the blast, so the lists
    // record hits without a death coming in between.
    self->Health.Current = 1000.0f;
    std::vector<float> selfHits, targetHits;
    self->DamageEvent.Add([&](float d, HitEntity*) { selfHits.push_back(d); });
    GameObject* target = GameObject::Create("Crate");
    target->transform()->set_position(Vector3(0, 0.5f, 2.0f));
    target->AddComponent<platform::BoxCollider>();
    auto* victim = target->AddComponent<HitEntity>();
    victim->Initialization(true);
    victim->Health.Current = 1000.0f;
    victim->DamageEvent.Add([&](float d, HitEntity*) { targetHits.push_back(d); });
    b.motor->SmashPrefab = blast;
    // The crate is no opponent, so the melee button smashes; the clip's event sets off the blast.
    b.driver->in.AttackState.MeleeAttackState = MeleeAttackState::PunchLeft1;
    Frame();
    // The button is down for one frame only. The clip that it started runs on to its event within
    // the next 1.5 s, and one press must give exactly one hit.
    b.driver->in.AttackState.MeleeAttackState = MeleeAttackState::None;
    Run(1.5f);
    ASSERT_EQ(targetHits.size(), 1u);
    EXPECT_GT(targetHits[0], 0.0f);
    EXPECT_TRUE(selfHits.empty());
}

TEST_F(MotorTest, SprintSendsATenthMoreVelocityAndHidesItsVisualLater) {
    Body b = Standing();
    GameObject* effect = GameObject::Create("SprintEffect");
    effect->SetActive(false);
    b.motor->sprintEffect = effect;
    b.driver->in = Forward();
    b.driver->in.sprint = true;
    Run(0.5f);
    EXPECT_TRUE(effect->activeSelf());
    // With the driver off no frame passes between Move and the comparison, so the rigidbody still
    // holds exactly what Move sent. The tenth is added only to that velocity; the motor's own
    // velocity field stays unscaled, which is why the two can be compared.
    b.driver->drive = false;
    b.motor->Move(b.driver->in);
    ASSERT_GT(b.motor->velocity.magnitude(), 0.5f);
    EXPECT_LT(Vector3::Distance(b.rb->velocity(), b.motor->velocity * 1.1f), 1e-3f);
    Motor::Input walk = Forward();
    b.motor->Move(walk);
    EXPECT_LT(Vector3::Distance(b.rb->velocity(), b.motor->velocity), 1e-3f);
    b.driver->in = walk;
    b.driver->drive = true;
    // The visual outlasts the sprint by 1.5 s. After 1.4 s of walking it must still show, and 0.2
    // s later, at 1.6 s, it must be gone.
    Run(1.4f);
    EXPECT_TRUE(effect->activeSelf()) << "still shown just before 1.5 s";
    Run(0.2f);
    EXPECT_FALSE(effect->activeSelf());
}

TEST_F(MotorTest, SprintOffScalesTheStickToFourFifths) {
    Body b = Standing();
    b.driver->drive = false;
    Motor::Input in = Forward();
    b.motor->Move(in);
    // A full stick of 1.0 counts as 0.8 without sprint and as 1.0 with it. Both values are
    // expected after a single Move, with no ramp over several steps.
    EXPECT_NEAR(b.motor->GetForwardAmount(), 0.8f, 1e-4f);
    in.sprint = true;
    b.motor->Move(in);
    EXPECT_NEAR(b.motor->GetForwardAmount(), 1.0f, 1e-4f);
}

TEST_F(MotorTest, JumpsNeedHeadroomAndTheRepeatDelay) {
    struct Case {
        const char* name;
        float ceilingGap;  // above the capsule top; 0: none
        float airAgo;      // seconds since last off the ground
        bool jumps;
    };
    // The rows enclose both limits: a gap of 0.3 above the head blocks the jump and 1.0 does not,
    // while 0.1 s on the ground is too short and 0.3 s is enough.
    const std::vector<Case> cases = {
        {"open sky", 0.0f, 5.0f, true},
        {"high ceiling", 1.0f, 5.0f, true},
        {"low ceiling", 0.3f, 5.0f, false},
        {"just landed", 0.0f, 0.1f, false},
        {"after the delay", 0.0f, 0.3f, true},
    };
    for (const Case& k : cases) {
        platform::Engine::Instance().Reset();
        Body b = Standing();
        if (k.ceilingGap > 0.0f) {
            GameObject* c = GameObject::Create("Ceiling");
            // The slab is 0.5 thick, so adding half of it puts its underside at the gap above the
            // 1.8 capsule. For a gap of 0.3 the centre is at 2.35 and the underside at 2.1.
            c->transform()->set_position(Vector3(0, 1.8f + k.ceilingGap + 0.25f, 0));
            c->AddComponent<platform::BoxCollider>()->set_size(Vector3(4, 0.5f, 4));
            platform::Physics::SyncTransforms();
        }
        int jumps = 0;
        struct Counter {
            int* n;
            void Hit() { ++*n; }
        } counter{&jumps};
        b.motor->JumpEvent.Add(platform::Delegate<void()>::Bind(&counter, &Counter::Hit));
        // Moving the last air time back stands in for waiting. Standing has only just let the body
        // settle, so the real value could still be inside the repeat delay.
        b.motor->lastAirTime = Time::time() - k.airAgo;
        b.driver->drive = false;
        Motor::Input in = Idle();
        in.jump = true;
        b.motor->Move(in);
        EXPECT_EQ(b.motor->CurAnimState() == AnimState::Jump, k.jumps) << k.name;
        EXPECT_EQ(jumps, k.jumps ? 1 : 0) << k.name;
        // A refused jump must leave the body without upward speed, so the velocity is checked in
        // both outcomes and not only the state and the event count.
        const float expectedUp = k.jumps ? b.motor->jumpPower : 0.0f;
        EXPECT_NEAR(b.rb->velocity().y, expectedUp, 0.5f) << k.name;
    }
}

TEST_F(MotorTest, LandingHandsTheSampledFallVelocityToTheHandlerOnce) {
    Ground();
    Body b = Make(Vector3(0, 6, 0));
    std::vector<Vector3> impacts;
    b.motor->OnFallImpactCallback = [&](const Vector3& v) { impacts.push_back(v); };
    float fastest = 0.0f;
    // The speed is read before each frame, so the last falling value is kept even though the
    // landing frame wipes it out. The loop runs on after touchdown, which is what shows that the
    // handler is not called a second time.
    for (int i = 0; i < 150; ++i) {
        fastest = std::min(fastest, b.rb->velocity().y);
        Frame();
    }
    ASSERT_EQ(impacts.size(), 1u);
    // Falling about 5.4 m reaches about 10 m/s; the sample is at most five steps (about 1 m/s) old.
    EXPECT_LT(impacts[0].y, fastest + 2.5f);
    EXPECT_GT(impacts[0].y, fastest - 0.5f);
    EXPECT_LT(fastest, -8.0f);
    EXPECT_TRUE(b.motor->AnimOnGround);
    EXPECT_LT(std::fabs(b.go->transform()->position().y), 0.15f);
}

TEST_F(MotorTest, APlayerInTheAirKeepsTheJumpPastTheApexAndFallsNoFasterThanTheCap) {
    struct Case {
        const char* name;
        float fallSpeed;  // downward
        AnimState from;
        AnimState expected;
        float sentY;
    };
    // Speeds are given downward, so -5 means rising at 5. Sinking at 2 still counts as the jump
    // and sinking at 4 does not, so the change to Move lies between them. A fall of 200 is cut to
    // 110.
    const std::vector<Case> cases = {
        {"rising", -5.0f, AnimState::Jump, AnimState::Jump, 5.0f},
        {"at the apex", 2.0f, AnimState::Jump, AnimState::Jump, -2.0f},
        {"falling", 4.0f, AnimState::Jump, AnimState::Move, -4.0f},
        {"far too fast", 200.0f, AnimState::Move, AnimState::Move, -110.0f},
    };
    for (const Case& k : cases) {
        platform::Engine::Instance().Reset();
        Body b = Make(Vector3(0, 500, 0), true);
        // Without gravity, and with the velocity written right before Move, the y value read
        // afterwards comes from Move alone and not from a physics step.
        b.rb->set_useGravity(false);
        Frame();
        b.driver->drive = false;
        b.motor->animState = k.from;
        b.rb->set_velocity(Vector3(0, -k.fallSpeed, 0));
        b.motor->Move(Idle());
        EXPECT_FALSE(b.motor->AnimOnGround) << k.name;
        EXPECT_EQ(b.motor->CurAnimState(), k.expected) << k.name;
        // The player drifts forward by a tenth of a unit per step in the air.
        EXPECT_NEAR(b.rb->velocity().y, k.sentY, 0.05f) << k.name;
    }
}

TEST_F(MotorTest, ASwimmingBodyFloatsWithoutGravityInTheMoveState) {
    Body b = Make(Vector3(0, 20, 0));
    auto* human = b.go->AddComponent<Human>();
    Frame();
    b.driver->drive = false;
    // Starting from Jump makes the change visible: swimming has to pull the body into Move in one
    // step.
    b.motor->animState = AnimState::Jump;
    human->IsSwiming = true;
    b.motor->Move(Idle());
    EXPECT_TRUE(b.motor->IsSwimming);
    EXPECT_FALSE(b.rb->useGravity());
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
    // The flag lives on the Human and the motor takes it over during Move, so gravity comes back
    // only with the next Move and not when the flag changes.
    human->IsSwiming = false;
    b.motor->Move(Idle());
    EXPECT_FALSE(b.motor->IsSwimming);
    EXPECT_TRUE(b.rb->useGravity());
}

TEST_F(MotorTest, NoLandingHandlerCallWhileSuperFlying) {
    Ground();
    Body b = Make(Vector3(0, 3, 0));
    int calls = 0;
    b.motor->OnFallImpactCallback = [&](const Vector3&) { ++calls; };
    // Set before the first frame, so that no step is taken as an ordinary fall that could end in a
    // landing call.
    b.motor->IsSuperFlying = true;
    Run(2.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(MotorTest, ABodyWalkingDownASlopeSticksToTheGround) {
    const float pitch = 15.0f;  // falling away along +z
    Ground(0.0f, pitch);
    Body b = Make(Vector3(0, 0.05f, 0));
    Run(0.3f);
    b.driver->in = Forward();
    float worst = 0.0f;
    int airborne = 0;
    for (int i = 0; i < 150; ++i) {
        Frame();
        const Vector3 p = b.go->transform()->position();
        // Height of the slope under the body's current z. At 15 degrees the ground drops about
        // 0.27 per unit, so at z = 2 it lies near -0.54. The absolute difference catches a body
        // that hovers as well as one that sinks in.
        const float groundY = -p.z * std::tan(pitch * platform::Maths::Deg2Rad);
        worst = std::max(worst, std::fabs(p.y - groundY));
        if (!b.motor->AnimOnGround) ++airborne;
    }
    EXPECT_GT(b.go->transform()->position().z, 2.0f) << "walked down the slope";
    EXPECT_LT(worst, 0.25f);
    // A few frames off the ground are tolerated out of 150; a body that hopped down the slope
    // would collect many more.
    EXPECT_LT(airborne, 5);
}

TEST_F(MotorTest, AScriptedBodyWalksRunsSprintsCrouchesJumpsAndLands) {
    Body b = Standing();
    int landings = 0;
    b.motor->OnFallImpactCallback = [&](const Vector3&) { ++landings; };
    // Mean speed along z over the given time. Each change of input is followed by a half second
    // whose result is thrown away, so that speeding up does not distort the measured second.
    auto distanceIn = [&](float seconds) {
        const float z0 = b.go->transform()->position().z;
        Run(seconds);
        return (b.go->transform()->position().z - z0) / seconds;
    };
    b.driver->in = Forward(0.4f);
    distanceIn(0.5f);
    const float walk = distanceIn(1.0f);
    b.driver->in = Forward(1.0f);
    distanceIn(0.5f);
    const float run = distanceIn(1.0f);
    b.driver->in.sprint = true;
    distanceIn(0.5f);
    const float sprint = distanceIn(1.0f);
    EXPECT_GT(walk, 0.3f);
    EXPECT_GT(run, walk + 0.5f);
    EXPECT_GT(sprint, run);

    b.driver->in = Forward(0.0f);
    b.driver->in.crouch = true;
    Run(1.0f);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Crouch);
    // Crouching shrinks the capsule to six tenths of its height, 1.08 instead of 1.8, and standing
    // up must restore it in full.
    EXPECT_NEAR(b.capsule->height(), 1.8f * 0.6f, 0.02f);
    EXPECT_TRUE(b.animator->GetBool("Crouch"));
    b.driver->in.crouch = false;
    Run(1.0f);
    EXPECT_NEAR(b.capsule->height(), 1.8f, 0.02f);

    // Cleared here so that only the landing after the jump is counted.
    landings = 0;
    b.driver->in.jump = true;
    float top = 0.0f;
    bool sawJump = false;
    for (int i = 0; i < 200; ++i) {  // about 2.5 s up and down
        Frame();
        // Jump is held for the first frame only; if it stayed down, the body could take off again
        // after landing and spoil the count of one.
        b.driver->in.jump = false;
        top = std::max(top, b.go->transform()->position().y);
        sawJump = sawJump || b.motor->CurAnimState() == AnimState::Jump;
    }
    EXPECT_TRUE(sawJump);
    EXPECT_GT(top, 3.0f) << "12 m/s up reaches about 7 m";
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(b.motor->AnimOnGround);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
}

// A blow or a shove leaves the body spinning about its upright axis, which is free once it has moved:
// standing, it must keep facing where it looks instead of turning round by itself.
TEST_F(MotorTest, AStandingBodyLeftSpinningByAPushStopsTurning) {
    Body b = Standing();
    // The walk comes first because the upright axis is free only once the body has moved; a push
    // on a body that never walked would prove nothing.
    b.driver->in = Forward(1.0f);
    Run(0.5f);
    b.driver->in = Forward(0.0f);
    Run(0.5f);
    const float yaw0 = b.go->transform()->eulerAngles().y;
    b.rb->set_angularVelocity(Vector3(0, 3.0f, 0));
    Run(1.0f);
    // DeltaAngle takes the short way round, so 359 to 1 counts as 2 degrees and not 358. Left
    // alone, 3 rad/s for one second would be about 172 degrees.
    const float turned = std::fabs(platform::Maths::DeltaAngle(yaw0, b.go->transform()->eulerAngles().y));
    EXPECT_LT(turned, 5.0f) << "a 3 rad/s spin left alone turns it round";
    EXPECT_LT(std::fabs(b.rb->angularVelocity().y), 0.01f);
}

TEST_F(MotorTest, AMotorWithoutAPlayerNeverReadsThePlayersValues) {
    Ground();
    Body npc = Make(Vector3(0, 0, 0));
    Body hero = Make(Vector3(5, 0, 0), true);
    ASSERT_FALSE(npc.motor->isPlayer);
    ASSERT_TRUE(hero.motor->isPlayer);
    Player* p = hero.go->GetComponent<Player>();
    p->stats.stamina.Max = 100.0f;
    p->stats.stamina.Current = 50.0f;
    // Called directly on the motor without a player, with a player in the same scene whose stats
    // are filled in. The multiplier must stay at 1, and the hero's own stamina value below shows
    // that there was something to pick up by mistake.
    npc.motor->UpdatePlayerStats();
    EXPECT_FLOAT_EQ(npc.motor->meleeWeaponAttackSpeedMultipler, 1.0f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(npc.animator->GetFloat("Stamina"), 0.0f);
    EXPECT_NEAR(hero.animator->GetFloat("Stamina"), 0.45f, 1e-4f);
}

TEST_F(MotorTest, MoveCalledFromItsOwnCallbacksDoesNotReenter) {
    Body b = Standing();
    b.driver->drive = false;
    int jumps = 0;
    struct Again {
        Motor* m;
        int* n;
        void Hit() {
            ++*n;
            Motor::Input in = Idle();
            in.jump = true;
            // This runs while the outer Move is still raising the event. The nested call has to
            // return without stepping, otherwise it could jump and raise the event again.
            m->Move(in);
        }
    } again{b.motor, &jumps};
    b.motor->JumpEvent.Add(platform::Delegate<void()>::Bind(&again, &Again::Hit));
    // Puts the last air time far enough back that the repeat delay cannot refuse the outer jump.
    b.motor->lastAirTime = -10.0f;
    Motor::Input in = Idle();
    in.jump = true;
    b.motor->Move(in);
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Jump);
    EXPECT_NEAR(b.rb->velocity().y, b.motor->jumpPower, 1e-3f);
    // Afterwards the motor steps normally again.
    Motor::Input idle = Idle();
    // The guard must be released when the outer call ends. A motor that stayed locked would ignore
    // this record and keep jump set in its input.
    b.motor->Move(idle);
    EXPECT_EQ(b.motor->input.jump, false);
}

TEST_F(MotorTest, SpeedCheckRunsOnFootUnlessAVehicleAnimationPlacesTheBody) {
    struct Case {
        bool onGround, getInOut, superFlying, landings, rope;
        bool check;
    };
    // Only the first row expects the check: on the ground with every other flag off. Each further
    // row changes one flag from it, so each flag is shown to be enough on its own.
    const std::vector<Case> cases = {
        {true, false, false, false, false, true},  {true, true, false, false, false, false},
        {false, false, false, false, false, false}, {true, false, true, false, false, false},
        {true, false, false, true, false, false},  {true, false, false, false, true, false},
    };
    Body b = Make();
    for (const Case& k : cases) {
        b.motor->AnimOnGround = k.onGround;
        b.motor->isGetinOutState = k.getInOut;
        b.motor->IsSuperFlying = k.superFlying;
        b.motor->useSuperheroLandings = k.landings;
        b.motor->useRope = k.rope;
        EXPECT_EQ(b.motor->NeedSpeedCheckInCurrentState(), k.check)
            << k.onGround << k.getInOut << k.superFlying << k.landings << k.rope;
    }
}

TEST_F(MotorTest, ABodyWhoseColliderIsNoCapsuleLogsAndStillSteps) {
    GameObject* go = GameObject::Create("Box body");
    go->AddComponent<platform::Rigidbody>();
    go->AddComponent<platform::BoxCollider>();
    go->AddComponent<platform::Animator>();
    // The motor goes on last, because it looks at the collider as it is added: the error is
    // expected before any Move.
    Motor* m = go->AddComponent<Motor>();
    EXPECT_TRUE(log.Contains(platform::LogType::Error, " collider cannot be cast to CapsuleCollider"));
    Motor::Input in = Idle();
    in.crouch = true;
    m->Move(in);
    // The state still changes although there is no capsule to shrink.
    EXPECT_EQ(m->CurAnimState(), AnimState::Crouch);
}

TEST_F(MotorTest, WithoutAnAnimatorMoveDoesNothing) {
    GameObject* go = GameObject::Create("No animator");
    go->AddComponent<platform::Rigidbody>();
    go->AddComponent<platform::CapsuleCollider>();
    Motor* m = go->AddComponent<Motor>();
    Motor::Input in = Idle();
    // Die would normally end in Death, so a state that is still Move shows that the step was left
    // before a state was chosen.
    in.die = true;
    m->Move(in);
    EXPECT_EQ(m->CurAnimState(), AnimState::Move);
}

}  // namespace
