#pragma once
// The game's command-line options, checked before anything starts.
#include <string>
#include <vector>

namespace game_app {

struct Options {
    float seconds = 10.0f;
    bool secondsGiven = false;
    float fps = 60.0f;
    bool headless = false;
    std::string scene = "Menu";
    bool sceneGiven = false;
    std::string screenshot;
    bool verbose = false;
    bool help = false;
};

// Ranges a run can sensibly take: a day of game time at most, and frame rates that keep a frame
// under a second without simulating more frames than a machine could step.
constexpr double kMaxSeconds = 86400.0;
constexpr double kMinFps = 1.0;
constexpr double kMaxFps = 1000.0;

// The options of `args` (without the program name). False with `error` saying what is wrong;
// the game then exits with status 2. A screenshot's folder must exist already.
bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);

}  // namespace game_app
