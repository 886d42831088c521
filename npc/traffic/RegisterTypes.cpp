/*
 * Makes the traffic types known to the type system in one call: the two graph records through
 * `TypeOf`, the scene components and authoring tools through their static `Describe` functions.
 */
#include "app/RegisterTypes.h"
#include "npc/traffic/PrefabDistribution.h"
#include "npc/traffic/RoadPoint.h"
#include "npc/traffic/RoadTools.h"
#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficLight.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Serializer.h"

void RegisterTrafficTypes() {
    // The graph text names its point type.
    platform::TypeOf<Game::Traffic::RoadPoint>();
    platform::TypeOf<Game::Traffic::RoadLink>();
    // Covers `CivilianWeightObject` and `VehicleDriversWeight`; the plain records they hold, such
    // as `PrefabDistribution`, have `DescribeType` overloads instead and are not listed here.
    Game::Traffic::DescribeSpawnDistributionTypes();
    Game::Traffic::TrafficManager::Describe();
    Game::Traffic::FastSpawnArea::Describe();
    Game::Traffic::TrafficDriver::Describe();
    Game::Traffic::TrafficLight::Describe();
    // Developer tools: the graph and light authoring components.
    Game::Traffic::Node::Describe();
    Game::Traffic::PointGenerator::Describe();
    Game::Traffic::RoadMapPreprocessor::Describe();
    Game::Traffic::DrawRoad::Describe();
    Game::Traffic::DrawnRoad::Describe();
    Game::Traffic::TrafficNodeClick::Describe();
    Game::Traffic::TrafficPointClick::Describe();
    Game::Traffic::TrafficLightsGenerator::Describe();
}
