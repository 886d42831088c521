/*
 * Lets a seated driver be hit as a target separate from the vehicle. Init decides between player
 * and NPC and copies that driver's state; OnHit and OnDie branch on that choice, so Init must run
 * for each new driver before hits arrive.
 */
#include "npc/DriverStatus.h"

#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "platform/scene/GameObject.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DummyDriver.h"

void DriverStatus::Init(platform::GameObject* driverObject, bool Vulnerable) {
    // Everything from the previous driver is reset first, because the branches below return early;
    // a driver object that is neither kind keeps the values set here.
    Initialization(true);
    inArmoredVehicle_ = !Vulnerable;
    Dead = false;
    isPlayer_ = false;
    playerScript = nullptr;
    dummyDriver = nullptr;
    driver = driverObject;
    UseDefenceOf(nullptr);
    if (auto* dummy = driverObject ? driverObject->GetComponent<Game::Vehicle::DummyDriver>() : nullptr) {
        dummyDriver = dummy;
        HitEntity* npc = dummy->DriverNPC ? dummy->DriverNPC->GetComponent<HitEntity>() : nullptr;
        if (!npc) return;
        Health.Max = npc->Health.Max;
        Health.Current = npc->Health.Current;
        UseDefenceOf(npc);
        Faction = npc->Faction;
        return;
    }
    ::Player* p = driverObject ? driverObject->GetComponent<::Player>() : nullptr;
    if (!p) return;
    playerScript = p;
    isPlayer_ = true;
    Health.Max = p->Health.Max;
    Health.Current = p->Health.Current;
    UseDefenceOf(p);
    Faction = p->Faction;
}

void DriverStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
                         const platform::Vector3& hitVector, float defenceReduction) {
    auto* body = dynamic_cast<::Player*>(playerScript.get());
    const bool transformerDriver = isPlayer_ && body && body->IsTransformer;
    // This return comes before the crime report, so a shot stopped by the armour is no crime. A
    // player who drives as a transformer is hurt even in an armoured vehicle.
    if (damageType != DamageType::Instant && inArmoredVehicle_ && !transformerDriver) return;
    if (owner && owner->Faction == ::Faction::Player)
        if (auto* factions = Game::Factions::FactionsManager::Instance()) factions->PlayerAttackHuman(this);
    if (isPlayer_) {
        // The damage lands on the real body; the health copied in Init is not reduced here.
        if (body) body->OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
        return;
    }
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
}

void DriverStatus::OnDie(DamageType damageType) {
    HitEntity::OnDie(damageType);
    if (isPlayer_)
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) pim->DieInCar();
    if (!isPlayer_ && dummyDriver) dummyDriver->DriverDie();
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gameObject());
}
