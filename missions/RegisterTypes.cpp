#include "app/RegisterTypes.h"
#include "missions/CollectionPickUpsManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "missions/QwestProfileList.h"
#include "platform/core/Serializer.h"

void RegisterMissionsTypes() {
    platform::TypeBuilder<Game::PickUps::PickUp>("Game.PickUps.PickUp");
    platform::TypeBuilder<Game::PickUps::CollectionPickup>("Game.PickUps.CollectionPickup").Base<Game::PickUps::PickUp>();
    platform::TypeBuilder<PickUpManager>("PickUpManager");
    platform::TypeBuilder<CollectionPickUpsManager>("CollectionPickUpsManager");
    platform::TypeOf<QwestProfileList>();
}
