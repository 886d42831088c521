#pragma once
// The scene a run opens with, and what happens when a scene it needs does not read.
#include <string>

#include "app/CommandLine.h"
#include "platform/scene/Scene.h"

namespace game_app {

// The scene named on the command line; otherwise the default one, except that until the device has
// been measured a run begins with the short first-run performance test, which then hands over to the
// city. Reads the profile, so the settings store must be open.
std::string FirstScene(const Options& options);

// The exit status of a run stopped because a scene it needs did not read.
constexpr int kSceneDamagedStatus = 3;

// Watches scene loads while it lives: a performance test whose file does not read is skipped (one
// error line, the city loads next frame); the city or the first scene not reading stops the run
// (one error line, Application::Quit) instead of playing an empty world.
class StartSceneWatch {
public:
    explicit StartSceneWatch(std::string firstScene);
    ~StartSceneWatch();
    StartSceneWatch(const StartSceneWatch&) = delete;
    StartSceneWatch& operator=(const StartSceneWatch&) = delete;

    // Why the run stops; empty while it can play.
    const std::string& failure() const { return failure_; }

private:
    void OnSceneLoaded(platform::Scene scene, platform::LoadSceneMode mode);

    std::string firstScene_;
    std::string failure_;
};

}  // namespace game_app
