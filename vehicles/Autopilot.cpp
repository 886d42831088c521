/*
 * Drives a vehicle by itself, either after the player or round a ring of waypoints. InitChase or
 * InitWaypointTour binds it to a body through Init; from then on each FixedUpdate works out a
 * throttle and a steer, bends them by the sensor flags and the recovery of a stuck car, and
 * applies them as forces and wheel torques. The trigger boxes raise the flags between steps and
 * the end of a step clears them. A chase can end with the crew let out beside the target, or with
 * a robot taking the car's place, and DeInit drops the links to the vehicle.
 */
#include "vehicles/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "foundation/GameManager.h"
#include "foundation/PoolManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Log.h"
#include "platform/core/ScratchList.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/Transformer.h"
#include "vehicles/VehicleSpecific.h"

namespace Game::Vehicle {

using platform::GameObject;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

namespace {

// The measured speed is in metres per second, while cruiseVel and the wanted speeds are in km/h:
// 10 m/s are 36 km/h. Mixing the two up makes the throttle wrong by this factor.
constexpr float kKmh = 3.6f;
float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }  // a sign of 0 counts as +

// Drops the height, so that slopes do not count in distances and turn angles.
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

// Null when there is no traffic manager, so callers test the result before they free or take a
// slot.
Game::Traffic::TrafficManager* Traffic() { return Game::Traffic::TrafficManager::InstanceOrNull(); }

// The kinds UpdateSensors walks; a kind left out here would never have its box resized.
constexpr Autopilot::Sensor kSensors[] = {Autopilot::Sensor::Front, Autopilot::Sensor::Right, Autopilot::Sensor::Left,
                                          Autopilot::Sensor::RightBlocking, Autopilot::Sensor::LeftBlocking};

}  // namespace

// ---- the sensor boxes ----

void CollisionTrigger::Awake() { autopilot = GetComponentInParent<Autopilot>(); }

// The lookup repeats until a parent autopilot is found, in case there was none when Awake ran.
void CollisionTrigger::Update() {
    if (!autopilot) autopilot = GetComponentInParent<Autopilot>();
}

// Physics reports an overlap again for as long as it lasts, which is why the autopilot can clear
// its flags after each step and still see a lasting obstacle.
void CollisionTrigger::OnTriggerStay(platform::Collider* other) {
    if (Autopilot* a = autopilot.get()) a->OnSensorStay(other, SensorType);
}

platform::TypeInfo& DescribeType(platform::TypeTag<CollisionTrigger::Sensor>) {
    using S = CollisionTrigger::Sensor;
    return platform::TypeBuilder<S>("Game.Vehicle.CollisionTrigger+Sensor")
        .Value("Front", S::Front)
        .Value("Right", S::Right)
        .Value("Left", S::Left)
        .Value("RightBlocking", S::RightBlocking)
        .Value("LeftBlocking", S::LeftBlocking)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<Autopilot::Tactic>) {
    using T = Autopilot::Tactic;
    return platform::TypeBuilder<T>("Game.Vehicle.Autopilot+Tactic").Value("Chase", T::Chase).Value("WaypointTour", T::WaypointTour).Info();
}

// Only the sensor's kind is registered; the link to the autopilot is found at run time.
void CollisionTrigger::Describe() {
    platform::TypeBuilder<CollisionTrigger>("Game.Vehicle.CollisionTrigger")
        .Base<platform::GameBehaviour>()
        .Field("SensorType", &CollisionTrigger::SensorType);
}

// ---- the autopilot ----

float Autopilot::SensorsExpanders(Sensor s) { return s == Sensor::Front ? 2.0f : 1.0f; }
// The blocking boxes keep 3 units of length even at a standstill, where the other boxes shrink to
// a sliver. A stopped car thus still notices what stands at its sides.
float Autopilot::SensorsShift(Sensor s) { return s == Sensor::LeftBlocking || s == Sensor::RightBlocking ? 3.0f : 0.0f; }

Autopilot::Autopilot() { slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { UpdateSensors(); }, 0.5f); }

// Copies only the settings. Sensors, wheels and the state of a ride are left for Awake and Init to
// fill. The slow update is built anew because its lambda holds this: one shared with the source
// would resize the source's boxes.
Autopilot::Autopilot(const Autopilot& o)
    : GameBehaviour(o),
      Triggers(o.Triggers),
      NavMeshAgent(o.NavMeshAgent),
      DropPassengersBlockingLayer(o.DropPassengersBlockingLayer),
      MaxDistanceToDrop(o.MaxDistanceToDrop),
      m_OnInit(o.m_OnInit),
      m_DeInit(o.m_DeInit) {
    slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { UpdateSensors(); }, 0.5f);
}

void Autopilot::Awake() {
    const int water = platform::NavigationMesh::AreaNumber(WaterAreaName);
    // Turns the area number into a bit, so area 3 gives a mask of 8. A negative number gives an
    // empty mask, and then no area counts as water.
    waterMask = water < 0 ? 0 : 1 << (water % 32);
    if (!NavMeshAgent && Game::Managers::GameManager::ShowDebugs) platform::Debug::LogError("NavMeshAgent not found");
    engineAudioSource = GetComponent<platform::AudioSource>();
    // The layers that OpenWayTo's ray can hit; a name with no layer is skipped, as shifting by a
    // negative number is undefined.
    staticMask = 0;
    for (const char* name : {"SimpleStaticObject", "ComplexStaticObject"})
        if (const int layer = platform::LayerNames::NameToLayer(name); layer >= 0) staticMask |= 1 << layer;
    CollectSensors();
}

// Inactive boxes are collected too. Each kind holds one box, so of two triggers with the same kind
// the later one wins.
void Autopilot::CollectSensors() {
    sensors.clear();
    if (!Triggers) return;
    for (CollisionTrigger* t : Triggers->GetComponentsInChildren<CollisionTrigger>(true))
        if (auto* box = t->GetComponent<platform::BoxCollider>()) sensors[t->SensorType] = box;
}

platform::BoxCollider* Autopilot::SensorBox(Sensor s) const {
    auto it = sensors.find(s);
    return it == sensors.end() ? nullptr : it->second.get();
}

// Init comes first because it finds the body and the vehicle used here. The car starts already
// rolling at its cruising speed, so 72 km/h become 20 m/s along its nose. The notification goes
// out last, when listeners can rely on the links.
void Autopilot::InitChase(Rigidbody* vehicleBody) {
    Init(Tactic::Chase, vehicleBody);
    if (DrivableVehicle* v = drivableVehicle.get()) cruiseVel = v->MaxSpeed;
    if (Rigidbody* rb = rootBody.get()) rb->set_velocity(rb->transform()->forward() * (std::min(cruiseVel, SpeedLimit) / kKmh));
    m_OnInit.Invoke();
}

// The start shared by both tactics. The wheels and links are looked up afresh, since the same
// autopilot can serve one vehicle after another. isWorking is set last: until then the sensors and
// the physics step ignore this object, so neither sees a half-bound vehicle.
void Autopilot::Init(Tactic t, Rigidbody* vehicleBody) {
    tactic = t;
    rootBody = vehicleBody;
    drivableVehicle = vehicleBody ? vehicleBody->gameObject()->GetComponentInParent<DrivableVehicle>() : nullptr;
    drivesTank = dynamic_cast<DrivableTank*>(drivableVehicle.get()) != nullptr;
    wheels.clear();
    steeringWheels = nullptr;
    if (DrivableVehicle* v = drivableVehicle.get()) {
        steeringWheels = v->gameObject()->GetComponentInChildren<SteeringWheels>(true);
        platform::ScratchList<platform::WheelCollider*> found;
        v->gameObject()->GetComponentsInChildren<platform::WheelCollider>(*found, true);
        for (platform::WheelCollider* w : found) wheels.emplace_back(w);
        auto* car = dynamic_cast<CarSpecific*>(v->VehicleSpecificPrefab.get());
        if (engineAudioSource && car && !car->EngineSounds.empty() && car->EngineSounds.front()) {
            engineAudioSource->set_clip(car->EngineSounds.front());
            engineAudioSource->Play();
        }
    }
    // StopWheelsAndNavigator leaves the brakes on, so a vehicle used again has to be released
    // here.
    for (auto& w : wheels)
        if (w) w->set_brakeTorque(0.0f);
    // Made apart in the pool, the boxes join the car's body only when switched on under it.
    for (auto& [kind, box] : sensors)
        if (box) {
            box->set_enabled(false);
            box->set_enabled(true);
        }
    InitSensors();
    if (NavMeshAgent) {
        NavMeshAgent->gameObject()->SetActive(true);
        // The agent sits on the vehicle, not at its own last position, so that its path starts
        // where the vehicle stands.
        NavMeshAgent->transform()->set_localPosition(Vector3::zero());
        NavMeshAgent->Warp(NavMeshAgent->transform()->position());
    }
    // Far enough in the past that the first SetDestination gets through at once: at time 0 the gap
    // is already 1000 seconds.
    lastTimeSetDestination = -1000.0f;
    isWorking = true;
}

// A tour needs two points or more; with fewer, WaypointStep leaves throttle and steer at 0 and the
// vehicle coasts.
void Autopilot::InitWaypointTour(const std::vector<Transform*>& points, Rigidbody* vehicleBody) {
    Init(Tactic::WaypointTour, vehicleBody);
    waypoints.clear();
    for (Transform* p : points) waypoints.emplace_back(p);
    if (waypoints.size() >= 2 && rootBody) {
        float best = 0.0f;
        for (size_t i = 0; i < waypoints.size(); ++i) {
            if (!waypoints[i]) continue;
            const float d = Vector3::Distance(waypoints[i]->position(), rootBody->position());
            if (i == 0 || d < best) {
                best = d;
                waypointIndex = static_cast<int>(i);
            }
        }
        // Goes straight to the agent, past the time limit in SetDestination, so that a path is
        // asked for before the first step.
        if (Transform* w = waypoints[static_cast<size_t>(waypointIndex)].get(); w && NavMeshAgent) NavMeshAgent->SetDestination(w->position());
    }
    // Each tour draws its own share of the top speed, so cars do not all move alike. A top speed
    // of 200 and a draw of 40 give 80 km/h, which SpeedLimit may lower further.
    const float r = static_cast<float>(platform::Random::Range(20, 70));
    cruiseVel = std::min((drivableVehicle ? drivableVehicle->MaxSpeed : 0.0f) * r / 100.0f, SpeedLimit);
}

// Undoes Init so that the object can be bound again. The wheels are released before their list is
// cleared, since the list is the only way to reach them here. The notification comes after the
// links are gone, so listeners must not expect to find the vehicle through this autopilot.
void Autopilot::DeInit() {
    isWorking = false;
    if (NavMeshAgent) {
        NavMeshAgent->gameObject()->SetActive(false);
        NavMeshAgent->transform()->set_localPosition(Vector3::zero());
    }
    speed = stackTimer = exitBlockTime = 0.0f;
    stackSteerSign = 0;
    isStacked = false;
    if (engineAudioSource) {
        engineAudioSource->Stop();
        engineAudioSource->set_clip(nullptr);
    }
    for (auto& w : wheels)
        if (w) {
            w->set_brakeTorque(0.0f);
            w->set_motorTorque(0.0f);
            w->set_steerAngle(0.0f);
        }
    target = nullptr;
    waypoints.clear();
    instanceDriver = nullptr;
    DriverExit = DriverWasKilled = false;
    drivableVehicle = nullptr;
    drivesTank = false;
    wheels.clear();
    steeringWheels = nullptr;
    rootBody = nullptr;
    frontS = leftS = leftBlockS = rightS = rightBlockS = false;
    m_DeInit.Invoke();
}

// Fits the boxes to the vehicle. For a width of 2 the front box is 1 wide and each side box 0.5,
// and the side boxes sit at (1 + 0.5) / 2 = 0.75 from the middle. They reach from 0.5 to 1, so the
// three together cover the vehicle's width without overlapping.
void Autopilot::InitSensors() {
    const VehicleSpecific* spec = drivableVehicle ? drivableVehicle->VehicleSpecificPrefab.get() : nullptr;
    const float W = spec ? spec->MaxWidth : 2.0f;
    const float H = spec ? spec->MaxHeight : 1.5f;
    platform::BoxCollider* front = SensorBox(Sensor::Front);
    platform::BoxCollider* right = SensorBox(Sensor::Right);
    platform::BoxCollider* left = SensorBox(Sensor::Left);
    auto width = [](platform::BoxCollider* b, float w) {
        if (!b) return;
        Vector3 s = b->size();
        b->set_size(Vector3(w, s.y, s.z));
    };
    width(front, W * 0.5f);
    width(right, W * 0.25f);
    width(left, W * 0.25f);
    auto place = [&](platform::BoxCollider* b, float x) {
        if (b) b->transform()->set_localPosition(Vector3(x, H * 0.5f, 0.0f));
    };
    const float c = ((front ? front->size().x : 0.0f) + (right ? right->size().x : 0.0f)) * 0.5f;
    place(front, 0.0f);
    place(right, c);
    place(left, -c);
    platform::BoxCollider* lb = SensorBox(Sensor::LeftBlocking);
    platform::BoxCollider* rb = SensorBox(Sensor::RightBlocking);
    // The blocking boxes stand just outside the body: with a width of 2 and boxes 0.4 wide they
    // sit at 1.2 and begin at 1. The left box's width places both sides, so the two boxes should
    // be equally wide.
    const float b = (W + (lb ? lb->size().x : 0.0f)) * 0.5f;
    place(rb, b);
    place(lb, -b);
    for (auto& [kind, box] : sensors)
        if (box) {
            Vector3 s = box->size();
            box->set_size(Vector3(s.x, H, s.z));
        }
    UpdateSensors();
}

// The faster the vehicle moves, the further its boxes reach, up to MaxSensorVelocity. Reversing
// counts like driving forward, because the length uses the size of the speed without its sign.
void Autopilot::UpdateSensors() {
    for (Sensor kind : kSensors) {
        platform::BoxCollider* box = SensorBox(kind);
        if (!box) continue;
        const float length = std::min(std::fabs(speed), MaxSensorVelocity) * SensorSizeVelocityFactor * SensorsExpanders(kind) + SensorsShift(kind);
        const Vector3 s = box->size();
        // A box of no length still has a sliver, so that its shape stays a box.
        box->set_size(Vector3(s.x, s.y, std::max(length, 0.01f)));
        // Half the length forward keeps the rear face in place, so the box grows ahead only.
        box->set_center(Vector3(0.0f, 0.0f, length * 0.5f));
    }
}

// Raises the flag of one sensor for the coming step. Triggers are no obstacles, and a collider
// without a body always counts, since it cannot get out of the way.
void Autopilot::OnSensorStay(platform::Collider* other, Sensor sensor) {
    if (!other || !isWorking || other->isTrigger()) return;
    Rigidbody* own = rootBody.get();
    if (!own) return;
    if (Rigidbody* rb = other->attachedRigidbody()) {
        // The vehicle's own parts are never in its way.
        if (rb == own) return;
        // Positive when the other body draws away along this vehicle's nose. One 3 m off is
        // ignored if it draws away faster than 2 m/s. From 5 m on the limit turns negative: at 8 m
        // a body being caught up at 2 m/s is still ignored, while one at 4 m/s raises the flag.
        const float closing = Vector3::Dot(rb->velocity() - own->velocity(), own->transform()->forward());
        const float d = Vector3::Distance(own->position(), rb->position());
        if (closing > 5.0f - d) return;
    }
    switch (sensor) {
        case Sensor::Front: frontS = true; break;
        case Sensor::Right: rightS = true; break;
        case Sensor::Left: leftS = true; break;
        case Sensor::RightBlocking: rightBlockS = true; break;
        case Sensor::LeftBlocking: leftBlockS = true; break;
    }
}

// Holds the agent on the vehicle; it only advises a direction and must not walk ahead by itself.
void Autopilot::Update() {
    if (isWorking && NavMeshAgent) NavMeshAgent->transform()->set_localPosition(Vector3::zero());
}

// The wheels keep the last step's drive otherwise: a car stopped with its throttle reversed would
// back away by itself once its crew is out, its light brake no match for it.
void Autopilot::StopWheelsAndNavigator() {
    for (auto& w : wheels)
        if (w) {
            w->set_motorTorque(0.0f);
            w->set_brakeTorque(BrakeTorque);
        }
    if (NavMeshAgent && NavMeshAgent->isActiveAndEnabled()) NavMeshAgent->Stop();
}

// Ends the driving but keeps the links, which last until DeInit. DriverExit stays unset, as nobody
// got out.
void Autopilot::Drowning() {
    isWorking = false;
    if (rootBody) rootBody->set_velocity(Vector3::zero());
    StopWheelsAndNavigator();
}

// A vehicle without a main body falls through to the player's own body. With neither, the result
// is null and the chase step coasts.
Rigidbody* Autopilot::ChaseTarget() const {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (pim && pim->IsDrivingAVehicle())
        if (Rigidbody* rb = pim->LastDrivableVehicle->MainRigidbody()) return rb;
    PlayerManager* players = PlayerManager::Instance();
    ::Player* p = players ? players->Player.get() : nullptr;
    return p ? p->GetComponent<Rigidbody>() : nullptr;
}

// One physics step: measure the speed, notice a stuck car, let the tactic drive, then steady the
// vehicle. It relies on the sensor flags gathered since the previous step.
void Autopilot::FixedUpdate() {
    if (!isWorking) return;
    DrivableVehicle* v = drivableVehicle.get();
    Rigidbody* rb = rootBody.get();
    if (!v || !rb) return;
    if (v->DeepInWater) {
        Drowning();
        return;
    }
    const float dt = platform::Time::deltaTime();
    // Runs before the new speed is read, so a resize in this step uses the speed of the step
    // before.
    slowUpdateProc->ProceedOnFixedUpdate();
    // Signed speed along the nose in m/s; below 0 the vehicle is rolling backwards.
    speed = rb->transform()->InverseTransformDirection(rb->velocity()).z;
    // Slow moments add up until the recovery runs.
    if (rb->velocity().magnitude() * kKmh < StackVelocity && !isStacked) {
        stackTimer += dt;
        if (stackTimer > StackTimeToAction) isStacked = true;
    }
    if (tactic == Tactic::WaypointTour)
        WaypointStep(dt);
    else
        ChaseStep(dt);
    // The drop may have handed the vehicle back.
    if (!drivableVehicle) return;
    drivableVehicle->ApplyStabilization(dt * StabilizationForce);
    // An obstacle that is still there raises its flag again before the next step. Without the
    // reset a single touch would hold the vehicle back for good.
    frontS = leftS = leftBlockS = rightS = rightBlockS = false;
}

// The sideways part of the unit direction is the steer: a point 30 degrees to the right gives 0.5.
// A point at 150 degrees gives 0.5 as well, which is why the caller also learns whether it lies
// behind.
float Autopilot::SteerTowards(const Vector3& dir, bool& behind) const {
    const Transform* t = rootBody->transform();
    const Vector3 local = Vector3::Normalize(t->InverseTransformDirection(dir));
    behind = Vector3::Dot(dir, t->forward()) < 0.0f;
    return local.x;
}

// A tank never lets its crew out. Otherwise the doors must be clear, and an active navigator must
// find the path ahead neither cut short nor ending its sample in water.
bool Autopilot::CanDropHere() {
    DrivableVehicle* v = drivableVehicle.get();
    if (!v || v->DeepInWater || drivesTank) return false;
    Vector3 offset;
    if (v->IsDoorBlockedOffset(DropPassengersBlockingLayer, rootBody->transform(), offset, true)) return false;
    if (NavMeshAgent && NavMeshAgent->isActiveAndEnabled()) {
        platform::PathSample sample;
        NavMeshAgent->SamplePath(50.0f, platform::NavigationMesh::kAllAreas, sample);
        if (sample.stoppedEarly) return false;
        // Wraps the area number at 32 just as Awake does, so that a number and its bit in the mask
        // agree.
        if (sample.area >= 0 && ((1 << (sample.area % 32)) & waterMask)) return false;
    }
    return true;
}

// Three cases: without a target both controls stay at 0, near a slow target the car pulls up and
// tries to let the crew out, and otherwise it drives on. Only a successful drop returns early; the
// other paths reach the wheels at the end.
void Autopilot::ChaseStep(float dt) {
    Rigidbody* own = rootBody.get();
    target = ChaseTarget();
    Rigidbody* aim = target.get();
    float throttle = 0.0f, steer = 0.0f;
    if (aim) {
        const Vector3 ownPos = own->position();
        const Vector3 targetPos = aim->position();
        const float d = Vector3::Distance(Flat(ownPos), Flat(targetPos));
        if (d < MaxDistanceToDrop && aim->velocity().magnitude() < MaxTargetVelocityToDrop / kKmh) {
            // Pull up alongside, pointing the target's way, and let the crew out once slow.
            steer = own->transform()->InverseTransformDirection(aim->transform()->forward()).x;
            // A wanted speed of 0 makes this a brake, while the sensors may still bend the steer
            // away from an obstacle.
            ProceedSensors(throttle, steer, 0.0f);
            // The limit is in m/s, so it stands for 18 km/h. The wait is set before the test, so a
            // refused drop is tried again only after ExitBlockedCheckFreq and the door and path
            // queries do not run in every step.
            if (speed < 5.0f && exitBlockTime <= 0.0f) {
                exitBlockTime = ExitBlockedCheckFreq;
                if (CanDropHere()) {
                    isWorking = false;
                    DropPassangers();
                    // The car stands with its brakes on from here: driving this step's throttle
                    // into its wheels would set it rolling with nobody at the wheel.
                    return;
                }
            }
        } else {
            // Aims ahead of the target, along its nose, and not at where it is now.
            const Vector3 P = targetPos + aim->transform()->forward() * TargetForwardShift;
            Vector3 dir;
            // Starting at the cruising speed means no cap until a corner on the path lowers it.
            float turnCap = cruiseVel;
            const bool navigator = NavMeshAgent && NavMeshAgent->isActiveAndEnabled();
            // Close by, the car heads straight for the point only over open ground: across a
            // block's corner it keeps to the navigator's path round it.
            if (navigator && (d > NavigatorToUseDistance || !OpenWayTo(P))) {
                SetDestination(P, 1.0f);
                dir = Vector3::Normalize(NavMeshAgent->desiredVelocity());
                Vector3 corners[4];
                const int n = NavMeshAgent->SteeringCorners(corners, 4);
                if (n >= 2) {
                    const Vector3 in = Flat(corners[0] - ownPos), out = Flat(corners[1] - corners[0]);
                    // Compares the leg up to the next corner with the leg after it. Legs of half a
                    // metre or less are skipped, because their direction says little about the
                    // turn.
                    if (in.magnitude() > 0.5f && out.magnitude() > 0.5f) turnCap = TurnSpeed(Vector3::Angle(in, out), in.magnitude());
                }
            } else {
                dir = Vector3::Normalize(P - ownPos);
            }
            bool behind = false;
            steer = SteerTowards(dir, behind);
            BackOutOfAWallAcross(steer, behind);
            float wanted = std::min(cruiseVel, turnCap);
            if (behind) {
                steer = TurnRoundSteer(steer);
                // Turning round is done at full lock and a tenth of the speed: 80 km/h become 8.
                wanted *= 0.1f;
            }
            // A target that stands still is met slowly enough to stop beside it, not rammed past.
            if (aim->velocity().magnitude() < MaxTargetVelocityToDrop / kKmh)
                wanted = std::min(wanted, ApproachSpeed(d));
            if (Vector3::Distance(Flat(ownPos), P) < CheckChaseDistance) wanted = 0.0f;
            // The order matters: for a stuck car ProceedSensors leaves the throttle at 0 and the
            // steer as it is, and ProceedStack then replaces both.
            ProceedSensors(throttle, steer, wanted);
            ProceedStack(throttle, steer, dt);
        }
    }
    ThrottleFixedUpdate(throttle, dt);
    SteeringFixedUpdate(steer, dt);
    if (exitBlockTime > 0.0f) exitBlockTime -= dt;
}

void Autopilot::BackOutOfAWallAcross(float steer, bool behind) {
    // Something across the whole front (both blocking boxes) while the way lies round to a side:
    // the sensors would hold the wheels straight and ram it until the slow time runs out.
    if (isStacked || !leftBlockS || !rightBlockS) return;
    if (!behind && std::fabs(steer) <= HardTurnSteer) return;
    isStacked = true;
    // Fills the timer as if the slow time had just run out, so the recovery gets its full length.
    stackTimer = StackTimeToAction;
}

float Autopilot::TurnRoundSteer(float steer) const {
    const float lock = steer >= 0.0f ? 1.0f : -1.0f;
    // Turning round toward a blocked side ends up driving straight on, away from the target:
    // round the free side it gets there as well.
    if (lock > 0.0f && rightBlockS && !leftBlockS) return -1.0f;
    if (lock < 0.0f && leftBlockS && !rightBlockS) return 1.0f;
    // With both sides blocked or both free, changing sides gains nothing, so the shorter way round
    // stands.
    return lock;
}

// The speed in km/h at which a corner can still be taken from this distance. For 90 degrees the
// half angle is 45, its tangent 1 and the radius 8 m; 6 * 8 = 48 gives about 6.9 m/s, or 25 km/h,
// at the corner. The clamp keeps the tangent above 0 on a straight path, where 1 degree allows
// about 267 km/h.
float Autopilot::TurnSpeed(float turnDegrees, float distance) {
    constexpr float kGrip = 6.0f;   // m/s² of sideways pull the tyres hold
    constexpr float kRoom = 8.0f;   // m before and after the corner the turn may use
    const float half = std::clamp(turnDegrees, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f;
    const float radius = kRoom / std::tan(half);
    const float atCorner = std::sqrt(kGrip * radius);
    // Distance left before the turning room adds speed that can still be braked away, by v² = v0²
    // + 2as.
    return std::sqrt(atCorner * atCorner + 2.0f * ApproachDeceleration * std::max(0.0f, distance - kRoom)) * kKmh;
}

// The highest speed from which steady braking still stops the car at half the drop distance, well
// inside the range where the crew may get out. At that point or nearer the result is 0.
float Autopilot::ApproachSpeed(float distance) const {
    const float left = std::max(0.0f, distance - MaxDistanceToDrop * 0.5f);
    return std::sqrt(2.0f * ApproachDeceleration * left) * kKmh;
}

// Tests a level ray against the static layers only, so other vehicles and people do not close the
// way.
bool Autopilot::OpenWayTo(const Vector3& point) const {
    const Rigidbody* own = rootBody.get();
    if (!own) return true;
    // At the sensors' height: above the kerbs, where poles, walls and benches stand.
    const Vector3 from = own->position() + Vector3(0.0f, 0.8f, 0.0f);
    const Vector3 to(point.x, from.y, point.z);
    const Vector3 way = to - from;
    const float length = way.magnitude();
    // A point right here counts as reached; going on would divide by a length near 0.
    if (length < 1e-3f) return true;
    return !platform::Physics::Raycast(from, way / length, length, staticMask, platform::QueryTriggerInteraction::Ignore);
}

void Autopilot::WaypointStep(float dt) {
    float throttle = 0.0f, steer = 0.0f;
    if (waypoints.size() >= 2) {
        Transform* w = waypoints[static_cast<size_t>(waypointIndex)].get();
        if (w && Vector3::Distance(rootBody->position(), w->position()) < CheckDistance) {
            // The ring closes on itself: with 4 points, index 3 is followed by 0.
            waypointIndex = (waypointIndex + 1) % static_cast<int>(waypoints.size());
            w = waypoints[static_cast<size_t>(waypointIndex)].get();
            if (w) SetDestination(w->position(), 1.0f);
        }
        Vector3 dir = NavMeshAgent ? Vector3::Normalize(NavMeshAgent->desiredVelocity()) : Vector3::zero();
        bool behind = false;
        steer = SteerTowards(dir, behind);
        // A point straight behind gives a steer near 0, and the car would drive on away from it;
        // full lock brings it round.
        if (behind) steer = steer >= 0.0f ? 1.0f : -1.0f;
        ProceedSensors(throttle, steer, cruiseVel);
        ProceedStack(throttle, steer, dt);
    }
    ThrottleFixedUpdate(throttle, dt);
    SteeringFixedUpdate(steer, dt);
}

// Turns a wanted speed in km/h into a throttle and corrects the steer by the flags. The steer is
// both input and output, so the caller sets it first.
void Autopilot::ProceedSensors(float& throttle, float& steer, float wantedSpeed) {
    throttle = 0.0f;
    if (isStacked) return;
    // Eases off instead of stopping dead: at 40 km/h the wanted speed becomes 38, and it sinks
    // further in each step the way stays blocked.
    if (frontS) wantedSpeed = speed * kKmh * 0.95f;
    // No steering into a blocked side: a steer of 0.6 to the right becomes 0. With both sides
    // blocked the two clamps leave exactly 0.
    if (rightBlockS) steer = std::clamp(steer, -1.0f, 0.0f);
    if (leftBlockS) steer = std::clamp(steer, 0.0f, 1.0f);
    // A side sensor pushes half a lock away from its obstacle, unless the other side is blocked.
    // When both sides are touched, the left one is answered first.
    if (leftS && !rightBlockS)
        steer += 0.5f;
    else if (rightS && !leftBlockS)
        steer -= 0.5f;
    // Full throttle until the speed is within SpeedAccuracy of the wanted one, then less and less;
    // above the wanted speed it turns into braking.
    throttle = std::clamp((wantedSpeed - speed * kKmh) / SpeedAccuracy, -1.0f, 1.0f);
    steer = std::clamp(steer, -1.0f, 1.0f);
}

// Frees a stuck car by rocking it back and forth until stackTimer has run down. It does nothing
// while the car is not stuck.
void Autopilot::ProceedStack(float& throttle, float& steer, float dt) {
    if (!isStacked) return;
    bool newSign = false;
    if (stackTimer > 0.0f) {
        stackTimer -= dt;
        newSign = stackSteerSign == 0;
    } else {
        isStacked = false;
        stackSteerSign = 0;
        newSign = true;
    }
    throttle = -1.0f;
    const int s = steer >= 0.0f ? 1 : -1;
    // The side is chosen once and kept, or the car would wriggle on the spot as the target's
    // direction changes. If the way lies right, the sign is -1: reversing with the wheels to the
    // left swings the nose right, and the forward part then steers +1 toward the target.
    if (newSign) stackSteerSign = -s;
    steer = static_cast<float>(stackSteerSign);
    const float t = stackTimer;
    const float v = t - std::trunc(t / 2.0f);
    if (v <= OneWayTime) {
        throttle = 1.0f;
        steer = static_cast<float>(-stackSteerSign);
    }
}

// Pushes the body itself and also gives the wheels their torque, shared equally between them.
void Autopilot::ThrottleFixedUpdate(float throttle, float dt) {
    Rigidbody* rb = rootBody.get();
    if (!rb) return;
    float force = throttle * PullForce * dt;
    // A throttle against the present motion is braking and gets the stronger push. A throttle of 0
    // may count as opposed too, but its force is 0 anyway.
    if (SignOf(throttle) != SignOf(speed)) force *= OnBrakeForceMultiplier;
    rb->AddRelativeForce(Vector3(0.0f, 0.0f, force));
    // Also guards the division by the number of wheels below.
    if (wheels.empty()) return;
    const float torque = dt * throttle * EngineTorque / static_cast<float>(wheels.size());
    for (auto& w : wheels)
        if (w) w->set_motorTorque(torque);
}

void Autopilot::SteeringFixedUpdate(float steer, float dt) {
    Rigidbody* rb = rootBody.get();
    if (!rb) return;
    // In reverse the same lock turns the body the other way, as it does with a real car.
    const float g = speed >= 0.0f ? 1.0f : -1.0f;
    float torque = g * steer * RotateForce * dt;
    if (drivesTank) {
        const float spin = rb->transform()->InverseTransformDirection(rb->angularVelocity()).y;
        torque = TankYawTorque(torque * 2000.0f, spin);
    }
    // Applied before the check for steering wheels, so a vehicle without them still turns.
    rb->AddRelativeTorque(Vector3(0.0f, torque, 0.0f));
    if (!steeringWheels) return;
    // With a top speed of 120 km/h the lock is gone at 1.2 * 120 / 3.6 = 40 m/s, and at 20 m/s
    // half of it is left.
    const float top = drivableVehicle ? drivableVehicle->MaxSpeed : 0.0f;
    // The lock narrows with speed; a top speed of 0 leaves no lock at all.
    const float factor = top > 0.0f ? std::clamp(1.0f - std::fabs(speed) / (1.2f * top / kKmh), 0.0f, 1.0f) : 0.0f;
    for (auto& w : steeringWheels->Wheels)
        if (w) w->set_steerAngle(steer * SteerMaxAngle * factor);
}

float Autopilot::TankYawTorque(float torque, float spin) {
    // A tank turns on the push alone: like its own driver's, the push stops at a radian a second,
    // or the hull spins round past every heading it aims for. A push against the spin still brakes it.
    return std::fabs(spin) >= TankMaxSpin && spin * torque > 0.0f ? 0.0f : torque;
}

// A call that comes too early is dropped, not kept for later, so a caller with a moving goal has
// to ask again. Only an accepted call restarts the wait.
void Autopilot::SetDestination(const Vector3& point, float timeOut) {
    const float now = platform::Time::time();
    if (now - lastTimeSetDestination < timeOut || !NavMeshAgent) return;
    NavMeshAgent->SetDestination(point);
    lastTimeSetDestination = now;
}

// Stops the car, puts the driver out as a character of his own and sets the brakes. The links to
// the vehicle stay until DeInit.
void Autopilot::DropPassangers() {
    isWorking = false;
    DriverExit = true;
    if (rootBody) rootBody->set_velocity(Vector3::zero());
    DrivableVehicle* v = drivableVehicle.get();
    DummyDriver* dummy = v ? v->GetComponentInChildren<DummyDriver>() : nullptr;
    if (dummy) {
        DriverWasKilled = dummy->DriverDead;
        // A cop's slot is freed here if the driver is already dead, otherwise when his character
        // goes back to the pool. The two cases exclude each other, so the slot is not freed twice.
        if (DriverWasKilled)
            if (auto* tm = Traffic()) tm->FreeCopVehicleSlot();
        PlayerManager* players = PlayerManager::Instance();
        dummy->InitOutOfVehicle(false, players ? players->Player.get() : nullptr, false);
        v->OpenVehicleDoor(VehicleDoor::LeftDoor, false);
        HumanoidStatusNPC* npc = dummy->InitedStatusNPC();
        instanceDriver = npc;
        if (npc) {
            // The handler points at this autopilot. ChangeDropedCopKillEvent takes it off again
            // and needs instanceDriver for that, so it has to run before DeInit clears the link.
            npc->DiedEvent.Add(platform::Event<>::Handler::Bind(this, &Autopilot::DropedCopKillEvent));
            PoolManager* pools = PoolManager::Instance();
            if (!DriverWasKilled)
                pools->AddBeforeReturnEvent(npc->gameObject(), [](platform::GameObject*) {
                    if (auto* tm = Traffic()) tm->FreeCopVehicleSlot();
                });
            platform::Ref<DrivableVehicle> vehicleRef(v);
            platform::Ref<HumanoidStatusNPC> npcRef(npc);
            // A driver who still hangs under the vehicle when it is pooled goes back to his own
            // pool, so he does not vanish with it. One who has another parent by then is left
            // alone.
            pools->AddBeforeReturnEvent(v->gameObject(), [vehicleRef, npcRef](platform::GameObject*) {
                if (!vehicleRef || !npcRef || npcRef->transform()->parent() != vehicleRef->transform()) return;
                if (PoolManager* p = PoolManager::InstanceOrNull()) p->ReturnToPool(npcRef->gameObject());
            });
        }
    }
    StopWheelsAndNavigator();
}

// The flag also silences a tank's gun, which checks it in every step.
void Autopilot::DropedCopKillEvent() { DriverWasKilled = true; }

void Autopilot::ChangeDropedCopKillEvent() {
    if (HitEntity* npc = instanceDriver.get()) npc->DiedEvent.Remove(platform::Event<>::Handler::Bind(this, &Autopilot::DropedCopKillEvent));
}

void Autopilot::Describe() {
    platform::TypeBuilder<Autopilot>("Game.Vehicle.Autopilot")
        .Base<platform::GameBehaviour>()
        .Field("Triggers", &Autopilot::Triggers)
        .Field("NavMeshAgent", &Autopilot::NavMeshAgent)
        .Field("DropPassengersBlockingLayer", &Autopilot::DropPassengersBlockingLayer)
        .Field("DriverExit", &Autopilot::DriverExit)
        .Field("DriverWasKilled", &Autopilot::DriverWasKilled)
        .Field("MaxDistanceToDrop", &Autopilot::MaxDistanceToDrop)
        .Field("m_OnInit", &Autopilot::m_OnInit)
        .Field("m_DeInit", &Autopilot::m_DeInit);
}

// ---- the robot's car ----

void TransformerAutopilot::DropPassangers() {
    // Stops the car before looking for the robot, so that each early return below leaves it
    // standing with its brakes on.
    DriverExit = true;
    if (Rigidbody* rb = rootBody.get()) rb->set_velocity(Vector3::zero());
    isWorking = false;
    StopWheelsAndNavigator();
    DrivableVehicle* v = drivableVehicle.get();
    auto* disguise = v ? v->GetComponent<CarTransformer>() : nullptr;
    PoolManager* pools = PoolManager::InstanceOrNull();
    // A car without its robot only stops.
    if (!disguise || !disguise->NPCRobotPrefab || !pools) return;
    GameObject* robot = pools->GetFromPool(disguise->NPCRobotPrefab.get(), v->transform()->position(), v->transform()->rotation());
    auto* shape = robot ? robot->GetComponent<::Transformer>() : nullptr;
    if (!shape) {
        // A pooled object that cannot transform is handed straight back, before a slot is taken or
        // a handler added.
        if (robot) pools->ReturnToPool(robot);
        return;
    }
    transformer = robot;
    platform::Ref<::Transformer> shapeRef(shape);
    // Frees the slot taken further down, so the two calls must stay paired. The shape is held by a
    // Ref and tested, since it may be gone when the callback runs.
    pools->AddBeforeReturnEvent(robot, [shapeRef](GameObject*) {
        if (auto* tm = Traffic()) tm->FreeTransformerVehicleSlot();
        if (::Transformer* t = shapeRef.get()) t->DeInit();
    });
    if (auto* status = robot->GetComponent<HitEntity>())
        status->DiedEvent.Add(platform::Event<>::Handler::Bind(this, &TransformerAutopilot::DropedCopKillEvent));
    // The robot comes from a pool and could bring the water state of its last use along.
    if (auto* npc = robot->GetComponent<BaseNPC>())
        if (::WaterSensor* water = npc->WaterSensor.get()) water->Reset();
    PlayerManager* players = PlayerManager::Instance();
    // The robot takes the car's place: the car goes back to its pool, and with it this autopilot,
    // whose return clears every link above. Nothing of the car is touched after this.
    GameObject* carObject = v->gameObject();
    if (auto* tm = Traffic()) tm->TakeTransformerVehicleSlot();
    shape->currentForm = TransformerForm::Car;
    shape->Transform(carObject, players ? players->Player.get() : nullptr);
    pools->ReturnToPool(gameObject());
}

void TransformerAutopilot::DropedCopKillEvent() { DriverWasKilled = true; }

void TransformerAutopilot::ChangeDropedCopKillEvent() {
    // A robot never taken (its car stopped without one) has nothing to stop watching.
    GameObject* robot = transformer.get();
    if (auto* status = robot ? robot->GetComponent<HitEntity>() : nullptr)
        status->DiedEvent.Remove(platform::Event<>::Handler::Bind(this, &TransformerAutopilot::DropedCopKillEvent));
}

// Adds no fields of its own; the settings come from the base.
void TransformerAutopilot::Describe() {
    platform::TypeBuilder<TransformerAutopilot>("Game.Vehicle.TransformerAutopilot").Base<Autopilot>();
}

}  // namespace Game::Vehicle
