/*
 * Checks delegates, which hold one callable, and events, which hold a list of delegates and call
 * them in order. Listeners write what they received into a shared vector, and the tests compare
 * that vector with the calls expected, so both the order and the number of calls count. A group of
 * tests changes an event while it is being raised: a raise works on the list it began with, and
 * changes show from the next raise on, nested ones included. The others count live callables
 * through copies and moves, and heap allocations while listeners are added.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Delegate.h"
#include "tests/HeapCount.h"

using namespace platform;

namespace {

// Mixes who was called with what was passed: listener 2 given 5 records 205, while Other records
// -5. The vector is only pointed to, so it must outlive the listener.
struct Listener {
    std::vector<int>* out;
    int id;
    void On(int v) { out->push_back(id * 100 + v); }
    void Other(int v) { out->push_back(-v); }
};

TEST(EventTest, SameTargetAndOperationCompareEqual) {
    std::vector<int> out;
    Listener a{&out, 1}, b{&out, 2};
    using D = Delegate<void(int)>;
    EXPECT_TRUE(D::Bind(&a, &Listener::On) == D::Bind(&a, &Listener::On));
    EXPECT_FALSE(D::Bind(&a, &Listener::On) == D::Bind(&b, &Listener::On));
    EXPECT_FALSE(D::Bind(&a, &Listener::On) == D::Bind(&a, &Listener::Other));
    D lambda = [&](int) {};
    D copy = lambda;
    // A copy equals its source, but a second lambda with the same body does not. Code that wants
    // to remove a lambda from an event must therefore keep the delegate it added.
    EXPECT_TRUE(lambda == copy);
    EXPECT_FALSE(lambda == D([&](int) {}));
}

TEST(EventTest, AddUniqueAndRemove) {
    std::vector<int> out;
    Listener a{&out, 1}, b{&out, 2};
    Event<int> e;
    using D = Delegate<void(int)>;
    e.AddUnique(D::Bind(&a, &Listener::On));
    e.AddUnique(D::Bind(&a, &Listener::On));
    e.Add(D::Bind(&b, &Listener::On));
    e.Invoke(5);
    // Listener a appears once although it was offered twice: with 5 it gives 1 * 100 + 5 = 105,
    // and b gives 205.
    EXPECT_EQ(out, (std::vector<int>{105, 205}));
    e.Remove(D::Bind(&a, &Listener::On));
    out.clear();
    e.Invoke(1);
    EXPECT_EQ(out, (std::vector<int>{201}));
}

TEST(EventTest, ListenersAddedOrRemovedDuringDispatch) {
    Event<> e;
    std::vector<int> out;
    Delegate<void()> second = [&] { out.push_back(2); };
    Delegate<void()> added = [&] { out.push_back(3); };
    e.Add([&] {
        out.push_back(1);
        e.Remove(second);
        e.Add(added);
    });
    e.Add(second);
    e.Invoke();
    // The raise calls the listeners present when it began: the removed one still runs, the added one waits.
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    out.clear();
    // Takes off what the first raise added. The next raise therefore prints only 1, but its first
    // listener adds the delegate again, which the raise after that one shows.
    e.Remove(added);
    e.Invoke();
    EXPECT_EQ(out, (std::vector<int>{1}));
    out.clear();
    e.Invoke();
    EXPECT_EQ(out, (std::vector<int>{1, 3}));  // added by the raise before
}

TEST(EventTest, NestedRaiseSeesChangesMadeBeforeItBeganAndOuterRaiseKeepsItsList) {
    Event<int> e;
    std::vector<std::string> out;
    Delegate<void(int)> late = [&](int depth) { out.push_back("late" + std::to_string(depth)); };
    Delegate<void(int)> doomed = [&](int depth) { out.push_back("doomed" + std::to_string(depth)); };
    e.Add([&](int depth) {
        out.push_back("first" + std::to_string(depth));
        // Only the outer raise changes the list and raises again; without this test the listener
        // would call itself without end.
        if (depth == 0) {
            e.Add(late);
            e.Remove(doomed);
            e.Invoke(1);
        }
    });
    e.Add(doomed);
    e.Invoke(0);
    // The outer raise holds first and doomed. The nested one starts after the changes, so it calls
    // first and late; then the outer one goes on to doomed, and late0 never appears.
    EXPECT_EQ(out, (std::vector<std::string>{"first0", "first1", "late1", "doomed0"}));
    EXPECT_FALSE(e.Contains(doomed));
    EXPECT_TRUE(e.Contains(late));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, ClearDuringARaiseLetsThatRaiseFinish) {
    Event<> e;
    int runs = 0;
    e.Add([&] {
        ++runs;
        e.Clear();
    });
    e.Add([&] { ++runs; });
    e.Invoke();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(e.Empty());
    e.Invoke();
    EXPECT_EQ(runs, 2);
}

TEST(EventTest, ListenerRemovingItselfDuringDispatch) {
    Event<> e;
    int runs = 0;
    Delegate<void()> self;
    // The lambda captures the variable self, which is filled before any call. The event holds a
    // copy of it, and Remove finds that copy because copies compare equal.
    self = Delegate<void()>([&] {
        ++runs;
        e.Remove(self);
    });
    e.Add(self);
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(e.Empty());
}

// A callable of a chosen size that counts its live instances and keeps its own call count.
template <size_t Bytes>
struct Counted {
    // Shared by all copies, so the number it points to rises with each construction and falls with
    // each destruction. The copy constructor is declared by hand, so the type has no move
    // constructor and a move of it counts as a copy.
    int* live;
    int calls = 0;
    unsigned char payload[Bytes] = {};
    explicit Counted(int* l) : live(l) { ++*live; }
    Counted(const Counted& o) : live(o.live), calls(o.calls) { ++*live; }
    ~Counted() { --*live; }
    int operator()(int v) { return v + ++calls; }
};

template <size_t Bytes>
void CopyMoveAndDestroy() {
    using D = Delegate<int(int)>;
    int live = 0;
    {
        D original{Counted<Bytes>(&live)};
        EXPECT_EQ(live, 1) << Bytes;
        EXPECT_EQ(original(10), 11);
        D copy = original;
        EXPECT_EQ(live, 2);
        EXPECT_TRUE(copy == original);
        // Each copy keeps its own state.
        EXPECT_EQ(copy(10), 12);
        EXPECT_EQ(copy(10), 13);
        EXPECT_EQ(original(10), 12);
        D moved = std::move(copy);
        EXPECT_EQ(live, 2);
        // Still equal although the call counts are now 3 and 2: the comparison does not look at
        // the callable's state.
        EXPECT_TRUE(moved == original);
        EXPECT_EQ(moved(0), 4);
        D assigned = [](int v) { return -v; };
        assigned = moved;
        EXPECT_EQ(live, 3);
        EXPECT_EQ(assigned(0), 5);
        assigned = D(nullptr);
        EXPECT_EQ(live, 2);
        EXPECT_FALSE(assigned);
        // Overwrites a callable that had made 4 calls. That one is destroyed, and the one taken
        // from original has made 2, so the next call returns 3.
        moved = std::move(original);
        EXPECT_EQ(live, 1);
        EXPECT_EQ(moved(0), 3);
        std::vector<D> grown;
        // Growth moves the stored delegates several times; 20 copies and moved itself must still
        // add up to 21 live callables.
        for (int i = 0; i < 20; ++i) grown.push_back(moved);
        EXPECT_EQ(live, 21);
        EXPECT_EQ(grown.back()(0), 4);
    }
    EXPECT_EQ(live, 0) << Bytes;
}

TEST(EventTest, CallablesSmallAndLargeAreCopiedMovedAndDestroyedExactlyOnce) {
    CopyMoveAndDestroy<1>();
    CopyMoveAndDestroy<64>();   // kept in the delegate
    CopyMoveAndDestroy<400>();  // kept on the heap
}

TEST(EventTest, AnEmptyFunctionMakesAnEmptyDelegate) {
    void (*none)(int) = nullptr;
    Delegate<void(int)> fromPointer = none;
    Delegate<void(int)> fromFunction = std::function<void(int)>();
    EXPECT_FALSE(fromPointer);
    EXPECT_FALSE(fromFunction);
    EXPECT_TRUE(fromPointer == nullptr);
    EXPECT_THROW(fromFunction(1), std::bad_function_call);
    Delegate<void(int)> full = std::function<void(int)>([](int) {});
    EXPECT_TRUE(full);
    Event<int> e;
    // An empty delegate is not taken in, so a raise does not meet one that throws when called.
    e.Add(fromFunction);
    EXPECT_TRUE(e.Empty());
}

TEST(EventTest, AnEventNeverListenedToBehavesAsAnEmptyOneThroughCopiesAndLaterListeners) {
    std::vector<int> out;
    Listener a{&out, 1}, b{&out, 2};
    using D = Delegate<void(int)>;
    Event<int> never;
    never.Invoke(1);
    never.Remove(D::Bind(&a, &Listener::On));
    never.Clear();
    EXPECT_TRUE(never.Empty());
    EXPECT_FALSE(never.Contains(D::Bind(&a, &Listener::On)));
    Event<int> copy = never;
    copy.Add(D::Bind(&a, &Listener::On));
    never.Add(D::Bind(&b, &Listener::On));
    copy.Invoke(3);
    never.Invoke(4);
    EXPECT_EQ(out, (std::vector<int>{103, 204}));
    // A copy of a listened event has the same listeners and goes on apart.
    Event<int> second = copy;
    second.Remove(D::Bind(&a, &Listener::On));
    out.clear();
    copy.Invoke(5);
    second.Invoke(6);
    EXPECT_EQ(out, (std::vector<int>{105}));
    EXPECT_EQ(copy.Count(), 1u);
    EXPECT_TRUE(second.Empty());
}

// A status's hit event made ahead with its copy: the controllers that listen to it in play (one
// handing over to another within the raise) find room waiting.
TEST(EventTest, AnEventPreparedAheadTakesItsFirstListenersWithoutMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    using D = Delegate<void(int)>;
    std::vector<int> out;
    out.reserve(16);
    std::vector<Listener> all;
    // Filled completely before any delegate is bound: delegates keep the address of an element,
    // and growth of the vector would move the elements.
    for (int i = 0; i < 8; ++i) all.push_back(Listener{&out, i + 1});
    Event<int> e;
    e.Prepare();
    long taken = 0;
    {
        testing_support::HeapCount heap;
        for (Listener& l : all) e.Add(D::Bind(&l, &Listener::On));
        taken = heap.Count();
    }
    EXPECT_EQ(taken, 0);
    e.Invoke(1);
    EXPECT_EQ(out, (std::vector<int>{101, 201, 301, 401, 501, 601, 701, 801}));
}

TEST(EventTest, PreparingAnEventAheadKeepsItsListenersAndChangesNoRaise) {
    std::vector<int> out;
    Listener a{&out, 1};
    using D = Delegate<void(int)>;
    Event<int> e;
    e.Prepare();
    e.Invoke(1);
    EXPECT_TRUE(e.Empty());
    e.Add(D::Bind(&a, &Listener::On));
    e.Prepare();  // again, with a listener in it
    e.Invoke(2);
    EXPECT_EQ(out, (std::vector<int>{102}));
    EXPECT_EQ(e.Count(), 1u);
}

// A listener taken off and put on again (a person handing back to walking and hit again) reuses the
// slot it left, whatever the number of listeners before it, and keeps the listeners' order.
TEST(EventTest, AListenerRemovedAndAddedAgainTakesNoMemoryAndKeepsTheOrder) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    using D = Delegate<void(int)>;
    for (int listeners = 1; listeners <= 12; ++listeners) {
        SCOPED_TRACE(listeners);
        std::vector<int> out;
        std::vector<Listener> all;
        for (int i = 0; i < listeners; ++i) all.push_back(Listener{&out, i + 1});
        Event<int> e;
        for (Listener& l : all) e.Add(D::Bind(&l, &Listener::On));
        out.reserve(64);
        long taken = 0;
        for (int round = 0; round < 4; ++round) {
            testing_support::HeapCount heap;
            e.AddUnique(D::Bind(&all.back(), &Listener::On));
            // Moves listener 1 to the end. With three listeners the order becomes 2, 3, 1 in the
            // first round and stays so in the later ones, giving 200, 300, 100.
            e.Remove(D::Bind(&all.front(), &Listener::On));
            e.Add(D::Bind(&all.front(), &Listener::On));
            taken += heap.Count();
        }
        EXPECT_EQ(taken, 0);
        e.Invoke(0);
        std::vector<int> expected;
        if (listeners == 1) expected = {100};
        for (int i = 1; i < listeners; ++i) expected.push_back((i + 1) * 100);
        if (listeners > 1) expected.push_back(100);
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
