#pragma once
// The playable body: a humanoid driven entirely from its physics step. Each step reads the input
// table, spends and refills stamina, regenerates health, picks the move state and the camera's
// parameter set, turns fire and aim into an attack request and hands one input record to the motor.
// Falls, contacts, knock-downs, death and resurrection of the same body are here too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/InputFilter.h"
#include "platform/audio/Audio.h"
#include "platform/core/Delegate.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "npc/DriverStatus.h"
#include "player/Human.h"
#include "player/Stats.h"

class CameraMode;
class Weapon;
class CameraEffect;
class DontGoThroughThings;
class InputManager;
class PlayerInteractionsManager;
namespace Game::Vehicle {
class DrivableVehicle;
}
namespace platform {
class Collider;
class Rigidbody;
class Transform;
}  // namespace platform

class Player : public Human {
public:
    enum class MoveState : int32_t { Default = 0, Aim = 1, Crouch = 2, Sprint = 3, Fly = 4, FlySprint = 5, FlyAim = 6 };

    // What one step polls from the input table.
    struct Inputs {
        bool crouch = false;
        platform::Vector2 moveInput;
        bool sprint = false, reset = false, jump = false, shootRope = false, fly = false, laser = false, flame = false,
             webthrow = false, ballonthrow = false, bubblethrow = false;
    };

    using PlayerEnableDisableDelegate = platform::Delegate<void()>;
    using PlayerGetInOutVehicle = platform::Delegate<void(bool)>;

    static constexpr float FallVelocityTreshhold = 10.0f;
    static constexpr float StaminaRefillDelayTimeout = 1.5f;
    static constexpr float MoveToCarTimeout = 10.0f;
    static constexpr float BlocketMoveToCarSpeed = 7.0f;
    static constexpr float RangeToStop = 15.0f;
    static constexpr float DistanceForDoor = 0.5f;
    // The first seconds of a level in which landings play no camera effect, and superhero landings do nothing.
    static constexpr float FallEffectGrace = 5.0f;
    static constexpr float SuperheroLandingGrace = 2.0f;
    static constexpr float FlyToggleInterval = 0.3f;

    // -1 until resolved from the layer "SmallDynamic".
    static int smallDynamicLayerNumber;

    Player();
    Player(const Player& other);

    bool DebugLog = false;
    Game::Character::Stats::StatsManager stats;
    platform::Ref<platform::AudioSource> StaminaAduioSource;
    bool WalkByDefault = false;
    bool MoveToCar = false;
    platform::Ref<platform::Transform> CarToMove;
    platform::Ref<platform::Collider> collider;
    platform::Ref<platform::Rigidbody> rigidbody;
    platform::Ref<platform::GameObject> CharacterSensor;
    // The body's navigation agent: on only while it walks itself to a vehicle.
    platform::Ref<platform::NavigationAgent> agent;
    platform::LayerMask BlockedLayerMask;
    float StaminaPerSprint = 0.4f;
    float StaminaPerFlySprint = 0.4f;
    float StaminaPerSwim = 0.4f;
    float StaminaPerJump = 5.0f;
    float StaminaRefillDelay = 1.5f;
    bool UseSuperLandingExplosion = false;
    platform::Ref<platform::GameObject> LandingExplosionPrefab;
    platform::Vector3 LandingExplosionOffset{0.0f, 0.03f, 0.0f};
    float TriggerSpeed = 5.0f;
    platform::Vector3 TriggerSpeedMults{0.0f, 1.0f, 0.0f};
    platform::Vector3 ExplosionOffset{0.0f, -0.1f, 0.0f};
    std::vector<std::shared_ptr<platform::AudioClip>> FlySounds;
    platform::Event<> PlayerDisableEvent;
    platform::Event<> PlayerEnableEvent;
    platform::Event<bool> PlayerGetInOutVehicleEvent;
    // The pooled seat entity put on a vehicle's driver seat while the player drives it.
    platform::Ref<platform::GameObject> DriverStatusPrefab;
    platform::Ref<::DriverStatus> InitiatedDriverStatus;
    platform::Ref<platform::GameObject> initiatedDriverStatusGO;

    platform::Vector3 lookPos;
    platform::Ref<platform::Transform> cam;
    platform::Vector3 camForward;
    platform::Vector3 move;
    platform::Ref<InputManager> inputManager;
    InputFilter velocityFilter{10, 1.0f};
    MoveState state = MoveState::Default;
    float MoveToCarTimer = 0.0f;
    Inputs inputs;
    platform::Ref<CameraMode> mode;
    platform::Ref<PlayerInteractionsManager> playerInteractionsManager;
    platform::Ref<DontGoThroughThings> dontGoThroughThings;
    float moveStateSwitchTime = 0.0f;
    MoveState defMoveState = MoveState::Default;
    bool needToSwitchDefMoveState = false;
    bool nearWalls = false;
    bool FlyingSound = false;
    bool isShooting = false;

    // Life cycle.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    void Initialization(bool setUpHealth) override;
    void UpdateStats(bool resetCurrent);
    void ResetMoveState();
    bool IsFlying() const { return defMoveState == MoveState::Fly; }
    bool ToHighToFly() const;
    bool IsSprinting() const { return state == MoveState::Sprint || state == MoveState::FlySprint; }
    platform::Vector3 LookVector() const;
    ::WeaponController* WeaponController();
    void AddHealth(float amount);
    void ShowWeapon();
    // One refill of the current weapon's ammunition from the shop's stack size.
    void AddAmmoForCurrentWeapon();
    // Whether the weapon belongs to this body's weapon controller.
    bool CheckIsPlayerWeapon(const Weapon* weapon);
    // Poses the model bone by bone like `pose`.
    void BakeRootModelOnPose(platform::GameObject* pose);
    void Swim() override;

    // Walking to a chosen vehicle; without one it is the camera-relative stick.
    void MoveToCarFunction(const platform::Vector2& moveInput);
    platform::Vector3 SmoothVelocityVector(const platform::Vector3& v);

    // In and around vehicles (PlayerVehicle.cpp).
    void GetInOutVehicle(bool isInOut, bool force, Game::Vehicle::DrivableVehicle* vehicle, bool crash);
    void EnterToVehicleInstantly(Game::Vehicle::DrivableVehicle* vehicle);
    void ForgetPendingGetIn();
    void ForcedOutOfTheVehicle(const platform::Vector3& offset, Game::Vehicle::DrivableVehicle* vehicle);
    void JumpOutFromVehicle(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool lookOnVehicleFirst, bool jumpInAir,
                            bool revertYRotateOnFinish, Game::Vehicle::DrivableVehicle* vehicle);
    void ProceedDriverStatus(Game::Vehicle::DrivableVehicle* vehicle, bool isGettingIn, float delayedActivateTime);
    void DelayedDriverStatusActivator();
    void ApplyOffset(const platform::Vector3& offset);
    // Keeps only the body's yaw.
    void ResetRotation();

    // The step's parts, open for the tests.
    void ProceedStamina();
    void ChangeStaminaForJump();
    bool CheckSwiming();
    bool CheckDrowning();
    void Footsteps(float forwardAmount, float strafeAmount) override;
    void DecideMoveState(bool aimRequest);

    // Falls, contacts and death.
    void UpdateOnFallImpact();
    void OnFallImpact(const platform::Vector3& velocity);
    void OnFallImpactSuperhero(const platform::Vector3& velocity);
    void LandingExplosion();
    void OnDie(DamageType damageType) override;
    void OnDieAction(bool notDie);
    void OnDieSpecific() override;
    void Resurrect() override;
    void ResetRagdoll();
    void LostCurrentWeapon();
    void ReplaceOnRagdoll(bool canWakeUp, platform::GameObject*& initRagdoll, bool isDrowning) override;
    using Human::ReplaceOnRagdoll;
    void OnCollisionSpecific(const platform::Collision& collision) override;
    void VelocityCheck() override;

    Game::Character::CharacterController::AnimationController* Motor() const { return animController.get(); }
    // Ends the sprint's camera shake (a transformation starting also ends it).
    void StopSprintShake();
    bool IsInitialized() const { return initialized_; }

private:
    platform::Routine JumpOutRoutine(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool jumpInAir,
                                     bool revertYRotateOnFinish);
    platform::Routine ApplyOffsetRoutine(platform::Vector3 offset);
    platform::Routine DelayedDriverStatus(float seconds, platform::Ref<platform::GameObject> status);
    void ApplyCameraSet(MoveState previous);
    platform::Ref<::WeaponController> weaponController_;
    platform::Ref<CameraEffect> sprintShake_;
    // The step runs only for a body its initialiser has set up.
    bool initialized_ = false;
    // A click shorter than the raise of the gun still fires it: a press of Fire with a gun in hand
    // keeps the trigger held until the gun has fired or `kClickHold` seconds have passed.
    static constexpr float kClickHold = 0.4f;
    bool fireWasDown_ = false;
    float clickPressedAt_ = -1.0f;
    // The stick input of the previous step: a released key's input fades out over a few steps,
    // and that fade is no stick input to cancel the walk to a vehicle with.
    float lastMoveInputSqr_ = 0.0f;
    bool moveInputFading_ = false;
    bool HeldByClick(bool fireDown, Weapon* weapon);
};
