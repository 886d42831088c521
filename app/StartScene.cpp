/*
 * Picks the scene a run opens with, and stops or redirects the run when a scene file is damaged.
 * StartSceneWatch listens to the sceneLoaded event from construction to destruction; main creates
 * it before the first load and reads failure() at the end for the exit status.
 */
#include "app/StartScene.h"

#include "frontend/Constants.h"
#include "frontend/PerformanceDetecting.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneFile.h"

namespace game_app {

using namespace platform;

std::string FirstScene(const Options& options) {
    if (options.sceneGiven || Game::GlobalComponent::PerformanceDetecting::DeviceMeasured()) return options.scene;
    return "PerformanceDetecting";
}

StartSceneWatch::StartSceneWatch(std::string firstScene) : firstScene_(std::move(firstScene)) {
    SceneManager::sceneLoaded.Add(Delegate<void(Scene, LoadSceneMode)>::Bind(this, &StartSceneWatch::OnSceneLoaded));
}

// Removal works by an equal delegate, so object and method must match those bound in the
// constructor.
StartSceneWatch::~StartSceneWatch() {
    SceneManager::sceneLoaded.Remove(Delegate<void(Scene, LoadSceneMode)>::Bind(this, &StartSceneWatch::OnSceneLoaded));
}

void StartSceneWatch::OnSceneLoaded(Scene scene, LoadSceneMode) {
    const std::string name = scene.name();
    const std::string damage = SceneFile::DamageOfScene(name);
    if (damage.empty() || !failure_.empty()) return;
    const std::string city = Constants::SceneName(Constants::Scenes::GamePlay);
    if (name == Constants::SceneName(Constants::Scenes::PerformanceDetecting)) {
        // Nothing is stored, so the next start tries the test again.
        Debug::LogError("The performance test is skipped: " + damage);
        SceneManager::LoadSceneAsync(city);
        return;
    }
    // Damage to any other scene does not stop the run; once failure_ is set, later damage is
    // ignored above.
    if (name != city && name != firstScene_) return;
    failure_ = "The scene " + name + " cannot be played: " + damage;
    Debug::LogError(failure_);
    Application::Quit();
}

}  // namespace game_app
