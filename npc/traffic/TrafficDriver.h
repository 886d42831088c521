#pragma once
// Drives an ordinary traffic car along the road graph: it follows the current lane with forces and
// torques on the car's body, holds a cruise speed drawn per car, slows for speed limits, stops
// behind whatever stands in the box trigger ahead (cars, the player, red-light blockers) and honks
// while blocked, picks the next segment at each lane's end, and hands the car back to the pool once
// it is out of the active sectors and out of view. Pooled; the traffic manager starts it with Init.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "npc/traffic/RoadPoint.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {
class SteeringWheels;
}

namespace Game::Traffic {

class TrafficDriver : public platform::GameBehaviour {
public:
    static constexpr float StabilizationForce = 1000000.0f;
    static constexpr float ReturnToLineSpeed = 3.0f;
    static constexpr float LineFollowAccuracy = 0.1f;
    static constexpr float SpeedAccuracy = 0.1f;
    static constexpr float MinSpeedValue = 0.2f;
    static constexpr float StayTimeout = 0.3f;
    static constexpr float CollideTriggerSpeedCoef = 1.2f;
    static constexpr float MinTriggerSize = 2.0f;
    static constexpr float KlaxonTimeoutMin = 3.0f;
    static constexpr float KlaxonTimeoutMax = 15.0f;
    static constexpr float SpeedLimitDistance = 30.0f;
    static constexpr float SpeedLimit = 100.0f;  // km/h
    static constexpr float OnBrakeForceMultiplier = 3.0f;
    static constexpr float OnBrakeForceRate = 3.0f;
    static constexpr float AccelerationImitationRate = 0.4f;
    static constexpr float MinPitch = 0.35f;
    static constexpr float MaxPitch = 1.1f;
    static constexpr float CalculateStartSpeedTime = 1.0f;
    static constexpr const char* PseudoObstaclesLayerName = "TrafficPseudoObstacles";
    // A red light's blocker stops a car heading within 60 degrees of the blocker's forward, the way
    // of the traffic its light faces.
    static constexpr float ArrivingAtLightDot = 0.5f;
    // Held this long at rest by what no light or queue explains (a pole, a car across the way or
    // nose to nose, a car nobody drives), the car backs off for a while and tries again; the hold
    // is drawn per stop so that two cars holding each other do not back off together.
    static constexpr float StuckHoldMin = 5.0f;
    static constexpr float StuckHoldMax = 9.0f;
    static constexpr float BackOffTime = 2.5f;
    static constexpr float BackOffSpeed = 2.5f;  // m/s
    static constexpr float StuckDistance = 1.5f;  // m: a car that moved less is held where it was
    // m behind the car's tail: a back-off ends when something solid stands this near.
    static constexpr float RearClearance = 1.0f;
    static constexpr float RearLookAheadTime = 0.5f;  // s of the reverse speed added to it
    // The layer number of the red-light blockers, looked up when the first driver is made.
    static inline int PseudoObstacleLayerNumber = -1;

    platform::Ref<platform::Rigidbody> RootBody;
    platform::Ref<platform::Transform> InitialPoint;
    platform::Ref<platform::AudioSource> EngineAudioSource;
    bool IsControlled = true;
    int pullForce = 300000;
    int engineTorque = 10000;
    int rotateForce = 10000;
    float brakeTorque = 50.0f;
    int steerMaxAngle = 60;
    // The current segment: the graph's points, owned by the traffic manager.
    RoadPoint* fromPoint = nullptr;
    RoadPoint* toPoint = nullptr;
    platform::Vector3 target;
    platform::Vector3 startLine;
    int line = 1;
    float cruiseVel = 20.0f;  // km/h
    platform::Ref<DrivableVehicle> drivableVehicle;
    // Room made with the driver for any car's wheels: a pooled driver takes cars of every kind.
    static constexpr size_t kWheelsKept = 8;
    std::vector<platform::Ref<platform::WheelCollider>> wheels;
    platform::Ref<Game::Vehicle::SteeringWheels> steeringWheels;
    float speed = 0.0f;  // m/s along the car's forward
    float stayTimeout = 0.0f;
    platform::Ref<platform::BoxCollider> trigger;
    float klaxonTimeout = KlaxonTimeoutMin;
    float initTime = 0.0f;
    platform::Vector3 initPoint;
    bool roadBlocked = false;
    float accelerationImitation = 1.0f;
    float steer = 0.0f;
    platform::Ref<DrivableVehicle> lastVehicle;
    platform::Ref<platform::GameObject> pseudoObsacleObject;
    bool calculateStartSpeed = false;
    float onBrakeForceMultiplier = OnBrakeForceMultiplier;
    // Where the car stands held and for how long, the hold that makes it back off, and the
    // back-off's time left.
    platform::Vector3 holdPoint;
    float heldTime = 0.0f;
    float holdLimit = StuckHoldMin;
    float backOffTimeLeft = 0.0f;

    TrafficDriver();
    TrafficDriver(const TrafficDriver& o);

    void Init(platform::Rigidbody* rb, platform::Transform* initialPoint, RoadPoint* from, RoadPoint* to, int line);
    void DeInit();
    void DisableControll();
    void DestroyVehicle();
    // m/s: 0 while blocked, else the cruise speed held to the next point's limit within 30 m of it.
    float CalcCurrentCruiseVel() const;
    // Whether what holds the car explains the wait: a red light's blocker, a person, or a car ahead
    // going the same way that someone drives. Anything else would hold it for good.
    bool WaitsBehind(platform::Collider* blocker) const;

    static void Describe();

protected:
    void Update() override;
    void OnTriggerStay(platform::Collider* other) override;

private:
    // The current lane's run, direction, length and side normal, worked out again only when its
    // ends move (a new segment, a lane change).
    struct LaneShape {
        platform::Vector3 start, end, along, direction, normal;
        float length = 0.0f;
        bool valid = false;
    };
    const LaneShape& Lane();
    LaneShape lane_;
    // The cruise speed for a car whose centre of mass is at `at`.
    float CruiseVelAt(const platform::Vector3& at, bool hasBody) const;
    platform::Routine StartSpeed(float seconds);
    void WatchForAStuckHold(float dt, const platform::Vector3& at);
    float NextHoldLimit();
    uint32_t holdDraw_ = 0;
    void BackOff(platform::Rigidbody* body, float dt);
    // Whether something solid (not the car's own) stands within the clearance behind the car's
    // tail, looked for along its middle and both sides.
    bool SomethingBehind(platform::Rigidbody* body) const;
    // What held the car last, kept only once the hold has lasted long enough to be judged.
    platform::Ref<platform::Collider> holder_;
    bool heldBySomething_ = false;
    void Klaxon();
    void SlowUpdate();
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
    float enginePitch = MinPitch;
};

}  // namespace Game::Traffic
