/*
 * Decides and steers for one fighting NPC on two clocks. On the physics step a periodic SlowUpdate
 * picks a target from the three target lists and sets the attack, movement, speed and action
 * state; each frame Update turns these into an attack state, and Movement passes the resulting
 * request to the animation controller. NPCSensor feeds the lists, from engine trigger messages or
 * from its own periodic look, and the collision triggers raise blocked flags that Movement uses
 * and clears. Init ties the controller to an NPC, and DeInit must undo all of it because
 * controllers are pooled. A decision can itself hand the NPC to another controller, so IsInited is
 * checked again after such a call.
 */
#include "npc/SmartHumanoidController.h"

#include <algorithm>
#include <cmath>

#include "foundation/GameManager.h"
#include "foundation/SectorManager.h"
#include "missions/PickUpManager.h"
#include "npc/BaseStatusNPC.h"
#include "npc/DriverStatus.h"
#include "npc/FactionsManager.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollStatus.h"
#include "platform/core/Log.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/PlayerManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/RangedWeapon.h"

using platform::Vector2;
using platform::Vector3;
using Game::Factions::FactionsManager;

namespace {
using List = std::vector<platform::Ref<HitEntity>>;
bool Contains(const List& list, const HitEntity* e) {
    return std::any_of(list.begin(), list.end(), [e](const platform::Ref<HitEntity>& r) { return r.get() == e; });
}
// Also sweeps out references whose entity is gone, so each removal tidies the list.
void Remove(List& list, const HitEntity* e) {
    std::erase_if(list, [e](const platform::Ref<HitEntity>& r) { return !r || r.get() == e; });
}
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }
Vector3 FlatNormal(const Vector3& v) {
    const Vector3 f = Flat(v);
    // A direction shorter than 0.00001, as to a target straight above, becomes zero instead of
    // being blown up from rounding noise.
    return f.sqrMagnitude() > 1e-10f ? f.normalized() : Vector3::zero();
}
Relations RelationsOf(Faction own, const HitEntity* target) {
    FactionsManager* f = FactionsManager::InstanceOrNull();
    // Without a factions manager everyone is Neutral: such a target can enter the lists, but
    // ChooseTarget's sight filter then passes it only for a maniac.
    return f ? f->GetRelations(own, target->Faction) : Relations::Neutral;
}
// Callers build a line only when it is logged: the decisions run for every person every period.
void Debug(bool on, std::string_view line) {
    if (on) platform::Debug::Log(line);
}
}  // namespace

platform::TypeInfo& DescribeType(platform::TypeTag<SmartHumanoidCollisionTrigger::HumanoidSensorType>) {
    using T = SmartHumanoidCollisionTrigger::HumanoidSensorType;
    return platform::TypeBuilder<T>("Game.Enemy.SmartHumanoidCollisionTrigger+HumanoidSensorType")
        .Value("Front", T::Front)
        .Value("Right", T::Right)
        .Value("Left", T::Left)
        .Info();
}

SmartHumanoidController::SmartHumanoidController() : slowUpdateProc([this] { SlowUpdate(); }, SlowUpdatePeriod) { ReserveTargetLists(); }

// Made with the copy, so a crowd's first fights in play find their lists' room ready. What the sight
// sensor sees of a crowd is as many as one look takes in.
void SmartHumanoidController::ReserveTargetLists() {
    personalTargets.reserve(kTargetsKept);
    personalTargetsToAttack.reserve(kTargetsKept);
    constexpr size_t kSeen = NPCSensor::MaxSeen;
    for (auto* list : {&targetInSightSensor, &secondaryTargetInSightSensor}) list->reserve(kSeen);
    for (auto* list : {&targetsToAttack, &secondaryTargetsToAttack}) list->reserve(kSeen);
}

// A copy gets a tick of its own and none of the original's run-time state.
SmartHumanoidController::SmartHumanoidController(const SmartHumanoidController& o)
    : BaseControllerNPC(o),
      DebugLog(o.DebugLog),
      NPCActionType(o.NPCActionType),
      WalkSpeed(o.WalkSpeed),
      RunSpeed(o.RunSpeed),
      SprintDurationTime(o.SprintDurationTime),
      RangeAttackDistance(o.RangeAttackDistance),
      MeleeWeaponDistance(o.MeleeWeaponDistance),
      MeleeAttackDistance(o.MeleeAttackDistance),
      IsManiac(o.IsManiac),
      VehiclesAsTargets(o.VehiclesAsTargets),
      AnimationController(o.AnimationController),
      WeaponController(o.WeaponController),
      AutoAimTrigger(o.AutoAimTrigger),
      NavMeshAgent(o.NavMeshAgent),
      maniacOfTemplate(o.IsManiac),
      slowUpdateProc([this] { SlowUpdate(); }, SlowUpdatePeriod) {
    ReserveTargetLists();
}

Faction SmartHumanoidController::OwnFaction() const {
    BaseStatusNPC* status = currentStatus.get();
    // Falls back to the NPC's own status link while currentStatus is not set; with neither, the
    // NPC belongs to no faction.
    if (!status)
        if (BaseNPC* npc = CurrentControlledNpc.get()) status = npc->StatusNpc.get();
    return status ? status->Faction : Faction::NoneFaction;
}

// ---- attachment ----

void SmartHumanoidController::Init(BaseNPC* npc) {
    BaseControllerNPC::Init(npc);
    if (!npc) return;
    // An NPC's own links, where present, override the action type and sprint time.
    if (SpecificNPCLinks* links = npc->SpecificNpcLinks.get()) {
        NPCActionType = links->SmartActionType;
        SprintDurationTime = links->SmartSprintTime;
    }
    currentStatus = npc->StatusNpc.get();
    if (BaseStatusNPC* status = currentStatus.get()) {
        // DeInit removes these handlers by binding the same object and method again, so a handler
        // added here needs its counterpart there.
        status->OnHitEvent.AddUnique(HitEntity::HealthChagedEvent::Handler::Bind(this, &SmartHumanoidController::AggroOnHitEvent));
        status->DiedEvent.AddUnique(HitEntity::AliveStateChagedEvent::Handler::Bind(this, &SmartHumanoidController::DropGunOnDeath));
    }
    rootTransform = npc->transform();
    transform()->set_localPosition(Vector3::zero());
    transform()->set_localRotation(platform::Quaternion::identity());
    if (SmartHumanoidAnimationController* a = AnimationController.get()) a->Init(npc);
    if (SmartHumanoidWeaponController* w = WeaponController.get()) w->Init(npc);
    // Melee reach holds until a ranged weapon is found in hand by SwitchOnComfortWeapon or
    // UpdateEnemyState.
    attackDistance = MeleeAttackDistance;
    SwitchOnComfortWeapon(RangeAttackDistance);
    if (AutoAimTrigger) AutoAimTrigger->set_enabled(true);
    if (NavMeshAgent) NavMeshAgent->set_enabled(true);
    // The gun's own NPC firing distance replaces the configured one. If several ranged weapons are
    // carried, the last in the list decides.
    if (SmartHumanoidWeaponController* w = WeaponController.get())
        for (const auto& weapon : w->Weapons)
            if (auto* ranged = dynamic_cast<RangedWeapon*>(weapon.get()); ranged && ranged->Archetype == WeaponArchetype::Ranged)
                RangeAttackDistance = ranged->RangedFireDistanceNPC;
    // Kept for TargetInSightLine, which takes these layers out of its mask for vehicles and
    // ragdolls.
    bigDynamicLM = platform::LayerNames::GetMask({"BigDynamic"});
    smallDynamicLM = platform::LayerNames::GetMask({"SmallDynamic"});
    // A pedestrian's ride pose is undone.
    platform::GameObject* model = npc->RootModel ? npc->RootModel.get() : npc->gameObject();
    if (auto* capsule = model->GetComponent<platform::CapsuleCollider>()) capsule->set_center(Vector3(0.0f, 0.85f, 0.0f));
    if (model != npc->gameObject()) model->transform()->set_localRotation(platform::Quaternion::identity());
    currentActionState = ActionState::None;
    enemyTarget = nullptr;
    // A reused controller must not start with the speed of the NPC it served before.
    smoothedSpeed = 0.0f;
    moveSpeed = RunSpeed;
    velocityFilter.Restart(10, 1.0f);
}

void SmartHumanoidController::DeInit() {
    BaseStatusNPC* status = currentStatus.get();
    if (!status)
        if (BaseNPC* npc = CurrentControlledNpc.get()) status = npc->StatusNpc.get();
    // Only InitBackToDummyLogic adds this second hit handler, so it is removed only when that has
    // run.
    if (changeOnDummy) {
        if (status)
            status->OnHitEvent.Remove(HitEntity::HealthChagedEvent::Handler::Bind(this, &SmartHumanoidController::ResetSearchTimerOnHit));
        BackToTargetSearching = 0.0f;
        changeOnDummy = false;
    }
    if (status) {
        status->OnHitEvent.Remove(HitEntity::HealthChagedEvent::Handler::Bind(this, &SmartHumanoidController::AggroOnHitEvent));
        status->DiedEvent.Remove(HitEntity::AliveStateChagedEvent::Handler::Bind(this, &SmartHumanoidController::DropGunOnDeath));
    }
    previousAim = smoothAim = false;
    // A guard's pooled copy must not make a maniac of the next one it serves: that one would fight
    // every neutral it sees, the hero among them, and never hand back.
    IsManiac = maniacOfTemplate;
    currentStatus = nullptr;
    rootTransform = nullptr;
    stashedMoveVector = Vector3::zero();
    evadeTimer = 0.0f;
    // Every list, the filtered copies too: a pooled controller must come back with no old targets.
    personalTargets.clear();
    targetInSightSensor.clear();
    secondaryTargetInSightSensor.clear();
    personalTargetsToAttack.clear();
    targetsToAttack.clear();
    secondaryTargetsToAttack.clear();
    enemyTarget = nullptr;
    attackEnemy = moveToDestination = false;
    currentActionState = ActionState::None;
    if (SmartHumanoidAnimationController* a = AnimationController.get()) a->DeInit();
    if (SmartHumanoidWeaponController* w = WeaponController.get()) w->DeInit();
    if (AutoAimTrigger) AutoAimTrigger->set_enabled(false);
    if (platform::NavigationAgent* agent = NavMeshAgent.get()) {
        agent->ClearPath();
        agent->set_enabled(false);
    }
    // Movement trusts hasPath, so it is dropped together with the agent's path.
    hasPath = false;
    BaseControllerNPC::DeInit();
}

// Arms the return to the quiet controller: from now on SlowUpdate may call SearchForTarget, and
// each hit taken restarts its timer. A second call does nothing, so it cannot restart a count
// already running.
void SmartHumanoidController::InitBackToDummyLogic() {
    if (!IsInited() || changeOnDummy) return;
    changeOnDummy = true;
    ResetSearchTimer();
    if (BaseStatusNPC* status = currentStatus.get())
        status->OnHitEvent.AddUnique(HitEntity::HealthChagedEvent::Handler::Bind(this, &SmartHumanoidController::ResetSearchTimerOnHit));
}

// The flags only go up here; several sensors may report between two frames, and Movement lowers
// them all after use.
void SmartHumanoidController::UpdateSensorInfo(int sensorType) {
    switch (static_cast<SmartHumanoidCollisionTrigger::HumanoidSensorType>(sensorType)) {
        case SmartHumanoidCollisionTrigger::HumanoidSensorType::Left: leftBlocked = true; break;
        case SmartHumanoidCollisionTrigger::HumanoidSensorType::Right: rightBlocked = true; break;
        case SmartHumanoidCollisionTrigger::HumanoidSensorType::Front: frontBlocked = true; break;
    }
}

// ---- target lists ----

void SmartHumanoidController::AddTarget(HitEntity* target, bool toSecondary) {
    BaseNPC* npc = CurrentControlledNpc.get();
    if (!IsInited() || !npc || !target) return;
    // Neutrals are let in on purpose: ChooseTarget decides later whether they may be attacked,
    // since IsManiac can change in between.
    if (RelationsOf(OwnFaction(), target) == Relations::Friendly) return;
    // The NPC itself and whatever hangs under its transform are never targets.
    if (target == npc->StatusNpc.get() || target->transform()->IsChildOf(npc->transform())) return;
    List& list = toSecondary ? secondaryTargetInSightSensor : targetInSightSensor;
    if (!Contains(list, target)) list.emplace_back(target);
}

// The target goes into the sight list as well as the personal one. Leaving the sensor clears only
// the sight lists, so the grudge stays until ChooseTarget drops the target as dead or inactive.
void SmartHumanoidController::AddPersonalTarget(HitEntity* target) {
    if (!IsInited() || !target) return;
    if (RelationsOf(OwnFaction(), target) == Relations::Friendly) return;
    if (!Contains(personalTargets, target)) personalTargets.emplace_back(target);
    AddTarget(target, false);
}

void SmartHumanoidController::RemoveTarget(HitEntity* target, bool fromSightLine) {
    if (!IsInited()) return;
    if (fromSightLine) {
        PlayerManager* pm = PlayerManager::Instance();
        // The player on foot is not forgotten for merely leaving the sensor.
        if (pm && target && pm->Player && target == static_cast<HitEntity*>(pm->Player.get())) return;
    }
    // A fleeing NPC keeps its primary sightings, because RunOut needs an enemy to run away from
    // even once it has gained distance.
    if (currentActionState != ActionState::RunOut) Remove(targetInSightSensor, target);
    Remove(secondaryTargetInSightSensor, target);
}

// Unlike RemoveTarget it makes no exception for the player or for flight, and it clears the
// personal list too.
void SmartHumanoidController::RemoveEverywhere(const HitEntity* target) {
    Remove(personalTargets, target);
    Remove(targetInSightSensor, target);
    Remove(secondaryTargetInSightSensor, target);
}

bool SmartHumanoidController::HasPersonalTarget(const HitEntity* t) const { return Contains(personalTargets, t); }
bool SmartHumanoidController::HasTarget(const HitEntity* t) const { return Contains(targetInSightSensor, t); }
bool SmartHumanoidController::HasSecondaryTarget(const HitEntity* t) const { return Contains(secondaryTargetInSightSensor, t); }

// ---- the choice ----

float SmartHumanoidController::DistanceTo(HitEntity* e) const {
    // The result is the squared distance: a target 5 units away gives 25. Callers compare it with
    // squared reaches or take the root.
    const Vector3 from = rootTransform ? rootTransform->position() : transform()->position();
    Vector3 at = e->transform()->position();
    // Measured to the near side of the collider's bounds, so a long vehicle counts as close when
    // its bumper is, not its middle.
    if (auto* c = dynamic_cast<platform::Collider*>(e->MainCollider.get()); c && c->enabled()) at = c->ClosestPointOnBounds(from);
    return (at - from).sqrMagnitude();
}

// The player can stand in the lists in several forms: himself on foot, the driver status while he
// drives, or a ragdoll status while he is knocked down.
bool SmartHumanoidController::IsPlayerEntity(const HitEntity* e) const {
    PlayerManager* pm = PlayerManager::Instance();
    if (!pm || !e) return false;
    if (pm->Player && e == static_cast<const HitEntity*>(pm->Player.get())) return true;
    if (auto* driver = dynamic_cast<const DriverStatus*>(e); driver && driver->IsPlayer()) return true;
    if (const auto* ragdoll = dynamic_cast<const RagdollStatus*>(e)) {
        if (platform::GameObject* own = pm->PlayerRagdoll.get(); own && e->transform()->IsChildOf(own->transform())) return true;
        // Once the player is up its status is back in the pool, off his ragdoll, and still stands
        // for him until the pool arms it for someone else.
        if (const RagdollWakeUper* wake = ragdoll->wakeUper.get(); wake && wake->IsPlayer()) return true;
    }
    return false;
}

HitEntity* SmartHumanoidController::ChooseTarget(float& outRange) {
    outRange = 0.0f;
    if (personalTargets.empty() && targetInSightSensor.empty() && secondaryTargetInSightSensor.empty()) {
        Debug(DebugLog, "Вокруг ни души");
        return nullptr;
    }
    const Faction own = OwnFaction();
    PlayerManager* pm = PlayerManager::Instance();
    auto playerTarget = [pm]() -> HitEntity* { return pm ? pm->PlayerAsTarget() : nullptr; };
    HitEntity* best = nullptr;
    float bestRange = 0.0f;
    // One pass over a filtered copy: dead and gone candidates leave every list, inactive ones too
    // (the player brings in what enemies aim at now), the rest compete by distance.
    auto pass = [&](std::vector<HitEntity*>& candidates, const List& source, auto filter, auto onInactivePlayer) {
        // Works on a plain copy because RemoveEverywhere erases from the source list during the
        // loop.
        candidates.clear();
        for (const auto& r : source)
            if (r && filter(r.get())) candidates.push_back(r.get());
        for (HitEntity* c : candidates) {
            if (!platform::IsAlive(c) || c->IsDead()) {
                RemoveEverywhere(c);
                continue;
            }
            if (!c->isActiveAndEnabled()) {
                const bool player = IsPlayerEntity(c);
                if (player) onInactivePlayer();
                // While he is getting in or out of a vehicle the player may be inactive for a
                // moment; he keeps his place in the lists.
                const bool keep = pm && pm->Player && c == static_cast<HitEntity*>(pm->Player.get()) && pm->IsGettingInOrOut();
                if (!keep) RemoveEverywhere(c);
            }
            const float range = DistanceTo(c);
            if (!best || range < bestRange) {
                best = c;
                bestRange = range;
            }
        }
    };
    auto notFriendly = [own](HitEntity* e) { return RelationsOf(own, e) != Relations::Friendly; };
    // A merely seen target has to be Hostile; a maniac also takes Neutral ones.
    auto sightFilter = [own, this](HitEntity* e) {
        const Relations r = RelationsOf(own, e);
        return IsManiac ? r != Relations::Friendly : r == Relations::Hostile;
    };
    // The passes run in falling priority and a later one starts only if nothing was chosen, so a
    // personal target 30 units away beats a sighted one at 5. Personal targets need only be not
    // friendly, so a neutral can be among them.
    pass(personalTargetsToAttack, personalTargets, notFriendly, [&] { AddPersonalTarget(playerTarget()); });
    if (!best)
        pass(targetsToAttack, targetInSightSensor, sightFilter, [&] { AddTarget(playerTarget(), false); });
    if (!best) pass(secondaryTargetsToAttack, secondaryTargetInSightSensor, sightFilter, [&] { AddTarget(playerTarget(), true); });
    // The crew of an armoured vehicle: the vehicle is attacked.
    if (auto* driver = dynamic_cast<DriverStatus*>(best); driver && driver->InArmoredVehicle())
        if (auto* vehicle = driver->GetComponentInParent<DrivableVehicle>())
            if (HitEntity* status = vehicle->GetVehicleStatus()) best = status;
    if (DebugLog) Debug(true, best ? "Выбрал целью " + best->gameObject()->name() : std::string("Не нашел подходящей цели"));
    // Still the squared distance to the entity chosen by the passes, even if the crew's vehicle
    // has taken its place.
    outRange = bestRange;
    return best;
}

// ---- the decision ----

void SmartHumanoidController::FixedUpdate() {
    if (IsInited()) slowUpdateProc.ProceedOnFixedUpdate();
}

void SmartHumanoidController::SlowUpdate() {
    if (!IsInited() || !rootTransform) return;
    float range = 0.0f;
    enemyTarget = ChooseTarget(range);
    rangeToNearestTarget = range;
    // Both flags start false at each decision, so a branch that does not ask for an attack or a
    // move stops it.
    attackEnemy = false;
    moveToDestination = false;
    if (HitEntity* target = enemyTarget.get()) {
        // Refilled on each decision with a target; the idle countdown below starts from here once
        // the last one is gone.
        BackToTargetSearching = BackToTargetSearchingTime;
        BaseStatusNPC* status = currentStatus.get();
        switch (NPCActionType) {
            case ActionType::Agressive: UpdateEnemyState(range); break;
            case ActionType::Neutral:
                // A neutral fights only above 30 percent health: with a maximum of 100 it fights
                // at 31 and runs at 30. Without a status it runs too.
                if (status && status->Health.Current > status->Health.Max * 0.3f) UpdateEnemyState(range);
                else RunAwayFromTarget(target);
                break;
            case ActionType::Coward: RunAwayFromTarget(target); break;
        }
        return;
    }
    // First the grace time runs out, then the search begins, and the search only if
    // InitBackToDummyLogic has armed it.
    if (changeOnDummy && BackToTargetSearching <= 0.0f) {
        SearchForTarget();
        // The search may have detached the controller, and DeInit has then already reset the state
        // used below.
        if (!IsInited()) return;
    } else if (BackToTargetSearching > 0.0f) {
        // By the physics step, not the period: the grace lasts 25 decisions at a 0.02 s step.
        BackToTargetSearching -= platform::Time::fixedDeltaTime();
    }
    // Only a fight leaves a last known place to check; other states simply end.
    if (currentActionState == ActionState::Enemy) LostTarget();
    else currentActionState = ActionState::None;
}

bool SmartHumanoidController::FollowPathTo(const Vector3& point) {
    platform::NavigationAgent* agent = NavMeshAgent.get();
    hasPath = agent && agent->isActiveAndEnabled() && agent->SetDestination(point);
    // Movement stops the agent while the NPC stands, so a new route has to set it going again.
    if (hasPath && agent->stopped()) agent->Resume();
    return hasPath;
}

void SmartHumanoidController::UpdateEnemyState(float minRange) {
    HitEntity* target = enemyTarget.get();
    // enemyTargetPosition becomes the ground point below the target, since the route has to end
    // where the NPC can walk. LostTarget later goes to this same point.
    const Vector3 targetPos = target->transform()->position();
    PlayerManager* pm = PlayerManager::Instance();
    const int obstacles = pm && pm->AnimationController ? pm->AnimationController->ObstaclesLayerMask : platform::Physics::DefaultRaycastLayers;
    platform::RaycastHit hit;
    // Nothing under the target: its own position stands for the ground (never the world's origin).
    enemyTargetPosition = platform::Physics::Raycast(targetPos + Vector3::up() * 0.01f, Vector3::down(), hit, platform::Maths::Infinity, obstacles)
                              ? hit.point()
                              : targetPos;
    // Squared height above the ground, so FlyingCheckHigh is compared with a square as well.
    const float h2 = (targetPos - enemyTargetPosition).sqrMagnitude();
    const bool flying = h2 >= FlyingCheckHigh;
    if (WeaponController && WeaponController->CurrentArchetype() == WeaponArchetype::Ranged && WeaponController->CurrentWeapon())
        attackDistance = flying ? RangeAttackDistance * AirAttackDistanceCounter : RangeAttackDistance;
    // A flying target higher than the weapon reaches is not followed, since even standing right
    // below it would bring no shot.
    if (FollowPathTo(enemyTargetPosition) && !(flying && h2 > attackDistance * attackDistance)) {
        moveToDestination = true;
        moveSpeed = RunSpeed;
    }
    // minRange is squared while the weapon choice works in plain units: 49 becomes 7.
    SwitchOnComfortWeapon(std::sqrt(minRange));
    BaseNPC* npc = CurrentControlledNpc.get();
    if (minRange < attackDistance * attackDistance && TargetInSightLine(target)) {
        platform::NavigationAgent* agent = NavMeshAgent.get();
        // The next steering point lying at the destination means no corner is left on the way.
        // With corners still ahead the NPC keeps walking instead of attacking, unless the target
        // flies or there is no path.
        const bool straight = agent && hasPath && (agent->steeringTarget() - agent->destination()).sqrMagnitude() < TargetCornersError;
        attackEnemy = straight || flying || !hasPath;
        // It stops only 2 units inside its reach. With a reach of 10 it attacks while walking
        // between 10 and 8 and stands below 8, so a small step back by the target does not start
        // the chase again.
        const float follow = attackDistance - 2.0f;
        if (minRange < follow * follow && attackEnemy) moveToDestination = false;
        if (npc) npc->TryTalk(TalkingObject::PhraseType::Attack);
    } else if (npc) {
        npc->TryTalk(TalkingObject::PhraseType::Alarm);
    }
    currentActionState = ActionState::Enemy;
}

void SmartHumanoidController::RunAwayFromTarget(HitEntity* target) {
    if (currentActionState != ActionState::RunOut) {
        // Taken only on entering flight, so the sprint lasts SprintDurationTime once and does not
        // restart at each decision.
        startRunTime = platform::Time::time();
        if (BaseNPC* npc = CurrentControlledNpc.get()) npc->TryTalk(TalkingObject::PhraseType::RunOut);
    }
    SectorManager* sectors = SectorManager::InstanceOrNull();
    // Without a sector manager everywhere counts as active.
    if (!sectors || sectors->IsInActiveSector(rootTransform->position())) {
        previousAim = smoothAim = false;
        moveToDestination = true;
        moveSpeed = platform::Time::time() - startRunTime < SprintDurationTime ? RunSpeed * RunOutSpeedCounter : RunSpeed;
        currentActionState = ActionState::RunOut;
        return;
    }
    // Outside the active sector no step is requested: moveToDestination keeps the false that
    // SlowUpdate gave it.
    RemoveTarget(target, false);
    IsManiac = false;
    moveSpeed = WalkSpeed;
}

void SmartHumanoidController::LostTarget() {
    // Heads for the last known ground point at a run until within 1 unit of it, then lets the
    // fight end. The route is requested anew at each decision.
    if ((rootTransform->position() - enemyTargetPosition).sqrMagnitude() > 1.0f) {
        moveToDestination = FollowPathTo(enemyTargetPosition);
        moveSpeed = RunSpeed;
        return;
    }
    currentActionState = ActionState::None;
}

void SmartHumanoidController::SearchForTarget() {
    const float now = platform::Time::time();
    // Zero means the timer is not running; the first call starts it, and the hand-over below sets
    // it back.
    if (SearchingStartTime == 0.0f) SearchingStartTime = now;
    if (now - SearchingStartTime >= BackToDummyTime) {
        SearchingStartTime = 0.0f;
        if (BaseNPC* npc = CurrentControlledNpc.get()) {
            // Detaches this controller.
            npc->ChangeController(npc->QuietControllerType);
            return;
        }
    }
    if (!IsInited() || !rootTransform) return;
    // Until the time is up the NPC wanders: each decision picks a point up to 1 unit away on
    // either axis.
    const Vector3 p = rootTransform->position() + Vector3(platform::Random::Range(-1.0f, 1.0f), 0.0f, platform::Random::Range(-1.0f, 1.0f));
    moveToDestination = FollowPathTo(p);
    moveSpeed = WalkSpeed;
}

// Takes plain distance, not squared. Between MeleeWeaponDistance and RangeAttackDistance the gun
// is drawn, closer in the melee weapon; beyond gun range or exactly on a limit the present weapon
// stays.
void SmartHumanoidController::SwitchOnComfortWeapon(float distance) {
    SmartHumanoidWeaponController* w = WeaponController.get();
    if (!w) return;
    const bool ranged = w->CurrentWeapon() && w->CurrentArchetype() == WeaponArchetype::Ranged;
    const bool melee = w->CurrentWeapon() && w->CurrentArchetype() == WeaponArchetype::Melee;
    if (distance < RangeAttackDistance && distance > MeleeWeaponDistance && !ranged) {
        // The reach changes only if the weapon could be activated, so an NPC without a gun keeps
        // its melee distance.
        if (w->ActivateWeaponByType(WeaponArchetype::Ranged)) attackDistance = RangeAttackDistance;
    } else if (distance < MeleeWeaponDistance && !melee) {
        if (w->ActivateWeaponByType(WeaponArchetype::Melee)) {
            // Ends the held aim too; otherwise Update would keep the NPC aiming for AimDelay after
            // the switch.
            previousAim = smoothAim = false;
            attackDistance = MeleeAttackDistance;
        }
    }
}

bool SmartHumanoidController::TargetInSightLine(HitEntity* target) const {
    if (!target || !rootTransform) return false;
    int mask = AnimationController ? AnimationController->GroundLayerMask : platform::Physics::DefaultRaycastLayers;
    // The target's own vehicle or ragdoll parts would end the line before it arrives, so their
    // layer is ignored. Other objects on that layer then do not block the view either.
    if (dynamic_cast<Game::Vehicle::VehicleStatus*>(target) || dynamic_cast<DriverStatus*>(target)) mask &= ~bigDynamicLM;
    if (dynamic_cast<RagdollDamageReciever*>(target)) mask &= ~smallDynamicLM;
    const BaseStatusNPC* own = currentStatus.get();
    // Both ends are lifted by the shooting offsets, so the line runs at firing height and not
    // along the ground between the two roots.
    const Vector3 from = rootTransform->position() + (own ? own->NPCShootVectorOffset() : Vector3::up() * TargetHeightOffset);
    const Vector3 to = target->transform()->position() + target->NPCShootVectorOffset();
    return !platform::Physics::Linecast(from, to, mask);
}

// Runs from DiedEvent and leaves the pickup one unit to the left of the body. In a transformers
// game only transformers leave energy and nobody leaves bullets; otherwise only an NPC holding a
// ranged weapon leaves ammunition, of that weapon's type.
void SmartHumanoidController::DropGunOnDeath() {
    const bool transformersGame = Game::Managers::GameManager::Instance() && Game::Managers::GameManager::Instance()->IsTransformersGame;
    if (!rootTransform) return;
    const BaseStatusNPC* own = currentStatus.get();
    if (transformersGame) {
        if (own && own->isTransformer)
            if (PickUpManager* pickups = PickUpManager::Instance()) pickups->GenerateEnergyOnPoint(rootTransform->position() - rootTransform->right());
        return;
    }
    if (!WeaponController) return;
    auto* ranged = dynamic_cast<RangedWeapon*>(WeaponController->CurrentWeapon());
    if (!ranged) return;
    if (PickUpManager* pickups = PickUpManager::Instance())
        pickups->GenerateBulletsOnPoint(rootTransform->position() - rootTransform->right(), ranged->AmmoType);
}

// ---- every frame ----

void SmartHumanoidController::Update() {
    SmartHumanoidAnimationController* anim = AnimationController.get();
    // While the thrown-out animation holds the NPC, nothing here runs, attacks included.
    if (!IsInited() || !rootTransform || (anim && anim->CantMove())) return;
    const float dt = platform::Time::deltaTime();
    transform()->set_localPosition(Vector3::zero());
    transform()->set_localRotation(platform::Quaternion::identity());
    SmartHumanoidWeaponController* weapons = WeaponController.get();
    currentAttackState = weapons ? weapons->UpdateAttackState(attackEnemy) : ::AttackState();
    // The aim is held a while after the attack stops.
    const float now = platform::Time::time();
    if (previousAim && !currentAttackState.Aim) {
        lastAimTime = now;
        smoothAim = true;
    }
    // Stores the weapon controller's own answer, before the hold below changes it. Storing the
    // held aim would look like a fresh stop every frame and restart the delay without end.
    previousAim = currentAttackState.Aim;
    if (smoothAim) {
        if (now < lastAimTime + AimDelay) currentAttackState.Aim = true;
        else smoothAim = false;
    }
    // A friend in the line of fire makes Movement sidestep for StrafeTime.
    if (currentAttackState.RangedAttackState == RangedAttackState::ShootInFriendly) strafeTimer = StrafeTime;
    // Out of ammunition, the NPC goes over to melee at once instead of waiting for the next
    // decision.
    if (weapons && !weapons->CheckCurrentWeaponAmmoExist() && weapons->ActivateWeaponByType(WeaponArchetype::Melee)) {
        previousAim = smoothAim = false;
        attackDistance = MeleeAttackDistance;
    }
    if (weapons && currentAttackState.CanAttack) {
        weapons->Attack(enemyTarget.get());
        if (DebugLog && enemyTarget) Debug(true, "Атакую: " + enemyTarget->gameObject()->name());
    }
    // Comes last, because the request it builds carries the attack state with the held aim already
    // applied.
    Movement(dt);
}

Vector3 SmartHumanoidController::Smoothed(const Vector3& d) {
    // Only the direction is smoothed: the filtered x and z are scaled back to length 1, and
    // samples that cancel out give zero. Each call adds a sample, so Movement calls it at most
    // once a frame.
    velocityFilter.AddSample(Vector2(d.x, d.z));
    const Vector2 v = velocityFilter.GetValue();
    const Vector3 out(v.x, 0.0f, v.y);
    return out.magnitude() < 0.00001f ? Vector3::zero() : out.normalized();
}

Vector3 SmartHumanoidController::Evade(const Vector3& vIn, float evadeTime) {
    Vector3 v = vIn;
    if (evadeTimer > 0.0f) {
        // The first frame of a detour fixes the direction, and it is then held until the timer
        // ends. A zero vector means none is stored yet.
        if (stashedMoveVector.sqrMagnitude() == 0.0f) stashedMoveVector = v;
        v = stashedMoveVector;
        evadeTimer -= platform::Time::deltaTime();
        if (evadeTimer <= 0.0f) {
            evadeTimer = 0.0f;
            stashedMoveVector = Vector3::zero();
        }
    }
    if (frontBlocked && rootTransform) {
        const Vector3 right = rootTransform->right();
        // Steps to the right by default, to the left only if the right is blocked and the left is
        // free. Going (0, 0, 1) with right (1, 0, 0) gives about (0.71, 0, 0.71); if the two
        // cancel out, plain right is used.
        const Vector3 sum = (rightBlocked && !leftBlocked) ? v - right : v + right;
        v = sum.sqrMagnitude() > 1e-10f ? sum.normalized() : right;
        stashedMoveVector = v;
        // The blocked flags last one frame, so the timer is what carries the detour past the
        // obstacle.
        evadeTimer = evadeTime;
    }
    return v;
}

Vector3 SmartHumanoidController::OffWalkable(const Vector3& pos) const {
    // The agent's own position stays on the mesh its mask allows; the body beside it has stepped off.
    const platform::NavigationAgent* agent = NavMeshAgent.get();
    if (!agent || !agent->isActiveAndEnabled() || !agent->isOnMesh()) return Vector3::zero();
    const Vector3 d = Flat(pos - agent->nextPosition());
    const float gap = d.magnitude();
    // Gaps up to the tolerance are ignored, and so is one at or beyond the reach. In between the
    // result is a unit vector: an offset (0.3, 0, 0.4) of length 0.5 gives (0.6, 0, 0.8), which
    // AnimatorMove uses to cut the outward step.
    return gap > OffWalkableTolerance && gap < OffWalkableReach ? d / gap : Vector3::zero();
}

void SmartHumanoidController::Movement(float dt) {
    Vector3 v = Vector3::zero();
    Vector3 look;
    const Vector3 pos = rootTransform->position();
    float speedTarget = 0.0f;
    platform::NavigationAgent* agent = NavMeshAgent.get();
    // A route still being computed counts too, so the NPC does not halt at each new destination.
    const bool pathNow = agent && hasPath && agent->isActiveAndEnabled() && (agent->hasPath() || agent->pathPending());
    if (moveToDestination) {
        // Flight uses no route: the NPC heads straight away from the enemy, and only Evade leads
        // it around obstacles.
        if (currentActionState == ActionState::RunOut && enemyTarget) {
            const Vector3 d = FlatNormal(pos - enemyTarget->transform()->position());
            v = Evade(Smoothed(d), RunOutEvadeTime);
            look = pos + v + Vector3::up() * TargetHeightOffset;
        } else if (pathNow) {
            const Vector3 d = FlatNormal(agent->steeringTarget() - pos);
            v = Smoothed(d);
            // During an attack the detour is left out, so the body keeps to its route.
            if (!attackEnemy) v = Evade(v, EvadeTime);
            look = pos + v + Vector3::up() * TargetHeightOffset;
        } else {
            look = pos + rootTransform->forward() + Vector3::up() * TargetHeightOffset;
        }
        speedTarget = (pathNow || currentActionState == ActionState::RunOut) ? moveSpeed : 0.0f;
    } else {
        if (agent && agent->isActiveAndEnabled() && agent->isOnMesh() && !agent->stopped()) agent->Stop();
        look = enemyTargetPosition + Vector3::up() * TargetHeightOffset;
        if (enemyTarget) {
            v = FlatNormal(enemyTargetPosition - pos);
            // A tiny speed instead of zero: the animation controller takes its turn angle from
            // CamMove, and a zero vector would give no angle. So the NPC turns to the enemy almost
            // on the spot.
            moveSpeed = 0.01f;
        }
    }
    float sidestep = 0.0f;
    if (strafeTimer > 0.0f) {
        v = FlatNormal(enemyTargetPosition - pos);
        // The sidestep reaches the body through InputMove, which the animation controller reads
        // only while the NPC aims.
        sidestep = StrafeAmount;
        strafeTimer -= dt;
    }
    // Eases the forward amount used while aiming towards its goal; the clamp keeps a long frame
    // from passing it.
    smoothedSpeed += (speedTarget - smoothedSpeed) * std::clamp(LerpMult * dt, 0.0f, 1.0f);
    input.CamMove = v * moveSpeed;
    input.InputMove = Vector3(sidestep, smoothedSpeed, 0.0f);
    input.LookPos = look;
    input.SmoothAimRotation = true;
    input.AimTurn = true;
    input.AttackState = currentAttackState;
    input.OffWalkable = OffWalkable(pos);
    if (SmartHumanoidAnimationController* anim = AnimationController.get()) anim->Move(input);
    // The sensors raise the flags again as long as contact lasts. Left standing, they would keep
    // the NPC dodging an obstacle it has already passed.
    frontBlocked = rightBlocked = leftBlocked = false;
}

// ---- sensors ----

void NPCSensor::OnTriggerEnter(platform::Collider* other) {
    SmartHumanoidController* c = SmartNpcController.get();
    // Bodies are seen, not the sensor volumes around them.
    if (!c || !c->IsInited() || !other || other->isTrigger()) return;
    DrivableVehicle* vehicle = other->GetComponentInParent<DrivableVehicle>();
    // A vehicle's own status is seen by the vehicle rules below: a parked, empty one is nobody's enemy.
    if (HitEntity* e = other->GetComponentInParent<HitEntity>(); e && !(vehicle && e == vehicle->GetVehicleStatus())) c->AddTarget(e, false);
    // From here on only a vehicle with a driver matters.
    if (!vehicle || !vehicle->CurrentDriver) return;
    HitEntity* status = vehicle->GetVehicleStatus();
    if (!status) {
        if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Какая-то херь");
        return;
    }
    // A driver who can be hit is attacked himself, with the lower priority of the secondary list;
    // otherwise the vehicle stands in for him in the primary one.
    if (vehicle->DriverIsVulnerable()) c->AddTarget(vehicle->CurrentDriver.get(), true);
    else c->AddTarget(status, false);
    if (c->VehiclesAsTargets) c->AddTarget(status, true);
}

void NPCSensor::OnTriggerExit(platform::Collider* other) {
    SmartHumanoidController* c = SmartNpcController.get();
    if (!c || !c->IsInited() || !other || other->isTrigger()) return;
    HitEntity* e = other->GetComponentInParent<HitEntity>();
    if (!e) return;
    if (DebugLog && Game::Managers::GameManager::ShowDebugs) platform::Debug::Log(e->gameObject()->name());
    // The true marks a loss of sight, which lets RemoveTarget keep the player.
    c->RemoveTarget(e, true);
}

// Volumes (other NPCs' sensors, water, signals) are no obstacle.
void NPCSensor::OnEnable() {
    if (!volume) volume = GetComponent<platform::SphereCollider>();
    // A look keeps at most MaxSeen, so these never grow in play.
    seen.reserve(MaxSeen);
    now.reserve(MaxSeen);
    buffer.reserve(MaxSeen);
    if (mask == 0) mask = platform::LayerNames::GetMask({"Character", "BigDynamic"});
    // Spread over the frames, so a crowd does not look all at once.
    nextLook = platform::Time::time() + platform::Random::Range(0.0f, LookPeriod);
}

// After a restart everything in range is reported as new again.
void NPCSensor::OnDisable() { seen.clear(); }

void NPCSensor::Update() {
    platform::SphereCollider* v = volume.get();
    // A simulated trigger reports by itself.
    if (!v || v->enabled()) return;
    const float now = platform::Time::time();
    if (now < nextLook) return;
    nextLook = now + LookPeriod;
    Look();
}

// Stands in for the engine's trigger messages: it compares what the sphere overlaps now with the
// previous look and calls OnTriggerEnter or OnTriggerExit for the differences.
void NPCSensor::Look() {
    platform::SphereCollider* v = volume.get();
    SmartHumanoidController* c = SmartNpcController.get();
    if (!v || !c || !c->IsInited()) {
        seen.clear();
        return;
    }
    // The largest axis scales the radius, so an unevenly scaled sensor covers at least its longest
    // side.
    const float scale = std::max({transform()->lossyScale().x, transform()->lossyScale().y, transform()->lossyScale().z});
    // The query fills no more than the buffer's size, so it needs its full length before each
    // look.
    buffer.resize(MaxSeen);
    const int n = platform::Physics::OverlapSphereNonAlloc(transform()->TransformPoint(v->center()), v->radius() * scale, buffer, mask,
                                                           platform::QueryTriggerInteraction::Ignore);
    now.clear();
    for (int i = 0; i < n; ++i) {
        platform::Collider* other = buffer[static_cast<size_t>(i)];
        // The NPC's own colliders lie inside the sphere and are skipped.
        if (!other || other->transform()->IsChildOf(c->CurrentControlledNpc ? c->CurrentControlledNpc->transform() : transform())) continue;
        now.emplace_back(other);
        const bool known = std::any_of(seen.begin(), seen.end(), [other](const platform::Ref<platform::Collider>& r) { return r.get() == other; });
        if (!known) OnTriggerEnter(other);
        // If the controller lost its NPC during that call, the look ends here without reporting
        // exits.
        if (!c->IsInited()) return;
    }
    for (const auto& r : seen) {
        platform::Collider* old = r.get();
        // A collider that no longer exists gets no exit call; ChooseTarget skips references whose
        // entity is gone.
        if (!old) continue;
        const bool still = std::any_of(now.begin(), now.end(), [old](const platform::Ref<platform::Collider>& x) { return x.get() == old; });
        if (!still) OnTriggerExit(old);
    }
    // Swapping keeps the reserved room of both lists, so no look has to allocate for them.
    seen.swap(now);
}

// Uses the stay message, not the enter one, because Movement lowers the flags every frame and
// contact has to raise them again.
void SmartHumanoidCollisionTrigger::OnTriggerStay(platform::Collider* other) {
    if (!other || other->isTrigger()) return;
    if (SmartHumanoidController* c = HumanoidController.get()) c->UpdateSensorInfo(static_cast<int>(SensorType));
}
