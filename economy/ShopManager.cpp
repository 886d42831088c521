#include "economy/ShopManager.h"

#include <string>

#include "foundation/BaseProfile.h"

namespace Game::Shop {

void ShopManager::ClearBI(bool coinsOnly) {
    BaseProfile::ClearArray<int>(BIKeysArrayName);
    if (!coinsOnly) BaseProfile::ClearArray<int>(std::string(GemsPrefix) + BIKeysArrayName);
}

}  // namespace Game::Shop
