#pragma once
// The frame driver. The app runs it in real time; tests step it by hand with StepFrame(dt).
//
// Order of one frame: input and systems' frame start -> pending Start calls -> physics steps
// (each: FixedUpdate, the systems' physics step with contacts and triggers, routines waiting for
// the physics step) -> Update -> routines and delayed calls -> systems' after-update (animation)
// -> LateUpdate -> systems' render -> routines waiting for the end of the frame -> deferred
// destruction and scene loads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Routine.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace platform {

// A facility that joins the frame (physics, animation, rendering, audio, input).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameStart() {}
    // After FixedUpdate of one physics step of `dt` seconds.
    virtual void OnPhysicsStep(float dt) {}
    // Between Update and LateUpdate.
    virtual void OnAfterUpdate() {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    // Before the engine's state is wiped (tests) or at shutdown.
    virtual void OnReset() {}
    // Lower runs first.
    virtual int Order() const { return 0; }
};

struct EngineStats {
    long frames = 0;
    long physicsSteps = 0;
};

class Engine {
    // Behaviours that define one message, in the order they were enabled. Leaving empties the slot
    // (O(1)); the slots are compacted at the end of a frame once enough of them are empty.
    struct MessageList {
        std::vector<GameBehaviour*> items;
        size_t holes = 0;
    };

public:
    static Engine& Instance();

    // Runs one frame of `dt` seconds of real time.
    void StepFrame(float dt);
    // Runs frames of `dt` until `seconds` of real time have passed.
    void Run(float seconds, float dt = 1.0f / 60.0f);
    bool InFrame() const { return inFrame_; }

    // Destroys every object, scene, routine and timer; time starts again and `Random` takes
    // `kResetSeed`. Tests call it between cases.
    void Reset();
    static constexpr int kResetSeed = 1;

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Application messages to every running behaviour.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void Quit();

    const EngineStats& Stats() const { return stats_; }
    // Objects alive in the loaded scenes (templates not counted).
    size_t ObjectCount() const;
    const std::vector<GameObject*>& AllObjects() const { return allObjects_; }
    // Running behaviours that receive the message (those whose type defines it).
    size_t ListedBehaviours(BehaviourMessage m) const {
        const MessageList& l = lists_[static_cast<int>(m)];
        return l.items.size() - l.holes;
    }

    // Calls fn, logging an exception from it with its stack; the frame goes on.
    static void Guard(const char* where, const std::function<void()>& fn);


    struct TimeState {
        float deltaTime = 0.0f, unscaledDeltaTime = 0.0f, fixedDeltaTime = 0.02f, timeScale = 1.0f;
        double time = 0.0, unscaledTime = 0.0, fixedTime = 0.0, realtime = 0.0, levelLoadTime = 0.0;
        float maximumDeltaTime = 1.0f / 3.0f, smoothDeltaTime = 0.0f;
        int frameCount = 0;
        long fixedStepCount = 0;
        bool inFixedStep = false;
        double accumulator = 0.0;
    };
    TimeState time;

private:
    // Entry points of the scene objects themselves; not for game code.
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend class GameBehaviour;
    friend struct EngineAccess;
    void Register(GameObject* go);
    void Activate(GameObject* go);
    void Deactivate(GameObject* go);
    void OnComponentAdded(Component* c);
    void SetComponentEnabled(Component* c, bool on);
    void ScheduleDestroy(Object* o, float delay);
    void DestroyNow(Object* o);
    void KeepAcrossLoads(GameObject* go);
    void DestroySceneObjects(int sceneHandle);
    RoutineHandle Start(GameBehaviour* owner, Routine routine);
    void Stop(const RoutineHandle& c);
    void StopAll(GameBehaviour* owner);
    void AddInvoke(GameBehaviour* owner, std::string name, float time, float repeat);
    void CancelInvoke(GameBehaviour* owner, std::string_view name, bool all);
    bool IsInvoking(const GameBehaviour* owner, std::string_view name, bool any) const;
    void OnBehaviourEnabled(GameBehaviour* mb);
    void OnBehaviourDisabled(GameBehaviour* mb);

    Engine();
    MessageList& List(BehaviourMessage m) { return lists_[static_cast<int>(m)]; }
    template <class Fn>
    void Send(BehaviourMessage m, bool startedOnly, Fn&& fn);
    // The systems as of the last change; phases walk this copy so a system may join or leave meanwhile.
    const std::vector<EngineSystem*>& Systems();
    void RunStarts();
    void ResumeRoutines(WaitKind phase);
    void RunInvokes();
    void ProcessDestroys();
    void FreeDestroyedSince(size_t first);
    void Compact();
    void DestroyTree(GameObject* go, bool immediate);
    void DestroyComponent(Component* c);
    void Halt(Component* c);
    void DropPendingStart(Component* c);
    void Cleanup();

    struct Invoke;
    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> allObjects_;
    MessageList lists_[kBehaviourMessageCount];
    std::vector<GameBehaviour*> pendingStart_;
    std::vector<GameBehaviour*> startBatch_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<std::unique_ptr<Invoke>> invokes_;
    // Ended ones, taken again by the next: a timer started in play takes no heap once there were as many.
    std::vector<std::unique_ptr<Invoke>> spareInvokes_;
    struct DelayedDestroy {
        Object* object;
        std::shared_ptr<ObjectLife> life;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Object*> destroyQueue_;
    std::vector<Object*> destroyBatch_;
    std::vector<GameObject*> treeScratch_;  // trees being destroyed, innermost last
    std::vector<std::unique_ptr<Object>> graveyard_;
    // While above zero, destroyed objects stay in the graveyard (the engine still reads their flags).
    int holdFrees_ = 0;
    struct HoldFrees {
        Engine& engine;
        explicit HoldFrees(Engine& e) : engine(e) { ++engine.holdFrees_; }
        ~HoldFrees() { --engine.holdFrees_; }
        HoldFrees(const HoldFrees&) = delete;
        HoldFrees& operator=(const HoldFrees&) = delete;
    };
    std::vector<EngineSystem*> systems_;
    std::vector<EngineSystem*> systemsView_;
    bool systemsChanged_ = false;
    size_t emptyRegistrySlots_ = 0;
    EngineStats stats_;
    bool inFrame_ = false;
};

}  // namespace platform
