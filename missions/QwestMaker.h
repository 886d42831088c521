#pragma once
// The missions as designers author them: a tree of scene objects under the hub. The first child
// of the hub's object is the container; its active mission nodes are the first missions, a mission
// node's active mission children its follow-ups, and its task children its tasks in child order.
// The maker turns the tree into mission objects and writes them into the hub's mission data.
#include <memory>
#include <string>
#include <vector>

#include "missions/Qwest.h"
#include "missions/UniversalReward.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "vehicles/VehicleList.h"
#include "vehicles/VehicleType.h"

namespace Game::GlobalComponent::Qwest {

class TaskNode : public platform::GameBehaviour {
public:
    std::string TaskText;
    platform::Ref<TaskNode> PrevTask;
    platform::Ref<TaskNode> NextTask;
    float AdditionalTimer = 0.0f;
    std::string DialogData;
    std::string EndDialogData;
    bool IsDebug = false;

    // Builds the task; the base builds a plain task with nothing copied.
    virtual std::shared_ptr<BaseTask> ToPo();
    // Links the task to the tasks of the nodes its own links name.
    virtual void ProceedTaskLinks(BaseTask& task, const std::vector<std::shared_ptr<BaseTask>>& tasks,
                                  const std::vector<TaskNode*>& nodes);

protected:
    void ToPoBase(BaseTask& task) const;
    // The task built from the node; none for no node. A node outside the mission raises.
    std::shared_ptr<BaseTask> GetBaseTask(const TaskNode* node, const std::vector<std::shared_ptr<BaseTask>>& tasks,
                                          const std::vector<TaskNode*>& nodes) const;
};

class ReachPointTaskNode : public TaskNode {
public:
    platform::Ref<platform::Transform> PointPosition;
    float AdditionalPointRadius = 0.0f;
    std::shared_ptr<BaseTask> ToPo() override;
};

class StealAVehicleTaskNode : public TaskNode {
public:
    Game::Vehicle::VehicleList VehicleName = Game::Vehicle::VehicleList::None;
    ::VehicleType VehicleType = ::VehicleType::Any;
    int MarksCount = 0;
    std::string MarksType;
    std::shared_ptr<BaseTask> ToPo() override;
};

class DriveToPointTaskNode : public TaskNode {
public:
    platform::Ref<platform::Transform> PointPosition;
    Game::Vehicle::VehicleList VehicleName = Game::Vehicle::VehicleList::None;
    float PointRadius = 2.0f;
    ::VehicleType VehicleType = ::VehicleType::Any;
    std::shared_ptr<BaseTask> ToPo() override;
};

class LeaveACarAtPointTaskNode : public DriveToPointTaskNode {
public:
    std::string AtPointDialog;
    float LeaveRange = 10.0f;
    std::shared_ptr<BaseTask> ToPo() override;
};

class TeleportPlayerToPositionTaskNode : public TaskNode {
public:
    bool m_LoadPositionFromTargetTransform = false;
    platform::Ref<platform::Transform> m_TargetPoint;
    platform::Vector3 m_TargetPositon;
    platform::Quaternion m_TargetRotation;
    bool UpdatePosition = false;

    std::shared_ptr<BaseTask> ToPo() override;
    // Takes the target point's pose when the node is set to load it.
    void UpdatePostions();
};

class QwestNode : public platform::GameBehaviour {
public:
    std::string QwestTitle;
    UniversalReward Rewards;
    bool ShowQwestCompletePanel = false;
    float TimerValue = 0.0f;
    bool RepeatableQuest = false;
    // Its sibling index is the mission's mini-map mark number.
    platform::Ref<platform::Transform> MMMark;
    std::string StartDialog;
    std::string EndDialog;
    // The node's own position when unset.
    platform::Ref<platform::Transform> StartPosition;
    float AdditionalPointRadius = 0.0f;
    bool IsDebug = false;

    std::shared_ptr<Qwest> ToPo();
};

class QwestMaker : public platform::GameBehaviour {
public:
    // Writes the tree's missions into the hub's mission data.
    void Rebuild();
    // The mission data of a list: each mission and task written once, referred to elsewhere.
    static std::string WriteData(const std::vector<std::shared_ptr<Qwest>>& list);
    void QwestNodeBypass(std::vector<std::shared_ptr<Qwest>>& list, QwestNode& node, const std::shared_ptr<Qwest>& qwest);
};

}  // namespace Game::GlobalComponent::Qwest
