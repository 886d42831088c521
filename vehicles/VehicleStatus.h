#pragma once
// The hit entity of a vehicle; it sits on a child of the vehicle's body. Every hit on the vehicle comes
// here: the health's stage shows as smoke at the smoke anchor, the last stage sets the vehicle burning
// (10 a second until it dies or is repaired), and at death the driver dies, a pooled wreck stands in
// for the body for a few seconds, a pooled blast goes off and the body goes back to its pool. While the
// player drives it the camera passes through the body.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "player/HitEntity.h"
#include "vehicles/DrivableVehicle.h"

class IgnoreCollision;

namespace Game::Vehicle {

class VehicleStatus : public HitEntity {
public:
    enum class SmokeState : int32_t { None = 0, Low = 1, Medium = 2, Critical = 3 };

    friend platform::TypeInfo& DescribeType(platform::TypeTag<SmokeState>);

    struct Smoke {
        VehicleStatus::SmokeState SmokeState = VehicleStatus::SmokeState::None;
        platform::Ref<platform::GameObject> SmokeParticle;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<Smoke>);
    };

    struct SmokeRate {
        float threshold;
        VehicleStatus::SmokeState state;
    };
    // Walked in order: the first threshold strictly below the health fraction gives the state.
    static constexpr SmokeRate SmokeRates[] = {
        {0.75f, SmokeState::None}, {0.5f, SmokeState::Low}, {0.25f, SmokeState::Medium}, {0.0f, SmokeState::Critical}};
    static constexpr float DeadVelocity = 250000.0f;
    static constexpr float CorpseVelocityPower = 10.0f;

    // Designer-set.
    // Drivers seated in an armoured vehicle take only instant damage.
    bool IsArmored = false;
    std::vector<platform::Ref<platform::GameObject>> AdditionalColliders;
    platform::Ref<platform::GameObject> DestroyReplace;
    platform::Vector3 DestroyOffset;
    // Without it the vehicle has no smoke stages and never burns.
    platform::Ref<platform::GameObject> SmokePoint;
    std::vector<Smoke> CarSmokes;
    platform::Ref<platform::GameObject> Explosion;
    float ReplacementDestroyTime = 5.0f;

    // Run-time.
    // The body an explosion pushes and whose driver a collision is blamed on.
    platform::Ref<DrivableVehicle> rootDrivableVehicle;
    platform::Ref<platform::GameObject> rootObject;
    SmokeState currentSmokeState = SmokeState::None;
    platform::Ref<platform::GameObject> destroyedObject;
    platform::Ref<platform::GameObject> currentSmoke;
    std::vector<platform::Ref<platform::ParticleSystem>> currentSmokeParticleSystems;
    bool burned = false;

    // Health as a fraction rounded to tenths, ties to even (0.75 reads 0.8, 0.25 reads 0.2).
    float HealthProcent() const;
    // The root vehicle's driver, or none.
    HitEntity* GetVehicleDriver() const;

    void Start() override { Initialization(false); }
    void OnEnable() override;
    void Initialization(bool setUpHealth) override;
    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos, const platform::Vector3& hitVector,
               float defenceReduction) override;
    void SpecifficEffect(const platform::Vector3& hitPos) override;
    void OnDie(DamageType damageType) override;
    void OnDieAction(bool notDie);
    // Heals by `amount` (the repair offer); a burning vehicle stops burning and gets its engine back.
    void Repair(float amount);
    // The game camera passes through this body (and its extra colliders) until removed.
    void SetCameraIgnoreCollision();
    void RemoveCameraIgnoreCollision();

    // The state a health fraction gives; `current` when no threshold lies below it.
    static SmokeState CalculateSmokeState(float fraction, SmokeState current);
    void UpdateSmokeState();
    void IgniteCar();

private:
    void FindRoot();
    void WorsenRelations();
    const Smoke* GetCurrentSmoke(SmokeState state) const;
    void ReturnSmoke();
    void SpawnWreck();
    void DeInitOnExplosion();
    void OnBodyReturn();
    platform::Routine CarBurned();

    std::vector<platform::Ref<IgnoreCollision>> ignoreCollisionsInstance;
};

// The wreck: its wheels fly off sideways when it appears and are put back before it returns to the pool.
class DestroyedCar : public platform::GameBehaviour {
public:
    struct StartedTranform {
        platform::Ref<platform::GameObject> Object;
        platform::Vector3 LocalPosition;
        platform::Quaternion LocalRotation;
    };

    std::vector<platform::Ref<platform::Rigidbody>> LeftWheels;
    std::vector<platform::Ref<platform::Rigidbody>> RightWheels;
    float WheelPushStrength = 10.0f;
    std::vector<StartedTranform> startedTranforms;

    void Init();
    void DeInitWithDelay(float delay);
    // Every recorded wheel back under the wreck where it was.
    void PutWheelsBack();

private:
    platform::Routine DeInitAfter(float delay);
};

}  // namespace Game::Vehicle
