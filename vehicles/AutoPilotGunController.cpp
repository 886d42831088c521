/*
 * Turns a tank's gun on the player and fires it while the police are hostile to him. Setup finds
 * the tank through the autopilot and its driver through the dummy inside, and until that succeeds
 * the physics step does nothing. Each step then checks the crew, the relations and the player,
 * picks a target, moves the barrel and fires if the target is in the cone.
 */
#include "vehicles/AutoPilotGunController.h"

#include <algorithm>
#include <cmath>

#include "npc/DriverStatus.h"
#include "npc/FactionsManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/Autopilot.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/DummyDriver.h"

using platform::Vector3;

namespace Game::Vehicle {

// A missing link leaves isInit false, so a later call can try again; once armed, further calls
// change nothing until DeInit.
void AutoPilotGunController::Setup() {
    if (isInit) return;
    Autopilot* pilot = m_AutoPilot.get();
    auto* tank = pilot ? dynamic_cast<DrivableTank*>(pilot->Vehicle()) : nullptr;
    DummyDriver* dummy = tank ? tank->GetComponentInChildren<DummyDriver>() : nullptr;
    ::DriverStatus* driver = dummy ? dummy->DriverStatus.get() : nullptr;
    if (!driver) return;
    Init(tank, driver);
    isInit = true;
}

void AutoPilotGunController::DeInit() {
    if (!isInit) return;
    TankGunBase::DeInit();
    isInit = false;
}

bool AutoPilotGunController::InFiringCone(const Vector3& weapon, const Vector3& forward, const Vector3& target) {
    const Vector3 d = target - weapon;
    if (d.sqrMagnitude() >= FireDistance * FireDistance) return false;
    const float lengths = d.magnitude() * forward.magnitude();
    // Without a direction to measure, the distance alone decides.
    if (lengths < 1e-15f) return true;
    // Rounding can carry the quotient just past 1, where acos gives NaN and a target dead ahead
    // would fail the comparison.
    const float cosine = std::clamp(Vector3::Dot(d, forward) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * 180.0f / 3.14159265f < FireAngle;
}

void AutoPilotGunController::FixedUpdate() {
    if (!isInit) return;
    Autopilot* pilot = m_AutoPilot.get();
    if (!pilot || pilot->DriverExit || pilot->DriverWasKilled) return;
    auto* factions = Game::Factions::FactionsManager::InstanceOrNull();
    // A relation of exactly 0 is not hostile.
    if (!factions || !(factions->GetPlayerRelationsValue(::Faction::Police) < 0.0f)) return;
    ::Player* player = PlayerInteractionsManager::Player();
    if (!player || player->CurrentRagdoll()) return;
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    DrivableVehicle* driven = pim && pim->inVehicle ? pim->LastDrivableVehicle.get() : nullptr;
    const Vector3 target = driven ? driven->transform()->position() : player->transform()->position();
    MoveBarrel(target);
    RangedWeapon* w = tankWeapon.get();
    if (w && InFiringCone(w->transform()->position(), transform()->forward(), target)) w->Attack(w->WeaponOwner(), w->transform()->forward());
}

}  // namespace Game::Vehicle
