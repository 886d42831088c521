/*
 * Turns the authored scene tree into linked mission and task objects and stores them as text in
 * the hub. Rebuild walks the container's missions, and QwestNodeBypass goes down through their
 * follow-ups, adding each mission to one flat list before its own children. QwestNode::ToPo builds
 * a mission with its tasks in two passes, first creating them and then resolving the links between
 * nodes. Each kind of task node fills in its own fields after ToPoBase has copied the common ones.
 */
#include "missions/QwestMaker.h"

#include <algorithm>

#include "missions/GameEventManager.h"
#include "missions/TravelTasks.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"

namespace Game::GlobalComponent::Qwest {

// ---- Task nodes ----

std::shared_ptr<BaseTask> TaskNode::ToPo() { return std::make_shared<BaseTask>(); }

// Every override of ToPo here calls this first. The links are left out because the tasks they lead
// to may not exist yet; ProceedTaskLinks sets them later.
void TaskNode::ToPoBase(BaseTask& task) const {
    task.TaskText = TaskText;
    task.DialogData = DialogData;
    task.EndDialogData = EndDialogData;
    task.AdditionalTimer = AdditionalTimer;
}

// tasks and nodes run in parallel: the task built from nodes[i] is tasks[i]. The position found in
// one list is used directly in the other, so both must be filled together.
std::shared_ptr<BaseTask> TaskNode::GetBaseTask(const TaskNode* node, const std::vector<std::shared_ptr<BaseTask>>& tasks,
                                                const std::vector<TaskNode*>& nodes) const {
    if (!node) return nullptr;
    auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it != nodes.end()) return tasks[static_cast<size_t>(it - nodes.begin())];
    // Names the linking node, the node its next link names (empty when unset) and the mission.
    const TaskNode* next = NextTask.get();
    const platform::Transform* parent = transform()->parent();
    throw platform::Exception("TaskNode-Task corresponding failed " + (parent ? parent->gameObject()->name() : std::string()) +
                              "->" + gameObject()->name() + "(" + std::to_string(gameObject()->GetInstanceID()) + ")-" +
                              (next ? next->gameObject()->name() : std::string()) + "(" +
                              (next ? std::to_string(next->gameObject()->GetInstanceID()) : std::string()) + ") ");
}

// The node's own links have the last word: both are overwritten, so an unset one leaves the task
// without that link, whatever child order had put there.
void TaskNode::ProceedTaskLinks(BaseTask& task, const std::vector<std::shared_ptr<BaseTask>>& tasks,
                                const std::vector<TaskNode*>& nodes) {
    task.NextTask = GetBaseTask(NextTask.get(), tasks, nodes);
    task.PrevTask = GetBaseTask(PrevTask.get(), tasks, nodes);
}

namespace {
// Falls back to the node's own position when no transform is set. The position is read once at
// build time, so moving the object later needs another Rebuild to reach the data.
platform::Vector3 PositionOf(const platform::Ref<platform::Transform>& t, const platform::Component& self) {
    const platform::Transform* at = t.get();
    return (at ? at : self.transform())->position();
}
}  // namespace

std::shared_ptr<BaseTask> ReachPointTaskNode::ToPo() {
    auto task = std::make_shared<ReachPointTask>();
    ToPoBase(*task);
    task->PointPosition = PositionOf(PointPosition, *this);
    task->AdditionalPointRadius = AdditionalPointRadius;
    return task;
}

std::shared_ptr<BaseTask> StealAVehicleTaskNode::ToPo() {
    auto task = std::make_shared<StealAVehicleTask>();
    ToPoBase(*task);
    task->SpecificVehicleName = VehicleName;
    task->VehicleType = VehicleType;
    task->countVisualMarks = MarksCount;
    task->markVisualType = MarksType;
    return task;
}

std::shared_ptr<BaseTask> DriveToPointTaskNode::ToPo() {
    auto task = std::make_shared<DriveToPointTask>();
    ToPoBase(*task);
    task->PointPosition = PositionOf(PointPosition, *this);
    task->SpecificVehicleName = VehicleName;
    task->PointRadius = PointRadius;
    task->VehicleType = VehicleType;
    return task;
}

// Although the node derives from the drive-to-point node, it builds a different task and does not
// call the parent's ToPo. A field added to the parent must be copied here as well.
std::shared_ptr<BaseTask> LeaveACarAtPointTaskNode::ToPo() {
    auto task = std::make_shared<LeaveACarAtPointTask>();
    ToPoBase(*task);
    task->SpecificVehicleName = VehicleName;
    task->VehicleType = VehicleType;
    task->PointRadius = PointRadius;
    task->Range = LeaveRange;
    task->AtPointDialog = AtPointDialog;
    task->PointPosition = PositionOf(PointPosition, *this);
    return task;
}

// Without the flag or a target point, the position and rotation entered on the node stay in force.
void TeleportPlayerToPositionTaskNode::UpdatePostions() {
    if (!m_LoadPositionFromTargetTransform) return;
    if (const platform::Transform* t = m_TargetPoint.get()) {
        m_TargetPositon = t->position();
        m_TargetRotation = t->rotation();
    }
}

std::shared_ptr<BaseTask> TeleportPlayerToPositionTaskNode::ToPo() {
    // Has to run before the copies below, or the task would get the previous pose.
    UpdatePostions();
    auto task = std::make_shared<TeleportPlayerToPositionTask>();
    ToPoBase(*task);
    task->targetPosition = m_TargetPositon;
    task->targetRotarion = m_TargetRotation;
    return task;
}

// ---- Mission nodes ----

std::shared_ptr<Qwest> QwestNode::ToPo() {
    std::vector<std::shared_ptr<BaseTask>> tasks;
    std::vector<TaskNode*> nodes;
    platform::Transform* self = transform();
    for (int i = 0; i < self->childCount(); ++i) {
        // Only direct children are read. Unlike mission nodes, task nodes count even when their
        // object is inactive.
        TaskNode* node = self->GetChild(i)->gameObject()->GetComponent<TaskNode>();
        if (!node) continue;
        std::shared_ptr<BaseTask> task = node->ToPo();
        // Chains neighbours in child order as a first setting; the pass below then applies the
        // nodes' own links.
        if (!tasks.empty()) {
            tasks.back()->NextTask = task;
            task->PrevTask = tasks.back();
        }
        tasks.push_back(task);
        nodes.push_back(node);
    }
    // A separate pass, because a link may name a later child whose task did not exist during the
    // first loop. It must also come before the list is moved into the mission.
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->ProceedTaskLinks(*tasks[i], tasks, nodes);

    auto qwest = std::make_shared<Qwest>(std::move(tasks));
    const platform::Transform* mark = MMMark.get();
    // The third child of its parent gives 2; -1 stands for no mark.
    qwest->MMMarkId = mark ? mark->GetSiblingIndex() : -1;
    qwest->QwestTitle = QwestTitle;
    qwest->Rewards = Rewards;
    qwest->ShowQwestCompletePanel = ShowQwestCompletePanel;
    qwest->TimerValue = TimerValue;
    qwest->RepeatableQuest = RepeatableQuest;
    qwest->StartDialog = StartDialog;
    qwest->EndDialog = EndDialog;
    qwest->StartPosition = PositionOf(StartPosition, *this);
    qwest->AdditionalStartPointRadius = AdditionalPointRadius;
    return qwest;
}

// ---- The maker ----

std::string QwestMaker::WriteData(const std::vector<std::shared_ptr<Qwest>>& list) {
    // The writer looks an instance up among those already written only when it has more than one
    // owner; the links back (parent, next and previous task) are weak, so a second owner of every
    // mission and task is kept while writing.
    std::vector<std::shared_ptr<const void>> owners;
    for (const auto& q : list) {
        owners.push_back(q);
        for (const auto& t : q->TasksList) owners.push_back(t);
    }
    return platform::json::Serialize(list);
}

// Goes depth first: a mission A with follow-ups B and C, where B has a follow-up D, gives the list
// A, B, D, C. The caller adds A itself.
void QwestMaker::QwestNodeBypass(std::vector<std::shared_ptr<Qwest>>& list, QwestNode& node, const std::shared_ptr<Qwest>& qwest) {
    platform::Transform* t = node.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        platform::GameObject* child = t->GetChild(i)->gameObject();
        // An inactive follow-up is left out with everything below it. A child without a mission
        // node is not searched further either.
        if (!child->activeInHierarchy()) continue;
        QwestNode* childNode = child->GetComponent<QwestNode>();
        if (!childNode) continue;
        std::shared_ptr<Qwest> next = childNode->ToPo();
        list.push_back(next);
        next->Name = child->name();
        qwest->QwestTree.push_back(next);
        next->ParentQwest = qwest;
        QwestNodeBypass(list, *childNode, next);
    }
}

// Both error exits leave the hub's earlier mission data as it was. A container without missions
// does not: it replaces the data with an empty list.
void QwestMaker::Rebuild() {
    GameEventManager* hub = GetComponentInParent<GameEventManager>(true);
    if (!hub) {
        platform::Debug::LogError("GameEventManager not found");
        return;
    }
    platform::Transform* self = transform();
    if (self->childCount() == 0) {
        platform::Debug::LogError("QwestContainer not found");
        return;
    }
    // Only the first child is read, so missions placed under a later sibling are not picked up.
    platform::Transform* container = self->GetChild(0);
    std::vector<std::shared_ptr<Qwest>> list;
    for (int i = 0; i < container->childCount(); ++i) {
        platform::GameObject* child = container->GetChild(i)->gameObject();
        if (!child->activeInHierarchy()) continue;
        QwestNode* node = child->GetComponent<QwestNode>();
        if (!node) continue;
        std::shared_ptr<Qwest> qwest = node->ToPo();
        // The name comes from the scene object, so renaming the object changes the mission's name
        // at the next rebuild.
        qwest->Name = child->name();
        list.push_back(qwest);
        QwestNodeBypass(list, *node, qwest);
    }
    hub->QwestData = WriteData(list);
    platform::Debug::Log("data: " + hub->QwestData);
}

}  // namespace Game::GlobalComponent::Qwest
