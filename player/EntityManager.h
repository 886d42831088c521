#pragma once
// The registry of everything alive that can be hit, of the player bodies, the killed and the living
// ragdolls. Entries are links that go empty, keyed by object identity, so a destroyed entity never
// answers for another that took its place.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"

class HitEntity;
class BaseStatusNPC;
class RagdollStatus;

class EntityManager {
public:
    static constexpr float CallOverallReloadTime = 2.0f;
    using PlayerKill = platform::Event<HitEntity*>;

    // Made on first use and kept for the whole run.
    static EntityManager& Instance();

    PlayerKill PlayerKillEvent;

    void Register(HitEntity* entity);
    void RegisterPlayer(HitEntity* player);
    void RegisterLivingRagdoll(RagdollStatus* ragdoll);
    void UnregisterRagdoll(RagdollStatus* ragdoll);

    // The first registered local human player whose object still exists.
    HitEntity* Player() const;
    void OnDeath(HitEntity* victim);
    bool EntityWasKilled(const HitEntity* entity) const;
    void SingleAlarm(HitEntity* disturber, HitEntity* victim);
    void OverallAlarm(HitEntity* disturber, HitEntity* victim, const platform::Vector3& position, float range);
    std::vector<BaseStatusNPC*> FindAllClosestNPCs(const platform::Vector3& aroundPosition, float radius,
                                                   bool onPlayerSignlineOnly);
    // The same into the caller's list (emptied first), which keeps its storage from call to call.
    void FindAllClosestNPCs(const platform::Vector3& aroundPosition, float radius, bool onPlayerSignlineOnly,
                            std::vector<BaseStatusNPC*>& out);
    HitEntity* Find(const platform::Vector3& pos, float radius, const std::string& ignoreTag) const;
    void ReturnToPoolAllEnemiesAroundPoint(const platform::Vector3& point, float radius);
    void ReturnAllLivingRagdollsAroundPoint(const platform::Vector3& point, float radius);

    bool IsRegistered(const HitEntity* entity) const;
    bool IsLivingRagdoll(const RagdollStatus* ragdoll) const;

    // Tests start each case from an empty registry.
    void Clear();

private:
    EntityManager() = default;

    // Insertion-ordered set of links keyed by instance id; entries of destroyed objects are dropped
    // when met.
    template <class T>
    class LinkSet {
    public:
        // Room for a full city's people and cars, so a new peak of registrations takes no heap.
        LinkSet() {
            items_.reserve(512);
            ids_.reserve(512);
        }
        bool Add(T* item);
        bool Remove(const T* item);
        bool Contains(const T* item) const;
        // Live members in order into `out` (emptied first); prunes the dead.
        void Live(std::vector<T*>& out);
        void Clear() {
            items_.clear();
            ids_.clear();
        }

    private:
        std::vector<std::pair<int, platform::Ref<T>>> items_;
        // Nodes recycled: people and cars register at every spawn from a pool.
        std::unordered_set<int, std::hash<int>, std::equal_to<int>, platform::RecycledAllocator<int>> ids_;
    };

    LinkSet<HitEntity> enemies;
    LinkSet<HitEntity> players;
    LinkSet<HitEntity> killedEntities;
    LinkSet<RagdollStatus> livingRagdolls;
    struct Caller {
        platform::Ref<HitEntity> entity;
        float lastAlarm;
    };
    std::unordered_map<int, Caller, std::hash<int>, std::equal_to<int>, platform::RecycledAllocator<std::pair<const int, Caller>>>
        overallCallers;
};
