#include "app/StartScene.h"

#include "frontend/PerformanceDetecting.h"

namespace game_app {

std::string FirstScene(const Options& options) {
    if (options.sceneGiven || Game::GlobalComponent::PerformanceDetecting::DeviceMeasured()) return options.scene;
    return "PerformanceDetecting";
}

}  // namespace game_app
