/*
 * Drops pick-ups into the world and remembers what became of them. Awake sorts the template list
 * into one table per kind; a generator picks a template from its table, takes a pooled copy and
 * registers it. Registered copies wait in a list, oldest first, until they are taken or pushed out
 * by the cap. Both ends record the instance id as taken, and registering the same pooled object
 * again clears that record.
 */
#include "missions/PickUpManager.h"

#include <algorithm>

#include "foundation/PoolManager.h"
#include "missions/PickUp.h"
#include "platform/core/Exception.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameObject.h"

using Game::PickUps::PickUp;

platform::Ref<PickUpManager> PickUpManager::instance;

PickUpManager* PickUpManager::Instance() {
    if (!instance) {
        // A manager made here starts without templates, so its generators throw, but takes can
        // still be recorded.
        platform::GameObject* go = platform::GameObject::Create("PickUpManager");
        PickUpManager* created = go->AddComponent<PickUpManager>();
        instance = created;  // also when the object was made inactive and has not woken
    }
    return instance.get();
}

void PickUpManager::Awake() {
    if (!instance) instance = this;
    // The tables are built only here; templates added to Pickups later are not seen by the
    // generators.
    BuildTables();
    // The cap's room (and one over it while the oldest goes), so drops in play take no heap.
    dropedPickup.reserve(MaxPlacedPickups + 1);
    takedPickup.reserve(2 * MaxPlacedPickups);
}

void PickUpManager::BuildTables() {
    using namespace Game::PickUps;
    moneyPickupPrefabs.clear();
    bulletsPickupPrefabs.clear();
    healthPackPrefabs.clear();
    energyPackPrefabs.clear();
    // An empty entry fails each cast and is skipped, as is a kind without a table, such as
    // CollectionPickup. List order is kept, which matters because money uses the first template
    // and energy the last.
    for (const auto& p : Pickups) {
        PickUp* prefab = p.get();
        if (auto* b = dynamic_cast<BulletsPickup*>(prefab)) bulletsPickupPrefabs.emplace_back(b);
        else if (auto* h = dynamic_cast<HealthPickup*>(prefab)) healthPackPrefabs.emplace_back(h);
        else if (auto* m = dynamic_cast<MoneyPickup*>(prefab)) moneyPickupPrefabs.emplace_back(m);
        else if (auto* e = dynamic_cast<EnergyPickup*>(prefab)) energyPackPrefabs.emplace_back(e);
    }
}

PickUp* PickUpManager::PlacePickupPrefab(PickUp* prefab, const platform::Vector3& position) {
    platform::GameObject* copy = PoolManager::Instance()->GetFromPool(prefab->gameObject(), position, platform::Quaternion::identity());
    PickUp* pickUp = copy->GetComponent<PickUp>();
    // Registering may return the oldest waiting pick-up to the pool, so placing one can remove
    // another.
    RegisterPickup(pickUp);
    return pickUp;
}

PickUp* PickUpManager::GenerateEnergyOnPoint(const platform::Vector3& position) {
    if (energyPackPrefabs.empty() || !energyPackPrefabs.back()) throw platform::Exception("Energy prefab not assigned!");
    return PlacePickupPrefab(energyPackPrefabs.back().get(), position);
}

PickUp* PickUpManager::GenerateMoneyOnPoint(const platform::Vector3& position) {
    if (moneyPickupPrefabs.empty() || !moneyPickupPrefabs.front()) throw platform::Exception("Pickup Money not assigned!");
    return PlacePickupPrefab(moneyPickupPrefabs.front().get(), position);
}

PickUp* PickUpManager::GenerateBulletsOnPoint(const platform::Vector3& position, AmmoTypes bulletsType) {
    // The first template with this ammunition wins; later duplicates are never used.
    for (const auto& b : bulletsPickupPrefabs)
        if (b && b->BulletType == bulletsType) return PlacePickupPrefab(b.get(), position);
    throw platform::Exception("Pickup bullets for weapon " + std::string(AmmoTypeName(bulletsType)) + " not assigned!");
}

PickUp* PickUpManager::GenerateHealthPackOnPoint(const platform::Vector3& position, HealthPackType healthPackType) {
    HealthPackType wanted = healthPackType;
    // The draw gives 0, 1 or 2, which are the values of Small, Medium and Large.
    if (wanted == HealthPackType::Random) wanted = static_cast<HealthPackType>(platform::Random::Range(0, 3));
    for (const auto& h : healthPackPrefabs)
        if (h && h->healthPackType == wanted) return PlacePickupPrefab(h.get(), position);
    // The message names the size asked for, not the one drawn: a Random request that draws Large
    // without a template is reported as Random.
    throw platform::Exception(
        "Pickup for Helathpack type of " +
        platform::json::EnumText(platform::TypeOf<HealthPackType>(), static_cast<int64_t>(healthPackType)) + " not assigned!");
}

void PickUpManager::OnDestroy() {
    // A second manager going away must not unregister the first.
    if (instance.get() == this) instance = nullptr;
}

bool PickUpManager::PickupWasTaked(const PickUp* pickUp) const {
    // Also true for a pick-up the cap pushed out, which nobody took; null counts as not taken.
    return pickUp && takedPickup.count(pickUp->GetInstanceID()) > 0;
}

void PickUpManager::OnTakedPickup(PickUp* pickUp) {
    if (!pickUp) return;
    takedPickup.insert(pickUp->GetInstanceID());
    auto it = std::find_if(dropedPickup.begin(), dropedPickup.end(), [&](const auto& p) { return p.get() == pickUp; });
    if (it != dropedPickup.end()) dropedPickup.erase(it);
}

void PickUpManager::RegisterPickup(PickUp* pickUp) {
    if (!pickUp) return;
    // A pooled pick-up that went back without being taken (its sector slept) comes out again as the
    // same object: it keeps one place in the list, so the cap never evicts a live copy for a stale one.
    std::erase_if(dropedPickup, [&](const auto& p) { return p.get() == pickUp; });
    // With 20 listed, the front one goes and the new one is added, so the list stays at 20.
    if (static_cast<int>(dropedPickup.size()) >= MaxPlacedPickups) {
        PickUp* oldest = dropedPickup.front().get();
        dropedPickup.erase(dropedPickup.begin());
        // The oldest may have been destroyed already; its place is freed all the same.
        if (oldest) {
            takedPickup.insert(oldest->GetInstanceID());
            oldest->ReturnPickup();
        }
    }
    dropedPickup.emplace_back(pickUp);
    // Pooled objects keep their id, so a mark left from an earlier life would make this fresh drop
    // read as taken.
    takedPickup.erase(pickUp->GetInstanceID());
}
