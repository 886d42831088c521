#pragma once
// A few threads, started once and parked between jobs, that share a loop over independent items
// with the thread that asks. The caller takes items too and returns when every item is done, so a
// worker that wakes late (a busy machine) only lends less help; it never holds the caller back
// beyond the item it took.
//
// Items must not touch what another item touches, nor anything the caller's other code shares
// without a lock (logging, the scene, the clocks): a job is pure work over the items' own data.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace platform {

class WorkerPool {
public:
    // `threads` share each job, the caller included: 1 (or less) starts none and runs jobs inline.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The number of threads for a job when none is asked for: HERO_WORKERS from the environment
    // when set (at least 1; the machine's hardware threads less one, at most 4, suit most), else 1.
    static int DefaultThreads();

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls fn(i) once for every i in [0, count), spread over the threads; returns when all are done.
    // An exception out of an item ends the job early (items not begun are skipped) and the first
    // one is thrown again here once the threads have let go of the job.
    template <class Fn>
    void ParallelFor(size_t count, Fn&& fn) {
        using F = std::remove_reference_t<Fn>;
        Run(count, [](void* f, size_t i) { (*static_cast<F*>(f))(i); }, static_cast<void*>(&fn));
    }

private:
    using ItemFn = void (*)(void*, size_t);
    void Run(size_t count, ItemFn fn, void* context);
    void Work(ItemFn fn, void* context, size_t count);
    void Loop();

    std::vector<std::thread> workers_;
    // The job: written by the caller while it is closed, read by threads that joined it.
    ItemFn fn_ = nullptr;
    void* context_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    // Odd while a job is open. A thread joins by counting itself in `inJob_` and then seeing the
    // job still open; the caller closes it and waits for `inJob_` to drop to 0, so nobody reads
    // the job's fields after the caller has moved on.
    std::atomic<unsigned> job_{0};
    std::atomic<int> inJob_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;
    // Parked threads wait here for a job to open, or for the pool to close.
    std::mutex park_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace platform
