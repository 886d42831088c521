// The stored quality settings: defaults on a fresh profile, the levels' draw distances and traffic
// limits, out-of-range levels, the clamped limits, fog that is only ever turned off, and a manager in
// a scene re-applying what is stored.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "foundation/BaseProfile.h"
#include "frontend/QualityManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/scene/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"

using namespace platform;
using Game::GlobalComponent::Quality::QualityLvls;
using Game::GlobalComponent::Quality::QualityManager;

namespace {

class QualityManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        level_ = QualitySettings::GetQualityLevel();
    }
    void TearDown() override {
        QualitySettings::SetQualityLevel(level_);
        RenderSettings::fog = false;
        EngineTest::TearDown();
        SettingsStore::OpenInMemory();
    }
    int level_ = 7;
};

TEST_F(QualityManagerTest, AFreshProfileReadsLowWithItsDefaultsAndStoresThem) {
    EXPECT_FALSE(BaseProfile::HasKey("QualityLevel"));
    EXPECT_EQ(QualityManager::QualityLevel(), 6);
    EXPECT_EQ(QualityManager::FarClipPlane(), 300);
    EXPECT_EQ(QualityManager::CountVehicles(), 5);
    EXPECT_EQ(QualityManager::CountPedestrians(), 5);
    EXPECT_EQ(QualityManager::QualityLvl(), QualityLvls::Low);
    for (const char* key : {"QualityLevel", "FarClipPlane", "MaxCountVehicles", "MaxCountPedestrians"})
        EXPECT_TRUE(BaseProfile::HasKey(key)) << key;
}

TEST_F(QualityManagerTest, EachLevelStoresItsDrawDistanceAndTrafficLimits) {
    struct Case {
        int asked;  // through the engine-level form
        int level, farClip, traffic;
        QualityLvls lvl;
    } cases[] = {{6, 6, 200, 5, QualityLvls::Low},  {7, 7, 250, 7, QualityLvls::Mid},
                 {8, 8, 450, 8, QualityLvls::High}, {9, 9, 650, 9, QualityLvls::Ultra},
                 {5, 6, 200, 5, QualityLvls::Low},  {10, 6, 200, 5, QualityLvls::Low}};
    int raised = 0;
    QualityManager::updateQuality.Add([&raised] { ++raised; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        SettingsStore::OpenInMemory();
        raised = 0;
        QualityManager::ChangeQuality(c.asked, false);
        EXPECT_EQ(QualityManager::QualityLevel(), c.level);
        EXPECT_EQ(QualityManager::FarClipPlane(), c.farClip);
        EXPECT_EQ(QualityManager::CountVehicles(), c.traffic);
        EXPECT_EQ(QualityManager::CountPedestrians(), c.traffic);
        EXPECT_EQ(QualityManager::QualityLvl(), c.lvl);
        EXPECT_EQ(raised, 1);
        // The named form gives the same.
        SettingsStore::OpenInMemory();
        QualityManager::ChangeQuality(c.lvl, false);
        EXPECT_EQ(QualityManager::QualityLevel(), c.level);
        EXPECT_EQ(QualityManager::FarClipPlane(), c.farClip);
    }
    QualityManager::updateQuality.Clear();
}

TEST_F(QualityManagerTest, TrafficLimitsAreStoredWithinThreeToTen) {
    struct Case {
        int asked, stored;
    } cases[] = {{2, 3}, {3, 3}, {7, 7}, {10, 10}, {12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        QualityManager::SetCountPedestrians(c.asked);
        QualityManager::SetCountVehicles(c.asked);
        EXPECT_EQ(QualityManager::CountPedestrians(), c.stored);
        EXPECT_EQ(QualityManager::CountVehicles(), c.stored);
    }
    QualityManager::ChangeTrafficDensity(6);
    EXPECT_EQ(QualityManager::CountPedestrians(), 5);
}

TEST_F(QualityManagerTest, TheRunningTrafficTakesTheLimitsUnclamped) {
    auto* traffic = platform::GameObject::Create("Traffic")->AddComponent<Game::Traffic::TrafficManager>();
    for (int asked : {2, 8, 12}) {
        QualityManager::SetCountVehicles(asked);
        QualityManager::SetCountPedestrians(asked);
        EXPECT_EQ(traffic->MaxCountVehicles, asked);
        EXPECT_EQ(traffic->MaxCountPedestrians, asked);
    }
    EXPECT_EQ(QualityManager::CountVehicles(), 10);
}

TEST_F(QualityManagerTest, FogIsTurnedOffAtLowOrWhenAskedAndNeverOn) {
    struct Case {
        int level;
        bool disable, fogBefore, fogAfter;
    } cases[] = {{7, false, true, true}, {7, true, true, false}, {6, false, true, false}, {7, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.disable << " " << c.fogBefore);
        BaseProfile::StoreValue<int>(c.level, "QualityLevel");
        RenderSettings::fog = c.fogBefore;
        QualityManager::ChangeFog(c.disable);
        EXPECT_EQ(RenderSettings::fog, c.fogAfter);
    }
}

TEST_F(QualityManagerTest, AManagerInASceneReappliesTheStoredDrawDistanceWhenItStarts) {
    EXPECT_THROW(QualityManager::Instance(), std::exception);
    QualityManager::ChangeQuality(8, false);
    GameObject* cameraObject = GameObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->set_farClipPlane(1000.0f);
    auto* cameras = GameObject::Create("Cameras")->AddComponent<CameraManager>();
    cameras->ViewCamera = camera;
    auto* manager = GameObject::Create("Quality")->AddComponent<QualityManager>();
    EXPECT_EQ(&QualityManager::Instance(), manager);
    QualitySettings::SetQualityLevel(7);
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 1000.0f);  // only stored so far
    Frame();
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 450.0f);
    // The engine's level too: High's shadows and filtering.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 8);
    EXPECT_NE(QualitySettings::shadows, ShadowQuality::Disable);
    manager->ChangeCameraCliping(320.7f);
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 320.0f);
    EXPECT_EQ(QualityManager::FarClipPlane(), 320);
}

}  // namespace
