/*
 * Shows or hides the weapon panel and pauses or resumes the game along with it.
 */
#include "frontend/ChooseWeaponPanel.h"

#include "frontend/UIGame.h"
#include "platform/scene/GameObject.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"

void ChooseWeaponPanel::OpenPanel() {
    // Both refusals come before any change, so a refused call leaves the game running; a missing
    // manager refuses nothing.
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance(); pim && pim->inVehicle) return;
    if (PlayerManager* pm = PlayerManager::Instance())
        if (Player* p = pm->Player.get(); p && p->CurrentRagdoll()) return;
    gameObject()->SetActive(true);
    if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance()) ui->Pause();
}

void ChooseWeaponPanel::ClosePanel() {
    gameObject()->SetActive(false);
    if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance()) ui->Resume();
}
