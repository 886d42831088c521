#include <gtest/gtest.h>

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
    EXPECT_EQ(out, (std::vector<int>{1}));  // the removed one does not run, the added one waits
    out.clear();
    e.Remove(added);
    e.Invoke();
    EXPECT_EQ(out, (std::vector<int>{1}));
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
