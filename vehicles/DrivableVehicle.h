#pragma once
// The pooled vehicle body. It exists whether or not anyone drives it: who sits in it, entry and exit,
// contact damage and impact sounds, deep water and drowning, the return to the pool outside the active
// sectors, the navigation obstacle, paint, centre of mass and inertia. While the player drives, a
// driving controller from the pool sits under it.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "player/HitEntity.h"
#include "player/WaterSensor.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/VehicleSound.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleType.h"

class Player;
class Weapon;

namespace Game::Vehicle {

class VehicleController;
class VehicleSource;
class VehicleStatus;

enum class VehicleDoor : int32_t { LeftDoor = 0, RightDoor = 1 };

class DrivableVehicle : public platform::GameBehaviour, public IInitable {
public:
    // Named points of the body, set in the template.
    struct VehiclePointsContainer {
        platform::Ref<platform::Transform> CenterOfMass;
        platform::Ref<platform::Transform> DriverPosition;
        platform::Ref<platform::Transform> TrafficDriverPosition;
        // 0: where the player walks to for a car door; 0 and 1: the two exit points; 3: the jacking point.
        std::vector<platform::Ref<platform::Transform>> EnterFromPositions;
        platform::Ref<platform::Transform> JumpOutPosition;
        platform::Ref<platform::Transform> leftHandIkPoint;
        platform::Ref<platform::Transform> rightHandIkPoint;
        platform::Ref<platform::GameObject> doorPivot;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<VehiclePointsContainer>);
    };

    static constexpr float MaxSpeedToEnter = 20.0f;  // m/s
    static constexpr float MagicConstant = 0.083f;   // the inertia factor
    static constexpr float BrakeTorqueOnStart = 10.0f;
    static constexpr float relativeSpeedForStrongHit = 30.0f;

    // Designer-set.
    bool CanNotDestroyOutOfActiveSector = false;
    bool DoWatchAdToPlay = false;
    platform::Ref<platform::GameObject> particles;
    bool playNearSound = false;
    platform::Ref<platform::GameObject> VehicleSubstrateColider;
    platform::Ref<platform::GameObject> Wheels;
    platform::Ref<platform::GameObject> VehicleControllerPrefab;
    platform::Ref<VehicleSpecific> VehicleSpecificPrefab;
    platform::Ref<VehicleSound> SoundsPrefab;
    platform::Ref<platform::GameObject> SimpleModel;
    std::vector<platform::Ref<platform::Renderer>> BodyRenderers;
    std::vector<std::shared_ptr<platform::Material>> BodyMaterials;
    bool Tuning = false;
    bool OnGround = false;
    float Acceleration = 1.0f;
    float MaxSpeed = 100.0f;  // km/h, before the player's stat multiplier
    float DamagePerSpeed = 10.0f;
    float SpeedForImpact = 7.0f;
    bool DamagingFromCollision = true;
    VehiclePointsContainer VehiclePoints;
    platform::Ref<::WaterSensor> WaterSensor;
    float MaxAcceptableWaterHigh = 0.8f;
    float ToSitPositionLerpTic = 0.15f;
    float ExitRightMinDistance = 0.0f;
    float ExitLeftMinDistance = 0.0f;
    float ExitUpMinDistance = 3.0f;

    // Run-time.
    platform::Ref<HitEntity> CurrentDriver;
    // The seated AI driver, or none.
    platform::Ref<Game::Vehicle::DummyDriver> DummyDriver;
    bool AnimateGetInOut = true;
    bool DeepInWater = false;
    float waterDepth = -1000.0f;
    int bodyMaterialIndex = 0;
    platform::Ref<VehicleController> controller;
    platform::Ref<VehicleController> oldController;

    DrivableVehicle();
    DrivableVehicle(const DrivableVehicle& other);
    ~DrivableVehicle() override;

    // Class-wide layer numbers, looked up by name the first time a body is created.
    static int chatacterLayerNumber() { return layers_.character; }
    static int smallDynamicLayerNumber() { return layers_.smallDynamic; }
    static int terrainLayerNumber() { return layers_.terrain; }
    static int complexStaticObjectLayerNumber() { return layers_.complexStatic; }
    static int staticObjectLayerNumber() { return layers_.simpleStatic; }
    static int bigDynamicLayerNumber() { return layers_.bigDynamic; }
    static int defaultLayerNumber() { return layers_.defaultLayer; }

    platform::Rigidbody* MainRigidbody();
    bool DriverIsVulnerable();
    VehicleStatus* GetVehicleStatus();
    VehicleSource* GetVehicleSource() const { return vehicleSource.get(); }
    std::shared_ptr<platform::Material> GetBodyMaterial() const;
    // Signed speed along the body's forward, km/h.
    float Speed();
    bool IsTransformer() const { return isTransformer; }
    bool HasObstacle() const { return static_cast<bool>(obstacle_); }

    // Life cycle.
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    // The kinds' answers.
    virtual VehicleType GetVehicleType() { return VehicleType::Car; }
    virtual bool HasExitAnimation() { return true; }
    virtual bool HasEnterAnimation() { return true; }
    virtual bool IsControlsPlayerAnimations() { return false; }
    // The gun last fired from the seat while it is driven; none for a vehicle without guns or
    // before its first shot.
    virtual Weapon* LastFiredGun() const { return nullptr; }
    virtual void ApplyStabilization(float force) {}
    virtual void OnDriverStatusDamageEvent(float damage, HitEntity* owner) {}
    // An AI driver takes the seat: its hit target becomes the current driver.
    virtual void SetDummyDriver(Game::Vehicle::DummyDriver* driver);
    virtual void CheckLocationOnGround() { OnGround = true; }
    // Creation set-up (runs from Awake).
    virtual void CreationSetup();
    void Init() override;
    void DeInit() override;
    virtual bool IsAbleToEnter();
    virtual bool PointOnTheLeft(const platform::Vector3& point);
    virtual void ConstraintsSetup(bool isIn) {}
    virtual void Drive(::Player* driver);
    virtual void SteerStabilization(float steer) {}
    virtual void GetOut();
    virtual bool AddObstacle();
    virtual void RemoveObstacle();
    virtual void StopVehicle();
    virtual void CollisionHandler(const platform::Collision& collision);
    virtual void OnCollisionSpecific(const platform::Collision& collision) {}
    virtual void OpenVehicleDoor(VehicleDoor door, bool isGettingIn) {}
    virtual void doorOpenRotation() {}
    virtual void doorClosedRotation() {}
    virtual platform::Vector3 GetExitPosition(bool toLeft);
    virtual bool IsDoorBlockedOffset(platform::LayerMask blockedLayerMask, platform::Transform* driver, platform::Vector3& offset,
                                     bool horizontalCheckOnly);
    // The body's physics step; the kinds run it from their own.
    virtual void BodyStep();

    void ResetDriver();
    void DestroyVehicle();
    void ApplyCenterOfMass(platform::Transform* point);
    void CalculateInertiaTensor();
    void ChangeBodyColor(const std::vector<platform::Ref<platform::Renderer>>& renderers);
    // The impact sounds and the controller's sparks.
    void ImpactEffects(const platform::Collision& collision);
    // Runs the deep-water test now (the 0.5 s routine calls it).
    void CheckDeepWater();
    // The 10 s sector check's work.
    void CheckSector();

protected:
    platform::Routine CheckingIsOnWater();
    void SetSubstrate(bool on);

    platform::Ref<platform::BoxCollider> boxSource;
    platform::Ref<VehicleSource> vehicleSource;
    std::unique_ptr<SlowUpdateProc> verySlowUpdateProc;
    float hitTimer = 1.0f;
    bool isTransformer = false;
    platform::Ref<VehicleStatus> vehStatus;
    platform::Ref<platform::Rigidbody> mainRigidbody;

private:
    struct Layers {
        int character = 0, smallDynamic = 0, terrain = 0, complexStatic = 0, simpleStatic = 0, bigDynamic = 0, defaultLayer = 0;
    };
    static Layers layers_;
    static void LookUpLayers();
    void OnControllerReturn(platform::GameObject* controllerObject);
    void FinishGetOut();

    platform::Ref<platform::Component> obstacle_;
};

}  // namespace Game::Vehicle

// Call sites that predate the vehicles' namespace.
using Game::Vehicle::DrivableVehicle;
