#pragma once
// Counts the C++ heap allocations (operator new) this thread makes while a HeapCount lives, for
// tests of what must take no memory once made ahead; other threads' allocations never count. Every
// test program's main file defines the counting allocation functions (tests/TestMain.cpp, with
// bench/AllocationCounter.h). Sanitizer builds give kept blocks to the plain heap, so such tests
// skip unless Exact().
namespace testing_support {

class HeapCount {
public:
    HeapCount();
    ~HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    long Count() const { return count_; }
    // Whether this build counts (false under the address sanitizer).
    static bool Exact();

private:
    long count_ = 0;
    long* outer_ = nullptr;
};

}  // namespace testing_support
