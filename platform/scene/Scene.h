#pragma once
// Named scenes, built by registered builders; loaded single or additive, at once or over frames.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Delegate.h"

namespace platform {

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct Scene {
    int handle = 0;
    std::string name() const;
    bool isLoaded() const;
    bool IsValid() const;
    int buildIndex() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

// Progress of an asynchronous load. Progress stops at 0.9 until activation is allowed.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    int priority = 0;
    Event<AsyncOperation*> completed;

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    int framesLoading_ = 0;
};

class SceneManager {
public:
    // A builder creates the scene's objects; it runs while the scene is the one being built.
    static void RegisterScene(const std::string& name, std::function<void()> builder);
    static bool HasScene(const std::string& name);

    // Loads at the end of the current frame (at once when no frame is running).
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* UnloadSceneAsync(const std::string& name);
    static AsyncOperation* UnloadSceneAsync(Scene scene);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneAt(int index);
    static int sceneCount();
    // The scene that survives loads (objects marked to be kept live there).
    static Scene KeptAcrossLoadsScene();

    static Event<Scene, LoadSceneMode> sceneLoaded;
    static Event<Scene> sceneUnloaded;
    static Event<Scene, Scene> activeSceneChanged;

    // Engine internals.
    static void ProcessFrameEnd();
    static void ProcessAsync();
    static int BuildingSceneHandle();
    // An empty scene is made active when objects are created before any scene was loaded.
    static Scene EnsureActiveScene();
    static void Reset();
};

}  // namespace platform
