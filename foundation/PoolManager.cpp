/*
 * Keeps copies of template objects in pools keyed by template name and hands them out instead of
 * creating new ones in play. InitCustomConfig builds a pool and fills its vacant list through
 * MakeCopy; a take moves the last vacant copy out, marks its record in use and links it into the
 * active list, and ReturnToPool undoes this. A take that leaves the vacant list empty queues a
 * refill, which FixedUpdate works off through AutoFill, while Update ends delayed returns.
 * Records, vacant lists and in-use counts describe the same copies, so they have to change
 * together.
 */
#include "foundation/PoolManager.h"

#include <charconv>
#include <exception>
#include <string_view>
#include <utility>

#include "foundation/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"

using platform::Component;
using platform::GameObject;
using platform::Quaternion;
using platform::Ref;
using platform::Transform;
using platform::Vector3;

namespace {
constexpr float kDebugPeriod = 10.0f;
constexpr float kAutoFillPeriod = 0.6f;
// Copies asked for by the request queued when a take empties a pool. CompleteRequest makes at most
// one per call, so a request needs at least three AutoFill runs.
constexpr int kRefillCount = 3;

// Whether a component is of the listed type or derived from it: the same type, or one whose
// registered descriptor has the listed type's descriptor among its bases (a type that is not
// registered matches only itself).
bool IsOfType(const std::type_info& listed, const Component* c) {
    // Dereferencing makes typeid give the dynamic type, so c must not be null.
    const std::type_info& actual = typeid(*c);
    if (actual == listed) return true;
    const platform::TypeInfo* base = platform::TypeRegistry::Find(listed);
    const platform::TypeInfo* derived = base ? platform::TypeRegistry::Find(actual) : nullptr;
    return derived && derived->IsSubclassOf(base);
}

// User-interface elements re-parent without keeping their world placement.
void Reparent(Transform* t, Transform* parent) { t->SetParent(parent, !t->IsRectTransform()); }

// Gives the shortest text that reads back as the same float. That always fits in 32 characters, so
// the error code is not looked at.
std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

// ---- PoolEventProcessor ----

void PoolEventProcessor::AddBeforeReturnToPoolEvent(GameObject* object, PoolEvent callback) {
    auto& list = beforeReturnToPoolEvent[object];
    // A linear scan is enough for these short lists, and it keeps a callback registered twice from
    // running twice.
    for (const PoolEvent& e : list)
        if (e == callback) return;
    list.push_back(std::move(callback));
}

// Runs and then empties the object's list. An object without an entry is left alone, and no entry
// is made for it.
void PoolEventProcessor::InvokeBeforeReturnToPoolEvents(GameObject* object) {
    auto it = beforeReturnToPoolEvent.find(object);
    if (it == beforeReturnToPoolEvent.end()) return;
    // Node references survive rehashing, so callbacks may register on other objects meanwhile.
    std::vector<PoolEvent>& list = it->second;
    // Going down by index, a callback that registers another on the same object puts it past i.
    // With three listed, the new one lands at index 3 while the loop goes on to 1, so it does not
    // run in this return.
    for (size_t i = list.size(); i-- > 0;) {
        // A nested run for the same object may have emptied the list, so the index is checked
        // again on each step.
        if (i >= list.size()) continue;
        // Moved out so a callback that adds to this list cannot leave us holding a stale element.
        PoolEvent callback = std::move(list[i]);
        if (!callback) continue;
        // The exception ends here, so ReturnToPool still goes on to deactivate and store the copy.
        try {
            callback(object);
        } catch (const std::exception& e) {
            platform::Debug::LogError(std::string(e.what()) + "\n" + platform::Debug::CurrentStackTrace());
        } catch (...) {
            platform::Debug::LogError(std::string("Unknown exception\n") + platform::Debug::CurrentStackTrace());
        }
    }
    list.clear();
}

// ---- PoolManager ----

Ref<PoolManager> PoolManager::instance;

// Both timers capture this, so they work only for the manager at this address.
PoolManager::PoolManager()
    : slowUpdateProc([this] { DebugDump(); }, kDebugPeriod), autoFillUpdateProc([this] { AutoFill(); }, kAutoFillPeriod) {
    fillRequests.reserve(kFillRequestsKept);
    delayedReturns.reserve(kDelayedReturnsKept);
}

PoolManager::~PoolManager() = default;

PoolManager* PoolManager::Instance() {
    if (PoolManager* p = InstanceOrNull()) return p;
    throw platform::Exception("PoolManager is not initialized");
}

PoolManager* PoolManager::InstanceOrNull() {
    // The scene is searched only while no live manager is held. A miss is not remembered, so each
    // call without a manager searches again.
    if (!instance) instance = platform::FindObjectOfType<PoolManager>();
    return instance.get();
}

GameObject* PoolManager::ObjectOf(Component* c) {
    if (!platform::IsAlive(c)) ThrowMissingTemplate();
    return c->gameObject();
}

void PoolManager::ThrowMissingTemplate() { throw platform::NullReferenceException(); }

// The name alone is the key: a second template with the same name uses the first one's pool. Once
// the pool exists initialCount has no effect, so the 2 passed on every take by GetFromPool counts
// only the first time.
void PoolManager::InitPoolingPrefab(GameObject* prefab, int initialCount) {
    if (!platform::IsAlive(prefab)) ThrowMissingTemplate();
    if (storage.find(prefab->name()) != storage.end()) return;
    InitCustomConfig(prefab, initialCount);
}

void PoolManager::InitPoolingPrefab(Component* prefab, int initialCount) { InitPoolingPrefab(ObjectOf(prefab), initialCount); }

void PoolManager::InitCustomConfig(GameObject* prefab, int initialCount) {
    const std::string& name = prefab->name();
    // Thrown before anything is stored, so a refused template leaves no half-made pool behind.
    if (name.find("(Clone)") != std::string::npos) throw platform::Exception("Prefab based objects are only allowed");

    auto pool = std::make_unique<Pool>();
    pool->name = name;
    PoolConfig& config = pool->config;
    config.Prefab = prefab;
    config.InitialCount = initialCount;
    config.poolName = name;
    for (int i = 0; i < prefab->componentCount(); ++i) {
        Component* c = prefab->GetComponentAtIndex(i);
        // type_info objects live as long as the program, so keeping their addresses is enough.
        if (platform::IsAlive(c) && dynamic_cast<IInitable*>(c)) config.InitableComponents.push_back(&typeid(*c));
    }

    // Has to come before the first MakeCopy, or the initial copies would miss their preparation.
    if (auto pending = pendingPreparers.find(name); pending != pendingPreparers.end()) {
        config.prepare = std::move(pending->second);
        pendingPreparers.erase(pending);
    }

    GameObject* wrapper = GameObject::Create(name + "_Pool");
    // Under the manager's own transform, which lets ReturnToPool recognise an object that already
    // lies in a pool by asking IsChildOf.
    wrapper->transform()->SetParent(transform(), true);
    wrapper->transform()->set_position(Vector3::zero());
    config.wrapper = wrapper;

    // Stays valid after the move below: the unique_ptr changes hands, the Pool itself keeps its
    // address.
    Pool& p = *pool;
    storage.emplace(name, std::move(pool));
    // Which listed entries each of the template's component types matches, worked out now: the
    // copies have the same types, so their first takings find the table made.
    p.matches.reserve(static_cast<size_t>(prefab->componentCount()));
    for (int i = 0; i < prefab->componentCount(); ++i)
        if (Component* c = prefab->GetComponentAtIndex(i); platform::IsAlive(c)) MatchesOf(p, c);
    // Calls MakeCopy directly, so MaximumCount, which CompleteRequest checks, does not limit the
    // initial fill. Zero or a negative count makes none.
    for (int i = 0; i < initialCount; ++i) MakeCopy(p);
}

// Adds one inactive copy to the vacant list, or returns without a word when the template is gone
// or nothing was instantiated. Callers learn the outcome from the size of the vacant list.
void PoolManager::MakeCopy(Pool& pool) {
    GameObject* templ = pool.config.Prefab.get();
    if (!templ) return;
    GameObject* copy = platform::Instantiate(templ);
    if (!copy) return;
    Transform* t = copy->transform();
    // Room for what play attaches to the copy: one child more on every part (a weapon in a hand,
    // the muzzle flash, a sensor on a bone) and a few on the root (a car's driver, its controller,
    // its pilot), so that its first attachments take no heap memory.
    static thread_local std::vector<Transform*> parts;
    // Walks the hierarchy with an explicit stack whose storage is kept between calls. A root with
    // 3 children gets room for 3 + 4 = 7, any other part with 3 children gets room for 4.
    parts.assign(1, t);
    while (!parts.empty()) {
        Transform* part = parts.back();
        parts.pop_back();
        part->ReserveChildren(static_cast<size_t>(part->childCount()) + (part == t ? kRootChildrenKept : 1));
        for (Transform* child : part->children()) parts.push_back(child);
    }
    if (GameObject* wrapper = pool.config.wrapper.get()) Reparent(t, wrapper->transform());
    t->set_position(Vector3::zero());
    copy->SetActive(false);
    ++TotalItemsCount;
    // Its animators make their bone and clip tables in this frame, so taking the copy later binds
    // them again in that storage.
    static thread_local std::vector<platform::Animator*> animators;
    animators.clear();
    copy->GetComponentsInChildren<platform::Animator>(animators, true);
    for (platform::Animator* a : animators) a->ReserveBinding();
    animators.clear();
    // At this point the copy is not in the vacant list and has no live record, so
    // AddBeforeReturnEvent would refuse it here.
    if (pool.config.prepare) pool.config.prepare(copy);

    // Must precede the lookup below, or a new copy at a reused address would inherit the dead
    // one's in-use flag and list links.
    DropStaleRecord(copy);
    CopyRecord& r = records[copy];
    r.object = copy;
    r.pool = &pool;
    pool.vacant.emplace_back(copy);
    // Whatever share of the copies is out, the lists they come back to hold them all without growing.
    const size_t copies = pool.vacant.size() + static_cast<size_t>(std::max(0, pool.config.itemsInUse));
    pool.vacant.reserve(copies);
    if (GameObject* wrapper = pool.config.wrapper.get()) wrapper->transform()->ReserveChildren(copies);
    eventProcessor.Prepare(copy, kCallbacksKept);
}

void PoolManager::DropStaleRecord(const GameObject* key) {
    // A copy destroyed by other code may leave its address to a new object.
    auto it = records.find(key);
    if (it == records.end()) return;
    CopyRecord& r = it->second;
    if (r.object) return;  // the key names a live copy now
    // A copy destroyed while out never went through ReturnToPool, so its link and its share of
    // both counts are taken back here. Erasing the record while still linked would leave the
    // active list pointing at freed memory.
    if (r.inUse) {
        UnlinkActive(&r);
        if (r.pool) --r.pool->config.itemsInUse;
        --ItemInUseCount;
    }
    eventProcessor.Forget(key);
    records.erase(it);
}

GameObject* PoolManager::GetFromPool(GameObject* prefab) { return GetFromPool(prefab, Vector3::zero(), Quaternion::identity()); }

GameObject* PoolManager::GetFromPool(GameObject* prefab, const Vector3& position, const Quaternion& rotation) {
    InitPoolingPrefab(prefab, 2);
    return GetFromPoolNotInitable(prefab->name(), position, rotation);
}

// Takes the last vacant copy, places it, records it as in use, and only then activates and
// initialises it. An unknown name throws, as does a pool that can supply no copy.
GameObject* PoolManager::GetFromPoolNotInitable(const std::string& poolName, const Vector3& position,
                                                const Quaternion& rotation) {
    auto found = storage.find(poolName);
    if (found == storage.end()) throw platform::Exception("No such pool named " + poolName);
    Pool& pool = *found->second;
    auto& vacant = pool.vacant;

    // A vacant copy destroyed by other code is dropped, never handed out.
    while (!vacant.empty() && !vacant.back()) {
        // The reference is dead, but the address it still carries is the key of the stale record.
        if (GameObject* raw = static_cast<GameObject*>(vacant.back().rawObject())) DropStaleRecord(raw);
        vacant.pop_back();
    }
    if (vacant.empty()) {
        // Makes one copy at once through a local request, without waiting for the queue. With
        // MaximumCount 100 and 99 in use this still succeeds; with 100 in use it makes nothing and
        // the throw below follows.
        PoolFillRequest now{&vacant, &pool.config, 1};
        CompleteRequest(now);
    }
    if (vacant.empty()) throw platform::Exception("No such pool named " + poolName);

    GameObject* copy = vacant.back().get();
    Transform* t = copy->transform();
    // Detached first, so that position and rotation are set free of the pool wrapper.
    Reparent(t, nullptr);
    t->SetPositionAndRotation(position, rotation);

    CopyRecord& r = records[copy];
    r.object = copy;
    r.pool = &pool;
    r.inUse = true;
    // Numbers start at 1 and are not reused, so a delayed return can tell this taking from a later
    // one of the same copy.
    r.taking = ++nextTaking;
    r.debugRecorded = IsDebug;
    if (IsDebug) r.takenAt = platform::Time::timeSinceLevelLoad();
    LinkActive(&r);

    vacant.pop_back();
    if (vacant.empty()) {
        // The queue's done part is dropped before it would grow its room.
        if (fillHead > 0 && fillRequests.size() == fillRequests.capacity()) {
            fillRequests.erase(fillRequests.begin(), fillRequests.begin() + static_cast<std::ptrdiff_t>(fillHead));
            fillHead = 0;
        }
        // The pointers stay good while the request waits, because pools are held by unique_ptr and
        // are not removed from storage.
        fillRequests.push_back(PoolFillRequest{&vacant, &pool.config, kRefillCount});
    }

    ++pool.config.itemsInUse;
    // Placement and record are complete by now, so code run by activation or Init sees the final
    // position and can already register before-return callbacks.
    copy->SetActive(true);
    CallInitables(pool, copy, true);
    ++ItemInUseCount;
    return copy;
}

// Looks the component's type up in the pool's table and adds a row on a miss. The reference lasts
// only until another type is added, since the table may then move; CallInitables reads its one
// entry at once.
const std::vector<char>& PoolManager::MatchesOf(Pool& pool, const Component* c) {
    const std::type_info& type = typeid(*c);
    for (const Pool::Match& m : pool.matches)
        if (*m.type == type) return m.entries;
    Pool::Match m{&type, {}};
    const auto& listed = pool.config.InitableComponents;
    m.entries.resize(listed.size());
    for (size_t e = 0; e < listed.size(); ++e) m.entries[e] = IsOfType(*listed[e], c) ? 1 : 0;
    pool.matches.push_back(std::move(m));
    return pool.matches.back().entries;
}

// The outer loop follows the template's list, so all matches of the first entry run before those
// of the second. Every entry is tried on every component: two components of one type make two
// entries that each match both, and each component is called twice.
void PoolManager::CallInitables(Pool& pool, GameObject* copy, bool init) {
    const size_t listed = pool.config.InitableComponents.size();
    for (size_t e = 0; e < listed; ++e) {
        // By index: Init/DeInit may add components to the copy.
        for (int i = 0; i < copy->componentCount(); ++i) {
            Component* c = copy->GetComponentAtIndex(i);
            if (!platform::IsAlive(c)) continue;
            if (!MatchesOf(pool, c)[e]) continue;
            auto* initable = dynamic_cast<IInitable*>(c);
            if (!initable) continue;
            if (init)
                initable->Init();
            else
                initable->DeInit();
        }
    }
}

// Makes at most one copy and returns how many were made; lowering ToFillCount is left to AutoFill.
// The request's list must be that of the pool named in its config, as the result is the growth of
// that list.
int PoolManager::CompleteRequest(PoolFillRequest& request) {
    PoolConfig& config = *request.Config;
    if (config.itemsInUse >= config.MaximumCount) {
        platform::Debug::LogWarning("PoolManager: pool, named " + config.poolName + " exceed maximum object count " +
                                    std::to_string(config.MaximumCount));
        return 0;
    }
    // Vacant copies count towards the limit too: 60 in use and 40 vacant reach a maximum of 100,
    // so nothing is made, this time without a warning.
    if (config.itemsInUse + static_cast<int>(request.VacantObjects->size()) >= config.MaximumCount) return 0;
    auto found = storage.find(config.poolName);
    if (found == storage.end()) return 0;
    size_t before = request.VacantObjects->size();
    MakeCopy(*found->second);
    return static_cast<int>(request.VacantObjects->size() - before);
}

void PoolManager::AutoFill() {
    if (fillHead >= fillRequests.size()) return;
    PoolFillRequest& head = fillRequests[fillHead];
    // A request for 3 goes to 2, 1 and 0 over three successful runs, and the third moves the head
    // on.
    head.ToFillCount -= CompleteRequest(head);
    // A request that makes nothing stays at the head; the ones behind it wait.
    if (head.ToFillCount < 1 && ++fillHead == fillRequests.size()) {
        fillRequests.clear();
        fillHead = 0;
    }
}

PoolManager::CopyRecord* PoolManager::InUseRecord(const GameObject* object) {
    if (!object) return nullptr;
    auto it = records.find(object);
    if (it == records.end()) return nullptr;
    CopyRecord& r = it->second;
    // The record must also still refer to this very object, as a destroyed copy's address may
    // belong to a stranger now.
    if (!r.inUse || r.object.get() != object) return nullptr;
    return &r;
}

const PoolManager::CopyRecord* PoolManager::InUseRecord(const GameObject* object) const {
    return const_cast<PoolManager*>(this)->InUseRecord(object);
}

// Appends at the tail, so the list runs from the oldest taking to the newest, the order in which
// GetItemInUse and DebugDump read it. The record must not be linked already.
void PoolManager::LinkActive(CopyRecord* r) {
    r->prev = activeTail;
    r->next = nullptr;
    if (activeTail)
        activeTail->next = r;
    else
        activeHead = r;
    activeTail = r;
}

// Taking B out of A, B, C joins A and C directly. The comparisons with head and tail make this
// harmless for a record that is not linked.
void PoolManager::UnlinkActive(CopyRecord* r) {
    if (r->prev)
        r->prev->next = r->next;
    else if (activeHead == r)
        activeHead = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else if (activeTail == r)
        activeTail = r->prev;
    r->prev = r->next = nullptr;
}

// True means the object is in a pool or on its way there, false that it is dead or not the
// manager's. The record stays marked in use until DeInit has run, so a take made by a callback or
// DeInit cannot be given this same copy.
bool PoolManager::ReturnToPool(GameObject* object) {
    if (!platform::IsAlive(object)) return false;
    CopyRecord* r = InUseRecord(object);
    // Not in use: a copy already given back lies under the manager and yields true, a foreign
    // object elsewhere yields false.
    if (!r) return object->transform()->IsChildOf(transform());
    // A callback or disable handler giving the same copy back again: it is already on its way.
    if (r->returning) return true;
    r->returning = true;
    // Resets the flag on every way out, including an exception from DeInit; left set, it would
    // make later returns of this copy do nothing.
    struct Clear {
        CopyRecord* r;
        ~Clear() { r->returning = false; }
    } clear{r};

    // Runs while the copy is still active and in use, so PrefabOf still answers for it inside the
    // callbacks.
    eventProcessor.InvokeBeforeReturnToPoolEvents(object);
    Pool& pool = *r->pool;
    object->SetActive(false);
    --pool.config.itemsInUse;
    CallInitables(pool, object, false);

    r->inUse = false;
    r->debugRecorded = false;
    UnlinkActive(r);
    pool.vacant.emplace_back(object);

    Transform* t = object->transform();
    if (GameObject* wrapper = pool.config.wrapper.get()) Reparent(t, wrapper->transform());
    t->set_position(Vector3::zero());
    --ItemInUseCount;
    return true;
}

bool PoolManager::ReturnToPool(Component* object) {
    return platform::IsAlive(object) && ReturnToPool(object->gameObject());
}

// Accepts only copies in use. Several requests may wait for one taking: the first to fall due ends
// it and the others then lapse. A delay of zero or less is due at the next Update.
bool PoolManager::ReturnToPoolWithDelay(GameObject* object, float seconds) {
    CopyRecord* r = platform::IsAlive(object) ? InUseRecord(object) : nullptr;
    if (!r) return false;
    delayedReturns.push_back(DelayedReturn{Ref<GameObject>(object), r->taking, platform::Time::timeAsDouble() + seconds});
    return true;
}

bool PoolManager::ReturnToPoolWithDelay(Component* object, float seconds) {
    return platform::IsAlive(object) && ReturnToPoolWithDelay(object->gameObject(), seconds);
}

bool PoolManager::AddBeforeReturnEvent(GameObject* object, PoolEventProcessor::PoolEvent callback) {
    // Vacant copies are refused, so a callback cannot be left waiting for whoever takes the copy
    // next.
    if (!platform::IsAlive(object) || !InUseRecord(object)) return false;
    eventProcessor.AddBeforeReturnToPoolEvent(object, std::move(callback));
    return true;
}

bool PoolManager::AddBeforeReturnEvent(Component* object, PoolEventProcessor::PoolEvent callback) {
    return platform::IsAlive(object) && AddBeforeReturnEvent(object->gameObject(), std::move(callback));
}

GameObject* PoolManager::PrefabOf(const GameObject* object) const {
    const CopyRecord* r = InUseRecord(object);
    return r ? r->pool->config.Prefab.get() : nullptr;
}

void PoolManager::PrepareCopies(GameObject* prefab, PoolEventProcessor::PoolEvent prepare) {
    if (!platform::IsAlive(prefab)) ThrowMissingTemplate();
    if (!prepare) return;
    auto found = storage.find(prefab->name());
    if (found == storage.end()) {
        // Kept for the pool's making, which stays where it was (its first take).
        pendingPreparers.emplace(prefab->name(), std::move(prepare));
        return;
    }
    Pool& pool = *found->second;
    if (pool.config.prepare) return;
    pool.config.prepare = std::move(prepare);
    for (const Ref<GameObject>& copy : pool.vacant)
        if (GameObject* c = copy.get()) pool.config.prepare(c);
}

PoolManager::PoolConfig* PoolManager::GetConfig(const GameObject* prefab) {
    return platform::IsAlive(prefab) ? GetConfig(prefab->name()) : nullptr;
}

PoolManager::PoolConfig* PoolManager::GetConfig(const std::string& poolName) {
    auto it = storage.find(poolName);
    // Pools are not removed, so callers may hold this pointer for as long as the manager lives.
    return it == storage.end() ? nullptr : &it->second->config;
}

GameObject* PoolManager::PeekVacant(const std::string& poolName) const {
    auto it = storage.find(poolName);
    if (it == storage.end() || it->second->vacant.empty()) return nullptr;
    // Null also when the last vacant copy was destroyed; a take would drop that one and try the
    // next.
    return it->second->vacant.back().get();
}

int PoolManager::VacantCount(const std::string& poolName) const {
    auto it = storage.find(poolName);
    // Includes vacant copies destroyed by other code, which leave the list only when a take comes
    // upon them.
    return it == storage.end() ? 0 : static_cast<int>(it->second->vacant.size());
}

void PoolManager::Update() {
    if (delayedReturns.empty()) return;
    const double now = platform::Time::timeAsDouble();
    // By index: a return's callbacks may ask for more delayed returns.
    for (size_t i = 0; i < delayedReturns.size();) {
        if (delayedReturns[i].due > now) {
            ++i;
            continue;
        }
        // Copied out and erased before the return runs, because its callbacks may append and move
        // the list's storage. A destroyed copy gives null here and its entry simply lapses.
        GameObject* go = delayedReturns[i].object.get();
        const uint64_t taking = delayedReturns[i].taking;
        delayedReturns.erase(delayedReturns.begin() + static_cast<std::ptrdiff_t>(i));
        // Given back and taken again meanwhile: that is another taking, not ours to end.
        CopyRecord* r = InUseRecord(go);
        if (r && r->taking == taking) ReturnToPool(go);
    }
}

void PoolManager::FixedUpdate() {
    slowUpdateProc.ProceedOnFixedUpdate();
    autoFillUpdateProc.ProceedOnFixedUpdate();
}

void PoolManager::DebugDump() {
    if (!IsDebug) return;
    DebugArray.clear();
    std::string text;
    for (const CopyRecord* r = activeHead; r; r = r->next) {
        // Copies taken while IsDebug was off have no takenAt for this taking, so they are left
        // out.
        if (!r->debugRecorded) continue;
        GameObject* go = r->object.get();
        if (!go) continue;
        DebugArray.emplace_back(go);
        text += FloatText(r->takenAt);
        text += ' ';
        text += go->name();
        text += '\n';
    }
    // Only the log output depends on this flag; DebugArray is rebuilt either way.
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log(text);
}
