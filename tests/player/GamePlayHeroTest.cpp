// The hero in the generated city, through the real engine frame: injected keys walk, jump and
// sprint it with the camera behind, and a death brings it back standing at a respawn point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "camera/CameraManager.h"
#include "camera/DesktopControls.h"
#include "platform/anim/Animator.h"
#include "platform/core/Application.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "player/AnimationController.h"
#include "player/DontGoThroughThings.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/HeroInGamePlay.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

class GamePlayHeroTest : public player_test::HeroInGamePlayTest {
protected:
    void SetUp() override {
        HeroInGamePlayTest::SetUp();
        testing_support::WithoutHelpOffers();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(hero->IsInitialized());
        motor = hero->Motor();
        ASSERT_NE(motor, nullptr);
    }
    // Puts the hero in the right-hand lane of the avenue along x = 0, facing up the avenue, and
    // lets the camera settle behind it. (The scene's own start faces a lamp post a few steps away.)
    void OnTheAvenue() {
        const Vector3 at(-3.0f, 0.05f, 30.0f);
        const float clear = 30.0f;
        ASSERT_FALSE(platform::Physics::SphereCast(platform::Ray(at + Vector3(0, 1.0f, 0), Vector3::forward()), 0.5f, clear,
                                                  ~0, platform::QueryTriggerInteraction::Ignore))
            << "the lane ahead is open";
        hero->rigidbody->set_position(at);
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        Run(1.0f);
        ASSERT_TRUE(motor->AnimOnGround);
    }
    Vector3 At() const { return hero->transform()->position(); }
    // Ground distance covered while `keys` are held for `seconds`, then released.
    float Hold(std::initializer_list<KeyCode> keys, float seconds) {
        const Vector3 start = At();
        for (KeyCode k : keys) InputEvents::KeyDown(k);
        Run(seconds);
        for (KeyCode k : keys) InputEvents::KeyUp(k);
        Vector3 d = At() - start;
        d.y = 0.0f;
        return d.magnitude();
    }
    // How far the view camera stands behind the hero along its facing, and how high above its feet.
    float CameraBehind() const {
        const Vector3 cam = CameraManager::Instance()->ViewCamera->transform()->position();
        return -Vector3::Dot(cam - At(), hero->transform()->forward());
    }
    float CameraAbove() const { return CameraManager::Instance()->ViewCamera->transform()->position().y - At().y; }

    Game::Character::CharacterController::AnimationController* motor = nullptr;
};

TEST_F(GamePlayHeroTest, SpaceLiftsTheHeroOffTheStreetAndItLandsAgain) {
    OnTheAvenue();
    const float ground = At().y;
    float highest = ground;
    bool leftGround = false;
    InputEvents::KeyDown(KeyCode::Space);
    for (int i = 0; i < 5; ++i) {
        Frame();
        highest = std::max(highest, At().y);
    }
    InputEvents::KeyUp(KeyCode::Space);
    for (int i = 0; i < 150; ++i) {
        Frame();
        highest = std::max(highest, At().y);
        leftGround = leftGround || !motor->AnimOnGround;
    }
    EXPECT_TRUE(leftGround);
    EXPECT_GT(highest - ground, 0.3f);
    EXPECT_TRUE(motor->AnimOnGround);
    EXPECT_NEAR(At().y, ground, 0.15f);
    EXPECT_FALSE(hero->Dead);
    EXPECT_EQ(hero->CurrentRagdoll(), nullptr) << "a plain jump does not knock the hero down";
    EXPECT_FLOAT_EQ(hero->Health.Current, hero->Health.Max) << "nor hurt it";
}

TEST_F(GamePlayHeroTest, ShiftWithForwardOutrunsTheWalkWithTheCameraBehind) {
    OnTheAvenue();
    const float walked = Hold({KeyCode::W}, 2.0f);
    EXPECT_GT(walked, 2.0f);
    EXPECT_GT(CameraBehind(), 1.0f);
    Run(1.0f);  // stand still again, stamina refilling
    const float staminaBefore = hero->stats.stamina.Current;
    InputEvents::KeyDown(KeyCode::W);
    InputEvents::KeyDown(KeyCode::LeftShift);
    Run(0.5f);
    EXPECT_TRUE(hero->IsSprinting());
    const float sprinted = Hold({KeyCode::W, KeyCode::LeftShift}, 2.0f);
    EXPECT_GT(sprinted, walked * 1.25f) << "walked " << walked << ", sprinted " << sprinted;
    EXPECT_LT(hero->stats.stamina.Current, staminaBefore) << "sprinting spends stamina";
    EXPECT_GT(CameraBehind(), 1.0f);
    EXPECT_GT(CameraAbove(), 1.2f) << "the camera looks at the hero's upper body, not its feet";
}

// A desktop player turns the view with the mouse: a hundred pixels of travel is a fair part of a
// turn, not several turns (the cameras were tuned for the look pad's small values).
TEST_F(GamePlayHeroTest, AHundredPixelsOfMouseTravelTurnTheViewByTensOfDegrees) {
    OnTheAvenue();
    auto yaw = [] {
        const Vector3 f = CameraManager::Instance()->ViewCamera->transform()->forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    };
    // Summed frame by frame, so several whole turns cannot pass for a small one.
    float turned = 0.0f, last = yaw();
    for (int i = 0; i < 15; ++i) {
        if (i < 10) InputEvents::MouseDelta(platform::Vector2(10.0f, 0.0f));
        Frame();
        turned += std::remainder(yaw() - last, 360.0f);
        last = yaw();
    }
    EXPECT_GT(std::fabs(turned), 5.0f);
    EXPECT_LT(std::fabs(turned), 60.0f);
}

TEST_F(GamePlayHeroTest, AKilledHeroStandsAgainAtTheHospitalWithFullHealth) {
    PlayerDieManager* screen = PlayerDieManager::Instance();
    ASSERT_NE(screen, nullptr);
    GameObject* hospital = GameObject::Find("HospitalRessurectPoint");
    ASSERT_NE(hospital, nullptr);
    ASSERT_EQ(screen->HospitalRessurectPoint.get(), hospital);
    const Vector3 point = hospital->transform()->position();
    ASSERT_GT(Vector3::Distance(At(), point), 20.0f) << "the hero starts away from the hospital";

    hero->OnHit(DamageType::Collision, nullptr, 100000.0f, At(), Vector3::up(), 0.0f);
    ASSERT_TRUE(hero->Dead);
    EXPECT_TRUE(screen->deadEventTriggered) << "the death starts the death screen";
    ASSERT_NE(hero->CurrentRagdoll(), nullptr) << "the body lies down";

    int frames = 0;
    while (hero->Dead && frames++ < 1000) Frame();
    ASSERT_FALSE(hero->Dead);
    while (screen->deadEventTriggered && frames++ < 2000) Frame();
    EXPECT_FALSE(screen->deadEventTriggered);
    Run(1.0f);

    EXPECT_FALSE(hero->Dead);
    EXPECT_FLOAT_EQ(hero->Health.Current, hero->Health.Max);
    EXPECT_EQ(hero->CurrentRagdoll(), nullptr);
    EXPECT_TRUE(hero->gameObject()->activeInHierarchy());
    EXPECT_LT(std::hypot(At().x - point.x, At().z - point.z), 1.0f);
    EXPECT_NEAR(At().y, point.y, 0.5f) << "the hero stands on the sidewalk, not under it";
    EXPECT_TRUE(motor->AnimOnGround);
    EXPECT_EQ(CameraManager::Instance()->CameraTarget.get(), hero->transform());
    EXPECT_LT(Vector3::Distance(CameraManager::Instance()->ViewCamera->transform()->position(), At()), 15.0f)
        << "the camera followed the hero to the hospital";

    // It walks off on its own feet.
    EXPECT_GT(Hold({KeyCode::W}, 1.0f), 0.5f);
}

// The same death in a window, through the game's own camera: the death screen covers the city,
// and after the respawn the hero is seen again in front of the camera. The frames are saved.
class GamePlayHeroWindowTest : public GamePlayHeroTest {
protected:
    void SetUp() override {
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(320, 240));
        GamePlayHeroTest::SetUp();
        outDir = testing_support::TestOutputDir("GamePlayHero");
    }
    void TearDown() override {
        if (!platform::Window::IsOpen()) return;  // skipped before the engine started
        platform::Window::Close();
        GamePlayHeroTest::TearDown();
    }
    std::vector<std::uint8_t> Shot(const std::string& name, int& w, int& h) {
        Frame(0.001f);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(platform::Window::ReadFrame(w, h, rgba));
        EXPECT_TRUE(platform::WritePng((outDir / (name + ".png")).string(), w, h, rgba));
        return rgba;
    }
    static double MeanBrightness(const std::vector<std::uint8_t>& rgba) {
        double sum = 0.0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
        return rgba.empty() ? 0.0 : sum / static_cast<double>(rgba.size() / 4);
    }
    std::filesystem::path outDir;
};

TEST_F(GamePlayHeroWindowTest, TheDeathScreenCoversTheCityAndTheRespawnedHeroIsSeenAgain) {
    PlayerDieManager* screen = PlayerDieManager::Instance();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->Links.BlackScreen);
    auto cover = [screen] { return screen->Links.BlackScreen->color().a; };
    int w = 0, h = 0;
    const double alive = MeanBrightness(Shot("alive", w, h));
    hero->OnHit(DamageType::Bullet, nullptr, 100000.0f, At(), Vector3::up(), 0.0f);
    ASSERT_TRUE(hero->Dead);
    for (int i = 0; i < 60 && cover() < screen->BlackScreenLevel; ++i) Frame();
    const double dark = MeanBrightness(Shot("dead", w, h));
    EXPECT_LT(dark, alive * 0.5) << "the black cover is drawn over the city";

    int frames = 0;
    while ((hero->Dead || screen->deadEventTriggered || cover() > 0.0f) && frames++ < 2000) Frame();
    ASSERT_FALSE(hero->Dead);
    Run(1.0f);
    platform::Camera* cam = CameraManager::Instance()->ViewCamera.get();
    ASSERT_NE(cam, nullptr);
    platform::Transform* chest = motor->MainAnimator ? motor->MainAnimator->GetBoneTransform(platform::HumanBone::Chest) : nullptr;
    ASSERT_NE(chest, nullptr);
    const auto seen = testing_support::CompareWithHidden(*cam, *hero->gameObject(), *chest, [this] { Frame(0.001f); },
                                                         outDir / "respawned.png");
    ASSERT_TRUE(seen.onScreen) << "the chest is on screen";
    EXPECT_GT(seen.change, 30) << "the hero is drawn where its chest is";
}


// Held in the third-person view: the rifle and the launcher, aimed or carried, are drawn where
// the camera sees them, not hidden behind the hero's back. Each gun's frame is compared with the
// same frame drawn without the gun; the frames are saved.
TEST_F(GamePlayHeroWindowTest, TheRifleAndTheLauncherAreSeenInTheHerosHandsAimedOrCarried) {
    ASSERT_NO_FATAL_FAILURE(OnTheAvenue());
    testing_support::ClearPeopleNear(At(), 30.0f);
    WeaponController* weapons = hero->WeaponController();
    ASSERT_NE(weapons, nullptr);
    platform::Camera* cam = CameraManager::Instance()->ViewCamera.get();
    ASSERT_NE(cam, nullptr);
    struct Case {
        int slot;
        const char* name;
    };
    for (const Case& c : {Case{3, "Rifle"}, Case{4, "Launcher"}}) {
        weapons->ChooseSlot(c.slot);
        Run(0.5f);
        Weapon* gun = weapons->CurrentWeapon();
        ASSERT_NE(gun, nullptr);
        ASSERT_EQ(gun->gameObject()->name().rfind(c.name, 0), 0u) << gun->gameObject()->name();
        for (bool aimed : {false, true}) {
            if (aimed) InputEvents::MouseButtonDown(1);
            Run(1.0f);
            const std::string shot = std::string(c.name) + (aimed ? "-aimed" : "-carried");
            const int seen = testing_support::PixelsChangedByHiding(*gun->gameObject(), [this] { Frame(0.001f); }, outDir / (shot + ".png"));
            if (aimed) InputEvents::MouseButtonUp(1);
            EXPECT_GT(seen, 60) << shot << ": the gun is drawn in the view";
        }
    }
}

}  // namespace
