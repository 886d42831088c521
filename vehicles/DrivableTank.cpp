#include "vehicles/DrivableTank.h"

#include "foundation/PoolManager.h"
#include "npc/BaseStatusNPC.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using platform::Quaternion;
using platform::Vector3;

namespace Game::Vehicle {

void DrivableTank::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!GunControllerPrefab || !pool || gunControll) return;
    platform::GameObject* gun = pool->GetFromPool(GunControllerPrefab.get());
    if (!gun) return;
    gunControll = gun;
    gun->transform()->SetParent(transform());
    gun->transform()->set_localPosition(Vector3::zero());
    gun->transform()->set_localRotation(Quaternion::identity());
    // Its Init(tank, driver) and the DeInit before it goes back come with the vehicle guns.
}

void DrivableTank::ReturnGun() {
    if (platform::GameObject* gun = gunControll.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gun);
    gunControll = nullptr;
}

void DrivableTank::GetOut() {
    DrivableVehicle::GetOut();
    ReturnGun();
}

void DrivableTank::DeInit() {
    DrivableVehicle::DeInit();
    ReturnGun();
}

bool DrivableTank::IsAbleToEnter() {
    // An AI crew (the autopilot) comes with the vehicles' autopilot; until then only the base test.
    return DrivableVehicle::IsAbleToEnter();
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
