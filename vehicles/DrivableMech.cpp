#include "vehicles/DrivableMech.h"

#include "foundation/PoolManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "vehicles/MechAnimationController.h"

using platform::Quaternion;
using platform::Vector3;

namespace Game::Vehicle {

void DrivableMech::Init() {
    DrivableVehicle::Init();
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
    if (!AnimationController) AnimationController = GetComponent<Game::Mech::MechAnimationController>();
}

void DrivableMech::DeInit() {
    DrivableVehicle::DeInit();
    if (platform::Rigidbody* rb = MainRigidbody()) rb->ResetInertiaTensor();
}

void DrivableMech::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    FreezeRotation(true);
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!GunControllerPrefab || !pool || gunControll) return;
    platform::GameObject* gun = pool->GetFromPool(GunControllerPrefab.get());
    if (!gun) return;
    gunControll = gun;
    gun->transform()->SetParent(transform());
    gun->transform()->set_localPosition(Vector3::zero());
    gun->transform()->set_localRotation(Quaternion::identity());
    // Its Init(mech, driver), DeInit and direction test come with the vehicle guns.
}

void DrivableMech::GetOut() {
    DrivableVehicle::GetOut();
    FreezeRotation(false);
    if (platform::GameObject* gun = gunControll.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gun);
    gunControll = nullptr;
}

void DrivableMech::FreezeRotation(bool freeze) {
    if (platform::Rigidbody* rb = MainRigidbody())
        rb->set_constraints(freeze ? platform::RigidbodyConstraints::FreezeRotationX | platform::RigidbodyConstraints::FreezeRotationZ
                                   : platform::RigidbodyConstraints::None);
}

}  // namespace Game::Vehicle
