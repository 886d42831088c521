#pragma once
// How a vehicle body carries its gun controller while the player drives it: one copy from the pool,
// under the body at its origin, set up for this body and driver, and torn down (its weapons back in
// their pools) whenever it goes back, whoever returns it.
#include "foundation/PoolManager.h"
#include "platform/core/Delegate.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class HitEntity;

namespace Game::Vehicle {

// Gun: a component with Init(Body*, HitEntity*) and DeInit(). Does nothing while `slot` holds a
// gun or without a template or a pool; returns the mounted gun.
template <class Gun, class Body>
Gun* MountGunController(Body* body, platform::GameObject* prefab, platform::Ref<platform::GameObject>& slot, HitEntity* driver) {
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!prefab || !pool || slot) return nullptr;
    platform::GameObject* copy = pool->GetFromPool(prefab);
    if (!copy) return nullptr;
    slot = copy;
    Gun* gun = copy->GetComponent<Gun>();
    if (gun) {
        static const char kTag = 0;
        pool->AddBeforeReturnEvent(copy, PoolEventProcessor::PoolEvent::WithTarget(gun, &kTag, [ref = platform::Ref<Gun>(gun)](platform::GameObject*) {
                                       if (Gun* g = ref.get()) g->DeInit();
                                   }));
    }
    copy->transform()->SetParent(body->transform());
    copy->transform()->set_localPosition(platform::Vector3::zero());
    copy->transform()->set_localRotation(platform::Quaternion::identity());
    if (gun) gun->Init(body, driver);
    return gun;
}

// Sends the mounted gun back (its DeInit runs first) and forgets it.
inline void ReturnGunController(platform::Ref<platform::GameObject>& slot) {
    if (platform::GameObject* gun = slot.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gun);
    slot = nullptr;
}

}  // namespace Game::Vehicle
