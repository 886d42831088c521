#pragma once
// The holder of the player's vehicle state: the player, the vehicle it is in, getting in and out.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "vehicles/DrivableVehicle.h"

class Player;

class PlayerInteractionsManager : public platform::GameBehaviour {
public:
    // Set at creation when empty; read while empty, looked up in the scene.
    static PlayerInteractionsManager* Instance();
    // The current player body (through the player registry), or none.
    static ::Player* Player();

    bool inVehicle = false;
    // The player's skeleton sits on a seat of a vehicle that is neither a bicycle nor a motorbike.
    bool sitInVehicle = false;
    // Shown while a ride-on prop is in reach.
    platform::Ref<platform::GameObject> GetInPropsButton;
    // The vehicle on offer, being entered, driven, or last left.
    platform::Ref<DrivableVehicle> LastDrivableVehicle;

    // Candidates reported by the character's sensor, each once, in the order they came.
    std::vector<platform::Ref<DrivableVehicle>> nearestVehicles;
    void NewNearestVehicle(DrivableVehicle* vehicle);
    void ClearNearestVehicle() { nearestVehicles.clear(); }

    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<PlayerInteractionsManager> instance;
};
