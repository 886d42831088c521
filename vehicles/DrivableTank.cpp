#include "vehicles/DrivableTank.h"

#include "npc/BaseStatusNPC.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "vehicles/Autopilot.h"
#include "vehicles/TankGunController.h"
#include "vehicles/VehicleGunMount.h"

namespace Game::Vehicle {

Weapon* DrivableTank::LastFiredGun() const {
    platform::GameObject* go = gunControll.get();
    auto* gun = go ? go->GetComponent<TankGunBase>() : nullptr;
    return gun ? gun->lastFired.get() : nullptr;
}

void DrivableTank::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    MountGunController<TankGunController>(this, GunController.get(), gunControll, driver);
}

void DrivableTank::GetOut() {
    DrivableVehicle::GetOut();
    ReturnGunController(gunControll);
}

void DrivableTank::DeInit() {
    DrivableVehicle::DeInit();
    ReturnGunController(gunControll);
}

bool DrivableTank::IsAbleToEnter() {
    if (!DrivableVehicle::IsAbleToEnter()) return false;
    // An AI crew still aboard keeps the hatch shut.
    const Autopilot* crew = GetComponentInChildren<Autopilot>();
    return !crew || crew->DriverExit || crew->DriverWasKilled;
}

void DrivableTank::OnCollisionSpecific(const platform::Collision& collision) {
    platform::GameObject* other = collision.gameObject();
    if (!other || collision.contactCount() == 0) return;
    auto* person = other->GetComponentInParent<BaseStatusNPC>();
    if (!person) person = other->GetComponentInChildren<BaseStatusNPC>();
    if (!person) return;
    const platform::ContactPoint first = collision.GetContact(0);
    person->OnHit(DamageType::Collision, CurrentDriver.get(), CrushDamage, first.point(), first.normal(), 0.0f);
}

}  // namespace Game::Vehicle
