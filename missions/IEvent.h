#pragma once
// The twelve game events, in slot order. Gameplay raises them on the mission hub's dispatcher,
// which passes them to the current tasks of the active missions and to the open achievements.
#include <cstdint>
#include <string>

#include "missions/SuicideAchievment.h"
#include "npc/Faction.h"
#include "platform/math/Vector3.h"

class HitEntity;
namespace Game::Vehicle {
class DrivableVehicle;
}
using Game::Vehicle::DrivableVehicle;

namespace Game::Items {
class GameItem;
}

// The kinds of mission item a quest pick-up stands for; the values are designer data.
enum class QwestPickupType : int32_t {};

namespace Game::GlobalComponent::Qwest {

class BaseTask;
using Game::Vehicle::DrivableVehicle;

class IEvent {
public:
    virtual ~IEvent() = default;
    virtual void PlayerDeadEvent(SuicideAchievment::DethType type) {}
    virtual void NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim, HitEntity* killer) {}
    virtual void PickedQwestItemEvent(const platform::Vector3& position, QwestPickupType pickupType, BaseTask* relatedTask) {}
    virtual void PointReachedEvent(const platform::Vector3& position, BaseTask* task) {}
    virtual void PointReachedByVehicleEvent(const platform::Vector3& position, BaseTask* task, DrivableVehicle* vehicle) {}
    virtual void GetIntoVehicleEvent(DrivableVehicle* vehicle) {}
    virtual void GetOutVehicleEvent(DrivableVehicle* vehicle) {}
    virtual void PickUpCollectionEvent(const std::string& collectionName) {}
    virtual void GetLevelEvent(int level) {}
    virtual void GetShopEvent() {}
    virtual void VehicleDrawingEvent(DrivableVehicle* vehicle) {}
    virtual void BuyItemEvent(Game::Items::GameItem* item) {}
};

}  // namespace Game::GlobalComponent::Qwest
