#pragma once
// The scene-wide store of reusable scene objects: one pool per template name, copies made ahead of
// need by a background refill, never destroyed. Pooled components that reset themselves implement
// IInitable; code holding links to a pooled object registers before-return callbacks.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "platform/core/Delegate.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class IInitable {
public:
    virtual ~IInitable() = default;
    // After the copy has been placed and activated.
    virtual void Init() = 0;
    // After the copy has been deactivated, before it goes back under its pool.
    virtual void DeInit() = 0;
};

class PoolEventProcessor {
public:
    using PoolEvent = platform::Delegate<void(platform::GameObject* poolingObject)>;

    // Appends unless an equal callback (same target and operation) is already listed.
    void AddBeforeReturnToPoolEvent(platform::GameObject* object, PoolEvent callback);
    // Last registered first; an error is logged and the rest still run; then the list is emptied.
    void InvokeBeforeReturnToPoolEvents(platform::GameObject* object);
    // Drops the entry of a copy that was destroyed by other code.
    void Forget(const platform::GameObject* object) { beforeReturnToPoolEvent.erase(object); }
    // Makes an object's callback list ahead, so its first registrations in play take no memory.
    void Prepare(const platform::GameObject* object, size_t callbacks) { beforeReturnToPoolEvent[object].reserve(callbacks); }

    // An entry, once made, stays (its storage is reused after each return).
    std::unordered_map<const platform::GameObject*, std::vector<PoolEvent>> beforeReturnToPoolEvent;
};

class PoolManager : public platform::GameBehaviour {
public:
    // Before-return callbacks a copy gets room for as it is made (a car with its driver has six).
    static constexpr size_t kCallbacksKept = 8;
    // Children a copy's root has room for beyond its template's.
    static constexpr size_t kRootChildrenKept = 4;
    class PoolConfig {
    public:
        platform::Ref<platform::GameObject> Prefab;
        int InitialCount = 2;
        int MaximumCount = 100;
        // One entry per IInitable component of the template, in component order (duplicates kept).
        std::vector<const std::type_info*> InitableComponents;

        platform::GameObject* Wrapper() const { return wrapper.get(); }
        int ItemsInUse() const { return itemsInUse; }

    private:
        friend class PoolManager;
        platform::Ref<platform::GameObject> wrapper;
        int itemsInUse = 0;
        std::string poolName;
        PoolEventProcessor::PoolEvent prepare;
    };

    struct PoolFillRequest {
        std::vector<platform::Ref<platform::GameObject>>* VacantObjects = nullptr;
        PoolConfig* Config = nullptr;
        int ToFillCount = 0;
    };

    bool IsDebug = false;
    std::vector<platform::Ref<platform::GameObject>> DebugArray;
    int TotalItemsCount = 0;
    int ItemInUseCount = 0;

    PoolManager();
    PoolManager(const PoolManager&) = delete;
    ~PoolManager() override;

    // The registered holder, else the one found in the loaded scene; throws when there is none.
    static PoolManager* Instance();
    // The same without the error (diagnostics, the run summary).
    static PoolManager* InstanceOrNull();

    void InitPoolingPrefab(platform::GameObject* prefab, int initialCount);
    void InitPoolingPrefab(platform::Component* prefab, int initialCount);

    platform::GameObject* GetFromPool(platform::GameObject* prefab);
    platform::GameObject* GetFromPool(platform::GameObject* prefab, const platform::Vector3& position,
                                      const platform::Quaternion& rotation);
    // Takes from an existing pool by name (it does run Init; it only does not create the pool).
    platform::GameObject* GetFromPoolNotInitable(const std::string& poolName, const platform::Vector3& position,
                                                 const platform::Quaternion& rotation);

    template <class T>
    T* GetFromPool(T* prefabComponent) {
        return GetFromPool(prefabComponent, platform::Vector3::zero(), platform::Quaternion::identity());
    }
    template <class T>
    T* GetFromPool(T* prefabComponent, const platform::Vector3& position, const platform::Quaternion& rotation) {
        platform::GameObject* copy = GetFromPool(ObjectOf(prefabComponent), position, rotation);
        return copy->GetComponent<T>();
    }
    // Takes the template's T first, then as the component form.
    template <class T>
    T* GetFromPool(platform::GameObject* prefab) {
        if (!prefab) ThrowMissingTemplate();
        return GetFromPool<T>(prefab->GetComponent<T>());
    }
    template <class T>
    T* GetFromPoolNotInitable(const std::string& poolName, const platform::Vector3& position,
                              const platform::Quaternion& rotation) {
        return GetFromPoolNotInitable(poolName, position, rotation)->GetComponent<T>();
    }

    bool ReturnToPool(platform::GameObject* object);
    bool ReturnToPool(platform::Component* object);
    bool ReturnToPoolWithDelay(platform::GameObject* object, float seconds);
    bool ReturnToPoolWithDelay(platform::Component* object, float seconds);
    bool AddBeforeReturnEvent(platform::GameObject* object, PoolEventProcessor::PoolEvent callback);
    bool AddBeforeReturnEvent(platform::Component* object, PoolEventProcessor::PoolEvent callback);

    // The template of the pool an in-use copy came from; null for anything else.
    platform::GameObject* PrefabOf(const platform::GameObject* object) const;

    // Fills the caller's buffer with the T of the copies in use, in order of taking; returns the count.
    template <class T>
    int GetItemInUse(std::span<T*> buffer) const {
        size_t n = 0;
        for (const CopyRecord* r = activeHead; r && n < buffer.size(); r = r->next) {
            platform::GameObject* go = r->object.get();
            if (!go) continue;
            if (T* c = go->GetComponent<T>()) buffer[n++] = c;
        }
        return static_cast<int>(n);
    }
    template <class T>
    int GetItemInUse(std::vector<T*>& buffer) const {
        return GetItemInUse(std::span<T*>(buffer));
    }

    // Readies each copy of `prefab`'s pool with what play will give it (a ragdoll's get-up
    // controller) as the copy is made, and the vacant copies made before, so that a copy's first
    // use takes no heap memory. A pool not yet made takes it when it is; the first preparer stays.
    void PrepareCopies(platform::GameObject* prefab, PoolEventProcessor::PoolEvent prepare);

    PoolConfig* GetConfig(const platform::GameObject* prefab);
    PoolConfig* GetConfig(const std::string& poolName);

    // Refill requests waiting (diagnostics and tests).
    size_t PendingFillRequests() const { return fillRequests.size() - fillHead; }
    // The copy taken from the pool's vacant list next, or null (diagnostics and tests).
    platform::GameObject* PeekVacant(const std::string& poolName) const;
    int VacantCount(const std::string& poolName) const;

    void FixedUpdate() override;
    // Gives back the copies whose delayed return is due.
    void Update() override;

private:
    struct Pool;
    struct CopyRecord {
        platform::Ref<platform::GameObject> object;
        Pool* pool = nullptr;
        bool inUse = false;
        bool returning = false;
        bool debugRecorded = false;
        float takenAt = 0.0f;
        // Which taking the copy is in; a delayed return only gives back the taking it was started for.
        uint64_t taking = 0;
        CopyRecord* prev = nullptr;
        CopyRecord* next = nullptr;
    };
    struct Pool {
        std::string name;
        PoolConfig config;
        std::vector<platform::Ref<platform::GameObject>> vacant;
        // Which InitableComponents entries each dynamic component type matches, worked out once.
        struct Match {
            const std::type_info* type;
            std::vector<char> entries;
        };
        std::vector<Match> matches;
    };

    static platform::GameObject* ObjectOf(platform::Component* c);
    [[noreturn]] static void ThrowMissingTemplate();

    void InitCustomConfig(platform::GameObject* prefab, int initialCount);
    void MakeCopy(Pool& pool);
    int CompleteRequest(PoolFillRequest& request);
    void AutoFill();
    void DebugDump();
    CopyRecord* InUseRecord(const platform::GameObject* object);
    const CopyRecord* InUseRecord(const platform::GameObject* object) const;
    void CallInitables(Pool& pool, platform::GameObject* copy, bool init);
    const std::vector<char>& MatchesOf(Pool& pool, const platform::Component* c);
    void LinkActive(CopyRecord* r);
    void UnlinkActive(CopyRecord* r);
    void DropStaleRecord(const platform::GameObject* key);
    // A delayed return: the copy, the taking it was started for and when it is due (game time).
    struct DelayedReturn {
        platform::Ref<platform::GameObject> object;
        uint64_t taking = 0;
        double due = 0.0;
    };

    static platform::Ref<PoolManager> instance;

    // Pools by name; storage and configs live together so a refill request can point at both.
    std::unordered_map<std::string, std::unique_ptr<Pool>> storage;
    // Every copy ever made, keyed by its object; node addresses stay put, so the in-use list links them.
    std::unordered_map<const platform::GameObject*, CopyRecord> records;
    CopyRecord* activeHead = nullptr;
    CopyRecord* activeTail = nullptr;
    // The refill queue: from fillHead on, in a list that keeps its room (a pool running dry in play
    // queues its refill without memory).
    static constexpr size_t kFillRequestsKept = 64;
    std::vector<PoolFillRequest> fillRequests;
    size_t fillHead = 0;
    // Delayed returns waiting, in the order they were asked for, in a list that keeps its room: a
    // burst of sounds and effects given back later takes no memory.
    static constexpr size_t kDelayedReturnsKept = 64;
    std::vector<DelayedReturn> delayedReturns;
    // Preparers given before their pool was made, by pool name.
    std::unordered_map<std::string, PoolEventProcessor::PoolEvent> pendingPreparers;
    PoolEventProcessor eventProcessor;
    SlowUpdateProc slowUpdateProc;
    SlowUpdateProc autoFillUpdateProc;
    uint64_t nextTaking = 0;
};
