// The game executable: a window when a display is there, else a headless run of simulated time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/GameScenes.h"
#include "app/RegisterTypes.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage: hero [options]\n"
        "  --seconds N        run N seconds, then print a summary (headless default 10; in a window,\n"
        "                     until it is closed)\n"
        "  --fps N            frames per simulated second (default 60)\n"
        "  --scene NAME       scene to start in (default GamePlay)\n"
        "  --headless         no window even when a display is there\n"
        "  --screenshot FILE  after the run, save the frame as PNG (blank when headless)\n"
        "  --help             show this text\n");
}

// Runs in real time until the window closes, the game quits or `seconds` pass (0 = no limit).
void RunWindowed(platform::Engine& engine, float seconds) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double elapsed = 0.0;
    while (!platform::Window::closeRequested() && !platform::Application::quitRequested() &&
           (seconds <= 0.0f || elapsed < seconds)) {
        auto now = clock::now();
        // A stall (window dragged, debugger) must not become one giant step.
        float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        engine.StepFrame(dt);
        elapsed += dt;
        int target = platform::Application::targetFrameRate;
        if (target > 0) std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / target));
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    float seconds = 10.0f;
    bool secondsGiven = false;
    float fps = 60.0f;
    bool headless = false;
    std::string scene = "GamePlay";
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--seconds") {
            seconds = std::strtof(next("--seconds"), nullptr);
            secondsGiven = true;
        } else if (a == "--fps") {
            fps = std::strtof(next("--fps"), nullptr);
        } else if (a == "--scene") {
            scene = next("--scene");
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--screenshot") {
            screenshot = next("--screenshot");
        } else {
            std::fprintf(stderr, "unknown option: %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (!(seconds >= 0.0f) || !(fps > 0.0f)) {
        std::fprintf(stderr, "--seconds must be >= 0 and --fps > 0\n");
        return 2;
    }

    RegisterGameTypes();
    game_app::RegisterScenes();
    if (!SceneManager::HasScene(scene)) {
        std::fprintf(stderr, "no scene named %s\n", scene.c_str());
        return 2;
    }
    bool windowed = !headless && Window::DisplayAvailable() && Window::Open();
    SceneManager::LoadScene(scene);
    Engine& engine = Engine::Instance();
    if (windowed && screenshot.empty()) {
        RunWindowed(engine, secondsGiven ? seconds : 0.0f);
    } else {
        // Fixed steps: a capture shows the same frame on every machine.
        engine.Run(seconds, 1.0f / fps);
    }
    bool shotOk = true;
    if (!screenshot.empty()) shotOk = RenderSystem::Instance().CaptureNow(screenshot, 1);
    engine.Quit();

    // One line per fact; add lines here.
    std::vector<std::pair<std::string, std::string>> summary;
    auto add = [&summary](const char* label, const std::string& value) { summary.emplace_back(label, value); };
    char buf[128];
    add("scene", SceneManager::GetActiveScene().name());
    std::snprintf(buf, sizeof buf, "%.2f s", Time::realtimeSinceStartup());
    add("simulated time", buf);
    add("frames", std::to_string(engine.Stats().frames));
    add("frames drawn", std::to_string(RenderSystem::Instance().framesDrawn()));
    add("physics steps", std::to_string(engine.Stats().physicsSteps));
    add("objects alive", std::to_string(engine.ObjectCount()));
    if (PoolManager* pool = PoolManager::InstanceOrNull()) {
        std::snprintf(buf, sizeof buf, "%d made, %d in use", pool->TotalItemsCount, pool->ItemInUseCount);
        add("pool copies", buf);
    }
    if (SectorManager* sectors = SectorManager::InstanceOrNull()) {
        std::snprintf(buf, sizeof buf, "%d under the camera, %d active", sectors->GetSector(sectors->DynamicWorldCenter()),
                      sectors->ActiveSectorCount());
        add("sectors", buf);
    }
    std::snprintf(buf, sizeof buf, "%ld info, %ld warnings, %ld errors", Debug::CountOf(LogType::Log),
                  Debug::CountOf(LogType::Warning), Debug::CountOf(LogType::Error));
    add("log lines", buf);
    if (!screenshot.empty()) add("screenshot", shotOk ? screenshot : screenshot + " (not written)");

    std::printf("Hero City — %s run\n", windowed ? "windowed" : "headless");
    for (const auto& [label, value] : summary) std::printf("  %-16s %s\n", label.c_str(), value.c_str());
    Window::Close();
    return shotOk ? 0 : 1;
}
