#pragma once
// What a car shows as it is hurt and destroyed: the smoke of each health stage (grey wisps, thick
// grey smoke, black smoke with flames), the blast of its explosion with its fireball, and the burnt
// wreck that stands in for it for a few seconds, its wheels thrown off; the police car's flashing
// light bar and siren.
#include "platform/math/Vector3.h"
#include "tools/citygen/CityGenerator.h"

namespace platform {
class GameObject;
}
namespace Game::Vehicle {
class VehicleStatus;
}

namespace citygen {

constexpr const char* kCarWreckTemplate = "CarWreck";
constexpr const char* kCarExplosionTemplate = "CarExplosion";

// The puff texture and the smoke, fire and burnt materials (files only).
void GenerateVehicleEffectArt(CityOutput& out);
// The smoke, explosion and wreck templates, registered by name and written as files.
void GenerateVehicleEffectTemplates(CityOutput& out);
// Gives a car's status its smoke anchor (a child of `car` at `smokeAt`), smokes, wreck and blast.
void SetUpCarDamage(platform::GameObject* car, Game::Vehicle::VehicleStatus* status, const platform::Vector3& smokeAt);

// Gives a police car its siren: a looping siren source, the red and blue lamps that flash at the light
// bar (`lightBar`, in the car's frame) and the two map marks.
void SetUpPoliceSiren(platform::GameObject* car, const platform::Vector3& lightBar);

}  // namespace citygen
