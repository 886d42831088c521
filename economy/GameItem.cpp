/*
 * Lets each kind of item say whether a list of loosely typed parameters means it, and bonuses
 * whether they can be bought. Vehicles, weapons, accessories and packs are matched by address
 * through FirstIs, ammo by number through FirstEquals; a first value of the wrong type gives false
 * rather than an error. Weapon items also gather shared extremes of damage and attack delay in
 * Init.
 */
#include "economy/GameItem.h"

#include "economy/ShopManager.h"
#include "platform/core/Log.h"
#include "player/PlayerInfoManager.h"
#include "vehicles/DrivableVehicle.h"
#include "weapons/Weapon.h"

namespace Game::Items {

namespace {
bool FirstIs(const ItemParameters& p, const void* object) {
    if (p.empty()) return false;
    const void* const* given = std::get_if<const void*>(&p.front());
    return given && *given == object;
}
bool FirstEquals(const ItemParameters& p, int64_t value) {
    if (p.empty()) return false;
    const int64_t* given = std::get_if<int64_t>(&p.front());
    return given && *given == value;
}
}  // namespace

bool GameItemAmmo::SameParametrWithOther(const ItemParameters& parametrs) {
    return FirstEquals(parametrs, static_cast<int64_t>(AmmoType));
}

bool GameItemBonus::CanBeBought() {
    if (BonusType == BonusTypes::Money) {
        PlayerInfoManager* info = PlayerInfoManager::Instance();
        // Reaching the maximum exactly is allowed: with a maximum of 1000, 950 plus 50 can be
        // bought, 950 plus 51 cannot.
        const int64_t max = info ? info->GetMaxValue(PlayerInfoType::Money) : PlayerInfoManager::MoneyMaxValue;
        // 64 bits: money near the maximum plus the bonus does not fit in 32.
        return static_cast<int64_t>(PlayerInfoManager::Money()) + BonusValue <= max;
    }
    // A bonus of 3 can be bought at level 2, but not at level 3 or above.
    if (BonusType == BonusTypes::VIP) return PlayerInfoManager::VipLevel() < BonusValue;
    return true;
}

bool GameItemBonus::SameParametrWithOther(const ItemParameters& parametrs) {
    // Indexes without a check, so the size of the list is tested before each call below.
    auto number = [&](size_t i, int64_t& out) {
        const int64_t* v = std::get_if<int64_t>(&parametrs[i]);
        if (v) out = *v;
        return v != nullptr;
    };
    int64_t a = 0, b = 0;
    if (parametrs.size() == 2) return number(0, a) && number(1, b) && a == static_cast<int64_t>(BonusType) && b == BonusValue;
    if (parametrs.size() == 1) return number(0, a) && a == static_cast<int64_t>(BonusType);
    return false;
}

void GameItemVehicle::Init() {
    const Game::Vehicle::DrivableVehicle* prefab = VehiclePrefab.get();
    platform::Debug::Log("log p: " + (prefab ? prefab->gameObject()->name() : std::string()));
}

bool GameItemVehicle::SameParametrWithOther(const ItemParameters& parametrs) {
    // An unset prefab must match nothing, not even a null pointer in the list.
    return VehiclePrefab && FirstIs(parametrs, VehiclePrefab.get());
}

float GameItemWeapon::maxDamage = 0.0f;
float GameItemWeapon::minAttackDelay = 0.0f;

void GameItemWeapon::Init() {
    const ::Weapon* weapon = Weapon.get();
    if (!weapon) return;
    if (weapon->Damage > maxDamage) maxDamage = weapon->Damage;
    if (maxDamage > DamageLimit) maxDamage = DamageLimit;
    // Zero means no delay recorded yet: weapons with delays of 0.5, 0.2 and 0.8 leave 0.5, 0.2 and
    // 0.2 in turn.
    if (minAttackDelay == 0.0f) minAttackDelay = weapon->AttackDelay;
    if (minAttackDelay != 0.0f && minAttackDelay > weapon->AttackDelay) minAttackDelay = weapon->AttackDelay;
}

bool GameItemWeapon::SameParametrWithOther(const ItemParameters& parametrs) {
    return Weapon && FirstIs(parametrs, Weapon.get());
}

}  // namespace Game::Items

bool GameItemAccessory::SameParametrWithOther(const Game::Items::ItemParameters& parametrs) {
    return ModelPrefab && Game::Items::FirstIs(parametrs, ModelPrefab.get());
}

bool GameItemPack::SameParametrWithOther(const Game::Items::ItemParameters& parametrs) {
    // Compares the address of the list, so another list with equal contents does not match.
    return Game::Items::FirstIs(parametrs, &PackedItems);
}
