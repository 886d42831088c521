/*
 * Simulates a tracked vehicle on two rows of wheel colliders, with skid steering made from unequal
 * torque per side. Init takes the wheels, gears and track parts from the body and borrows effects
 * from the pool; DeInit gives them back. Each physics step applies torque and brakes from the
 * stored inputs, then reads new ones and updates the engine sound. Each frame, AlignWheels poses
 * the visible wheels and adds up their roll angles, which ScrollTrack and the idler gears turn
 * into motion. One angle, that of a side's middle wheel, drives the whole side, so wheels, gears
 * and track stay in step.
 */
#include "vehicles/TankController.h"

#include <algorithm>
#include <cmath>

#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleInput.h"

using platform::Quaternion;
using platform::Time;
using platform::Vector3;
using Game::Character::Stats::StatsList;
using Game::Managers::SoundManager;

namespace Game::Vehicle {

namespace {

// Clamping t keeps the result between a and b, so a long time step in Audio lands on the target
// and does not overshoot it.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Init and DeInit build their volume delegates from the same target and this tag's address,
// although their lambdas differ.
const char kVolumeTag = 0;

// The first wheel stands for its side. An empty side or null wheel reads as 0, which is a wheel at
// rest and so not below MoveDownRpm.
float FirstRpm(const std::vector<platform::Ref<platform::WheelCollider>>& side) {
    return !side.empty() && side[0] ? side[0]->rpm() : 0.0f;
}

// The side's middle wheel's angle: every wheel of a side shows it.
float MiddleAngle(const std::vector<float>& angles, size_t colliders) {
    // Integer division picks the index: 5 wheels give 2, 6 give 3. The bounds check covers a side
    // without wheels.
    const size_t i = colliders / 2;
    return i < angles.size() ? angles[i] : 0.0f;
}

}  // namespace

void TankController::Init(Game::Vehicle::DrivableVehicle* body) {
    engineEnabled = true;
    VehicleController::Init(body);
    SoundManager& sounds = SoundManager::instance();
    currentVolume = sounds.GetValueByType(SoundManager::SoundType::GameSound);
    // The flag keeps a repeated Init without a DeInit between from adding a second handler.
    if (!subscribed_) {
        sounds.GameSoundChanged.Add(platform::Delegate<void(float)>::WithTarget(this, &kVolumeTag, [self = platform::Ref<TankController>(this)](float v) {
            if (TankController* t = self.get()) t->OnVolumeChanged(v);
        }));
        subscribed_ = true;
    }
    if (platform::AudioSource* engine = EngineRunningAudioSource.get()) {
        engine->set_clip(EngineRunningAudioClip);
        engine->set_loop(true);
        engine->set_volume(currentVolume);
        engine->Play();
    }
    // These copies must come before the exhaust and wheel set-up below, which reads them. A body
    // of another type leaves the arrays as they were.
    if (auto* tank = dynamic_cast<DrivableTank*>(body)) {
        WheelTransformLeft = tank->WheelTransformLeft;
        WheelTransformsRight = tank->WheelTransformsRight;
        WheelCollidersLeft = tank->WheelCollidersLeft;
        WheelCollidersRight = tank->WheelCollidersRight;
        UselessGearTransformsLeft = tank->UselessGearTransformsLeft;
        UselessGearTransformsRight = tank->UselessGearTransformsRight;
        TrackBoneTransformsLeft = tank->TrackBoneTransformsLeft;
        TrackBoneTransformsRight = tank->TrackBoneTransformsRight;
        TrackObjectLeft = tank->TrackObjectLeft;
        TrackObjectRight = tank->TrackObjectRight;
        ExhaustGasPoint = tank->ExhaustGasPoint;
    }
    // Worked out afresh from the body, so the player's bonus does not compound over rides: 80 with
    // a stat of 1.25 gives 100. Without a body the limit is 0.
    MaxSpeed = (body ? body->MaxSpeed : 0.0f) * (player ? player->stats.GetPlayerStat(StatsList::DrivingMaxSpeed) : 1.0f);
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (platform::GameObject* point = ExhaustGasPoint.get(); point && pool) {
        // Parents the effect first and then zeroes its local pose, which puts it exactly on the
        // exhaust point. A missing prefab or a pool that yields nothing gives null.
        auto take = [&](platform::GameObject* prefab) -> platform::GameObject* {
            if (!prefab) return nullptr;
            platform::GameObject* fx = pool->GetFromPool(prefab);
            if (!fx) return nullptr;
            fx->transform()->SetParent(point->transform());
            fx->transform()->set_localPosition(Vector3::zero());
            fx->transform()->set_localRotation(Quaternion::identity());
            return fx;
        };
        initedHeavyExhaustGas = take(HeavyExhaustGas.get());
        initedNormalExhaustGas = take(NormalExhaustGas.get());
    }
    // The left side goes in first, so index 0, whose revolutions Braking and Inputs test, is the
    // first left wheel whenever that side has one.
    allWheelColliders = WheelCollidersLeft;
    allWheelColliders.insert(allWheelColliders.end(), WheelCollidersRight.begin(), WheelCollidersRight.end());
    if (platform::GameObject* slip = WheelSlipPrefab.get(); slip && pool)
        for (auto& w : allWheelColliders) {
            if (!w) continue;
            platform::GameObject* fx = pool->GetFromPool(slip, w->transform()->position(), transform()->rotation());
            if (!fx) continue;
            fx->transform()->SetParent(w->transform());
            wheelParticles.emplace_back(fx);
        }
    // Releases the brakes that DeInit or Drowning may have left on.
    for (auto& w : allWheelColliders)
        if (w) w->set_brakeTorque(0.0f);
    if (platform::Rigidbody* rb = MainRigidbody.get()) rb->set_maxAngularVelocity(MaxAngularVelocity);
    rotationValueLeft.assign(WheelCollidersLeft.size(), 0.0f);
    rotationValueRight.assign(WheelCollidersRight.size(), 0.0f);
    reversing = false;
    motorInput = steerInput = speed = acceleration = lastVelocity = 0.0f;
}

void TankController::OnVolumeChanged(float v) {
    currentVolume = SoundManager::instance().GetValueByType(SoundManager::SoundType::GameSound) * v;
}

// AlignWheels must run before ScrollTrack, since it advances the angles the track offset is made
// from. engineEnabled is not tested, so the visuals keep following the ground after the engine is
// off.
void TankController::Update() {
    if (!IsInitialized) return;
    AlignWheels(false);
    AlignWheels(true);
    ScrollTrack(true);
    ScrollTrack(false);
}

// Inputs runs after Engine and Braking, so those two act on the previous step's throttle, steering
// and speed, while Audio hears the new ones.
void TankController::FixedUpdate() {
    BaseStep();
    if (!IsInitialized || !engineEnabled) return;
    IdlerGears();
    Engine();
    Braking();
    Inputs(DrivingAxis(ThrottleAxeName), DrivingAxis(SteerAxeName));
    Audio();
}

// In reverse both sides get the same negative torque until the shown speed reaches 30. Otherwise
// throttle 1 with steering 0.5 gives the left side 1 (clamped from 1.5) and the right 0.5;
// steering 1 without throttle gives 1 and -1, a turn on the spot. An empty curve counts as 1.
float TankController::SideTorque(float k) const {
    if (reversing) return speed < ReverseShownSpeed ? motorInput * EngineTorque : 0.0f;
    const float pull = std::clamp(std::clamp(motorInput, 0.0f, 1.0f) + std::clamp(steerInput * k, -1.0f, 1.0f), -1.0f, 1.0f);
    const float curve = EngineTorqueCurve.keys().empty() ? 1.0f : EngineTorqueCurve.Evaluate(speed);
    return pull * EngineTorque * curve;
}

void TankController::Engine() {
    if (speed > MaxSpeed) {
        for (auto& w : allWheelColliders)
            if (w) w->set_motorTorque(0.0f);
    } else {
        auto side = [&](std::vector<platform::Ref<platform::WheelCollider>>& wheels, float k) {
            for (auto& w : wheels) {
                if (!w) continue;
                // Going forward, an airborne wheel or one at 1000 rpm gets no torque, which stops
                // it spinning up further. Reverse skips both tests.
                const bool pulls = reversing || (w->isGrounded() && std::fabs(w->rpm()) < MaxWheelRpm);
                w->set_motorTorque(pulls ? SideTorque(k) : 0.0f);
            }
        };
        side(WheelCollidersLeft, 1.0f);
        side(WheelCollidersRight, -1.0f);
    }
    // The hull turns while one side's third wheel touches the ground; a tank with fewer wheels a
    // side has nothing to test and does not turn by this push.
    auto third = [](const std::vector<platform::Ref<platform::WheelCollider>>& side) {
        return side.size() > YawWheel && side[YawWheel] && side[YawWheel]->isGrounded();
    };
    platform::Rigidbody* rb = MainRigidbody.get();
    if (!rb || !(third(WheelCollidersLeft) || third(WheelCollidersRight))) return;
    // The yaw rate is taken in the hull's own axes, so a slope does not distort it. At 1 or more
    // in either direction the push pauses, which limits the turn rate.
    const Vector3 localSpin = rb->transform()->InverseTransformDirection(rb->angularVelocity());
    if (std::fabs(localSpin.y) >= 1.0f) return;
    // Acceleration mode makes the push independent of the hull's mass. The axis flips in reverse,
    // so the same steering input turns the hull the other way.
    rb->AddRelativeTorque((reversing ? Vector3::down() : Vector3::up()) * (steerInput * SteerTorque), platform::ForceMode::Acceleration);
}

void TankController::Braking() {
    const float first = allWheelColliders.empty() || !allWheelColliders[0] ? 0.0f : allWheelColliders[0]->rpm();
    float brake = 0.0f;
    // Backward throttle brakes only while the first wheel still turns forward above 50 rpm: -0.5
    // with a torque of 250 gives 125. Below that, the brake must be off because Engine pulls
    // backwards.
    if (motorInput != 0.0f) brake = (motorInput < -0.1f && first > SpeedToReversing) ? BrakeTorque * std::fabs(motorInput) : 0.0f;
    else brake = (speed < SmoothBrakeSpeed && std::fabs(steerInput) < 0.1f) ? BrakeTorque / SmoothBrakeTorqueReducer : 0.0f;
    for (auto& w : allWheelColliders)
        if (w) w->set_brakeTorque(brake);
}

void TankController::Inputs(float throttle, float steer) {
    motorInput = throttle;
    steerInput = steer;
    const float first = allWheelColliders.empty() || !allWheelColliders[0] ? 0.0f : allWheelColliders[0]->rpm();
    // Uses the same threshold as Braking, so backward throttle first brakes a rolling tank and
    // then turns into reverse.
    reversing = motorInput < 0.0f && first < SpeedToReversing;
    // With both sides rolling back faster than 10 rpm but no reverse engaged, as when slipping
    // down a slope, the steering is mirrored.
    if (FirstRpm(WheelCollidersLeft) < MoveDownRpm && FirstRpm(WheelCollidersRight) < MoveDownRpm && !reversing) steerInput = -steerInput;
    platform::Rigidbody* rb = MainRigidbody.get();
    if (!rb) return;
    // Shown speed is three times the physical one, so 10 reads as 30. MaxSpeed, SmoothBrakeSpeed
    // and ReverseShownSpeed are compared on this scale.
    speed = rb->velocity().magnitude() * ToShowSpeedMultipler;
    const float forward = rb->transform()->InverseTransformDirection(rb->velocity()).z;
    const float dt = Time::deltaTime();
    acceleration = dt > 0.0f ? (forward - lastVelocity) / dt : 0.0f;
    lastVelocity = forward;
    // Drag grows with forward acceleration and damps hard starts: a gain of 5 gives 0.5, and 10 or
    // more gives 1. Slowing down gives 0.
    rb->set_drag(std::clamp(acceleration / AccelerationReducer, 0.0f, 1.0f));
    // The sides are summed before the absolute value: 100 and 100 rpm give 1000 + 200 * 5 = 2000,
    // while 100 and -100 cancel out and leave the minimum.
    engineRPM = std::clamp(MinEngineRPM + std::fabs(FirstRpm(WheelCollidersLeft) + FirstRpm(WheelCollidersRight)) * EngineRpmMultipler, MinEngineRPM,
                           MaxEngineRPM);
}

void TankController::Audio() {
    platform::AudioSource* engine = EngineRunningAudioSource.get();
    if (!engine) return;
    const float dt = Time::deltaTime();
    const float e = std::clamp(motorInput, 0.0f, 1.0f) + std::min(std::fabs(steerInput), 0.5f);
    const float f = std::clamp(e, 0.35f, 0.85f);
    // At rest with the default limits, g is (1000 - 667) / 6000 + 0.35, about 0.41, which makes
    // the target pitch about 0.64.
    const float g = (engineRPM - MinEngineRPM / 1.5f) / (MinEngineRPM + MaxEngineRPM) + f;
    const float target = Lerp(0.4f, 1.0f, g);
    engine->set_pitch(Lerp(engine->pitch(), target, 2.0f * dt));
    // Even at rest the engine keeps 0.35 of the current volume, and full input reaches 0.85. Both
    // pitch and volume close a 2 * dt share of the gap per step, 4% at 0.02 s.
    const float loud = currentVolume * std::clamp(std::min(std::fabs(motorInput), 1.0f) + std::min(std::fabs(steerInput), 1.0f), 0.35f, 0.85f);
    engine->set_volume(Lerp(engine->volume(), loud, 2.0f * dt));
}

// Gear i copies the pose of wheel i on its side, so both lists must share one order. Gears beyond
// the wheel count are left alone.
void TankController::IdlerGears() {
    auto side = [](std::vector<platform::Ref<platform::Transform>>& gears, std::vector<platform::Ref<platform::WheelCollider>>& wheels,
                   const std::vector<float>& angles) {
        const float m = MiddleAngle(angles, wheels.size());
        for (size_t i = 0; i < gears.size() && i < wheels.size(); ++i) {
            if (!gears[i] || !wheels[i]) continue;
            gears[i]->set_rotation(wheels[i]->transform()->rotation() * Quaternion::Euler(m, wheels[i]->steerAngle(), 0.0f));
        }
    };
    side(UselessGearTransformsRight, WheelCollidersRight, rotationValueRight);
    side(UselessGearTransformsLeft, WheelCollidersLeft, rotationValueLeft);
}

void TankController::AlignWheels(bool left) {
    auto& colliders = left ? WheelCollidersLeft : WheelCollidersRight;
    auto& models = left ? WheelTransformLeft : WheelTransformsRight;
    auto& bones = left ? TrackBoneTransformsLeft : TrackBoneTransformsRight;
    auto& angles = left ? rotationValueLeft : rotationValueRight;
    const float m = MiddleAngle(angles, colliders.size());
    const float s = transform()->localScale().y;
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < colliders.size() && i < models.size(); ++i) {
        platform::WheelCollider* c = colliders[i].get();
        platform::Transform* w = models[i].get();
        if (!c || !w) continue;
        platform::Transform* ct = c->transform();
        const Vector3 centre = ct->TransformPoint(c->center());
        const Vector3 up = ct->up();
        platform::Transform* bone = i < bones.size() ? bones[i].get() : nullptr;
        platform::RaycastHit hit;
        // The ray covers full suspension travel plus the radius, scaled with the hull: 0.3 + 0.5
        // at scale 1 reaches 0.8 below the centre.
        if (platform::Physics::Raycast(centre, -up, hit, (c->suspensionDistance() + c->radius()) * s, platform::Physics::DefaultRaycastLayers,
                                       platform::QueryTriggerInteraction::Ignore)) {
            w->set_position(hit.point() + up * (c->radius() * s));
            if (bone) bone->set_position(hit.point() + up * (TrackOffset * s));
        } else {
            // With no ground in reach the wheel hangs at full travel. The bone then sits
            // TrackOffset above the wheel's lowest point, matching a hit at the ray's very end, so
            // there is no jump between the branches.
            w->set_position(centre - up * (c->suspensionDistance() * s));
            if (bone) bone->set_position(centre - up * ((c->suspensionDistance() + c->radius() - TrackOffset) * s));
        }
        w->set_rotation(ct->rotation() * Quaternion::Euler(m, 0.0f, 0.0f));
        // One rpm is 6 degrees per second, so 60 rpm adds 360 degrees each second. The angle grows
        // after m was read, so it shows on the models from the next frame.
        if (i < angles.size()) angles[i] += c->rpm() * RpmMultipler * dt;
    }
}

void TankController::ScrollTrack(bool left) {
    platform::Renderer* track = (left ? TrackObjectLeft : TrackObjectRight).get();
    if (!track) return;
    const auto& colliders = left ? WheelCollidersLeft : WheelCollidersRight;
    const float m = MiddleAngle(left ? rotationValueLeft : rotationValueRight, colliders.size());
    std::shared_ptr<platform::Material> mat = track->material();
    if (!mat) return;
    const platform::Vector2 offset(m / OffsetReducer * TrackScrollSpeedMultipler, 0.0f);
    // Both maps get the same offset so the relief stays aligned with the colour. With a multiplier
    // of 1, a full wheel turn shifts them by 360 / 1000 = 0.36.
    mat->SetTextureOffset("_MainTex", offset);
    mat->SetTextureOffset("_BumpMap", offset);
}

void TankController::ReturnEffects() {
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (pool) {
        if (platform::GameObject* fx = initedHeavyExhaustGas.get()) pool->ReturnToPool(fx);
        if (platform::GameObject* fx = initedNormalExhaustGas.get()) pool->ReturnToPool(fx);
        for (auto& p : wheelParticles)
            if (p) pool->ReturnToPool(p.get());
    }
    // Forgetting the effects, even without a pool, makes a second call harmless, as when DeInit
    // follows DisableEngine; otherwise they would be returned twice.
    initedHeavyExhaustGas = initedNormalExhaustGas = nullptr;
    wheelParticles.clear();
}

void TankController::DeInit(Callback callback) {
    engineEnabled = false;
    VehicleController::DeInit(std::move(callback));
    if (platform::AudioSource* engine = EngineRunningAudioSource.get()) engine->Stop();
    ReturnEffects();
    // Ten times the normal brake, 2500 by default, holds the abandoned tank in place. Braking
    // cannot overwrite it, because FixedUpdate stops short of it once engineEnabled is false.
    for (auto& w : allWheelColliders)
        if (w) w->set_brakeTorque(BrakeTorque * DeInitBrakeMultipler);
    // The volume handler goes with the ride: a pooled controller would otherwise gather one per entry.
    SoundManager::instance().GameSoundChanged.Remove(platform::Delegate<void(float)>::WithTarget(this, &kVolumeTag, [](float) {}));
    // Lets the next Init subscribe again.
    subscribed_ = false;
}

void TankController::DisableEngine() {
    engineEnabled = false;
    ReturnEffects();
    if (platform::AudioSource* engine = EngineRunningAudioSource.get()) engine->Stop();
}

// The engine goes off first, so the full brake set here is not replaced by Braking on the next
// step.
void TankController::Drowning() {
    DisableEngine();
    for (auto& w : allWheelColliders)
        if (w) w->set_brakeTorque(BrakeTorque);
}

}  // namespace Game::Vehicle
