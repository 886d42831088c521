/*
 * Runs an NPC's body through a fixed sequence of steps each frame. Move copies the rigidbody's
 * velocity into a member, lets the private steps edit that copy together with the turn, forward
 * and ground state, and writes it back at the end. On the ground AnimatorMove then replaces that
 * velocity with the animation's own step, while in the air the physical velocity stands. Init must
 * bind the NPC first, and DeInit gives the body back with its physics settings restored. The
 * ForceGet animator flag links StartInCar, which raises it, CantMove, which reads it, and
 * ForceGetOutReset, which clears it.
 */
#include "npc/SmartHumanoidAnimationController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "weapons/Explosion.h"
#include "weapons/TargetManager.h"

using platform::Animator;
using platform::Quaternion;
using platform::Vector3;

// Copies the settings only. The references, ground state and parameter hashes keep their defaults,
// so a copy holds forwardHash 0 until Awake runs.
SmartHumanoidAnimationController::SmartHumanoidAnimationController(const SmartHumanoidAnimationController& o)
    : platform::GameBehaviour(o),
      DebugLog(o.DebugLog),
      AutoTurnThresholdAngle(o.AutoTurnThresholdAngle),
      AutoTurnSpeed(o.AutoTurnSpeed),
      StationaryTurnSpeed(o.StationaryTurnSpeed),
      MovingTurnSpeed(o.MovingTurnSpeed),
      MoveSpeedMultiplier(o.MoveSpeedMultiplier),
      GroundLayerMask(o.GroundLayerMask),
      GroundStickyEffect(o.GroundStickyEffect),
      ZeroFrictionMaterial(o.ZeroFrictionMaterial),
      HighFrictionMaterial(o.HighFrictionMaterial),
      GravityMultiplier(o.GravityMultiplier),
      LookAtWeights(o.LookAtWeights),
      OnFallImpactCallback(o.OnFallImpactCallback),
      SmashPrefab(o.SmashPrefab) {}

// Hashes the parameter names once, so the per-frame animator calls pass integers.
void SmartHumanoidAnimationController::Awake() {
    forwardHash = Animator::StringToHash("Forward");
    turnHash = Animator::StringToHash("Turn");
    onGroundHash = Animator::StringToHash("OnGround");
    strafeHash = Animator::StringToHash("Strafe");
    strafeDirHash = Animator::StringToHash("StrafeDir");
    doMeleeHash = Animator::StringToHash("DoMelee");
    meleeHash = Animator::StringToHash("Melee");
    isRobot = gameObject()->CompareTag("Robot");
    // For anything but a robot this hash stays 0, so a use of it has to stay behind an isRobot
    // check, as in UpdateAnimator.
    if (isRobot) doSmashHash = Animator::StringToHash("DoSmash");
    rangedTypeHash = Animator::StringToHash("RangedWeaponType");
    rangedShootHash = Animator::StringToHash("RangedWeaponShoot");
    rangedRechargeHash = Animator::StringToHash("RangedWeaponRecharge");
    forceGetHash = Animator::StringToHash("ForceGet");
    meleeTypeHash = Animator::StringToHash("MeleeWeaponType");
    isMovingHash = Animator::StringToHash("IsMoving");
    startInCarHash = Animator::StringToHash("StartInCar");
    deadInCarHash = Animator::StringToHash("DeadInCar");
    vehicleTypeHash = Animator::StringToHash("VehicleType");
}

void SmartHumanoidAnimationController::Init(BaseNPC* npc) {
    if (!npc) return;
    // Init can come before Awake has run on a fresh copy; a zero hash is the sign of that.
    if (forwardHash == 0) Awake();
    controlledAnimator = npc->NPCAnimator.get();
    rbody = npc->NPCRigidbody.get();
    platform::GameObject* model = npc->RootModel ? npc->RootModel.get() : npc->gameObject();
    mainCollider = model->GetComponent<platform::CapsuleCollider>();
    if (!mainCollider) mainCollider = model->GetComponent<platform::Collider>();
    rootTransform = npc->transform();
    velocity = Vector3::zero();
    // Starting as grounded keeps the first GroundCheck from reporting the NPC's appearance as a
    // landing through OnFallImpactCallback.
    onGround = true;
    turnAmount = forwardAmount = strafeAmount = 0.0f;
}

// Undoes what the frame steps changed on the body: GroundCheck's gravity switch, UpdateAnimator's
// root motion flag and SetFriction's material. It has to happen before the references are dropped.
void SmartHumanoidAnimationController::DeInit() {
    if (platform::Rigidbody* rb = rbody.get()) rb->set_useGravity(true);
    if (Animator* anim = controlledAnimator.get()) anim->applyRootMotion = true;
    if (platform::Collider* c = mainCollider.get()) c->set_sharedMaterial(nullptr);
    controlledAnimator = nullptr;
    rbody = nullptr;
    mainCollider = nullptr;
    rootTransform = nullptr;
}

bool SmartHumanoidAnimationController::CantMove() const {
    Animator* anim = controlledAnimator.get();
    return anim && anim->runtimeAnimatorController() && anim->GetBool(forceGetHash);
}

// Only force makes CantMove answer true; with it false the animation starts but
// SmartHumanoidController goes on steering.
void SmartHumanoidAnimationController::StartInCar(int vehicleType, bool force, bool driverDead) {
    Animator* anim = controlledAnimator.get();
    if (!anim) return;
    anim->SetInteger(vehicleTypeHash, vehicleType);
    anim->SetBool(forceGetHash, force);
    anim->SetBool(deadInCarHash, driverDead);
    anim->SetTrigger(startInCarHash);
}

void SmartHumanoidAnimationController::Move(const Input& newInput) {
    Animator* anim = controlledAnimator.get();
    platform::Rigidbody* rb = rbody.get();
    if (!anim || !rootTransform) return;
    const float dt = platform::Time::deltaTime();
    input = newInput;
    lookPos = input.LookPos;
    // The velocity is read once here and written back after the last step, so a step must edit the
    // member; a velocity set directly on the rigidbody would be overwritten. Without a rigidbody
    // the steps start from zero.
    velocity = rb ? rb->velocity() : Vector3::zero();
    // The order matters: ConvertMove sets the turn and forward amounts that the next two steps
    // use, and GroundCheck settles onGround before friction, velocities and animator read it.
    ConvertMove();
    TurnToLookPoint();
    ExtraTurn(dt);
    GroundCheck(dt);
    SetFriction();
    Velocities(dt);
    UpdateAnimator(dt);
    if (rb) rb->set_velocity(velocity);
}

void SmartHumanoidAnimationController::ConvertMove() {
    const Vector3 local = rootTransform->InverseTransformDirection(input.CamMove);
    // Signed angle to the wanted direction in radians: 0 ahead, about 1.57 to the right, -1.57 to
    // the left. A zero CamMove gives 0, so no turn.
    turnAmount = std::atan2(local.x, local.z);
    forwardAmount = local.z;
    strafeAmount = local.x;
    // While aiming, the forward and sideways amounts come from InputMove, but the turn still
    // follows CamMove.
    if (input.AttackState.Aim) {
        forwardAmount = input.InputMove.y;
        strafeAmount = input.InputMove.x;
    }
}

// A standing NPC turns by itself towards a look point far to its side. The angle is taken in
// radians like the rest of the turn amount, so a point behind turns it as fast as a move there would.
void SmartHumanoidAnimationController::TurnToLookPoint() {
    if (std::fabs(forwardAmount) >= 0.01f) return;
    const Vector3 local = rootTransform->InverseTransformPoint(lookPos);
    const float a = std::atan2(local.x, local.z) * platform::Maths::Rad2Deg;
    // With the defaults, a point 120 degrees to the right exceeds 100 and adds 2.094 + 0.002
    // radians; one at 90 degrees adds nothing.
    if (std::fabs(a) > AutoTurnThresholdAngle) turnAmount += a * platform::Maths::Deg2Rad + AutoTurnSpeed * 0.001f;
}

void SmartHumanoidAnimationController::ExtraTurn(float dt) {
    // The rate slides from the standing to the moving value as forwardAmount goes from 0 to 1. At
    // 0.5 the defaults give 270, so a turnAmount of 1.57 over 0.02 s turns the body about 8.5
    // degrees. Walking backwards keeps the standing rate.
    const float rate = StationaryTurnSpeed + (MovingTurnSpeed - StationaryTurnSpeed) * std::clamp(forwardAmount, 0.0f, 1.0f);
    rootTransform->Rotate(Vector3(0.0f, dt * turnAmount * rate, 0.0f));
}

void SmartHumanoidAnimationController::GroundCheck(float dt) {
    platform::Rigidbody* rb = rbody.get();
    const bool wasOnGround = onGround;
    // Cleared first, so each early return below leaves the NPC airborne.
    onGround = false;
    // Off the ground the body falls: Velocities turns its gravity on, once a frame.
    if (velocity.y >= GroundCheckVerticalSpeed) return;
    // Nothing below moves the body until the ground is found, so its place is read once.
    const Vector3 at = rootTransform->position();
    // The ray starts 0.1 above the root and is 0.5 long, so ground counts down to 0.4 below the
    // root.
    const Vector3 origin = at + Vector3::up() * GroundRayStart;
    // The nearest collider that is not a trigger is the ground: one nearest-hit ray finds it without
    // collecting and sorting every trigger the ray passes through (a crowd's sensors overlap it).
    platform::RaycastHit& hit = currentHits[0];
    if (!platform::Physics::Raycast(origin, Vector3::down(), hit, GroundRayLength, GroundLayerMask, platform::QueryTriggerInteraction::Ignore) ||
        !hit.collider() || hit.collider()->isTrigger())
        return;
    onGround = true;
    // A body still rising slowly counts as grounded but is not pulled down.
    if (velocity.y <= 0.0f) {
        // Moving the body leaves its turn as it was.
        const Vector3 f = rootTransform->forward();
        // With something within 0.4 ahead of the feet, the pull to the ground is skipped for this
        // frame.
        if (!platform::Physics::Raycast(at, f, GroundForwardRayLength, GroundLayerMask)) {
            // Moves at most GroundStickyEffect * dt, 0.02 units at the default and a 0.02 s frame,
            // and never past the hit point.
            const Vector3 to = Vector3::MoveTowards(at, hit.point(), GroundStickyEffect * dt);
            if (rb) rb->set_position(to);
            else rootTransform->set_position(to);
            const Vector3 heading(f.x, 0.0f, f.z);
            // Keeps the body upright by facing it along its flattened forward; a forward pointing
            // straight up or down has no heading, hence the length test.
            if (heading.sqrMagnitude() > 1e-8f) rootTransform->set_rotation(Quaternion::LookRotation(heading));
        }
    }
    if (rb) rb->set_useGravity(false);
    // Fires once per landing, and here because Velocities sets velocity.y to zero right
    // afterwards.
    if (!wasOnGround && OnFallImpactCallback) OnFallImpactCallback(std::fabs(velocity.y));
}

void SmartHumanoidAnimationController::SetFriction() {
    platform::Collider* c = mainCollider.get();
    if (!c || !onGround) return;
    // Only a practically zero request counts as still. The 0.01 speed SmartHumanoidController
    // gives a standing attacker already counts as moving.
    const bool still = input.CamMove.magnitude() < std::numeric_limits<float>::epsilon();
    c->set_sharedMaterial(still ? HighFrictionMaterial : ZeroFrictionMaterial);
}

void SmartHumanoidAnimationController::Velocities(float dt) {
    const bool still = input.CamMove.magnitude() < std::numeric_limits<float>::epsilon();
    if (onGround) {
        velocity.y = 0.0f;
        if (still) velocity.x = velocity.z = 0.0f;
        return;
    }
    const Vector3 air = input.CamMove * AirSpeed;
    // The share of the gap to the wanted air velocity closed this frame: 2 * 0.02 = 4 percent. The
    // clamp stops a long frame from overshooting.
    const float k = std::clamp(AirControl * dt, 0.0f, 1.0f);
    velocity.x += (air.x - velocity.x) * k;
    velocity.z += (air.z - velocity.z) * k;
    if (platform::Rigidbody* rb = rbody.get()) {
        rb->set_useGravity(true);
        // Engine gravity already acts once, so only the excess is added: a multiplier of 1 adds
        // nothing, 2 adds one more gravity vector as a force.
        rb->AddForce(platform::Physics::gravity() * (GravityMultiplier - 1.0f));
    }
}

void SmartHumanoidAnimationController::UpdateAnimator(float dt) {
    Animator* anim = controlledAnimator.get();
    if (!anim->runtimeAnimatorController()) return;
    const ::AttackState& state = input.AttackState;
    anim->applyRootMotion = onGround;
    anim->SetBool(strafeHash, state.Aim);
    anim->SetFloat(strafeDirHash, strafeAmount);
    anim->SetFloat(forwardHash, forwardAmount, 0.1f, dt);
    anim->SetBool(isMovingHash, std::fabs(strafeAmount) >= 0.1f || forwardAmount > 0.1f || forwardAmount < -0.1f);
    if (!state.Aim) anim->SetFloat(turnHash, turnAmount, 0.1f, dt);
    anim->SetBool(onGroundHash, onGround);
    anim->speed = AnimSpeedMultiplier;
    // Both strike flags drop every frame and rise again below only while a melee attack is
    // requested.
    anim->SetBool(doMeleeHash, false);
    if (isRobot) anim->SetBool(doSmashHash, false);
    if (state.MeleeAttackState == MeleeAttackState::None) {
        anim->SetInteger(rangedTypeHash, static_cast<int>(state.RangedWeaponType));
        anim->SetBool(rangedShootHash, state.RangedAttackState == RangedAttackState::Shoot);
        anim->SetBool(rangedRechargeHash, state.RangedAttackState == RangedAttackState::Recharge);
        return;
    }
    anim->SetBool(doMeleeHash, true);
    // A robot smashes the ground unless HasRobotInFront finds someone to hit; then it strikes like
    // the others.
    if (isRobot && SmashPrefab && !HasRobotInFront()) {
        anim->SetBool(doSmashHash, true);
        return;
    }
    anim->SetInteger(meleeHash, static_cast<int>(state.MeleeAttackState));
    anim->SetInteger(meleeTypeHash, static_cast<int>(state.MeleeWeaponType));
}

void SmartHumanoidAnimationController::AnimatorMove() {
    Animator* anim = controlledAnimator.get();
    platform::Rigidbody* rb = rbody.get();
    if (!anim || !rb) return;
    rb->set_rotation(anim->rootRotation());
    const float dt = platform::Time::deltaTime();
    if (onGround && dt > 0.0f) {
        const Vector3 d = anim->deltaPosition();
        // Root motion per frame becomes a speed: a 0.05 step in 0.02 s is 2.5 units per second. A
        // zero dt is kept out by the test above.
        Vector3 v = Vector3(d.x, 0.0f, d.z) * MoveSpeedMultiplier / dt;
        // Stopping, aiming or striking, the animation carries the body no further off the ground its
        // way keeps to: the last steps of a run to a quay's edge end on the quay, not in the sea.
        const float away = Vector3::Dot(v, input.OffWalkable);
        // Only the outward part is removed: v (3, 0, 4) with OffWalkable (1, 0, 0) becomes (0, 0,
        // 4). Steps back towards the ground have a negative dot and pass unchanged.
        if (away > 0.0f) v -= input.OffWalkable * away;
        rb->set_velocity(v);
    }
}

void SmartHumanoidAnimationController::AnimatorIK(int) {
    Animator* anim = controlledAnimator.get();
    if (!anim) return;
    anim->SetLookAtWeight(LookAtWeights.weight, LookAtWeights.bodyWeight, LookAtWeights.headWeight, LookAtWeights.eyesWeight,
                          LookAtWeights.clampWeight);
    // A live look target wins over the requested point for the head only; the next Move sets
    // lookPos from the input again before it turns the body.
    if (platform::Transform* t = lookTarget.get()) lookPos = t->position();
    anim->SetLookAtPosition(lookPos);
}

void SmartHumanoidAnimationController::Smash(HitEntity* owner, const std::vector<platform::GameObject*>& ignored) {
    if (!SmashPrefab || !rootTransform) return;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    const Vector3 at = rootTransform->position() + rootTransform->forward();
    platform::GameObject* copy = pool->GetFromPool(SmashPrefab.get(), at, Quaternion::identity());
    if (!copy) return;
    auto* blast = copy->GetComponent<Game::Weapons::Explosion>();
    const auto* templ = SmashPrefab->GetComponent<Game::Weapons::Explosion>();
    // Damage and range are read from the prefab, not from the pooled copy.
    if (blast && templ) blast->Init(owner, templ->MaxDamage, templ->ExplosionRange, ignored);
}

bool SmartHumanoidAnimationController::HasRobotInFront() const {
    if (!rootTransform) return false;
    TargetManager* tm = TargetManager::Instance();
    const int mask = tm ? tm->ShootingLayerMask : platform::Physics::DefaultRaycastLayers;
    platform::RaycastHit hit;
    // Looks from 3 units up, 5 units ahead, and only the first thing hit counts. Despite the name,
    // the player counts as well as a robot.
    if (!platform::Physics::Raycast(rootTransform->position() + Vector3::up() * 3.0f, rootTransform->forward(), hit, 5.0f, mask)) return false;
    platform::GameObject* go = hit.collider() ? hit.collider()->gameObject() : nullptr;
    return go && (go->CompareTag("Player") || go->CompareTag("Robot"));
}

void ForceGetOutReset::OnStateMachineEnter(Animator*, int) { reseted = false; }

void ForceGetOutReset::OnStateUpdate(Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int) {
    // The flag makes the release happen once per entry, after 90 percent of the animation.
    if (!animator || reseted || stateInfo.normalizedTime <= 0.9f) return;
    animator->SetBool("ForceGet", false);
    reseted = true;
}
