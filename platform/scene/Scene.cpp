/*
 * Keeps the registered scene builders and the list of current scenes, and loads a scene by running
 * its builder and then activating the roots it made. LoadScene does this at once outside a frame;
 * inside one it queues the request, as LoadSceneAsync does in either case. Both kinds share one
 * queue: ProcessAsync advances an async request at its front, and ProcessFrameEnd runs the plain
 * ones there. A plain load queued behind an async one therefore waits for it.
 */
#include "platform/scene/detail/EngineAccess.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {

constexpr int kDontDestroyHandle = 1;

struct SceneData {
    int handle;
    std::string name;
    int buildIndex;
    bool loaded;
};

struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::unique_ptr<AsyncOperation> op;  // null for a plain LoadScene
};

struct State {
    std::map<std::string, std::function<void()>> builders;
    std::vector<std::string> buildOrder;
    std::vector<SceneData> scenes;
    // Handle 0 means no scene and 1 is the kept objects' scene, so listed scenes count from 2.
    int nextHandle = 2;
    int active = 0;
    int building = 0;
    std::deque<PendingLoad> pending;
    std::vector<std::unique_ptr<AsyncOperation>> finishedOps;  // kept so callers' pointers stay valid
};

State& S() {
    // Never deleted, so the state can still be used while other statics are being destroyed.
    static State* s = new State();
    return *s;
}

// The pointer leads into the scenes vector and must not be kept across anything that adds or
// erases scenes.
SceneData* Find(int handle) {
    for (auto& d : S().scenes)
        if (d.handle == handle) return &d;
    return nullptr;
}

void Unload(SceneData& d) {
    EngineAccess::DestroySceneObjects(d.handle);
    // Cleared before the event, so listeners see the scene as not loaded. The entry itself is
    // still listed, so they can read its name; callers erase it afterwards.
    d.loaded = false;
    SceneManager::sceneUnloaded.Invoke(Scene{d.handle});
}

void DoLoad(const std::string& name, LoadSceneMode mode) {
    State& s = S();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings.");
        return;
    }
    if (mode == LoadSceneMode::Single) {
        // The old scenes go first: their unload is announced before the new scene's load.
        for (auto& d : s.scenes)
            if (d.loaded && d.handle != kDontDestroyHandle) Unload(d);
        s.scenes.erase(std::remove_if(s.scenes.begin(), s.scenes.end(),
                                      [](auto& d) { return !d.loaded && d.handle != kDontDestroyHandle; }),
                       s.scenes.end());
    }
    // The place in registration order: with "Menu" registered first and "Race" second, Race gets
    // 1.
    int index = static_cast<int>(std::find(s.buildOrder.begin(), s.buildOrder.end(), name) - s.buildOrder.begin());
    SceneData data{s.nextHandle++, name, index, true};
    s.scenes.push_back(data);
    Scene previous{s.active};
    // An additive load becomes the active scene only when there is none. This happens before the
    // builder runs, so the builder already sees the new active scene.
    if (mode == LoadSceneMode::Single || s.active == 0) s.active = data.handle;
    // Saved and put back rather than zeroed, so that a load made from inside a builder returns to
    // the outer scene's handle.
    int savedBuilding = s.building;
    s.building = data.handle;
    Engine::Guard("scene builder", it->second);
    s.building = savedBuilding;
    // Objects of the scene wake together once all are built.
    std::vector<GameObject*> roots = Scene{data.handle}.GetRootGameObjects();
    // The list was made before any root woke, so each one is asked again whether it is still alive
    // and switched on.
    for (GameObject* go : roots)
        if (go->IsAlive() && go->activeSelf()) EngineAccess::Activate(go);
    if (mode == LoadSceneMode::Single) Engine::Instance().time.levelLoadTime = Engine::Instance().time.time;
    SceneManager::sceneLoaded.Invoke(Scene{data.handle}, mode);
    if (!(previous == Scene{s.active})) SceneManager::activeSceneChanged.Invoke(previous, Scene{s.active});
}

}  // namespace

Event<Scene, LoadSceneMode> SceneManager::sceneLoaded;
Event<Scene> SceneManager::sceneUnloaded;
Event<Scene, Scene> SceneManager::activeSceneChanged;

std::string Scene::name() const {
    if (handle == kDontDestroyHandle) return "KeepAcrossLoads";
    SceneData* d = Find(handle);
    return d ? d->name : std::string();
}
bool Scene::isLoaded() const {
    if (handle == kDontDestroyHandle) return true;
    SceneData* d = Find(handle);
    return d && d->loaded;
}
bool Scene::IsValid() const { return handle == kDontDestroyHandle || Find(handle) != nullptr; }
int Scene::buildIndex() const {
    SceneData* d = Find(handle);
    return d ? d->buildIndex : -1;
}
// Walks every object of the engine and builds a new vector, as does rootCount, so a caller in a
// loop should keep the result.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::Instance().AllObjects())
        if (go && go->IsAlive() && !go->isTemplate() && !go->transform()->parent() && go->scene().handle == handle)
            out.push_back(go);
    return out;
}
int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

void SceneManager::RegisterScene(const std::string& name, std::function<void()> builder) {
    State& s = S();
    // Registering a name again replaces its builder but keeps its place, so build indices don't
    // shift.
    if (!s.builders.count(name)) s.buildOrder.push_back(name);
    s.builders[name] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!Engine::Instance().InFrame()) {
        DoLoad(name, mode);
        return;
    }
    // The null operation is what marks a plain load in the queue.
    S().pending.push_back(PendingLoad{name, mode, nullptr});
}

AsyncOperation* SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_unique<AsyncOperation>();
    // The operation stays at the same address while its unique_ptr moves from the queue to
    // finishedOps, so this pointer remains good until Reset.
    AsyncOperation* raw = op.get();
    S().pending.push_back(PendingLoad{name, mode, std::move(op)});
    return raw;
}

AsyncOperation* SceneManager::UnloadSceneAsync(const std::string& name) { return UnloadSceneAsync(GetSceneByName(name)); }

AsyncOperation* SceneManager::UnloadSceneAsync(Scene scene) {
    auto op = std::make_unique<AsyncOperation>();
    AsyncOperation* raw = op.get();
    if (SceneData* d = Find(scene.handle); d && d->loaded) {
        Unload(*d);
        State& s = S();
        s.scenes.erase(std::remove_if(s.scenes.begin(), s.scenes.end(), [&](auto& x) { return x.handle == scene.handle; }),
                       s.scenes.end());
        // The oldest scene still listed takes over, or 0 when none is left.
        if (s.active == scene.handle) s.active = s.scenes.empty() ? 0 : s.scenes.front().handle;
    }
    // The unload is complete before this returns, so the operation comes back already done, also
    // for a scene that was not loaded.
    raw->progress_ = 1.0f;
    raw->done_ = true;
    S().finishedOps.push_back(std::move(op));
    return raw;
}

void SceneManager::ProcessAsync() {
    State& s = S();
    // Loads run one at a time, in order of request.
    if (s.pending.empty() || !s.pending.front().op) return;
    PendingLoad& p = s.pending.front();
    AsyncOperation* op = p.op.get();
    op->framesLoading_++;
    // Successive calls give 0.3, 0.6 and 0.9, so the load happens on the third call at the
    // earliest. With allowSceneActivation off, progress stays at 0.9 and the requests behind it
    // wait.
    op->progress_ = std::min(0.9f, op->framesLoading_ * 0.3f);
    if (op->progress_ < 0.9f || !op->allowSceneActivation) return;
    // Taken off the queue before loading, since builders and listeners may queue more loads and p
    // refers into the deque. The local keeps the operation alive meanwhile.
    PendingLoad done = std::move(p);
    s.pending.pop_front();
    DoLoad(done.name, done.mode);
    op->progress_ = 1.0f;
    op->done_ = true;
    s.finishedOps.push_back(std::move(done.op));
    op->completed.Invoke(op);
}

void SceneManager::ProcessFrameEnd() {
    State& s = S();
    // Stops at the first async request to keep the order. The queue is looked at afresh each time
    // round, so a plain load queued by a builder here can run in this same call.
    while (!s.pending.empty() && !s.pending.front().op) {
        PendingLoad p = std::move(s.pending.front());
        s.pending.pop_front();
        DoLoad(p.name, p.mode);
    }
}

int SceneManager::BuildingSceneHandle() { return S().building; }

Scene SceneManager::GetActiveScene() { return Scene{S().active}; }

Scene SceneManager::EnsureActiveScene() {
    State& s = S();
    if (s.active == 0) {
        // No builder stands behind this scene, hence the build index of -1.
        SceneData data{s.nextHandle++, "Untitled", -1, true};
        s.scenes.push_back(data);
        s.active = data.handle;
    }
    return Scene{s.active};
}

bool SceneManager::SetActiveScene(Scene scene) {
    SceneData* d = Find(scene.handle);
    // The kept objects' scene is refused here too, since it has no entry in the list.
    if (!d || !d->loaded) return false;
    Scene prev{S().active};
    S().active = scene.handle;
    if (!(prev == scene)) activeSceneChanged.Invoke(prev, scene);
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    // If the same scene was loaded twice additively, the older one is returned.
    for (auto& d : S().scenes)
        if (d.loaded && d.name == name) return Scene{d.handle};
    return Scene{0};
}

Scene SceneManager::GetSceneAt(int index) {
    int i = 0;
    // The index counts loaded scenes only; i moves on just for those, because the loaded test
    // comes first.
    for (auto& d : S().scenes)
        if (d.loaded && i++ == index) return Scene{d.handle};
    return Scene{0};
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& d : S().scenes) n += d.loaded;
    return n;
}

Scene SceneManager::KeptAcrossLoadsScene() { return Scene{kDontDestroyHandle}; }

void SceneManager::Reset() {
    // Builders, build order and the handle counter stay. Handles are thus not reused, and a Scene
    // value from before a reset can't match a later scene.
    State& s = S();
    s.scenes.clear();
    s.active = 0;
    s.building = 0;
    s.pending.clear();
    // Frees the finished operations, so pointers returned by the async calls must not be used
    // after this.
    s.finishedOps.clear();
    sceneLoaded.Clear();
    sceneUnloaded.Clear();
    activeSceneChanged.Clear();
}

}  // namespace platform
