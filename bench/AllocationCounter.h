#pragma once
// Counts C++ heap allocations (operator new) in a benchmark program, by replacing the global
// allocation functions. Include it in exactly one file of a program: each benchmark is one file,
// and a second inclusion fails to link instead of counting twice.
//
// Only allocations made while some AllocationCounter runs are counted, so the benchmark library's
// own bookkeeping between the measured parts stays out. Memory the GL driver or other C code takes
// with malloc is not seen.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

namespace allocation_detail {
inline std::atomic<long> total{0};
inline std::atomic<int> running{0};
inline std::atomic<bool> trap{false};
}  // namespace allocation_detail

// Counts the allocations made while it runs; it runs from construction until Pause().
class AllocationCounter {
public:
    AllocationCounter() { Resume(); }
    ~AllocationCounter() {
        if (running_) Pause();
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    void Pause() {
        if (!running_) return;
        counted_ += allocation_detail::total.load(std::memory_order_relaxed) - start_;
        running_ = false;
        allocation_detail::running.fetch_sub(1, std::memory_order_relaxed);
    }
    void Resume() {
        if (running_) return;
        running_ = true;
        allocation_detail::running.fetch_add(1, std::memory_order_relaxed);
        start_ = allocation_detail::total.load(std::memory_order_relaxed);
    }
    // Allocations counted while this counter ran. Others running at the same time count them too.
    long Count() const {
        return counted_ + (running_ ? allocation_detail::total.load(std::memory_order_relaxed) - start_ : 0);
    }

private:
    long counted_ = 0;
    long start_ = 0;
    bool running_ = false;
};

// Stops the program at the first counted allocation, to find it in a debugger or core dump.
inline void TrapOnCountedAllocation(bool on) { allocation_detail::trap.store(on, std::memory_order_relaxed); }

}  // namespace bench

void* operator new(std::size_t n) {
    using namespace bench::allocation_detail;
    if (running.load(std::memory_order_relaxed) > 0) {
        total.fetch_add(1, std::memory_order_relaxed);
        if (trap.load(std::memory_order_relaxed)) __builtin_trap();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
