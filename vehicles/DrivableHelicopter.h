#pragma once
// The helicopter's body. Blades, drag, the cabin and its gun come with the helicopter's controller.
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableHelicopter : public DrivableVehicle {
public:
    platform::Ref<platform::GameObject> GunControllerPrefab;
    platform::Ref<platform::Transform> MinigunPoint;
    std::vector<platform::Ref<platform::Transform>> RocketsPoints;
    // Shown with the body's own obstacle while the player walks to it.
    platform::Ref<platform::GameObject> AdditionalObstacles;

    VehicleType GetVehicleType() override { return VehicleType::Copter; }
    // True while nobody flies it; a flown one's ground contact is its controller's to report.
    bool IsGrounded() const { return !controller; }
    bool AddObstacle() override;
    void RemoveObstacle() override;
};

}  // namespace Game::Vehicle
