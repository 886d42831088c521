/*
 * Keeps the player's reserves as components looked up by ammunition type and syncs each with the
 * shop's stored count. Calls that look up or change a reserve first run a one-time gathering of
 * the child reserves, so one placed in the scene is found and loaded before a second could be
 * created. Play changes the count in memory, and the store sees it at SaveAmmo, which pausing and
 * quitting reach through SaveAll. Each reserve remembers the last count it shared with the store,
 * so a reload can tell play's changes from the shop's.
 */
#include "weapons/AmmoManager.h"

#include <string>

#include "economy/GameItem.h"
#include "economy/ShopManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"

using namespace platform;
using Game::Items::GameItemAmmo;
using Game::Shop::ShopManager;

std::string_view AmmoTypeName(AmmoTypes type) {
    switch (type) {
        case AmmoTypes::None: return "None";
        case AmmoTypes::mm9: return "mm9";
        case AmmoTypes::Magnum357: return "Magnum357";
        case AmmoTypes::NATO556mm: return "NATO556mm";
        case AmmoTypes::mm762: return "mm762";
        case AmmoTypes::cal12: return "cal12";
        case AmmoTypes::Rocket: return "Rocket";
        case AmmoTypes::HomingRocket: return "HomingRocket";
        case AmmoTypes::Grenade: return "Grenade";
        case AmmoTypes::Battery: return "Battery";
        case AmmoTypes::HVBattery: return "HVBattery";
    }
    // Reached only by a number that matches no enumerator.
    return "None";
}

namespace Game::Items {
void GameItemAmmo::Init() {
    if (AmmoManager* manager = AmmoManager::Instance()) manager->CreateContainer(this);
}
}  // namespace Game::Items

// A reserve without an item reports None, so a lookup by a real type passes it over.
AmmoTypes JointAmmoContainer::Type() const {
    const Game::Items::GameItemAmmo* item = GameItemAmmo.get();
    return item ? item->AmmoType : AmmoTypes::None;
}

void JointAmmoContainer::SaveAmmo() {
    const Game::Items::GameItemAmmo* item = GameItemAmmo.get();
    if (!item) return;
    // Read through the virtual getter, so a player's stamina reserve stores the current stamina
    // rather than ammoCount.
    int count = GetAmmoCount();
    ShopManager::SetBIValue(item->ID, count);
    syncedCount = count;
}

// The first sync takes the stored count as it is; later ones carry the unsaved difference over.
// Synced at 30, fired down to 20, with the store now at 80, the reserve becomes 80 + (20 - 30) =
// 70.
void JointAmmoContainer::UpdateAmmo() {
    const Game::Items::GameItemAmmo* item = GameItemAmmo.get();
    if (!item) return;
    int stored = ShopManager::GetBIValue(item->ID, false);
    // What play changed since the last sync is not in the store yet: keep it on top.
    ammoCount = syncedCount ? stored + (ammoCount - *syncedCount) : stored;
    if (ammoCount < 0) ammoCount = 0;
    // Remembers the stored number, not the sum, so the unsaved difference outlives further reloads
    // until SaveAmmo writes it.
    syncedCount = stored;
}

Game::Character::Stats::CharacterStat* EnergyAmmoContainer::stamina() const {
    // A player made after the reserve is found on first read.
    if (IsPlayer && !staminaOwner) staminaOwner = PlayerInteractionsManager::Player();
    ::Player* p = staminaOwner.get();
    return p ? &p->stats.stamina : nullptr;
}

int EnergyAmmoContainer::GetAmmoCount() {
    if (!IsPlayer) return ammoCount;
    const auto* s = stamina();
    // The fraction is dropped, so 37.9 stamina counts as 37; without a player the count is 0.
    return s ? static_cast<int>(s->Current) : 0;
}

void EnergyAmmoContainer::Awake() {
    if (IsPlayer) staminaOwner = PlayerInteractionsManager::Player();
}

Ref<AmmoManager> AmmoManager::instance;

AmmoManager* AmmoManager::Instance() {
    if (!instance) instance = FindObjectOfType<AmmoManager>();
    return instance.get();
}

void AmmoManager::InitOnce() {
    if (inited) return;
    for (JointAmmoContainer* c : GetComponentsInChildren<JointAmmoContainer>(true)) {
        bool listed = false;
        // A reserve already in the list is not added twice, but it is still loaded below.
        for (auto& r : ammoContainers)
            if (r.get() == c) listed = true;
        if (!listed) ammoContainers.emplace_back(c);
        c->UpdateAmmo();
    }
    inited = true;
}

JointAmmoContainer* AmmoManager::First(AmmoTypes type) {
    for (auto& r : ammoContainers)
        if (JointAmmoContainer* c = r.get(); c && c->Type() == type) return c;
    return nullptr;
}

JointAmmoContainer* AmmoManager::GetContainer(AmmoTypes type) {
    InitOnce();
    return First(type);
}

void AmmoManager::CreateContainer(GameItemAmmo* item) {
    InitOnce();
    // Keeps to one reserve per type: when one exists, the call changes nothing, not even its
    // count.
    if (!item || First(item->AmmoType)) return;
    GameObject* go = GameObject::Create(std::string(AmmoTypeName(item->AmmoType)));
    go->transform()->SetParent(transform(), false);
    auto* c = go->AddComponent<JointAmmoContainer>();
    c->GameItemAmmo = item;
    // This starting stack is not synced yet: an UpdateAmmo replaces it with the stored count, and
    // SaveAll writes it only when the store has no entry for the item.
    c->set_AmmoCount(item->ShopVariables.PerStackAmount);
    ammoContainers.emplace_back(c);
}

void AmmoManager::AddAmmo(AmmoTypes type) {
    InitOnce();
    // Reserves without an item also report None, so the lookup could otherwise pick one of them.
    if (type == AmmoTypes::None) return;
    if (JointAmmoContainer* c = First(type)) {
        const Game::Items::GameItemAmmo* item = c->GameItemAmmo.get();
        c->set_AmmoCount(c->AmmoCount() + (item ? item->ShopVariables.PerStackAmount : 0));
    }
}

void AmmoManager::UpdateAmmo(AmmoTypes type) {
    InitOnce();
    if (JointAmmoContainer* c = First(type)) c->UpdateAmmo();
}

void AmmoManager::AddContainer(GameItemAmmo* item) {
    InitOnce();
    if (!item) return;
    for (auto& r : ammoContainers) {
        JointAmmoContainer* c = r.get();
        const Game::Items::GameItemAmmo* own = c ? c->GameItemAmmo.get() : nullptr;
        // Matched by item ID, while CreateContainer below matches by type.
        if (own && own->ID == item->ID) {
            c->set_AmmoCount(c->AmmoCount() + item->ShopVariables.PerStackAmount);
            return;
        }
    }
    CreateContainer(item);
}

namespace {
bool StoreHolds(int id) {
    ShopManager::GetBIValue(id, false);  // loads the tables when nothing has yet
    // Looks for the key rather than its value, so a stored count of zero still counts as held.
    for (const auto& [key, count] : ShopManager::BoughtItemsCoins)
        if (key == id) return true;
    return false;
}
}  // namespace

void AmmoManager::SaveAll() {
    // A reserve never read from the store is written only when the store holds nothing for it:
    // otherwise its starting value would overwrite the player's stored count.
    for (auto& r : ammoContainers) {
        JointAmmoContainer* c = r.get();
        const Game::Items::GameItemAmmo* item = c ? c->GameItemAmmo.get() : nullptr;
        if (!item) continue;
        if (!c->SyncedCount() && StoreHolds(item->ID)) continue;
        c->SaveAmmo();
    }
}

void AmmoManager::OnApplicationPause(bool paused) {
    if (paused) SaveAll();
}

void AmmoManager::OnApplicationQuit() { SaveAll(); }

void AmmoManager::OnDestroy() {
    // Destroying some other manager leaves the cached one in place.
    if (instance.get() == this) instance = nullptr;
}
