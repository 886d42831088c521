#pragma once
// Drives a vehicle without a player: the police cars the traffic sends after a wanted player. Far
// off it follows a navigation agent, near by it steers straight at a point just ahead of the
// player; five sensor boxes in front ease it off and steer it round what is ahead, it backs out of
// jams, and once it has pulled up beside a player who stopped it lets its crew out to fight.
#include <map>
#include <memory>
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Vector3.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Notification.h"
#include "platform/scene/Ref.h"

class HitEntity;
class HumanoidStatusNPC;

namespace Game::Vehicle {

class Autopilot;
class DrivableVehicle;
class SteeringWheels;

// One sensor box of an autopilot: what stays inside it is reported to the autopilot above it.
class CollisionTrigger : public platform::GameBehaviour {
public:
    enum class Sensor { Front = 0, Right = 1, Left = 2, RightBlocking = 3, LeftBlocking = 4 };
    friend platform::TypeInfo& DescribeType(platform::TypeTag<Sensor>);

    Sensor SensorType = Sensor::Front;
    platform::Ref<Autopilot> autopilot;

    void Awake() override;
    void Update() override;
    void OnTriggerStay(platform::Collider* other) override;
    static void Describe();
};

class Autopilot : public platform::GameBehaviour {
public:
    enum class Tactic { Chase = 0, WaypointTour = 1 };
    friend platform::TypeInfo& DescribeType(platform::TypeTag<Tactic>);
    using Sensor = CollisionTrigger::Sensor;

    static constexpr const char* WaterAreaName = "Water";
    static constexpr float SteerMaxAngle = 60.0f;
    static constexpr float RotateForce = 10000.0f;
    static constexpr float PullForce = 300000.0f;
    static constexpr float EngineTorque = 10000.0f;
    static constexpr float BrakeTorque = 10.0f;
    static constexpr float OnBrakeForceMultiplier = 3.0f;
    static constexpr float StabilizationForce = 1000000.0f;
    static constexpr float CheckDistance = 10.0f;
    static constexpr float SpeedLimit = 100.0f;
    static constexpr float SpeedAccuracy = 5.0f;
    static constexpr float CheckChaseDistance = 2.0f;
    static constexpr float NavigatorToUseDistance = 30.0f;
    static constexpr float TargetForwardShift = 5.0f;
    static constexpr float SensorSizeVelocityFactor = 0.6f;
    static constexpr float MaxSensorVelocity = 50.0f;
    static constexpr float MinSensorSize = 0.0f;
    static constexpr float StackVelocity = 3.0f;
    static constexpr float StackTimeToAction = 3.0f;
    static constexpr float OneWayTime = 1.0f;
    static constexpr float MaxTargetVelocityToDrop = 5.0f;
    static constexpr float ExitBlockedCheckFreq = 2.0f;
    // m/s²: the braking the approach to a still target plans for, so the car stops short of it.
    static constexpr float ApproachDeceleration = 4.0f;
    // The steer (sideways part of the wanted way) past which a car cannot round what fills its
    // front, about 30 degrees off its nose.
    static constexpr float HardTurnSteer = 0.5f;
    // rad/s: the fastest a tank's push turns its hull.
    static constexpr float TankMaxSpin = 1.0f;
    // Metres per sensor: the length factor and the fixed part.
    static float SensorsExpanders(Sensor s);
    static float SensorsShift(Sensor s);

    // Designer-set.
    platform::Ref<platform::GameObject> Triggers;
    platform::Ref<platform::NavigationAgent> NavMeshAgent;
    platform::LayerMask DropPassengersBlockingLayer;
    float MaxDistanceToDrop = 20.0f;
    // Told by InitChase and DeInit: handlers from code and calls set in the template (an AI tank's
    // gun is armed and put away by them).
    platform::Notification m_OnInit;
    platform::Notification m_DeInit;

    // Public state: the crew has left; the driver died.
    bool DriverExit = false;
    bool DriverWasKilled = false;

    Autopilot();
    Autopilot(const Autopilot& o);

    // Starts chasing the player with `vehicleBody` at speed.
    void InitChase(platform::Rigidbody* vehicleBody);
    void Init(Tactic tactic, platform::Rigidbody* vehicleBody);
    // Drives round `waypoints` (nothing in the game starts it).
    void InitWaypointTour(const std::vector<platform::Transform*>& waypoints, platform::Rigidbody* vehicleBody);
    void DeInit();
    // Lets the crew out.
    virtual void DropPassangers();
    virtual void DropedCopKillEvent();
    virtual void ChangeDropedCopKillEvent();
    void OnSensorStay(platform::Collider* otherCollider, Sensor sensor);

    DrivableVehicle* Vehicle() const { return drivableVehicle.get(); }
    bool DrivesTank() const { return drivesTank; }
    platform::Rigidbody* Root() const { return rootBody.get(); }
    bool IsWorking() const { return isWorking; }
    bool IsStacked() const { return isStacked; }
    float StackTimer() const { return stackTimer; }
    int StackSteerSign() const { return stackSteerSign; }
    float CurrentSpeed() const { return speed; }
    float CruiseVelocity() const { return cruiseVel; }
    // The sensor box of `s`, when the template has one.
    platform::BoxCollider* SensorBox(Sensor s) const;

    // The throttle for a wanted speed (km/h) after the sensors, and the steer they allow.
    void ProceedSensors(float& throttle, float& steer, float wantedSpeed);
    // The stuck recovery: back out with the wheels turned away, then forward with opposite lock.
    void ProceedStack(float& throttle, float& steer, float dt);
    void UpdateSensors();
    // The full lock that turns the car round toward a target behind on the side of `steer`,
    // or round the other side when only that one is blocked.
    float TurnRoundSteer(float steer) const;
    // Starts the stuck recovery at once when both blocking boxes are blocked and the way (`steer`,
    // or `behind` the car) lies round a side: the car backs out instead of ramming what is ahead.
    void BackOutOfAWallAcross(float steer, bool behind);
    // A tank's yaw push (body frame) for its hull's spin about its up axis, rad/s.
    static float TankYawTorque(float torque, float spin);
    // The fastest approach (km/h) at `distance` metres from a still target that still stops half
    // the drop distance from it.
    float ApproachSpeed(float distance) const;
    // The fastest (km/h) that still makes the navigator's next turn: a turn of `turnDegrees` at
    // `distance` metres ahead.
    static float TurnSpeed(float turnDegrees, float distance);
    // Whether nothing static (walls, poles, benches) stands on the straight way to `point`.
    bool OpenWayTo(const platform::Vector3& point) const;
    // What the sensors saw during the last physics step.
    bool frontS = false, leftS = false, leftBlockS = false, rightS = false, rightBlockS = false;

    static void Describe();

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void Drowning();
    void StopWheelsAndNavigator();
    // The player's vehicle body while he drives, else his own body.
    platform::Rigidbody* ChaseTarget() const;

    std::vector<platform::Ref<platform::Transform>> waypoints;
    int waypointIndex = 0;
    Tactic tactic = Tactic::Chase;
    platform::Ref<platform::Rigidbody> target;
    int waterMask = 0;
    platform::Ref<DrivableVehicle> drivableVehicle;
    // The vehicle is a tank (it turns on the push alone and keeps its crew), known from Init.
    bool drivesTank = false;
    std::vector<platform::Ref<platform::WheelCollider>> wheels;
    platform::Ref<SteeringWheels> steeringWheels;
    platform::Ref<platform::Rigidbody> rootBody;
    platform::Ref<platform::AudioSource> engineAudioSource;
    platform::Ref<HitEntity> instanceDriver;
    float speed = 0.0f;
    // The layers of what stands still in the city (walls, poles, benches).
    int staticMask = 0;
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
    float cruiseVel = 20.0f;
    float stackTimer = 0.0f;
    bool isStacked = false;
    bool isWorking = false;
    float exitBlockTime = 0.0f;
    int stackSteerSign = 0;
    std::map<Sensor, platform::Ref<platform::BoxCollider>> sensors;
    float lastTimeSetDestination = -1000.0f;

    void ThrottleFixedUpdate(float throttle, float dt);
    void SteeringFixedUpdate(float steer, float dt);

private:
    void InitSensors();
    void ChaseStep(float dt);
    void WaypointStep(float dt);
    void SetDestination(const platform::Vector3& point, float timeOut);
    // The navigator's desired direction in the body's frame, normalised there.
    float SteerTowards(const platform::Vector3& worldDirection, bool& behind) const;
    void CollectSensors();
    // Whether the crew may step out here: a free door side, land, no tank.
    bool CanDropHere();
};

// The driver of a traffic car that is a robot in disguise: once it has pulled up beside the player,
// the robot takes the car's place and turns on him.
class TransformerAutopilot : public Autopilot {
public:
    // The robot that left the car, while it lives.
    platform::Ref<platform::GameObject> transformer;

    TransformerAutopilot() = default;
    TransformerAutopilot(const TransformerAutopilot& o) : Autopilot(o) {}

    void DropPassangers() override;
    void DropedCopKillEvent() override;
    void ChangeDropedCopKillEvent() override;

    static void Describe();
};

}  // namespace Game::Vehicle
