#pragma once
// The tank's main gun: the turret (a body on a hinge) turns towards the aim point with a torque, the
// barrel pitches towards it within its limits, and each shot kicks the turret back. The player's tank
// aims through the crosshair and fires on "Fire".
#include "camera/VehicleControlPanels.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleController.h"
#include "weapons/RangeWeaponProjectile.h"
#include "weapons/RangedWeapon.h"

class HitEntity;

namespace Game::Vehicle {

// What both tank guns share: the turret, the barrel, the weapon and their movement.
class TankGunBase : public platform::GameBehaviour {
public:
    static constexpr float ShootEffectDestroyTime = 3.0f;
    static constexpr float Pi = 180.0f;

    // Copied from the tank at Init.
    platform::Ref<platform::Transform> Tower;
    platform::Ref<platform::Transform> MainGun;
    platform::Ref<platform::Transform> MainGunOut;
    // Designer-set.
    platform::Ref<platform::GameObject> LauncherPrefab;
    int FirekickForce = 500;
    int RotationTorque = 100;
    int MainGunSlerpSpeed = 5;
    float MaximumAngularVelocity = 1.0f;
    int MaximumRotaitonLimit = 160;
    float MinElevationLimit = 10.0f;
    float MaxElevationLimit = 25.0f;
    bool UseLimitsForRotation = true;

    // Run-time.
    platform::Ref<platform::Rigidbody> rigidBody;
    platform::Ref<RangedWeapon> tankWeapon;
    platform::Ref<platform::HingeJoint> joint;
    platform::JointLimits jointRotationLimit;
    float inputSteer = 0.0f;
    platform::Ref<VehicleController> currTankController;
    // The weapon of the last shot (what a kill from the seat is counted with).
    platform::Ref<Weapon> lastFired;

    void Init(DrivableTank* drivableTank, HitEntity* driver);
    virtual void DeInit();
    void JointConfiguration();
    // Turns the turret and pitches the barrel towards `target` (world).
    void MoveBarrel(const platform::Vector3& target);
    void WeaponAttackEvent(Weapon* weapon);

protected:
    bool EngineOn() const;
};

class TankGunController : public TankGunBase {
public:
    static constexpr const char* ShootStateName = "Fire";

    platform::Ref<platform::Image> shootIndicator;

    void Update() override;
    void FixedUpdate() override;

private:
    bool indicatorLookedUp = false;
};

}  // namespace Game::Vehicle
