/*
 * Runs jobs through WorkerPool::ParallelFor and checks that each item runs once, that the caller
 * can read the results as soon as the call returns, and that an exception thrown by an item comes
 * out of the call. Pools of one thread and of several go through the same checks where order does
 * not matter. The default thread count is read from HERO_WORKERS, which a scoped helper sets and
 * restores around each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/WorkerPool.h"

using platform::WorkerPool;

namespace {

// HERO_WORKERS for the length of a test, put back as it was after.
class WorkersVariable {
public:
    // A null value unsets the variable. The old value is copied into a string first, because
    // setenv may invalidate the pointer getenv returned.
    explicit WorkersVariable(const char* value) {
        if (const char* v = std::getenv("HERO_WORKERS")) before_ = v;
        if (value) setenv("HERO_WORKERS", value, 1);
        else unsetenv("HERO_WORKERS");
    }
    ~WorkersVariable() {
        if (before_) setenv("HERO_WORKERS", before_->c_str(), 1);
        else unsetenv("HERO_WORKERS");
    }

private:
    // Empty means the variable was not set, which differs from set to an empty text.
    std::optional<std::string> before_;
};

TEST(WorkerPoolTest, EveryItemRunsOnceAndTheCallerSeesWhatTheItemsWrote) {
    for (int threads : {1, 2, 4}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        // Jobs one after another, of sizes below and above the thread count: the plain (not atomic)
        // counts must all read 1 once the call returns.
        for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{1000}}) {
            for (int round = 0; round < 20; ++round) {
                std::vector<int> runs(count, 0);
                // Each item writes only its own element, so no two threads touch the same int and
                // no lock is needed.
                pool.ParallelFor(count, [&](size_t i) { ++runs[i]; });
                for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << threads << " threads, item " << i << " of " << count;
            }
        }
    }
}

// The unlocked push_back calls are valid only because a single thread runs all the items; with
// more threads they would race.
TEST(WorkerPoolTest, OneThreadRunsEveryItemOnTheCallersThreadInOrder) {
    WorkerPool pool(1);
    std::vector<size_t> order;
    std::vector<std::thread::id> where;
    pool.ParallelFor(5, [&](size_t i) {
        order.push_back(i);
        where.push_back(std::this_thread::get_id());
    });
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
    for (const std::thread::id& id : where) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(WorkerPoolTest, AnItemsExceptionReachesTheCallerAndThePoolWorksOn) {
    for (int threads : {1, 4}) {
        WorkerPool pool(threads);
        try {
            // Only the exception is checked here, not which of the other items ran.
            pool.ParallelFor(200, [](size_t i) {
                if (i == 37) throw std::runtime_error("item 37 failed");
            });
            ADD_FAILURE() << threads << " threads: the item's exception was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 37 failed");
        }
        // A fresh job on the same pool shows that the failed one left nothing behind: no item is
        // skipped, repeated or met by the old exception.
        std::vector<int> runs(300, 0);
        pool.ParallelFor(runs.size(), [&](size_t i) { ++runs[i]; });
        for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << threads << " threads, item " << i;
    }
}

TEST(WorkerPoolTest, TheThreadCountComesFromTheEnvironmentElseIsOne) {
    struct Case {
        const char* value;
        int threads;
    };
    // Numbers below 1, text that is no number, empty text and an unset variable all fall back to
    // one thread.
    for (Case c : {Case{"3", 3}, Case{"1", 1}, Case{"0", 1}, Case{"-2", 1}, Case{"6", 6}, Case{"two", 1}, Case{"", 1},
                   Case{nullptr, 1}}) {
        // Destroyed at the end of each pass, so every case starts from the variable as it was
        // before the test.
        WorkersVariable set(c.value);
        EXPECT_EQ(WorkerPool::DefaultThreads(), c.threads) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
