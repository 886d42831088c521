#include "frontend/UIGame.h"

#include "foundation/GameplayUtils.h"

namespace Game::UI {

platform::Ref<UIGame> UIGame::instance;

void UIGame::Awake() { instance = this; }

void UIGame::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void UIGame::Pause() {
    OnPausePanelOpen.Invoke();
    GameplayUtils::PauseGame();
}

void UIGame::Resume() { GameplayUtils::ResumeGame(); }

}  // namespace Game::UI
