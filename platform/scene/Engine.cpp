#include "platform/scene/Engine.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <iterator>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/ScratchList.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Random.h"
#include "platform/scene/RoutineState.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"

namespace platform {

struct Engine::Invoke {
    GameBehaviour* owner;
    std::shared_ptr<ObjectLife> life;
    std::string name;
    double next;
    float repeat;
    bool cancelled = false;
};

Engine& Engine::Instance() {
    static Engine* engine = new Engine();
    return *engine;
}

// Room for what a busy city has going at once (honks, impacts and knock-downs start routines and
// queue destroys in bursts), so its first peaks in play do not grow the lists.
Engine::Engine() {
    routines_.reserve(1024);
    RoutineState::MakeAhead(routines_.capacity());
    delayedDestroys_.reserve(128);
    destroyQueue_.reserve(256);
    destroyBatch_.reserve(256);
    graveyard_.reserve(256);
    // Behaviours switched on and off (people knocked down and standing again, copies taken and
    // given back) leave holes until the list is compacted, so a list runs longer than what it holds.
    for (MessageList& list : lists_) list.items.reserve(2048);
    pendingStart_.reserve(256);
    startBatch_.reserve(256);
}

void Engine::Guard(const char* where, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogError(e.what(), Debug::CurrentStackTrace(2));
    } catch (...) {
        Debug::LogError(std::string("Unknown error in ") + where, Debug::CurrentStackTrace(2));
    }
}

#define ENGINE_GUARDED(expr)                                           \
    try {                                                              \
        expr;                                                          \
    } catch (const std::exception& e) {                                \
        Debug::LogError(e.what(), Debug::CurrentStackTrace(1));        \
    } catch (...) {                                                    \
        Debug::LogError("Unknown error", Debug::CurrentStackTrace(1)); \
    }

// ---- registry and life cycle ----

void Engine::Register(GameObject* go) {
    go->registryIndex_ = static_cast<uint32_t>(owned_.size());
    owned_.emplace_back(go);
    allObjects_.push_back(go);
    if (go->isTemplate_) {
        go->sceneHandle_ = -1;
    } else {
        int building = SceneManager::BuildingSceneHandle();
        go->sceneHandle_ = building ? building : SceneManager::EnsureActiveScene().handle;
    }
}

size_t Engine::ObjectCount() const {
    size_t n = 0;
    for (GameObject* go : allObjects_)
        if (go && !go->isTemplate_ && !go->destroyed_) ++n;
    return n;
}

namespace {
bool Building(const GameObject* go) {
    int b = SceneManager::BuildingSceneHandle();
    return b != 0 && go->scene().handle == b;
}
}  // namespace

void Engine::OnComponentAdded(Component* c) {
    GameObject* go = c->gameObject_;
    if (go->isTemplate_ || Building(go) || !go->activeInHierarchy()) return;
    // Awake may destroy the component; it stays in memory until this returns, so its flag tells.
    HoldFrees hold(*this);
    if (!c->awoken_) {
        c->awoken_ = true;
        ENGINE_GUARDED(c->Internal_Awake());
    }
    if (c->IsAlive() && c->selfEnabled_ && !c->running_ && go->activeInHierarchy()) {
        c->running_ = true;
        ENGINE_GUARDED(c->Internal_Enable());
    }
}

void Engine::Activate(GameObject* go) {
    if (go->isTemplate_ || go->destroyed_ || Building(go)) return;
    Ref<GameObject> keep(go);
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_ || !go->activeInHierarchy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            ENGINE_GUARDED(c->Internal_Awake());
            if (!keep) return;
        }
        if (c->selfEnabled_ && !c->running_ && !c->destroyed_ && go->activeInHierarchy()) {
            c->running_ = true;
            ENGINE_GUARDED(c->Internal_Enable());
            if (!keep) return;
        }
    }
    // By index: a child's messages may re-parent its siblings, and a copy of the list would allocate.
    const auto& kids = go->transform_->children();
    for (size_t i = 0; i < kids.size(); ++i) {
        if (!keep || !go->activeInHierarchy()) return;
        GameObject* child = kids[i]->gameObject();
        if (child->activeSelf_) Activate(child);
    }
}

// A component leaving the running set: its routines and delayed calls end, then it is disabled.
void Engine::Halt(Component* c) {
    if (c->IsKind(Object::kGameBehaviour)) {
        auto* mb = static_cast<GameBehaviour*>(c);
        // Most components never start a routine or a delayed call: skip the scans for them.
        if (mb->startedRoutines_) StopAll(mb);
        if (mb->startedInvokes_) CancelInvoke(mb, {}, true);
        mb->startedRoutines_ = mb->startedInvokes_ = false;
    }
    if (c->running_) {
        c->running_ = false;
        ENGINE_GUARDED(c->Internal_Disable());
    }
}

void Engine::Deactivate(GameObject* go) {
    Ref<GameObject> keep(go);
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Halt(go->components_[i].get());
        if (!keep) return;
    }
    const auto& kids = go->transform_->children();
    for (size_t i = 0; i < kids.size(); ++i) {
        if (!keep) return;
        GameObject* child = kids[i]->gameObject();
        if (child->activeSelf_ && !child->destroyed_) Deactivate(child);
    }
}

void Engine::SetComponentEnabled(Component* c, bool on) {
    c->selfEnabled_ = on;
    GameObject* go = c->gameObject_;
    if (!go || go->isTemplate_ || c->destroyed_ || !c->awoken_) return;
    if (on && !c->running_ && go->activeInHierarchy()) {
        c->running_ = true;
        ENGINE_GUARDED(c->Internal_Enable());
    } else if (!on && c->running_) {
        c->running_ = false;
        ENGINE_GUARDED(c->Internal_Disable());
    }
}

void Engine::KeepAcrossLoads(GameObject* go) {
    if (go->transform_->parent()) {
        Debug::LogWarning("KeepAcrossLoads only works for root GameObjects or components on root GameObjects.");
        return;
    }
    go->sceneHandle_ = SceneManager::KeptAcrossLoadsScene().handle;
}

void Engine::OnBehaviourEnabled(GameBehaviour* mb) {
    // Only the messages the type defines (most define one or two).
    for (unsigned bits = mb->definedMessages_; bits != 0; bits &= bits - 1) {
        int k = std::countr_zero(bits);
        if (mb->listSlots_[k] >= 0) continue;
        auto& items = lists_[k].items;
        mb->listSlots_[k] = static_cast<int32_t>(items.size());
        items.push_back(mb);
    }
    if (!mb->started_ && mb->startSlot_ < 0) {
        mb->startSlot_ = static_cast<int32_t>(pendingStart_.size());
        pendingStart_.push_back(mb);
    }
}

void Engine::OnBehaviourDisabled(GameBehaviour* mb) {
    for (int k = 0; k < kBehaviourMessageCount; ++k) {
        int32_t slot = mb->listSlots_[k];
        if (slot < 0) continue;
        MessageList& list = lists_[k];
        assert(static_cast<size_t>(slot) < list.items.size() && list.items[slot] == mb && "stale message slot");
        list.items[slot] = nullptr;
        ++list.holes;
        mb->listSlots_[k] = -1;
    }
}

// A destroyed behaviour that never started leaves the start list, or the batch now starting, where
// it keeps its slot until its turn.
void Engine::DropPendingStart(Component* c) {
    if (!c->IsKind(Object::kGameBehaviour)) return;
    auto* mb = static_cast<GameBehaviour*>(c);
    if (mb->startSlot_ < 0) return;
    auto slot = static_cast<size_t>(mb->startSlot_);
    if (slot < pendingStart_.size() && pendingStart_[slot] == mb)
        pendingStart_[slot] = nullptr;
    else if (slot < startBatch_.size() && startBatch_[slot] == mb)
        startBatch_[slot] = nullptr;
    else
        assert(false && "stale start slot");
    mb->startSlot_ = -1;
}

// ---- destruction ----

void Engine::ScheduleDestroy(Object* o, float delay) {
    if (delay > 0.0f) {
        delayedDestroys_.push_back(DelayedDestroy{o, o->Life(), time.time + delay});
        return;
    }
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
    destroyQueue_.push_back(o);
}

void Engine::DestroyNow(Object* o) {
    if (o->IsKind(Object::kGameObject))
        DestroyTree(static_cast<GameObject*>(o), true);
    else if (o->IsKind(Object::kComponent))
        DestroyComponent(static_cast<Component*>(o));
}

void Engine::DestroyComponent(Component* c) {
    if (c->destroyed_ || !c->IsAlive()) return;
    if (c->IsKind(Object::kTransform)) {
        Debug::LogError("Can't destroy Transform component of '" + c->name() +
                        "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
        return;
    }
    GameObject* go = c->gameObject_;
    c->destroyed_ = true;
    Halt(c);
    if (c->awoken_) ENGINE_GUARDED(c->Internal_Destroy());
    c->MarkDead();
    DropPendingStart(c);
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            graveyard_.emplace_back(it->release());
            comps.erase(it);
            if (c->IsKind(Object::kGameBehaviour)) go->RecountHearers();
            break;
        }
}

namespace {
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* t : go->transform()->children()) CollectTree(t->gameObject(), out);
}
}  // namespace

void Engine::DestroyTree(GameObject* root, bool immediate) {
    if (root->destroyed_ || !root->IsAlive()) return;
    // The tree goes on a kept list (no allocation per call); a destruction started by an OnDestroy
    // appends after it and takes its part off again, so this call reads its own part by index.
    const size_t first = treeScratch_.size();
    struct Trim {
        std::vector<GameObject*>& list;
        size_t to;
        ~Trim() { list.resize(to); }
    } trim{treeScratch_, first};
    CollectTree(root, treeScratch_);
    const size_t end = treeScratch_.size();
    auto& tree = treeScratch_;
    for (size_t k = first; k < end; ++k) tree[k]->destroyed_ = true;
    // Disable first (while the tree is whole), then destroy.
    for (size_t k = first; k < end; ++k) {
        GameObject* go = tree[k];
        for (size_t i = 0; i < go->components_.size(); ++i) Halt(go->components_[i].get());
    }
    for (size_t k = first; k < end; ++k) {
        GameObject* go = tree[k];
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            c->destroyed_ = true;
            if (c->awoken_) ENGINE_GUARDED(c->Internal_Destroy());
        }
    }
    for (size_t k = first; k < end; ++k) {
        GameObject* go = tree[k];
        for (auto& c : go->components_) {
            c->MarkDead();
            DropPendingStart(c.get());
        }
        go->MarkDead();
    }
    root->transform_->LeaveParent();
    for (size_t k = first; k < end; ++k) {
        size_t idx = tree[k]->registryIndex_;
        allObjects_[idx] = nullptr;
        graveyard_.emplace_back(owned_[idx].release());
        ++emptyRegistrySlots_;
    }
    (void)immediate;
}

void Engine::DestroySceneObjects(int sceneHandle) {
    std::vector<GameObject*> roots;
    for (GameObject* go : allObjects_)
        if (go && !go->destroyed_ && !go->transform_->parent() && go->sceneHandle_ == sceneHandle) roots.push_back(go);
    for (GameObject* go : roots) DestroyTree(go, true);
}

void Engine::ProcessDestroys() {
    if (!delayedDestroys_.empty()) {
        auto due = std::partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                  [&](auto& d) { return d.at > time.time; });
        ScratchList<DelayedDestroy> run;
        run->assign(std::make_move_iterator(due), std::make_move_iterator(delayedDestroys_.end()));
        delayedDestroys_.erase(due, delayedDestroys_.end());
        for (auto& d : run)
            if (d.life->alive) ScheduleDestroy(d.object, 0.0f);
    }
    while (!destroyQueue_.empty()) {
        // Swapping keeps both buffers, so a frame that destroys many objects allocates nothing.
        destroyBatch_.clear();
        destroyBatch_.swap(destroyQueue_);
        // Objects already gone with a destroyed parent wait in the graveyard, so the test is safe.
        for (Object* o : destroyBatch_) {
            if (!o->IsAlive()) continue;
            size_t first = graveyard_.size();
            DestroyNow(o);
            if (!o->IsAlive()) o->destroyQueued_ = false;
            FreeDestroyedSince(first);
        }
    }
}

// Frees what one queued destruction left, while its memory is still in the cache, unless some of it
// waits later in a destroy queue (that entry reads it); then all of it waits for the frame's end.
void Engine::FreeDestroyedSince(size_t first) {
    if (holdFrees_ > 0) return;
    for (size_t i = first; i < graveyard_.size(); ++i) {
        Object* o = graveyard_[i].get();
        if (o->destroyQueued_) return;
        if (o->IsKind(Object::kGameObject))
            for (const auto& c : static_cast<GameObject*>(o)->components_)
                if (c->destroyQueued_) return;
    }
    graveyard_.resize(first);
}

void Engine::Compact() {
    // Only when a quarter of a list is empty, so the cost stays proportional to what left it.
    for (int k = 0; k < kBehaviourMessageCount; ++k) {
        MessageList& list = lists_[k];
        if (list.holes == 0 || list.holes * 4 < list.items.size()) continue;
        size_t w = 0;
        for (size_t r = 0; r < list.items.size(); ++r)
            if (GameBehaviour* mb = list.items[r]) {
                mb->listSlots_[k] = static_cast<int32_t>(w);
                list.items[w++] = mb;
            }
        list.items.resize(w);
        list.holes = 0;
    }
    // Drop the registry's empty slots now and then.
    if (emptyRegistrySlots_ > 64 && emptyRegistrySlots_ * 4 > allObjects_.size()) {
        emptyRegistrySlots_ = 0;
        size_t w = 0;
        for (size_t r = 0; r < owned_.size(); ++r)
            if (owned_[r]) {
                owned_[w] = std::move(owned_[r]);
                owned_[w]->registryIndex_ = static_cast<uint32_t>(w);
                allObjects_[w] = owned_[w].get();
                ++w;
            }
        owned_.resize(w);
        allObjects_.resize(w);
    }
}

void Engine::Cleanup() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->finished; }),
                    routines_.end());
    size_t kept = 0;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        if (invokes_[i]->cancelled) {
            invokes_[i]->life.reset();
            spareInvokes_.push_back(std::move(invokes_[i]));
        } else {
            if (kept != i) invokes_[kept] = std::move(invokes_[i]);
            ++kept;
        }
    }
    invokes_.resize(kept);
    if (holdFrees_ == 0) graveyard_.clear();
}

// ---- the frame ----

void Engine::AddSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) != systems_.end()) return;
    systems_.push_back(s);
    std::stable_sort(systems_.begin(), systems_.end(), [](auto* a, auto* b) { return a->Order() < b->Order(); });
    systemsChanged_ = true;
}

void Engine::RemoveSystem(EngineSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
    systemsChanged_ = true;
}

const std::vector<EngineSystem*>& Engine::Systems() {
    if (systemsChanged_) {
        systemsView_ = systems_;  // reuses the copy's buffer
        systemsChanged_ = false;
    }
    return systemsView_;
}

// Walks the list by index: a message may enable (appended, sent from the next pass) or disable
// (slot emptied) any behaviour; the list only shrinks at the end of the frame.
template <class Fn>
void Engine::Send(BehaviourMessage m, bool startedOnly, Fn&& fn) {
    const auto& items = List(m).items;
    size_t n = items.size();
    for (size_t i = 0; i < n && i < items.size(); ++i) {
        GameBehaviour* mb = items[i];
        if (!mb || (startedOnly && !mb->started_) || !mb->IsRunning()) continue;
        ENGINE_GUARDED(fn(mb));
    }
}

#define FOR_EACH_SYSTEM(call)                                        \
    do {                                                             \
        const auto& list_ = Systems();                               \
        for (size_t i_ = 0; i_ < list_.size(); ++i_) {               \
            EngineSystem* s = list_[i_];                             \
            ENGINE_GUARDED(s->call);                                 \
        }                                                            \
    } while (0)

void Engine::RunStarts() {
    while (!pendingStart_.empty()) {
        // Swapping keeps both buffers, so steady-state frames allocate nothing.
        startBatch_.clear();
        startBatch_.swap(pendingStart_);
        // One pass: a behaviour keeps its slot, now in the batch, until its turn, so one destroyed by
        // an earlier Start leaves the batch (DropPendingStart) and one enabled again is not listed twice.
        for (size_t i = 0; i < startBatch_.size(); ++i) {
            GameBehaviour* mb = startBatch_[i];
            if (!mb) continue;
            mb->startSlot_ = -1;
            if (!mb->IsAlive() || mb->started_ || !mb->IsRunning()) continue;
            mb->started_ = true;
            ENGINE_GUARDED(mb->Start());
        }
    }
}

void Engine::StepFrame(float dt) {
    if (dt < 0) dt = 0;
    inFrame_ = true;
    TimeState& t = time;
    t.frameCount++;
    stats_.frames++;
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.realtime += dt;
    float capped = std::min(dt, t.maximumDeltaTime);
    t.deltaTime = capped * t.timeScale;
    t.smoothDeltaTime = t.smoothDeltaTime * 0.8f + t.deltaTime * 0.2f;
    double frameTime = t.time + t.deltaTime;

    FOR_EACH_SYSTEM(OnFrameStart());
    RunStarts();

    // Physics steps catch up with the frame's game time.
    if (t.timeScale > 0.0f) {
        float fdt = t.fixedDeltaTime;
        while (t.fixedTime + fdt <= frameTime + 1e-9) {
            RunStarts();
            t.inFixedStep = true;
            float savedDelta = t.deltaTime;
            t.deltaTime = fdt;
            t.fixedTime += fdt;
            t.fixedStepCount++;
            stats_.physicsSteps++;
            Send(BehaviourMessage::FixedUpdate, true, [](GameBehaviour* mb) { mb->FixedUpdate(); });
            FOR_EACH_SYSTEM(OnPhysicsStep(fdt));
            ResumeRoutines(WaitKind::FixedUpdate);
            t.deltaTime = savedDelta;
            t.inFixedStep = false;
        }
    }
    t.time = frameTime;

    RunStarts();
    Send(BehaviourMessage::Update, true, [](GameBehaviour* mb) { mb->Update(); });
    ResumeRoutines(WaitKind::NextFrame);
    RunInvokes();
    SceneManager::ProcessAsync();
    FOR_EACH_SYSTEM(OnAfterUpdate());
    Send(BehaviourMessage::LateUpdate, true, [](GameBehaviour* mb) { mb->LateUpdate(); });
    FOR_EACH_SYSTEM(OnRender());
    ResumeRoutines(WaitKind::EndOfFrame);
    FOR_EACH_SYSTEM(OnFrameEnd());
    ProcessDestroys();
    SceneManager::ProcessFrameEnd();
    ProcessDestroys();
    Compact();
    Cleanup();
    inFrame_ = false;
}

void Engine::Run(float seconds, float dt) {
    double end = time.realtime + seconds;
    while (time.realtime + 1e-9 < end && !Application::quitRequested()) StepFrame(dt);
}

void Engine::SendApplicationPause(bool paused) {
    Send(BehaviourMessage::ApplicationPause, false, [paused](GameBehaviour* mb) { mb->OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
    Application::SetFocused(focused);
    Send(BehaviourMessage::ApplicationFocus, false, [focused](GameBehaviour* mb) { mb->OnApplicationFocus(focused); });
}

void Engine::Quit() {
    Send(BehaviourMessage::ApplicationQuit, false, [](GameBehaviour* mb) { mb->OnApplicationQuit(); });
    // The store keeps changes in memory until saved; quitting saves them.
    SettingsStore::Save();
    Application::Quit();
}

void Engine::Reset() {
    FOR_EACH_SYSTEM(OnReset());
    // Destroy everything: scene objects first (their messages run), then templates.
    std::vector<GameObject*> roots;
    for (GameObject* go : allObjects_)
        if (go && !go->destroyed_ && !go->transform_->parent()) roots.push_back(go);
    for (GameObject* go : roots) DestroyTree(go, true);
    routines_.clear();
    invokes_.clear();
    delayedDestroys_.clear();
    destroyQueue_.clear();
    destroyBatch_.clear();
    pendingStart_.clear();
    startBatch_.clear();
    for (MessageList& list : lists_) {
        list.items.clear();
        list.holes = 0;
    }
    if (holdFrees_ == 0) graveyard_.clear();
    owned_.clear();
    allObjects_.clear();
    SceneManager::Reset();
    time = TimeState{};
    stats_ = EngineStats{};
    emptyRegistrySlots_ = 0;
    inFrame_ = false;
    Application::ResetQuitRequest();
    // The game seeds its random source from the clock once; a reset starts every run from one seed,
    // so what a scene does after it does not change from run to run.
    Random::InitState(kResetSeed);
}

// ---- delayed calls ----

void Engine::AddInvoke(GameBehaviour* owner, std::string name, float t, float repeat) {
    owner->startedInvokes_ = true;
    Invoke made{owner, owner->Life(), std::move(name), time.time + std::max(0.0f, t), repeat};
    if (spareInvokes_.empty()) {
        invokes_.push_back(std::make_unique<Invoke>(std::move(made)));
        // Room for all of them to end in one frame.
        if (spareInvokes_.capacity() < invokes_.capacity()) spareInvokes_.reserve(invokes_.capacity());
        return;
    }
    *spareInvokes_.back() = std::move(made);
    invokes_.push_back(std::move(spareInvokes_.back()));
    spareInvokes_.pop_back();
}

void Engine::CancelInvoke(GameBehaviour* owner, std::string_view name, bool all) {
    for (auto& i : invokes_)
        if (i->owner == owner && (all || i->name == name)) i->cancelled = true;
}

bool Engine::IsInvoking(const GameBehaviour* owner, std::string_view name, bool any) const {
    for (auto& i : invokes_)
        if (!i->cancelled && i->owner == owner && (any || i->name == name)) return true;
    return false;
}

void Engine::RunInvokes() {
    size_t n = invokes_.size();
    for (size_t k = 0; k < n; ++k) {
        Invoke* inv = invokes_[k].get();
        if (inv->cancelled) continue;
        if (!inv->life->alive) {
            inv->cancelled = true;
            continue;
        }
        if (time.time + 1e-9 < inv->next) continue;
        GameBehaviour* owner = inv->owner;
        const TypeInfo* info = TypeRegistry::OfObject(*owner);
        const Operation* op = info ? info->FindOperation(inv->name) : nullptr;
        if (inv->repeat > 0.0f)
            inv->next += inv->repeat;
        else
            inv->cancelled = true;
        if (!op) {
            Debug::LogError("Trying to Invoke method: " + (info ? info->Name() : std::string("?")) + "." + inv->name +
                            " couldn't be called.");
            continue;
        }
        ENGINE_GUARDED(op->invoke(owner));
    }
}

}  // namespace platform
