// The game executable: a window when a display is there, else a headless run of simulated time.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameTimes.h"
#include "app/GameScenes.h"
#include "app/HeapCount.h"
#include "app/RegisterTypes.h"
#include "app/StartScene.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/GameManager.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "platform/core/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"

namespace {

// Set by SIGINT and SIGTERM: the run ends after the current frame and saves like a normal quit.
volatile std::sig_atomic_t g_stopSignal = 0;

// A signal handler may call very few functions, so it only sets the flag; the run loops see it
// through Stopping() before the next frame.
void OnStopSignal(int) { g_stopSignal = 1; }

bool Stopping() { return g_stopSignal != 0 || platform::Application::quitRequested(); }

// The ranges and defaults are written out by hand: they must follow kMaxSeconds, kMinFps, kMaxFps
// and the defaults in Options when those change.
void PrintHelp() {
    std::printf(
        "Usage: hero [options]\n"
        "  --seconds N        run N seconds (0 to 86400), then print a summary (headless default 10;\n"
        "                     in a window, until it is closed)\n"
        "  --fps N            frames per simulated second, 1 to 1000 (default 60)\n"
        "  --scene NAME       scene to start in (default Menu; until the device has been\n"
        "                     measured, a default start first runs the short performance test)\n"
        "  --headless         no window even when a display is there\n"
        "  --screenshot FILE  after the run, save the frame as PNG (blank when headless) into\n"
        "                     a folder that exists\n"
        "  --verbose          print the developers' debug lines too (warnings and errors always)\n"
        "  --help             show this text\n"
        "Saved settings and progress live in $HERO_DATA_DIR, else $XDG_DATA_HOME/hero, else\n"
        "~/.local/share/hero.\n"
        "Exit status: 0 done, 1 the screenshot was not written, 2 a bad command line, 3 a scene\n"
        "the run needs does not read.\n");
}

// Each played frame's wall time and costs. A scene load is left out, with the frame after it, which wakes
// and starts the new scene's objects: both measure the load, not play.
game_app::FrameTimes g_frameTimes;
game_app::FrameCosts g_frameCosts;
bool g_inStep = false;
int g_framesToLeaveOut = 0;

// A load inside a step spoils that frame and the next, hence 2; the first load in main comes
// before any step, hence 1. The count is set, not added to, so two loads in one frame still leave
// out two.
void OnSceneLoaded(platform::Scene, platform::LoadSceneMode) { g_framesToLeaveOut = g_inStep ? 2 : 1; }

double CpuMs(clockid_t which) {
    // Zeroed first, so a clock that cannot be read gives 0 ms. 2 s and 500000000 ns come out as
    // 2500 ms.
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Copies the pools have made so far (none without a pool manager).
int PoolCopies() {
    PoolManager* pools = PoolManager::InstanceOrNull();
    return pools ? pools->TotalItemsCount : 0;
}

void TimedStep(platform::Engine& engine, float dt) {
    using clock = std::chrono::steady_clock;
    // The counters are read outside the begin and end times, so reading them does not lengthen the
    // measured frame. All are running totals; the frame's share is the difference taken after the
    // step.
    const int copies = PoolCopies();
    const long allocations = game_app::HeapAllocations();
    const double thread = CpuMs(CLOCK_THREAD_CPUTIME_ID), process = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto begin = clock::now();
    g_inStep = true;
    engine.StepFrame(dt);
    g_inStep = false;
    const auto end = clock::now();
    // Tested after the step: the frame is played as usual and only its figures are dropped, for
    // both recorders together.
    if (g_framesToLeaveOut > 0) {
        --g_framesToLeaveOut;
        return;
    }
    g_frameTimes.Add(std::chrono::duration<double, std::milli>(end - begin).count());
    g_frameCosts.Add(game_app::HeapAllocations() - allocations, PoolCopies() != copies, CpuMs(CLOCK_THREAD_CPUTIME_ID) - thread,
                     CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process);
}

// Runs in real time until the window closes, the game quits or `seconds` pass (0 = no limit).
void RunWindowed(platform::Engine& engine, float seconds) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double elapsed = 0.0;
    while (!platform::Window::closeRequested() && !Stopping() &&
           (seconds <= 0.0f || elapsed < seconds)) {
        auto now = clock::now();
        // A stall (window dragged, debugger) must not become one giant step.
        float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        TimedStep(engine, dt);
        // Counts the shortened steps, so `seconds` is game time: a stall of 3 s adds only 0.1 s.
        elapsed += dt;
        int target = platform::Application::targetFrameRate;
        // The wait is measured from the start of the frame, so work is part of it: at a target of
        // 50 a frame lasts 20 ms, and after 5 ms of work about 15 ms are slept. A frame that took
        // longer does not wait.
        if (target > 0) std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / target));
    }
}

// Fixed steps of simulated time: a capture shows the same frame on every machine.
void RunHeadless(platform::Engine& engine, float seconds, float dt) {
    // The limit counts from the clock's present value. The 1e-9 in the loop absorbs rounding in
    // the summed steps, which could otherwise end just short of the limit and add a frame: 10 s at
    // 60 fps is 600 steps. With 0 seconds no frame is stepped.
    const double end = platform::Time::realtimeSinceStartup() + seconds;
    while (platform::Time::realtimeSinceStartup() + 1e-9 < end && !Stopping()) TimedStep(engine, dt);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    game_app::Options options;
    std::string error;
    if (!game_app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        PrintHelp();
        return 0;
    }
    const std::string& scene = options.scene;
    const std::string& screenshot = options.screenshot;

    // The summary and anything else on the standard output reach a file line by line.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Verbose can only switch the debug lines on; a ShowDebugs that is already true stays true.
    Game::Managers::GameManager::ShowDebugs = Game::Managers::GameManager::ShowDebugs || options.verbose;
    Debug::SetVerbose(Game::Managers::GameManager::ShowDebugs);
    RegisterGameTypes();
    game_app::RegisterScenes();
    // Needs the registry that RegisterScenes has just filled, and runs before the settings store
    // or a window is opened, so a wrong name leaves neither to close.
    if (!SceneManager::HasScene(scene)) {
        std::fprintf(stderr, "no scene named %s\n", scene.c_str());
        return 2;
    }
    // The player's progress is read before the first scene wakes, from the folder the README names.
    SettingsStore::Open(Application::persistentDataPath() + "/prefs.db");
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // The interface font comes from a system package; its absence is logged once, here.
    Font::CheckDefault();

    // Read left to right: --headless skips the display test, and a window that fails to open turns
    // the run into a headless one instead of ending it.
    bool windowed = !options.headless && Window::DisplayAvailable() && Window::Open();
    // Sound only with a window; headless runs mix silently so time and play state still advance.
    bool sound = windowed && AudioSystem::Instance().OpenDevice();
    const std::string first = game_app::FirstScene(options);
    // The watch and the handler below have to be registered before LoadScene, or the first scene's
    // load would go unseen: its damage would not stop the run and its first frame would be timed.
    game_app::StartSceneWatch watch(first);
    SceneManager::sceneLoaded.Add(Delegate<void(Scene, LoadSceneMode)>(&OnSceneLoaded));
    SceneManager::LoadScene(first);
    Engine& engine = Engine::Instance();
    const auto started = std::chrono::steady_clock::now();
    // With a screenshot the fixed steps are used even when a window is open.
    if (windowed && screenshot.empty()) {
        // Options::seconds is 10 by default, which is meant for headless runs; secondsGiven tells
        // that default from a 10 the user typed, and without one 0 means no limit.
        RunWindowed(engine, options.secondsGiven ? options.seconds : 0.0f);
    } else {
        RunHeadless(engine, options.seconds, 1.0f / options.fps);
    }
    bool shotOk = true;
    // The capture and the music state below are taken before engine.Quit, while the scene is still
    // there.
    if (!screenshot.empty()) shotOk = RenderSystem::Instance().CaptureNow(screenshot, 1);
    std::string music = "none";
    if (BackgroundMusic* player = BackgroundMusic::Instance())
        if (AudioSource* source = player->GetAudioSource())
            music = source->isPlaying() && source->clip() ? "playing " + source->clip()->resourcePath() : "stopped";
    // Quitting tells every component (the counters save), then the store writes what is pending.
    engine.Quit();
    const std::string storePath = SettingsStore::CurrentPath();
    SettingsStore::Close();

    // One line per fact; add lines here.
    std::vector<std::pair<std::string, std::string>> summary;
    auto add = [&summary](const char* label, const std::string& value) { summary.emplace_back(label, value); };
    // One buffer serves all lines: add copies the text into a string, so the next snprintf may
    // overwrite it. Longer text is cut at 159 characters.
    char buf[160];
    add("scene", SceneManager::GetActiveScene().name());
    std::snprintf(buf, sizeof buf, "%.2f s", Time::realtimeSinceStartup());
    add("simulated time", buf);
    add("frames", std::to_string(engine.Stats().frames));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::snprintf(buf, sizeof buf, "%.1f per second of real time", wall > 0.0 ? static_cast<double>(engine.Stats().frames) / wall : 0.0);
    add("frame rate", buf);
    // A short run may have left out all its frames, and then the lines on frame time, processor
    // time and allocations are missing rather than full of zeros.
    if (g_frameTimes.count() > 0) {
        // Percentiles are bin middles: if the median frame took 16.67 ms and others took longer,
        // it falls in bin 333 and comes back as 333.5 * 0.05 = 16.675 ms, shown as 60 fps.
        const double median = g_frameTimes.Percentile(0.5);
        std::snprintf(buf, sizeof buf, "median %.2f ms (%.0f fps), 99th percentile %.2f ms, slowest %.1f ms, over %ld frames",
                      median, median > 0.0 ? 1000.0 / median : 0.0, g_frameTimes.Percentile(0.99), g_frameTimes.slowest(),
                      g_frameTimes.count());
        add("frame time", buf);
        std::snprintf(buf, sizeof buf, "%.2f ms a frame on the game's thread, %.2f ms on the others", g_frameCosts.ThreadCpuMs(),
                      g_frameCosts.OtherThreadsCpuMs());
        add("processor time", buf);
        std::snprintf(buf, sizeof buf, "%.2f a frame over %ld frames (the last in frame %ld), %ld more in %ld frames in which a pool made a copy",
                      g_frameCosts.AllocationsPerFrame(), g_frameCosts.frames() - g_frameCosts.copyingFrames(),
                      g_frameCosts.lastAllocatingFrame(), g_frameCosts.copyingAllocations(), g_frameCosts.copyingFrames());
        add("allocations", buf);
    }
    add("frames drawn", std::to_string(RenderSystem::Instance().framesDrawn()));
    // The totals cover the whole run and are divided by the drawn frames; the test keeps a run
    // that drew nothing from dividing by 0. 3000000 triangles over 100 frames print as 30k.
    if (long drawn = RenderSystem::Instance().framesDrawn(); drawn > 0) {
        const RenderStats& t = RenderSystem::Instance().totalStats();
        const double n = static_cast<double>(drawn);
        std::snprintf(buf, sizeof buf, "%.0f draws, %.0f instances, %.0fk triangles (%.0f bodies, %.0fk), %.2f ms main thread a frame",
                      static_cast<double>(t.draws) / n, static_cast<double>(t.instances) / n, static_cast<double>(t.triangles) / n / 1e3,
                      static_cast<double>(t.skinnedBodies) / n, static_cast<double>(t.skinnedTriangles) / n / 1e3, t.cpuMs / n);
        add("drawing", buf);
    }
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
    std::snprintf(buf, sizeof buf, "%ld warnings, %ld errors (%ld debug lines%s)", Debug::CountOf(LogType::Warning),
                  Debug::CountOf(LogType::Error), Debug::CountOf(LogType::Log), Debug::Verbose() ? "" : ", shown with --verbose");
    add("log lines", buf);
    add("settings store", storePath.empty() ? std::string("in memory, not saved") : storePath);
    std::snprintf(buf, sizeof buf, "%s, %.2f s mixed", sound ? "sound device" : "silent", AudioSettings::dspTime());
    add("audio", buf);
    add("music", music);
    if (!screenshot.empty()) add("screenshot", shotOk ? screenshot : screenshot + " (not written)");

    std::printf("Hero City — %s run\n", windowed ? "windowed" : "headless");
    // Labels are padded to 16 characters, so a longer one would push its value out of the column.
    for (const auto& [label, value] : summary) std::printf("  %-16s %s\n", label.c_str(), value.c_str());
    AudioSystem::Instance().CloseDevice();
    Window::Close();
    // A damaged scene outranks a screenshot that was not written: the status is 3, not 1. The
    // summary has been printed in either case.
    if (!watch.failure().empty()) {
        std::fprintf(stderr, "hero: %s\n", watch.failure().c_str());
        return game_app::kSceneDamagedStatus;
    }
    return shotOk ? 0 : 1;
}
