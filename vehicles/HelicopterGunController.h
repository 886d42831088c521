#pragma once
// The helicopter's guns: a minigun on "Fire" and a rocket launcher on "Fire2" whose rockets leave from
// its launch points in turn, both shooting along the crosshair but never far off the nose (a crosshair
// behind the helicopter sends the shots forward). The weapons come from the pool while it is flown.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/RangeWeaponProjectile.h"
#include "weapons/RangedWeapon.h"

class HitEntity;

namespace Game::Vehicle {

class HelicopterGunController : public platform::GameBehaviour {
public:
    static constexpr const char* MinigunShootStateName = "Fire";
    static constexpr const char* LauncherShootStateName = "Fire2";
    static constexpr float MinigunXMaxAngle = 45.0f;
    static constexpr float MinigunYMaxAngle = 70.0f;
    static constexpr float LauncherXMaxAngle = 10.0f;
    static constexpr float LauncherYMaxAngle = 70.0f;

    // Designer-set.
    platform::Ref<platform::GameObject> MinigunPrefab;
    platform::Ref<platform::GameObject> LauncherPrefab;
    platform::Ref<platform::AudioSource> audioSource;

    // Run-time.
    std::vector<platform::Ref<platform::Transform>> launcherPoints;
    int currentLauncherPointIndex = 0;
    platform::Ref<RangedWeapon> minigunInstance;
    platform::Ref<RangedWeapon> launcherInstance;
    platform::Ref<DrivableHelicopter> currentHelicopter;
    platform::Ref<VehicleController> helicopterController;
    platform::Ref<VehicleStatus> vehStatus;
    platform::Ref<platform::Image> shootIndicator;
    // The weapon of the last shot, minigun or rockets (what a kill from the seat is counted with).
    platform::Ref<Weapon> lastFired;

    void Init(DrivableHelicopter* drivableHelicopter, HitEntity* driver);
    void DeInit();
    void FixedUpdate() override;

    // The crosshair's shot direction for `weapon`, kept within the angles off the nose, then fired.
    void ShootFromWeapon(RangedWeapon* weapon, float xMaxAngle, float yMaxAngle);
    // `direction` in the helicopter's frame: x and y clamped, a backward z mirrored forward; back in world axes.
    static platform::Vector3 LimitDirection(const platform::Transform& frame, const platform::Vector3& direction, float xMax, float yMax);
    void LauncherAttackEvent(Weapon* weapon);
    void InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                            const platform::Vector3& hitVector, float defenceReduction);
    void OverallWeaponAttackEvent(Weapon* weapon);

private:
    RangedWeapon* TakeWeapon(platform::GameObject* prefab, platform::Transform* at, HitEntity* driver);
    bool indicatorLookedUp = false;
};

}  // namespace Game::Vehicle
