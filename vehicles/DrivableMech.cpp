#include "vehicles/DrivableMech.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/MechGunController.h"
#include "vehicles/VehicleGunMount.h"

namespace Game::Vehicle {

void DrivableMech::Init() {
    DrivableVehicle::Init();
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
    if (!AnimationController) AnimationController = GetComponent<Game::Mech::MechAnimationController>();
}

void DrivableMech::DeInit() {
    DrivableVehicle::DeInit();
    ReturnGunController(gunControll);
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
}

void DrivableMech::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    FreezeRotation(true);
    MountGunController<Game::Mech::MechGunController>(this, GunControllerPrefab.get(), gunControll, driver);
}

void DrivableMech::GetOut() {
    DrivableVehicle::GetOut();
    FreezeRotation(false);
    ReturnGunController(gunControll);
}

Game::Mech::MechGunController* DrivableMech::Gun() const {
    platform::GameObject* gun = gunControll.get();
    return gun ? gun->GetComponent<Game::Mech::MechGunController>() : nullptr;
}

Weapon* DrivableMech::LastFiredGun() const {
    Game::Mech::MechGunController* gun = Gun();
    return gun ? gun->lastFired.get() : nullptr;
}

void DrivableMech::FreezeRotation(bool freeze) {
    if (platform::Rigidbody* rb = MainRigidbody())
        rb->set_constraints(freeze ? platform::RigidbodyConstraints::FreezeRotationX | platform::RigidbodyConstraints::FreezeRotationZ
                                   : platform::RigidbodyConstraints::None);
}

}  // namespace Game::Vehicle
