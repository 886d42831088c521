// The HUD's crosshair on a scaled overlay canvas drives the aiming service from the screen centre.
#include <gtest/gtest.h>

#include "npc/FactionsManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/TestSupport.h"
#include "weapons/CrosshairHud.h"
#include "weapons/TargetManager.h"

using namespace platform;

namespace {

// These tests build the crosshair under a full-screen UI area and check that it rests at the
// screen centre and steers the aiming service. The fixture provides a main camera, a canvas scaled
// from a reference resolution, and a stretched rectangle that serves as the parent. Build attaches
// the crosshair to an aiming service, creating one when the scene has none, and a frame then has
// to run before the position and the target are read.
class CrosshairHudTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
        GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
        auto* camObject = GameObject::Create("Camera");
        camObject->set_tag("MainCamera");
        camObject->transform()->set_position(Vector3(0, 1, -10));
        camObject->AddComponent<Camera>();
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
        auto* game = GameObject::Create("Game")->AddComponent<RectTransform>();
        game->SetParent(canvas->transform(), false);
        // Anchors in opposite corners with no extra size make the area fill the canvas, so its
        // centre is the screen's centre at whatever scale the canvas has.
        game->set_anchorMin(Vector2(0, 0));
        game->set_anchorMax(Vector2(1, 1));
        game->set_sizeDelta(Vector2(0, 0));
        gameUi = game;
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    RectTransform* gameUi = nullptr;
};

TEST_F(CrosshairHudTest, CrosshairRestsAtTheScreenCentreAndAimsAtWhatLiesStraightAhead) {
    auto* target = GameObject::Create("target");
    // The target shares the camera's x and height and lies 20 units in front of it, so the line
    // through the screen centre meets its collider.
    target->transform()->set_position(Vector3(0, 1, 10));
    target->AddComponent<BoxCollider>();
    auto* entity = target->AddComponent<HitEntity>();
    entity->Initialization(true);

    TargetManager* aiming = CrosshairHud::Build(gameUi);
    ASSERT_NE(aiming, nullptr);
    EXPECT_EQ(TargetManager::Instance(), aiming);
    // Aiming and layout are read after this frame, which gives the service the chance to pick a
    // target.
    Frame();
    EXPECT_TRUE(aiming->UseAutoAim);
    EXPECT_FALSE(log.Contains(LogType::Warning, "Crosshair Image is not set!"));
    const Vector3 rest = aiming->CrosshairStart->position();
    // The position is compared in screen pixels, not in units of the reference resolution, with
    // half a pixel allowed for rounding.
    EXPECT_NEAR(rest.x, Screen::width() * 0.5f, 0.5f);
    EXPECT_NEAR(rest.y, Screen::height() * 0.5f, 0.5f);
    EXPECT_EQ(aiming->AutoAimTarget.get(), target->transform());
}

TEST_F(CrosshairHudTest, AnAimingServiceAlreadyInTheSceneGetsTheCrosshair) {
    // The service exists before Build runs and has no crosshair yet. Build has to return this same
    // object with its image and start point set, as a second service would compete for the shared
    // instance.
    auto* existing = GameObject::Create("Managers")->AddComponent<TargetManager>();
    EXPECT_EQ(CrosshairHud::Build(gameUi), existing);
    EXPECT_NE(existing->CrosshairImage.get(), nullptr);
    EXPECT_NE(existing->CrosshairStart.get(), nullptr);
}

}  // namespace
