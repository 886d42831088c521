// The small body kinds: what each changes of the base body.
#include "npc/DriverStatus.h"
#include "platform/core/Exception.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/WaterSensor.h"
#include "vehicles/DrivableBike.h"
#include "vehicles/DrivableCarForTransformer.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleStatus.h"

using platform::Vector3;

namespace Game::Vehicle {

// ---- Transformer's car ----

void DrivableCarForTransformer::Init() {
    // The robot's health was copied in: no full-health reset and no paint choice.
    if (!VehicleControllerPrefab)
        throw platform::Exception(gameObject()->name() + " DrivableVehicle is missing VehicleControllerPrefab");
    if (VehicleStatus* status = GetVehicleStatus()) status->Initialization(false);
    ApplyCenterOfMass(VehiclePoints.CenterOfMass.get());
    if (::WaterSensor* sensor = WaterSensor.get()) sensor->Init();
}

void DrivableCarForTransformer::BodyStep() {
    auto* driver = dynamic_cast<DriverStatus*>(CurrentDriver.get());
    const float half = VehicleSpecificPrefab ? VehicleSpecificPrefab->MaxHeight * 0.5f : 0.0f;
    if (driver && driver->IsPlayer() && transform()->position().y + half < waterDepthLimit)
        driver->OnHit(DamageType::Water, nullptr, platform::Time::deltaTime() * DamagePerDrow, Vector3::zero(), Vector3::zero(), 0.0f);
    DrivableCar::BodyStep();
}

// ---- Bicycle ----

void DrivableBike::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    if (platform::GameObject* t = BikeTrigger.get()) t->SetActive(true);
}

void DrivableBike::GetOut() {
    DrivableVehicle::GetOut();
    if (platform::GameObject* t = BikeTrigger.get()) t->SetActive(false);
}

void DrivableBike::CollisionHandler(const platform::Collision&) {
    if (VehicleController* c = controller.get()) c->DropFrom();
}

// ---- Motorbike ----

bool DrivableMotorcycle::IsAbleToEnter() {
    const bool sensorInWater = WaterSensor && WaterSensor->InWater();
    return !(DeepInWater && sensorInWater);
}

void DrivableMotorcycle::StopVehicle() {
    for (platform::WheelCollider* w : GetComponentsInChildren<platform::WheelCollider>(true)) {
        w->set_motorTorque(0.0f);
        w->set_brakeTorque(StopBrakeTorque);
    }
    if (platform::Rigidbody* rb = MainRigidbody()) rb->set_velocity(Vector3::zero());
}

Vector3 DrivableMotorcycle::GetExitPosition(bool toLeft) { return DrivableVehicle::GetExitPosition(!toLeft); }

// ---- Helicopter ----

bool DrivableHelicopter::AddObstacle() {
    const bool added = DrivableVehicle::AddObstacle();
    if (added)
        if (platform::GameObject* extra = AdditionalObstacles.get()) extra->SetActive(true);
    return added;
}

void DrivableHelicopter::RemoveObstacle() {
    DrivableVehicle::RemoveObstacle();
    if (platform::GameObject* extra = AdditionalObstacles.get()) extra->SetActive(false);
}

// ---- Mech ----

void DrivableMech::Init() {
    DrivableVehicle::Init();
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
}

void DrivableMech::DeInit() {
    DrivableVehicle::DeInit();
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
}

}  // namespace Game::Vehicle
