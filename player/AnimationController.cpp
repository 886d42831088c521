/*
 * Moves a character's body and feeds its animator. Move takes one Input per step, copies the
 * body's velocity into `velocity`, lets the steps below edit that copy according to animState and
 * AnimOnGround, and writes it back at the end. OnAnimatorMove then turns the animation's root
 * motion into body velocity and rotation, which the next Move starts from, and OnAnimatorIK aims
 * the look. FixedUpdate settles gravity and counts the steps for the fall-speed sample.
 * ComponentInitialize must have run before any of this, since it finds the components and the
 * parameter ids.
 */
#include "player/AnimationController.h"

#include <cmath>
#include <limits>
#include <span>

#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "player/CharacterPropsController.h"
#include "player/ClimbingSensors.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/SurfaceSensor.h"
#include "weapons/Explosion.h"
#include "weapons/TargetManager.h"
#include "weapons/WeaponController.h"

namespace Game::Character::CharacterController {

using platform::Maths;
using platform::Quaternion;
using platform::Time;
using platform::Vector3;

namespace {
constexpr float kSmallest = std::numeric_limits<float>::epsilon();
bool HasMove(const Vector3& v) { return v.magnitude() >= kSmallest; }
}  // namespace

// The flag lets Initialization come first without the lookups being repeated here.
void AnimationController::Awake() {
    if (!initialized) ComponentInitialize();
}

// Repeats ComponentInitialize even after Awake. That takes the capsule's present height and the
// body's present drag as the defaults, so call it while the character stands at full height.
void AnimationController::Initialization() {
    ComponentInitialize();
    SetUpAnimator();
    if (platform::Camera* cam = platform::Camera::main()) cameraTransform = cam->transform();
    SimpleObjectsLH = platform::LayerNames::NameToLayer("SimpleStaticObject");
    ComplexObjectsLH = platform::LayerNames::NameToLayer("ComplexStaticObject");
    SmallDynamicLH = platform::LayerNames::NameToLayer("SmallDynamic");
}

void AnimationController::ComponentInitialize() {
    initialized = true;
    rbody = GetComponent<platform::Rigidbody>();
    if (rbody) defaultDrag = rbody->drag();
    coll = GetComponent<platform::Collider>();
    weaponController = GetComponent<::WeaponController>();
    player = GetComponentInParent<::Player>();
    if (!SurfaceSensor) SurfaceSensor = GetComponentInChildren<::SurfaceSensor>();
    isPlayer = player != nullptr;
    if (!MainAnimator) MainAnimator = GetComponentInChildren<platform::Animator>();
    climbingSensors = GetComponentInChildren<ClimbingSensors>();
    // A missing or differently shaped collider leaves this null; the capsule steps further down
    // test for that and do nothing.
    capsule = dynamic_cast<platform::CapsuleCollider*>(coll.get());
    if (!capsule) {
        platform::Debug::LogError(" collider cannot be cast to CapsuleCollider");
    } else {
        originalHeight = capsule->height();
        // ScaleCapsule uses the same ratio of centre to height, so a standing capsule already sits
        // at its target.
        capsule->set_center(Vector3::up() * (originalHeight * half));
    }
    using platform::Animator;
    // Names are hashed once here, and UpdateAnimator passes the numbers on every step. An id must
    // be filled in here before it is used there.
    ids.Forward = Animator::StringToHash("Forward");
    ids.Stamina = Animator::StringToHash("Stamina");
    ids.Turn = Animator::StringToHash("Turn");
    ids.Crouch = Animator::StringToHash("Crouch");
    ids.OnGround = Animator::StringToHash("OnGround");
    ids.Jump = Animator::StringToHash("Jump");
    ids.JumpLeg = Animator::StringToHash("JumpLeg");
    ids.Strafe = Animator::StringToHash("Strafe");
    ids.StrafeDir = Animator::StringToHash("StrafeDir");
    ids.Sprint = Animator::StringToHash("Sprint");
    ids.Reset = Animator::StringToHash("Reset");
    ids.Die = Animator::StringToHash("Die");
    ids.ClimbLow = Animator::StringToHash("ClimbLow");
    ids.ClimbMedium = Animator::StringToHash("ClimbMedium");
    ids.ClimbHigh = Animator::StringToHash("ClimbHigh");
    ids.DoMelee = Animator::StringToHash("DoMelee");
    ids.Melee = Animator::StringToHash("Melee");
    ids.MeleeWeaponType = Animator::StringToHash("MeleeWeaponType");
    ids.MeleeWeaponAttackSpeed = Animator::StringToHash("MeleeWeaponAttackSpeed");
    ids.RangedWeaponType = Animator::StringToHash("RangedWeaponType");
    ids.RangedWeaponShoot = Animator::StringToHash("RangedWeaponShoot");
    ids.RangedWeaponRecharge = Animator::StringToHash("RangedWeaponRecharge");
    ids.GetIn = Animator::StringToHash("GetIn");
    ids.Out = Animator::StringToHash("out");
    ids.GetOutHeli = Animator::StringToHash("GetOutHeli");
    ids.GetOut = Animator::StringToHash("GetOut");
    ids.JumpOut = Animator::StringToHash("JumpOut");
    ids.ForceGet = Animator::StringToHash("ForceGet");
    ids.StartInCar = Animator::StringToHash("StartInCar");
    ids.DeadInCar = Animator::StringToHash("DeadInCar");
    ids.VehicleType = Animator::StringToHash("VehicleType");
    ids.CharacterLeftFromVehicle = Animator::StringToHash("CharacterLeftFromVehicle");
    ids.IsMoving = Animator::StringToHash("IsMoving");
    ids.NearWall = Animator::StringToHash("NearWall");
    ids.IsOnWater = Animator::StringToHash("IsOnWater");
    ids.ShootRopeFly = Animator::StringToHash("ShootRopeFly");
    ids.ShootRopeDrag = Animator::StringToHash("ShootRopeDrag");
    ids.RopeFail = Animator::StringToHash("RopeFail");
    ids.UseSuperheroLandings = Animator::StringToHash("UseSuperheroLandings");
    ids.Flying = Animator::StringToHash("Flying");
    ids.Gliding = Animator::StringToHash("Gliding");
    ids.IsFlying = Animator::StringToHash("IsFlying");
    ids.GroundedSpeedMultiplier = Animator::StringToHash("GroundedSpeedMultiplier");
    ids.DoSmash = Animator::StringToHash("DoSmash");
}

void AnimationController::SetUpAnimator() {
    // An animator on this very object wins over the one ComponentInitialize found among the
    // children or was given.
    if (auto* own = GetComponent<platform::Animator>()) MainAnimator = own;
    UpdatePlayerStats();
}

void AnimationController::UpdatePlayerStats() {
    // Only a player has stats; an NPC or a cutscene walker keeps its defaults.
    if (!isPlayer || !player) return;
    meleeWeaponAttackSpeedMultipler = player->stats.GetPlayerStat(Stats::StatsList::MeleeWeaponAttackSpeed);
    const float m = player->stats.GetPlayerStat(Stats::StatsList::SuperFlySpeedMult);
    // Speeds are worked out from the defaults, not from the current values, so repeated calls do
    // not pile up. With a multiplier of 2, strafing and flying backwards run at exactly the
    // default flying speed, because they get half of the doubled value.
    SuperFlySpeed = SuperFlyDefaultSpeed * m;
    SuperFlyStrafeSpeed = SuperFlyBackwardsSpeed = SuperFlyDefaultSpeed * m * 0.5f;
    SuperFlySprintSpeed = SuperFlyDefaultSprintSpeed * m;
}

Human* AnimationController::OwnerHuman() { return GetComponentInParent<::Human>(); }

// Rope and wall climb forbid shooting before anything else is asked. After that flying, swimming
// or standing on the ground is enough, so an ordinary jump or fall cannot shoot.
bool AnimationController::CanShootInCurrentState() const {
    if (RopeIsActive() || animState == AnimState::WallClimb) return false;
    return IsSuperFlying || IsSwimming || AnimOnGround;
}

bool AnimationController::NeedSpeedCheckInCurrentState() const {
    // The fast-movement test is for a body moving by itself: while a get-in or get-out animation
    // places the body (often riding a moving vehicle), its speed says nothing about a knock-down.
    return !IsSuperFlying && !useSuperheroLandings && !useRope && AnimOnGround && !isGetinOutState;
}

bool AnimationController::NeedCollisionCheckInCurrentState() const {
    // A wall climb presses the body into its wall at the climbing speed: that contact is the climb
    // itself, not a hit that should knock the climber off.
    if (RopeIsActive() || isGliding || animState == AnimState::WallClimb) return false;
    // In flight, collisions are ignored only while RDCollInvulOnFly is on.
    return !(IsSuperFlying && RDCollInvulOnFly);
}

bool AnimationController::CanStartSuperFly() const { return animState != AnimState::WallClimb && !RopeIsActive(); }

void AnimationController::Move(const Input& in) {
    if (!MainAnimator) return;
    // A callback of this step (jump or landing handler) may ask for another; it waits for the next.
    if (stepping) return;
    // Every path from here must reach the reset at the end of the method: a return in between
    // would leave the flag set and all later calls refused.
    stepping = true;
    input = in;
    // Swimming and drowning are the body's; a motor on a plain object keeps its own flags.
    if (Human* h = OwnerHuman()) {
        IsSwimming = h->IsSwiming;
        IsDrowning = h->IsDrowning;
    }
    const bool thePlayer = isPlayer && player;
    // Runs before UpdateAnimState, which reads IsSuperFlying, so a flight begun or ended here
    // shows in the state within the same step.
    if (thePlayer) ManageSuperFlying();
    UpdateAnimState();
    if (!IsSuperFlying) CheckForObstacles();
    lookPos = input.lookPos;
    // From here on the steps edit this copy. A step that set the body's velocity directly would
    // see it overwritten by the write at the end of Move.
    velocity = rbody ? rbody->velocity() : Vector3::zero();
    ConvertMoveInput();
    TurnTowardsCameraForward();
    ScaleCapsule();
    ApplyExtraTurnRotation();
    // Comes before friction and the velocity handlers because they choose by the AnimOnGround it
    // sets.
    AnimOnGroundCheck();
    SetFriction();
    const CharacterPropsController* props = CharacterPropsController::Instance();
    SetSkateBoardMoving(props && props->isSkating);
    // A swimmer takes the second branch, where ShouldStickToTheGround refuses him, so neither
    // handler touches his velocity. The same holds for a wall climber whose ground flag is on.
    if (!AnimOnGround && !IsSwimming) {
        if (!(thePlayer && IsSuperFlying)) HandleAirborneVelocities();
    } else if (ShouldStickToTheGround()) {
        if (!(thePlayer && IsSuperFlying)) HandleGroundedVelocities();
    }
    if (thePlayer) {
        if (EnableClimbWalls && !IsSuperFlying) WallClimbCheck();
        if ((useRope || (IsSuperFlying && UseRopeWhileFlying)) && !(animState == AnimState::Fly && input.sprint)) UpdateRope();
    }
    UpdateAnimator();
    const bool aboveGround = SurfaceSensor && SurfaceSensor->AboveGround();
    // A sprint over ground writes a tenth more speed to the body, 10 becoming 11, while `velocity`
    // itself stays unscaled. The effect is hidden by a delayed call, requested once after
    // sprinting stops and cancelled if the sprint resumes before it fires.
    if (input.sprint && aboveGround) {
        if (rbody) rbody->set_velocity(velocity * 1.1f);
        CancelInvoke("SprintEffectFalseDelay");
        if (sprintEffect) sprintEffect->SetActive(true);
    } else {
        if (rbody) rbody->set_velocity(velocity);
        if (sprintEffect && sprintEffect->activeSelf() && !IsInvoking("SprintEffectFalseDelay"))
            Invoke("SprintEffectFalseDelay", SprintEffectHideDelay);
    }
    stepping = false;
}

void AnimationController::UpdateAnimState() {
    // Keeps the resting state in step with flight first, because the switch below falls back to
    // it.
    if (defAnimState == AnimState::Fly && !IsSuperFlying) defAnimState = AnimState::Move;
    else if (defAnimState == AnimState::Move && IsSuperFlying) defAnimState = AnimState::Fly;
    switch (animState) {
        case AnimState::Move:
        case AnimState::MoveAim:
        case AnimState::Crouch:
        case AnimState::Fly:
        case AnimState::FlyAim: {
            const bool flying = animState == AnimState::Fly || animState == AnimState::FlyAim;
            AnimState next = defAnimState;
            // Order sets the priority: death beats crouching, crouching beats aiming, and with
            // none of them the resting state returns. Crouch is ignored in the two flying states,
            // where a held aim still gives FlyAim.
            if (input.die) next = AnimState::Death;
            else if (input.crouch && !flying) next = AnimState::Crouch;
            else if (input.AttackState.Aim) next = flying ? AnimState::FlyAim : AnimState::MoveAim;
            animState = next;
            break;
        }
        // Only flight ends a jump here. Landing ends it in AnimOnGroundCheck, and a fast enough
        // fall of the player ends it in HandleAirborneVelocities.
        case AnimState::Jump:
            if (IsSuperFlying) animState = AnimState::Fly;
            break;
        case AnimState::Death:
            if (input.reset) animState = defAnimState;
            break;
        // Climbing, obstacle and vehicle states are left alone, so whoever set them must also end
        // them.
        default:
            break;
    }
}

void AnimationController::ConvertMoveInput() {
    if (!input.sprint) {
        input.camMove = input.camMove * moveToSprintMultiplier;
        input.inputMove = input.inputMove * moveToSprintMultiplier;
    }
    // Aiming and hovering use the raw stick as forward and sideways motion without a turn.
    // Otherwise the camera-relative move is brought into the body's space and its angle, in
    // radians, becomes the turn: a move straight to the body's right gives forward 0 and turn
    // about 1.57.
    if (input.AttackState.Aim || (IsSuperFlying && !input.sprint)) {
        forwardAmount = input.inputMove.y;
        strafeAmount = input.inputMove.x;
        turnAmount = 0.0f;
    } else {
        const Vector3 m = transform()->InverseTransformDirection(input.camMove);
        forwardAmount = m.z;
        strafeAmount = m.x;
        turnAmount = std::atan2(m.x, m.z);
    }
}

// Turns a character that is not moving forward or back towards the look point once it is far
// enough to the side. It adds to turnAmount, so it must follow ConvertMoveInput, which sets it. An
// angle of 90 degrees with autoTurnSpeed 2 adds 0.18.
void AnimationController::TurnTowardsCameraForward() {
    if (std::fabs(forwardAmount) >= 0.01f) return;
    const Vector3 l = transform()->InverseTransformPoint(lookPos);
    const float a = std::atan2(l.x, l.z) * Maths::Rad2Deg;
    if (std::fabs(a) > advancedSettings.autoTurnThresholdAngle) turnAmount += a * advancedSettings.autoTurnSpeed * 0.001f;
}

void AnimationController::ScaleCapsule() {
    if (!capsule) return;
    float f = 1.0f;
    if (animState == AnimState::Crouch && AnimOnGround) f = advancedSettings.crouchHeightFactor;
    else if (animState == AnimState::Fly || animState == AnimState::FlyAim) f = advancedSettings.FlyHeightFactor;
    const float h = f * originalHeight;
    const float dt = Time::deltaTime();
    // Height changes by 4 units a second and the centre by 2. If `half` is 0.5, shrinking from 2
    // to 1 takes a quarter of a second for both, since the centre goes from 1 to 0.5, and the
    // capsule's foot stays in place throughout.
    if (std::fabs(capsule->height() - h) > 0.01f) capsule->set_height(Maths::MoveTowards(capsule->height(), h, 4.0f * dt));
    const Vector3 target = Vector3::up() * (h * half);
    if (Vector3::Distance(capsule->center(), target) >= 1e-5f) capsule->set_center(Vector3::MoveTowards(capsule->center(), target, 2.0f * dt));
}

void AnimationController::ApplyExtraTurnRotation() {
    // The aiming states are turned by OnAnimatorMove instead, straight towards the look point.
    if (animState != AnimState::Move && animState != AnimState::Crouch && animState != AnimState::Fly) return;
    const AdvancedSettings& s = advancedSettings;
    // Blends the two turn speeds by forward motion; walking backwards counts as standing. With 180
    // and 360 and a forward amount of 0.5 the rate is 270, so a turn of 1 over 0.02 seconds
    // rotates 5.4 degrees.
    const float rate = s.stationaryTurnSpeed + (s.movingTurnSpeed - s.stationaryTurnSpeed) * Maths::Clamp01(forwardAmount);
    transform()->Rotate(Vector3::up(), Time::deltaTime() * turnAmount * rate);
}

void AnimationController::ApplyGravity(bool on) {
    if (rbody) rbody->set_useGravity(on);
}

// Decides whether the body stands on ground, holds it to the surface, and handles the moment of
// landing. Gravity is switched on first and off again only if the body turns out to be held to the
// ground. An obstacle climb skips the whole check and keeps its flag.
void AnimationController::AnimOnGroundCheck() {
    if (animState == AnimState::Obstacle) return;
    if (IsSwimming && !RopeIsActive()) {
        ApplyGravity(false);
        animState = AnimState::Move;
        // The water ends a glide as the ground does: the fall is over, and the flight camera would
        // sink with the swimmer and look up at him from under the surface.
        SetGliding(false);
    }
    const bool wasOnGround = AnimOnGround;
    bool detect = true;
    // With jumpPower 6 and `half` 0.5, a body rising at 3 or more is not tested for ground. Below
    // that, the sensor decides afresh.
    if (velocity.y < jumpPower * half) {
        AnimOnGround = false;
        if (!IsSuperFlying && !IsSwimming) ApplyGravity(true);
    } else if (!IsSuperFlying) {
        // Rising fast (a jump's first steps): keep the flag so the take-off does not land at once.
        detect = false;
    } else {
        AnimOnGround = false;
    }
    if (detect) {
        AnimOnGround = SurfaceSensor && SurfaceSensor->AboveGround();
        if (AnimOnGround) {
            if (ShouldStickToTheGround() && !IsSuperFlying) {
                platform::Transform* t = transform();
                // The pull to the ground works only when the body is not rising and nothing stands
                // within 0.7 ahead, so it does not drag the body against an obstacle in its way.
                if (velocity.y <= 0.0f && !platform::Physics::Raycast(t->position(), t->forward(), 0.7f, advancedSettings.GroundLayerMask)) {
                    const float groundHeight = SurfaceSensor->CurrGroundSurfaceHeight();
                    const Vector3 pos = rbody ? rbody->position() : t->position();
                    const Vector3 target(t->position().x, groundHeight, t->position().z);
                    const Vector3 fwd = rbody ? rbody->rotation() * Vector3::forward() : t->forward();
                    // The pull follows the forward speed, with a floor so that a standing body
                    // settles too. With groundStickyEffect 5 and a step of 0.02, a standing body
                    // moves at most 0.01; more than 0.2 off the ground, the limit becomes 0.5.
                    // MoveTowards stops at the target, so a large step does not overshoot.
                    float s = std::max(Vector3::Dot(velocity, fwd), 0.1f);
                    if (std::fabs(pos.y - groundHeight) > 0.2f) s = std::max(s, advancedSettings.groundStickyEffect);
                    // Only the heading is kept, which sets a tilted body upright.
                    const Quaternion yaw = Quaternion::Euler(0.0f, t->eulerAngles().y, 0.0f);
                    if (rbody) {
                        rbody->set_position(Vector3::MoveTowards(pos, target, s * Time::deltaTime() * advancedSettings.groundStickyEffect));
                        rbody->set_rotation(yaw);
                    }
                    if (isPlayer) t->set_rotation(yaw);
                }
                SetGliding(false);
                ApplyGravity(false);
            }
            if (animState == AnimState::Jump) animState = defAnimState;
        }
    }
    if (!AnimOnGround) {
        // CanJump measures its repeat delay from this time, so the delay starts at the last
        // airborne step.
        lastAirTime = Time::time();
    } else if (!wasOnGround && !IsSuperFlying) {
        // The handler gets the sample taken before the landing, in the body's own axes. The
        // sampling below must stay after this call, or the landing step's velocity could replace
        // the fall speed.
        if (OnFallImpactCallback) OnFallImpactCallback(prevFallVelocity);
        velocity.x = 0.0f;
        velocity.z = 0.0f;
    }
    // FixedUpdate does the counting, so the fall velocity is sampled about every five fixed steps
    // rather than on each Move.
    if (FUCounts >= 5.0f) {
        prevFallVelocity = transform()->InverseTransformDirection(velocity);
        FUCounts = 0.0f;
    }
}

bool AnimationController::ShouldStickToTheGround() const {
    switch (animState) {
        case AnimState::Jump:
        case AnimState::WallClimb:
        case AnimState::Fly:
        case AnimState::FlyAim:
            return false;
        default:
            return !RopeIsActive() && !IsSwimming;
    }
}

void AnimationController::SetFriction() {
    if (!coll) return;
    // High friction holds a standing body where it is, on a slope for example. While moving,
    // flying or in the air it would brake against ground and walls, so those cases use the
    // frictionless material.
    if (AnimOnGround && !IsSuperFlying && !HasMove(input.camMove)) {
        coll->set_sharedMaterial(advancedSettings.highFrictionMaterial);
    } else {
        coll->set_sharedMaterial(advancedSettings.zeroFrictionMaterial);
        if (rbody) rbody->set_constraints(platform::RigidbodyConstraints::FreezeRotationX | platform::RigidbodyConstraints::FreezeRotationZ);
    }
}

void AnimationController::SetSkateBoardMoving(bool isSkateBoardMoving) {
    if (!isSkateBoardMoving) return;
    velocity.x = 0.0f;
    velocity.z = 0.0f;
    const CharacterPropsController* props = CharacterPropsController::Instance();
    // The prop's own speed applies only while sprinting; otherwise, or without props, the board
    // moves at 5.
    const float s = input.sprint && props ? props->speed : 5.0f;
    Vector3 d = rbody ? rbody->rotation() * Vector3::forward() : transform()->forward();
    d.y = 0.0f;
    // A body facing straight up or down has no level direction left, and normalizing that must be
    // avoided.
    d = d.magnitude() > kSmallest ? d.normalized() : Vector3::zero();
    velocity = velocity + d * s;
    velocity.z += input.camMove.z * s;
}

void AnimationController::HandleGroundedVelocities() {
    velocity.y = 0.0f;
    // With input the horizontal speed is kept as it came from the body, where OnAnimatorMove put
    // the root motion. Without input it is cleared so the body stops.
    if (!HasMove(input.camMove)) {
        velocity.x = 0.0f;
        velocity.z = 0.0f;
    }
    if (input.jump && CanJump()) {
        // Handlers run before the state changes, so they still see the body on the ground.
        JumpEvent.Invoke();
        AnimOnGround = false;
        animState = AnimState::Jump;
        // The take-off speed comes from the input, not from the running speed: with airSpeed 6 and
        // a half-strength move, the body leaves the ground at 3 horizontally.
        velocity = Vector3(input.camMove.x * airSpeed, jumpPower, input.camMove.z * airSpeed);
    }
}

bool AnimationController::CanJump() {
    if (!MainAnimator) return false;
    if (!MainAnimator->GetCurrentStateSnapshot(BaseLayer).IsName("Grounded")) return false;
    if (!(Time::time() > lastAirTime + advancedSettings.jumpRepeatDelayTime)) return false;
    if (capsule) {
        const Vector3 up = transform()->up();
        // The ray starts 0.2 below the capsule's top and is 0.7 long, so an upright body needs
        // about 0.5 of free space overhead to jump.
        const Vector3 origin = Vector3(transform()->position().x, capsule->bounds().max().y, transform()->position().z) - up * 0.2f;
        if (platform::Physics::Raycast(origin, up, 0.7f, advancedSettings.GroundLayerMask)) return false;
    }
    // Crouching, aiming, flying and dead bodies fall into the default and cannot jump.
    switch (animState) {
        case AnimState::Move:
        case AnimState::Jump:
        case AnimState::WallClimb:
        case AnimState::GetInOutVehicle:
            return true;
        default:
            return false;
    }
}

void AnimationController::HandleAirborneVelocities() {
    const bool gravityOn = !RopeIsActive() && animState != AnimState::WallClimb;
    if (gravityOn) ApplyGravity(true);
    // The two modes exclude each other: with the multipliers, gravity is scaled by state and the
    // input does not steer. Otherwise the horizontal velocity closes part of its gap to the wanted
    // speed each step; airControl 2 and a step of 0.02 close 4 percent.
    if (useGravityMults) {
        gravityMultiplier = animState == AnimState::Move ? fallGravityMultiplier : jumpGravityMultiplier;
    } else {
        const float t = Maths::Clamp01(Time::deltaTime() * airControl);
        velocity.x += (input.camMove.x * airSpeed - velocity.x) * t;
        velocity.z += (input.camMove.z * airSpeed - velocity.z) * t;
    }
    if (rbody && rbody->useGravity()) {
        const Vector3 g = platform::Physics::gravity();
        // Ordinary gravity already acts on the body, so only the difference is added: a multiplier
        // of 2 adds one more g, and a multiplier of 1 adds nothing.
        rbody->AddForce((g * gravityMultiplier - g) * rbody->mass());
    }
    if (isPlayer && player) {
        const Vector3 fwd = rbody ? rbody->rotation() * Vector3::forward() : transform()->forward();
        velocity = velocity + fwd * 0.1f;
        // Positive while falling, so the thresholds below are positive speeds.
        const float fall = rbody ? -rbody->velocity().y : -velocity.y;
        // Leaving Jump also makes the next step use the fall multiplier instead of the jump
        // multiplier when those are in use.
        if (animState == AnimState::Jump && fall > jumpToFallSpeed) animState = AnimState::Move;
        SetGliding(fall > fallToGlideSpeed && EnoughHeightForGlide());
        if (velocity.y < -MaxFallSpeed) velocity.y = -MaxFallSpeed;
    }
}

void AnimationController::PreventStandingInLowHeadroom() {
    if (input.crouch || !capsule || !rbody) return;
    const float r = capsule->radius() * half;
    platform::RaycastHit hit;
    platform::Ray ray(rbody->position() + Vector3::up() * r, Vector3::up());
    if (platform::Physics::SphereCast(ray, r, hit, originalHeight - r)) animState = AnimState::Crouch;
}

void AnimationController::UpdateAnimator() {
    platform::Animator* a = MainAnimator.get();
    if (!a || !a->isInitialized()) return;
    const float dt = Time::deltaTime();
    a->SetBool(ids.Flying, ropeState == RopeShootState::FlyStarting || ropeState == RopeShootState::Flying);
    // Only a motor that is on spends root motion. Off (the hero in a seat, carried by it), the
    // animator would move the kinematic body to where it stood before the vehicle's next step, and
    // he would fall behind a vehicle that climbs away.
    a->applyRootMotion = enabled() && (AnimOnGround || IsSuperFlying || IsSwimming);
    a->SetBool(ids.NearWall, hasWall);
    a->SetBool(ids.Gliding, isGliding);
    a->SetBool(ids.UseSuperheroLandings, useSuperheroLandings);
    a->SetBool(ids.Strafe, input.AttackState.Aim);
    a->SetFloat(ids.StrafeDir, strafeAmount);
    a->SetFloat(ids.Forward, forwardAmount, 0.1f, dt);
    float stamina = 0.0f;
    // A full bar reads 0.9 and a half-full one 0.45. The test on Max avoids dividing by zero, and
    // a body without a player shows 0.
    if (isPlayer && player && player->stats.stamina.Max > 0.0f) stamina = player->stats.stamina.Current / player->stats.stamina.Max * 0.9f;
    a->SetFloat(ids.Stamina, stamina);
    a->SetBool(ids.IsOnWater, IsSwimming);
    a->SetBool(ids.Sprint, input.sprint);
    a->SetBool(ids.IsFlying, IsSuperFlying);
    // Must follow the general IsOnWater setting above, because a drowning transformer overrides it
    // with false and walks at the underwater speed.
    if (IsTransformer) {
        float mult = advancedSettings.DefaultSpeedMult;
        if (IsDrowning) {
            a->SetBool(ids.IsOnWater, false);
            mult = advancedSettings.UnderWaterSpeedMult;
        }
        a->SetFloat(ids.GroundedSpeedMultiplier, mult);
    }
    a->SetBool(ids.IsMoving, strafeAmount != 0.0f || std::fabs(forwardAmount) > 0.1f);
    // While aiming, Turn and Crouch keep the values they had before.
    if (!input.AttackState.Aim) {
        a->SetFloat(ids.Turn, turnAmount * static_cast<float>(turnAnimMult), 0.1f, dt);
        a->SetBool(ids.Crouch, animState == AnimState::Crouch);
    }
    // Each trigger clears the other, so a stale one cannot fire later. If both are requested in
    // one step, death comes second and wins.
    if (input.reset) {
        a->SetTrigger(ids.Reset);
        a->ResetTrigger(ids.Die);
    }
    if (input.die) {
        a->SetTrigger(ids.Die);
        a->ResetTrigger(ids.Reset);
    }
    a->SetBool(ids.OnGround, AnimOnGround);
    if (!AnimOnGround && !IsSwimming) a->SetFloat(ids.Jump, velocity.y);
    // Zero means nothing is waiting. Clearing it makes each obstacle trigger fire once.
    if (pendingObstacleTrigger != 0) {
        a->SetTrigger(pendingObstacleTrigger);
        pendingObstacleTrigger = 0;
    }
    if (AnimOnGround) {
        const float t = a->GetCurrentStateSnapshot(BaseLayer).normalizedTime + advancedSettings.runCycleLegOffset;
        // The fraction of the cycle tells which leg leads, given as the sign. A time of 3.4 with
        // an offset of 0.2 gives 0.6, so with `half` at 0.5 the forward amount is negated.
        const float p = Maths::Clamp01(t - std::floor(t));
        a->SetFloat(ids.JumpLeg, forwardAmount * (p < half ? 1.0f : -1.0f));
    }
    if (animSpeedMultiplier >= 1.0f && HasMove(input.camMove)) a->speed = AnimOnGround && !IsSuperFlying ? animSpeedMultiplier : 1.0f;

    // Set afresh each step because the smash branch below switches it off, and OnAnimatorIK then
    // leaves the look alone.
    useIKLook = true;
    a->SetBool(ids.DoSmash, false);
    const ::AttackState& at = input.AttackState;
    TargetManager* aiming = TargetManager::Instance();
    if (at.MeleeAttackState == ::MeleeAttackState::None) {
        // The first step after an attack only ends the melee flag; the crosshair comes back on the
        // step after that.
        if (meleePerformed) {
            a->SetBool(ids.DoMelee, false);
            meleePerformed = false;
        } else if (aiming) {
            aiming->HideCrosshair = false;
        }
    } else {
        // Without a smash prefab every attack is an ordinary melee. With one, a tagged target must
        // be in front, otherwise the smash plays.
        if (!SmashPrefab || HasRobotInFront()) {
            meleePerformed = true;
            a->SetBool(ids.DoMelee, true);
            a->SetFloat(ids.MeleeWeaponAttackSpeed, meleeWeaponAttackSpeedMultipler);
            a->SetInteger(ids.Melee, static_cast<int>(at.MeleeAttackState));
            a->SetInteger(ids.MeleeWeaponType, static_cast<int>(at.MeleeWeaponType));
        } else {
            useIKLook = false;
            a->SetBool(ids.DoMelee, false);
            a->SetBool(ids.DoSmash, true);
        }
        if (aiming) aiming->HideCrosshair = true;
    }
    a->SetBool(ids.RangedWeaponShoot, at.RangedAttackState == ::RangedAttackState::Shoot);
    a->SetInteger(ids.RangedWeaponType, static_cast<int>(at.RangedWeaponType));
    a->SetBool(ids.RangedWeaponRecharge, at.RangedAttackState == ::RangedAttackState::Recharge);
}

bool AnimationController::HasRobotInFront() {
    float lift = 0.0f;
    if (isPlayer && player) lift = player->NPCShootVectorOffset().magnitude();
    const TargetManager* aiming = TargetManager::Instance();
    const int mask = aiming ? aiming->ShootingLayerMask : platform::Physics::DefaultRaycastLayers;
    platform::RaycastHit hit;
    // The player's ray starts higher by the length of his shoot offset; other bodies cast from
    // their own position.
    const Vector3 origin = transform()->position() + Vector3::up() * lift;
    if (!platform::Physics::Raycast(origin, transform()->forward(), hit, 4.0f, mask)) return false;
    platform::Collider* c = hit.collider();
    return c && (c->CompareTag("Player") || c->CompareTag("Robot"));
}

void AnimationController::Smash() {
    if (!SmashPrefab) return;
    platform::Transform* t = transform();
    // The offset is measured along the body's own axes, so the blast stays on the same side of the
    // character whichever way he faces.
    const Vector3 at = t->position() + t->right() * SmashOffset.x + t->up() * SmashOffset.y + t->forward() * SmashOffset.z;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    platform::GameObject* blast = pool->GetFromPool(SmashPrefab.get(), at, t->rotation());
    if (!blast) return;
    if (auto* explosion = blast->GetComponent<Game::Weapons::Explosion>()) {
        platform::GameObject* self[] = {gameObject()};
        explosion->Init(OwnerHuman(), std::span<platform::GameObject* const>(self));
    }
}

void AnimationController::SprintEffectFalseDelay() {
    if (sprintEffect) sprintEffect->SetActive(false);
}

void AnimationController::Reset() {
    // Nothing records playback, so there is nothing to stop beyond the state reset below.
    input.AttackState.Aim = false;
    input.crouch = input.jump = input.die = input.shootRope = false;
    input.laser = input.flame = input.webthrow = input.ballonthrow = input.bubblethrow = false;
    // With the flag already on, the closing Move does not take the first ground contact for a
    // landing and report a fall.
    AnimOnGround = true;
    animState = defAnimState;
    SetHasWall(false);
    forwardAmount = turnAmount = strafeAmount = 0.0f;
    velocity = Vector3::zero();
    prevFallVelocity = Vector3::zero();
    if (SurfaceSensor) SurfaceSensor->set_AboveGround(true);
    // Ends the flight properly: drag, capsule and the flight's invulnerability go back too.
    if (IsSuperFlying) StopSuperFlying();
    IsSuperFlying = false;
    // A ragdoll swap or a resurrection ends any rope action and hides the line.
    EndRopeAction();
    if (rope) rope->Disable();
    const Input cleared = input;
    // One full step hands the cleared values to the animator. If Reset is called from inside a
    // step, this call is refused and the cleared fields wait for the next Move.
    Move(cleared);
}

void AnimationController::FixedUpdate() {
    FUCounts += 1.0f;
    if (UseSuperFly) FlyAutoShowButtons();
    // Being in the climb state is not enough: once the wall is gone the climber counts as airborne
    // and gravity returns.
    const bool wallHeld = animState == AnimState::WallClimb && hasWall;
    // The flight model switches gravity off once per animation pass, which here comes after the
    // physics steps of the frame: switched on in between, a hovering hero would sink to the ground.
    if (IsSuperFlying) ApplyGravity(false);
    else if (!AnimOnGround && !RopeIsActive() && !wallHeld) ApplyGravity(true);
    else ApplyGravity((ropeState == RopeShootState::DragStarting || ropeState == RopeShootState::Default) && !hasWall);
    ThrowPowersInput();
}

void AnimationController::OnAnimatorMove() {
    platform::Animator* a = MainAnimator.get();
    if (!a || isGetinOutState || !rbody) return;
    const float dt = Time::deltaTime();
    platform::Transform* t = transform();
    // Taken before the aim turn below, so the yaw and the flight movement both use the look point
    // as seen from the old heading.
    const Vector3 l = t->InverseTransformPoint(lookPos);
    if (animState == AnimState::WallClimb) {
        const Quaternion rot = rbody->rotation();
        const Vector3 v = Quaternion::Inverse(rot) * a->velocity();
        // Sideways and upward motion come from the animation, but forward motion is a fixed push
        // towards the wall, dropped while turning back. With an upward speed of 1 and a push of
        // 0.4, the scaled result is 2.5 up and 1 forward.
        const Vector3 local(v.x, v.y, reverseTurn ? 0.0f : ClimbingForwardSpeed);
        rbody->set_velocity(rot * local * 2.5f);
    }
    if (animState == AnimState::Obstacle && startClimbEvent) FollowObstacleTop();
    if (animState == AnimState::MoveAim) {
        float yaw = std::atan2(l.x, l.z) * Maths::Rad2Deg;
        // Unsmoothed aim turns the whole way in one pass. Smoothed, a step of 0.02 covers a fifth
        // of the angle, so 30 degrees become 6.
        if (input.smoothAimRotation) yaw *= dt * 10.0f;
        t->Rotate(Vector3::up(), yaw);
        rbody->set_rotation(t->rotation());
    }
    if (IsSuperFlying) {
        SuperFlyMovement(l);
    } else {
        // The body's rotation now (after any aim turn) carried on by this pass's root turn.
        rbody->set_rotation(t->rotation() * a->deltaRotation());
        // The body turns only by the input and the animation: a spin a blow or a shove left about
        // the free upright axis would turn a standing hero round for half a minute.
        if (AnimOnGround || IsSwimming) rbody->set_angularVelocity(Vector3::zero());
        // Displacement divided by time gives the speed: 0.1 units in 0.02 seconds is 5 a second
        // before the multiplier. A paused game has a zero step and must not divide by it.
        if ((AnimOnGround || IsSwimming) && dt > 0.0f) {
            const Vector3 d = a->deltaPosition();
            rbody->set_velocity(Vector3(d.x, 0.0f, d.z) * moveSpeedMultiplier / dt);
        }
    }
    // Aiming a gun, whether or not a round can leave this very step: the left hand that holds the
    // gun's grip reads it, and would otherwise let go between shots and never hold while only aiming.
    isAiming = (animState == AnimState::MoveAim || animState == AnimState::FlyAim) &&
               input.AttackState.RangedWeaponType != ::RangedWeaponType::None;
}

void AnimationController::OnAnimatorIK(int) {
    platform::Animator* a = MainAnimator.get();
    if (!a || !useIKLook) return;
    const ::AttackState& at = input.AttackState;
    const LookAtWeights* w = &advancedSettings.IdlelookAtWeights;
    platform::Vector2 o;
    if (at.Aim || at.CanAttack) {
        w = IsSuperFlying ? &advancedSettings.FlyAimlookAtWeights : &advancedSettings.AimlookAtWeights;
        if (PlayerManager* pm = PlayerManager::Instance())
            if (::WeaponController* wc = pm->WeaponController.get())
                if (Weapon* weapon = wc->CurrentWeapon()) o = weapon->AimOffset;
    }
    a->SetLookAtWeight(w->weight, w->bodyWeight, w->headWeight, w->eyesWeight, w->clampWeight);
    // A look target replaces the position from the input until the next Move copies the input's
    // again.
    if (lookTarget) lookPos = lookTarget->position();
    platform::Transform* t = transform();
    const float d = Vector3::Distance(t->position(), lookPos);
    // The offset grows with distance, which keeps the angle of the correction nearly the same: 0.1
    // shifts the point by 1 unit at distance 10 and by 2 at 20.
    a->SetLookAtPosition(lookPos + t->right() * (o.x * d) + Vector3::up() * (o.y * d));
}

}  // namespace Game::Character::CharacterController
