#pragma once
// The gameplay scene's store; the bought-item tables are stored as key and count arrays.

namespace Game::Shop {

class ShopManager {
public:
    static constexpr const char* BIKeysArrayName = "BoughtItemsKeys";
    static constexpr const char* BIValuesArrayName = "BoughtItemsValues";
    static constexpr const char* GemsPrefix = "Gems";

    // Deletes the stored money key array and, unless coinsOnly, the gem one; the count arrays
    // and the tables in memory stay.
    static void ClearBI(bool coinsOnly);
};

}  // namespace Game::Shop
