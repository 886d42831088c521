#pragma once
// What the tests that play in the generated city share: loading "GamePlay" as the game does, a
// fresh engine to load it in, and the hidden window the window tests draw into.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "economy/AdMob_Wend.h"
#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Application.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "player/HitEntity.h"

namespace testing_support {

// The tag and layer tables, the game's scenes, then "GamePlay" (it loads on the next frame). Play
// starts fresh: the free-gold offer's play-time count is static and outlives the engine's reset, so
// after 40 s of earlier tests' play the offer would come up and take the cursor from this one.
inline void LoadGamePlay() {
    AdMob_Wend::OneMinuteTime = 0.0f;
    std::vector<platform::SceneProblem> problems;
    ASSERT_TRUE(platform::SceneFile::LoadTagsAndLayers(&problems));
    game_app::RegisterScenes();
    platform::SceneManager::LoadScene("GamePlay");
}

// For tests of dying, losing or running out: the city's help offers would pause play at the first
// hard moment (health below 50, a mission timer near its end), so the help manager is taken out.
inline void WithoutHelpOffers() {
    if (platform::GameObject* help = platform::GameObject::Find("HelpfullAdsManager")) platform::Object::DestroyImmediate(help);
}

// A test in the city: a fresh engine, the settings in memory and "GamePlay" loaded, its play still
// to run; the engine and the keys are reset after it, whatever it left.
class FreshGamePlayTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override {
        platform::Engine::Instance().Reset();
        platform::SettingsStore::OpenInMemory();
        ASSERT_NO_FATAL_FAILURE(LoadGamePlay());
    }
    void TearDown() override {
        platform::InputEvents::Reset();
        platform::Engine::Instance().Reset();
    }
    // Steps 60 Hz frames until `seconds` have passed.
    static void Run(float seconds) { platform::Engine::Instance().Run(seconds, kFrame); }
    static void Frame() { platform::Engine::Instance().StepFrame(kFrame); }
};

// A click of the left mouse button on the middle of `target`, a 20 ms frame after each of the
// move, the press and the release.
inline void ClickOn(platform::Transform* target) {
    platform::Vector3 c[4];
    static_cast<platform::RectTransform*>(target)->GetWorldCorners(c);
    platform::InputEvents::MouseMove(platform::Vector2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f));
    platform::Engine::Instance().StepFrame(0.02f);
    platform::InputEvents::MouseButtonDown(0);
    platform::Engine::Instance().StepFrame(0.02f);
    platform::InputEvents::MouseButtonUp(0);
    platform::Engine::Instance().StepFrame(0.02f);
}

// A gang body to hit: a box of `size` on the "Character" layer at `at` (its middle `centre` above
// that), with `health` to lose.
inline HitEntity* GangTarget(const platform::Vector3& at, const platform::Vector3& size, float health,
                             const platform::Vector3& centre = platform::Vector3::zero()) {
    auto* go = platform::GameObject::Create("Target");
    go->set_layer(platform::LayerNames::NameToLayer("Character"));
    go->transform()->set_position(at);
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->set_size(size);
    box->set_center(centre);
    auto* e = go->AddComponent<HitEntity>();
    e->Faction = Faction::Gang;
    e->Initialization(true);
    e->Health.Setup(health, health);
    return e;
}

// No passers-by: the traffic spawns no more pedestrians and those walking go back to their pool
// (for tests whose aim a walker crossing the line would spoil).
inline void ClearPedestrians() {
    if (auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull()) traffic->MaxCountPedestrians = 0;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    std::vector<BaseNPC*> people(512, nullptr);
    people.resize(static_cast<size_t>(pool->GetItemInUse(people)));
    for (BaseNPC* n : people)
        if (n->CurrentControllerType() == BaseNPC::NPCControllerType::Pedestrian) pool->ReturnToPool(n->gameObject());
}

// Nobody near `at`: the people standing or walking there go back to their pool (their respawners
// wake them again only with their sector), for tests that need a clear view or a clear spot.
inline void ClearPeopleNear(const platform::Vector3& at, float radius) {
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    std::vector<BaseNPC*> people(512, nullptr);
    people.resize(static_cast<size_t>(pool->GetItemInUse(people)));
    for (BaseNPC* n : people)
        if (platform::Vector3::Distance(n->transform()->position(), at) < radius) pool->ReturnToPool(n->gameObject());
}

// No traffic: the traffic spawns no more cars and those driving go back to their pool (for tests
// that drive a lane themselves, where a car coming the other way would stop them).
inline void ClearTraffic() {
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!traffic || !pool) return;
    traffic->MaxCountVehicles = 0;
    const auto cars = traffic->spawnedVehicle;  // a car going back leaves the list
    for (const auto& v : cars)
        if (v) pool->ReturnToPool(v->gameObject());
}

// A hidden window of the given size; the caller skips its test first when there is no display.
inline bool OpenTestWindow(int width, int height) {
    platform::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    return platform::Window::Open(o);
}

// Where a window test saves its frames: <build>/test-output/<name>.
inline std::filesystem::path TestOutputDir(const std::string& name) {
    auto dir = std::filesystem::path(platform::Application::generatedDataPath()).parent_path() / "test-output" / name;
    std::filesystem::create_directories(dir);
    return dir;
}

// Whether `shown` is drawn where `point` projects: a frame is drawn (`draw`) and saved to `png`,
// then drawn again with `shown`'s renderers off; the pixel under the point changes by `change`
// (red, green and blue added up). `onScreen` is false when the point is behind the camera or
// outside the frame.
struct DrawnAtPoint {
    bool onScreen = false;
    int change = 0;
};
inline DrawnAtPoint CompareWithHidden(platform::Camera& camera, platform::GameObject& shown,
                                      const platform::Transform& point, const std::function<void()>& draw,
                                      const std::filesystem::path& png) {
    DrawnAtPoint result;
    int w = 0, h = 0;
    std::vector<std::uint8_t> with, without;
    draw();
    EXPECT_TRUE(platform::Window::ReadFrame(w, h, with));
    EXPECT_TRUE(platform::WritePng(png.string(), w, h, with));
    const platform::Vector3 at = camera.WorldToScreenPoint(point.position());
    auto renderers = shown.GetComponentsInChildren<platform::Renderer>();
    EXPECT_FALSE(renderers.empty()) << shown.name() << " has nothing to draw";
    for (auto* r : renderers) r->set_enabled(false);
    draw();
    int w2 = 0, h2 = 0;
    EXPECT_TRUE(platform::Window::ReadFrame(w2, h2, without));
    for (auto* r : renderers) r->set_enabled(true);
    const int x = static_cast<int>(at.x), y = h - 1 - static_cast<int>(at.y);
    if (at.z <= 0.0f || x < 0 || y < 0 || x >= w || y >= h || w2 != w || h2 != h) return result;
    result.onScreen = true;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    for (size_t c = 0; c < 3; ++c) result.change += std::abs(static_cast<int>(with[i + c]) - static_cast<int>(without[i + c]));
    return result;
}


// How many pixels of a frame `shown` covers: the frame is drawn (`draw`) and saved to `png`, then
// drawn again with `shown`'s renderers off; the pixels whose colour changed are counted.
inline int PixelsChangedByHiding(platform::GameObject& shown, const std::function<void()>& draw, const std::filesystem::path& png) {
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<std::uint8_t> with, without;
    draw();
    EXPECT_TRUE(platform::Window::ReadFrame(w, h, with));
    EXPECT_TRUE(platform::WritePng(png.string(), w, h, with));
    auto renderers = shown.GetComponentsInChildren<platform::Renderer>();
    EXPECT_FALSE(renderers.empty()) << shown.name() << " has nothing to draw";
    for (auto* r : renderers) r->set_enabled(false);
    draw();
    EXPECT_TRUE(platform::Window::ReadFrame(w2, h2, without));
    for (auto* r : renderers) r->set_enabled(true);
    if (w2 != w || h2 != h || with.size() != without.size()) return 0;
    int changed = 0;
    for (size_t i = 0; i + 3 < with.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d += std::abs(static_cast<int>(with[i + c]) - static_cast<int>(without[i + c]));
        if (d > 24) ++changed;
    }
    return changed;
}

}  // namespace testing_support
