#pragma once
// The cars of the city: their paint, glass and light materials, the body and cabin meshes, and the
// templates (the car and the police car with wheels, entry points, seat, status, water sensor and
// centre of mass; the driving controller; the model attachment with the brake lights; the seat
// entity of the player's driver). Parked cars stand at respawn points the city places.
#include <memory>
#include <string>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "tools/citygen/CityGenerator.h"

namespace platform {
class AudioClip;
class GameObject;
class Material;
class MeshRenderer;
}

namespace citygen {

constexpr const char* kCarTemplate = "Car";
constexpr const char* kPoliceCarTemplate = "PoliceCar";
constexpr const char* kCarControllerTemplate = "CarController";
constexpr const char* kDriverStatusTemplate = "DriverStatus";
constexpr const char* kMotorbikeTemplate = "Motorbike";
constexpr const char* kBicycleTemplate = "Bicycle";
constexpr const char* kHelicopterTemplate = "Helicopter";
constexpr const char* kMechTemplate = "Mech";
constexpr const char* kMechSpiderTemplate = "MechSpider";
constexpr const char* kTankTemplate = "Tank";

// Template building helpers shared by the vehicle content files.
std::shared_ptr<platform::Material> Mat(const char* name);
// A child template object on the parent's layer.
platform::GameObject* Node(platform::GameObject* parent, const std::string& name, const platform::Vector3& local,
                           const platform::Vector3& euler = platform::Vector3::zero());
// A child with a mesh (by name) drawn in a material (by name).
platform::MeshRenderer* Shape(platform::GameObject* parent, const std::string& name, const char* mesh, const char* material,
                              const platform::Vector3& local, const platform::Vector3& scale,
                              const platform::Vector3& euler = platform::Vector3::zero());
std::shared_ptr<platform::AudioClip> Clip(const char* name);
// Registers the template by name and writes it as a file.
void Register(CityOutput& out, platform::GameObject* templ);

// Materials and meshes (files only; the templates read them back).
void GenerateVehicleArt(CityOutput& out);
// The templates, registered by name and written as files; run once the art is on disk.
void GenerateVehicleTemplates(CityOutput& out);
// A city car of the registered car controller and model attachment; `robotForm`: the body a
// transformer robot turns into. Unregistered: the caller dresses it and registers it.
platform::GameObject* MakeCarTemplate(const std::string& name, bool robotForm);
// Makes `spot` (a stashed marker, switched with its sector) a respawn point that places a pooled car of
// `templ` facing `heading` degrees.
void MakeParkedCarSpot(platform::GameObject* spot, const char* templ, float heading);

// Makes `garage` the player's garage: a trigger volume of `inside` (its floor 0.2 up) with the garage
// sensor, and `spot` (a stashed marker) the respawner that places its vehicle of `templ`, facing out.
void MakeGarage(platform::GameObject* garage, platform::GameObject* spot, const platform::Vector3& inside, const char* templ);

}  // namespace citygen
