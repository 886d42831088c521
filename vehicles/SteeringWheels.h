#pragma once
// The wheels that steer; the first is the front wheel of a two-wheeler.
#include <vector>

#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class SteeringWheels : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<platform::WheelCollider>> Wheels;
};

}  // namespace Game::Vehicle
