#pragma once
// Counts C++ heap allocations (operator new) in a benchmark or test program, by replacing the global
// allocation functions. A benchmark includes it in exactly one file (each benchmark is one file; a
// second inclusion fails to link instead of counting twice). In a test program (HERO_TEST_PROGRAM)
// the shared main defines the functions, so any test file may include it for the counter.
//
// Only allocations made while some AllocationCounter runs are counted, so the benchmark library's
// own bookkeeping between the measured parts stays out. Memory the GL driver or other C code takes
// with malloc is not seen.
//
// With HERO_ALLOC_TRACE set in the environment, each counted allocation's call stack is kept too and
// the most frequent stacks are written to standard error at exit, as "binary+offset" lines for
// `addr2line -Cfpi -e <binary>`; the trace takes no heap memory of its own. A benchmark that counts
// some frames apart (those in which a pool made a copy) holds each frame's stacks with
// TraceFrameBegin() and keeps or drops them with TraceFrameEnd(), so the trace shows what it reports.
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace bench {

namespace allocation_detail {
inline std::atomic<long> total{0};
inline std::atomic<int> running{0};
inline std::atomic<bool> trap{false};
// This thread's own count while one is taken (tests' HeapCount): other threads never add to it.
inline thread_local long* threadCount = nullptr;

// The call stacks of counted allocations, in a fixed table (the first ones seen win when it fills).
struct StackTable {
    static constexpr int kDepth = 20, kSkip = 2, kStacks = 512;
    struct Entry {
        void* frames[kDepth];
        int depth;
        long count;
        long pending;  // counted in the open frame, not yet kept
    };
    Entry entries[kStacks];
    int used = 0;
    long dropped = 0;
    bool inside = false;
    bool holding = false;
    bool printing = false;

    static bool Enabled() {
        static const int on = std::getenv("HERO_ALLOC_TRACE") ? 1 : 0;
        return on != 0;
    }
    // Kept out of line: the stack is read from here, two frames (this and operator new) above the caller.
    __attribute__((noinline)) void Record() {
        if (inside) return;
        inside = true;
        void* frames[kDepth + kSkip];
        const int n = ::backtrace(frames, kDepth + kSkip);
        const int depth = std::max(0, n - kSkip);
        Entry* found = nullptr;
        for (int i = 0; i < used && !found; ++i)
            if (entries[i].depth == depth && std::memcmp(entries[i].frames, frames + kSkip, sizeof(void*) * static_cast<size_t>(depth)) == 0)
                found = &entries[i];
        if (!found && used < kStacks) {
            found = &entries[used++];
            std::memcpy(found->frames, frames + kSkip, sizeof(void*) * static_cast<size_t>(depth));
            found->depth = depth;
            found->count = 0;
            found->pending = 0;
            if (!printing) {
                printing = true;
                std::atexit([] { Table().Print(); });
            }
        }
        if (found) ++(holding ? found->pending : found->count);
        else ++dropped;
        inside = false;
    }
    void EndFrame(bool keep) {
        int kept = 0;
        for (int i = 0; i < used; ++i) {
            if (keep) entries[i].count += entries[i].pending;
            entries[i].pending = 0;
            // A stack met only in dropped frames gives its place back: the copies a pool makes
            // would otherwise fill the table and leave the counted stacks out.
            if (entries[i].count == 0) continue;
            if (kept != i) entries[kept] = entries[i];
            ++kept;
        }
        used = kept;
        holding = false;
    }
    void Print() {
        std::sort(entries, entries + used, [](const Entry& a, const Entry& b) { return a.count > b.count; });
        std::fprintf(stderr, "counted allocations by call stack (%d stacks, %ld not kept)\n", used, dropped);
        for (int i = 0; i < std::min(used, 200); ++i) {
            if (entries[i].count == 0) break;
            std::fprintf(stderr, "== %ld\n", entries[i].count);
            for (int f = 0; f < entries[i].depth; ++f) {
                Dl_info info{};
                if (::dladdr(entries[i].frames[f], &info) && info.dli_fname)
                    std::fprintf(stderr, "  %s+0x%lx\n", info.dli_fname,
                                 static_cast<unsigned long>(static_cast<char*>(entries[i].frames[f]) - static_cast<char*>(info.dli_fbase) - 1));
            }
        }
    }
    static StackTable& Table() {
        static StackTable table;
        return table;
    }
};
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

// Holds the stacks traced from here until TraceFrameEnd(keep), which keeps them or drops them.
inline void TraceFrameBegin() {
    if (allocation_detail::StackTable::Enabled()) allocation_detail::StackTable::Table().holding = true;
}
inline void TraceFrameEnd(bool keep) {
    if (allocation_detail::StackTable::Enabled()) allocation_detail::StackTable::Table().EndFrame(keep);
}

// Stops the program at the first counted allocation, to find it in a debugger or core dump.
inline void TrapOnCountedAllocation(bool on) { allocation_detail::trap.store(on, std::memory_order_relaxed); }

}  // namespace bench

#if !defined(HERO_TEST_PROGRAM) || defined(HERO_ALLOCATION_HOOK_HERE)
void* operator new(std::size_t n) {
    using namespace bench::allocation_detail;
    if (long* mine = threadCount) ++*mine;
    if (running.load(std::memory_order_relaxed) > 0) {
        total.fetch_add(1, std::memory_order_relaxed);
        if (trap.load(std::memory_order_relaxed)) __builtin_trap();
        if (StackTable::Enabled()) StackTable::Table().Record();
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
// Kept out of line: inlined into a caller that the compiler sees take the block from operator new,
// the free would be reported as a mismatched pair (the tests build with warnings as errors).
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif
