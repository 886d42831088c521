/*
 * Runs the car between Init and DeInit. Init collects the wheels, sounds and gear bands; after
 * that Update only turns the steered wheels, while FixedUpdate reads the axes and hands them to
 * Drive. Drive refreshes speed and isBraking first, because the brake, gear and pitch steps it
 * calls read those fields. speedToNextGear ties the rest together: at 0 there is no pull, no gear
 * change and no pitch change. Leaving may take two stages, with the base teardown delayed until
 * the door animation has had its time.
 */
#include "vehicles/CarController.h"

#include <algorithm>
#include <cmath>

#include "camera/Controls.h"
#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/VehicleInput.h"
#include "vehicles/VehicleSound.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"

using platform::Quaternion;
using platform::Time;
using platform::Vector3;
using Game::Character::Stats::StatsList;

namespace Game::Vehicle {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Without a player the factor is 1, so the body's own figures apply unscaled.
float PlayerStat(::Player* p, StatsList stat) { return p ? p->stats.GetPlayerStat(stat) : 1.0f; }

}  // namespace

// Reverse gets half the forward limit: a body speed of 120 with a stat of 1 gives 120 forward and
// 60 backward. Without a body the result is 0, which callers must expect.
float CarController::CalcMaxSpeed(bool isReverse) {
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    const float base = body ? body->MaxSpeed : 0.0f;
    return base * (isReverse ? 0.5f : 1.0f) * PlayerStat(player.get(), StatsList::DrivingMaxSpeed);
}

// Signed speed along the car's nose: 10 m/s forward gives 36, 10 m/s backward gives -36, and a
// pure sideways slide gives 0.
float CarController::CalcSpeedKmh() {
    platform::Rigidbody* rb = MainRigidbody.get();
    return rb ? Vector3::Dot(rb->velocity(), rb->transform()->forward()) * 3.6f : 0.0f;
}

// Strict test: each wheel must touch, and an empty list or a lost wheel counts as airborne.
// EnabledToExit is the lenient one.
bool CarController::OnGround() {
    if (wheels.empty()) return false;
    for (const auto& w : wheels)
        if (!w || !w->isGrounded()) return false;
    return true;
}

void CarController::ComputeGearBands() {
    const float m = CalcMaxSpeed(false);
    // Written as a negated comparison so that a NaN maximum also lands here.
    if (!(m > 0.0f)) {
        // A missing stat row or a body top speed of 0: no bands to divide by; the car gets no pull.
        speedToNextGear = 0.0f;
        shiftGearTimeOut = 0.0f;
        if (!zeroSpeedLogged_) {
            zeroSpeedLogged_ = true;
            platform::Debug::LogWarning((DrivableVehicle ? DrivableVehicle->gameObject()->name() : std::string("Car")) +
                                        ": maximum speed is 0, the car cannot drive");
        }
        return;
    }
    // The last gear keeps the top 30 percent and the other five share the rest. With m = 150 a
    // band is 150 * 0.7 / 5 = 21 km/h, so sixth gear starts above 105.
    speedToNextGear = m * (1.0f - lastGearOverallPercentage) / static_cast<float>(GearsCount - 1);
    // m cancels out: 150 / (21 * 6) is about 1.19 seconds, and so it is for any positive maximum.
    shiftGearTimeOut = m / (speedToNextGear * static_cast<float>(GearsCount));
}

void CarController::Init(Game::Vehicle::DrivableVehicle* body) {
    VehicleController::Init(body);
    wheels.clear();
    steerWheels.clear();
    if (platform::Rigidbody* rb = MainRigidbody.get()) {
        // The true argument takes in inactive children too. Both lists were emptied above, so a
        // second Init does not double the wheels.
        for (platform::WheelCollider* w : rb->GetComponentsInChildren<platform::WheelCollider>(true)) wheels.emplace_back(w);
        if (SteeringWheels* s = rb->GetComponentInChildren<SteeringWheels>(true)) steerWheels = s->Wheels;
    }
    // StopVehicle and Drowning leave brake torque on the wheels; without this reset a car taken
    // again would start with its brakes on.
    for (auto& w : wheels)
        if (w) w->set_brakeTorque(0.0f);
    carSpecific = dynamic_cast<CarSpecific*>(VehicleSpecific.get());
    vehicleStatus = body ? body->GetVehicleStatus() : nullptr;
    if (CarSpecific* car = carSpecific.get(); car && vehicleSound && body) {
        vehicleSound = body->SoundsPrefab;
        if (VehicleSound* set = vehicleSound.get()) {
            if (!car->EngineSounds.empty()) set->EngineSounds = car->EngineSounds;
            if (car->GearShiftSound) set->GearShiftSound = car->GearShiftSound;
        }
        if (car->BrakeSound)
            if (platform::AudioSource* brake = BrakeAudioSource.get()) {
                brake->set_clip(car->BrakeSound);
                brake->set_loop(true);
            }
        if (platform::AudioSource* engine = EngineAudioSource.get()) engine->set_pitch(StartPitch);
    }
    // Cleared before the bands are computed, so each Init may log the zero-speed warning once.
    zeroSpeedLogged_ = false;
    ComputeGearBands();
    player = PlayerInteractionsManager::Player();
    inited = true;
}

void CarController::Update() {
    if (!IsInitialized) return;
    const float steer = DrivingAxis(SteerAxeName);
    for (auto& w : steerWheels)
        if (w) w->set_steerAngle(steer * SteerMaxAngle);
    // Falls by 2 per second and stops just past -1, so a start at 1 runs out in about one second.
    if (hitTimer > -1.0f) hitTimer -= 2.0f * Time::deltaTime();
}

void CarController::FixedUpdate() {
    // The base step runs even while the controller is not initialised; only the driving waits for
    // that flag.
    BaseStep();
    if (!IsInitialized) return;
    Drive(DrivingAxis(ThrottleAxeName), DrivingAxis(SteerAxeName));
}

void CarController::Drive(float throttle, float steer) {
    const float dt = Time::deltaTime();
    speed = CalcSpeedKmh();
    // Braking means throttle against the motion. Truncation ignores speeds under 1 km/h: at 0.8
    // with throttle -1 the product is zero and the car may pull away backward, at 5 it is -5 and
    // the car brakes. The raw throttle is used, so a disabled engine does not disable this test.
    isBraking = throttle * std::trunc(speed) < 0.0f;
    BrakeEffect();
    const float gas = engineEnabled ? throttle : 0.0f;
    ShiftGears(gas);
    ProceedEnginePitchSound(gas);
    platform::Rigidbody* rb = MainRigidbody.get();
    if (!rb) return;
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    // At or over the limit, only gas against the motion still passes, so a car that is too fast
    // can be slowed but not pushed further.
    const bool pushed = std::fabs(speed) < CalcMaxSpeed(speed < 0.0f) || (gas < 0.0f && speed > 0.0f) || (gas > 0.0f && speed < 0.0f);
    if (pushed && speedToNextGear > 0.0f) {
        // The body push needs all wheels down, while the wheel torque below is set in the air as
        // well. With gas 1, a step of 0.02 and other factors at 1 the push is 16000, or 8000 just
        // after an upshift halves gearEffect.
        if (OnGround()) {
            const float acceleration = body ? body->Acceleration : 1.0f;
            rb->AddRelativeForce(Vector3::forward() * (gas * PullForce * dt * gearEffect * acceleration *
                                                        PlayerStat(player.get(), StatsList::CarAcceleration)));
        }
        if (!wheels.empty()) {
            // The torque is split over the whole list: 0.02 * 30000 / 4 gives 150 for each of four
            // wheels at full gas.
            const float torque = dt * gas * EngineTorque / static_cast<float>(wheels.size());
            for (auto& w : wheels) {
                if (!w) continue;
                w->set_motorTorque(isBraking ? 0.0f : torque);
                w->set_brakeTorque(isBraking ? BrakingWheelTorque : 0.0f);
            }
        }
    }
    // The sign flips in reverse, so that the nose swings the opposite way for the same steering
    // input, as with a real car backing up.
    rb->AddRelativeTorque(Vector3::up() * ((speed >= 0.0f ? 1.0f : -1.0f) * steer * RotateForce * dt));
    if (body) body->ApplyStabilization(dt * StabilizationForce);
}

// Moves at most one gear per call and then waits out shiftGearTimeOut. During that wait the method
// returns early, so the halved pull of an upshift lasts the whole pause before it starts to
// recover.
void CarController::ShiftGears(float throttle) {
    const float dt = Time::deltaTime();
    shiftGearTimer -= dt;
    if (shiftGearTimer > 0.0f) return;
    if (std::fabs(throttle) < 0.2f || std::fabs(speed) < 0.1f) return;
    const float s = speedToNextGear;
    if (!(s > 0.0f)) return;  // no bands: no gear changes
    const int g = currGear;
    // Recovery of the pull slows with higher gears and further into the band. With s = 21, gear 3
    // and 52.5 km/h: 1 - 0.5 * (0.5 + 0.5) = 0.5 per second.
    float rate = 1.0f - 0.5f * (static_cast<float>(g) / 6.0f + (speed - s * static_cast<float>(g - 1)) / s);
    if (speed <= 0.0f && g != 0) {
        currGear = 0;
        shiftGearTimer = shiftGearTimeOut;
        rate = 1.0f;
    } else if (speed > s && currGear <= 5 && speed > s * static_cast<float>(currGear)) {
        ++currGear;
        gearEffect = 0.5f;
        // Going up from gear 2 needs more than 42 km/h at s = 21, while gear 3 drops back only
        // below 31.5. The half band between them stops the gears from flickering at a border.
        shiftGearTimer = shiftGearTimeOut;
    } else if (currGear >= 2 && speed + 0.5f * s < s * static_cast<float>(currGear - 1)) {
        --currGear;
        shiftGearTimer = shiftGearTimeOut;
    }
    gearEffect += (1.0f - gearEffect) * std::clamp(std::fabs(rate) * dt, 0.0f, 1.0f);
}

void CarController::ProceedEnginePitchSound(float throttle) {
    platform::AudioSource* engine = EngineAudioSource.get();
    if (!MainRigidbody || !engine) return;
    const float dt = Time::deltaTime();
    const float s = speedToNextGear;
    if (!(s > 0.0f)) return;  // no bands: the pitch has nothing to follow
    const float po = carSpecific ? carSpecific->PitchOffset : 0.0f;
    float p = engine->pitch();
    // The pitch follows a smoothed speed, so short jolts in the real speed are not heard.
    averageSpeed = Lerp(averageSpeed, speed, dt);
    float low, target, high;
    if (currGear >= 2) {
        low = po + 0.45f;
        // Gear 3 with s = 21, an average of 42 and no offset gives 42 / 63, about 0.67; each
        // higher gear lowers the note at the same speed.
        target = po + averageSpeed / (s * static_cast<float>(currGear));
        high = po + 2.0f;
    } else {
        low = po + 0.4f;
        target = low + (std::fabs(averageSpeed) / s + po) * low;
        high = po + 1.5f;
    }
    // reducePitch marks a pitch that has sunk toward idle. It stays set after the gas returns
    // until the pitch is within 0.01 of the target, which turns a jump into a glide.
    if (std::fabs(throttle) < 0.1f) reducePitch = true;
    else ProceedEngineSound(currGear);
    if (isBraking) {
        reducePitch = true;
        p = Lerp(p, low, 5.0f * dt);
    } else if (std::fabs(throttle) >= 0.1f && reducePitch) {
        p = std::clamp(Lerp(p, target, 5.0f * dt), low, high);
        if (std::fabs(p - target) <= 0.01f) reducePitch = false;
    } else if (reducePitch) {
        p = Lerp(p, low, 5.0f * dt);
    } else if (OnGround()) {
        p = std::clamp(target, low, high);
    } else {
        // In the air the wheels give nothing to follow, so the pitch drifts to half the upper
        // limit.
        p = Lerp(p, 0.5f * high, high * dt);
    }
    engine->set_pitch(p);
}

void CarController::ProceedEngineSound(int id) {
    VehicleSound* set = vehicleSound.get();
    platform::AudioSource* engine = EngineAudioSource.get();
    if (!set || !engine || set->EngineSounds.empty()) return;
    const int last = static_cast<int>(set->EngineSounds.size()) - 1;
    // The gear picks the clip and the last clip serves the gears beyond the list: with three
    // clips, gears 2 to 6 share index 2.
    const auto& clip = set->EngineSounds[static_cast<size_t>(std::clamp(id, 0, last))];
    if (engine->clip() != clip) {
        if (set->GearShiftSound)
            if (PointSoundManager* sounds = PointSoundManager::Instance())
                sounds->PlaySoundAtPoint(transform()->position(), set->GearShiftSound, 1.0f);
        engine->set_clip(clip);
    }
    if (!engine->isPlaying()) engine->Play();
}

void CarController::BrakeEffect() {
    CarSpecific* car = carSpecific.get();
    // Taillights gate the whole effect: a car with none gets no squeal either.
    if (!car || car->Taillights.empty()) return;
    if (platform::AudioSource* brake = BrakeAudioSource.get()) {
        if (brake->isPlaying() != isBraking) {
            // Squeal starts only above one gear band, but once playing it lasts while braking goes
            // on, even as the car slows below that.
            if (std::fabs(speed) > speedToNextGear && isBraking) brake->Play();
            else brake->Stop();
        }
        if (!OnGround()) brake->Stop();
    }
    platform::GameObject* first = car->Taillights[0].get();
    // The first light stands for all of them, which saves switching each light on every step.
    if (first && first->activeSelf() != isBraking)
        for (auto& light : car->Taillights)
            if (light) light->SetActive(isBraking);
}

void CarController::Particles(const platform::Collision& collision) {
    if (collision.contactCount() == 0) return;
    const Vector3 n = collision.GetContact(0).normal();
    const Vector3 v = collision.relativeVelocity();
    // Taking out the part along the contact normal leaves the slide along the surface; a head-on
    // hit leaves nothing and makes no sparks.
    Vector3 dir = v - n * Vector3::Dot(n, v);
    dir = dir.magnitude() < 0.00001f ? Vector3::zero() : dir.normalized();
    const float vm = v.magnitude();
    if (vm <= 0.0f) return;
    // The slide must be faster than 3 and make up over 0.7 of the impact. With 8 along and 6 into
    // the surface the share is 0.8 and sparks fly; swapped, it is 0.6 and they do not.
    if (std::fabs(Vector3::Dot(dir, v)) > minScratchVelocity && Vector3::Dot(dir, v / vm) > normalizedImpactAngle && ScratchParticles) {
        PoolManager* pool = PoolManager::InstanceOrNull();
        if (!pool) return;
        platform::GameObject* sparks =
            pool->GetFromPool(ScratchParticles.get(), collision.GetContact(0).point(), Quaternion::LookRotation(dir + v));
        if (sparks) pool->ReturnToPoolWithDelay(sparks, 1.0f);
    }
}

void CarController::Animate(Game::Vehicle::DrivableVehicle* body) {
    VehicleController::Animate(body);
    carSpecific = dynamic_cast<CarSpecific*>(VehicleSpecific.get());
    CarSpecific* car = carSpecific.get();
    if (car && car->CarAnimator && body && body->AnimateGetInOut) {
        car->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, true);
        car->CarAnimator->SetTrigger(CarSpecific::LeftDoorOpenTrigger);
    }
}

void CarController::DeInit(Callback callback) {
    // Must come before the wheel lists are cleared, since it brakes through them.
    StopVehicle(false);
    if (platform::AudioSource* engine = EngineAudioSource.get()) engine->Stop();
    // Stops Update and FixedUpdate from driving the car while the exit animation is still running.
    IsInitialized = false;
    wheels.clear();
    steerWheels.clear();
    engineEnabled = true;
    CarSpecific* car = carSpecific.get();
    Game::Vehicle::DrivableVehicle* body =
        MainRigidbody ? MainRigidbody->GetComponent<Game::Vehicle::DrivableVehicle>() : DrivableVehicle.get();
    if (car && car->CarAnimator && body && body->AnimateGetInOut) {
        car->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, false);
        car->CarAnimator->SetTrigger(CarSpecific::LeftDoorOpenTrigger);
        // The callback is parked here until the delayed call, which is named by string: renaming
        // DeferredDeInit means changing both.
        deInitAction = std::move(callback);
        Invoke("DeferredDeInit", car->GetOutAnimationTime);
    } else {
        VehicleController::DeInit(std::move(callback));
    }
    inited = false;
}

void CarController::DeferredDeInit() {
    Callback action = std::move(deInitAction);
    // The member is emptied before the base runs, so a callback parked during that call is not
    // wiped afterwards.
    deInitAction = nullptr;
    VehicleController::DeInit(std::move(action));
}

// Brakes the wheels and restores the standard friction in either case; only inMoment also kills
// the velocity at once, otherwise the car rolls out.
void CarController::StopVehicle(bool inMoment) {
    if (inMoment)
        if (platform::Rigidbody* rb = MainRigidbody.get()) rb->set_velocity(Vector3::zero());
    for (auto& w : wheels)
        if (w) w->set_brakeTorque(BrakeTorque);
    if (VehicleStatus* status = vehicleStatus.get())
        if (auto* c = dynamic_cast<platform::Collider*>(status->MainCollider.get())) c->set_sharedMaterial(standartFrictionMaterial);
}

bool CarController::EnabledToExit() {
    for (const auto& w : wheels)
        if (w && w->isGrounded()) return true;
    return false;
}

void CarController::Drowning() {
    // DeInit clears inited, so a car already given up is not drowned through this controller.
    if (!inited) return;
    VehicleController::Drowning();
    if (platform::AudioSource* engine = EngineAudioSource.get()) engine->Stop();
    for (auto& w : wheels)
        if (w) w->set_brakeTorque(BrakeTorque);
}

void CarController::OnHit(const Vector3& point) {
    if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->PlaySoundAtPoint(point, "Hit");
}

}  // namespace Game::Vehicle
