// The small body kinds: what each changes of the base body.
#include <algorithm>
#include <cmath>
#include <vector>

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
#include "vehicles/BikeController.h"
#include "vehicles/BikeTrigger.h"
#include "vehicles/MotorcycleController.h"
#include "foundation/PoolManager.h"
#include "platform/scene/Transform.h"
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

namespace {

void EnableBikeTrigger(platform::GameObject* t, bool on) {
    if (!t) return;
    t->SetActive(on);
    if (on)
        if (auto* trigger = t->GetComponent<BikeTrigger>()) trigger->Init();
}

float ContactSpeed(const platform::Collision& collision) {
    return collision.contactCount() > 0 ? Vector3::Dot(collision.relativeVelocity(), collision.GetContact(0).normal()) : 0.0f;
}

const char kMotorcycleReturnTag = 0;

}  // namespace

void DrivableBike::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    EnableBikeTrigger(BikeTrigger.get(), true);
}

void DrivableBike::GetOut() {
    DrivableVehicle::GetOut();
    EnableBikeTrigger(BikeTrigger.get(), false);
}

// Bicycles take no collision damage and make no impact sounds: a hard contact only throws the rider.
void DrivableBike::CollisionHandler(const platform::Collision& collision) {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (!pim || !pim->inVehicle) return;
    if (auto* c = dynamic_cast<BikeController*>(controller.get())) c->DropFromSpeed(ContactSpeed(collision));
}

// ---- Motorbike ----

bool DrivableMotorcycle::IsAbleToEnter() {
    const bool sensorInWater = WaterSensor && WaterSensor->InWater();
    return !(DeepInWater && sensorInWater);
}

void DrivableMotorcycle::StopVehicle() {
    // Run as every pooled bike is taken: the wheel list goes in a kept buffer.
    static thread_local std::vector<platform::WheelCollider*> wheels;
    wheels.clear();
    gameObject()->GetComponentsInChildren<platform::WheelCollider>(wheels, true);
    for (platform::WheelCollider* w : wheels) {
        w->set_motorTorque(0.0f);
        w->set_brakeTorque(StopBrakeTorque);
    }
    wheels.clear();
    if (platform::Rigidbody* rb = MainRigidbody()) rb->set_velocity(Vector3::zero());
}

Vector3 DrivableMotorcycle::GetExitPosition(bool toLeft) { return DrivableVehicle::GetExitPosition(!toLeft); }

void DrivableMotorcycle::Init() {
    if (VehicleStatus* status = GetVehicleStatus()) status->Initialization(true);
    ChangeBodyColor(BodyRenderers);
    if (!WaterSensor) WaterSensor = GetComponentInChildren<::WaterSensor>(true);
    if (::WaterSensor* sensor = WaterSensor.get()) sensor->Init();
    if (PoolManager* pool = PoolManager::InstanceOrNull())
        pool->AddBeforeReturnEvent(gameObject(), PoolEventProcessor::PoolEvent::WithTarget(this, &kMotorcycleReturnTag,
                                                                                            [self = platform::Ref<DrivableMotorcycle>(this)](platform::GameObject*) {
                                                                                                if (DrivableMotorcycle* m = self.get()) {
                                                                                                    if (platform::Rigidbody* rb = m->MainRigidbody()) rb->ResetInertiaTensor();
                                                                                                    m->ConstraintsSetup(false);
                                                                                                }
                                                                                            }));
    platform::Rigidbody* rb = MainRigidbody();
    const auto kept = rb ? rb->constraints() : platform::RigidbodyConstraints::None;
    if (rb) rb->set_constraints(platform::RigidbodyConstraints::None);
    ApplyCenterOfMass(VehiclePoints.CenterOfMass.get());
    if (rb) rb->set_constraints(kept);
}

void DrivableMotorcycle::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    ApplyCenterOfMass(VehiclePoints.CenterOfMass.get());
    ConstraintsSetup(true);
    EnableBikeTrigger(BikeTrigger.get(), true);
}

// The roll lock stays until the rider is dropped or the body goes back to its pool.
void DrivableMotorcycle::GetOut() {
    DrivableVehicle::GetOut();
    EnableBikeTrigger(BikeTrigger.get(), false);
}

void DrivableMotorcycle::ConstraintsSetup(bool isIn) {
    if (platform::Rigidbody* rb = MainRigidbody())
        rb->set_constraints(isIn ? platform::RigidbodyConstraints::FreezeRotationZ : platform::RigidbodyConstraints::None);
}

void DrivableMotorcycle::SteerStabilization(float steer) {
    const Vector3 e = transform()->eulerAngles();
    const float target = -steer * 0.5f;
    const float delta = std::fmod(target - e.z + 540.0f, 360.0f) - 180.0f;
    const float t = std::clamp(15.0f * platform::Time::deltaTime(), 0.0f, 1.0f);
    transform()->set_eulerAngles(Vector3(e.x, e.y, e.z + delta * t));
}

void DrivableMotorcycle::CollisionHandler(const platform::Collision& collision) {
    DrivableVehicle::CollisionHandler(collision);
    const float speed = ContactSpeed(collision);
    if (auto* c = dynamic_cast<MotorcycleController*>(controller.get())) c->DropFromSpeed(speed);
    if (speed <= AiRiderDropSpeed || !DummyDriver || collision.contactCount() == 0) return;
    HitEntity* other = nullptr;
    if (platform::GameObject* go = collision.gameObject())
        if (auto* vehicle = go->GetComponentInParent<DrivableVehicle>()) other = vehicle->CurrentDriver.get();
    DropAiRider(other, collision.GetContact(0).normal());
}

void DrivableMotorcycle::SetDummyDriver(Game::Vehicle::DummyDriver* driver) {
    DrivableVehicle::SetDummyDriver(driver);
    ::DriverStatus* status = driver ? driver->DriverStatus.get() : nullptr;
    if (!status) return;
    using Handler = platform::Delegate<void(float, HitEntity*)>;
    status->DamageEvent.Add(Handler::Bind(static_cast<DrivableVehicle*>(this), &DrivableVehicle::OnDriverStatusDamageEvent));
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (!pools) return;
    platform::Ref<DrivableMotorcycle> self(this);
    platform::Ref<::DriverStatus> seat(status);
    pools->AddBeforeReturnEvent(driver->gameObject(), [self, seat](platform::GameObject*) {
        DrivableMotorcycle* m = self.get();
        if (!m) return;
        if (::DriverStatus* s = seat.get()) s->DamageEvent.Remove(Handler::Bind(static_cast<DrivableVehicle*>(m), &DrivableVehicle::OnDriverStatusDamageEvent));
        if (m->controller) return;
        m->ConstraintsSetup(false);
        if (platform::Rigidbody* rb = m->MainRigidbody()) rb->ResetInertiaTensor();
    });
}

void DrivableMotorcycle::OnDriverStatusDamageEvent(float damage, HitEntity* owner) {
    Game::Vehicle::DummyDriver* rider = DummyDriver.get();
    if (!rider || !owner) return;
    const platform::Transform* at = rider->DriverStatus ? rider->DriverStatus->transform() : rider->transform();
    const Vector3 away = (owner->transform()->position() - at->position()).normalized();
    DropAiRider(owner, away * damage * -DamageForDropMultipler);
}

void DrivableMotorcycle::DropAiRider(HitEntity* disturber, const Vector3& direction) {
    Game::Vehicle::DummyDriver* rider = DummyDriver.get();
    if (!rider) return;
    // A rider thrown off alive gets up again.
    rider->DropRagdoll(disturber, direction, !rider->DriverDead, false, 0.0f);
    ConstraintsSetup(false);
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
}

}  // namespace Game::Vehicle
