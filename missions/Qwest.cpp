/*
 * Runs a mission from its first task to its reward. Init binds the tasks to the mission, starts
 * the countdown of a timed one and starts the first task. A task asks to move through MoveTo,
 * which reaches MoveToTask on the owning mission: another task becomes current, while an empty one
 * ends the mission, pays the reward and tells the hub. The type descriptions at the top list the
 * members that are kept in the mission data.
 */
#include "missions/Qwest.h"

#include <cmath>

#include "frontend/InGameLogManager.h"
#include "missions/DialogManager.h"
#include "missions/GameEventManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/QwestTimerManager.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"

namespace Game::GlobalComponent::Qwest {

namespace {

// A weak link is written and read as the instance it refers to; its owner is elsewhere in the
// same text, so the instance read stays alive.
template <class T, class O>
auto WeakGet(std::weak_ptr<T> O::*field) {
    // An expired link reads as null, the same as one that was never set.
    return [field](const O& o) { return (o.*field).lock(); };
}
template <class T, class O>
auto WeakSet(std::weak_ptr<T> O::*field) {
    return [field](O& o, std::shared_ptr<T> v) { o.*field = v; };
}

void Log(MessageType type, const std::string& text) {
    // Without a log panel in the scene the message is dropped and the mission carries on.
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull()) log->RegisterNewMessage(type, text);
}

}  // namespace

// Target and CurrentQwest are left out: they belong to a running mission, and Init binds the
// latter.
platform::TypeInfo& DescribeType(platform::TypeTag<BaseTask>) {
    return platform::TypeBuilder<BaseTask>("Game.GlobalComponent.Qwest.BaseTask")
        .Field("TaskText", &BaseTask::TaskText)
        .Property("NextTask", WeakGet(&BaseTask::NextTask), WeakSet(&BaseTask::NextTask), platform::MemberFlags::SerializeField)
        .Property("PrevTask", WeakGet(&BaseTask::PrevTask), WeakSet(&BaseTask::PrevTask), platform::MemberFlags::SerializeField)
        .Field("AdditionalTimer", &BaseTask::AdditionalTimer)
        .Field("DialogData", &BaseTask::DialogData)
        .Field("EndDialogData", &BaseTask::EndDialogData)
        .Info();
}

// The current task is not described, so a mission read from text has none until Init picks the
// first.
platform::TypeInfo& DescribeType(platform::TypeTag<Qwest>) {
    return platform::TypeBuilder<Qwest>("Game.GlobalComponent.Qwest.Qwest")
        .Field("Name", &Qwest::Name)
        .Field("QwestTitle", &Qwest::QwestTitle)
        .Field("Rewards", &Qwest::Rewards)
        .Field("ShowQwestCompletePanel", &Qwest::ShowQwestCompletePanel)
        .Field("TimerValue", &Qwest::TimerValue)
        .Field("RepeatableQuest", &Qwest::RepeatableQuest)
        .Field("MMMarkId", &Qwest::MMMarkId)
        .Field("TasksList", &Qwest::TasksList)
        .Property("ParentQwest", WeakGet(&Qwest::ParentQwest), WeakSet(&Qwest::ParentQwest), platform::MemberFlags::SerializeField)
        .Field("QwestTree", &Qwest::QwestTree)
        .Field("StartPosition", &Qwest::StartPosition)
        .Field("AdditionalStartPointRadius", &Qwest::AdditionalStartPointRadius)
        .Field("StartDialog", &Qwest::StartDialog)
        .Field("EndDialog", &Qwest::EndDialog)
        .Info();
}

// ---- BaseTask ----

void BaseTask::TaskStart() {
    GameEventManager* hub = GameEventManager::Instance();
    // The start dialog is held back while a massacre task is active. Without a hub it still plays.
    if (!hub || !hub->MassacreTaskActive) StartDialog(DialogData);
}

void BaseTask::Init(const std::shared_ptr<Qwest>& qwest) { CurrentQwest = qwest; }

// Also runs when the mission moves back to an earlier task, so the end dialog is not a sign of
// success.
void BaseTask::Finished() {
    StartDialog(EndDialogData);
    Target = nullptr;
}

std::string BaseTask::TaskStatus() { return TaskText; }

platform::Transform* BaseTask::TaskTarget() { return Target.get(); }

void BaseTask::StartDialog(const std::string& dialog) { Qwest::StartSelectedDialog(dialog); }

void BaseTask::MoveTo(const std::shared_ptr<BaseTask>& task) {
    // The locked pointer keeps the mission alive for the whole move. An expired NextTask passed on
    // here arrives as null and ends the mission.
    if (std::shared_ptr<Qwest> qwest = CurrentQwest.lock()) qwest->MoveToTask(task);
}

// ---- Qwest ----

Qwest::Qwest(std::vector<std::shared_ptr<BaseTask>> tasks) : TasksList(std::move(tasks)) {
    // Only selects the first task; Init is what binds and starts it.
    if (!TasksList.empty()) currentTask = TasksList.front();
}

void Qwest::StartSelectedDialog(const std::string& dialog) {
    // The length is counted in bytes: a two-character ASCII text is skipped, a three-character one
    // plays.
    if (static_cast<int>(dialog.size()) <= MinCharDialogLength) return;
    Game::DialogSystem::DialogManager::Instance()->StartDialog(dialog);
}

void Qwest::Init() {
    StartSelectedDialog(StartDialog);
    // The mission must already be owned by a shared_ptr, otherwise this throws.
    std::shared_ptr<Qwest> self = shared_from_this();
    // The tasks are bound before the first one starts, since a task that finishes at once needs
    // its mission to move on.
    for (const auto& task : TasksList)
        if (task) task->Init(self);
    if (TimerValue > 0.0f) QwestTimerManager::Instance()->StartCountdown(TimerValue, self);
    Log(MessageType::QuestStart, QwestTitle);
    // A mission without tasks has nothing to start; it waits to be failed or cancelled.
    currentTask = TasksList.empty() ? nullptr : TasksList.front();
    if (currentTask) currentTask->TaskStart();
}

void Qwest::MoveToTask(const std::shared_ptr<BaseTask>& task) {
    std::shared_ptr<Qwest> keep = shared_from_this();  // the hub may drop the mission on the way
    // The local copy keeps the task alive even if its end changes currentTask.
    if (std::shared_ptr<BaseTask> current = currentTask) current->Finished();
    GameEventManager* hub = GameEventManager::Instance();
    if (task) {
        // Set before TaskStart, so a task that completes while starting moves on from itself and
        // not from the previous one.
        currentTask = task;
        if (TimerValue > 0.0f && task->AdditionalTimer > 0.0f) {
            // The countdown gains the full value while the message shows whole seconds: 12.7 adds
            // 12.7 and reports 12.
            QwestTimerManager::Instance()->currentTimerValue += task->AdditionalTimer;
            Log(MessageType::AddQuestTime, std::to_string(static_cast<int>(std::trunc(task->AdditionalTimer))));
        }
        task->TaskStart();
        // Refreshed after the start, when the new task has had the chance to set its target.
        if (hub) hub->RefreshQwestArrow();
        return;
    }
    StartSelectedDialog(EndDialog);
    Log(MessageType::QuestFinished, QwestTitle);
    // The countdown stops before the reward, so no time help is offered over the reward.
    if (TimerValue > 0.0f) QwestTimerManager::Instance()->EndCountdown();
    Rewards.GiveReward();
    if (ShowQwestCompletePanel) {
        // A missing panel costs the celebration, not the mission's resolution.
        if (QwestCompletePanel* panel = QwestCompletePanel::InstanceOrNull()) panel->ShowCompletedQwestInfo("Mission complete", Rewards);
        else platform::Debug::LogError("Qwest Complete Panel Not Find");
    }
    // The hub hears last, after the reward is paid, and gets the pointer that kept the mission
    // alive.
    if (hub) hub->QwestResolved(keep);
}

std::string Qwest::GetQwestStatus() const {
    // With no current task the text ends after the colon.
    return QwestTitle + ": " + (currentTask ? currentTask->TaskStatus() : std::string());
}

platform::Transform* Qwest::GetQwestTarget() const { return currentTask ? currentTask->TaskTarget() : nullptr; }

}  // namespace Game::GlobalComponent::Qwest
