#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Delegate.h"

using namespace platform;

namespace {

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
        if (depth == 0) {
            e.Add(late);
            e.Remove(doomed);
            e.Invoke(1);
        }
    });
    e.Add(doomed);
    e.Invoke(0);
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

}  // namespace
