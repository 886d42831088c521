/*
 * Rides a motorbike on two wheel colliders. Update reads the axes, lets Inputs smooth the steering
 * and decide between braking and reversing, and then steers, drives and brakes the wheels from
 * that result. Physics may not roll the bike: FixedUpdate adds just the forward and backward pitch
 * torque, and LateUpdate sets the sideways lean by hand. A hard knock throws the rider off through
 * DropRoutine, which frees the roll so that the bike can fall. Init finds the wheels and the
 * model's parts, and DeInit puts them back as they were before it forgets them.
 */
#include "vehicles/MotorcycleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/MotorcicleHandsPositionController.h"
#include "player/PlayerManager.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/VehicleInput.h"
#include "vehicles/VehicleSpecific.h"

using platform::Time;
using platform::Vector3;
using Game::Character::Stats::StatsList;

namespace Game::Vehicle {

namespace {

// Turns the short way round: from 350 to 10 gives fmod(200, 360) - 180 = 20, not -340. fmod keeps
// the sign of its input, so `to - from` must not be below -540; an Euler angle from 0 to 360 and a
// lean of a few dozen degrees stay well inside that.
float ShortestAngleTowards(float from, float to, float t) {
    float delta = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return from + delta * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

// With no maximum speed the share is 1, which avoids a division by zero and gives the strongest
// steering reduction. Above the maximum speed it exceeds 1.
float MotorcycleController::SpeedShare() const { return maxSpeed > 0.0f ? std::fabs(speed) / maxSpeed : 1.0f; }

void MotorcycleController::Init(Game::Vehicle::DrivableVehicle* body) {
    CarController::Init(body);
    // Held false until the last line, so the per-frame methods skip the bike while its wheels and
    // model are half set up.
    IsInitialized = false;
    crashed = reversing = dropping_ = false;
    MotorInput = steerInput = leanInput = 0.0f;
    motorcycleSpecific = dynamic_cast<MotorcycleSpecific*>(VehicleSpecific.get());
    MotorcycleSpecific* model = motorcycleSpecific.get();
    if (!model)
        platform::Debug::LogWarning((body ? body->gameObject()->name() : std::string("Motorbike")) +
                                    ": no MotorcycleSpecific attachment; it rides without handlebar or lean settings");
    leanAngle = model ? model->MaxLeanAngle : 35.0f;
    StartRoutine(MapRiderBones(model ? model->GetOutAnimationTime : 0.0f));
    helm = model ? model->Helm.get() : nullptr;
    // Scales the wheel angle to the handlebar: with a SteerAngle of 30 and a HelmAngle of 45 the
    // factor is 1.5, and 10 degrees at the wheel shows as 15 at the bar. The start rotation below
    // is kept as the base for each turn and for DeInit.
    helmAngleMultiplier = (model && SteerAngle != 0.0f) ? model->HelmAngle / SteerAngle : 1.0f;
    helmStartRotation = helm ? helm->transform()->localEulerAngles() : Vector3::zero();
    if (platform::Rigidbody* rb = MainRigidbody.get()) {
        // With Z frozen the physics cannot tip the bike over on its two wheels, so LateUpdate has
        // sole charge of the roll.
        rb->set_constraints(platform::RigidbodyConstraints::FreezeRotationZ);
        rb->set_mass(BikeMass);
        rb->set_maxAngularVelocity(2.0f);
    }
    FrontWheelCollider = RearWheelCollider = nullptr;
    platform::WheelCollider* front = nullptr;
    if (platform::Rigidbody* rb = MainRigidbody.get())
        if (SteeringWheels* s = rb->GetComponentInChildren<SteeringWheels>(true))
            if (!s->Wheels.empty()) front = s->Wheels[0].get();
    // The first steering wheel is the front one and any other wheel counts as the rear, the last
    // one winning if there are several. With no steering wheels listed the front stays null, which
    // is why later code tests each wheel before using it.
    for (auto& w : wheels) {
        if (!w) continue;
        if (w.get() == front) FrontWheelCollider = w;
        else RearWheelCollider = w;
    }
    auto controllerOf = [](platform::WheelCollider* w) { return w ? w->GetComponent<SimpleWheelController>() : nullptr; };
    FrontWheelController = controllerOf(FrontWheelCollider.get());
    RearWheelController = controllerOf(RearWheelCollider.get());
    if (SimpleWheelController* f = FrontWheelController.get()) {
        // Borrowed from the model; DeInit clears it again.
        if (model && model->FrontWheelPoint) f->WheelPoint = model->FrontWheelPoint->transform();
        f->ResetWheelCollider();
    }
    if (SimpleWheelController* r = RearWheelController.get()) r->ResetWheelCollider();
    if (model && model->BrakeSound)
        if (platform::AudioSource* brake = BrakeAudioSource.get()) {
            brake->set_clip(model->BrakeSound);
            brake->set_loop(true);
        }
    // The vehicle's limit is scaled by the player's driving stat, so 120 with a stat of 1.1 gives
    // 132. At 0 DriveWheels gives the engine no torque.
    maxSpeed = (body ? body->MaxSpeed : 0.0f) * (player ? player->stats.GetPlayerStat(StatsList::DrivingMaxSpeed) : 1.0f);
    if (!(maxSpeed > 0.0f))
        platform::Debug::LogWarning((body ? body->gameObject()->name() : std::string("Motorbike")) + ": maximum speed is 0, the motorbike cannot drive");
    IsInitialized = true;
}

// Runs across many frames, so it fetches the player, the body and the model after the waits. If
// DeInit has run meanwhile, `motorcycleSpecific` is null, `hands` is null too and no bones are
// set.
platform::Routine MotorcycleController::MapRiderBones(float wait) {
    co_await platform::WaitForSeconds(wait);
    // Our rider has no skeleton of the bike's own: once the glide to its side is over he swings
    // onto the seat.
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    // The frame limit stops the routine from waiting for ever if the glide never ends: 600 frames
    // are 10 seconds at 60 frames a second.
    for (int frames = 0; pim && pim->MovePlayerToVehicle && frames < 600; ++frames) co_await platform::WaitForEndOfFrame();
    ::Player* p = player.get();
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    platform::Transform* seat = body ? body->VehiclePoints.DriverPosition.get() : nullptr;
    // The rider may have left during the waits, and he must not be pulled back onto the seat.
    if (IsInitialized && p && seat && pim && pim->inVehicle) p->transform()->SetPositionAndRotation(seat->position(), seat->rotation());
    MotorcycleSpecific* model = motorcycleSpecific.get();
    auto* hands = model ? dynamic_cast<MotorcicleHandsPositionController*>(model->HandsController.get()) : nullptr;
    platform::Animator* a = p && p->Motor() ? p->Motor()->MainAnimator.get() : nullptr;
    if (!hands || !a) co_return;
    using platform::HumanBone;
    // The current costume holder's bones; a body without one poses its animator's.
    PlayerManager* pm = PlayerManager::Instance();
    if (StuffHelper* stuff = pm ? pm->CurrentStuffHelper.get() : nullptr; stuff && stuff->LeftUpperArm && stuff->RightUpperArm) {
        hands->SetArms(stuff->LeftUpperArm.get(), stuff->LeftForeArm.get(), stuff->RightUpperArm.get(), stuff->RightForeArm.get());
        hands->spine.spineTransform = stuff->Spine;
        hands->spine.chestTransform = stuff->Chest;
        co_return;
    }
    hands->SetArms(a->GetBoneTransform(HumanBone::LeftUpperArm), a->GetBoneTransform(HumanBone::LeftLowerArm),
                   a->GetBoneTransform(HumanBone::RightUpperArm), a->GetBoneTransform(HumanBone::RightLowerArm));
    hands->spine.spineTransform = a->GetBoneTransform(HumanBone::Spine);
    hands->spine.chestTransform = a->GetBoneTransform(HumanBone::Chest);
}

void MotorcycleController::Update() {
    if (!IsInitialized) return;
    // Inputs goes first because the calls below work from the MotorInput, steerInput and reversing
    // that it sets.
    Inputs(DrivingAxis(ThrottleAxeName), DrivingAxis(SteerAxeName), DrivingAxis(LeanAxisName));
    if (::Player* p = player.get()) p->stats.stamina.DoFixedUpdate();
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    if (body && body->DeepInWater && body->WaterSensor && body->WaterSensor->InWater()) return;
    DriveWheels(DrivingAxis(ThrottleAxeName));
    ShiftGears(MotorInput);
    ProceedEnginePitchSound(MotorInput);
    Braking();
    BrakeEffect();
}

// Prepares the frame's control state. Deep water and a crash both cut the motor, and water stops
// the engine sound as well.
void MotorcycleController::Inputs(float throttle, float steer, float lean) {
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    if (body && body->DeepInWater && body->WaterSensor && body->WaterSensor->InWater()) {
        MotorInput = 0.0f;
        if (platform::AudioSource* engine = EngineAudioSource.get()) engine->Stop();
        return;
    }
    leanInput = lean;
    speed = CalcSpeedKmh();
    if (crashed) {
        MotorInput = steerInput = 0.0f;
        reversing = false;
        return;
    }
    MotorInput = throttle;
    // Steering answers more slowly the faster the bike goes. A released stick returns five times
    // as quickly: a k of 0.04 becomes 0.2, and a steerInput of 0.5 falls to 0.4 in that frame.
    float k = Time::deltaTime() * LeanRate * (1.0f - SteerSpeedRate * SpeedShare());
    if (steer == 0.0f) k *= 5.0f;
    // The clamp keeps a long frame from overshooting the stick, and a negative k at high speed
    // from steering away from it.
    steerInput += (steer - steerInput) * std::clamp(k, 0.0f, 1.0f);
    platform::Rigidbody* rb = MainRigidbody.get();
    const float forward = rb ? Vector3::Dot(rb->velocity(), rb->transform()->forward()) : 0.0f;
    // A stick pulled back while rolling forward means braking; it turns into reverse once the
    // forward speed drops below 0.1.
    reversing = MotorInput < 0.0f && forward < 0.1f;
}

bool MotorcycleController::AnyWheelGrounded() const {
    return (FrontWheelCollider && FrontWheelCollider->isGrounded()) || (RearWheelCollider && RearWheelCollider->isGrounded());
}

bool MotorcycleController::BothWheelsAirborne() const { return !AnyWheelGrounded(); }

void MotorcycleController::DriveWheels(float throttleAxis) {
    if (SimpleWheelController* f = FrontWheelController.get()) f->ResetWheelCollider();
    if (SimpleWheelController* r = RearWheelController.get()) r->ResetWheelCollider();
    speed = CalcSpeedKmh();
    // Speed narrows the angle as well as slowing the response: with a SteerAngle of 30, a
    // SteerSpeedRate of 0.5 and full speed, a full stick gives 15 degrees.
    const float a = SteerAngle * steerInput * (1.0f - SteerSpeedRate * SpeedShare());
    if (platform::WheelCollider* f = FrontWheelCollider.get()) f->set_steerAngle(a);
    if (platform::GameObject* h = helm.get())
        h->transform()->set_localEulerAngles(helmStartRotation + Vector3(0.0f, 0.0f, a * helmAngleMultiplier));
    platform::WheelCollider* rear = RearWheelCollider.get();
    platform::Rigidbody* rb = MainRigidbody.get();
    if (!(maxSpeed > 0.0f) || speed > maxSpeed) {
        if (rear) rear->set_motorTorque(0.0f);
    } else if (!reversing) {
        Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
        // The push along the nose needs a wheel on the ground, so the throttle cannot accelerate
        // the bike through the air.
        const float pull = (throttleAxis > 0.0f && AnyWheelGrounded())
                               ? (body ? body->Acceleration : 1.0f) *
                                     (player ? player->stats.GetPlayerStat(StatsList::CarAcceleration) : 1.0f) * throttleAxis
                               : 0.0f;
        // The clamps keep some torque in any gear, at most double it, and keep a negative input
        // from driving the wheel backwards in this branch.
        if (rear) rear->set_motorTorque(std::clamp(gearEffect, 0.1f, 2.0f) * std::clamp(MotorInput, 0.0f, 1.0f) * EngineTorque);
        if (rb) rb->AddForce(rb->transform()->forward() * (100.0f * pull));
    } else if (rear) {
        // Reverse uses a quarter of the engine torque and cuts out at 10 km/h; MotorInput is
        // negative here, so the torque is too.
        rear->set_motorTorque(std::fabs(speed) < 10.0f ? MotorInput * EngineTorque * 0.25f : 0.0f);
    }
}

// Three cases. A near-zero throttle coasts with a light drag of Brake / 25 on both wheels, pulling
// back while rolling forward brakes, and driving or reversing releases both brakes.
void MotorcycleController::Braking() {
    platform::WheelCollider* front = FrontWheelCollider.get();
    platform::WheelCollider* rear = RearWheelCollider.get();
    if (std::fabs(MotorInput) <= 0.05f) {
        isBraking = false;
        if (front) front->set_brakeTorque(Brake / 25.0f);
        if (rear) rear->set_brakeTorque(Brake / 25.0f);
    } else if (MotorInput < 0.0f && !reversing) {
        isBraking = true;
        // The front wheel gets a fifth of the rear's brake: with a Brake of 1000 and a full pull,
        // 200 against 1000. The force below has a negative factor and so pushes against the nose,
        // here by 100.
        if (front) front->set_brakeTorque(std::fabs(MotorInput) / 5.0f * Brake);
        if (rear) rear->set_brakeTorque(Brake * std::fabs(MotorInput));
        if (AnyWheelGrounded())
            if (platform::Rigidbody* rb = MainRigidbody.get()) rb->AddForce(rb->transform()->forward() * (MotorInput * Brake / 10.0f));
    } else {
        isBraking = false;
        if (front) front->set_brakeTorque(0.0f);
        if (rear) rear->set_brakeTorque(0.0f);
    }
}

void MotorcycleController::FixedUpdate() {
    if (!IsInitialized) return;
    LeanStep();
}

// Pitches the bike about its own sideways axis, for wheelies and for turning in the air. The
// torque is 2000 with a wheel on the ground and 5000 with none, and a lean input of 0.5 or less
// does nothing.
void MotorcycleController::LeanStep() {
    if (std::fabs(leanInput) <= 0.5f) return;
    const bool front = FrontWheelCollider && FrontWheelCollider->isGrounded();
    const bool rear = RearWheelCollider && RearWheelCollider->isGrounded();
    const float x = (front || rear) ? 2000.0f : 5000.0f;
    if (platform::Rigidbody* rb = MainRigidbody.get()) rb->AddRelativeTorque(Vector3(x * leanInput, 0.0f, 0.0f));
}

void MotorcycleController::LateUpdate() {
    if (!IsInitialized) return;
    platform::Transform* body = DrivableVehicle ? DrivableVehicle->transform() : nullptr;
    // In the air or upside down the roll is left alone; easing it upright there would fight the
    // tumble.
    if (!body || !AnyWheelGrounded() || body->up().y <= 0.0f) return;
    float b = -leanAngle * steerInput;
    // At low speed the lean shrinks with speed: 35 degrees at full steer becomes 8.75 at 30 of
    // 120. Past speedToNextGear the full angle applies, and the easing below hides the step.
    if (speed <= speedToNextGear && maxSpeed > 0.0f) b *= speed / maxSpeed;
    const Vector3 own = transform()->eulerAngles();
    const float z = ShortestAngleTowards(body->eulerAngles().z, b, 4.0f * Time::deltaTime());
    body->set_eulerAngles(Vector3(own.x, own.y, z));
}

// Two reasons to fall: a knock of at least DropSpeed in either direction, or any call while both
// wheels are off the ground.
void MotorcycleController::DropFromSpeed(float relativeSpeed) {
    if (std::fabs(relativeSpeed) >= DropSpeed || BothWheelsAirborne()) DropFrom();
}

void MotorcycleController::DropFrom() {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    // `dropping_` lets one fall run at a time, and it stays set until the routine's timeout is
    // over.
    if (!pim || !pim->IsPossibleGetOut() || !isActiveAndEnabled() || dropping_) return;
    dropping_ = true;
    StartRoutine(DropRoutine());
}

platform::Routine MotorcycleController::DropRoutine() {
    if (IsInitialized) {
        platform::Rigidbody* rb = MainRigidbody.get();
        ::Player* p = player.get();
        // Lifts the roll freeze from Init so that the riderless bike can topple.
        if (rb) rb->set_constraints(platform::RigidbodyConstraints::None);
        if (p) {
            // The rider is raised clear of the bike and detached before the ragdoll takes over, so
            // that it does not start inside the bike or get carried along. It inherits the bike's
            // velocity and flies on in the same direction.
            p->transform()->set_position(p->transform()->position() + Vector3::up());
            p->transform()->SetParent(nullptr);
        }
        PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
        if (pim) pim->ResetCharacterHipsPlace();
        if (p) p->ReplaceOnRagdoll(true, rb ? rb->velocity() : Vector3::zero(), false);
        if (rb) rb->set_constraints(platform::RigidbodyConstraints::None);
        // Leaving the vehicle comes last, after the rider and the body have been used.
        if (pim) pim->GetOutFromVehicle(true);
    }
    co_await platform::WaitForSeconds(DropFromTimeOut);
    dropping_ = false;
}

void MotorcycleController::DeInit(Callback callback) {
    // The handlebar is straightened while `helm` is still known; the reference is dropped further
    // down.
    if (platform::GameObject* h = helm.get()) h->transform()->set_localEulerAngles(helmStartRotation);
    if (SimpleWheelController* f = FrontWheelController.get()) f->WheelPoint = nullptr;
    if (platform::Rigidbody* rb = MainRigidbody.get()) {
        rb->set_centerOfMass(primordialCenterOfMass);
        rb->ResetInertiaTensor();
    }
    MotorInput = 0.0f;
    if (platform::WheelCollider* rear = RearWheelCollider.get()) rear->set_motorTorque(0.0f);
    // Full brake on both wheels keeps the parked bike from rolling away. It has to be set before
    // the collider references are cleared.
    for (platform::WheelCollider* w : {FrontWheelCollider.get(), RearWheelCollider.get()})
        if (w) w->set_brakeTorque(Brake);
    FrontWheelCollider = RearWheelCollider = nullptr;
    FrontWheelController = RearWheelController = nullptr;
    // The pooled model must not pose this rider's bones on its next take, before it gets them again.
    if (MotorcycleSpecific* model = motorcycleSpecific.get())
        if (auto* hands = dynamic_cast<MotorcicleHandsPositionController*>(model->HandsController.get())) {
            hands->SetArms(nullptr, nullptr, nullptr, nullptr);
            hands->spine.spineTransform = nullptr;
            hands->spine.chestTransform = nullptr;
        }
    helm = nullptr;
    motorcycleSpecific = nullptr;
    CarController::DeInit(std::move(callback));
}

}  // namespace Game::Vehicle
