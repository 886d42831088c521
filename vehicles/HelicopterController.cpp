/*
 * Runs the helicopter's physics from entry to exit. Init resets the flight state and starts a
 * timed entry, after which IsInitialized lets FixedUpdate read the inputs and pass them to Step.
 * Step spins up the rotor, looks for ground and, once there is lift, applies the climb, tilt and
 * yaw forces. DeInit acts differently on the ground and in the air, then ends through
 * DeferredDeInit. The rotor speed is kept on the DrivableHelicopter, so Init does not reset it.
 */
#include "vehicles/HelicopterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/WaterSensor.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/VehicleInput.h"
#include "vehicles/VehicleSpecific.h"

using platform::Time;
using platform::Vector3;

namespace Game::Vehicle {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float LerpAngle(float a, float b, float t) {
    // Takes the short way round: from 350 to 10 the sum is 200, and less 180 that gives +20
    // instead of -340. The added 540 keeps the dividend from going negative for differences down
    // to -540.
    const float delta = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return a + delta * std::clamp(t, 0.0f, 1.0f);
}

float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

void HelicopterController::Init(Game::Vehicle::DrivableVehicle* body) {
    VehicleController::Init(body);
    // Until EnterDelay sets this again, FixedUpdate does nothing beyond its water check.
    IsInitialized = false;
    isGrounded = true;
    avaibleToFly = false;
    verticalForce = xTiltAngle = zTiltAngle = zForce = xForce = 0.0f;
    currentHelicopter = dynamic_cast<DrivableHelicopter*>(body);
    if (platform::Camera* cam = platform::Camera::main()) cameraTransform = cam->transform();
    Cabin(true);
    StartRoutine(EnterDelay());
}

platform::Routine HelicopterController::EnterDelay() {
    co_await platform::WaitForSeconds(EnterInAnimationLength);
    // Our pilot has no cabin skeleton of the helicopter's own: by the end of the entry he sits in
    // the seat, whatever the get-in clip left him.
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    platform::Transform* seat = body ? body->VehiclePoints.DriverPosition.get() : nullptr;
    // The parent is checked after the wait, so a player who is no longer attached to this vehicle
    // is not pulled back into the seat.
    if (::Player* p = player.get(); p && seat && p->transform()->parent() == body->transform())
        p->transform()->SetPositionAndRotation(seat->position(), seat->rotation());
    IsInitialized = true;
    if (platform::Rigidbody* rb = MainRigidbody.get()) rb->set_angularDrag(RigidbodyAngularDrag);
}

void HelicopterController::SetCameraFollowTarget(Game::Vehicle::DrivableVehicle* body) {
    StartRoutine(CameraDelay(platform::Ref<Game::Vehicle::DrivableVehicle>(body)));
}

platform::Routine HelicopterController::CameraDelay(platform::Ref<Game::Vehicle::DrivableVehicle> body) {
    co_await platform::WaitForSeconds(EnterInAnimationLength);
    // The reference is read again after the wait, and the camera is left alone if the vehicle has
    // gone by then.
    if (Game::Vehicle::DrivableVehicle* b = body.get()) VehicleController::SetCameraFollowTarget(b);
}

void HelicopterController::Cabin(bool open) {
    auto* model = dynamic_cast<HelicopterSpecific*>(VehicleSpecific.get());
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    if (!model || !model->CabinAnimator || !body || !body->AnimateGetInOut) return;
    model->CabinAnimator->SetBool(HelicopterSpecific::EnterAnimatorBool, open);
    model->CabinAnimator->SetTrigger(HelicopterSpecific::OpenCabineTrigger);
}

void HelicopterController::FixedUpdate() {
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    // Drowning clears IsInitialized, so normal flight stops in the same step, while this call
    // repeats for as long as the body is in water.
    if (body && body->WaterSensor && body->WaterSensor->InWater()) Drowning();
    if (!IsInitialized) return;
    BaseStep();
    // The sideways axis is negated here and again in TiltControl: a positive axis lowers
    // zTiltAngle but raises xForce.
    Step(DrivingAxis(XAccelerationAxisName), -DrivingAxis(ZAccelerationAxisName), DrivingAxis(VerticalMovementAxisName));
}

void HelicopterController::Step(float x, float z, float vertical) {
    xAccelerationInput = x;
    zAccelerationInput = z;
    verticalMovementInput = vertical;
    DrivableHelicopter* heli = currentHelicopter.get();
    // Gains one unit a second: with the default values a stopped rotor can lift after 10 s and
    // reaches full speed after 20 s.
    if (heli) heli->bladesRotateSpeed = std::clamp(heli->bladesRotateSpeed + Time::deltaTime(), 0.0f, MaxBladesRotateSpeed);
    avaibleToFly = heli && heli->bladesRotateSpeed >= AvaibleToFlyBladesRotateSpeed;
    platform::Rigidbody* rb = MainRigidbody.get();
    platform::Transform* t = rb ? rb->transform() : transform();
    // The ray starts 0.2 above the body's origin and is 1 long, so it finds ground down to 0.8
    // below the origin. It follows the body's own down direction, so a tilted craft does not look
    // straight down.
    isGrounded = platform::Physics::Raycast(t->position() + t->up() * 0.2f, -t->up(), GroundCheckRayDistance, GroundLayerMask,
                                            platform::QueryTriggerInteraction::Ignore);
    // With gravity off, a verticalForce of zero adds no pull either way, so the craft does not
    // sink when the climb stick is released.
    if (rb) rb->set_useGravity(!avaibleToFly);
    if (!avaibleToFly) return;
    VerticalControl(verticalMovementInput);
    if (!isGrounded) {
        TiltControl(xAccelerationInput, zAccelerationInput);
        YawControl();
    } else {
        // Cleared on the ground so that the next take-off does not begin with an old tilt or side
        // push.
        zForce = xForce = xTiltAngle = zTiltAngle = 0.0f;
    }
}

void HelicopterController::VerticalControl(float i) {
    float& v = verticalForce;
    const float dt = Time::deltaTime();
    // Pushing the same way as the current force adds a fixed amount per physics step, so at 0.2 a
    // step the default limit of 20 takes 100 steps. A released stick lets the force fade slowly,
    // and an opposite push fades it six times faster by default: with a step of 0.02 s, 5 drops to
    // 4.4. Below 0.05 the force counts as spent, and the opposite push may build up.
    if (i != 0.0f && (Sign(i) == Sign(v) || std::fabs(v) < 0.05f)) v += VerticalMovementVelocity * i;
    else if (i == 0.0f) v = Lerp(v, 0.0f, dt);
    else v = Lerp(v, 0.0f, dt * static_cast<float>(VerticalMovementBrakeForce));
    v = std::clamp(v, -MaxVerticalVelocity, MaxVerticalVelocity);
    platform::Rigidbody* rb = MainRigidbody.get();
    if (!rb) return;
    // At the ceiling the stick is overridden. v refers to verticalForce itself, so the full
    // downward value stays and has to be braked off before the craft can climb again.
    if (rb->transform()->position().y >= MaximumHelicopterY) v = -MaxVerticalVelocity;
    rb->AddForce(rb->transform()->up() * v, platform::ForceMode::Acceleration);
}

void HelicopterController::TiltControl(float x, float z) {
    const float dt = Time::deltaTime();
    // The tilt also grows per step: full stick reaches the default 30 degrees in 30 steps.
    xTiltAngle = std::clamp(xTiltAngle + TiltAngleSpeed * x, -MaxTiltAngle, MaxTiltAngle);
    zTiltAngle = std::clamp(zTiltAngle + TiltAngleSpeed * z, -MaxTiltAngle, MaxTiltAngle);
    xForce = std::clamp(xForce - z * SideMovementForce, -MaximumSideForce, MaximumSideForce);
    zForce = std::clamp(zForce + x * SideMovementForce, -MaximumSideForce, MaximumSideForce);
    if (x == 0.0f) {
        xTiltAngle = LerpAngle(xTiltAngle, 0.0f, dt);
        zForce = Lerp(zForce, 0.0f, dt);
    }
    if (z == 0.0f) {
        zTiltAngle = LerpAngle(zTiltAngle, 0.0f, dt);
        xForce = Lerp(xForce, 0.0f, dt);
    }
    platform::Rigidbody* rb = MainRigidbody.get();
    if (!rb) return;
    platform::Transform* t = rb->transform();
    // Pitch and roll are set outright, but the heading is read back from the body, so the turn
    // made by YawControl's torque is kept.
    t->set_localEulerAngles(Vector3(xTiltAngle, t->localEulerAngles().y, zTiltAngle));
    const Vector3 f = t->TransformDirection(Vector3(xForce, 0.0f, zForce));
    // The vertical part that the tilt gives the push is dropped, leaving height to
    // VerticalControl.
    rb->AddForce(Vector3(f.x, 0.0f, f.z), platform::ForceMode::Acceleration);
}

void HelicopterController::YawControl() {
    platform::Rigidbody* rb = MainRigidbody.get();
    platform::Transform* cam = cameraTransform.get();
    if (!rb || !cam) return;
    // The camera's aim point, 100 units ahead of it, is taken into the body's space, and its
    // sideways share of the distance scales the torque. A local point of (60, 0, 80) gives 0.6; a
    // point straight ahead gives 0, so the turning push dies away as the nose lines up.
    const Vector3 p = rb->transform()->InverseTransformPoint(cam->position() + cam->forward() * 100.0f);
    const float m = p.magnitude();
    if (m <= 0.0f) return;
    const float a = p.x / m;
    rb->AddRelativeTorque(Vector3::up() * (a * TorqueForce));
}

void HelicopterController::StopVehicle(bool) {
    IsInitialized = false;
    // The rotor is capped at the lift threshold, not stopped, so one that was already fast enough
    // can lift again on the first step after a restart.
    if (DrivableHelicopter* heli = currentHelicopter.get())
        heli->bladesRotateSpeed = std::min(heli->bladesRotateSpeed, AvaibleToFlyBladesRotateSpeed);
}

void HelicopterController::Drowning() {
    DisableEngine();
    IsInitialized = false;
    if (DrivableHelicopter* heli = currentHelicopter.get()) {
        heli->bladesRotateSpeed = std::min(heli->bladesRotateSpeed, AvaibleToFlyBladesRotateSpeed);
        if (heli->bladesRotateSpeed > 0.0f) heli->bladesRotateSpeed -= Time::deltaTime();
    }
    // Zero input lets the tilt and side push fade, while the full downward input first brakes any
    // climb and then drives the craft down.
    TiltControl(0.0f, 0.0f);
    VerticalControl(-1.0f);
}

void HelicopterController::DeInit(Callback callback) {
    platform::Rigidbody* rb = MainRigidbody.get();
    if (isGrounded) {
        if (rb) {
            rb->set_useGravity(true);
            rb->set_angularDrag(0.05f);
        }
        if (DrivableHelicopter* heli = currentHelicopter.get())
            heli->bladesRotateSpeed = std::min(heli->bladesRotateSpeed, AvaibleToFlyBladesRotateSpeed);
    } else {
        // In the air gravity and drag stay as the last step left them until EvacuationTilt changes
        // them 2.7 s later.
        Invoke("EvacuationTilt", JumpOutFromHelicopterAnimationLenght);
    }
    IsInitialized = false;
    zForce = xForce = xTiltAngle = zTiltAngle = 0.0f;
    Cabin(false);
    // Invoke takes only a method name, so the callback is stored for DeferredDeInit to pick up.
    deInitAction = std::move(callback);
    if (auto* model = dynamic_cast<HelicopterSpecific*>(VehicleSpecific.get())) {
        Invoke("DeferredDeInit", model->GetOutAnimationTime);
    } else {
        // Without the cabin there is nothing to wait for: the exit ends now, so the controller
        // still goes back to its pool.
        platform::Debug::LogWarning((DrivableVehicle ? DrivableVehicle->gameObject()->name() : std::string("Helicopter")) +
                                    ": no HelicopterSpecific attachment; the exit does not wait for the cabin");
        DeferredDeInit();
    }
}

void HelicopterController::DeferredDeInit() {
    Callback action = std::move(deInitAction);
    // Cleared explicitly because a moved-from callback need not be empty; a second call then
    // passes on nothing.
    deInitAction = nullptr;
    VehicleController::DeInit(std::move(action));
}

void HelicopterController::EvacuationTilt() {
    // The body may already be back in its pool: the tilt only acts on what is still there.
    platform::Rigidbody* rb = currentHelicopter ? currentHelicopter->MainRigidbody() : nullptr;
    if (!rb) return;
    rb->set_useGravity(true);
    rb->set_angularDrag(0.05f);
    // This mode ignores mass, so the craft gains 2 units of sideways speed at once, whatever it
    // weighs.
    rb->AddForce(rb->transform()->right() * EvacuationForce, platform::ForceMode::VelocityChange);
    rb->AddTorque(-rb->transform()->forward() * EvacuationForce, platform::ForceMode::Acceleration);
}

}  // namespace Game::Vehicle
