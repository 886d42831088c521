// Super flight and gliding on a generated player body in a small scene stepped by hand.
#include <cmath>
#include <string>
#include <vector>

#include "camera/CameraManager.h"
#include "camera/CameraRig.h"
#include "camera/Config.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"
#include "player/WingsFly.h"

using namespace motor_scene;
using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Leaves the vertical part out, so the speed of a fall cannot pass for speed along the ground.
float Horizontal(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class FlightTest : public player_test::PlayerTest {
protected:
    Body Make(const Vector3& at) {
        std::string problem;
        Body b = MakeBody(at, true, &problem);
        EXPECT_NE(b.go, nullptr) << problem;
        // MakeBody returns null pointers when the rig does not load; the test is then already
        // marked failed.
        if (b.go) b.motor->UseSuperFly = true;
        return b;
    }
    Body Standing() {
        Ground();
        Body b = Make(Vector3(0, 0, 0));
        // Gives the body time to settle, so that flight starts from the ground with the drag it
        // has on foot.
        Run(0.5f);
        EXPECT_TRUE(b.motor->AnimOnGround);
        return b;
    }
    static Player* ThePlayer(const Body& b) { return b.go->GetComponent<Player>(); }
    // Changes only the player's state. The motor reads it in its next step, so a Frame must follow
    // before flight has started or ended.
    static void Fly(const Body& b, bool on) {
        ThePlayer(b)->defMoveState = on ? Player::MoveState::Fly : Player::MoveState::Default;
    }
    // The same wish in the forms the motor takes: camMove is a direction in the world, inputMove
    // is the stick with y as forward, and lookPos is a point 100 ahead.
    static Motor::Input Forward() {
        Motor::Input in = Idle();
        in.camMove = Vector3(0, 0, 1);
        in.inputMove = Vector3(0, 1, 0);
        in.lookPos = Vector3(0, 1.5f, 100);
        return in;
    }
};

TEST_F(FlightTest, FlightFollowsThePlayersMoveStateAndTheCamerasForward) {
    Body b = Standing();
    const float groundDrag = b.rb->drag();
    std::vector<GameObject*> buttons = {GameObject::Create("FlyOn"), GameObject::Create("FlyOff")};
    // One button starts shown and one hidden, so a single toggle swaps them and both directions
    // are seen at once.
    buttons[1]->SetActive(false);
    for (GameObject* g : buttons) b.motor->FlyInputs.emplace_back(g);
    // A start far in the past means the cooldown has already run out, so the first switch to
    // flight may toggle the buttons.
    b.motor->FlyInputsCDstart = -10.0f;
    int started = 0, stopped = 0;
    b.motor->StartSuperFlyEvent.Add([&] { ++started; });
    b.motor->StopSuperFlyEvent.Add([&] { ++stopped; });
    // The camera looks along +x and 30 degrees up.
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->set_rotation(Quaternion::Euler(-30, 90, 0));
    b.motor->cameraTransform = cam->transform();

    Fly(b, true);
    Frame();
    EXPECT_TRUE(b.motor->IsSuperFlying);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Fly);
    EXPECT_FLOAT_EQ(b.rb->drag(), 1.0f);
    EXPECT_FALSE(buttons[0]->activeSelf());
    EXPECT_TRUE(buttons[1]->activeSelf());

    b.driver->in = Forward();
    // Long enough for the velocity to settle on its target and for the button cooldown to run out
    // before the stop below.
    Run(1.2f);
    EXPECT_FALSE(b.rb->useGravity());
    // Slow flight: the stick's 0.8 times the forward speed, along the camera's forward.
    const Vector3 expected = cam->transform()->forward() * (0.8f * b.motor->SuperFlySpeed);
    EXPECT_LT(Vector3::Distance(b.rb->velocity(), expected), 0.5f) << b.rb->velocity().x << " " << b.rb->velocity().y;
    // The camera's 30 degrees up turn half of the speed into climb, sin 30 = 0.5, so the body
    // gains height without any separate input for it.
    EXPECT_GT(b.go->transform()->position().y, 2.0f);

    // Past the cooldown the stop toggles the buttons again.
    const bool shown0 = buttons[0]->activeSelf(), shown1 = buttons[1]->activeSelf();
    Fly(b, false);
    b.driver->in = Idle();
    Frame();
    EXPECT_FALSE(b.motor->IsSuperFlying);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
    EXPECT_FLOAT_EQ(b.rb->drag(), groundDrag);
    // Compared with the state just before the stop and not with fixed values, since the buttons
    // can also change when a cooldown runs out in flight.
    EXPECT_NE(buttons[0]->activeSelf(), shown0);
    EXPECT_NE(buttons[1]->activeSelf(), shown1);
    const Vector3 e = b.go->transform()->eulerAngles();
    // Angles may come back as 359.999; the remainder folds that to -0.001, so a tiny tilt either
    // way counts as upright.
    EXPECT_NEAR(std::remainder(e.x, 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(std::remainder(e.z, 360.0f), 0.0f, 1e-3f);
    // Direction 1 is the capsule's y axis, upright; 2 is its z axis, lying along the body's
    // forward.
    EXPECT_EQ(b.capsule->direction(), 1);
    const float top = b.go->transform()->position().y;
    Run(2.0f);
    EXPECT_LT(b.go->transform()->position().y, top - 1.0f) << "gravity is back";
}

TEST_F(FlightTest, SprintFlightLiesTheCapsuleDownAndSlowFlightStandsItUp) {
    Body b = Standing();
    Fly(b, true);
    b.driver->in = Forward();
    b.driver->in.sprint = true;
    Run(0.5f);
    EXPECT_EQ(b.capsule->direction(), 2);
    // A lower bound only, as the body may still be gaining speed after half a second.
    EXPECT_GT(b.rb->velocity().magnitude(), 0.5f * b.motor->SuperFlySprintSpeed);
    b.driver->in.sprint = false;
    Run(0.2f);
    EXPECT_EQ(b.capsule->direction(), 1);
    // The upper bound shows that the extra speed of the sprint is shed, not merely no longer added
    // to.
    EXPECT_LT(b.rb->velocity().magnitude(), b.motor->SuperFlySpeed + 0.5f);
}

TEST_F(FlightTest, FlightInvulnerabilityIsGivenBackExactlyOnce) {
    struct Case {
        const char* name;
        bool onAtStart;
        int switchInFlight;  // -1 off, 0 untouched, 1 on
        bool endByReset;
        bool inFlight;       // expected during flight, after the switch
    };
    const std::vector<Case> cases = {
        {"on for the whole flight", true, 0, false, true},
        {"switched on in flight waits for the next flight", false, 1, false, false},
        {"switched off in flight ends at once", true, -1, false, false},
        {"a reset in flight neither leaks nor doubles the hold", true, 0, true, true},
    };
    for (const Case& k : cases) {
        platform::Engine::Instance().Reset();
        Body b = Standing();
        Player* p = ThePlayer(b);
        p->set_RDCollInvul(true);  // someone else's hold, which flight must leave alone
        // Set before the flight begins, because a flag switched on in flight takes no hold until
        // the next one.
        b.motor->RDCollInvulOnFly = k.onAtStart;
        Fly(b, true);
        Frame();
        ASSERT_TRUE(b.motor->IsSuperFlying) << k.name;
        if (k.switchInFlight != 0) b.motor->SetCollisionInvulStatus(k.switchInFlight > 0);
        // Holds add up, so what is left after this is the flight's own. Switched off in flight: 1
        // + 1 - 1 - 1 = 0, vulnerable. On for the whole flight: 1 + 1 - 1 = 1, still protected.
        p->set_RDCollInvul(false);  // the other hold ends in flight
        EXPECT_EQ(p->RDCollInvul(), k.inFlight) << k.name;
        // This follows the flag and not the hold: switched on in flight, the check is already off
        // though the player is not yet invulnerable.
        EXPECT_EQ(b.motor->NeedCollisionCheckInCurrentState(), !b.motor->RDCollInvulOnFly) << k.name;
        if (k.endByReset) {
            // The player still flies, so the reset's own step takes flight up again.
            b.motor->Reset();
            EXPECT_TRUE(b.motor->IsSuperFlying) << k.name;
            EXPECT_TRUE(p->RDCollInvul()) << k.name;
        }
        Fly(b, false);
        Frame();
        ASSERT_FALSE(b.motor->IsSuperFlying) << k.name;
        // With the other hold gone, one left over here would mean the flight took more than it
        // gave back, for instance a second one at the reset.
        EXPECT_FALSE(p->RDCollInvul()) << k.name;
        // A hold taken after the flight is not eaten by it.
        p->set_RDCollInvul(true);
        // Had the flight given back one hold too many, the count would stand at -1 and this new
        // hold would only bring it to 0.
        EXPECT_TRUE(p->RDCollInvul()) << k.name;
    }
}

TEST_F(FlightTest, AResetEndsSuperFlightWithItsDragCapsuleAndInvulnerability) {
    Body b = Standing();
    Player* p = ThePlayer(b);
    b.motor->RDCollInvulOnFly = true;
    b.motor->RDExpInvulOnFly = true;
    Fly(b, true);
    b.driver->in = Forward();
    b.driver->in.sprint = true;
    // Long enough in sprint for the capsule to lie down, so the reset has something to stand up
    // again.
    Run(0.3f);
    ASSERT_TRUE(b.motor->IsSuperFlying);
    ASSERT_EQ(b.capsule->direction(), 2);
    int stopped = 0;
    b.motor->StopSuperFlyEvent.Add([&] { ++stopped; });
    // The flight item is taken away: the player's state goes back to foot, then the motor resets.
    p->defMoveState = Player::MoveState::Default;
    // The driver is stopped, so what is checked below comes from Reset itself and not from an
    // ordinary step after it.
    b.driver->drive = false;
    b.motor->Reset();
    EXPECT_FALSE(b.motor->IsSuperFlying);
    // Listeners hear of the end exactly once, also when a reset ends the flight.
    EXPECT_EQ(stopped, 1);
    EXPECT_FLOAT_EQ(b.rb->drag(), b.motor->defaultDrag);
    EXPECT_EQ(b.capsule->direction(), 1);
    EXPECT_FALSE(p->RDCollInvul());
    EXPECT_FALSE(p->RDExpInvul());
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
}

TEST_F(FlightTest, TheFlyButtonsToggleAtMostOncePerCooldown) {
    Body b = Standing();
    GameObject* button = GameObject::Create("Fly");
    b.motor->FlyInputs.emplace_back(button);
    // Returns the start of the cooldown: a new time when the buttons were toggled, or the time
    // passed in when the cooldown still runs, as the second call shows.
    const float t0 = b.motor->SwitchButtonsState(b.motor->FlyInputs, -10.0f, 1.0f);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(b.motor->SwitchButtonsState(b.motor->FlyInputs, t0, 1.0f), t0);
    EXPECT_FALSE(button->activeSelf());
    // Hands the time to the motor, whose own steps then wait for the cooldown: 0.5 seconds is too
    // early, 1.1 is past the 1.0.
    b.motor->FlyInputsCDstart = t0;
    Run(0.5f);
    EXPECT_FALSE(button->activeSelf());
    Run(0.6f);
    EXPECT_TRUE(button->activeSelf()) << "shown again once the cooldown ran out";
}

TEST_F(FlightTest, AFastFallFromHeightGlidesForwardAndEndsOnTheGround) {
    Ground();
    // High enough for the fall to reach gliding speed with plenty of height left.
    Body b = Make(Vector3(0, 60, 0));
    b.motor->UseSuperFly = false;  // gliding needs no flight power
    bool glided = false;
    for (int i = 0; i < 200 && !glided; ++i) {
        Frame();
        glided = b.motor->IsGliding();
    }
    ASSERT_TRUE(glided);
    EXPECT_TRUE(b.motor->flyCameraEnabled);
    // One more step, so that the velocity read below was set by a step that began in the glide.
    Frame();
    // Along the body's level forward at the glide speed, still falling.
    auto levelForward = [&] {
        Vector3 f = b.rb->rotation() * Vector3::forward();
        // Flattened before it is normalised, so a body tilted in the glide still gives a direction
        // of full length along the ground.
        f.y = 0.0f;
        return f.normalized();
    };
    Vector3 expected = levelForward() * b.motor->superheroAirSpeed;
    EXPECT_NEAR(b.rb->velocity().x, expected.x, 0.3f);
    EXPECT_NEAR(b.rb->velocity().z, expected.z, 0.3f);
    EXPECT_LT(b.rb->velocity().y, -b.motor->fallToGlideSpeed);
    // The stick adds the fast glide speed per unit of move (0.8 of a full stick when not sprinting).
    b.driver->in = Forward();
    Frame();
    // The base speed goes along the body's facing, taken afresh because he may turn, while the
    // stick's share goes along the world's +z from camMove.
    expected = levelForward() * b.motor->superheroAirSpeed + Vector3(0, 0, 0.8f) * b.motor->superheroFastAirSpeed;
    EXPECT_NEAR(b.rb->velocity().x, expected.x, 0.5f);
    EXPECT_NEAR(b.rb->velocity().z, expected.z, 0.5f);
    EXPECT_GT(Horizontal(b.rb->velocity()), b.motor->superheroAirSpeed + 1.0f);
    for (int i = 0; i < 400 && !b.motor->AnimOnGround; ++i) Frame();
    ASSERT_TRUE(b.motor->AnimOnGround);
    // Landing is noticed first; the glide and its camera flag are checked one step later.
    Frame();
    EXPECT_FALSE(b.motor->IsGliding());
    EXPECT_FALSE(b.motor->flyCameraEnabled);
}

TEST_F(FlightTest, AFastFallCloseToTheGroundDoesNotGlide) {
    Ground();
    Body b = Make(Vector3(0, 4.5f, 0));
    Frame();
    EXPECT_FALSE(b.motor->EnoughHeightForGlide());
    // Given a fast fall at once, so that the lack of height is what has to prevent the glide.
    b.rb->set_velocity(Vector3(0, -20, 0));
    bool glided = false;
    for (int i = 0; i < 30 && !b.motor->AnimOnGround; ++i) {
        Frame();
        // Kept once true, so a glide lasting a single step is caught as well.
        glided = glided || b.motor->IsGliding();
    }
    EXPECT_FALSE(glided);
}

TEST_F(FlightTest, TheFlightCameraFollowsAGlideWithItsParameterSetAndHandsBackOnLanding) {
    Body b;
    camera_test::LoadBuilt("GlideCamera", [&] {
        Ground();
        b = Make(Vector3(0, 60, 0));
        b.go->set_tag("Player");
        CameraRig::Create(b.go->transform());
    });
    CameraManager* manager = CameraManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(b.go, nullptr);
    for (int i = 0; i < 200 && !b.motor->IsGliding(); ++i) Frame();
    ASSERT_TRUE(b.motor->IsGliding());
    CameraMode* mode = manager->GetCurrentCameraMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Type(), Modes::Type::Fly);
    mode->SetCameraConfigMode("Glide");
    EXPECT_EQ(mode->Configuration()->GetCurrentMode(), "Glide");
    Run(1.0f);
    platform::Transform* cam = manager->ViewCamera->transform();
    // The camera has to sit at its set distance from the target after a second of following, with
    // nothing in the way to pull it closer.
    EXPECT_NEAR(Vector3::Distance(cam->position(), mode->cameraTarget), mode->targetDistance, 0.05f);
    EXPECT_LT(Vector3::Distance(mode->cameraTarget, b.go->transform()->position()), 3.0f);
    Vector3 travel = b.rb->velocity();
    travel.y = 0.0f;
    // A negative product means the camera lies on the side the body comes from. The fall was taken
    // out of the travel above, so being higher or lower does not count.
    EXPECT_LT(Vector3::Dot(cam->position() - b.go->transform()->position(), travel), 0.0f) << "behind the glide";
    for (int i = 0; i < 400 && !b.motor->AnimOnGround; ++i) Frame();
    Frame();
    // Compares the objects themselves: the very mode active at the start has to return, not
    // another one of the same type.
    EXPECT_EQ(manager->GetCurrentCameraMode(), manager->ActivateModeOnStart.get()) << "back to the on-foot mode";
    EXPECT_EQ(manager->GetCurrentCameraMode()->Type(), Modes::Type::ThirdPerson);
}

TEST_F(FlightTest, TheWingsFollowTheCharactersFlightAndSprint) {
    Body b = Standing();
    std::string problem;
    GameObject* wingsRig = platform::AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "Wings", &problem);
    ASSERT_NE(wingsRig, nullptr) << problem;
    wingsRig->transform()->set_position(Vector3(10, 0, 0));
    auto* wingsAnimator = wingsRig->GetComponent<platform::Animator>();
    // The wings get the character's own controller, so the Flying and Sprint parameters read below
    // exist on their animator too.
    wingsAnimator->set_runtimeAnimatorController(
        platform::AnimationAssets::LoadController("Animation/Controllers/Character.controller.json", &problem));
    auto* wings = wingsRig->AddComponent<WingsFly>();
    wings->MainAnimator = b.animator;
    wings->WingsAnimator = wingsAnimator;
    Fly(b, true);
    b.driver->in = Forward();
    b.driver->in.sprint = true;
    Run(0.2f);
    EXPECT_TRUE(wingsAnimator->GetBool("Flying"));
    EXPECT_TRUE(wingsAnimator->GetBool("Sprint"));
    Fly(b, false);
    b.driver->in = Idle();
    // A few steps are allowed for the change to pass from the motor to the main animator and from
    // there to the wings.
    Run(0.2f);
    EXPECT_FALSE(wingsAnimator->GetBool("Flying"));
    EXPECT_FALSE(wingsAnimator->GetBool("Sprint"));
}

TEST_F(FlightTest, WingsOnARagdollStayWhereTheyWerePut) {
    GameObject* ragdoll = GameObject::Create("Ragdoll");
    GameObject* w = GameObject::Create("Wings");
    w->transform()->SetParent(ragdoll->transform(), false);
    w->transform()->set_localPosition(Vector3(0, 1.4f, -0.2f));
    w->AddComponent<RagdollWingsHelper>();
    // The first frame lets the helper take note of the local pose it has to keep, so the wings
    // must be in place before it.
    Frame();
    w->transform()->set_localPosition(Vector3(3, 0, 0));
    w->transform()->set_localRotation(Quaternion::Euler(0, 90, 0));
    ragdoll->transform()->set_position(Vector3(5, 0, 5));
    Frame();
    EXPECT_LT(Vector3::Distance(w->transform()->localPosition(), Vector3(0, 1.4f, -0.2f)), 1e-5f);
    EXPECT_LT(Quaternion::Angle(w->transform()->localRotation(), Quaternion::identity()), 1e-3f);
    // The ragdoll moved without turning, so the world position is the plain sum: z is 5 - 0.2 =
    // 4.8. The wings follow their parent while their local pose is held.
    EXPECT_LT(Vector3::Distance(w->transform()->position(), Vector3(5, 1.4f, 4.8f)), 1e-4f);
}

}  // namespace
