#pragma once
// A mission: an ordered array of tasks, one of them current while the mission runs. Tasks hear
// the game events from the hub, decide when they are done and move their mission on (or back);
// moving past the last task ends the mission and pays its reward.
//
// Ownership runs one way so that nothing keeps itself alive: the hub's list owns the missions, a
// mission owns its tasks and its follow-ups; the links back (a follow-up's parent, a task's next
// and previous task, a task's mission) are weak.
#include <memory>
#include <string>
#include <vector>

#include "missions/IEvent.h"
#include "missions/UniversalReward.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Game::GlobalComponent::Qwest {

class Qwest;

class BaseTask : public IEvent {
public:
    std::string TaskText;
    std::weak_ptr<BaseTask> NextTask;
    std::weak_ptr<BaseTask> PrevTask;
    // Added to a timed mission's countdown when the task becomes current.
    float AdditionalTimer = 0.0f;
    std::string DialogData;
    std::string EndDialogData;
    // What the arrow and the marks point at while the task is current; never in the mission data.
    platform::Ref<platform::Transform> Target;
    std::weak_ptr<Qwest> CurrentQwest;

    virtual void TaskStart();
    virtual void Init(const std::shared_ptr<Qwest>& qwest);
    virtual void Finished();
    virtual std::string TaskStatus();
    virtual platform::Transform* TaskTarget();

    std::shared_ptr<BaseTask> Next() const { return NextTask.lock(); }
    std::shared_ptr<BaseTask> Prev() const { return PrevTask.lock(); }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<BaseTask>);

protected:
    static void StartDialog(const std::string& dialog);
    // MoveToTask on the owning mission (nothing when it is gone).
    void MoveTo(const std::shared_ptr<BaseTask>& task);
};

class Qwest : public std::enable_shared_from_this<Qwest> {
public:
    // A dialog text is started only when it is longer than this.
    static constexpr int MinCharDialogLength = 2;

    // The key in the completed set: the name of the mission's node in the authoring tree.
    std::string Name;
    std::string QwestTitle;
    UniversalReward Rewards;
    bool ShowQwestCompletePanel = false;
    // Seconds; above 0 the mission is timed.
    float TimerValue = 0.0f;
    bool RepeatableQuest = false;
    // Child number of the mission's mini-map start mark under the hub's mark list; -1 for none.
    int MMMarkId = -1;
    platform::Ref<platform::Transform> MarkForMiniMap;
    std::vector<std::shared_ptr<BaseTask>> TasksList;
    std::weak_ptr<Qwest> ParentQwest;
    std::vector<std::shared_ptr<Qwest>> QwestTree;
    platform::Vector3 StartPosition;
    float AdditionalStartPointRadius = 0.0f;
    std::string StartDialog;
    std::string EndDialog;

    Qwest() = default;
    explicit Qwest(std::vector<std::shared_ptr<BaseTask>> tasks);

    bool IsTimeQwest() const { return TimerValue > 0.0f; }
    std::shared_ptr<Qwest> Parent() const { return ParentQwest.lock(); }

    // Starts the mission: start dialog, tasks bound, the first task started.
    void Init();
    // Ends the current task and makes the given one current; none ends the mission.
    void MoveToTask(const std::shared_ptr<BaseTask>& task);
    BaseTask* GetCurrentTask() const { return currentTask.get(); }
    std::string GetQwestStatus() const;
    platform::Transform* GetQwestTarget() const;
    static void StartSelectedDialog(const std::string& dialog);

    friend platform::TypeInfo& DescribeType(platform::TypeTag<Qwest>);

private:
    std::shared_ptr<BaseTask> currentTask;
};

}  // namespace Game::GlobalComponent::Qwest
