#include "foundation/GameManager.h"

#include "platform/render/RenderSettings.h"

#include "platform/core/TypeInfo.h"
#include "platform/scene/Instantiate.h"

namespace Game {
namespace Managers {

bool GameManager::ShowDebugs = false;
platform::Ref<GameManager> GameManager::instance;

GameManager* GameManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<GameManager>();
    return instance.get();
}

void GameManager::Awake() {
    if (!instance) instance = this;
}

void GameManager::Start() {
    // The frame rate is not tied to the display.
    platform::QualitySettings::set_vSyncCount(0);
}

}  // namespace Managers
}  // namespace Game
