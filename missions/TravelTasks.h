#pragma once
// The tasks that make the player go somewhere: reach a point on foot, be teleported, and the
// vehicle kinds (steal one, drive it to a point, leave it at a point); and the two pooled trigger
// points that stand in the world for them.
#include <memory>
#include <string>

#include "missions/Qwest.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "vehicles/VehicleList.h"
#include "vehicles/VehicleType.h"

namespace Game::GlobalComponent::Qwest {

// The point a reach-point task waits at: the player's sensor entering it reaches it.
class QwestPoint : public platform::GameBehaviour {
public:
    std::shared_ptr<BaseTask> Task;
    void OnTriggerEnter(platform::Collider* other) override;
};

// The point a drive or leave task waits at: the player arriving in a vehicle tells the task, and
// the point stays.
class QwestVehiclePoint : public platform::GameBehaviour {
public:
    std::shared_ptr<BaseTask> Task;
    void SetRadius(float radius);
    void OnTriggerEnter(platform::Collider* other) override;
};

// What the vehicle tasks ask of a vehicle: its model (None: any) and its kind (Any: any).
struct VehicleCondition {
    static bool Meets(Game::Vehicle::DrivableVehicle* vehicle, Game::Vehicle::VehicleList model, ::VehicleType type);
};

class StealAVehicleTask : public BaseTask {
public:
    Game::Vehicle::VehicleList SpecificVehicleName = Game::Vehicle::VehicleList::None;
    ::VehicleType VehicleType = ::VehicleType::Any;
    int countVisualMarks = 0;
    std::string markVisualType;

    void TaskStart() override;
    void Finished() override;
    void GetIntoVehicleEvent(Game::Vehicle::DrivableVehicle* vehicle) override;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<StealAVehicleTask>);

private:
    platform::Ref<platform::GameObject> searchGo;
};

class DriveToPointTask : public BaseTask {
public:
    platform::Vector3 PointPosition;
    Game::Vehicle::VehicleList SpecificVehicleName = Game::Vehicle::VehicleList::None;
    float PointRadius = 2.0f;
    ::VehicleType VehicleType = ::VehicleType::Any;

    void TaskStart() override;
    void Finished() override;
    void PointReachedByVehicleEvent(const platform::Vector3& position, BaseTask* task, Game::Vehicle::DrivableVehicle* vehicle) override;
    void GetOutVehicleEvent(Game::Vehicle::DrivableVehicle* vehicle) override;
    void PlayerDeadEvent(SuicideAchievment::DethType type) override;
    QwestVehiclePoint* Point() const { return point.get(); }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<DriveToPointTask>);

protected:
    platform::Ref<QwestVehiclePoint> point;
};

class LeaveACarAtPointTask : public BaseTask {
public:
    platform::Vector3 PointPosition;
    Game::Vehicle::VehicleList SpecificVehicleName = Game::Vehicle::VehicleList::None;
    ::VehicleType VehicleType = ::VehicleType::Any;
    float Range = 10.0f;
    float PointRadius = 2.0f;
    std::string AtPointDialog;

    void TaskStart() override;
    void Finished() override;
    void PointReachedByVehicleEvent(const platform::Vector3& position, BaseTask* task, Game::Vehicle::DrivableVehicle* vehicle) override;
    void GetOutVehicleEvent(Game::Vehicle::DrivableVehicle* vehicle) override;
    void PlayerDeadEvent(SuicideAchievment::DethType type) override;
    QwestVehiclePoint* Point() const { return point.get(); }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<LeaveACarAtPointTask>);

private:
    platform::Ref<QwestVehiclePoint> point;
};

class ReachPointTask : public BaseTask {
public:
    platform::Vector3 PointPosition;
    // The point's uniform scale is this + 1.
    float AdditionalPointRadius = 0.0f;

    void TaskStart() override;
    void Finished() override;
    void PointReachedEvent(const platform::Vector3& position, BaseTask* task) override;
    QwestPoint* Point() const { return point.get(); }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<ReachPointTask>);

private:
    platform::Ref<QwestPoint> point;
};

class TeleportPlayerToPositionTask : public BaseTask {
public:
    platform::Vector3 targetPosition;
    platform::Quaternion targetRotarion;

    void TaskStart() override;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<TeleportPlayerToPositionTask>);
};

}  // namespace Game::GlobalComponent::Qwest
