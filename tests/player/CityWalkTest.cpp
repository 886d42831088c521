// A body with the motor on a street of the generated city, driven by a scripted input record: it
// walks, runs, sprints, crouches, jumps and lands, with its animator following. Headless, and in a
// window where the frame is saved and the body is seen on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Scene.h"
#include "tests/player/MotorScene.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

using namespace motor_scene;
using platform::GameObject;
using platform::LayerNames;
using platform::LogType;
using platform::Vector3;

namespace {

// A point in the right-hand lane of the avenue along x = 0, between two crossings.
const Vector3 kStreet(-3.0f, 0.0f, 30.0f);

class CityWalkTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(0.5f);
        ASSERT_EQ(platform::SceneManager::GetActiveScene().name(), "GamePlay");
    }
    // What the body stands on: the city's ground, streets, buildings and water.
    static int GroundMask() {
        int mask = 1 << 0;
        for (const char* name : {"Terrain", "SimpleStaticObject", "ComplexStaticObject", "Water"}) {
            const int layer = LayerNames::NameToLayer(name);
            if (layer >= 0) mask |= 1 << layer;
        }
        return mask;
    }
    // The height of the street's surface under a point.
    static float SurfaceAt(const Vector3& p) {
        platform::RaycastHit hit;
        if (!platform::Physics::Raycast(p + Vector3(0, 20, 0), Vector3::down(), hit, 40.0f, GroundMask(),
                                        platform::QueryTriggerInteraction::Ignore))
            return -1000.0f;
        return hit.point().y;
    }
    // A body standing on the street, settled.
    Body Standing() {
        const float y = SurfaceAt(kStreet);
        EXPECT_GT(y, -1.0f) << "the street is there";
        std::string problem;
        Body b = MakeBody(Vector3(kStreet.x, y + 0.05f, kStreet.z), false, &problem, LayerNames::NameToLayer("Character"),
                          GroundMask());
        EXPECT_NE(b.go, nullptr) << problem;
        Run(0.6f);
        return b;
    }
    static Motor::Input Forward(float amount) {
        Motor::Input in = Idle();
        in.camMove = Vector3(0, 0, amount);
        in.inputMove = Vector3(0, amount, 0);
        in.lookPos = kStreet + Vector3(0, 1.5f, 200);
        return in;
    }
    // Metres per second along the street over `seconds`.
    float Speed(Body& b, float seconds) {
        const float z0 = b.go->transform()->position().z;
        Run(seconds);
        return (b.go->transform()->position().z - z0) / seconds;
    }
    bool In(Body& b, const char* state) { return b.animator->GetCurrentStateSnapshot(0).IsName(state); }
};

TEST_F(CityWalkTest, AScriptedBodyWalksRunsSprintsCrouchesJumpsAndLandsOnAStreet) {
    Body b = Standing();
    ASSERT_NE(b.go, nullptr);
    const float street = SurfaceAt(kStreet);
    EXPECT_TRUE(b.motor->AnimOnGround);
    EXPECT_NEAR(b.go->transform()->position().y, street, 0.1f) << "stands on the asphalt";
    EXPECT_TRUE(In(b, "Grounded"));
    int landings = 0;
    Vector3 landing;
    b.motor->OnFallImpactCallback = [&](const Vector3& v) {
        ++landings;
        landing = v;
    };

    // Walk, run, sprint: each faster, all in the "Grounded" blend with "Forward" rising.
    b.driver->in = Forward(0.4f);
    Run(0.5f);
    const float walk = Speed(b, 1.0f);
    const float walkForward = b.animator->GetFloat("Forward");
    b.driver->in = Forward(1.0f);
    Run(0.5f);
    const float run = Speed(b, 1.0f);
    const float runForward = b.animator->GetFloat("Forward");
    EXPECT_TRUE(In(b, "Grounded"));
    b.driver->in.sprint = true;
    Run(0.5f);
    const float sprint = Speed(b, 1.0f);
    EXPECT_TRUE(b.animator->GetBool("Sprint"));
    EXPECT_GT(walk, 0.3f);
    EXPECT_GT(run, walk + 0.5f);
    EXPECT_GT(sprint, run);
    EXPECT_GT(runForward, walkForward);
    EXPECT_TRUE(b.animator->GetBool("IsMoving"));
    EXPECT_NEAR(b.go->transform()->position().x, kStreet.x, 0.5f) << "keeps to the street";
    EXPECT_NEAR(b.go->transform()->position().y, SurfaceAt(b.go->transform()->position()), 0.15f);

    // Crouch: the state, the lower capsule and the crouching clips.
    b.driver->in = Forward(0.0f);
    b.driver->in.crouch = true;
    Run(1.0f);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Crouch);
    EXPECT_NEAR(b.capsule->height(), 1.8f * 0.6f, 0.02f);
    EXPECT_TRUE(In(b, "Crouching"));
    b.driver->in.crouch = false;
    Run(1.0f);
    EXPECT_TRUE(In(b, "Grounded"));
    EXPECT_NEAR(b.capsule->height(), 1.8f, 0.02f);

    // Jump and land: up into "Airborne", down again with one landing report falling.
    landings = 0;
    const float ground = b.go->transform()->position().y;
    b.driver->in.jump = true;
    float top = ground;
    bool airborne = false, jumped = false;
    for (int i = 0; i < 250 && !(jumped && b.motor->AnimOnGround && In(b, "Grounded")); ++i) {
        Frame();
        b.driver->in.jump = false;
        top = std::max(top, b.go->transform()->position().y);
        jumped = jumped || b.motor->CurAnimState() == AnimState::Jump;
        airborne = airborne || In(b, "Airborne");
    }
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(airborne) << "the animator went through the airborne state";
    EXPECT_GT(top, ground + 3.0f);
    EXPECT_EQ(landings, 1);
    EXPECT_LT(landing.y, -3.0f) << "the handler hears the fall speed";
    EXPECT_TRUE(b.motor->AnimOnGround);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
    EXPECT_NEAR(b.go->transform()->position().y, ground, 0.1f);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Count(LogType::Error) ? log.Messages(LogType::Error).front() : "");
}

// The same walk in a window: a camera follows the body down the street, each checkpoint's frame is
// saved, and the body is seen where its chest is (hiding its renderers changes that pixel).
class CityWalkWindowTest : public CityWalkTest {
protected:
    void SetUp() override {
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(320, 240));
        CityWalkTest::SetUp();
        // The scene's own camera follows its own target; this test looks from beside the body.
        if (GameObject* rig = GameObject::Find("GameCamera")) rig->SetActive(false);
        GameObject* camGo = GameObject::Create("WalkCamera");
        camGo->set_tag("MainCamera");
        cam = camGo->AddComponent<platform::Camera>();
        outDir = testing_support::TestOutputDir("CityWalk");
    }
    void TearDown() override {
        if (!platform::Window::IsOpen()) return;  // skipped before the engine started
        platform::Window::Close();
        CityWalkTest::TearDown();
    }
    void Follow(Body& b) {
        const Vector3 at = b.go->transform()->position();
        cam->transform()->set_position(at + Vector3(4.0f, 1.6f, -3.0f));
        cam->transform()->LookAt(at + Vector3(0, 1.0f, 0));
    }
    // Saves this frame and checks the body is drawn at its chest.
    void Checkpoint(Body& b, const std::string& name) {
        SCOPED_TRACE(name);
        Follow(b);
        platform::Transform* chest = b.animator->GetBoneTransform(platform::HumanBone::Chest);
        ASSERT_NE(chest, nullptr);
        const auto seen = testing_support::CompareWithHidden(*cam, *b.go, *chest, [this] { Frame(0.001f); },
                                                             outDir / (name + ".png"));
        EXPECT_TRUE(seen.onScreen) << "the chest is on screen";
        EXPECT_GT(seen.change, 30) << "the body is drawn where its chest is";
    }
    platform::Camera* cam = nullptr;
    std::filesystem::path outDir;
};

TEST_F(CityWalkWindowTest, TheScriptedWalkIsDrawnOnTheStreetFrameByFrame) {
    Body b = Standing();
    ASSERT_NE(b.go, nullptr);
    Checkpoint(b, "stand");
    b.driver->in = Forward(0.4f);
    Run(1.0f);
    Checkpoint(b, "walk");
    b.driver->in = Forward(1.0f);
    b.driver->in.sprint = true;
    Run(1.0f);
    EXPECT_TRUE(In(b, "Grounded"));
    Checkpoint(b, "sprint");
    b.driver->in = Forward(0.0f);
    b.driver->in.crouch = true;
    Run(1.0f);
    EXPECT_TRUE(In(b, "Crouching"));
    Checkpoint(b, "crouch");
    b.driver->in.crouch = false;
    Run(1.0f);
    b.driver->in.jump = true;
    Frame();
    b.driver->in.jump = false;
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(In(b, "Airborne"));
    Checkpoint(b, "jump");
    for (int i = 0; i < 250 && !(b.motor->AnimOnGround && In(b, "Grounded")); ++i) Frame();
    EXPECT_TRUE(b.motor->AnimOnGround);
    Checkpoint(b, "landed");
    EXPECT_TRUE(std::filesystem::exists(outDir / "landed.png"));
}

}  // namespace
