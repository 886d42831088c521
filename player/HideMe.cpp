/*
 * Switches the models only when the seated state differs from the remembered one; without a
 * manager the player counts as unseated.
 */
#include "player/HideMe.h"

#include "player/PlayerInteractionsManager.h"

void HideMe::Update() {
    if (Models.empty()) return;
    PlayerInteractionsManager* manager = PlayerInteractionsManager::Instance();
    const bool sitting = manager && manager->sitInVehicle;
    if (isHiden == !sitting) {
        for (auto& m : Models)
            if (m) m->SetActive(!sitting);
        isHiden = sitting;
    }
}
