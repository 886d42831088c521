#pragma once
// The humanoid motor: once per physics step it turns one input record into the body's movement
// state, rigid-body velocity and rotation, capsule shape and the animation parameters. The powers
// (obstacles, wall climbing, rope, super flight, throws) hang off the same record and are switched
// by the player's data; the rope's steps live in AnimationControllerRope.cpp, the throws' in
// AnimationControllerThrows.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Text.h"
#include "player/AttackState.h"
#include "player/ClimbingSensors.h"
#include "player/ObstacleHelper.h"
#include "player/Player.h"
#include "player/Rope.h"
#include "player/SurfaceSensor.h"
#include "vehicles/DrivableVehicle.h"
#include "weapons/WeaponController.h"


namespace Game::Character::CharacterController {

enum class AnimState : int32_t { Move = 0, MoveAim = 1, Crouch = 2, Death = 3, Obstacle = 4, Jump = 5, WallClimb = 6, GetInOutVehicle = 7, Fly = 8, FlyAim = 9 };

class AnimationController : public platform::GameBehaviour {
public:
    enum class RopeShootState : int32_t { FlyStarting = 0, DragStarting = 1, Flying = 2, Default = 3 };

    struct LookAtWeights {
        float weight = 1.0f;
        float bodyWeight = 0.2f;
        float headWeight = 2.5f;
        float eyesWeight = 0.0f;
        float clampWeight = 0.5f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<LookAtWeights>);
    };

    struct AdvancedSettings {
        float stationaryTurnSpeed = 180.0f;
        float movingTurnSpeed = 360.0f;
        float crouchHeightFactor = 0.6f;
        float FlyHeightFactor = 1.2f;
        float autoTurnThresholdAngle = 100.0f;
        float autoTurnSpeed = 2.0f;
        std::shared_ptr<platform::PhysicMaterial> zeroFrictionMaterial;
        std::shared_ptr<platform::PhysicMaterial> highFrictionMaterial;
        float jumpRepeatDelayTime = 0.25f;
        float runCycleLegOffset = 0.2f;
        int GroundLayerMask = ~0;
        float groundStickyEffect = 1.0f;
        float climbVelocityLow = 1.0f;
        float climbVelocityMedium = 1.0f;
        LookAtWeights IdlelookAtWeights;
        LookAtWeights AimlookAtWeights;
        LookAtWeights FlyAimlookAtWeights;
        float DefaultSpeedMult = 1.0f;
        float UnderWaterSpeedMult = 0.5f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<AdvancedSettings>);
    };

    // Built by the caller for every step.
    struct Input {
        platform::Vector3 camMove;
        platform::Vector3 inputMove;
        platform::Vector3 lookPos;
        bool crouch = false;
        bool jump = false;
        bool die = false;
        bool reset = false;
        bool smoothAimRotation = false;
        bool aimTurn = false;
        bool sprint = false;
        bool shootRope = false;
        bool fly = false;
        bool laser = false;
        bool flame = false;
        bool webthrow = false;
        bool ballonthrow = false;
        bool bubblethrow = false;
        ::AttackState AttackState;
    };

    using Jumping = platform::Delegate<void()>;
    using OnFallImpact = std::function<void(const platform::Vector3&)>;
    using SuperFlyDelegate = platform::Delegate<void()>;

    static constexpr int BaseLayer = 0;
    static constexpr float half = 0.5f;
    static constexpr float SprintEffectHideDelay = 1.5f;

    // Designer-set motion values.
    float jumpPower = 12.0f;
    float airSpeed = 6.0f;
    float airControl = 2.0f;
    float gravityMultiplier = 1.0f;
    float moveToSprintMultiplier = 0.8f;
    float moveSpeedMultiplier = 1.0f;
    float animSpeedMultiplier = 1.0f;
    AdvancedSettings advancedSettings;
    bool isAiming = false;
    int ObstaclesLayerMask = 0;
    OnFallImpact OnFallImpactCallback;
    platform::Ref<::WeaponController> weaponController;
    bool tweakStart = false;
    bool AnimOnGround = false;
    platform::Ref<::SurfaceSensor> SurfaceSensor;
    platform::Ref<platform::Animator> MainAnimator;
    bool useIKLook = true;
    bool DebugLog = false;
    platform::Ref<platform::GameObject> SmashPrefab;
    platform::Vector3 SmashOffset{0.0f, 0.0f, 1.0f};
    float originalHeight = 0.0f;
    float lastAirTime = 0.0f;
    platform::Ref<platform::CapsuleCollider> capsule;
    Input input;
    float forwardAmount = 0.0f;
    float turnAmount = 0.0f;
    float strafeAmount = 0.0f;
    int turnAnimMult = 1;
    platform::Vector3 lookPos;
    // The seat offset of the vehicle animation; only reported when the motor is enabled.
    platform::Vector3 sitPos;
    AnimState animState = AnimState::Move;
    platform::Vector3 velocity;
    platform::Ref<platform::Rigidbody> rbody;
    platform::Ref<platform::Collider> coll;
    float defaultDrag = 0.0f;
    bool meleePerformed = false;
    bool isPlayer = false;
    platform::Ref<::Player> player;
    float meleeWeaponAttackSpeedMultipler = 1.0f;
    platform::Vector3 prevFallVelocity;
    float FUCounts = 0.0f;
    int SimpleObjectsLH = -1, ComplexObjectsLH = -1, SmallDynamicLH = -1;
    AnimState defAnimState = AnimState::Move;
    bool useSuperheroLandings = false;
    platform::Ref<platform::GameObject> CharacterModel;
    platform::Ref<platform::GameObject> sprintEffect;
    platform::Ref<platform::Transform> cameraTransform;

    // Ground movement tuning.
    bool useGravityMults = false;
    float jumpGravityMultiplier = 1.0f;
    float fallGravityMultiplier = 1.0f;
    float MaxFallSpeed = 110.0f;
    float jumpToFallSpeed = 3.0f;
    float fallToGlideSpeed = 10.0f;

    // Power switches (set from the player's data) and the state they own.
    bool IsSuperFlying = false;
    bool UseSuperFly = false;
    bool useRope = false;
    bool UseRopeWhileFlying = false;
    bool EnableClimbWalls = false;
    bool RDCollInvulOnFly = false;
    // Read directly; written through SetHasWall, which also switches the camera's parameter set.
    bool hasWall = false;
    bool isGliding = false;
    bool isGetinOutState = false;
    // Vehicles (AnimationControllerVehicle.cpp): the share of the clip after which control returns.
    static constexpr float ExitTimeMultipler = 0.7f;
    platform::Ref<Game::Vehicle::DrivableVehicle> LastDrivableVehicle;
    bool reverseTurn = false;

    // Obstacle vaults and wall climbing.
    static constexpr float MaxmaxHeightObstacle = 3.0f;
    Obstacle obstacle;
    platform::Vector3 obstacleVelocity;
    float climbVelocity = 1.0f;
    bool startClimbEvent = false;
    platform::Ref<ClimbingSensors> climbingSensors;
    platform::Vector3 WallNormal;
    bool tweening = false;
    float ClimbingForwardSpeed = 5.0f;
    float JumpOffTheWallForce = 500.0f;
    float climbDotParameter = 0.5f;

    // Super flight and gliding.
    float superheroAirSpeed = 5.0f;
    float superheroFastAirSpeed = 10.0f;
    platform::Event<> StartSuperFlyEvent;
    platform::Event<> StopSuperFlyEvent;
    bool resetNearWalls = false;
    bool flyCameraEnabled = false;
    float MinHeightForGlide = 5.0f;
    std::vector<platform::Ref<platform::GameObject>> FlyInputs;
    float FlyInputsCD = 1.0f;
    float MaxAngleNearTheGround = 5.0f;
    float SuperFlyDefaultSpeed = 10.0f;
    float SuperFlySpeed = 10.0f;
    float SuperFlyBackwardsSpeed = 5.0f;
    float SuperFlyStrafeSpeed = 5.0f;
    float SuperFlyDefaultSprintSpeed = 30.0f;
    float SuperFlySprintSpeed = 30.0f;
    bool KeepFlyingAfterRagdoll = true;
    bool RDExpInvulOnFly = false;
    float FlyRotationLerpMult = 10.0f;
    float MaxHigh = 100.0f;
    float OverHighDamagePerTic = 25.0f;
    float FlyInputsCDstart = 0.0f;
    platform::Vector3 collisionNormal;
    bool flyNearWalls = false;
    RopeShootState ropeState = RopeShootState::Default;
    bool IsTransformer = false;
    // Swimming and drowning belong to the body; the motor only reads them.
    bool IsSwimming = false;
    bool IsDrowning = false;

    platform::Event<> JumpEvent;

    platform::Ref<platform::Transform> lookTarget;

    float AirSpeed() const { return airSpeed; }
    void set_AirSpeed(float v) { airSpeed = v; }
    AnimState CurAnimState() const { return animState; }
    platform::Vector2 SpeedMults() const { return {moveSpeedMultiplier, animSpeedMultiplier}; }
    void set_SpeedMults(const platform::Vector2& v) {
        moveSpeedMultiplier = v.x;
        animSpeedMultiplier = v.y;
    }
    bool IsAming() const { return isAiming; }
    float GetForwardAmount() const { return forwardAmount; }
    float GetStrafeAmount() const { return strafeAmount; }
    bool IsGettingInOrOut() const { return isGetinOutState; }
    bool RopeIsActive() const { return ropeIsActive; }

    // Getting into and out of vehicles.
    void ExitAnimStart();
    void ExitAnimEnd();
    void ExitAnimEndDelay(float delay);
    void GetInOutVehicle(VehicleType vehicleType, bool isGettingIn, bool force, bool isLeft, bool jump, bool jumpInAir);
    void SetGetInTrigger(Game::Vehicle::DrivableVehicle* vehicle);
    void StartInCar(VehicleType vehicleType, bool force, bool driverDead);
    // Animation events and delayed calls.
    void StartTweak();
    void DelayTweak();
    void HeliCopterSittingPos();
    void GetPlayerDuplicate();
    void DelayGetoutFalse();
    void DelayGetOutHeliFalse();

    bool CanShootInCurrentState() const;
    bool NeedSpeedCheckInCurrentState() const;
    bool NeedCollisionCheckInCurrentState() const;
    bool CanStartSuperFly() const;

    void Initialization();
    void ComponentInitialize();
    void InicializeWithoutDestroyChildAnimator() { ComponentInitialize(); }
    void SetUpAnimator();
    void SetAnimator(platform::Animator* animator) { MainAnimator = animator; }
    void UpdatePlayerStats();

    void Move(const Input& in);
    void Reset();
    void Smash();
    bool HasRobotInFront();
    void SprintEffectFalseDelay();

    // Ground movement steps of Move, open for the tests and the powers.
    void ConvertMoveInput();
    void TurnTowardsCameraForward();
    void ScaleCapsule();
    void ApplyExtraTurnRotation();
    void AnimOnGroundCheck();
    void SetFriction();
    void SetSkateBoardMoving(bool isSkateBoardMoving);
    bool ShouldStickToTheGround() const;
    void HandleGroundedVelocities();
    bool CanJump();
    void HandleAirborneVelocities();
    void PreventStandingInLowHeadroom();
    bool CanRotate() const { return animState == AnimState::Move || animState == AnimState::Fly || animState == AnimState::Crouch; }

    // The rope: what it holds on to (a link, since a hit's collider may go while the rope flies).
    struct RopeTarget {
        platform::Vector3 point;
        platform::Vector3 normal;
        platform::Ref<platform::Collider> collider;
    };
    std::vector<platform::Ref<platform::GameObject>> ShootRopeButtons;
    platform::Ref<platform::GameObject> SprintButton;
    int WallsLayerMask = 0;
    int DoNotShootThroughThisLayerMask = 0;
    int DragLayerMask = 0;
    float maxRopeXZDistance = 100.0f;
    float ropeStartForce = 1000.0f;
    float ropeForce = 800.0f;
    float startTime = 0.0f;
    float flyStartDelay = 0.4f;
    RopeTarget target;
    float dragDelay = 0.5f;
    platform::Ref<RopeNamespace::Rope> rope;
    float ropeExpandTime = 0.2f;
    float ropeStraighteningTime = 0.2f;
    float dragVerticalSpeedComponent = 5.0f;
    platform::Vector3 targetOffset{0.0f, 1.0f, 0.0f};
    float cooldownTime = 1.0f;
    float cooldownStartTime = 0.0f;
    float StaminaCost = 0.0f;
    platform::Vector3 movingTargetOffset;
    float activateTimer = 0.0f;
    bool ropeIsActive = false;

    bool IsRopeFlying() const { return ropeIsActive; }
    platform::Vector3 TargetDirection() const;
    float TargetDistance() const;
    void HandleRopeStage();
    void HideShowButtons();
    void ActivateObjectWithDelay(platform::GameObject* object, float delay);
    void ShootRope();
    void BeginRopeFlyStage();
    void BeginDragStage();
    void RopeFlyStart();
    void RopeFlying();
    void RopeFlyFinish();
    void RopeFlyCancel();
    void RopeFlyReshoot();
    void Drag();
    void Push(platform::Rigidbody* body, float directionMultiplier, float upMultiplier, const platform::Vector3& offset);
    bool RopeAnimationsFinished() const;
    static float ForceScale(float distance);
    static bool LayerInLayerMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
    // The reach of a shot along `direction`, so that its horizontal reach stays maxRopeXZDistance.
    float RopeReach(const platform::Vector3& direction) const;
    // Ends any rope action: stage Default and the active flag down, whatever ended it.
    void EndRopeAction();

    // Throw powers: laser and flame (an effect on the body for 4.5 s) and the thrown net, balloon
    // and bubble, each with a cooldown counted down once a second.
    static constexpr float BeamTime = 4.5f;
    static constexpr float ThrowTime = 1.5f;
    static constexpr float ThrowCooldown = 30.0f;
    static constexpr float TargetSearchRadius = 30.0f;
    bool isLaser = false;
    bool isFlame = false;
    bool isWebthrow = false;
    bool isBallonthrow = false;
    bool isBubblethrow = false;
    std::vector<platform::Ref<platform::GameObject>> Effects;
    std::vector<platform::Ref<platform::Transform>> SpawnPoints;
    std::vector<platform::Ref<platform::Transform>> Parents;
    platform::Color color = platform::Color::white();
    float netTime = 0.0f;
    float ballonTime = 0.0f;
    float bubbleTime = 0.0f;
    bool isNetReady = false;
    bool isBallonReady = false;
    bool isBubbleReady = false;
    platform::Ref<platform::GameObject> particle;
    std::vector<platform::Ref<platform::Collider>> hitColliders;
    platform::Ref<platform::Transform> overlapSpherePoint;

    void OnLaserHandle();
    void OnFlameHandle();
    void OnWebthrowHandle();
    void OnBallonthrowHandle();
    void OnBubblethrowHandle();
    void LaserEffectThrow();
    void FlameEffectThrow();
    void WebthrowEffectThrow();
    void BallonthrowEffectThrow();
    void BubblethrowEffectThrow();
    void LaserActiveFlase();
    void FlameActiveFlase();
    void WebThrowActiveFlase();
    void BallonthrowActiveFlase();
    void BubblethrowActiveFlase();
    void WebSpawn();
    void Delay();
    // Whether the one cooldown tick chain runs.
    bool CooldownTicking() const { return timerRoutine.running(); }
    // The countdown text for `seconds` left: minutes and seconds without leading zeros ("0:29").
    static std::string CooldownText(float seconds);

    // Entry points of the powers.
    void ManageSuperFlying();
    void CheckForObstacles();
    void WallClimbCheck();
    void UpdateRope() { HandleRopeStage(); }
    void FlyAutoShowButtons() { AutoResetButtonsState(FlyInputs, FlyInputsCDstart, FlyInputsCD); }
    void ThrowPowersInput();
    void SuperFlyMovement(const platform::Vector3& lookDelta);
    bool EnoughHeightForGlide() const;
    void SetGliding(bool on);

    // Vaults and wall climbing (their steps live in MotorClimbing.cpp).
    bool CanClimb();
    void CheckClimbSensors();
    void JumpOffTheWall();
    void FaceWall(const platform::Collision& contact);
    bool IsClimbAngle(const platform::Vector3& normal) const;
    // Events of the vault clips: the body leaves the ground, and lands on the top.
    void ClimbStart();
    void ClimbEnd();
    void TweeningFalseDelay() { tweening = false; }
    void SetHasWall(bool on);
    bool IsWallClimbing() const { return animState == AnimState::WallClimb; }
    // The vault's pull onto the top, run by the root-motion callback.
    void FollowObstacleTop();

    // Super flight and gliding (their steps live in MotorFlight.cpp).
    void StartSuperFlying();
    void StopSuperFlying();
    bool IsGliding() const { return isGliding; }
    bool FlyNearWalls() const { return flyNearWalls; }
    // Shows or hides every button when the cooldown since `startTime` has run out; the new start time.
    float SwitchButtonsState(const std::vector<platform::Ref<platform::GameObject>>& buttons, float startTime, float cooldown);
    void AutoResetButtonsState(const std::vector<platform::Ref<platform::GameObject>>& buttons, float startTime, float cooldown);
    void ResetDrag();
    void ResetCollisionNormal();
    void SetCapsuleToVertical();
    void SetCapsuleToHorizontal();
    void SetCollisionInvulStatus(bool on);
    void SetExplosionInvulStatus(bool on);
    void OnCollisionEnter(const platform::Collision& contact) override;
    void OnCollisionExit(const platform::Collision& contact) override;

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionStay(const platform::Collision& contact) override;
    void OnAnimatorMove() override;
    void OnAnimatorIK(int layerIndex) override;
    void OnEnable() override;
    void OnDisable() override;

    // Parameter ids, computed at set-up.
    struct ParamIds {
        int Forward, Stamina, Turn, Crouch, OnGround, Jump, JumpLeg, Strafe, StrafeDir, Sprint, Reset, Die, ClimbLow, ClimbMedium,
            ClimbHigh, DoMelee, Melee, MeleeWeaponType, MeleeWeaponAttackSpeed, RangedWeaponType, RangedWeaponShoot,
            RangedWeaponRecharge, GetIn, GetOut, JumpOut, ForceGet, StartInCar, DeadInCar, VehicleType, CharacterLeftFromVehicle,
            IsMoving, NearWall, IsOnWater, ShootRopeFly, ShootRopeDrag, RopeFail, UseSuperheroLandings, Flying, Gliding, IsFlying,
            GroundedSpeedMultiplier, DoSmash, Out, GetOutHeli;
    };
    ParamIds ids{};
    // A climb trigger waiting for the next parameter pass, 0 when none.
    int pendingObstacleTrigger = 0;

private:
    void UpdateAnimState();
    void UpdateAnimator();
    void ApplyGravity(bool on);
    Human* OwnerHuman();
    void RopeContact(const platform::Collision& collision);
    // The ray a rope shot or a throw aims along: from the camera through the aiming point.
    bool AimRay(platform::Ray& out) const;
    void SwitchToFlightCamera(bool fast);
    void SwitchToFootCamera();
    // Beams and throws start only from a calm stance on the ground.
    bool ThrowBlocked() const;
    bool PlayerShooting() const;
    void SetCrosshairShown(bool shown);
    void TurnToAim();
    void StartBeam(int index, bool& running, platform::Ref<platform::GameObject>& beam, const char* endCall);
    // The beam's look goes when its power does, also when an earlier beam's end call ends it.
    void EndBeam(bool& running, platform::Ref<platform::GameObject>& beam);
    platform::Ref<platform::GameObject> laserBeam, flameBeam;
    void StartThrow(bool& ready, float& cooldown, bool& running, const char* endCall);
    platform::Routine Timer();
    void TickCooldown(float& cooldown, bool& ready, platform::Text* text);
    platform::RoutineHandle timerRoutine;
    bool stepping = false;
    bool initialized = false;
    // The knock-down invulnerability this motor granted for the current flight, so it gives back
    // exactly what it took whatever the switches did meanwhile.
    bool grantedCollInvul = false;
    bool grantedExpInvul = false;
    bool StaticLayer(int layer) const { return layer == SimpleObjectsLH || layer == ComplexObjectsLH; }
};

}  // namespace Game::Character::CharacterController
