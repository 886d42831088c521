#pragma once
// What the traffic spawns is data: weighted template lists (normalised, merged, picked from), the
// markers that say which pedestrians live in a part of the city, and the car lists of ordinary and
// police traffic.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/BaseListScriptable.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/DummyDriver.h"

namespace Game::Traffic {

struct Chance {
    platform::Ref<platform::GameObject> Prefab;
    // A weight; after `Normalize` a percentage with two decimals.
    float Percent = 0.0f;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<Chance>);
};

struct PrefabDistribution {
    std::vector<Chance> Chances;

    // Scales the weights to percentages; weights that sum to nothing stay as they are.
    PrefabDistribution& Normalize();
    static PrefabDistribution AverageDistribution(const std::vector<const PrefabDistribution*>& distributions);
    // The merge weighted by inverse distance, in the order given.
    static PrefabDistribution AverageDistanceDistribution(
        const std::vector<std::pair<const PrefabDistribution*, float>>& distributionToDistance);
    // A template drawn by weight; none from an empty list.
    platform::GameObject* GetRandomPrefab() const;
    std::string GetStatusForLog() const;
    float Total() const;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<PrefabDistribution>);
};

// A marker placed in the city: the pedestrians that live around it.
class CivilianWeightObject : public platform::GameBehaviour {
public:
    bool IsDebug = false;
    PrefabDistribution Distribution;
    static void Describe();
};

class CarList : public BaseListScriptable<platform::Ref<DrivableVehicle>> {
public:
    std::vector<platform::Ref<DrivableVehicle>>& Items() { return m_Details; }
    const std::vector<platform::Ref<DrivableVehicle>>& Items() const { return m_Details; }
    // A uniformly random car; none from an empty list.
    DrivableVehicle* GetRandomVehicle() const;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<CarList>);
};

struct SpawnVehicleList {
    // The driver component's template: a traffic driver for ordinary cars, an autopilot for police.
    platform::Ref<platform::GameObject> m_AutoPilotPrefab;
    CarList m_VehicleList;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<SpawnVehicleList>);
};

struct CopsSpawnLists {
    // One list per wanted star, index 0 for one star.
    std::vector<SpawnVehicleList> m_Details;
    // Stars beyond the lists use the last, 0 stars the first; none when there are no lists.
    const SpawnVehicleList* GetListByStar(int starCount) const;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<CopsSpawnLists>);
};

// Which seated driver comes with which car.
class VehicleDriversWeight : public platform::GameBehaviour {
public:
    struct VehicleDistribution {
        platform::Ref<DrivableVehicle> Vehicle;
        // Dummy-driver templates.
        PrefabDistribution Distribution;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<VehicleDistribution>);
    };

    platform::Ref<Game::Vehicle::DummyDriver> DefaultDriver;
    std::vector<VehicleDistribution> VehicleDistributions;

    // A driver drawn from the first entry for `vehicle` (a template); the default driver when there
    // is none or the drawn template holds no dummy driver.
    Game::Vehicle::DummyDriver* GetVehicleDriver(const DrivableVehicle* vehicle) const;
    static void Describe();
};

void DescribeSpawnDistributionTypes();

}  // namespace Game::Traffic
