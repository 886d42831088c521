#pragma once
// Moves a fighting NPC: turns the combat controller's movement request into turning, ground contact,
// friction, body velocity and animator parameters; root motion carries it while it stands on the
// ground. Also the robot's ground smash, the start of a thrown-out driver's animations and the look-at.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/AnimationController.h"
#include "player/AttackState.h"

class BaseNPC;
class HitEntity;

class SmartHumanoidAnimationController : public platform::GameBehaviour {
public:
    using LookAtWeightsRecord = Game::Character::CharacterController::AnimationController::LookAtWeights;

    // The request the combat controller builds each frame.
    struct Input {
        platform::Vector3 CamMove;    // world-space direction x speed
        platform::Vector3 InputMove;  // while aiming: x sideways, y forward
        platform::Vector3 LookPos;
        bool SmoothAimRotation = false;
        bool AimTurn = false;
        ::AttackState AttackState;
        // Which way the body has strayed off the ground its way is found on (flat, unit), zero on it:
        // its steps take it no further that way.
        platform::Vector3 OffWalkable;
    };

    static constexpr float AirSpeed = 6.0f;
    static constexpr float AirControl = 2.0f;
    static constexpr float AnimSpeedMultiplier = 1.0f;
    static constexpr float GroundRayStart = 0.1f;
    static constexpr float GroundRayLength = 0.5f;
    static constexpr float GroundForwardRayLength = 0.4f;
    // Ground contact is tested only below this vertical speed (a jump up is not cut short).
    static constexpr float GroundCheckVerticalSpeed = 2.5f;

    bool DebugLog = false;
    float AutoTurnThresholdAngle = 100.0f;
    float AutoTurnSpeed = 2.0f;
    float StationaryTurnSpeed = 180.0f;
    float MovingTurnSpeed = 360.0f;
    float MoveSpeedMultiplier = 1.0f;
    int GroundLayerMask = ~(1 << 2);
    float GroundStickyEffect = 1.0f;
    std::shared_ptr<platform::PhysicMaterial> ZeroFrictionMaterial;
    std::shared_ptr<platform::PhysicMaterial> HighFrictionMaterial;
    float GravityMultiplier = 2.0f;
    LookAtWeightsRecord LookAtWeights;
    std::function<void(float)> OnFallImpactCallback;
    platform::Ref<platform::GameObject> SmashPrefab;

    SmartHumanoidAnimationController() = default;
    SmartHumanoidAnimationController(const SmartHumanoidAnimationController& o);

    void Awake() override;

    void Init(BaseNPC* npc);
    void DeInit();
    void Move(const Input& newInput);
    // The thrown-out driver's animation holds the NPC.
    bool CantMove() const;
    void StartInCar(int vehicleType, bool force, bool driverDead);
    void Smash(HitEntity* owner, const std::vector<platform::GameObject*>& ignored);
    bool HasRobotInFront() const;

    // The NPC root hands on its animator's messages while this controller drives it.
    void AnimatorMove();
    void AnimatorIK(int layerIndex);

    platform::Transform* LookTarget() const { return lookTarget.get(); }
    void set_LookTarget(platform::Transform* t) { lookTarget = t; }

    bool OnGround() const { return onGround; }
    float TurnAmount() const { return turnAmount; }
    float ForwardAmount() const { return forwardAmount; }
    float StrafeAmount() const { return strafeAmount; }
    platform::Animator* ControlledAnimator() const { return controlledAnimator.get(); }

private:
    void ConvertMove();
    void TurnToLookPoint();
    void ExtraTurn(float dt);
    void GroundCheck(float dt);
    void SetFriction();
    void Velocities(float dt);
    void UpdateAnimator(float dt);

    platform::Ref<platform::Animator> controlledAnimator;
    platform::Ref<platform::Rigidbody> rbody;
    platform::Ref<platform::Collider> mainCollider;
    platform::Ref<platform::Transform> rootTransform;
    platform::Ref<platform::Transform> lookTarget;
    Input input;
    platform::Vector3 velocity;
    platform::Vector3 lookPos;
    float turnAmount = 0.0f;
    float forwardAmount = 0.0f;
    float strafeAmount = 0.0f;
    bool onGround = false;
    bool isRobot = false;
    std::array<platform::RaycastHit, 5> currentHits{};

    int forwardHash = 0, turnHash = 0, onGroundHash = 0, strafeHash = 0, strafeDirHash = 0, doMeleeHash = 0, meleeHash = 0,
        doSmashHash = 0, rangedTypeHash = 0, rangedShootHash = 0, rangedRechargeHash = 0, forceGetHash = 0, meleeTypeHash = 0,
        isMovingHash = 0, startInCarHash = 0, deadInCarHash = 0, vehicleTypeHash = 0;
};

// On the thrown-out driver's animation: lets the NPC move again near the end of it.
class ForceGetOutReset : public platform::StateBehaviour {
public:
    bool reseted = false;
    // Entering the throw clears the flag, whether the behaviour sits on the state or its machine.
    void OnStateMachineEnter(platform::Animator* animator, int stateMachinePathHash) override;
    void OnStateEnter(platform::Animator*, const platform::AnimatorStateSnapshot&, int) override { reseted = false; }
    void OnStateUpdate(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};
