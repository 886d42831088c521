#include "economy/PlayerStoreProfile.h"

#include "foundation/BaseProfile.h"

namespace Game::Shop {

void PlayerStoreProfile::ClearLoadout() { BaseProfile::ClearValue(loadoutSavingKey); }

}  // namespace Game::Shop
