#include "player/CharacterSensor.h"

#include "platform/scene/GameObject.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"

void CharacterSensor::OnTriggerStay(platform::Collider* other) {
    if (!other) return;
    PlayerInteractionsManager* manager = PlayerInteractionsManager::Instance();
    if (!manager) return;
    auto* vehicle = other->GetComponentInParent<DrivableVehicle>();
    if (!vehicle) return;
    ::Player* player = PlayerInteractionsManager::Player();
    // While the player walks to a car the vehicles around it are obstacles of that walk, not offers.
    if (player && player->MoveToCar) return;
    manager->NewNearestVehicle(vehicle);
}
