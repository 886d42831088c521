#include "player/PlayerSurfaceSensor.h"

#include "foundation/UnderwaterEffect.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"

namespace {

// The player's own drowning check belongs to the player step; it is called once the player has it.
template <class P>
void CheckDrowningOf(P* player) {
    if constexpr (requires { player->CheckDrowning(); }) player->CheckDrowning();
}

}  // namespace

void PlayerSurfaceSensor::Awake() {
    SurfaceSensor::Awake();
    underwaterEffect = Game::GlobalComponent::UnderwaterEffect::Instance();
}

void PlayerSurfaceSensor::Init() { CheckSurface(); }

void PlayerSurfaceSensor::FixedUpdate() {
    CheckSurface();
    if (player) {
        PlayerInteractionsManager* manager = PlayerInteractionsManager::Instance();
        if (manager && manager->inVehicle) CheckDrowningOf(player.get());
    }
    if (underwaterEffect && (AboveWater() || InWater())) underwaterEffect->SetDepth(waterHeight);
}
