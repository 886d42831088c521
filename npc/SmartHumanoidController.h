#pragma once
// The combat controller of NPC people. It keeps targets seen by its sight trigger, given by hits and
// alarms; every half second it picks the nearest and decides by the NPC's temper to fight or flee;
// it takes the melee or the ranged weapon by distance; every frame it steers along the navigation
// mesh with a simple sensor evasion and hands the movement to its animation controller. With
// nothing left to fight it searches briefly and hands the NPC back to its quiet controller.
#include <vector>

#include "camera/InputFilter.h"
#include "foundation/SlowUpdateProc.h"
#include "npc/BaseNPC.h"
#include "npc/SmartHumanoidAnimationController.h"
#include "npc/SmartHumanoidWeaponController.h"
#include "platform/math/Vector2.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class BaseStatusNPC;

class SmartHumanoidController : public BaseControllerNPC {
public:
    enum class ActionState { None = 0, Waypoints = 1, Enemy = 2, RunOut = 3 };

    static constexpr float TargetHeightOffset = 1.4f;
    static constexpr float LerpMult = 2.0f;
    static constexpr float RunOutSpeedCounter = 2.5f;
    static constexpr float TargetCornersError = 1.0f;
    static constexpr float AimDelay = 2.0f;
    static constexpr float StrafeTime = 1.0f;
    static constexpr float BackToTargetSearchingTime = 0.5f;
    static constexpr float BackToDummyTime = 3.0f;
    static constexpr float EvadeTime = 1.0f;
    static constexpr float RunOutEvadeTime = 5.0f;
    static constexpr float AirAttackDistanceCounter = 2.0f;
    static constexpr float SlowUpdatePeriod = 0.5f;
    static constexpr float FlyingCheckHigh = 1.0f;
    // How far the sidestep's aiming walk goes sideways (of the aiming blend's unit).
    static constexpr float StrafeAmount = 1.0f;
    // A body this far beside its agent's place on the mesh has stepped off it; farther than the
    // reach, the agent finds its place anew and nothing is held back.
    static constexpr float OffWalkableTolerance = 0.05f;
    static constexpr float OffWalkableReach = 1.0f;

    SmartHumanoidController();
    SmartHumanoidController(const SmartHumanoidController& o);

    // ---- tuning (template data) ----
    bool DebugLog = false;
    ActionType NPCActionType = ActionType::Neutral;
    float WalkSpeed = 0.5f;
    float RunSpeed = 1.0f;
    float SprintDurationTime = 2.0f;
    float RangeAttackDistance = 15.0f;
    float MeleeWeaponDistance = 2.0f;
    float MeleeAttackDistance = 3.4f;
    // Every non-Friendly entity seen is a target; otherwise only Hostile ones.
    bool IsManiac = false;
    bool VehiclesAsTargets = false;
    platform::Ref<SmartHumanoidAnimationController> AnimationController;
    platform::Ref<SmartHumanoidWeaponController> WeaponController;
    platform::Ref<platform::Collider> AutoAimTrigger;
    platform::Ref<platform::NavigationAgent> NavMeshAgent;

    // Grace before the hand-back search starts.
    float BackToTargetSearching = 0.0f;

    void Init(BaseNPC* npc) override;
    SmartHumanoidController* AsSmart() override { return this; }
    void DeInit() override;
    void FixedUpdate() override;
    void Update() override;

    // A target seen or given: not a friend of the NPC, not the NPC itself; once per list.
    void AddTarget(HitEntity* target, bool toSecondary);
    // An attacker the NPC keeps fighting.
    void AddPersonalTarget(HitEntity* target);
    // The player is never dropped by the sight trigger; a fleeing NPC keeps its sight list.
    void RemoveTarget(HitEntity* target, bool fromSightLine);

    // Arms the hand-back to the quiet controller after a fight; once per attachment.
    void InitBackToDummyLogic();
    void ResetSearchTimer() { BackToTargetSearching = BackToTargetSearchingTime; }
    bool IsBackToDummyArmed() const { return changeOnDummy; }
    float FollowDistance() const { return attackDistance - 2.0f; }
    void UpdateSensorInfo(int sensorType);

    // The 0.5 s decision, callable by tests and by the tick.
    void SlowUpdate();
    // The choice of target: the target and the squared distance to its nearest point.
    HitEntity* ChooseTarget(float& outRange);
    void SwitchOnComfortWeapon(float distance);
    bool TargetInSightLine(HitEntity* target) const;
    // The evasion of a move direction around what the front, right and left sensors feel.
    platform::Vector3 Evade(const platform::Vector3& v, float evadeTime);

    bool HasPersonalTarget(const HitEntity* target) const;
    bool HasTarget(const HitEntity* target) const;
    bool HasSecondaryTarget(const HitEntity* target) const;

    ActionState CurrentActionState() const { return currentActionState; }
    HitEntity* EnemyTarget() const { return enemyTarget.get(); }
    float AttackDistance() const { return attackDistance; }
    float MoveSpeed() const { return moveSpeed; }
    bool MoveToDestination() const { return moveToDestination; }
    bool AttackEnemy() const { return attackEnemy; }
    const SmartHumanoidAnimationController::Input& LastInput() const { return input; }
    bool FrontBlocked() const { return frontBlocked; }
    const platform::Vector3& EnemyTargetPosition() const { return enemyTargetPosition; }
    float SearchStartTime() const { return SearchingStartTime; }

private:
    Faction OwnFaction() const;
    void AggroOnHitEvent(HitEntity* attacker) { AddPersonalTarget(attacker); }
    void ResetSearchTimerOnHit(HitEntity*) { ResetSearchTimer(); }
    void DropGunOnDeath();
    void UpdateEnemyState(float minRange);
    void RunAwayFromTarget(HitEntity* target);
    void LostTarget();
    void SearchForTarget();
    void Movement(float dt);
    platform::Vector3 Smoothed(const platform::Vector3& d);
    platform::Vector3 OffWalkable(const platform::Vector3& pos) const;
    void RemoveEverywhere(const HitEntity* target);
    float DistanceTo(HitEntity* e) const;
    bool IsPlayerEntity(const HitEntity* e) const;
    bool FollowPathTo(const platform::Vector3& point);

    // Room the personal target lists get with the copy (the sight lists get what a look can see);
    // more attackers at once still grow them.
    static constexpr size_t kTargetsKept = 16;
    void ReserveTargetLists();
    std::vector<platform::Ref<HitEntity>> personalTargets;
    std::vector<platform::Ref<HitEntity>> targetInSightSensor;
    std::vector<platform::Ref<HitEntity>> secondaryTargetInSightSensor;
    std::vector<HitEntity*> personalTargetsToAttack, targetsToAttack, secondaryTargetsToAttack;
    platform::Ref<BaseStatusNPC> currentStatus;
    platform::Ref<platform::Transform> rootTransform;
    ActionState currentActionState = ActionState::None;
    bool attackEnemy = false;
    bool moveToDestination = false;
    platform::Ref<HitEntity> enemyTarget;
    float rangeToNearestTarget = 0.0f;
    detail::WeightedSamples<platform::Vector2> velocityFilter{10, 1.0f};
    float moveSpeed = 1.0f;
    float smoothedSpeed = 0.0f;
    SmartHumanoidAnimationController::Input input;
    float startRunTime = 0.0f;
    platform::Vector3 enemyTargetPosition;
    float attackDistance = 0.0f;
    bool previousAim = false;
    float lastAimTime = 0.0f;
    bool smoothAim = false;
    ::AttackState currentAttackState;
    float strafeTimer = 0.0f;
    bool changeOnDummy = false;
    float SearchingStartTime = 0.0f;
    bool frontBlocked = false, rightBlocked = false, leftBlocked = false;
    platform::Vector3 stashedMoveVector;
    float evadeTimer = 0.0f;
    int bigDynamicLM = 0, smallDynamicLM = 0;
    bool hasPath = false;
    // The maniac flag the copy was made with: a spawner's setting lasts one attachment.
    bool maniacOfTemplate = false;
    SlowUpdateProc slowUpdateProc;
};

// The sight of a combat controller: what enters its volume becomes a target, what leaves is
// dropped. The volume is the sphere collider on its object; a disabled one is not simulated but
// looked through four times a second for bodies on the people's and vehicles' layers (an 18 m
// trigger in the world would pair with every wall, kerb and lamp around it each physics step).
class NPCSensor : public platform::GameBehaviour {
public:
    static constexpr float LookPeriod = 0.25f;
    static constexpr int MaxSeen = 64;

    bool DebugLog = false;
    platform::Ref<SmartHumanoidController> SmartNpcController;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // One look through the volume: the newly seen enter, the no longer seen leave.
    void Look();

private:
    platform::Ref<platform::SphereCollider> volume;
    std::vector<platform::Ref<platform::Collider>> seen, now;
    std::vector<platform::Collider*> buffer;
    float nextLook = 0.0f;
    int mask = 0;
};

// One of the three obstacle triggers (front, right, left) of a combat controller.
class SmartHumanoidCollisionTrigger : public platform::GameBehaviour {
public:
    enum class HumanoidSensorType { Front = 0, Right = 1, Left = 2 };
    HumanoidSensorType SensorType = HumanoidSensorType::Front;
    platform::Ref<SmartHumanoidController> HumanoidController;
    void OnTriggerStay(platform::Collider* other) override;
};
platform::TypeInfo& DescribeType(platform::TypeTag<SmartHumanoidCollisionTrigger::HumanoidSensorType>);
