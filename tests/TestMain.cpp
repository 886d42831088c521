// The main of every test program: named types register before any test runs, as in the game, and
// the allocation functions count for tests/HeapCount.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/RegisterTypes.h"
#include "platform/core/Application.h"
#ifdef HERO_TEST_GAME_TYPES
#include "app/RegisterTypes.h"
#endif
#include "tests/HeapCount.h"

#if defined(__SANITIZE_ADDRESS__)
#define HERO_TEST_HEAP_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HERO_TEST_HEAP_COUNT 0
#endif
#endif
#ifndef HERO_TEST_HEAP_COUNT
#define HERO_TEST_HEAP_COUNT 1
#endif

namespace {
// The innermost HeapCount of this thread, or null: other threads' allocations are never counted.
thread_local long* heapCounter = nullptr;
}  // namespace

namespace testing_support {
HeapCount::HeapCount() : outer_(heapCounter) { heapCounter = &count_; }
HeapCount::~HeapCount() {
    heapCounter = outer_;
    if (outer_) *outer_ += count_;
}
bool HeapCount::Exact() { return HERO_TEST_HEAP_COUNT != 0; }
}  // namespace testing_support

#if HERO_TEST_HEAP_COUNT
void* operator new(std::size_t n) {
    if (long* c = heapCounter) ++*c;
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
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests play the game as players have it, in debug builds too: the developers' tools stay off
    // (the camera tuning's save key would write into the source data folder, which every later run
    // then reads, while the tests beside this one read it half written).
    platform::Application::SetDebugBuild(false);
#ifdef HERO_TEST_GAME_TYPES
    RegisterGameTypes();
#else
    platform::RegisterPlatformTypes();
#endif
    return RUN_ALL_TESTS();
}
