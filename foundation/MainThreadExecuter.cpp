/*
 * Run appends under the mutex and Update takes callbacks off the front, so they run in order of
 * arrival; with 12 waiting and 5 per frame, three frames empty the queue.
 */
#include "foundation/MainThreadExecuter.h"

#include <utility>

#include "platform/core/TypeInfo.h"

platform::Ref<MainThreadExecuter> MainThreadExecuter::instance;

void MainThreadExecuter::Awake() {
    // A second copy removes its whole object, so the first keeps its queue and stays registered.
    if (instance && instance.get() != this) {
        platform::Object::Destroy(gameObject());
        return;
    }
    platform::Object::KeepAcrossLoads(gameObject());
    instance = this;
}

void MainThreadExecuter::Run(Runnable runnable) {
    std::lock_guard<std::mutex> guard(lock);
    runnables.push_back(std::move(runnable));
}

size_t MainThreadExecuter::PendingCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return runnables.size();
}

void MainThreadExecuter::Update() {
    for (int i = 0; i < RunsPerFrame; ++i) {
        Runnable next;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (runnables.empty()) return;
            // Taken off the queue before it runs, so a callback that throws is not tried again.
            next = std::move(runnables.front());
            runnables.pop_front();
        }
        // Run outside the lock so a callback may queue more; an error ends this frame's draining.
        if (next) next();
    }
}
