// The hero's powers in the generated city, reached from the desktop keys and the mouse: the body
// is the player template the game places, driven through the real input path and engine frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "camera/CameraManager.h"
#include "camera/Config.h"
#include "camera/DesktopControls.h"
#include "foundation/PseudoDynamicObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/SuperKick.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Vector2;
using platform::Vector3;
using Motor = Game::Character::CharacterController::AnimationController;
using Game::Character::CharacterController::AnimState;

namespace {

constexpr float kDeg = 57.29578f;

float Flat(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class PowersInGameTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        // Past the motor's first cooldown tick, so the throws are ready.
        Run(1.5f);
        // A passer-by crossing the aim (the rope, the throws) would take it.
        testing_support::ClearPedestrians();
        hero = PlayerInteractionsManager::Player();
        ASSERT_NE(hero, nullptr);
        motor = hero->GetComponent<Motor>();
        body = hero->GetComponent<platform::Rigidbody>();
        cameras = CameraManager::Instance();
        ASSERT_NE(motor, nullptr);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(cameras, nullptr);
        ASSERT_NE(cameras->ViewCamera.get(), nullptr);
        ASSERT_TRUE(motor->AnimOnGround);
    }
    void TearDown() override {
        InputEvents::Reset();
        PlayerTest::TearDown();
    }
    platform::Transform* Cam() const { return cameras->ViewCamera->transform(); }
    Vector3 At() const { return hero->transform()->position(); }
    // A short press: long enough for the physics step to read it.
    void Tap(KeyCode key) {
        InputEvents::KeyDown(key);
        Run(0.06f);
        InputEvents::KeyUp(key);
        Frame();
    }
    // Moves the mouse, as a player does, until the view looks along `dir`; with `frames` set, keeps
    // the view there for that many frames (the camera drifts back behind a moving body).
    bool Look(const Vector3& dir, int frames = 0) {
        const Vector3 want = dir.normalized();
        for (int i = 0; i < (frames ? frames : 400); ++i) {
            const Vector3 f = Cam()->forward();
            const float yaw = std::atan2(want.x, want.z) - std::atan2(f.x, f.z);
            const float yawErr = std::remainder(yaw, 6.2831853f) * kDeg;
            const float pitchErr = (std::asin(std::clamp(want.y, -1.0f, 1.0f)) - std::asin(std::clamp(f.y, -1.0f, 1.0f))) * kDeg;
            if (!frames && std::fabs(yawErr) < 0.5f && std::fabs(pitchErr) < 0.5f) return true;
            InputEvents::MouseDelta(Vector2(std::clamp(yawErr * 0.01f, -0.3f, 0.3f), std::clamp(pitchErr * 0.015f, -0.3f, 0.3f)) /
                                    DesktopControls::kMouseLookScale);
            Frame();
        }
        return frames != 0;
    }
    // The nearest climbable city wall along a level direction from the hero's chest.
    bool WallAlong(const Vector3& dir, float height, platform::RaycastHit& hit) const {
        return platform::Physics::Raycast(At() + Vector3(0, height, 0), dir, hit, 100.0f, motor->WallsLayerMask,
                                          platform::QueryTriggerInteraction::Ignore) &&
               motor->IsClimbAngle(hit.normal());
    }
    // A street direction with a wall `min` to `max` units away, or zero.
    Vector3 DirectionToAWall(float min, float max, platform::RaycastHit& hit) const {
        for (const Vector3& d : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)})
            if (WallAlong(d, 1.5f, hit) && hit.distance() >= min && hit.distance() <= max) return d;
        return Vector3::zero();
    }
    Modes::Type ModeType() const { return cameras->GetCurrentCameraMode() ? cameras->GetCurrentCameraMode()->Type() : Modes::Type::None; }
    Player* hero = nullptr;
    Motor* motor = nullptr;
    platform::Rigidbody* body = nullptr;
    CameraManager* cameras = nullptr;
};

// V takes off, the view and W steer the flight, Shift speeds it up, V again ends it; the fall
// from there glides ahead under the flight camera, which follows until the landing.
TEST_F(PowersInGameTest, TheFlyKeyTogglesFlightAndAFallFromTheSkyGlides) {
    ASSERT_TRUE(Look(Vector3(0, std::sin(25.0f / kDeg), std::cos(25.0f / kDeg))));
    Tap(KeyCode::V);
    EXPECT_TRUE(motor->IsSuperFlying);
    EXPECT_EQ(hero->defMoveState, Player::MoveState::Fly);
    Run(0.2f);
    EXPECT_EQ(motor->CurAnimState(), AnimState::Fly);
    EXPECT_FALSE(body->useGravity());
    ASSERT_EQ(ModeType(), Modes::Type::ThirdPerson);
    EXPECT_EQ(cameras->GetCurrentCameraMode()->Configuration()->GetCurrentMode(), "SuperFly") << "the camera's flight set";

    const Vector3 start = At();
    const Vector3 up25(0, std::sin(35.0f / kDeg), std::cos(35.0f / kDeg));
    InputEvents::KeyDown(KeyCode::W);
    Look(up25, 200);
    const Vector3 climbed = At() - start;
    EXPECT_GT(climbed.y, 15.0f) << "flies up along the view";
    EXPECT_GT(climbed.z, 20.0f);
    const float slow = body->velocity().magnitude();
    // The keys give the stick's 0.8.
    EXPECT_NEAR(slow, 0.8f * motor->SuperFlySpeed, 1.0f);
    InputEvents::KeyDown(KeyCode::LeftShift);
    Look(up25, 60);
    const float fast = body->velocity().magnitude();
    EXPECT_GT(fast, slow * 1.8f) << "sprint flight";
    InputEvents::KeyUp(KeyCode::LeftShift);
    InputEvents::KeyUp(KeyCode::W);
    Run(0.5f);
    const float height = At().y;
    ASSERT_GT(height, 35.0f);

    // A second press lands the flight: gravity takes over and the fall turns into a glide.
    Tap(KeyCode::V);
    EXPECT_FALSE(motor->IsSuperFlying);
    EXPECT_EQ(hero->defMoveState, Player::MoveState::Default);
    bool glided = false;
    for (int i = 0; i < 150 && !glided; ++i) {
        Frame();
        glided = motor->IsGliding();
    }
    ASSERT_TRUE(glided);
    EXPECT_TRUE(body->useGravity());
    ASSERT_EQ(ModeType(), Modes::Type::Fly);
    CameraMode* fly = cameras->GetCurrentCameraMode();
    ASSERT_NE(fly->Configuration(), nullptr);
    EXPECT_EQ(fly->Configuration()->GetCurrentMode(), "Default");
    // Past the camera's hand-over blend.
    Run(1.2f);
    ASSERT_TRUE(motor->IsGliding());
    EXPECT_NEAR(Flat(body->velocity()), motor->superheroAirSpeed, 1.0f) << "glides ahead at the glide speed";
    EXPECT_LT(body->velocity().y, -5.0f) << "still falling";
    // The flight camera keeps its distance behind the glide.
    EXPECT_NEAR(Vector3::Distance(Cam()->position(), fly->cameraTarget), fly->targetDistance, 0.5f);
    EXPECT_LT(Vector3::Distance(fly->cameraTarget, At()), 3.0f);
    Vector3 travel = body->velocity();
    travel.y = 0.0f;
    EXPECT_LT(Vector3::Dot(Cam()->position() - At(), travel), 0.0f) << "behind the glide";
    for (int i = 0; i < 400 && motor->IsGliding(); ++i) Frame();
    EXPECT_FALSE(motor->IsGliding());
    EXPECT_LT(At().y, 1.0f) << "the glide ends at the ground";
}

// In flight the view is set once with the mouse and W climbs along it: the camera swings in
// behind the hero but keeps the pitch, so the climb goes on with the mouse left alone.
TEST_F(PowersInGameTest, AFlightClimbsAlongTheViewWithTheMouseLeftAlone) {
    Tap(KeyCode::V);
    ASSERT_TRUE(motor->IsSuperFlying);
    Run(0.3f);
    const Vector3 up30(0, std::sin(30.0f / kDeg), std::cos(30.0f / kDeg));
    ASSERT_TRUE(Look(up30));
    const Vector3 start = At();
    InputEvents::KeyDown(KeyCode::W);
    Run(1.5f);
    const float early = At().y - start.y;
    Run(2.5f);
    InputEvents::KeyUp(KeyCode::W);
    const float pitch = std::asin(std::clamp(Cam()->forward().y, -1.0f, 1.0f)) * kDeg;
    EXPECT_NEAR(pitch, 30.0f, 5.0f) << "the view keeps its pitch after the automatic return";
    // 0.8 of the flight speed along a 30 degree climb.
    const float late = At().y - start.y - early;
    EXPECT_GT(late, 2.5f * 0.8f * motor->SuperFlySpeed * 0.5f * 0.7f) << "still climbing seconds after the mouse stopped";
}

// Aimed with the mouse at a wall across the street, Q shoots the rope: the line shoots out, the
// flight camera takes over, and the body flies to the wall and clings to it.
TEST_F(PowersInGameTest, TheRopeKeyFliesTheHeroToTheWallItIsAimedAt) {
    platform::RaycastHit low;
    const Vector3 dir = DirectionToAWall(10.0f, 60.0f, low);
    ASSERT_GT(dir.sqrMagnitude(), 0.5f) << "a wall across the street";
    platform::RaycastHit high;
    ASSERT_TRUE(WallAlong(dir, 8.0f, high));
    ASSERT_NEAR(high.distance(), low.distance(), 0.5f) << "a plain face";
    const Vector3 aimAt = high.point();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Look(aimAt - Cam()->position()));
    platform::RaycastHit seen;
    ASSERT_TRUE(platform::Physics::Raycast(Cam()->position(), Cam()->forward(), seen, 200.0f, motor->WallsLayerMask));
    ASSERT_LT(Vector3::Distance(seen.point(), aimAt), 1.0f) << "the view is on the wall";

    Tap(KeyCode::Q);
    EXPECT_TRUE(motor->RopeIsActive());
    EXPECT_EQ(motor->ropeState, Motor::RopeShootState::FlyStarting);
    ASSERT_NE(motor->rope.get(), nullptr);
    EXPECT_TRUE(motor->rope->RopeEnabled()) << "the line shoots out";
    platform::Transform* hand = motor->MainAnimator->GetBoneTransform(platform::HumanBone::RightHand);
    ASSERT_NE(hand, nullptr);
    EXPECT_LT(Vector3::Distance(motor->rope->transform()->position(), hand->position()), 0.3f) << "from the hand";
    // It holds on to the aimed face, near where the crosshair was.
    const Vector3 held = motor->target.point + motor->targetOffset;
    EXPECT_NEAR(Vector3::Dot(held - aimAt, dir), 0.0f, 0.1f);
    EXPECT_LT(Vector3::Distance(held, aimAt), 5.0f);
    EXPECT_GT(held.y, 4.0f);
    bool flying = false, flightCamera = false;
    for (int i = 0; i < 40 && !flying; ++i) {
        Frame();
        flying = motor->ropeState == Motor::RopeShootState::Flying;
    }
    ASSERT_TRUE(flying);
    const float wallDistance = Vector3::Dot(aimAt - At(), dir);
    for (int i = 0; i < 300 && motor->CurAnimState() != AnimState::WallClimb; ++i) {
        Frame();
        flightCamera = flightCamera || ModeType() == Modes::Type::Fly;
    }
    EXPECT_TRUE(flightCamera) << "the flight camera follows the rope flight";
    ASSERT_EQ(motor->CurAnimState(), AnimState::WallClimb);
    EXPECT_FALSE(motor->RopeIsActive());
    EXPECT_FALSE(motor->rope->RopeEnabled()) << "the line is gone at the wall";
    const float left = Vector3::Dot(aimAt - At(), dir);
    EXPECT_GT(wallDistance, 8.0f);
    EXPECT_LT(left, 1.5f) << "at the wall";
    EXPECT_NEAR(At().y, motor->target.point.y, 1.0f) << "up on it, where the rope held";
    EXPECT_GT(At().y, 2.5f);
    Run(0.5f);
    EXPECT_EQ(motor->CurAnimState(), AnimState::WallClimb) << "clings";
    EXPECT_FALSE(body->useGravity());
    EXPECT_EQ(ModeType(), Modes::Type::ThirdPerson);
    EXPECT_EQ(cameras->GetCurrentCameraMode()->Configuration()->GetCurrentMode(), "WallClimb");
}

// Aimed at a loose crate out in the street, Q pulls it towards the hero.
TEST_F(PowersInGameTest, TheRopeKeyPullsALoosePropTowardsTheHero) {
    GameObject* crate = GameObject::Create("Crate");
    crate->set_layer(platform::LayerNames::NameToLayer("SmallDynamic"));
    crate->AddComponent<platform::BoxCollider>()->set_size(Vector3(2.0f, 2.0f, 2.0f));
    auto* prop = crate->AddComponent<PseudoDynamicObject>();
    // Somewhere 10 units off with nothing else in the line of sight.
    bool clear = false;
    for (const Vector3& d : {Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(-1, 0, 0)}) {
        crate->transform()->set_position(At() + d * 10.0f + Vector3(0, 1.0f, 0));
        Frame();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Look(crate->transform()->position() - Cam()->position()));
        auto hits = platform::Physics::RaycastAll(Cam()->position(), Cam()->forward(), 40.0f, motor->WallsLayerMask | motor->DragLayerMask);
        std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance() < b.distance(); });
        for (const auto& h : hits) {
            if (h.collider()->gameObject()->CompareTag("Player") || h.distance() < 1.0f) continue;
            clear = h.collider()->gameObject() == crate;
            break;
        }
        if (clear) break;
    }
    ASSERT_TRUE(clear) << "a free line of sight to the crate";
    Tap(KeyCode::Q);
    ASSERT_EQ(motor->ropeState, Motor::RopeShootState::DragStarting);
    EXPECT_TRUE(motor->rope->RopeEnabled());
    EXPECT_EQ(motor->target.collider.get(), crate->GetComponent<platform::BoxCollider>());
    EXPECT_FALSE(prop->IsDynamic()) << "the pull waits for the rope";
    Run(0.6f);
    ASSERT_TRUE(prop->IsDynamic());
    ASSERT_NE(prop->OwnRigidbody(), nullptr);
    const Vector3 v = prop->OwnRigidbody()->velocity();
    const Vector3 toHero = At() - crate->transform()->position();
    EXPECT_GT(Vector3::Dot(v, Vector3(toHero.x, 0.0f, toHero.z).normalized()), 3.0f) << "towards the hero";
    EXPECT_GT(v.y, 0.0f) << "and up";
    EXPECT_FALSE(motor->RopeIsActive());
}

// Facing a wall, Space jumps onto it and W climbs it; Space again jumps off. A low block ahead
// is vaulted instead.
TEST_F(PowersInGameTest, SpaceAtAWallStartsAClimbAndBeforeALowBlockAVault) {
    platform::RaycastHit near;
    const Vector3 dir = DirectionToAWall(0.5f, 2.5f, near);
    ASSERT_GT(dir.sqrMagnitude(), 0.5f) << "the hero starts beside a wall";
    ASSERT_TRUE(Look(dir));
    InputEvents::KeyDown(KeyCode::W);
    Run(0.4f);
    Tap(KeyCode::Space);
    bool climbing = false;
    for (int i = 0; i < 60 && !climbing; ++i) {
        Frame();
        climbing = motor->CurAnimState() == AnimState::WallClimb;
    }
    ASSERT_TRUE(climbing);
    const float y0 = At().y;
    Run(1.0f);
    EXPECT_EQ(motor->CurAnimState(), AnimState::WallClimb);
    EXPECT_GT(At().y, y0 + 1.0f) << "W climbs";
    InputEvents::KeyUp(KeyCode::W);
    Tap(KeyCode::Space);
    EXPECT_NE(motor->CurAnimState(), AnimState::WallClimb);
    Run(0.2f);
    EXPECT_LT(Vector3::Dot(body->velocity(), dir), -2.0f) << "pushed off the wall";
    for (int i = 0; i < 300 && !motor->AnimOnGround; ++i) Frame();
    ASSERT_TRUE(motor->AnimOnGround);
    Run(0.5f);

    // A knee-high block a step ahead along the street, where the hero walks.
    ASSERT_TRUE(Look(Vector3::Cross(dir, Vector3::up())));
    InputEvents::KeyDown(KeyCode::W);
    Run(0.6f);
    InputEvents::KeyUp(KeyCode::W);
    Run(0.6f);
    Vector3 along = hero->transform()->forward();
    along.y = 0.0f;
    along = along.normalized();
    const Vector3 ahead = At() + along * 1.6f;
    GameObject* block = GameObject::Create("Block");
    block->set_layer(platform::LayerNames::NameToLayer("SimpleStaticObject"));
    block->transform()->set_position(Vector3(ahead.x, At().y + 0.45f, ahead.z) + along * 0.5f);
    block->transform()->set_rotation(platform::Quaternion::LookRotation(along));
    block->AddComponent<platform::BoxCollider>()->set_size(Vector3(2.0f, 0.9f, 1.0f));
    Frame();
    Tap(KeyCode::Space);
    bool vaulting = false;
    for (int i = 0; i < 10 && !vaulting; ++i) {
        vaulting = motor->CurAnimState() == AnimState::Obstacle;
        if (!vaulting) Frame();
    }
    ASSERT_TRUE(vaulting);
    EXPECT_EQ(motor->obstacle.Type, Game::Character::CharacterController::ObstacleType::ObstacleLow);
    for (int i = 0; i < 150 && motor->CurAnimState() == AnimState::Obstacle; ++i) Frame();
    EXPECT_NE(motor->CurAnimState(), AnimState::Obstacle) << "the vault ends";
    EXPECT_NEAR(At().y, block->transform()->position().y + 0.45f, 0.3f) << "on top of the block";
}

// Each throw key starts its power with its 30 s cooldown, counted down apart; the beam keys put
// their effect on the body for 4.5 s.
TEST_F(PowersInGameTest, EachPowerKeyStartsItsPowerAndItsCooldown) {
    struct Throw {
        KeyCode key;
        const char* effect;
        bool Motor::*running;
        bool Motor::*ready;
        float Motor::*cooldown;
    };
    const Throw throws[] = {{KeyCode::B, "NetThrow", &Motor::isWebthrow, &Motor::isNetReady, &Motor::netTime},
                            {KeyCode::N, "BalloonThrow", &Motor::isBallonthrow, &Motor::isBallonReady, &Motor::ballonTime},
                            {KeyCode::M, "BubbleThrow", &Motor::isBubblethrow, &Motor::isBubbleReady, &Motor::bubbleTime}};
    for (const Throw& t : throws) {
        SCOPED_TRACE(t.effect);
        ASSERT_TRUE(motor->*t.ready);
        Tap(t.key);
        EXPECT_TRUE(motor->*t.running);
        EXPECT_FALSE(motor->*t.ready);
        EXPECT_FLOAT_EQ(motor->*t.cooldown, Motor::ThrowCooldown);
        // The throw clip's event creates the thrown object ahead of the hero.
        Run(0.8f);
        ASSERT_NE(motor->particle.get(), nullptr);
        EXPECT_EQ(motor->particle->name().rfind(t.effect, 0), 0u) << motor->particle->name();
        Run(1.0f);
        EXPECT_FALSE(motor->*t.running) << "the throw lasts 1.5 s";
    }
    // Each cooldown counts from its own throw, about two seconds apart.
    EXPECT_GT(motor->bubbleTime, motor->ballonTime);
    EXPECT_GT(motor->ballonTime, motor->netTime);
    EXPECT_LT(motor->bubbleTime, Motor::ThrowCooldown);
    Tap(KeyCode::B);
    EXPECT_FALSE(motor->isWebthrow) << "cooling down";

    struct Beam {
        KeyCode key;
        const char* effect;
        bool Motor::*running;
        size_t slot;
    };
    for (const Beam& b : {Beam{KeyCode::L, "LaserBeam", &Motor::isLaser, 0}, Beam{KeyCode::X, "FlameBreath", &Motor::isFlame, 1}}) {
        SCOPED_TRACE(b.effect);
        Tap(b.key);
        EXPECT_TRUE(motor->*b.running);
        ASSERT_NE(motor->particle.get(), nullptr);
        EXPECT_EQ(motor->particle->name().rfind(b.effect, 0), 0u) << motor->particle->name();
        EXPECT_EQ(motor->particle->transform()->parent(), motor->Parents[b.slot].get()) << "carried on the body";
        platform::Ref<GameObject> effect(motor->particle.get());
        Run(4.7f);
        EXPECT_FALSE(motor->*b.running);
        EXPECT_FALSE(effect) << "gone after 4.5 s";
    }
}

// A crate in front of the hero: G kicks it away after the kick's wind-up.
TEST_F(PowersInGameTest, TheKickKeyFlingsALoosePropAhead) {
    const Vector3 forward = hero->transform()->forward();
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->set_position(At() + forward * 1.5f + Vector3(0, 0.6f, 0));
    crate->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.8f, 0.8f, 0.8f));
    auto* prop = crate->AddComponent<PseudoDynamicObject>();
    Run(0.2f);
    auto* kick = hero->GetComponentInChildren<SuperKick>();
    ASSERT_NE(kick, nullptr);
    ASSERT_EQ(kick->lastTarget.get(), crate) << "the kick volume holds the crate";
    const float stamina = hero->stats.stamina.Current;
    ASSERT_GE(stamina, static_cast<float>(kick->staminaForKick));
    Tap(KeyCode::G);
    EXPECT_TRUE(SuperKick::isInKickState);
    EXPECT_GT(kick->kickTimer, 2.5f);
    EXPECT_NEAR(hero->stats.stamina.Current, stamina - kick->staminaForKick, 1.0f);
    Run(0.8f);
    ASSERT_TRUE(prop->IsDynamic());
    ASSERT_NE(prop->OwnRigidbody(), nullptr);
    EXPECT_GT(Vector3::Dot(prop->OwnRigidbody()->velocity(), forward), 3.0f) << "flung away from the hero";
    EXPECT_FALSE(SuperKick::isInKickState);
}

// The same powers in a window, seen through the game's own camera: each moment's frame is saved,
// and the hero is drawn where its chest is (hiding its renderers changes that pixel).
class PowersWindowTest : public PowersInGameTest {
protected:
    void SetUp() override {
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(640, 360));
        PowersInGameTest::SetUp();
        outDir = testing_support::TestOutputDir("Powers");
    }
    void TearDown() override {
        if (!platform::Window::IsOpen()) return;  // skipped before the engine started
        platform::Window::Close();
        PowersInGameTest::TearDown();
    }
    // Saves this frame and checks the hero is drawn at its chest.
    void Checkpoint(const std::string& name) {
        SCOPED_TRACE(name);
        platform::Transform* chest = motor->MainAnimator->GetBoneTransform(platform::HumanBone::Chest);
        ASSERT_NE(chest, nullptr);
        ASSERT_TRUE(cameras->ViewCamera);
        const auto seen = testing_support::CompareWithHidden(*cameras->ViewCamera, *hero->gameObject(), *chest,
                                                             [this] { Frame(0.001f); }, outDir / (name + ".png"));
        EXPECT_TRUE(seen.onScreen) << "the chest is on screen";
        EXPECT_GT(seen.change, 30) << "the hero is drawn where its chest is";
    }
    std::filesystem::path outDir;
};

TEST_F(PowersWindowTest, TheHeroIsSeenOnTheRopeAndFlying) {
    Checkpoint("standing");
    // The rope to the wall across the street, seen while the hero flies on it.
    platform::RaycastHit low;
    const Vector3 dir = DirectionToAWall(10.0f, 60.0f, low);
    ASSERT_GT(dir.sqrMagnitude(), 0.5f);
    platform::RaycastHit high;
    ASSERT_TRUE(WallAlong(dir, 8.0f, high));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Look(high.point() - Cam()->position()));
    Tap(KeyCode::Q);
    ASSERT_TRUE(motor->rope->RopeEnabled());
    for (int i = 0; i < 60 && motor->ropeState != Motor::RopeShootState::Flying; ++i) Frame();
    ASSERT_EQ(motor->ropeState, Motor::RopeShootState::Flying);
    Run(0.1f);
    EXPECT_TRUE(motor->rope->RopeEnabled()) << "the line holds on during the flight";
    Checkpoint("rope");
    {
        // Half a metre out from the hand the line is past the fingers and seen against the street.
        GameObject* mark = GameObject::Create("RopeMark");
        mark->transform()->set_position(motor->rope->transform()->TransformPoint(Vector3(0.0f, 0.0f, 0.5f)));
        const auto line = testing_support::CompareWithHidden(*cameras->ViewCamera, *motor->rope->gameObject(), *mark->transform(),
                                                             [this] { Frame(0.001f); }, outDir / "rope-line.png");
        GameObject::Destroy(mark);
        EXPECT_TRUE(line.onScreen);
        EXPECT_GT(line.change, 60) << "the line is drawn from the hand towards the wall";
    }
    for (int i = 0; i < 300 && motor->CurAnimState() != AnimState::WallClimb; ++i) Frame();
    EXPECT_EQ(motor->CurAnimState(), AnimState::WallClimb);
    Run(0.5f);
    Checkpoint("wall");

    // Off the wall and up into flight along the street.
    Tap(KeyCode::Space);
    Run(0.3f);
    Tap(KeyCode::V);
    ASSERT_TRUE(motor->IsSuperFlying);
    const Vector3 street = Vector3::Cross(dir, Vector3::up()).normalized();
    const Vector3 up = (street + Vector3(0, 0.4f, 0)).normalized();
    InputEvents::KeyDown(KeyCode::W);
    Look(up, 100);
    Look(street, 40);
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_GT(At().y, 8.0f);
    Checkpoint("flying");
}

}  // namespace
