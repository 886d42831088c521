/*
 * Tracks entities in four link sets and uses them to answer searches, spread alarms and clear an
 * area. Register puts an entity among the enemies and takes it off the killed, and OnDeath does
 * the reverse after rewarding the player. Searches and clean-ups first copy the live members into
 * a scratch list, which also prunes dead links, and then walk that copy, so the sets may change
 * during the walk. OverallAlarm picks its listeners through FindAllClosestNPCs and limits how
 * often one disturber can raise it.
 */
#include "player/EntityManager.h"

#include <algorithm>

#include "foundation/PoolManager.h"
#include "npc/BaseStatusNPC.h"
#include "npc/FactionsManager.h"
#include "npc/RagdollStatus.h"
#include "platform/core/ScratchList.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/LevelManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "vehicles/VehicleStatus.h"

using platform::Vector3;

// The id set decides membership and the list keeps the order, so both must change together. A null
// or an already known item returns false and changes nothing.
template <class T>
bool EntityManager::LinkSet<T>::Add(T* item) {
    if (!item || !ids_.insert(item->GetInstanceID()).second) return false;
    items_.emplace_back(item->GetInstanceID(), platform::Ref<T>(item));
    return true;
}

template <class T>
bool EntityManager::LinkSet<T>::Remove(const T* item) {
    if (!item || !ids_.erase(item->GetInstanceID())) return false;
    int id = item->GetInstanceID();
    // The search always finds its entry, because an id stays in ids_ only as long as its link is
    // in the list. Erasing shifts the later links and so keeps their order.
    items_.erase(std::find_if(items_.begin(), items_.end(), [id](auto& e) { return e.first == id; }));
    return true;
}

template <class T>
bool EntityManager::LinkSet<T>::Contains(const T* item) const {
    return item && ids_.count(item->GetInstanceID()) != 0;
}

// Compacts in place while it collects: with A, a dead link and C, C moves from slot 2 to slot 1
// and the list shrinks to two.
template <class T>
void EntityManager::LinkSet<T>::Live(std::vector<T*>& out) {
    out.clear();
    out.reserve(items_.size());
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
        if (T* t = items_[r].second.get()) {
            out.push_back(t);
            if (w != r) items_[w] = std::move(items_[r]);
            ++w;
        } else {
            // The id stored beside the link is needed here, as a destroyed object can no longer be
            // asked for its own.
            ids_.erase(items_[r].first);
        }
    }
    items_.resize(w);
}

EntityManager& EntityManager::Instance() {
    // Allocated and never deleted, so no destructor runs at exit while other objects might still
    // call in.
    static EntityManager* instance = new EntityManager();
    return *instance;
}

void EntityManager::Clear() {
    enemies.Clear();
    players.Clear();
    killedEntities.Clear();
    livingRagdolls.Clear();
    overallCallers.clear();
    PlayerKillEvent.Clear();
}

void EntityManager::Register(HitEntity* entity) {
    if (!platform::IsAlive(entity)) return;
    enemies.Add(entity);
    // A pooled entity can come back after its death; without this, EntityWasKilled would go on
    // answering true for it.
    killedEntities.Remove(entity);
}

void EntityManager::RegisterPlayer(HitEntity* player) {
    if (platform::IsAlive(player)) players.Add(player);
}

void EntityManager::RegisterLivingRagdoll(RagdollStatus* ragdoll) {
    if (platform::IsAlive(ragdoll)) livingRagdolls.Add(ragdoll);
}

void EntityManager::UnregisterRagdoll(RagdollStatus* ragdoll) { livingRagdolls.Remove(ragdoll); }

bool EntityManager::IsRegistered(const HitEntity* entity) const { return platform::IsAlive(entity) && enemies.Contains(entity); }

bool EntityManager::IsLivingRagdoll(const RagdollStatus* ragdoll) const {
    return platform::IsAlive(ragdoll) && livingRagdolls.Contains(ragdoll);
}

HitEntity* EntityManager::Player() const {
    platform::ScratchList<HitEntity*> live;
    // Live prunes dead links and is therefore not const; the cast is needed because this query is.
    const_cast<LinkSet<HitEntity>&>(players).Live(*live);
    for (HitEntity* p : live) {
        auto* human = dynamic_cast<Human*>(p);
        if (human && !human->Remote && human->gameObject()) return human;
    }
    return nullptr;
}

void EntityManager::OnDeath(HitEntity* victim) {
    if (!platform::IsAlive(victim)) return;
    HitEntity* player = PlayerInteractionsManager::Player();
    HitEntity* killer = victim->LastHitOwner.get();
    if (player && killer == player) {
        // Experience is withheld for a Friendly victim, but the kill event below is raised for it
        // too.
        if (Game::Factions::FactionsManager::Instance()->GetRelations(player->Faction, victim->Faction) != Relations::Friendly)
            if (LevelManager* levels = LevelManager::Instance())
                levels->AddExperience(static_cast<int>(victim->ExperienceForAKill), true);
        if (PlayerKillEvent) PlayerKillEvent.Invoke(victim);
    }
    // The move to the killed set follows the event, so its listeners run before this death is
    // recorded.
    enemies.Remove(victim);
    killedEntities.Add(victim);
}

bool EntityManager::EntityWasKilled(const HitEntity* entity) const {
    return platform::IsAlive(entity) && killedEntities.Contains(entity);
}

void EntityManager::SingleAlarm(HitEntity* disturber, HitEntity* victim) {
    if (!platform::IsAlive(disturber) || !platform::IsAlive(victim)) return;
    // Victims that are not a BaseStatusNPC, such as vehicles, are passed over.
    if (auto* npc = dynamic_cast<BaseStatusNPC*>(victim)) npc->OnStatusAlarm(disturber);
}

void EntityManager::OverallAlarm(HitEntity* disturber, HitEntity* victim, const Vector3& position, float range) {
    if (!platform::IsAlive(disturber)) return;
    float now = platform::Time::time();
    int id = disturber->GetInstanceID();
    auto it = overallCallers.find(id);
    if (it == overallCallers.end() || !it->second.entity) {
        // The last alarm is dated back by the reload time so that the first one gets through: at
        // time 10 it is set to 8, and 10 - 8 is not below 2. An entry whose entity is gone is
        // replaced in the same way.
        it = overallCallers.insert_or_assign(id, Caller{platform::Ref<HitEntity>(disturber), now - CallOverallReloadTime}).first;
        // A pooled attacker comes back as someone new: forget its last alarm when it goes back.
        static const char forgetCallerTag = 0;
        if (PoolManager* pool = PoolManager::InstanceOrNull())
            pool->AddBeforeReturnEvent(disturber->gameObject(),
                                       PoolEventProcessor::PoolEvent::WithTarget(
                                           this, &forgetCallerTag, [this, id](platform::GameObject*) { overallCallers.erase(id); }));
    }
    if (now - it->second.lastAlarm < CallOverallReloadTime) return;
    auto& factions = *Game::Factions::FactionsManager::Instance();
    platform::ScratchList<BaseStatusNPC*> near;
    FindAllClosestNPCs(position, range, true, *near);
    for (BaseStatusNPC* npc : near) {
        if (npc == disturber) continue;
        if (npc->SmartActionType == BaseStatusNPC::SmartActionType::Coward || npc->Faction == Faction::Police)
            npc->OnStatusAlarm(disturber);
        // The victim may be null or dead; then only cowards and police are alerted.
        if (platform::IsAlive(victim) && npc != victim && factions.GetRelations(npc->Faction, victim->Faction) == Relations::Friendly)
            npc->OnStatusAlarm(disturber);
    }
    // Looked up again by id, since an iterator held across the calls into the NPCs could be
    // invalid if they changed the map.
    overallCallers[id].lastAlarm = now;
}

std::vector<BaseStatusNPC*> EntityManager::FindAllClosestNPCs(const Vector3& aroundPosition, float radius,
                                                              bool onPlayerSignlineOnly) {
    std::vector<BaseStatusNPC*> out;
    FindAllClosestNPCs(aroundPosition, radius, onPlayerSignlineOnly, out);
    return out;
}

void EntityManager::FindAllClosestNPCs(const Vector3& aroundPosition, float radius, bool onPlayerSignlineOnly,
                                       std::vector<BaseStatusNPC*>& out) {
    out.clear();
    platform::ScratchList<HitEntity*> live;
    enemies.Live(*live);
    for (HitEntity* e : live) {
        auto* npc = dynamic_cast<BaseStatusNPC*>(e);
        if (!npc || !npc->gameObject()->activeInHierarchy() || npc->Faction == Faction::Player) continue;
        if (Vector3::Distance(npc->transform()->position(), aroundPosition) > radius) continue;
        if (onPlayerSignlineOnly) {
            PlayerManager* pm = PlayerManager::Instance();
            // Without a PlayerManager the sight line cannot be tested, so a search that asks for
            // it finds nobody.
            if (!pm || !pm->OnPlayerSignline(npc, radius)) continue;
        }
        out.push_back(npc);
    }
}

HitEntity* EntityManager::Find(const Vector3& pos, float radius, const std::string& ignoreTag) const {
    HitEntity* best = nullptr;
    // Squared distances spare the square root. With radius 5 the bound starts at 25; an entity at
    // distance 4 lowers it to 16, and the next must be nearer still. One exactly at the radius is
    // not found, and with no match the result is null.
    float bestSqr = radius * radius;
    platform::ScratchList<HitEntity*> live;
    const_cast<LinkSet<HitEntity>&>(enemies).Live(*live);
    for (HitEntity* e : live) {
        if (e->CompareTag(ignoreTag)) continue;
        float sqr = (e->transform()->position() - pos).sqrMagnitude();
        if (sqr < bestSqr) {
            bestSqr = sqr;
            best = e;
        }
    }
    return best;
}

void EntityManager::ReturnToPoolAllEnemiesAroundPoint(const Vector3& point, float radius) {
    PoolManager* pool = PoolManager::Instance();
    platform::ScratchList<HitEntity*> live;
    enemies.Live(*live);
    for (HitEntity* e : live) {
        if (!e->gameObject()->activeInHierarchy()) continue;
        if (Vector3::Distance(e->transform()->position(), point) > radius) continue;
        if (dynamic_cast<BaseStatusNPC*>(e)) {
            pool->ReturnToPool(e->gameObject());
        } else if (dynamic_cast<Game::Vehicle::VehicleStatus*>(e)) {
            // The status sits on a child object, so the parent is what goes back to the pool; a
            // status without a parent is left alone.
            if (platform::Transform* body = e->transform()->parent()) pool->ReturnToPool(body->gameObject());
        }
    }
    ReturnAllLivingRagdollsAroundPoint(point, radius);
}

namespace {
// The link is taken by value so that it lives in the coroutine across the wait, and it is tested
// afterwards because the ragdoll may be destroyed in those 0.2 s.
platform::Routine EndRagdollLater(platform::Ref<RagdollStatus> ragdoll) {
    co_await platform::WaitForSeconds(0.2f);
    if (ragdoll && ragdoll->wakeUper) ragdoll->wakeUper->DeInitRagdoll(true, true, false);
}
}  // namespace

void EntityManager::ReturnAllLivingRagdollsAroundPoint(const Vector3& point, float radius) {
    platform::ScratchList<RagdollStatus*> live;
    livingRagdolls.Live(*live);
    for (RagdollStatus* r : live) {
        if (!r->gameObject()->activeInHierarchy()) continue;
        if (Vector3::Distance(r->transform()->position(), point) > radius) continue;
        // Only schedules the end, so the ragdolls are still in the set when this method returns.
        r->StartRoutine(EndRagdollLater(platform::Ref<RagdollStatus>(r)));
    }
}
