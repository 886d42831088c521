/*
 * Carries out the travel tasks of a mission: reaching a point, teleporting, and stealing, driving
 * and leaving a vehicle. TaskStart places what a task needs in the world, triggers and vehicle
 * events report back through GameEventManager, and the task answers with MoveTo(Next()) on success
 * or MoveTo(Prev()) to fall back. Finished gives back the point or the search. A point and its
 * task refer to each other through Task, Target and the task's own slot, and the return to the
 * pool clears these links.
 */
#include "missions/TravelTasks.h"

#include "frontend/UIMarkManager.h"

#include "foundation/PoolManager.h"
#include "missions/GameEventManager.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "player/CharacterSensor.h"
#include "player/Player.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Routine.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSpecific.h"
#include "player/PlayerInteractionsManager.h"

namespace Game::GlobalComponent::Qwest {

// The text names are what stored missions refer to, so they have to match the data and not the C++
// members.
platform::TypeInfo& DescribeType(platform::TypeTag<ReachPointTask>) {
    return platform::TypeBuilder<ReachPointTask>("Game.GlobalComponent.Qwest.ReachPointTask")
        .Base<BaseTask>()
        .Field("PointPosition", &ReachPointTask::PointPosition)
        .Field("AdditionalPointRadius", &ReachPointTask::AdditionalPointRadius)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<StealAVehicleTask>) {
    return platform::TypeBuilder<StealAVehicleTask>("Game.GlobalComponent.Qwest.StealAVehicleTask")
        .Base<BaseTask>()
        .Field("SpecificVehicleName", &StealAVehicleTask::SpecificVehicleName)
        .Field("VehicleType", &StealAVehicleTask::VehicleType)
        .Field("countVisualMarks", &StealAVehicleTask::countVisualMarks)
        .Field("markVisualType", &StealAVehicleTask::markVisualType)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<DriveToPointTask>) {
    return platform::TypeBuilder<DriveToPointTask>("Game.GlobalComponent.Qwest.DriveToPointTask")
        .Base<BaseTask>()
        .Field("PointPosition", &DriveToPointTask::PointPosition)
        .Field("SpecificVehicleName", &DriveToPointTask::SpecificVehicleName)
        .Field("PointRadius", &DriveToPointTask::PointRadius)
        .Field("VehicleType", &DriveToPointTask::VehicleType)
        .Info();
}

// The base is BaseTask and not DriveToPointTask, so the fields both have in common are listed here
// again.
platform::TypeInfo& DescribeType(platform::TypeTag<LeaveACarAtPointTask>) {
    return platform::TypeBuilder<LeaveACarAtPointTask>("Game.GlobalComponent.Qwest.LeaveACarAtPointTask")
        .Base<BaseTask>()
        .Field("PointPosition", &LeaveACarAtPointTask::PointPosition)
        .Field("SpecificVehicleName", &LeaveACarAtPointTask::SpecificVehicleName)
        .Field("VehicleType", &LeaveACarAtPointTask::VehicleType)
        .Field("Range", &LeaveACarAtPointTask::Range)
        .Field("PointRadius", &LeaveACarAtPointTask::PointRadius)
        .Field("AtPointDialog", &LeaveACarAtPointTask::AtPointDialog)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<TeleportPlayerToPositionTask>) {
    // The spelling targetRotarion is part of the registered name.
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
    // Without a template the task goes on with no point, and the trigger that would complete it is
    // missing; the log line is the only sign.
    if (!prefab) {
        platform::Debug::LogError("GameEventManager: no mission point template");
        return nullptr;
    }
    PoolManager* pool = PoolManager::Instance();
    P* point = pool->GetFromPool(prefab);
    if (!point) return nullptr;
    // The callback holds the task weakly, so it does not prolong the task's life. The slot is a
    // member of the task, which is why it may be written only while the lock succeeds.
    std::weak_ptr<BaseTask> weakTask = task;
    platform::Ref<P> link(point);
    platform::Ref<P>* heldSlot = &held;
    // Runs when the point goes back by any route, whether the task returns it or the point returns
    // itself.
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

// Gives the point back if one is held and empties the slot, so a second call finds nothing to do.
// InstanceOrNull allows for a pool that is already gone.
template <class P>
void ReturnPoint(platform::Ref<P>& held) {
    if (P* p = held.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(p->gameObject());
    held = nullptr;
}

bool IsPlayerSensor(const platform::Collider* other) {
    return other && other->gameObject()->GetComponent<CharacterSensor>() != nullptr;
}

// Returns null when the mission is gone or does not list the task; the callers then place no
// point.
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
    // Colliders other than the player's sensor pass through without effect.
    if (!IsPlayerSensor(other)) return;
    std::shared_ptr<BaseTask> task = Task;  // kept alive while its mission moves on
    // The event goes out before the point is returned, while its position and its task are still
    // in place.
    if (GameEventManager* hub = GameEventManager::Instance()) hub->Event.PointReachedEvent(transform()->position(), task.get());
    Task = nullptr;
    // The point returns itself here, so a reached point is used up by the first touch.
    PoolManager::Instance()->ReturnToPool(gameObject());
}

// ---- Reach a point ----

void ReachPointTask::TaskStart() {
    BaseTask::TaskStart();
    GameEventManager* hub = GameEventManager::Instance();
    std::shared_ptr<BaseTask> self = Self(this);
    if (!hub || !self) return;
    if (QwestPoint* p = SetUpPoint(hub->QwestPointPrefab.get(), self, point, PointPosition)) {
        // An extra radius of 0 keeps the size at 1, and 2 makes the point three times as large in
        // each direction.
        const float scale = AdditionalPointRadius + 1.0f;
        p->transform()->set_localScale(platform::Vector3(scale, scale, scale));
    }
}

void ReachPointTask::Finished() {
    ReturnPoint(point);
    BaseTask::Finished();
}

void ReachPointTask::PointReachedEvent(const platform::Vector3&, BaseTask* task) {
    // The event carries the task of the point that was touched, so a task ignores the points of
    // others.
    if (task != this) return;
    // Emptied ahead of MoveTo, so that Finished has no point to return and OnTriggerEnter alone
    // gives it back.
    point = nullptr;  // the point returned itself
    MoveTo(Next());
}

// ---- Teleport ----

void TeleportPlayerToPositionTask::TaskStart() {
    BaseTask::TaskStart();
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    // The mission advances only when the teleport reports success. Otherwise the task stays
    // current, and nothing here tries again.
    if (interactions && interactions->TeleportPlayerToPosition(targetPosition, targetRotarion)) MoveTo(Next());
}


// ---- Vehicles ----

bool VehicleCondition::Meets(Game::Vehicle::DrivableVehicle* vehicle, Game::Vehicle::VehicleList model, ::VehicleType type) {
    // Model and type must both fit. None stands for any model and Any for any type, so the pair
    // accepts every vehicle except null.
    if (!vehicle) return false;
    if (model != Game::Vehicle::VehicleList::None) {
        const Game::Vehicle::VehicleSpecific* specific = vehicle->VehicleSpecificPrefab.get();
        // When a model is asked for, a vehicle without specific data does not fit.
        if (!specific || specific->Name != model) return false;
    }
    return type == ::VehicleType::Any || type == vehicle->GetVehicleType();
}

// Sets the trigger's radius itself, whereas ReachPointTask scales the whole point. A point without
// a sphere keeps its shape.
void QwestVehiclePoint::SetRadius(float radius) {
    if (auto* sphere = gameObject()->GetComponent<platform::SphereCollider>()) sphere->set_radius(radius);
}

void QwestVehiclePoint::OnTriggerEnter(platform::Collider* other) {
    if (!other || !other->gameObject()->GetComponent<CharacterSource>()) return;
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    // Entering on foot does nothing; the player has to be driving at the moment of contact.
    if (!interactions || !interactions->IsDrivingAVehicle()) return;
    std::shared_ptr<BaseTask> task = Task;
    // The point stays in place after the event. The task decides whether to return it, so arriving
    // in the wrong vehicle leaves the point there for another attempt.
    if (GameEventManager* hub = GameEventManager::Instance())
        hub->Event.PointReachedByVehicleEvent(transform()->position(), task.get(), interactions->LastDrivableVehicle.get());
}

namespace {
bool PlayerDrives() {
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    return interactions && interactions->IsDrivingAVehicle();
}

// Places the point through SetUpPoint, then sizes its trigger. The result is null if the hub, the
// owning mission or the template is missing.
QwestVehiclePoint* SetUpVehiclePoint(BaseTask* task, platform::Ref<QwestVehiclePoint>& held, const platform::Vector3& at, float radius) {
    GameEventManager* hub = GameEventManager::Instance();
    std::shared_ptr<BaseTask> self = Self(task);
    if (!hub || !self) return nullptr;
    QwestVehiclePoint* p = SetUpPoint(hub->QwestVehiclePointPrefab.get(), self, held, at);
    if (p) p->SetRadius(radius);
    return p;
}

// Once the player is out of the vehicle's hierarchy, the vehicle goes back to its pool (or away).
platform::Routine RemoveVehicle(platform::Ref<Game::Vehicle::DrivableVehicle> vehicle) {
    // Both objects are looked up anew on every pass, because either can disappear while the
    // routine waits. The wait ends then too.
    for (;;) {
        Player* player = PlayerInteractionsManager::Player();
        Game::Vehicle::DrivableVehicle* v = vehicle.get();
        if (!player || !v || !player->transform()->IsChildOf(v->transform())) break;
        co_await nullptr;
    }
    Player* player = PlayerInteractionsManager::Player();
    // A player who is a transformer keeps the vehicle. With no player at all the vehicle is still
    // removed.
    if (Game::Vehicle::DrivableVehicle* v = vehicle.get(); v && !(player && player->IsTransformer)) {
        PoolManager* pool = PoolManager::InstanceOrNull();
        // Destroying is the fallback for when there is no pool or the pool does not take the
        // vehicle.
        if (!pool || !pool->ReturnToPool(v->gameObject())) platform::Object::Destroy(v->gameObject());
    }
    co_await nullptr;
}
}  // namespace

void StealAVehicleTask::TaskStart() {
    // The target search marks the nearest fitting vehicles on screen; it lives as long as the task.
    searchGo = platform::GameObject::Create("SearchProcessing_StealAVehicleTask");
    auto search = std::make_shared<SearchProcess<Game::Vehicle::DrivableVehicle>>();
    search->countMarks = countVisualMarks;
    search->markType = markVisualType;
    // Copied into locals so that the condition captures values and does not depend on the task
    // staying alive.
    const Game::Vehicle::VehicleList model = SpecificVehicleName;
    const ::VehicleType kind = VehicleType;
    search->Condition = [model, kind](Game::Vehicle::DrivableVehicle* v) { return VehicleCondition::Meets(v, model, kind); };
    auto* processing = searchGo->AddComponent<SearchProcessing>();
    processing->process = search;
    // Called once the process is assigned, so Init has the search to work with.
    processing->Init();
    BaseTask::TaskStart();
}

void StealAVehicleTask::Finished() {
    // Destroying the object ends the search along with the task; the slot is then cleared, so a
    // repeated call does nothing.
    if (platform::GameObject* go = searchGo.get()) platform::Object::Destroy(go);
    searchGo = nullptr;
    BaseTask::Finished();
}

void StealAVehicleTask::GetIntoVehicleEvent(Game::Vehicle::DrivableVehicle* vehicle) {
    // Uses the same condition as the search, so the vehicles that are marked are the ones that
    // complete the task.
    if (VehicleCondition::Meets(vehicle, SpecificVehicleName, VehicleType)) MoveTo(Next());
}

void DriveToPointTask::TaskStart() {
    // Checked before the base start: a player on foot is sent to the previous task without this
    // one being started or a point placed.
    if (!PlayerDrives()) {
        MoveTo(Prev());
        return;
    }
    BaseTask::TaskStart();
    SetUpVehiclePoint(this, point, PointPosition, PointRadius);
}

void DriveToPointTask::Finished() {
    ReturnPoint(point);
    BaseTask::Finished();
}

void DriveToPointTask::PointReachedByVehicleEvent(const platform::Vector3&, BaseTask* task, Game::Vehicle::DrivableVehicle* vehicle) {
    // The point must be this task's own and the vehicle must fit; otherwise the point remains and
    // the task waits.
    if (task != this || !VehicleCondition::Meets(vehicle, SpecificVehicleName, VehicleType)) return;
    // Returned before moving on. The slot is empty afterwards, so the ReturnPoint in Finished does
    // nothing.
    ReturnPoint(point);
    MoveTo(Next());
}

// Getting out of any vehicle before the point is reached sends the mission one task back, and so
// does the player's death.
void DriveToPointTask::GetOutVehicleEvent(Game::Vehicle::DrivableVehicle*) { MoveTo(Prev()); }

void DriveToPointTask::PlayerDeadEvent(SuicideAchievment::DethType) { MoveTo(Prev()); }

void LeaveACarAtPointTask::TaskStart() {
    // The base start comes first here, so it runs even when the player is on foot and the task
    // falls back at once.
    BaseTask::TaskStart();
    if (!PlayerDrives()) {
        MoveTo(Prev());
        return;
    }
    SetUpVehiclePoint(this, point, PointPosition, PointRadius);
}

void LeaveACarAtPointTask::Finished() {
    ReturnPoint(point);
    BaseTask::Finished();
}

void LeaveACarAtPointTask::PointReachedByVehicleEvent(const platform::Vector3&, BaseTask* task, Game::Vehicle::DrivableVehicle* vehicle) {
    // Arriving does not complete the task. It only opens the dialog; the decision is made when the
    // player gets out.
    if (task != this || !vehicle) return;
    const Game::Vehicle::VehicleSpecific* specific = vehicle->VehicleSpecificPrefab.get();
    if (SpecificVehicleName == Game::Vehicle::VehicleList::None || (specific && specific->Name == SpecificVehicleName))
        StartDialog(AtPointDialog);
}

void LeaveACarAtPointTask::GetOutVehicleEvent(Game::Vehicle::DrivableVehicle* vehicle) {
    platform::Rigidbody* body = vehicle ? vehicle->MainRigidbody() : nullptr;
    // The body's position is preferred and the transform is used when there is no body. The zero
    // vector is only a filler for a null vehicle, which the next condition rejects.
    const platform::Vector3 at = body ? body->position() : vehicle ? vehicle->transform()->position() : platform::Vector3();
    // The distance must be strictly below Range: with a Range of 5, a car left at 4.9 counts and
    // one at exactly 5 does not. PointRadius only sizes the trigger.
    if (vehicle && (at - PointPosition).magnitude() < Range && VehicleCondition::Meets(vehicle, SpecificVehicleName, VehicleType)) {
        // The routine runs on the interactions manager and not on the task, so it can go on
        // waiting for the player to leave the vehicle after the mission has moved on.
        if (PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance())
            interactions->StartRoutine(RemoveVehicle(platform::Ref<Game::Vehicle::DrivableVehicle>(vehicle)));
        MoveTo(Next());
        return;
    }
    // Left too far away, or the wrong vehicle: the mission goes back one task.
    MoveTo(Prev());
}

void LeaveACarAtPointTask::PlayerDeadEvent(SuicideAchievment::DethType) { MoveTo(Prev()); }

}  // namespace Game::GlobalComponent::Qwest
