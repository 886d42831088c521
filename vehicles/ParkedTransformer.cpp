#include "vehicles/ParkedTransformer.h"

#include "economy/GameItemPowerUp.h"
#include "economy/ShopManager.h"
#include "economy/StuffManager.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Time.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/Transformer.h"

namespace Game::Vehicle {

void ParkedTransformer::Update() {
    auto* vehicle = GetComponent<DrivableVehicle>();
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    PlayerManager* players = PlayerManager::Instance();
    ::Player* p = players ? players->Player.get() : nullptr;
    const bool heroInside = vehicle && pim && p && PlayerPrefab && !p->IsTransformer && pim->inVehicle &&
                            pim->LastDrivableVehicle.get() == vehicle && !players->IsGettingInOrOut();
    if (!heroInside) refused = false;
    seatedFor = heroInside && !refused ? seatedFor + platform::Time::deltaTime() : 0.0f;
    if (seatedFor < TakeOverDelay) return;
    seatedFor = 0.0f;
    // The robot is the character changer of its body, given with the car: it runs for its time,
    // then the hero comes back; until its cooldown is over the car stays a car.
    Game::Items::GameItemPlayerChanger* changer = Game::Items::GameItemPlayerChanger::ForCharacter(PlayerPrefab.get());
    Game::Items::StuffManager* stuff = Game::Items::StuffManager::Instance();
    if (changer && stuff) {
        if (!Game::Shop::ShopManager::BoughtAlredy(changer)) Game::Shop::ShopManager::Give(changer, true);
        changer->UpdateItem();
        // Its time, not its room: the robot takes the seat without standing anywhere.
        if (changer->isActive || !changer->GameItemPowerUp::CanBeEquiped()) {
            refused = true;
            return;
        }
    }
    // The hero steps out at once and the robot's body takes his place in the car.
    pim->InstantExitVehicle(false);
    // The robot has no get-in or get-out prompt: its key transforms it.
    pim->SwitchInOutVehicleButtons(false, false, false);
    if (changer && stuff) stuff->EquipItem(changer, false);
    else players->SwitchPlayer(PlayerPrefab.get());
    ::Player* body = players->Player.get();
    auto* robot = body ? body->GetComponent<::Transformer>() : nullptr;
    if (!robot) {
        platform::Debug::LogError(PlayerPrefab->name() + " is no transformer: the car stays a car");
        return;
    }
    robot->SeatInCar(gameObject());
}

void ParkedTransformer::Describe() {
    platform::TypeBuilder<ParkedTransformer>("Game.Vehicle.ParkedTransformer")
        .Base<platform::GameBehaviour>()
        .Field("PlayerPrefab", &ParkedTransformer::PlayerPrefab)
        .Field("TakeOverDelay", &ParkedTransformer::TakeOverDelay);
}

}  // namespace Game::Vehicle
