/*
 * Drives a two-wheeled body from the player's axes and animates its rider. Update takes the axes
 * first, then lets stamina, lean, drive and braking work in that order, because the later steps
 * read a MotorInput that the earlier ones may have zeroed. The two classes share `crashed`, which
 * holds pedalling and steering at zero: it is set while the rider takes the seat, cleared when he
 * sits, and set again when he is thrown off. Init must find the wheels before anything drives, and
 * DeInit gives the body back its free rotation and leaves the wheels braked.
 */
#include "vehicles/BikeController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableBike.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/VehicleInput.h"

using platform::Time;
using platform::Vector3;
using Game::Character::Stats::StatsList;

namespace Game::Vehicle {

// ---- The rider's animation ----

void BikeAnimatorController::Init(platform::Animator* bikeAnimator) {
    tweakingTimer = 0.0f;
    sit = seating_ = isTweaking = false;
    animator = bikeAnimator;
    bikeController = GetComponent<BikeController>();
    if (BikeController* c = bikeController.get()) c->crashed = true;  // no pedalling while the rider takes the seat
    if (platform::Animator* a = animator.get()) {
        a->set_enabled(true);
        a->SetBool("Sit", false);
        a->SetBool("Enter", false);
    }
}

void BikeAnimatorController::DeInit() {
    if (platform::Animator* a = animator.get()) {
        a->Rebind();
        a->set_enabled(false);
    }
    // A Seating still waiting would otherwise set `sit` and clear `crashed` after the rider has
    // left.
    StopAllRoutines();
    sit = seating_ = isTweaking = false;
    animator = nullptr;
}

void BikeAnimatorController::Update() {
    BikeController* c = bikeController.get();
    platform::Animator* a = animator.get();
    if (!c || !a || !c->IsInitialized) return;
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    // `seating_` stays set until the next Init or DeInit, so the seating runs once per ride.
    if (pim && pim->inVehicle && !sit && !seating_) {
        seating_ = true;
        StartRoutine(Seating());
    }
    // Maps the steer from -1..1 to 0..1, so straight ahead is 0.5.
    a->SetFloat("Steer", (c->steerInput + 1.0f) * 0.5f);
    // Truncation lets only a full push count: 0.9 gives 0, 1 gives 1 and -1 gives -1.
    a->SetInteger("Direction", static_cast<int>(std::trunc(c->MotorInput)));
    // Scaled so that top speed plays as 4: 90 km/h of 180 gives 2.
    a->SetFloat("Speed", c->maxSpeed > 0.0f ? c->Speed * maxAnimatorSpid / c->maxSpeed : 0.0f);
    a->SetBool("Revers", c->reversing);
}

// Setting isTweaking starts the bone blend in LateUpdate. The first wait outlasts that blend by
// about two frames, so the skeletons are switched before the enter animation starts. With
// TimeToSit at 0.4 the rider can pedal after roughly 0.7 s. The references are fetched again after
// each wait, as their objects may have gone meanwhile.
platform::Routine BikeAnimatorController::Seating() {
    isTweaking = true;
    tweakingTimer = 0.0f;
    co_await platform::WaitForSeconds(tweakingTimeout + 2.0f * Time::deltaTime());
    if (platform::Animator* a = animator.get()) a->SetBool("Enter", true);
    co_await platform::WaitForSeconds(TimeToSit);
    sit = true;
    if (platform::Animator* a = animator.get()) a->SetBool("Sit", true);
    if (BikeController* c = bikeController.get()) c->crashed = false;
}

void BikeAnimatorController::LateUpdate() {
    if (!isTweaking) return;
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    tweakingTimer += Time::deltaTime();
    // The last step can pass a little over 1: 0.29 s plus a 0.02 s frame gives about 1.03.
    if (pim) pim->TweakingSkeleton(pim->CharacterHips(), pim->DriverHips(), tweakingTimer / tweakingTimeout);
    if (tweakingTimer >= tweakingTimeout) {
        if (pim) {
            pim->SwitchSkeletons(true, true);
            // The hero's bones now hang where the bicycle's rider rig stands, not where he was.
            platform::Transform* rig = pim->skeletonOfCharacter.get();
            platform::Transform* seat = pim->SkeletonInVehicle();
            // Local positions can be copied across only when both hang under the same parent.
            if (rig && seat && rig->parent() == seat->parent()) {
                rig->set_localPosition(seat->localPosition());
                rig->set_localRotation(seat->localRotation());
            }
        }
        tweakingTimer = 0.0f;
        isTweaking = false;
    }
}

// ---- The controller ----

void BikeController::Init(Game::Vehicle::DrivableVehicle* body) {
    VehicleController::Init(body);
    // Kept false until the end, so Update and LateUpdate do nothing on a half-prepared bicycle.
    IsInitialized = false;
    crashed = reversing = brakingNow = dropping_ = false;
    MotorInput = steerInput = leanInput = Speed = 0.0f;
    platform::Rigidbody* rb = MainRigidbody.get();
    if (rb) {
        rb->set_constraints(platform::RigidbodyConstraints::FreezeRotationZ);
        rb->set_mass(BikeMass);
        rb->set_maxAngularVelocity(2.0f);
    }
    FrontWheelCollider = RearWheelCollider = nullptr;
    if (rb) {
        platform::WheelCollider* front = nullptr;
        if (SteeringWheels* s = rb->GetComponentInChildren<SteeringWheels>(true))
            if (!s->Wheels.empty()) front = s->Wheels[0].get();
        // The wheel listed first in SteeringWheels is the front one, and any other becomes the
        // rear. With no such list the front stays null and the bicycle cannot steer.
        for (platform::WheelCollider* w : rb->GetComponentsInChildren<platform::WheelCollider>(true)) {
            if (w == front) FrontWheelCollider = w;
            else RearWheelCollider = w;
        }
    }
    // Takes off the full brake that an earlier DeInit left on the wheels.
    for (platform::WheelCollider* w : {FrontWheelCollider.get(), RearWheelCollider.get()})
        if (w) w->set_brakeTorque(0.0f);
    if (!animatorController) animatorController = GetComponent<BikeAnimatorController>();
    auto* bike = dynamic_cast<DrivableBike*>(body);
    // Must follow the reset of `crashed` above, since the animator's Init sets it again to block
    // pedalling until the rider sits.
    if (BikeAnimatorController* anim = animatorController.get()) anim->Init(bike ? bike->animator.get() : nullptr);
    // Replaces the designer's value: a body speed of 40 with a stat of 1.25 gives 50 km/h. Without
    // a player the factor is 1.
    maxSpeed = (body ? body->MaxSpeed : 0.0f) * (player ? player->stats.GetPlayerStat(StatsList::DrivingMaxSpeed) : 1.0f);
    if (!(maxSpeed > 0.0f))
        platform::Debug::LogWarning((body ? body->gameObject()->name() : std::string("Bicycle")) + ": maximum speed is 0, the bicycle cannot drive");
    IsInitialized = true;
}

void BikeController::Update() {
    if (!IsInitialized) return;
    Inputs(DrivingAxis(ThrottleAxeName), DrivingAxis(SteerAxeName), DrivingAxis(LeanAxisName),
           platform::VirtualInput::GetButtonDown(JumpAxisName));
    Stamina();
    Lean();
    DriveWheels();
    Braking();
}

void BikeController::Inputs(float throttle, float steer, float lean, bool jump) {
    leanInput = lean;
    if (jump) Jump();
    if (crashed) {
        MotorInput = steerInput = 0.0f;
        reversing = false;
        return;
    }
    MotorInput = throttle;
    steerInput = steer;
    platform::Rigidbody* rb = MainRigidbody.get();
    const float forward = rb ? Vector3::Dot(rb->velocity(), rb->transform()->forward()) : 0.0f;
    // Pulling back counts as reversing only once the bicycle already rolls backward; while it
    // rolls forward the same input is left to Braking.
    reversing = MotorInput < 0.0f && forward < 0.0f;
}

void BikeController::Stamina() {
    ::Player* p = player.get();
    if (!p) return;
    if (MotorInput > 0.0f) p->stats.stamina.SetAmount(-Time::deltaTime() * StaminaPerSecond);
    else p->stats.stamina.DoFixedUpdate();
    // Cut after the drain, so that DriveWheels and Braking see a coasting bicycle in this same
    // frame. Backward input is not cut.
    if (p->stats.stamina.Current <= MinStaminaToPedal && MotorInput > 0.0f) MotorInput = 0.0f;
}

// Pitches the body about its own sideways axis, and only while pedalling, so a rider out of
// stamina cannot do it.
void BikeController::Lean() {
    if (std::fabs(leanInput) > 0.3f && MotorInput > 0.0f)
        if (platform::Rigidbody* rb = MainRigidbody.get()) rb->AddRelativeTorque(Vector3(leanInput * 5000.0f, 0.0f, 0.0f));
}

void BikeController::DriveWheels() {
    platform::Rigidbody* rb = MainRigidbody.get();
    // Metres per second to km/h, negative when rolling backward: 10 m/s gives 36.
    Speed = rb ? Vector3::Dot(rb->velocity(), rb->transform()->forward()) * 3.6f : 0.0f;
    if (platform::WheelCollider* f = FrontWheelCollider.get()) f->set_steerAngle(steerInput * SteerAngle);
    platform::WheelCollider* rear = RearWheelCollider.get();
    if (!rear) return;
    // Over top speed the wheel just gets no drive. Going forward, the clamp turns a backward input
    // into zero torque and leaves it to Braking. Reversing has a fifth of the torque, and only
    // below 10 km/h: full back with 1500 gives -300.
    if (!(maxSpeed > 0.0f) || Speed > maxSpeed) rear->set_motorTorque(0.0f);
    else if (!reversing) rear->set_motorTorque(std::clamp(MotorInput, 0.0f, 1.0f) * EngineTorque);
    else rear->set_motorTorque(std::fabs(Speed) < 10.0f ? MotorInput * EngineTorque / 5.0f : 0.0f);
}

// Both torques are written every frame, so a brake from the last frame never lingers. With Brake
// at 2500, no input drags each wheel with 100, and full back while not reversing gives the rear
// 2500 and the front a fifth of that, 500. Pedalling and reversing release both.
void BikeController::Braking() {
    platform::WheelCollider* front = FrontWheelCollider.get();
    platform::WheelCollider* rear = RearWheelCollider.get();
    float f = 0.0f, r = 0.0f;
    if (std::fabs(MotorInput) <= 0.05f) {
        brakingNow = false;
        f = r = Brake / 25.0f;
    } else if (MotorInput < 0.0f && !reversing) {
        brakingNow = true;
        f = std::fabs(MotorInput) / 5.0f * Brake;
        r = Brake * std::fabs(MotorInput);
    } else {
        brakingNow = false;
    }
    if (front) front->set_brakeTorque(f);
    if (rear) rear->set_brakeTorque(r);
}

// Costs stamina only when the jump happens. The push follows the bicycle's own up, so a tilted one
// leaves the ground at a slant.
bool BikeController::Jump() {
    platform::WheelCollider* rear = RearWheelCollider.get();
    if (!rear || !rear->isGrounded()) return false;
    if (::Player* p = player.get()) p->stats.stamina.SetAmount(-StaminaPerJump);
    if (platform::Rigidbody* rb = MainRigidbody.get()) rb->AddForce(rb->transform()->up() * jumpForce);
    return true;
}

bool BikeController::AnyWheelGrounded() const {
    return (FrontWheelCollider && FrontWheelCollider->isGrounded()) || (RearWheelCollider && RearWheelCollider->isGrounded());
}

// Carries this object's pitch and yaw over to the vehicle with the roll set to zero. In the air
// the vehicle's rotation is left alone.
void BikeController::LateUpdate() {
    if (!IsInitialized || !AnyWheelGrounded() || !DrivableVehicle) return;
    const Vector3 own = transform()->eulerAngles();
    DrivableVehicle->transform()->set_eulerAngles(Vector3(own.x, own.y, 0.0f));
}

void BikeController::DropFromSpeed(float relativeSpeed) {
    // The sign does not matter: -15 throws the rider off and 10 does not, unless both wheels are
    // off the ground, when any speed does.
    if (std::fabs(relativeSpeed) >= DropSpeed || !AnyWheelGrounded()) DropFrom();
}

void BikeController::DropFrom() {
    // Several hits can arrive during the short wait; only the first starts a routine.
    if (dropping_) return;
    dropping_ = true;
    StartRoutine(DropRoutine());
}

platform::Routine BikeController::DropRoutine() {
    crashed = true;
    co_await platform::WaitForSeconds(DropFromTimeOut);
    // Cleared before the early exits, so a drop that is refused does not block the next one.
    dropping_ = false;
    if (!IsInitialized) co_return;
    ::Player* p = player.get();
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (!p || !pim || !pim->IsPossibleGetOut()) co_return;
    platform::Transform* bike = DrivableVehicle ? DrivableVehicle->transform() : transform();
    float lift = 2.0f;
    // An up.y below 0.4 means tipped more than about 66 degrees; the player is then set down 4
    // above the bicycle instead of 2.
    if (transform()->up().y < 0.4f) lift += DropFromOffsetRate;
    p->transform()->set_position(bike->TransformPoint(Vector3::zero()) + Vector3::up() * lift);
    p->transform()->SetParent(nullptr);
    pim->SwitchSkeletons(false, false);
    p->ResetRotation();
    platform::GameObject* ragdoll = nullptr;
    p->ReplaceOnRagdoll(true, ragdoll, false);
    // Frees the roll so the riderless bicycle can fall over.
    if (platform::Rigidbody* rb = MainRigidbody.get()) rb->set_constraints(platform::RigidbodyConstraints::None);
    if (ragdoll) {
        const Vector3 e = ragdoll->transform()->eulerAngles();
        ragdoll->transform()->set_eulerAngles(Vector3(e.x, e.y, 0.0f));
    }
    pim->GetOutFromVehicle(true);
}

void BikeController::DeInit(Callback callback) {
    if (platform::Rigidbody* rb = MainRigidbody.get()) {
        rb->set_constraints(platform::RigidbodyConstraints::None);
        rb->set_centerOfMass(primordialCenterOfMass);
        rb->ResetInertiaTensor();
    }
    MotorInput = 0.0f;
    if (platform::WheelCollider* rear = RearWheelCollider.get()) rear->set_motorTorque(0.0f);
    // Brakes the wheels before their references are dropped, so the bicycle left behind does not
    // roll away.
    for (platform::WheelCollider* w : {FrontWheelCollider.get(), RearWheelCollider.get()})
        if (w) w->set_brakeTorque(Brake);
    FrontWheelCollider = RearWheelCollider = nullptr;
    if (BikeAnimatorController* anim = animatorController.get()) anim->DeInit();
    VehicleController::DeInit(std::move(callback));
}

}  // namespace Game::Vehicle
