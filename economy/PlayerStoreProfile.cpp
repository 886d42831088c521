/*
 * Keeps the player's loadout in one static object and moves it to and from the profile as a whole
 * under a single key. LoadLoadout replaces the live object, so changes not yet saved are lost.
 * Clearing deletes only the stored copy and leaves the live one as it is.
 */
#include "economy/PlayerStoreProfile.h"

#include <charconv>

#include "foundation/BaseProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"

namespace Game::Shop {

namespace {
constexpr const char* SkinKeys[] = {"HeadID",        "FaceID",         "BodyID",          "ArmsID",           "ForearmsID",
                                    "HandsID",       "UpperLegsID",    "LowerLegsID",     "FootsID",          "HatID",
                                    "GlassID",       "MaskID",         "LeftBraceletID",  "RightBraceletID",  "LeftHuckleID",
                                    "RightHuckleID", "LeftPalmID",     "RightPalmID",     "LeftToeID",        "RightToeID",
                                    "ExternalBodyID", "ExternalForearmsID", "ExternalFootsID"};
}  // namespace

// Starts with 3 active and 5 passive ability slots and every skin key present at 0, while Weapons
// starts with no keys at all.
Loadout::Loadout() : ActiveSuperpowers(3, 0), PasiveSuperpowers(5, 0) {
    for (const char* key : SkinKeys) Skin[key] = 0;
}

int Loadout::WeaponSlotFromKey(const std::string& key) {
    const std::string prefix = WeaponsKeyPrefix;
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return -1;
    int value = 0;
    const char* first = key.data() + prefix.size();
    const char* last = key.data() + key.size();
    auto [end, ec] = std::from_chars(first, last, value, fromBase);
    // The whole rest must be digits that fit an int: "WeaponSlot3" gives 3, but "WeaponSlot3a"
    // stops before the end and gives -1, as does an overflowing number.
    return ec == std::errc() && end == last ? value : -1;
}

platform::TypeInfo& DescribeType(platform::TypeTag<Loadout>) {
    return platform::TypeBuilder<Loadout>("Game.Shop.Loadout")
        .Field("Weapons", &Loadout::Weapons)
        .Field("Skin", &Loadout::Skin)
        .Field("ActiveSuperpowers", &Loadout::ActiveSuperpowers)
        .Field("PasiveSuperpowers", &Loadout::PasiveSuperpowers)
        .Info();
}

Loadout PlayerStoreProfile::CurrentLoadout;

void PlayerStoreProfile::LoadLoadout() {
    try {
        if (BaseProfile::HasKey(loadoutSavingKey)) {
            CurrentLoadout = BaseProfile::GetValue<Loadout>(loadoutSavingKey);
            return;
        }
    } catch (const platform::Exception&) {
    }
    // Reached both when the key is missing and when reading throws, so a damaged entry doesn't
    // stop the load. The stored entry stays until the next SaveLoadout.
    platform::Debug::LogWarning("Cant find saved loadout. Creating new one.");
    CurrentLoadout = Loadout();
}

void PlayerStoreProfile::SaveLoadout() { BaseProfile::StoreValue(CurrentLoadout, loadoutSavingKey); }

void PlayerStoreProfile::ClearLoadout() { BaseProfile::ClearValue(loadoutSavingKey); }

}  // namespace Game::Shop
