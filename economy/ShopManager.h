#pragma once
// The gameplay scene's store; the bought-item tables are stored as key and count arrays.
#include <utility>
#include <vector>

namespace Game::Items {
class GameItem;
}

namespace Game::Shop {

class ShopManager {
public:
    static constexpr const char* BIKeysArrayName = "BoughtItemsKeys";
    static constexpr const char* BIValuesArrayName = "BoughtItemsValues";
    static constexpr const char* GemsPrefix = "Gems";

    // Item ID and bought count, in the order the IDs were first added.
    using BoughtTable = std::vector<std::pair<int, int>>;
    static BoughtTable BoughtItemsCoins;
    static BoughtTable BoughtItemsGems;

    // Deletes the stored money key array and, unless coinsOnly, the gem one; the count arrays
    // and the tables in memory stay.
    static void ClearBI(bool coinsOnly);
    static void LoadBI();
    static void SaveBI();
    // The count under the ID, 0 when absent; loads the tables first when nothing has yet.
    static int GetBIValue(int id, bool inGems);
    // Sets the money-table count (adding the ID when missing) and saves the tables.
    static void SetBIValue(int id, int value);

    // Gives the item: its count in the table it is bought with grows by one stack (an item owned
    // at most once and already owned gets nothing), then the item's OnBuy runs and the tables save.
    static void Give(Game::Items::GameItem* item, bool onBuy);

    // Whether the item's ID is in the table it is bought with (gems for gem-priced items).
    static bool BoughtAlredy(const Game::Items::GameItem* item);

private:
    static bool biLoaded;
};

}  // namespace Game::Shop
