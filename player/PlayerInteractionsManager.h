#pragma once
// The holder of the player's vehicle state: the player, the vehicle it is in, getting in and out.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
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

    // Moves the player there once it is on foot, standing and not getting in or out; a request
    // while another waits replaces it. False without a player body.
    bool TeleportPlayerToPosition(const platform::Vector3& position, const platform::Quaternion& rotation);
    bool TeleportPlayerToPosition(const platform::Vector3& position) {
        return TeleportPlayerToPosition(position, platform::Quaternion::identity());
    }

    void Awake() override;
    void OnDestroy() override;

private:
    platform::Routine Teleport(platform::Vector3 position, platform::Quaternion rotation);
    platform::RoutineHandle teleport;

    static platform::Ref<PlayerInteractionsManager> instance;
};
