#pragma once
// The loadout component on the player body; the live loadout is one profile value.

namespace Game::Shop {

class PlayerStoreProfile {
public:
    static constexpr const char* loadoutSavingKey = "Loadout";

    // Deletes the stored loadout (profile resets).
    static void ClearLoadout();
};

}  // namespace Game::Shop
