#include "platform/core/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

namespace {
void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
}  // namespace

int WorkerPool::DefaultThreads() {
    if (const char* v = std::getenv("HERO_WORKERS"); v && *v) {
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        if (end != v && *end == '\0') return static_cast<int>(std::clamp(n, 1L, 64L));
    }
    // One unless asked: on the machines measured, waking the threads for the animators' poses
    // (about a tenth of a busy frame's work, in items of a microsecond) cost what sharing saved.
    return 1;
}

WorkerPool::WorkerPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(park_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WorkerPool::Work(ItemFn fn, void* context, size_t count) {
    while (!failed_.load(std::memory_order_relaxed)) {
        const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return;
        try {
            fn(context, i);
        } catch (...) {
            if (!failed_.exchange(true)) error_ = std::current_exception();
        }
    }
}

void WorkerPool::Run(size_t count, ItemFn fn, void* context) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        for (size_t i = 0; i < count; ++i) fn(context, i);
        return;
    }
    // Closed and nobody in it: the fields are the caller's to write.
    fn_ = fn;
    context_ = context;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    failed_.store(false, std::memory_order_relaxed);
    error_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(park_);
        job_.fetch_add(1);  // open
    }
    wake_.notify_all();
    Work(fn, context, count);
    job_.fetch_add(1);  // closed: a thread arriving now leaves without reading the job
    for (int spins = 0; inJob_.load() != 0; ++spins) {
        if (spins < 4096) Relax();
        else std::this_thread::yield();
    }
    if (error_) {
        std::exception_ptr e = std::move(error_);
        error_ = nullptr;
        std::rethrow_exception(e);
    }
}

void WorkerPool::Loop() {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(park_);
            wake_.wait(lock, [&] { return stop_ || job_.load() != seen; });
            if (stop_) return;
            seen = job_.load();
        }
        const unsigned job = seen;
        if ((job & 1u) == 0) continue;  // over before this thread woke
        inJob_.fetch_add(1);
        if (job_.load() == job) Work(fn_, context_, count_);
        inJob_.fetch_sub(1);
    }
}

}  // namespace platform
