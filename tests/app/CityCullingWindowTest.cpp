// The generated city with its traffic and people, drawn as the game draws it (merged static
// geometry, view, size and occlusion culling) and drawn whole (every box on its own, nothing left
// out): the two pictures are the same, from the street and from above.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/QualityManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/platform/render/WindowTest.h"

namespace {

using platform::Vector3;

class CityCullingWindowTest : public testing_support::FreshGamePlayTest {
protected:
    void SetUp() override {
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(320, 180));
        FreshGamePlayTest::SetUp();
        if (HasFatalFailure()) return;
        // Mid: shadows on the ground, 250 m of draw distance.
        Game::GlobalComponent::Quality::QualityManager::ChangeQuality(Game::GlobalComponent::Quality::QualityLvls::Mid, true);
        Run(2.0f);
    }
    void TearDown() override {
        if (!platform::Window::IsOpen()) return;  // skipped before the engine started
        platform::RenderSystem& rs = platform::RenderSystem::Instance();
        rs.statics.set_enabled(true);
        rs.occlusionCulling = true;
        rs.viewCulling = true;
        platform::Window::Close();
        FreshGamePlayTest::TearDown();
    }

    // The frame drawn again with nothing stepped in between: the second draw has the sun's shadow
    // map of this view and these switches; `stats` are its figures.
    static std::vector<std::uint8_t> Picture(platform::RenderStats& stats) {
        platform::RenderSystem& rs = platform::RenderSystem::Instance();
        rs.backend()->RenderFrame();
        rs.Internal_Counting() = platform::RenderStats{};
        rs.backend()->RenderFrame();
        stats = rs.Internal_Counting();
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(platform::Window::ReadFrame(w, h, rgba));
        return rgba;
    }
    static double Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) { return testing_support::DifferingPixels(a, b); }
};

// Culling leaves out only what is not seen: the city as the game draws it equals, to a few pixels,
// the merged city drawn with nothing left out. Merging changes nothing seen either: without fog
// (per vertex, the one thing merging changes on purpose: long faces are cut so that it is right
// where they are seen) the game's picture equals the city drawn box by box with nothing left out.
TEST_F(CityCullingWindowTest, WhatCullingAndMergingLeaveOutIsNotSeen) {
    PlayerManager* players = PlayerManager::Instance();
    ASSERT_TRUE(players && players->Player);
    const Vector3 hero = players->Player->transform()->position();
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    ASSERT_NE(traffic, nullptr);
    EXPECT_GT(traffic->currentVehicleCount + traffic->currentPedestrianCount, 0) << "the traffic is out";
    platform::Camera* camera = platform::Camera::main();
    ASSERT_NE(camera, nullptr);
    platform::Transform* eye = camera->transform();
    platform::RenderSystem& rs = platform::RenderSystem::Instance();
    const bool fog = platform::RenderSettings::fog;
    EXPECT_TRUE(fog) << "Mid has fog";
    auto picture = [&](bool merged, bool culled, bool fogged, platform::RenderStats& stats) {
        rs.statics.set_enabled(merged);
        rs.occlusionCulling = culled;
        rs.viewCulling = culled;
        platform::RenderSettings::fog = fogged && fog;
        auto p = Picture(stats);
        platform::RenderSettings::fog = fog;
        return p;
    };

    struct View {
        const char* name;
        Vector3 from, towards;  // from the hero
    } views[] = {
        {"behind the hero", Vector3::zero(), Vector3::zero()},  // where the game's camera stands
        {"up the avenue", Vector3(0, 1.7f, 0), Vector3(0, 1.5f, 60)},
        {"across the street", Vector3(0, 1.7f, 0), Vector3(60, 3, 5)},
        {"down the avenue", Vector3(0, 1.7f, 0), Vector3(0, 2, -60)},
        {"over the roofs", Vector3(-20, 45, -40), Vector3(0, 0, 40)},
        {"from a corner", Vector3(8, 14, 8), Vector3(-40, 0, 60)},
    };
    const auto dir = testing_support::TestOutputDir("CityCulling");
    long occludedSum = 0;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        if (v.from != Vector3::zero()) {
            eye->set_position(hero + v.from);
            eye->LookAt(hero + v.towards);
        }
        platform::RenderStats asGame, uncut, clear, whole;
        const auto game = picture(true, true, true, asGame);
        const auto uncutPicture = picture(true, false, true, uncut);
        const auto clearPicture = picture(true, true, false, clear);
        const auto wholePicture = picture(false, false, false, whole);
        occludedSum += asGame.occluded;
        EXPECT_EQ(uncut.occluded, 0);
        EXPECT_GT(uncut.triangles, asGame.triangles) << "culling leaves triangles out";
        EXPECT_GT(whole.draws, asGame.draws) << "box by box takes more draws";
        std::string file = v.name;
        for (char& ch : file)
            if (ch == ' ') ch = '-';
        EXPECT_TRUE(platform::WritePng((dir / (file + ".png")).string(), 320, 180, game));
        EXPECT_TRUE(platform::WritePng((dir / (file + "-box-by-box-unfogged.png")).string(), 320, 180, wholePicture));
        // A few pixels where coplanar faces meet; a building left out is thousands.
        EXPECT_LT(Differing(game, uncutPicture), 0.001);
        EXPECT_LT(Differing(clearPicture, wholePicture), 0.006);
    }
    EXPECT_GT(occludedSum, 0) << "the buildings hid something in some view";
}

}  // namespace
