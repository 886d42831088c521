#include "npc/traffic/TrafficDriver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "camera/CameraManager.h"
#include "foundation/PointSoundManager.h"
#include "foundation/SectorManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Time.h"
#include "player/HitEntity.h"
#include "vehicles/Autopilot.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/VehicleSpecific.h"

namespace Game::Traffic {

using platform::Vector3;

namespace {
constexpr float kKmh = 0.2777778f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);
float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }  // sign(0) counts as +1
// Bit for bit, so that -0 and NaN ends count as moved.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
}  // namespace

TrafficDriver::TrafficDriver() {
    wheels.reserve(kWheelsKept);
    slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { SlowUpdate(); }, 0.5f);
    if (PseudoObstacleLayerNumber < 0) PseudoObstacleLayerNumber = platform::LayerNames::NameToLayer(PseudoObstaclesLayerName);
}

// A copy from the template: its settings, with a throttle of its own.
TrafficDriver::TrafficDriver(const TrafficDriver& o)
    : GameBehaviour(o),
      EngineAudioSource(o.EngineAudioSource),
      IsControlled(o.IsControlled),
      pullForce(o.pullForce),
      engineTorque(o.engineTorque),
      rotateForce(o.rotateForce),
      brakeTorque(o.brakeTorque),
      steerMaxAngle(o.steerMaxAngle),
      trigger(o.trigger) {
    wheels.reserve(kWheelsKept);
    slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { SlowUpdate(); }, 0.5f);
}

void TrafficDriver::Init(platform::Rigidbody* rb, platform::Transform* initialPoint, RoadPoint* from, RoadPoint* to, int lineNumber) {
    fromPoint = from;
    toPoint = to;
    line = lineNumber;
    IsControlled = true;
    initPoint = from ? from->Point : Vector3::zero();
    stayTimeout = 0.0f;
    initTime = platform::Time::timeSinceLevelLoad();
    RootBody = rb;
    InitialPoint = initialPoint;
    if (initialPoint) {
        transform()->set_position(initialPoint->position());
        transform()->set_rotation(initialPoint->rotation());
    }
    trigger = GetComponent<platform::BoxCollider>();
    if (trigger) {
        Vector3 size = trigger->size();
        // Just ahead of and above the driver's point.
        trigger->set_center(Vector3(0.0f, size.y * 0.51f, size.z * 0.51f));
        // Made on its own in the pool, the trigger joins the car's body only when switched on under
        // it: then it meets the red lights' blockers and no longer the car's own parts.
        trigger->set_enabled(false);
        trigger->set_enabled(true);
    }
    if (TrafficManager* traffic = TrafficManager::InstanceOrNull(); traffic && from && to)
        traffic->CalcTargetPoint(from, to, line, startLine, target);
    drivableVehicle = rb ? rb->gameObject()->GetComponentInParent<DrivableVehicle>() : nullptr;
    wheels.clear();
    steeringWheels = nullptr;
    if (drivableVehicle) {
        steeringWheels = drivableVehicle->gameObject()->GetComponentInChildren<Game::Vehicle::SteeringWheels>(true);
        // Found in a kept buffer: every car the traffic takes from its pool comes through here.
        static thread_local std::vector<platform::WheelCollider*> found;
        found.clear();
        drivableVehicle->gameObject()->GetComponentsInChildren<platform::WheelCollider>(found, true);
        for (platform::WheelCollider* w : found) wheels.emplace_back(w);
        found.clear();
        drivableVehicle->ConstraintsSetup(true);
        if (Game::Vehicle::VehicleSpecific* spec = drivableVehicle->VehicleSpecificPrefab.get()) {
            pullForce = spec->PullForce;
            engineTorque = spec->EngineTorque;
            rotateForce = spec->RotateForce;
            brakeTorque = spec->BrakeTorque;
            steerMaxAngle = spec->SteerMaxAngle;
        }
        // 20 to 39 per cent of the car's top speed, at most 100 km/h.
        int r = platform::Random::Range(20, 40);
        cruiseVel = std::min(drivableVehicle->MaxSpeed * static_cast<float>(r) * 0.01f, SpeedLimit);
    }
    roadBlocked = false;
    heldTime = 0.0f;
    holdPoint = rb ? rb->worldCenterOfMass() : Vector3::zero();
    holdLimit = NextHoldLimit();
    backOffTimeLeft = 0.0f;
    holder_ = nullptr;
    heldBySomething_ = false;
    lastVehicle = nullptr;
    pseudoObsacleObject = nullptr;
    StartRoutine(StartSpeed(CalculateStartSpeedTime));
    for (auto& w : wheels)
        if (w) {
            w->set_motorTorque(0.0f);
            w->set_brakeTorque(0.0f);
        }
    if (EngineAudioSource && drivableVehicle) {
        auto* car = dynamic_cast<Game::Vehicle::CarSpecific*>(drivableVehicle->VehicleSpecificPrefab.get());
        if (car && !car->EngineSounds.empty() && car->EngineSounds.front()) {
            EngineAudioSource->set_clip(car->EngineSounds.front());
            EngineAudioSource->Play();
        }
    }
}

void TrafficDriver::DeInit() {
    if (EngineAudioSource) {
        EngineAudioSource->Stop();
        EngineAudioSource->set_clip(nullptr);
    }
    IsControlled = false;
    RootBody = nullptr;
    InitialPoint = nullptr;
}

void TrafficDriver::DisableControll() {
    IsControlled = false;
    for (auto& w : wheels)
        if (w) {
            w->set_motorTorque(0.0f);
            w->set_brakeTorque(brakeTorque);
        }
}

void TrafficDriver::DestroyVehicle() {
    if (TrafficManager* traffic = TrafficManager::InstanceOrNull()) traffic->TrafficVehicleOutOfRange(drivableVehicle.get(), this);
}

float TrafficDriver::CalcCurrentCruiseVel() const {
    if (roadBlocked) return 0.0f;
    return CruiseVelAt(RootBody ? RootBody->worldCenterOfMass() : Vector3::zero(), RootBody != nullptr);
}

float TrafficDriver::CruiseVelAt(const Vector3& at, bool hasBody) const {
    if (roadBlocked) return 0.0f;
    float v = cruiseVel;
    if (toPoint && hasBody && Vector3::Distance(at, toPoint->Point) < SpeedLimitDistance) v = std::min(v, toPoint->SpeedLimit);
    return v * kKmh;
}

const TrafficDriver::LaneShape& TrafficDriver::Lane() {
    if (!lane_.valid || !SameBits(lane_.start, startLine) || !SameBits(lane_.end, target)) {
        lane_.start = startLine;
        lane_.end = target;
        lane_.valid = true;
        lane_.along = target - startLine;
        lane_.direction = Vector3::Normalize(lane_.along);
        lane_.length = lane_.along.magnitude();
        lane_.normal = Vector3::Cross(lane_.direction, kUp);
    }
    return lane_;
}

platform::Routine TrafficDriver::StartSpeed(float t) {
    calculateStartSpeed = true;
    bool decided = false;
    while (t > 0.0f) {
        if (lastVehicle && RootBody) {
            Vector3 d = lastVehicle->transform()->forward() - RootBody->transform()->forward();
            if (d.sqrMagnitude() < 1e-10f) {
                // Right behind a car of the same heading: drive on with it.
                if (platform::Rigidbody* other = lastVehicle->MainRigidbody()) RootBody->set_velocity(other->velocity());
                decided = true;
                break;
            }
        }
        if (pseudoObsacleObject) {
            // Behind a red light: start at rest.
            if (RootBody) RootBody->set_velocity(Vector3::zero());
            decided = true;
            break;
        }
        t -= platform::Time::deltaTime();
        co_await platform::WaitForEndOfFrame{};
    }
    // Nothing ahead: the car enters the road already at cruise speed.
    if (!decided && RootBody) RootBody->set_velocity(Vector3::Normalize(target - startLine) * (cruiseVel * kKmh));
    calculateStartSpeed = false;
}

void TrafficDriver::OnTriggerStay(platform::Collider* other) {
    if (!IsControlled || !other) return;
    // A sensor volume is no obstacle: two cars whose look-ahead boxes met would each wait for the
    // other for good. Of the triggers, only a red light's blockers stop the car.
    const bool lightBlocker = other->gameObject()->layer() == PseudoObstacleLayerNumber;
    if (other->isTrigger() && !lightBlocker) return;
    // A red light holds the traffic arriving on its lanes (the blocker faces their way), not a car
    // already in the crossing that turns across them: that one would stand in the crossing until the
    // other way's green and hold everyone behind it.
    if (lightBlocker && Vector3::Dot(other->transform()->forward(), transform()->forward()) < ArrivingAtLightDot) return;
    // The car's own parts (its sound source volume, a rider's seat) never block it. Only what sits
    // below the car can be one, so the search for the other's vehicle (through every component
    // above it) runs for those, and for the others only while the start speed is worked out.
    DrivableVehicle* own = drivableVehicle.get();
    const bool below = own && other->transform()->IsChildOf(own->transform());
    DrivableVehicle* owner = below || calculateStartSpeed ? other->gameObject()->GetComponentInParent<DrivableVehicle>() : nullptr;
    if (owner && owner == own) return;
    stayTimeout = StayTimeout;
    roadBlocked = true;
    if (heldTime >= 0.5f) {
        holder_ = other;
        heldBySomething_ = true;
    }
    if (calculateStartSpeed) {
        lastVehicle = owner;
        pseudoObsacleObject = lightBlocker ? other->gameObject() : nullptr;
    }
}

namespace {
// Someone drives it: the player, its traffic driver, a police or robot autopilot. A car whose
// driver was shot at the wheel or fell off goes nowhere, seated body or not.
bool Driven(DrivableVehicle* car) {
    if (car->controller) return true;
    if (TrafficDriver* traffic = car->GetComponentInChildren<TrafficDriver>(); traffic && traffic->IsControlled) return true;
    return car->GetComponentInChildren<Game::Vehicle::Autopilot>() != nullptr;
}
}  // namespace

bool TrafficDriver::WaitsBehind(platform::Collider* blocker) const {
    if (!blocker) return true;
    platform::GameObject* go = blocker->gameObject();
    if (go->layer() == PseudoObstacleLayerNumber) return true;
    if (DrivableVehicle* car = go->GetComponentInParent<DrivableVehicle>()) {
        if (!RootBody || !Driven(car)) return false;
        return Vector3::Dot(car->transform()->forward(), RootBody->transform()->forward()) > 0.7f;
    }
    // People step out of the way; the horn tells them to.
    return go->GetComponentInParent<HitEntity>() != nullptr;
}

// Drawn from the driver's own sequence, so the game's shared random numbers (spawns, fights) run as
// they would without it.
float TrafficDriver::NextHoldLimit() {
    holdDraw_ = holdDraw_ * 1664525u + 1013904223u + static_cast<uint32_t>(GetInstanceID());
    return StuckHoldMin + (StuckHoldMax - StuckHoldMin) * static_cast<float>(holdDraw_ >> 8) / 16777216.0f;
}

// Held, a car stands or edges up to what holds it (its sensor shrinks as it slows, so the block
// comes and goes): what counts is how long it has stayed at one spot.
void TrafficDriver::WatchForAStuckHold(float dt, const Vector3& at) {
    if (Vector3::Distance(at, holdPoint) > StuckDistance) {
        holdPoint = at;
        heldTime = 0.0f;
        holder_ = nullptr;
        heldBySomething_ = false;
        return;
    }
    heldTime += dt;
    if (heldTime < holdLimit) return;
    // Judged by what was in the way in this hold: one gone since (the thing ahead taken away) lets
    // the car move off; nothing at all, and it is caught on something below its sensor.
    const bool waits = heldBySomething_ ? !holder_ || WaitsBehind(holder_.get()) : false;
    heldBySomething_ = false;
    heldTime = 0.0f;
    holder_ = nullptr;
    holdLimit = NextHoldLimit();
    if (waits) return;
    backOffTimeLeft = BackOffTime;
    // Another lane may lead past what stands in this one.
    if (toPoint && toPoint->LineCount > 1 && fromPoint && TrafficManager::InstanceOrNull()) {
        line = line % toPoint->LineCount + 1;
        TrafficManager::Instance().CalcTargetPoint(fromPoint, toPoint, line, startLine, target);
    }
}

bool TrafficDriver::SomethingBehind(platform::Rigidbody* body) const {
    const DrivableVehicle* own = drivableVehicle.get();
    const Game::Vehicle::VehicleSpecific* spec = own ? own->VehicleSpecificPrefab.get() : nullptr;
    const float halfLength = spec ? spec->MaxLength * 0.5f : 2.25f;
    const float halfWidth = spec ? spec->MaxWidth * 0.5f : 0.95f;
    platform::Transform* bt = body->transform();
    const Vector3 back = -bt->forward();
    const Vector3 side = bt->right() * std::max(0.0f, halfWidth - 0.2f);
    const Vector3 at = body->worldCenterOfMass();
    // Farther while the car still rolls back, so it comes to rest within the clearance's end.
    const float reach = halfLength + RearClearance + std::max(0.0f, Vector3::Dot(body->velocity(), back)) * RearLookAheadTime;
    std::array<platform::RaycastHit, 8> hits;
    for (const Vector3& from : {at, at + side, at - side}) {
        const int n = platform::Physics::RaycastNonAlloc(from, back, hits, reach, platform::Physics::DefaultRaycastLayers,
                                                         platform::QueryTriggerInteraction::Ignore);
        for (int i = 0; i < n; ++i) {
            const platform::Collider* c = hits[static_cast<size_t>(i)].collider();
            if (c && !(own && c->transform()->IsChildOf(own->transform()))) return true;
        }
    }
    return false;
}

// Reverses with the wheels turned away from the lane's end, so the nose swings round towards it and
// clear of what held the car; it ends short of what stands behind the car.
void TrafficDriver::BackOff(platform::Rigidbody* body, float dt) {
    backOffTimeLeft -= dt;
    // The lane's drive takes over at once and brakes the car out of its reverse.
    if (SomethingBehind(body)) {
        backOffTimeLeft = 0.0f;
        accelerationImitation = 0.0f;
        return;
    }
    platform::Transform* bt = body->transform();
    speed = Vector3::Dot(body->velocity(), bt->forward());
    const float a = speed > -BackOffSpeed ? -1.0f : 0.0f;
    body->AddRelativeForce(Vector3(0.0f, 0.0f, 1.0f) * (a * static_cast<float>(pullForce) * dt * OnBrakeForceMultiplier));
    for (auto& w : wheels)
        if (w) {
            w->set_brakeTorque(0.0f);
            w->set_motorTorque(dt * a * static_cast<float>(engineTorque) / static_cast<float>(wheels.size()));
        }
    // Towards a point a few metres along the lane, so the nose swings into it well before it ends.
    const Vector3 at = body->worldCenterOfMass();
    const Vector3 lane = target - startLine;
    const Vector3 dir = Vector3::Normalize(lane);
    const float along = std::clamp(Vector3::Dot(at - startLine, dir), 0.0f, lane.magnitude());
    const Vector3 aim = startLine + dir * (along + 8.0f);
    steer = Vector3::Normalize(bt->InverseTransformDirection(Vector3::Normalize(aim - at))).x;
    body->AddRelativeTorque(kUp * (steer * static_cast<float>(rotateForce) * dt));
    if (steeringWheels)
        for (auto& w : steeringWheels->Wheels)
            if (w) w->set_steerAngle(-steer * static_cast<float>(steerMaxAngle));
    if (drivableVehicle) drivableVehicle->ApplyStabilization(dt * StabilizationForce);
    if (backOffTimeLeft <= 0.0f) {
        backOffTimeLeft = 0.0f;
        accelerationImitation = 0.0f;
    }
}

void TrafficDriver::Klaxon() {
    if (!roadBlocked) {
        klaxonTimeout = KlaxonTimeoutMin;
        return;
    }
    klaxonTimeout -= platform::Time::deltaTime();
    if (klaxonTimeout < 0.0f) {
        if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->PlaySoundAtPoint(transform()->position(), "Klaxon");
        klaxonTimeout = platform::Random::Range(KlaxonTimeoutMin, KlaxonTimeoutMax);
    }
}

void TrafficDriver::Update() {
    if (!IsControlled || !drivableVehicle || !drivableVehicle->OnGround) return;
    const float dt = platform::Time::deltaTime();
    Klaxon();
    if (stayTimeout < 0.0f) {
        stayTimeout = 0.0f;
        roadBlocked = false;
    } else if (stayTimeout > 0.0f) {
        stayTimeout -= dt;
    }
    if (RootBody && backOffTimeLeft > 0.0f) {
        BackOff(RootBody.get(), dt);
    } else if (RootBody) {
        platform::Rigidbody* body = RootBody.get();
        TrafficManager* traffic = TrafficManager::InstanceOrNull();
        // The body's centre of mass stands for the car: lane points are raised to about its height.
        const Vector3 at = body->worldCenterOfMass();
        if (traffic && fromPoint && toPoint && Vector3::Distance(at, target) < 3.0f) {
            TrafficManager::GetNextRoute(fromPoint, toPoint, line);
            if (fromPoint && toPoint) traffic->CalcTargetPoint(fromPoint, toPoint, line, startLine, target);
        }
        // The body's turn, read once: nothing below turns it before the steering is applied.
        const platform::Quaternion turn = body->transform()->rotation();
        const Vector3 forward = turn * Vector3::forward();
        const LaneShape& lane = Lane();
        Vector3 t = target - at;
        Vector3 toTarget = Vector3::Normalize(t);
        float m = Vector3::Dot(toTarget, forward);
        // A lane of no length has no side to be off.
        float off = lane.length > 1e-5f ? Vector3::Cross(lane.along, t).magnitude() / lane.length : 0.0f;
        float laneWidth = traffic ? traffic->RoadLineSize : 3.0f;
        if (off > laneWidth * LineFollowAccuracy) {
            const Vector3& n = lane.normal;
            toTarget = Vector3::Normalize(toTarget + n * ReturnToLineSpeed * Vector3::Dot(n, toTarget));
            m *= 0.5f;
        }
        speed = Vector3::Dot(body->velocity(), forward);
        float c = CruiseVelAt(at, true);
        float desired = std::max(std::fabs(m), MinSpeedValue) * c;
        float a = std::fabs(desired - speed) > SpeedAccuracy ? (desired - speed < 0.0f ? -1.0f : 1.0f) : 0.0f;
        bool braking = SignOf(speed) * SignOf(a) < 0.0f;
        if (c != 0.0f)
            accelerationImitation += std::clamp(dt * AccelerationImitationRate, 0.0f, 1.0f) * (1.0f - accelerationImitation);
        else
            accelerationImitation = 0.0f;
        if (braking)
            onBrakeForceMultiplier += std::clamp(dt * OnBrakeForceRate, 0.0f, 1.0f) * (OnBrakeForceMultiplier - onBrakeForceMultiplier);
        else
            onBrakeForceMultiplier = 0.0f;
        enginePitch += std::clamp(dt, 0.0f, 1.0f) * (std::clamp(accelerationImitation + MinPitch, MinPitch, MaxPitch) - enginePitch);
        if (EngineAudioSource) EngineAudioSource->set_pitch(enginePitch);
        float scale = braking ? onBrakeForceMultiplier : accelerationImitation;
        body->AddForce(turn * (Vector3(0.0f, 0.0f, 1.0f) * (a * static_cast<float>(pullForce) * dt * scale)));
        if (!wheels.empty()) {
            float torque = accelerationImitation * dt * a * static_cast<float>(engineTorque) / static_cast<float>(wheels.size());
            for (auto& w : wheels)
                if (w) w->set_motorTorque(torque);
        }
        steer = Vector3::Normalize(platform::Quaternion::Inverse(turn) * toTarget).x;
        body->AddTorque(turn * (kUp * (SignOf(speed) * steer * static_cast<float>(rotateForce) * dt)));
        if (steeringWheels && !steeringWheels->Wheels.empty()) {
            // Full lock at a standstill, none at 1.2 times the top speed; a top speed of nothing steers fully.
            float top = drivableVehicle->MaxSpeed * 1.2f * kKmh;
            float k = top > 0.0f ? 1.0f - std::fabs(speed) / top : 1.0f;
            drivableVehicle->SteerStabilization(steer * static_cast<float>(steerMaxAngle) * k);
            for (auto& w : steeringWheels->Wheels)
                if (w) w->set_steerAngle(k * steer * static_cast<float>(steerMaxAngle));
        }
        drivableVehicle->ApplyStabilization(dt * StabilizationForce);
        WatchForAStuckHold(dt, at);
    }
    slowUpdateProc->ProceedOnFixedUpdate();
}

void TrafficDriver::SlowUpdate() {
    if (trigger) {
        Vector3 size = trigger->size();
        float length = std::max(std::fabs(speed) * CollideTriggerSpeedCoef, MinTriggerSize);
        trigger->set_size(Vector3(size.x, size.y, length));
        Vector3 c = trigger->center();
        trigger->set_center(Vector3(c.x, c.y, length * 0.5f));
    }
    SectorManager* sectors = SectorManager::InstanceOrNull();
    if (!sectors || !RootBody) return;
    if (sectors->IsInActiveSector(RootBody->position())) return;
    if (platform::Time::timeSinceLevelLoad() - initTime < 2.0f && sectors->IsInActiveSector(initPoint)) return;
    CameraManager* cameras = CameraManager::Instance();
    if (cameras && cameras->IsInCameraFrustrum(RootBody->position())) return;
    DestroyVehicle();
}

void TrafficDriver::Describe() {
    platform::TypeBuilder<TrafficDriver>("Game.Traffic.TrafficDriver")
        .Base<platform::GameBehaviour>()
        .Field("EngineAudioSource", &TrafficDriver::EngineAudioSource)
        .Field("pullForce", &TrafficDriver::pullForce)
        .Field("engineTorque", &TrafficDriver::engineTorque)
        .Field("rotateForce", &TrafficDriver::rotateForce)
        .Field("brakeTorque", &TrafficDriver::brakeTorque)
        .Field("steerMaxAngle", &TrafficDriver::steerMaxAngle);
}

}  // namespace Game::Traffic
