#pragma once
// Keeps which pick-ups were taken and which dropped ones still wait in the world.
#include <unordered_set>
#include <vector>

#include "missions/PickUp.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class PickUpManager : public platform::GameBehaviour {
public:
    using HealthPackType = Game::PickUps::HealthPackType;
    static constexpr int MaxPlacedPickups = 20;
    static constexpr int MinMoney = 80;
    static constexpr int MaxMoney = 120;

    // Every template the game may drop, in the order the tables keep them.
    std::vector<platform::Ref<Game::PickUps::PickUp>> Pickups;

    // The registered manager; a bare one is created and kept when the scene has none.
    static PickUpManager* Instance();

    bool PickupWasTaked(const Game::PickUps::PickUp* pickUp) const;
    // Every take ends here: remember it as taken.
    void OnTakedPickup(Game::PickUps::PickUp* pickUp);
    // A generator placed it: cap the dropped list, then list it.
    void RegisterPickup(Game::PickUps::PickUp* pickUp);

    // The drop generators: a pooled copy of the kind's template at the point. A missing template
    // raises the error naming it and places nothing.
    Game::PickUps::PickUp* GenerateMoneyOnPoint(const platform::Vector3& position);
    Game::PickUps::PickUp* GenerateBulletsOnPoint(const platform::Vector3& position, AmmoTypes bulletsType);
    Game::PickUps::PickUp* GenerateHealthPackOnPoint(const platform::Vector3& position, HealthPackType healthPackType);
    // The last energy template of the list.
    Game::PickUps::PickUp* GenerateEnergyOnPoint(const platform::Vector3& position);

    void Awake() override;
    void OnDestroy() override;

private:
    void BuildTables();
    Game::PickUps::PickUp* PlacePickupPrefab(Game::PickUps::PickUp* prefab, const platform::Vector3& position);

    static platform::Ref<PickUpManager> instance;
    std::vector<platform::Ref<Game::PickUps::MoneyPickup>> moneyPickupPrefabs;
    std::vector<platform::Ref<Game::PickUps::BulletsPickup>> bulletsPickupPrefabs;
    std::vector<platform::Ref<Game::PickUps::HealthPickup>> healthPackPrefabs;
    std::vector<platform::Ref<Game::PickUps::EnergyPickup>> energyPackPrefabs;
    std::vector<platform::Ref<Game::PickUps::PickUp>> dropedPickup;
    // Instance ids: a pooled pick-up keeps its identity for the scene's life. Nodes are recycled,
    // since every drop and take adds or drops one.
    std::unordered_set<int, std::hash<int>, std::equal_to<int>, platform::RecycledAllocator<int>> takedPickup;
};
