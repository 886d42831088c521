// What play does to copies and kept lists after they are made takes no heap memory: counted with
// the benchmarks' allocation hook, whose allocation functions the shared test main defines.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "tests/HeapCount.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/core/ScratchList.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class KeptRoomTest : public testing_support::EngineTest {};

// A routine whose frame (with its samples kept across the wait) is small, as a swing's timer is.
class Swinger : public GameBehaviour {
public:
    Routine Swing(float seconds) {
        float samples[16] = {};
        for (int i = 0; i < 16; ++i) samples[i] = seconds * static_cast<float>(i);
        co_await WaitForSeconds(seconds);
        for (float v : samples) total += v;
    }
    float total = 0.0f;
};

// A fight's worth of them under way at once, the first of their size in the program.
TEST_F(KeptRoomTest, ADozenRoutinesOfASizeNeverRunBeforeStartWithoutHeap) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    auto* swinger = GameObject::Create("Swordsman")->AddComponent<Swinger>();
    Frame();
    RecycledBlocks::KeptFor(64);  // the kept lists exist, as they do from the game's start
    constexpr int kSwings = 20;
    bench::AllocationCounter heap;
    for (int i = 0; i < kSwings; ++i) swinger->StartRoutine(swinger->Swing(0.05f));
    heap.Pause();
    EXPECT_EQ(heap.Count(), 0);
    Run(0.2f);
    EXPECT_FLOAT_EQ(swinger->total, kSwings * 0.05f * (15.0f * 16.0f / 2.0f)) << "each ran to its end";
}

class Driver : public GameBehaviour {
public:
    Routine StartSpeed(float seconds) {
        co_await WaitForSeconds(seconds);
        ++started;
    }
    int started = 0;
};

// A busy street's cars each starting a short routine in one frame: the scheduler's records and
// stacks for them are there from the engine's start.
TEST_F(KeptRoomTest, ARoutineForEachCarOfABusyStreetStartsWithoutHeap) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    constexpr int kCars = 100;
    std::vector<Driver*> drivers;
    for (int i = 0; i < kCars; ++i) drivers.push_back(GameObject::Create("Car")->AddComponent<Driver>());
    Frame();
    long taken = 0;
    {
        testing_support::HeapCount heap;
        for (Driver* d : drivers) d->StartRoutine(d->StartSpeed(0.05f));
        taken = heap.Count();
    }
    EXPECT_EQ(taken, 0);
    Run(0.2f);
    for (Driver* d : drivers) EXPECT_EQ(d->started, 1);
}

// A type no other code borrows lists of.
struct Hit {
    float distance;
};

TEST_F(KeptRoomTest, ScratchListsKeptAheadAreLentAtEveryDepthWithoutHeap) {
    ScratchList<Hit>::Keep(2, 40);
    const std::vector<Hit>* outer = nullptr;
    bench::AllocationCounter heap;
    {
        ScratchList<Hit> first;
        ScratchList<Hit> nested;  // a handler that queries again
        for (int i = 0; i < 40; ++i) {
            first->push_back({1.0f * static_cast<float>(i)});
            nested->push_back({2.0f});
        }
        EXPECT_NE(&*first, &*nested);
        outer = &*first;
    }
    ScratchList<Hit> again;
    heap.Pause();
    EXPECT_EQ(heap.Count(), 0);
    EXPECT_EQ(&*again, outer) << "the list given back last is lent first";
    EXPECT_TRUE(again->empty());
}

}  // namespace
