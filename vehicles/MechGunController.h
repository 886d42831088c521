#pragma once
// The mech's guns: two laser guns on "Fire" and a launcher on "Fire2" that fires homing missiles when
// its projectile homes. A mech may be limited to shooting its lasers within a cone off its side.
#include "platform/audio/AudioSource.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/RangeWeaponProjectile.h"
#include "weapons/RangedWeapon.h"

class HitEntity;

namespace Game::Mech {

class MechGunController : public platform::GameBehaviour {
public:
    static constexpr const char* FirstWeaponShootStateName = "Fire";
    static constexpr const char* SecondWeaponShootStateName = "Fire2";

    // Designer-set.
    // Its diagnostic lines (one every frame while driven) only when on.
    bool DebugLog = false;
    bool LimitedShotDirections = false;
    int PermittedAngleForShooting = 25;
    platform::LayerMask WeaponLayerMask = platform::LayerMask(~0);
    platform::LayerMask GroundLayerMask = platform::LayerMask(~0);
    platform::Ref<platform::GameObject> RangedWeaponPrefab;
    platform::Ref<platform::GameObject> LauncherPrefab;
    platform::Ref<platform::AudioSource> audioSource;

    // Run-time.
    platform::Ref<RangedWeapon> rangedWeapon1;
    platform::Ref<RangedWeapon> rangedWeapon2;
    platform::Ref<RangeWeaponProjectile> rangeWeaponProjectile;
    platform::Ref<platform::Image> RechargeIndicator;
    platform::Ref<Game::Vehicle::VehicleStatus> vehStatus;
    platform::Ref<Game::Vehicle::DrivableMech> currentMech;
    // The weapon of the last shot, lasers or launcher (what a kill from the seat is counted with).
    platform::Ref<Weapon> lastFired;

    // `driver` is not used: the weapons belong to the vehicle's own driver.
    void Init(Game::Vehicle::DrivableMech* drivableMech, HitEntity* driver);
    void DeInit();
    void Update() override;

    void ShootFromRangeWeaponProjectile();
    void ShootFromRangedWeapons();
    bool DirectionPermittedForShooting(const platform::Vector3& direction) const;
    // The rule itself: at least about 101.5 degrees off `forward` and within `permittedAngle` of side angle.
    static bool PermittedDirection(const platform::Vector3& direction, const platform::Vector3& forward, int permittedAngle);
    void HomingMissileLaunch(HitEntity* target, const platform::Vector3& targetPosition);
    void WeaponAttackEvent(Weapon* weapon);
    void OverallWeaponAttackEvent(Weapon* weapon);
    void InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                            const platform::Vector3& hitVector, float defenceReduction);

private:
    HitEntity* Driver() const;
};

// Orders raycast hits nearest first.
struct RayHitComparer {
    int Compare(const platform::RaycastHit& x, const platform::RaycastHit& y) const {
        return x.distance() < y.distance() ? -1 : (y.distance() < x.distance() ? 1 : 0);
    }
    bool operator()(const platform::RaycastHit& x, const platform::RaycastHit& y) const { return Compare(x, y) < 0; }
};

}  // namespace Game::Mech
