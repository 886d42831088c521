#pragma once
// The car-to-robot transformer's content: the yellow striped car the robot turns into, the traffic's
// robot car, the model that plays the transformation, and the parked robot car the player can take.
#include "tools/citygen/CityGenerator.h"

namespace platform {
class GameObject;
}

namespace citygen {

constexpr const char* kRobotCarTemplate = "RobotCar";
constexpr const char* kTransformerCarTemplate = "TransformerCar";
constexpr const char* kParkedRobotCarTemplate = "ParkedRobotCar";
constexpr const char* kTransformationModelTemplate = "TransformationModel";
// Hand-written templates that name the generated ones.
constexpr const char* kRobotNpcTemplate = "NPC/Robot";
constexpr const char* kRobotPlayerTemplate = "RobotPlayer";

// The templates, registered by name and written as files; run after the vehicle templates.
void GenerateTransformerTemplates(CityOutput& out);

}  // namespace citygen
