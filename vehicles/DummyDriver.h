#pragma once
// The seated driver of a traffic or police car. While it sits it is only a posed model in the seat
// and a hit target at the model's hips; the real NPC is taken from the pool when the driver leaves:
// pulled out by the player, let out by its autopilot near the player, thrown out as a ragdoll or
// carried out dead.
#include "platform/core/Delegate.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

class DriverStatus;
class HitEntity;
class HumanoidStatusNPC;
class BaseNPC;

namespace Game::Vehicle {

class DrivableVehicle;

class DummyDriver : public platform::GameBehaviour {
public:
    using DummyEvent = platform::Event<>;

    static constexpr float CorpseFallAnimationLength = 1.7f;
    static constexpr float GetOutAlarmRange = 20.0f;
    static constexpr float DropForce = 20000.0f;
    // The seated model's animator shows the dead pose while this is set (our skeletons are built
    // when a body wakes, so a template holds no posed bones to copy).
    static constexpr const char* DeadPoseParameter = "Dead";
    // The NPC animator's ground contact while the driver steps out.
    static constexpr const char* OnGroundParameter = "OnGround";
    // Exit points read: a living driver, a forced exit, a dead driver.
    static constexpr int ExitPoint = 0;
    static constexpr int ForcedExitPoint = 2;
    static constexpr int DeadExitPoint = 4;

    // Designer-set.
    platform::Ref<platform::GameObject> DriverModel;
    platform::Ref<platform::GameObject> DriverNPC;
    platform::Ref<platform::GameObject> DriverVehStatusPrefab;
    float forceGetOutAnimationLength = 3.0f;
    float getOutAnimationLength = 2.8f;

    // Run-time.
    bool DriverDead = false;
    platform::Ref<::DriverStatus> DriverStatus;
    platform::Ref<platform::Transform> driverIdeal;
    platform::Ref<platform::GameObject> initedDriverModel;
    platform::Ref<platform::GameObject> driverStatusGO;
    platform::Ref<DrivableVehicle> localDrivableVehicle;
    platform::Ref<HumanoidStatusNPC> initedStatusNpc;
    bool driverOnVehicle = false;
    // Told once when the driver has left.
    DummyEvent DummyExitEvent;

    DummyDriver() = default;
    DummyDriver(const DummyDriver& o);

    // Seats a driver in `drivableVehicle`.
    void InitDriver(DrivableVehicle* drivableVehicle);
    bool HaveDriver() const { return static_cast<bool>(initedDriverModel); }
    HumanoidStatusNPC* InitedStatusNPC() const { return initedStatusNpc.get(); }
    // Starts the exit when a model is seated and the driver has not begun to leave.
    void InitOutOfVehicle(bool force, HitEntity* disturber, bool isReplaceOnRagdoll);
    // Throws the driver out as a ragdoll at once.
    void DropRagdoll(HitEntity* disturber, const platform::Vector3& direction, bool canWakeUp, bool isOnWater, float waterHight);
    // The seated hit target died.
    void DriverDie();
    // The seated model and the hit target back to the pool.
    void DeInitDriver();
    // The vehicle's traffic driver back to the pool, when there is one.
    void DeInitTrafficDriver();
    static void CopyTransformRecurse(platform::Transform* idealModelTransform, platform::GameObject* newModel);

    // The exit point of this kind of exit; the first when the vehicle has fewer.
    static platform::Transform* ExitPointOf(DrivableVehicle* vehicle, bool force, bool dead);

    static void Describe();

private:
    platform::Routine ExitRoutine(bool force, platform::Ref<HitEntity> disturber, bool isReplaceOnRagdoll);
    // The NPC that takes the driver's place, from the pool, with the seated health; null when none.
    BaseNPC* TakeNpc();
    void TakeSlotFor(BaseNPC* npc);
    void ReturnSelf();
    void ShowDeadPose();
};

}  // namespace Game::Vehicle

// The seat's hit target and the leaving NPC's status, complete for every user of the dummy (the
// first includes this header in turn).
#include "npc/DriverStatus.h"
#include "npc/HumanoidStatusNPC.h"
