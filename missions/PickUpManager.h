#pragma once
// Keeps which pick-ups were taken and which dropped ones still wait in the world.
#include <unordered_set>
#include <vector>

#include "missions/PickUp.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class PickUpManager : public platform::GameBehaviour {
public:
    static constexpr int MaxPlacedPickups = 20;

    // The registered manager; a bare one is created and kept when the scene has none.
    static PickUpManager* Instance();

    bool PickupWasTaked(const Game::PickUps::PickUp* pickUp) const;
    // Every take ends here: remember it as taken.
    void OnTakedPickup(Game::PickUps::PickUp* pickUp);
    // A generator placed it: cap the dropped list, then list it.
    void RegisterPickup(Game::PickUps::PickUp* pickUp);

    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<PickUpManager> instance;
    std::vector<platform::Ref<Game::PickUps::PickUp>> dropedPickup;
    // Instance ids: a pooled pick-up keeps its identity for the scene's life.
    std::unordered_set<int> takedPickup;
};
