// The game executable. Until the window lands it runs headless for a span of simulated time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameScenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage: hero [options]\n"
        "  --seconds N   run N seconds of game time, then print a summary (default 10)\n"
        "  --fps N       frames per simulated second (default 60)\n"
        "  --scene NAME  scene to start in (default GamePlay)\n"
        "  --help        show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    float seconds = 10.0f;
    float fps = 60.0f;
    std::string scene = "GamePlay";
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
        } else if (a == "--fps") {
            fps = std::strtof(next("--fps"), nullptr);
        } else if (a == "--scene") {
            scene = next("--scene");
        } else {
            std::fprintf(stderr, "unknown option: %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (!(seconds >= 0.0f) || !(fps > 0.0f)) {
        std::fprintf(stderr, "--seconds must be >= 0 and --fps > 0\n");
        return 2;
    }

    game_app::RegisterScenes();
    if (!SceneManager::HasScene(scene)) {
        std::fprintf(stderr, "no scene named %s\n", scene.c_str());
        return 2;
    }
    SceneManager::LoadScene(scene);
    Engine& engine = Engine::Instance();
    engine.Run(seconds, 1.0f / fps);
    engine.Quit();

    std::printf("Hero City — headless run\n");
    std::printf("  scene            %s\n", SceneManager::GetActiveScene().name().c_str());
    std::printf("  simulated time   %.2f s\n", Time::realtimeSinceStartup());
    std::printf("  frames           %ld\n", engine.Stats().frames);
    std::printf("  physics steps    %ld\n", engine.Stats().physicsSteps);
    std::printf("  objects alive    %zu\n", engine.ObjectCount());
    std::printf("  log lines        %ld info, %ld warnings, %ld errors\n", Debug::CountOf(LogType::Log),
                Debug::CountOf(LogType::Warning), Debug::CountOf(LogType::Error));
    return 0;
}
