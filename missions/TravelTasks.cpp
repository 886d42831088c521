#include "missions/TravelTasks.h"

#include "foundation/PoolManager.h"
#include "missions/GameEventManager.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "player/CharacterSensor.h"
#include "player/PlayerInteractionsManager.h"

namespace Game::GlobalComponent::Qwest {

platform::TypeInfo& DescribeType(platform::TypeTag<ReachPointTask>) {
    return platform::TypeBuilder<ReachPointTask>("Game.GlobalComponent.Qwest.ReachPointTask")
        .Base<BaseTask>()
        .Field("PointPosition", &ReachPointTask::PointPosition)
        .Field("AdditionalPointRadius", &ReachPointTask::AdditionalPointRadius)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<TeleportPlayerToPositionTask>) {
    return platform::TypeBuilder<TeleportPlayerToPositionTask>("Game.GlobalComponent.Qwest.TeleportPlayerToPositionTask")
        .Base<BaseTask>()
        .Field("targetPosition", &TeleportPlayerToPositionTask::targetPosition)
        .Field("targetRotarion", &TeleportPlayerToPositionTask::targetRotarion)
        .Info();
}

namespace {

// Takes a point from the pool for the task; its return clears the links on both sides.
template <class P>
P* SetUpPoint(P* prefab, const std::shared_ptr<BaseTask>& task, platform::Ref<P>& held, const platform::Vector3& at) {
    if (!prefab) {
        platform::Debug::LogError("GameEventManager: no mission point template");
        return nullptr;
    }
    PoolManager* pool = PoolManager::Instance();
    P* point = pool->GetFromPool(prefab);
    if (!point) return nullptr;
    std::weak_ptr<BaseTask> weakTask = task;
    platform::Ref<P> link(point);
    platform::Ref<P>* heldSlot = &held;
    pool->AddBeforeReturnEvent(point, PoolEventProcessor::PoolEvent([weakTask, link, heldSlot](platform::GameObject*) {
                                   if (P* p = link.get()) p->Task = nullptr;
                                   // The task may be gone with its mission; then so is its slot.
                                   if (std::shared_ptr<BaseTask> t = weakTask.lock()) {
                                       t->Target = nullptr;
                                       *heldSlot = nullptr;
                                   }
                               }));
    point->Task = task;
    point->transform()->set_position(at);
    task->Target = point->transform();
    held = point;
    return point;
}

template <class P>
void ReturnPoint(platform::Ref<P>& held) {
    if (P* p = held.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(p->gameObject());
    held = nullptr;
}

bool IsPlayerSensor(const platform::Collider* other) {
    return other && other->gameObject()->GetComponent<CharacterSensor>() != nullptr;
}

std::shared_ptr<BaseTask> Self(BaseTask* task) {
    // A task is owned by its mission's list; find the owner to share it.
    if (std::shared_ptr<Qwest> q = task->CurrentQwest.lock())
        for (const auto& t : q->TasksList)
            if (t.get() == task) return t;
    return nullptr;
}

}  // namespace

// ---- Points ----

void QwestPoint::OnTriggerEnter(platform::Collider* other) {
    if (!IsPlayerSensor(other)) return;
    std::shared_ptr<BaseTask> task = Task;  // kept alive while its mission moves on
    if (GameEventManager* hub = GameEventManager::Instance()) hub->Event.PointReachedEvent(transform()->position(), task.get());
    Task = nullptr;
    PoolManager::Instance()->ReturnToPool(gameObject());
}

// ---- Reach a point ----

void ReachPointTask::TaskStart() {
    BaseTask::TaskStart();
    GameEventManager* hub = GameEventManager::Instance();
    std::shared_ptr<BaseTask> self = Self(this);
    if (!hub || !self) return;
    if (QwestPoint* p = SetUpPoint(hub->QwestPointPrefab.get(), self, point, PointPosition)) {
        const float scale = AdditionalPointRadius + 1.0f;
        p->transform()->set_localScale(platform::Vector3(scale, scale, scale));
    }
}

void ReachPointTask::Finished() {
    ReturnPoint(point);
    BaseTask::Finished();
}

void ReachPointTask::PointReachedEvent(const platform::Vector3&, BaseTask* task) {
    if (task != this) return;
    point = nullptr;  // the point returned itself
    MoveTo(Next());
}

// ---- Teleport ----

void TeleportPlayerToPositionTask::TaskStart() {
    BaseTask::TaskStart();
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    if (interactions && interactions->TeleportPlayerToPosition(targetPosition, targetRotarion)) MoveTo(Next());
}

}  // namespace Game::GlobalComponent::Qwest
