#pragma once
// A queue of callbacks that the main thread drains a few at a time each frame, so notifications
// from other threads touch game state only on the main thread.
#include <deque>
#include <functional>
#include <mutex>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class MainThreadExecuter : public platform::GameBehaviour {
public:
    using Runnable = std::function<void()>;

    int RunsPerFrame = 5;

    MainThreadExecuter() = default;
    MainThreadExecuter(const MainThreadExecuter& other) : GameBehaviour(other), RunsPerFrame(other.RunsPerFrame) {}

    // The surviving instance, or null (no search, no creation).
    static MainThreadExecuter* Instance() { return instance.get(); }

    // Callable from any thread.
    void Run(Runnable runnable);
    // Callbacks waiting (diagnostics and tests).
    size_t PendingCount() const;

    void Awake() override;
    void Update() override;

private:
    static platform::Ref<MainThreadExecuter> instance;
    mutable std::mutex lock;
    std::deque<Runnable> runnables;
};
