#include "app/RegisterTypes.h"
#include "missions/CollectionPickUpsManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "missions/QwestProfileList.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"

namespace Game::PickUps {
platform::TypeInfo& DescribeType(platform::TypeTag<CollectionPickup::CollectionTypes>) {
    using E = CollectionPickup::CollectionTypes;
    return platform::TypeBuilder<E>("Game.PickUps.CollectionPickup+CollectionTypes")
        .Value("Umbrel", E::Umbrel)
        .Value("Corliss", E::Corliss)
        .Value("Ovalier", E::Ovalier)
        .Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<HealthPackType>) {
    using E = HealthPackType;
    return platform::TypeBuilder<E>("PickUpManager+HealthPackType")
        .Value("Random", E::Random)
        .Value("Small", E::Small)
        .Value("Medium", E::Medium)
        .Value("Large", E::Large)
        .Info();
}
}  // namespace Game::PickUps

void RegisterMissionsTypes() {
    using namespace Game::PickUps;
    using platform::GameBehaviour;
    platform::TypeBuilder<PickUp>("Game.PickUps.PickUp").Base<GameBehaviour>().Field("RotateCenter", &PickUp::RotateCenter);
    platform::TypeBuilder<MoneyPickup>("Game.PickUps.MoneyPickup").Base<PickUp>();
    platform::TypeBuilder<BulletsPickup>("Game.PickUps.BulletsPickup").Base<PickUp>();
    platform::TypeBuilder<HealthPickup>("Game.PickUps.HealthPickup")
        .Base<PickUp>()
        .Field("HealthPackType", &HealthPickup::healthPackType);
    platform::TypeBuilder<CollectionPickup>("Game.PickUps.CollectionPickup")
        .Base<PickUp>()
        .Field("CollectionType", &CollectionPickup::CollectionType)
        .Field("m_ShowedName", &CollectionPickup::m_ShowedName);
    platform::TypeBuilder<PickUpManager>("PickUpManager").Base<GameBehaviour>().Field("Pickups", &PickUpManager::Pickups);
    platform::TypeBuilder<CollectionPickUpsManager>("CollectionPickUpsManager").Base<GameBehaviour>();
    platform::TypeOf<QwestProfileList>();
}
