// The throw powers on a generated player body standing in a small scene, stepped by hand: how long
// each runs, how its cooldown counts down on its button, and that a paused game freezes both.
#include <string>
#include <vector>

#include "frontend/UIGame.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"
#include "weapons/Projectile.h"

using namespace motor_scene;
using platform::GameObject;
using platform::Time;
using platform::Vector3;

namespace {

struct PlayerBody : motor_scene::Body {
    ::Player* player = nullptr;
};

class ThrowPowersTest : public player_test::PlayerTest {
protected:
    using Body = PlayerBody;
    // Ground comes first, then the body, then half a second for it to settle, so a test starts
    // with the motor reporting that it stands. That half second already counts toward the motor's
    // first cooldown tick.
    Body Standing() {
        Ground();
        std::string problem;
        Body b{MakeBody(Vector3(0, 0, 0), true, &problem)};
        EXPECT_NE(b.go, nullptr) << problem;
        b.player = b.go->GetComponent<::Player>();
        Run(0.5f);
        EXPECT_TRUE(b.motor->AnimOnGround);
        return b;
    }
    // Presses one power's button for two physics steps: the motor's own step reads the record
    // the last Move left.
    static void Press(Body& b, bool Motor::Input::*button) {
        // The button is set in the driver's record, not in the motor's, so a press takes the same
        // way as any driven input. The two steps cost 0.04 s of game time, which counts toward the
        // durations measured below.
        b.driver->in.*button = true;
        platform::Engine::Instance().StepFrame(0.02f);
        platform::Engine::Instance().StepFrame(0.02f);
        b.driver->in.*button = false;
    }
    // A template with a marker name, so the copies it makes can be found.
    static GameObject* Effect(const char* name) {
        GameObject* t = GameObject::CreateTemplate(name);
        return t;
    }
};

// Member pointers let one loop body check three powers: b.motor->*c.ready reads isNetReady for the
// net and isBallonReady for the balloon. The button points into Motor::Input, the rest into Motor
// itself.
struct ThrowCase {
    const char* name;
    bool Motor::Input::*button;
    bool Motor::*running;
    bool Motor::*ready;
    float Motor::*cooldown;
};

const std::vector<ThrowCase>& Throws() {
    static const std::vector<ThrowCase> cases = {
        {"net", &Motor::Input::webthrow, &Motor::isWebthrow, &Motor::isNetReady, &Motor::netTime},
        {"balloon", &Motor::Input::ballonthrow, &Motor::isBallonthrow, &Motor::isBallonReady, &Motor::ballonTime},
        {"bubble", &Motor::Input::bubblethrow, &Motor::isBubblethrow, &Motor::isBubbleReady, &Motor::bubbleTime},
    };
    return cases;
}

TEST_F(ThrowPowersTest, EachThrowRunsOneAndAHalfSecondsAndCoolsDownThirtyWithPausedTimeFrozen) {
    for (const ThrowCase& c : Throws()) {
        // The fixture is set up once per test, not once per case, so the scene has to be cleared
        // here before another body is put at the origin.
        platform::Engine::Instance().Reset();
        Body b = Standing();
        // The first tick, a second after the motor woke, makes every throw ready.
        Run(1.0f);
        ASSERT_TRUE(b.motor->*c.ready) << c.name;
        Press(b, c.button);
        EXPECT_TRUE(b.motor->*c.running) << c.name;
        EXPECT_FALSE(b.motor->*c.ready) << c.name;
        EXPECT_EQ(b.motor->*c.cooldown, 30.0f) << c.name;
        // A pause holds both the running throw and its countdown.
        Time::set_timeScale(0.0f);
        // Five seconds is longer than the whole throw and would cost about five ticks, so a timer
        // that ignored the time scale would fail one of the two checks below.
        Run(5.0f);
        EXPECT_TRUE(b.motor->*c.running) << c.name;
        EXPECT_EQ(b.motor->*c.cooldown, 30.0f) << c.name;
        Time::set_timeScale(1.0f);
        // With the 0.04 s press this makes 1.44 s of game time, just short of the 1.5 s end; the
        // next 0.2 s brings it to 1.64 s, just past it.
        Run(1.4f);
        EXPECT_TRUE(b.motor->*c.running) << c.name;
        Run(0.2f);
        EXPECT_FALSE(b.motor->*c.running) << c.name;
        // 30 decrements, then the ready tick: 31 ticks after the throw.
        Run(28.0f);
        EXPECT_FALSE(b.motor->*c.ready) << c.name;
        EXPECT_GT(b.motor->*c.cooldown, 0.0f) << c.name;
        // Press, 1.4, 0.2 and 28 add up to 29.64 s, still cooling down; these two seconds make
        // 31.64 s. The checks before and after therefore stand on either side of the ready tick.
        Run(2.0f);
        EXPECT_TRUE(b.motor->*c.ready) << c.name;
        EXPECT_EQ(b.motor->*c.cooldown, 0.0f) << c.name;
    }
}

TEST_F(ThrowPowersTest, TheLaserAndTheFlameRunFourAndAHalfSecondsWithPausedTimeFrozen) {
    struct Case {
        const char* name;
        bool Motor::Input::*button;
        bool Motor::*running;
        int index;
    };
    const std::vector<Case> cases = {{"laser", &Motor::Input::laser, &Motor::isLaser, 0}, {"flame", &Motor::Input::flame, &Motor::isFlame, 1}};
    for (const Case& c : cases) {
        platform::Engine::Instance().Reset();
        Body b = Standing();
        GameObject* hand = GameObject::Create("Hand");
        hand->transform()->SetParent(b.go->transform(), false);
        hand->transform()->set_localPosition(Vector3(0.3f, 1.4f, 0.2f));
        // The lists run in parallel, laser first and flame second. Both spawn points and both
        // parents are the same hand, so one set of checks fits either case.
        b.motor->Effects = {Effect("Laser beam"), Effect("Flame breath")};
        b.motor->SpawnPoints = {hand->transform(), hand->transform()};
        b.motor->Parents = {hand->transform(), hand->transform()};
        Press(b, c.button);
        ASSERT_TRUE(b.motor->*c.running) << c.name;
        GameObject* made = b.motor->particle.get();
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(made->transform()->parent(), hand->transform()) << c.name;
        EXPECT_LT(Vector3::Distance(made->transform()->position(), hand->transform()->position()), 1e-4f) << c.name;
        Time::set_timeScale(0.0f);
        Run(10.0f);
        EXPECT_TRUE(b.motor->*c.running) << c.name;
        EXPECT_TRUE(b.motor->particle) << c.name;
        Time::set_timeScale(1.0f);
        // The press plus 4.3 s is 4.34 s, before the 4.5 s end, and 0.3 s more makes 4.64 s. The
        // ten paused seconds must add nothing.
        Run(4.3f);
        EXPECT_TRUE(b.motor->*c.running) << c.name;
        Run(0.3f);
        EXPECT_FALSE(b.motor->*c.running) << c.name;
        EXPECT_FALSE(b.motor->particle) << c.name;
    }
}

TEST_F(ThrowPowersTest, TheLaserMayStartDuringABubbleThrowButTheFlameMayNot) {
    Body b = Standing();
    Run(1.0f);
    // Each press takes 0.04 s, so all four in this test fit into 0.16 s and the 1.5 s bubble throw
    // is still running when the flame and the laser are tried.
    Press(b, &Motor::Input::bubblethrow);
    ASSERT_TRUE(b.motor->isBubblethrow);
    Press(b, &Motor::Input::flame);
    EXPECT_FALSE(b.motor->isFlame);
    Press(b, &Motor::Input::laser);
    EXPECT_TRUE(b.motor->isLaser);
    // A running laser blocks every throw.
    Press(b, &Motor::Input::webthrow);
    EXPECT_FALSE(b.motor->isWebthrow);
    // A refused press must not cost the cooldown, so the net stays ready.
    EXPECT_TRUE(b.motor->isNetReady);
}

TEST_F(ThrowPowersTest, PowersStartOnlyFromACalmStanceOnTheGround) {
    struct Case {
        const char* name;
        bool wall, shooting, rope, airborne;
    };
    const std::vector<Case> cases = {
        {"a wall sensed", true, false, false, false},
        {"shooting", false, true, false, false},
        {"the rope active", false, false, true, false},
        {"off the ground", false, false, false, true},
    };
    for (const Case& c : cases) {
        platform::Engine::Instance().Reset();
        Body b = Standing();
        Run(1.0f);
        // Each case breaks one condition and leaves the others calm. The flags are set by hand and
        // ThrowPowersInput is called directly with no frame in between, so the motor's own sensing
        // cannot overwrite them first.
        b.motor->hasWall = c.wall;
        b.player->isShooting = c.shooting;
        b.motor->ropeIsActive = c.rope;
        if (c.airborne) {
            b.driver->drive = false;
            b.motor->AnimOnGround = false;
        }
        b.motor->input.laser = b.motor->input.webthrow = true;
        b.motor->ThrowPowersInput();
        EXPECT_FALSE(b.motor->isLaser) << c.name;
        EXPECT_FALSE(b.motor->isWebthrow) << c.name;
        EXPECT_TRUE(b.motor->isNetReady) << c.name;
    }
}

TEST_F(ThrowPowersTest, FiringAGunPutsOutTheLaserAtTheNextStep) {
    Body b = Standing();
    b.motor->Effects = {Effect("Laser beam")};
    Press(b, &Motor::Input::laser);
    ASSERT_TRUE(b.motor->isLaser);
    ASSERT_TRUE(b.motor->particle);
    b.player->isShooting = true;
    Frame();
    Frame();
    EXPECT_FALSE(b.motor->particle);
    EXPECT_FALSE(b.motor->isLaser);
}

// A laser put out by a shot leaves its end call pending; a new laser started meanwhile loses its
// power at that call, and its beam must not stay on screen without it.
TEST_F(ThrowPowersTest, ABeamIsSeenOnlyWhileItsPowerRuns) {
    // The first laser's end call is due 4.5 s after its start. The second laser starts a little
    // over a second later, so that call comes about 3.4 s into its run, before its own time is up.
    Body b = Standing();
    b.motor->Effects = {Effect("Laser beam")};
    Press(b, &Motor::Input::laser);
    ASSERT_TRUE(b.motor->isLaser);
    b.player->isShooting = true;
    Frame();
    Frame();
    ASSERT_FALSE(b.motor->isLaser);
    // Cleared before the next press, because a shooting player cannot start a power.
    b.player->isShooting = false;
    Run(1.0f);
    Press(b, &Motor::Input::laser);
    ASSERT_TRUE(b.motor->isLaser);
    // A separate handle follows this one beam: motor->particle could be emptied while the object
    // itself was still in the scene.
    platform::Ref<GameObject> second(b.motor->particle.get());
    ASSERT_TRUE(second);
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
        Frame();
        ended = !b.motor->isLaser;
    }
    ASSERT_TRUE(ended);
    EXPECT_FALSE(second) << "the beam goes with its power";
}

TEST_F(ThrowPowersTest, EnablingTheMotorAgainKeepsOneCooldownTick) {
    Body b = Standing();
    Run(1.0f);
    Press(b, &Motor::Input::webthrow);
    ASSERT_EQ(b.motor->netTime, 30.0f);
    // Each round keeps the motor enabled for 1.2 s, longer than one tick, so a second countdown
    // started by enabling would show. Over 3.6 s a single one takes 3 or 4 off 30, leaving 27 or
    // 26; a doubled one would go lower.
    for (int i = 0; i < 3; ++i) {
        b.motor->set_enabled(false);
        Frame();
        b.motor->set_enabled(true);
        Run(1.2f);
    }
    EXPECT_TRUE(b.motor->CooldownTicking());
    // About 3.6 s passed: one tick a second, not two.
    EXPECT_GE(b.motor->netTime, 26.0f);
    EXPECT_LE(b.motor->netTime, 27.0f);
}

TEST_F(ThrowPowersTest, TheCountdownShowsOnTheButtonAndReadyInGreen) {
    GameObject* ui = GameObject::Create("UI");
    auto* screen = ui->AddComponent<Game::UI::UIGame>();
    GameObject* holder = GameObject::Create("NetButton");
    auto* button = holder->AddComponent<platform::Button>();
    GameObject* label = GameObject::Create("NetTimer");
    label->transform()->SetParent(holder->transform(), false);
    auto* text = label->AddComponent<platform::Text>();
    screen->netTimerText = text;
    Body b = Standing();
    const platform::Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    b.motor->color = grey;
    Run(1.0f);
    EXPECT_EQ(text->text(), "Ready");
    EXPECT_EQ(text->color(), platform::Color(0, 1, 0, 1));
    EXPECT_TRUE(button->interactable());
    Press(b, &Motor::Input::webthrow);
    Run(1.0f);
    EXPECT_EQ(text->text(), "0:29");
    EXPECT_EQ(text->color(), grey);
    EXPECT_FALSE(button->interactable());
}

TEST_F(ThrowPowersTest, TheCountdownTextIsMinutesAndSecondsWithoutLeadingZeros) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Seconds are rounded before they are split, so 59.6 becomes 60 and then "1:0", not "0:60".
    // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const std::vector<Case> cases = {{29.0f, "0:29"}, {5.0f, "0:5"}, {0.0f, "0:0"}, {90.0f, "1:30"}, {2.5f, "0:2"}, {3.5f, "0:4"}, {59.6f, "1:0"}};
    for (const Case& c : cases) EXPECT_EQ(Motor::CooldownText(c.seconds), c.text) << c.seconds;
}

TEST_F(ThrowPowersTest, TheThrowEventMakesTheObjectAtItsSpawnPointWithTheCameraTurn) {
    Body b = Standing();
    Run(1.0f);
    GameObject* hand = GameObject::Create("Hand");
    hand->transform()->set_position(Vector3(0.3f, 1.4f, 0.5f));
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->set_rotation(platform::Quaternion::Euler(10, 30, 0));
    b.motor->cameraTransform = cam->transform();
    // Slots 0 and 1 are those of the laser and the flame and stay null here. Net, balloon and
    // bubble follow at 2, 3 and 4, so this throw has to pick slot 3.
    b.motor->Effects = {nullptr, nullptr, Effect("Net"), Effect("Balloon"), Effect("Bubble")};
    b.motor->SpawnPoints = {nullptr, nullptr, hand->transform(), hand->transform(), hand->transform()};
    Press(b, &Motor::Input::ballonthrow);
    ASSERT_TRUE(b.motor->isBallonthrow);
    b.motor->WebSpawn();
    GameObject* made = b.motor->particle.get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name().rfind("Balloon", 0), 0u);
    EXPECT_EQ(made->transform()->parent(), nullptr);
    EXPECT_LT(Vector3::Distance(made->transform()->position(), hand->transform()->position()), 1e-4f);
    // For unit quaternions a dot product near 1 means the same turn; 0.9999 leaves room for about
    // 1.6 degrees.
    EXPECT_GT(platform::Quaternion::Dot(made->transform()->rotation(), cam->transform()->rotation()), 0.9999f);
}

}  // namespace

namespace {

TEST_F(ThrowPowersTest, AThrowHomesOnTheFirstModelWithinThirtyUnitsElseFliesWithoutATarget) {
    platform::Tags::Add("Model");
    struct Case {
        const char* name;
        float distance;
        const char* tag;
        bool targeted;
    };
    // Only the first case has both the tag and the range. The second fails on distance, 40 against
    // 30, and the third puts an object without the tag at the same 12 units.
    const std::vector<Case> cases = {
        {"a model in reach", 12.0f, "Model", true},
        {"a model out of reach", 40.0f, "Model", false},
        {"no model tag", 12.0f, "Untagged", false},
    };
    for (const Case& c : cases) {
        platform::Engine::Instance().Reset();
        Body b = Standing();
        Run(1.0f);
        GameObject* hand = GameObject::Create("Hand");
        hand->transform()->set_position(Vector3(0.3f, 1.4f, 0.5f));
        GameObject* net = Effect("Net");
        // Added to the template, so that the copy made by WebSpawn brings the component along.
        net->AddComponent<PowerGuidedMove>();
        b.motor->Effects = {nullptr, nullptr, net};
        b.motor->SpawnPoints = {nullptr, nullptr, hand->transform()};
        b.motor->overlapSpherePoint = b.go->transform();
        GameObject* model = GameObject::Create("Pedestrian");
        model->set_tag(c.tag);
        model->transform()->set_position(Vector3(0, 1, c.distance));
        model->AddComponent<platform::BoxCollider>();
        Frame();
        Press(b, &Motor::Input::webthrow);
        ASSERT_TRUE(b.motor->isWebthrow) << c.name;
        b.motor->WebSpawn();
        ASSERT_TRUE(b.motor->particle) << c.name;
        auto* guided = b.motor->particle->GetComponent<PowerGuidedMove>();
        ASSERT_NE(guided, nullptr) << c.name;
        EXPECT_EQ(guided->spawnPoint.get(), hand->transform()) << c.name;
        // Finding no model is not a failure: the net is still made and knows its spawn point, and
        // just the target stays null.
        EXPECT_EQ(guided->target.get(), c.targeted ? model->transform() : nullptr) << c.name;
    }
}

}  // namespace
