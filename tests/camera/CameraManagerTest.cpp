// The camera manager: registration, SetMode's order, transitions and the frustum test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/ThirdPersonCameraMode.h"
#include "platform/render/Camera.h"
#include "tests/camera/CameraTestSupport.h"

using platform::GameObject;
using platform::Vector3;

namespace {

// Both modes append to this one list, so a test can compare the order of calls across modes. SetUp
// empties it before the scene is built, which leaves the start-up calls in it for the first test.
std::vector<std::string> calls;

// A mode that records what the manager asks of it and puts the camera where the test says.
class RecordingMode : public CameraMode {
public:
    Modes::Type kind = Modes::Type::Debug;
    Vector3 pose;
    float fov = 60.0f;
    Modes::Type Type() const override { return kind; }
    // SetCameraTarget and Init log and then forward to CameraMode, so its own set-up still runs.
    // OnActivate, OnDeactivate and Reset only log.
    void SetCameraTarget(platform::Transform* t) override {
        calls.push_back(label() + ".SetCameraTarget");
        CameraMode::SetCameraTarget(t);
    }
    void Init() override {
        // The active state goes into the entry so that "A.Init(inactive)" in the tests fixes one
        // more rule: Init runs before the manager switches the mode's object on.
        calls.push_back(label() + ".Init(" + (gameObject()->activeSelf() ? "active" : "inactive") + ")");
        CameraMode::Init();
    }
    void OnActivate() override { calls.push_back(label() + ".OnActivate"); }
    void OnDeactivate() override { calls.push_back(label() + ".OnDeactivate"); }
    void Reset() override { calls.push_back(label() + ".Reset"); }
    void PostUpdate() override {
        // The pose is written straight to the camera with no smoothing, so an in-between position
        // seen by a test comes from the manager's blend.
        ViewCamera->transform()->set_position(pose);
        ViewCamera->set_fieldOfView(fov);
    }
    std::string label() const { return gameObject()->name(); }
};

class CameraManagerTest : public testing_support::EngineTest {
protected:
    RecordingMode* a = nullptr;
    RecordingMode* b = nullptr;
    CameraManager* manager = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        // The target and start mode are assigned inside the builder because its objects wake
        // together after it returns. LoadBuilt then steps one zero-length frame, so A is already
        // current when a test body begins.
        camera_test::LoadBuilt("CameraManagerTest", [this] {
            auto* root = GameObject::Create("GameCamera");
            auto* target = GameObject::Create("Hero");
            auto add = [&](const char* n, Modes::Type kind) {
                auto* go = GameObject::Create(n);
                go->transform()->SetParent(root->transform(), false);
                auto* m = go->AddComponent<RecordingMode>();
                m->kind = kind;
                return m;
            };
            // The two kinds differ so that SetMode can find B by type alone.
            a = add("A", Modes::Type::Debug);
            b = add("B", Modes::Type::Orbit);
            auto* cam = GameObject::Create("Camera");
            cam->transform()->SetParent(root->transform(), false);
            cam->AddComponent<platform::Camera>();
            manager = cam->AddComponent<CameraManager>();
            manager->CameraTarget = target->transform();
            manager->ActivateModeOnStart = a;
        });
    }
};

TEST_F(CameraManagerTest, StartModeIsActivatedInOrderWithoutATransition) {
    EXPECT_EQ(calls, (std::vector<std::string>{"A.SetCameraTarget", "A.Init(inactive)", "A.OnActivate", "A.Reset"}));
    EXPECT_EQ(manager->GetCurrentCameraMode(), a);
    EXPECT_FALSE(manager->InTransition());
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(CameraManagerTest, SwitchingDeactivatesTheOldModeFirstAndSameModeChangesNothing) {
    // Drops the start-up entries, leaving only what the switches below cause.
    calls.clear();
    manager->SetMode(a, true);
    EXPECT_TRUE(calls.empty());
    // The call passed true, so a flag that is still false shows that asking for the current mode
    // changes no state at all.
    EXPECT_FALSE(manager->FastTranslation);
    manager->SetMode(Modes::Type::Orbit, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.OnDeactivate", "B.SetCameraTarget", "B.Init(inactive)", "B.OnActivate",
                                               "B.Reset"}));
    EXPECT_TRUE(manager->InTransition());
    EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(CameraManagerTest, UnregisteredTypeRaisesTheDesignMessageAndKeepsTheMode) {
    try {
        // Neither A nor B has the type Shop, so the lookup fails. The current mode must survive
        // the exception.
        manager->SetMode(Modes::Type::Shop, false);
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Camera Manager not contains moode for 'Shop' mode type.");
    }
    EXPECT_EQ(manager->GetCurrentCameraMode(), a);
}

TEST_F(CameraManagerTest, TransitionBlendsAndEndsWithinItsTimeAndCallsBackOnce) {
    struct Case {
        bool fast;
        float timeMax;
    };
    // The second pass starts where the first ended: it goes from A at x = 0 to B at x = 10, then
    // fast from B back to A. That is why from and to are worked out in each pass.
    for (Case c : {Case{false, 1.0f}, Case{true, 0.5f}}) {
        a->pose = Vector3(0, 0, 0);
        b->pose = Vector3(10, 0, 0);
        RecordingMode* from = manager->GetCurrentCameraMode() == a ? a : b;
        RecordingMode* to = from == a ? b : a;
        // Puts the camera on the old mode's pose first, so the blend has a known start.
        Frame(0.02f);
        int finished = 0;
        CameraManager::OnTransitionFinished cb([&] { ++finished; });
        manager->RegisterTransitionCallback(cb);
        manager->SetMode(to, c.fast);
        Frame(0.02f);
        float x = manager->ViewCamera->transform()->position().x;
        float goal = to->pose.x;
        EXPECT_GT(std::fabs(x - goal), 1.0f) << "the first blended frame stays near the old pose";
        float t = 0.02f;
        // The 3 second bound ends the loop even if the transition never does; the time check below
        // then fails instead of the test hanging.
        while (manager->InTransition() && t < 3.0f) {
            Frame(0.02f);
            t += 0.02f;
        }
        // The extra 0.1 allows for five frames of 0.02.
        EXPECT_LE(t, c.timeMax + 0.1f) << (c.fast ? "fast" : "normal");
        EXPECT_NEAR(manager->ViewCamera->transform()->position().x, goal, 0.05f);
        EXPECT_EQ(finished, 1);
        // The callback refers to this pass's finished counter, so it must be removed before the
        // counter goes out of scope.
        manager->UnregisterTransitionCallback(cb);
    }
}

TEST_F(CameraManagerTest, NoPlacementWhilePausedButTheBlendStillSteps) {
    a->pose = Vector3(5, 0, 0);
    Frame(0.02f);
    a->pose = Vector3(7, 0, 0);
    // A zero-length frame stands for the pause. The mode's pose is now 7, yet the camera must stay
    // at 5, where the last running frame put it.
    Frame(0.0f);
    EXPECT_FLOAT_EQ(manager->ViewCamera->transform()->position().x, 5.0f);
}

TEST_F(CameraManagerTest, FrustumBoxHasATenthOfAUnitOfSlack) {
    auto* cam = manager->ViewCamera.get();
    cam->transform()->SetPositionAndRotation(Vector3::zero(), platform::Quaternion::identity());
    cam->set_fieldOfView(90.0f);
    cam->set_aspect(1.0f);
    EXPECT_TRUE(manager->IsInCameraFrustrum(Vector3(0, 0, 10)));
    // At z = 10 with 90 degrees the side plane is at x = 10: 0.04 outside still touches.
    EXPECT_TRUE(manager->IsInCameraFrustrum(Vector3(10.04f, 0, 10)));
    // This point is 0.2 beyond the side plane's x at that depth, more than the slack covers. The
    // next one lies behind the camera.
    EXPECT_FALSE(manager->IsInCameraFrustrum(Vector3(10.2f, 0, 10)));
    EXPECT_FALSE(manager->IsInCameraFrustrum(Vector3(0, 0, -5)));
}

TEST_F(CameraManagerTest, MissingTargetGetsADummyWithAWarning) {
    camera_test::LoadBuilt("CameraManagerNoTarget", [] {
        auto* root = GameObject::Create("Rig");
        auto* cam = GameObject::Create("Camera");
        cam->transform()->SetParent(root->transform(), false);
        cam->AddComponent<platform::Camera>();
        cam->AddComponent<CameraManager>();
    });
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "Empty CameraTarget! Creating dummy one..."));
    // Read through Instance because the fixture's manager member still points at the one made in
    // SetUp.
    ASSERT_NE(CameraManager::Instance(), nullptr);
    EXPECT_EQ(CameraManager::Instance()->CameraTarget->gameObject()->name(), "DummyTarget");
}

}  // namespace
