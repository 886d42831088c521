// The object pool: takings, refill, cap, give-backs, callbacks, delayed returns and initables.
// What a copy takes no heap for is counted with the allocation hook the test program's main file
// defines (bench/AllocationCounter.h, tests/HeapCount.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "tests/HeapCount.h"
#include "tests/TestSupport.h"
#include "foundation/GameManager.h"
#include "foundation/PoolManager.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Transform.h"

using platform::GameObject;
using platform::LogType;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Set for the length of one test by the fixture. While it is null, Note drops its text, so
// components that are still torn down after the test body add nothing to a list.
std::vector<std::string>* g_calls = nullptr;
void Note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// Writes the active state of its object into each note, so a test can read from "A.Init 1" or
// "A.DeInit 0" on which side of the activation the pool made the call. The note is made first and
// the throw comes last.
class InitA : public platform::GameBehaviour, public IInitable {
public:
    void Init() override {
        Note("A.Init " + std::to_string(gameObject()->activeSelf()));
        // Counted before the throw, so a failing Init still shows up as a call.
        ++inits;
        if (throwOnInit) throw platform::Exception("init failed");
    }
    void DeInit() override {
        Note("A.DeInit " + std::to_string(gameObject()->activeSelf()));
        ++deinits;
        // Asks the pool from inside DeInit. The answer is the template as long as the copy still
        // counts as in use, and null once the pool has let go of it.
        prefabSeen = PoolManager::Instance()->PrefabOf(gameObject());
    }
    int inits = 0, deinits = 0;
    bool throwOnInit = false;
    GameObject* prefabSeen = nullptr;
};
class InitB : public platform::GameBehaviour, public IInitable {
public:
    void Init() override { Note("B.Init"); }
    void DeInit() override { Note("B.DeInit"); }
};
// Listed as InitA and as InitDerived: matched by both types.
class InitDerived : public InitA {};
class Plain : public platform::GameBehaviour {};

class PoolTest : public testing_support::EngineTest {
protected:
    // The base set-up comes first because the pool is a component on a scene object. g_calls is
    // set before any copy can exist, so no Init goes unrecorded.
    void SetUp() override {
        EngineTest::SetUp();
        g_calls = &calls;
        pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
    }
    // ShowDebugs is static and outlives the fixture. Without this line the debug dump test would
    // leave it switched on for the tests that follow.
    void TearDown() override {
        g_calls = nullptr;
        Game::Managers::GameManager::ShowDebugs = false;
        EngineTest::TearDown();
    }
    // InitA is added before InitB, and the test of the call order relies on that: the pool calls
    // the components in the order in which they are listed.
    GameObject* Template(const std::string& name) {
        GameObject* t = GameObject::CreateTemplate(name);
        t->AddComponent<InitA>();
        t->AddComponent<InitB>();
        return t;
    }
    // Usable only after the first taking of that name or after InitPoolingPrefab. Before that
    // GetConfig returns null, and the call through it would crash.
    GameObject* Wrapper(const std::string& name) { return pool->GetConfig(name)->Wrapper(); }

    PoolManager* pool = nullptr;
    std::vector<std::string> calls;
};

TEST_F(PoolTest, FirstTakingMakesTheWrapperWithTwoCopiesAndHandsOutTheSecond) {
    GameObject* templ = Template("Npc");
    // The pool has not seen this template before, so this one call makes the wrapper and two
    // copies, places one copy and activates it.
    GameObject* copy = pool->GetFromPool(templ, Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0));

    GameObject* wrapper = Wrapper("Npc");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->name(), "Npc_Pool");
    EXPECT_EQ(wrapper->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->TotalItemsCount, 2);
    EXPECT_EQ(pool->ItemInUseCount, 1);
    // A copy in use is taken out of the wrapper and has no parent, so the one child left must be
    // the vacant copy.
    ASSERT_EQ(wrapper->transform()->childCount(), 1);
    GameObject* vacant = wrapper->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(vacant->activeSelf());
    EXPECT_EQ(vacant->name(), "Npc(Clone)");
    EXPECT_EQ(pool->PendingFillRequests(), 0u);

    EXPECT_EQ(copy->name(), "Npc(Clone)");
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_LT((copy->transform()->position() - Vector3(1, 2, 3)).magnitude(), 1e-4f);
    EXPECT_NE(copy, vacant);
    EXPECT_EQ(pool->PrefabOf(copy), templ);
    // PrefabOf answers for copies in use, so a vacant copy gives null although the pool made it.
    EXPECT_EQ(pool->PrefabOf(vacant), nullptr);

    // This takes the second and last copy. The refill is queued and not done inside the call: the
    // count of vacant copies stays at 0 until frames run.
    pool->GetFromPool(templ);
    EXPECT_EQ(pool->VacantCount("Npc"), 0);
    EXPECT_EQ(pool->PendingFillRequests(), 1u);
}

// Each copy is readied once, as it is made, whether the preparer came before the pool or after;
// the pool is still made at its first taking, and a second preparer is ignored.
TEST_F(PoolTest, APreparerReadiesEveryCopyOnceAsItIsMade) {
    std::vector<GameObject*> readied;
    // Makes a preparer that notes who readied the copy. The name is captured by value, the list by
    // reference, so the events may run only while the test body is alive.
    auto ready = [&readied](const char* by) {
        return PoolEventProcessor::PoolEvent([&readied, by](GameObject* copy) {
            readied.push_back(copy);
            Note(std::string("ready by ") + by);
        });
    };
    GameObject* later = Template("Ragdoll");
    pool->PrepareCopies(later, ready("first"));
    EXPECT_EQ(pool->GetConfig("Ragdoll"), nullptr) << "the pool is made where it was, at its first taking";
    EXPECT_TRUE(readied.empty());
    GameObject* taken = pool->GetFromPool(later);
    ASSERT_EQ(readied.size(), 2u);
    EXPECT_NE(std::find(readied.begin(), readied.end(), taken), readied.end());
    pool->GetFromPool(later);
    // The second taking ran the pool dry and asked for three more. The limit of 200 steps keeps a
    // stuck queue from hanging the test, as the count below would then be checked against whatever
    // was made.
    for (int i = 0; i < 200 && pool->PendingFillRequests() > 0; ++i) Frame(0.02f);
    EXPECT_EQ(static_cast<int>(readied.size()), pool->TotalItemsCount) << "refilled copies are readied too";
    // Since the pool has a preparer already, this one must not run even for the copies that are
    // vacant at this moment.
    pool->PrepareCopies(later, ready("second"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ready by second"), 0);

    // Given after the pool was made: the vacant copies now, the ones in use not.
    readied.clear();
    GameObject* earlier = Template("Wheel");
    GameObject* inUse = pool->GetFromPool(earlier);
    pool->PrepareCopies(earlier, ready("first"));
    ASSERT_EQ(readied.size(), 1u);
    EXPECT_EQ(readied[0], Wrapper("Wheel")->transform()->GetChild(0)->gameObject());
    EXPECT_NE(readied[0], inUse);
}

// What play attaches to a taken copy: a weapon in the hand, a sensor on a bare tip, and a driver,
// a controller and a pilot on the root; none of it grows a child list, taken again neither.
TEST_F(PoolTest, ACopysPartsTakeWhatPlayAttachesWithoutHeap) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    GameObject* templ = Template("Rig");
    GameObject* hand = GameObject::CreateTemplate("Hand");
    // The whole tree is built before the first taking, because the copies are made from the
    // template as it is then. The root ends with two children, Hand and Tip, and Hand with two
    // fingers.
    hand->transform()->SetParent(templ->transform(), false);
    for (const char* finger : {"Thumb", "Index"}) GameObject::CreateTemplate(finger)->transform()->SetParent(hand->transform(), false);
    GameObject::CreateTemplate("Tip")->transform()->SetParent(templ->transform(), false);
    GameObject* copy = pool->GetFromPool(templ);
    platform::Transform* root = copy->transform();
    // The root is listed four times and Hand, Thumb, Index and Tip once each, so eight objects are
    // attached in each round. Index i of this list pairs with index i of the attached list.
    std::vector<platform::Transform*> parts{root, root, root, root};
    for (const char* path : {"Hand", "Hand/Thumb", "Hand/Index", "Tip"}) {
        platform::Transform* t = root->Find(path);
        ASSERT_NE(t, nullptr) << path;
        parts.push_back(t);
    }
    // Made before the counter starts, so the creation of the objects is not charged to the
    // attaching.
    std::vector<GameObject*> attached;
    for (size_t i = 0; i < parts.size(); ++i) attached.push_back(GameObject::Create("Attached"));

    // The second round shows that detaching keeps the room in the child lists, so the same parts
    // take objects again without heap.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bench::AllocationCounter heap;
        for (size_t i = 0; i < parts.size(); ++i) attached[i]->transform()->SetParent(parts[i], false);
        // Stops the count here, because the checks and lookups that follow may allocate on their
        // own.
        heap.Pause();
        EXPECT_EQ(heap.Count(), 0);
        // Two fingers and one attached object make 3. On the root, Hand and Tip and four attached
        // objects make 6.
        EXPECT_EQ(root->Find("Hand")->childCount(), 3);
        EXPECT_EQ(root->childCount(), 6);
        // Taken off again, as a pooled weapon or driver is: the room stays for the next.
        for (GameObject* a : attached) a->transform()->SetParent(nullptr, false);
    }
}

TEST_F(PoolTest, BackgroundRefillMakesOneCopyPerCycleUpToThree) {
    GameObject* templ = Template("Car");
    pool->GetFromPool(templ);
    pool->GetFromPool(templ);  // runs dry: request for 3
    // The refill fires on the first step, then every 30 or 31 steps of 0.02 s.
    struct Check {
        // Steps are counted from the start of the test and not from the row before.
        int steps;
        int vacant;
    };
    // The rows stand on both sides of each refill, since its exact step may vary by one or two.
    // The second copy comes at step 31 or 32, so 30 steps still give 1 and 33 give 2; the third
    // comes between 61 and 63, so 60 give 2 and 64 give 3. The last row shows that it stops at
    // three.
    const Check checks[] = {{1, 1}, {30, 1}, {33, 2}, {60, 2}, {64, 3}, {200, 3}};
    int done = 0;
    // The step counter runs on from row to row, so each row adds just the difference, for example
    // 3 steps between 30 and 33.
    for (const Check& c : checks) {
        for (; done < c.steps; ++done) Frame(0.02f);
        EXPECT_EQ(pool->VacantCount("Car"), c.vacant) << "after " << c.steps << " steps";
    }
    EXPECT_EQ(pool->PendingFillRequests(), 0u);
    // Two copies from the first taking and three from the refill.
    EXPECT_EQ(pool->TotalItemsCount, 5);
}

// Counts its own calls only (the note list would take memory).
class QuietInit : public platform::GameBehaviour, public IInitable {
public:
    void Init() override { ++inits; }
    void DeInit() override { ++deinits; }
    int inits = 0, deinits = 0;
};

// Uses QuietInit instead of InitA, as the notes InitA writes are strings in a growing list and
// would be counted against the pool.
TEST_F(PoolTest, CopiesMadeAheadAreTakenTheFirstTimeAndGivenBackWithoutMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    GameObject* templ = GameObject::CreateTemplate("Horn");
    templ->AddComponent<QuietInit>();
    templ->AddComponent<Plain>();
    // Makes the pool and both copies outside the counted block, so what is measured below is the
    // taking and giving back alone.
    pool->InitPoolingPrefab(templ, 2);
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    {
        testing_support::HeapCount heap;
        first = pool->GetFromPool(templ);
        second = pool->GetFromPool(templ);  // the pool runs dry: its refill is queued
        pool->ReturnToPool(first);
        pool->ReturnToPool(second);
        EXPECT_EQ(heap.Count(), 0);
    }
    // Giving both copies back does not withdraw the request that was queued when the pool ran dry.
    EXPECT_EQ(pool->PendingFillRequests(), 1u);
    for (GameObject* copy : {first, second}) {
        EXPECT_EQ(copy->GetComponent<QuietInit>()->inits, 1);
        EXPECT_EQ(copy->GetComponent<QuietInit>()->deinits, 1);
    }
}

TEST_F(PoolTest, ManyPoolsRunningDryQueueTheirRefillsWithoutMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    std::vector<GameObject*> templates;
    // Each pool gets one copy, so a single taking empties it and queues a refill. Forty pools thus
    // give forty requests, enough to show that the queue has its room before they come.
    for (int i = 0; i < 40; ++i) {
        templates.push_back(GameObject::CreateTemplate("Sound" + std::to_string(i)));
        templates.back()->AddComponent<QuietInit>();
        pool->InitPoolingPrefab(templates.back(), 1);
    }
    {
        testing_support::HeapCount heap;
        for (GameObject* t : templates) pool->GetFromPool(t);
        EXPECT_EQ(heap.Count(), 0);
    }
    ASSERT_EQ(pool->PendingFillRequests(), 40u);
    // Served in the order they came, one copy a cycle at the head until it holds three.
    for (int i = 0; i < 200 && pool->PendingFillRequests() > 38; ++i) Frame(0.02f);
    // The loop stops once two requests are done. Sound0 and Sound1 are then full with three copies
    // each, and Sound2 has none yet because the queue works on its head alone.
    EXPECT_EQ(pool->VacantCount("Sound0"), 3);
    EXPECT_EQ(pool->VacantCount("Sound1"), 3);
    EXPECT_EQ(pool->VacantCount("Sound2"), 0);
}

TEST_F(PoolTest, ABurstOfDelayedReturnsTakesNoMemoryAndEachComesWhenDue) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    GameObject* templ = GameObject::CreateTemplate("Klaxon");
    templ->AddComponent<QuietInit>();
    // All forty copies are made ahead, so none of the takings below has to make one.
    pool->InitPoolingPrefab(templ, 40);
    std::vector<GameObject*> copies;
    for (int i = 0; i < 40; ++i) copies.push_back(pool->GetFromPool(templ));
    {
        testing_support::HeapCount heap;
        // The delays run from 0.05 s for index 0 to 2.0 s for index 39.
        for (int i = 0; i < 40; ++i) EXPECT_TRUE(pool->ReturnToPoolWithDelay(copies[static_cast<size_t>(i)], 0.05f * static_cast<float>(i + 1)));
        EXPECT_EQ(heap.Count(), 0);
    }
    Run(1.0f);  // 1 s: the first 19 are due (0.05 to 0.95 s), the 20th at 1 s may or may not be
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(copies[static_cast<size_t>(i)]->activeSelf()) << i;
    // Index 19 is due at 1.00 s and index 20 at 1.05 s. Both lie too near the end of the run to be
    // certain and are left out; index 21 is due at 1.10 s.
    for (int i = 21; i < 40; ++i) EXPECT_TRUE(copies[static_cast<size_t>(i)]->activeSelf()) << i;
    // Brings the time to about 2.1 s, past the last delay of 2.0 s.
    Run(1.1f);
    EXPECT_EQ(pool->ItemInUseCount, 0);
}

// The first taking makes two copies and the second empties the pool. No frame has run, so the
// third finds neither a vacant copy nor a refill and has to make its own, which brings the total
// to 3.
TEST_F(PoolTest, EmptyPoolBelowTheCapMakesOneCopyAtOnce) {
    GameObject* templ = Template("Fx");
    pool->GetFromPool(templ);
    pool->GetFromPool(templ);
    GameObject* third = pool->GetFromPool(templ);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(pool->TotalItemsCount, 3);
    EXPECT_EQ(pool->ItemInUseCount, 3);
    EXPECT_EQ(pool->PendingFillRequests(), 2u);  // a pool that runs dry again queues again
}

TEST_F(PoolTest, TakingAtTheCapWarnsAndFails) {
    GameObject* templ = Template("Ped");
    // No frame runs in between, so the background refill adds nothing. The first taking makes two
    // copies, and from the third on each taking makes its own, up to 100.
    for (int i = 0; i < 100; ++i) pool->GetFromPool(templ);
    EXPECT_EQ(pool->GetConfig("Ped")->ItemsInUse(), 100);
    log.Clear();
    try {
        pool->GetFromPool(templ);
        FAIL() << "no error at the cap";
    } catch (const platform::Exception& e) {
        // The text is the same as for an unknown pool. The warning in the log is what tells the
        // two cases apart.
        EXPECT_STREQ(e.what(), "No such pool named Ped");
    }
    EXPECT_TRUE(log.Contains(LogType::Warning, "PoolManager: pool, named Ped exceed maximum object count 100"));
    EXPECT_EQ(pool->ItemInUseCount, 100);
}

// A request that cannot be served keeps its place at the head, and the requests of other pools
// wait behind it.
TEST_F(PoolTest, RequestOfAPoolWithAHundredCopiesBlocksTheQueue) {
    GameObject* full = Template("Full");
    GameObject* other = Template("Other");
    std::vector<GameObject*> taken;
    for (int i = 0; i < 100; ++i) taken.push_back(pool->GetFromPool(full));
    // 99 in use and 1 vacant: 100 made, so the request at the head cannot be served.
    pool->ReturnToPool(taken.back());
    // Read and not written as a number, because the hundred takings queued many requests. The test
    // needs just the one that Other adds when its second taking runs dry.
    size_t queued = pool->PendingFillRequests();
    pool->GetFromPool(other);
    pool->GetFromPool(other);
    EXPECT_EQ(pool->PendingFillRequests(), queued + 1);
    log.Clear();
    Run(3.0f);
    EXPECT_EQ(pool->VacantCount("Other"), 0);
    EXPECT_EQ(pool->PendingFillRequests(), queued + 1);
    // 100 copies of Full and the two that the first taking of Other made. The three seconds of
    // refill cycles added none.
    EXPECT_EQ(pool->TotalItemsCount, 102);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);  // below the in-use cap: silently nothing
}

// Here all 100 copies are in use, so the request at the head meets the in-use cap and warns. It is
// not dropped, so each later cycle warns again.
TEST_F(PoolTest, RequestOfAPoolAtTheCapWarnsOnEveryCycle) {
    GameObject* full = Template("Capped");
    for (int i = 0; i < 100; ++i) pool->GetFromPool(full);
    log.Clear();
    Run(3.0f);  // 5 refill cycles
    // The first cycle comes at once and the others about 0.6 s apart, near 0.6, 1.2, 1.8 and 2.4
    // s. The sixth falls just past the end of the run.
    EXPECT_EQ(log.Count(LogType::Warning), 5u);
    EXPECT_EQ(pool->TotalItemsCount, 100);
}

TEST_F(PoolTest, ErrorsOfTheTakingTable) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // Made as a template like the others, so nothing but the ending of its name marks it as a
    // copy.
    GameObject* clone = GameObject::CreateTemplate("Bad(Clone)");
    const std::vector<Case> cases = {
        {"unknown pool", [&] { pool->GetFromPoolNotInitable("Nope", Vector3::zero(), Quaternion::identity()); },
         "No such pool named Nope"},
        {"copy as template", [&] { pool->GetFromPool(clone); }, "Prefab based objects are only allowed"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const platform::Exception& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // The refusal comes before a pool is made, so no empty config stays behind under that name.
    EXPECT_EQ(pool->GetConfig("Bad(Clone)"), nullptr);
}

// The reset takes the pool down together with the scene, so the fixture's pool pointer must not be
// used from here on. The test keeps to the static calls: Instance raises, InstanceOrNull gives
// null.
TEST_F(PoolTest, InstanceWithoutHolderRaises) {
    engine().Reset();
    try {
        PoolManager::Instance();
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "PoolManager is not initialized");
    }
    EXPECT_EQ(PoolManager::InstanceOrNull(), nullptr);
}

TEST_F(PoolTest, InstanceFindsTheHolderInTheScene) { EXPECT_EQ(PoolManager::Instance(), pool); }

TEST_F(PoolTest, GivingBackParksTheCopyAndTakingReusesTheLastGivenBack) {
    GameObject* templ = Template("Box");
    GameObject* a = pool->GetFromPool(templ);
    GameObject* b = pool->GetFromPool(templ);
    // Moved away from the origin so that the check after the return shows the position was reset.
    a->transform()->set_position(Vector3(5, 5, 5));
    EXPECT_TRUE(pool->ReturnToPool(a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), Wrapper("Box")->transform());
    EXPECT_LT(a->transform()->position().magnitude(), 1e-5f);
    EXPECT_EQ(pool->ItemInUseCount, 1);
    EXPECT_EQ(pool->PrefabOf(a), nullptr);

    // Giving back twice: true, nothing changes.
    EXPECT_TRUE(pool->ReturnToPool(a));
    EXPECT_EQ(pool->ItemInUseCount, 1);
    EXPECT_EQ(pool->VacantCount("Box"), 1);

    // Both copies were taken and a alone was given back, so a must come out again and no new copy
    // is made.
    EXPECT_EQ(pool->GetFromPool(templ), a);
    // Any component of the copy will do for giving it back; the pool goes to the object that
    // carries it.
    EXPECT_TRUE(pool->ReturnToPool(b->GetComponent<InitB>()));
    EXPECT_FALSE(pool->ReturnToPool(GameObject::Create("Stranger")));
    // The cast names the overload for objects, since a bare null pointer would not say which one
    // is meant.
    EXPECT_FALSE(pool->ReturnToPool(static_cast<GameObject*>(nullptr)));
}

// Init runs once the copy is active and DeInit once it is inactive, hence the 1 and the 0. The
// first taking made two copies but the list holds one A.Init, so a copy that stays vacant is not
// initialised.
TEST_F(PoolTest, InitAndDeInitRunInListedOrderAroundActivation) {
    GameObject* templ = Template("Cop");
    GameObject* copy = pool->GetFromPool(templ);
    pool->ReturnToPool(copy);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Init 1", "B.Init", "A.DeInit 0", "B.DeInit"}));
    // During DeInit the copy still answers as in use.
    EXPECT_EQ(copy->GetComponent<InitA>()->prefabSeen, templ);
}

// The pool tells a derived type from its base through the registered descriptors.
void RegisterInitTypes() {
    // A static set by a lambda runs its body once per process, so the types are not registered
    // again if the test is repeated.
    static const bool done = [] {
        platform::TypeBuilder<InitA>("PoolTest.InitA");
        platform::TypeBuilder<InitDerived>("PoolTest.InitDerived").Base<InitA>();
        return true;
    }();
    (void)done;
}

// Derives from InitB in C++ but is given no descriptor, so the registry cannot tell that the two
// are related.
class InitUndescribed : public InitB {};

TEST_F(PoolTest, ComponentMatchedByTwoListedTypesIsInitialisedTwice) {
    RegisterInitTypes();
    GameObject* templ = GameObject::CreateTemplate("Twice");
    templ->AddComponent<InitA>();
    templ->AddComponent<InitDerived>();
    templ->AddComponent<Plain>();
    ASSERT_EQ(pool->GetConfig("Twice"), nullptr);
    GameObject* copy = pool->GetFromPool(templ);
    // The list holds InitA and InitDerived. Plain is not IInitable and is left out.
    EXPECT_EQ(pool->GetConfig("Twice")->InitableComponents.size(), 2u);
    auto comps = copy->GetComponents<InitA>();
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_EQ(comps[0]->inits, 1);  // exactly InitA
    EXPECT_EQ(comps[1]->inits, 2);  // InitDerived: as InitA and as itself
}

TEST_F(PoolTest, DerivedTypeWithoutADescriptorMatchesOnlyItself) {
    GameObject* templ = GameObject::CreateTemplate("Plainly");
    templ->AddComponent<InitB>();
    templ->AddComponent<InitUndescribed>();
    calls.clear();
    pool->GetFromPool(templ);
    // Two components, one call each. If InitUndescribed were also matched as an InitB, there would
    // be three.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("B.Init")), 2);  // each once
}

// The flag is set on the template and reaches the copy with its other fields. The copy is entered
// as in use before Init runs, so it still counts after the exception has passed through
// GetFromPool.
TEST_F(PoolTest, InitErrorReachesTheCallerAndTheCopyStaysInUse) {
    GameObject* templ = Template("Boom");
    templ->GetComponent<InitA>()->throwOnInit = true;
    EXPECT_THROW(pool->GetFromPool(templ), platform::Exception);
    EXPECT_EQ(pool->GetConfig("Boom")->ItemsInUse(), 1);
}

TEST_F(PoolTest, BeforeReturnCallbacksRunLastFirstOnceAndSurviveErrors) {
    GameObject* templ = Template("Cb");
    GameObject* copy = pool->GetFromPool(templ);
    std::vector<std::string> order;
    bool activeDuring = false;
    // Notes whether the copy is still active and still known to the pool while callbacks run, so
    // they can use it before it is switched off and parked.
    PoolEventProcessor::PoolEvent a([&](GameObject* g) {
        order.push_back("A");
        activeDuring = g->activeSelf() && pool->PrefabOf(g) == templ;
    });
    // Throws a standard exception and not the platform's own type, and it stands between the other
    // two, so A running after it shows that the chain goes on.
    PoolEventProcessor::PoolEvent boom([&](GameObject*) {
        order.push_back("boom");
        throw std::runtime_error("callback broke");
    });
    PoolEventProcessor::PoolEvent b([&](GameObject*) { order.push_back("B"); });
    EXPECT_TRUE(pool->AddBeforeReturnEvent(copy, a));
    EXPECT_TRUE(pool->AddBeforeReturnEvent(copy, a));  // equal: listed once
    EXPECT_TRUE(pool->AddBeforeReturnEvent(copy, boom));
    EXPECT_TRUE(pool->AddBeforeReturnEvent(copy->GetComponent<InitB>(), b));

    EXPECT_TRUE(pool->ReturnToPool(copy));
    // Added as A, boom, B and run from the last to the first. The second adding of A left no
    // second entry.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "boom", "A"}));
    EXPECT_TRUE(activeDuring);
    EXPECT_FALSE(copy->activeSelf());
    auto errors = log.Messages(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The log entry starts with the exception's text and a newline; what follows is not checked.
    EXPECT_EQ(errors[0].rfind("callback broke\n", 0), 0u);

    // Not in use: nothing registered; after the next taking the old ones are gone.
    EXPECT_FALSE(pool->AddBeforeReturnEvent(copy, a));
    EXPECT_EQ(pool->GetFromPool(templ), copy);
    order.clear();
    pool->ReturnToPool(copy);
    EXPECT_TRUE(order.empty());
}

// The inner call comes while the outer return is still at work on the same copy. It must not end
// the use a second time or run DeInit again.
TEST_F(PoolTest, CallbackGivingTheSameCopyBackDoesNotReturnItTwice) {
    GameObject* templ = Template("Again");
    GameObject* copy = pool->GetFromPool(templ);
    // Keeps a second copy in use, so a copy that was counted out twice would show as 0 in use
    // instead of 1.
    pool->GetFromPool(templ);
    pool->AddBeforeReturnEvent(copy, PoolEventProcessor::PoolEvent([&](GameObject* g) { pool->ReturnToPool(g); }));
    EXPECT_TRUE(pool->ReturnToPool(copy));
    EXPECT_EQ(pool->ItemInUseCount, 1);
    EXPECT_EQ(pool->GetConfig("Again")->ItemsInUse(), 1);
    EXPECT_EQ(pool->VacantCount("Again"), 1);
    EXPECT_EQ(copy->GetComponent<InitA>()->deinits, 1);
}

// The delay is counted in game time, which stands still at a time scale of 0: the five seconds run
// there use up none of the two. After that 1.9 s is too short, and 2.1 s in all is enough.
TEST_F(PoolTest, DelayedReturnStartedWhilePausedWaitsForGameTime) {
    GameObject* copy = pool->GetFromPool(Template("Delay"));
    platform::Time::set_timeScale(0.0f);
    EXPECT_TRUE(pool->ReturnToPoolWithDelay(copy, 2.0f));
    Run(5.0f);
    EXPECT_TRUE(copy->activeSelf());
    platform::Time::set_timeScale(1.0f);
    Run(1.9f);
    EXPECT_TRUE(copy->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(pool->ItemInUseCount, 0);
    // The copy is vacant by now, so there is no use left to end and the request is refused.
    EXPECT_FALSE(pool->ReturnToPoolWithDelay(copy, 1.0f));
}

// The old return was due at 1.0 s. The copy goes back at 0.5 s and is taken again at once, and the
// run ends at 1.5 s, so the old due time passes during the new use and must not touch it.
TEST_F(PoolTest, DelayedReturnDoesNotEndALaterTaking) {
    GameObject* templ = Template("Splash");
    GameObject* copy = pool->GetFromPool(templ);
    EXPECT_TRUE(pool->ReturnToPoolWithDelay(copy, 1.0f));
    Run(0.5f);
    pool->ReturnToPool(copy);
    ASSERT_EQ(pool->GetFromPool(templ), copy);  // the same copy, taken anew
    Run(1.0f);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_NE(pool->PrefabOf(copy), nullptr);
    // Its own delayed return still works.
    EXPECT_TRUE(pool->ReturnToPoolWithDelay(copy->GetComponent<InitA>(), 0.5f));
    Run(0.6f);
    EXPECT_FALSE(copy->activeSelf());
}

// Pools are found by the template's name. The taking with the second template finds the pool of
// the first and gets the copy left vacant there, so the total stays at 2.
TEST_F(PoolTest, TemplatesSharingANameShareOnePool) {
    GameObject* first = Template("Twin");
    GameObject* second = GameObject::CreateTemplate("Twin");
    second->AddComponent<Plain>();
    pool->GetFromPool(first);
    GameObject* copy = pool->GetFromPool(second);
    EXPECT_NE(copy->GetComponent<InitA>(), nullptr);  // the first template's copy
    EXPECT_EQ(copy->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(pool->PrefabOf(copy), first);
    EXPECT_EQ(pool->TotalItemsCount, 2);
}

TEST_F(PoolTest, TypedTakingsReturnTheCopysComponent) {
    GameObject* templ = Template("Typed");
    InitB* b = pool->GetFromPool(templ->GetComponent<InitB>());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->gameObject(), templ);
    InitA* a = pool->GetFromPool<InitA>(templ);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->gameObject(), b->gameObject());
    // A copy without the component asked for gives null and raises no error, unlike an unknown
    // pool name.
    EXPECT_EQ(pool->GetFromPoolNotInitable<Plain>("Typed", Vector3::zero(), Quaternion::identity()), nullptr);
}

TEST_F(PoolTest, GetItemInUseFillsInOrderOfTakingUpToTheBuffer) {
    GameObject* withB = Template("WithB");
    GameObject* withoutB = GameObject::CreateTemplate("NoB");
    withoutB->AddComponent<InitA>();
    GameObject* c1 = pool->GetFromPool(withB);
    pool->GetFromPool(withoutB);
    GameObject* c3 = pool->GetFromPool(withB);
    GameObject* c4 = pool->GetFromPool(withB);
    // c3 leaves the copies in use, and the order of the others must hold.
    pool->ReturnToPool(c3);

    std::array<InitB*, 8> all{};
    EXPECT_EQ(pool->GetItemInUse<InitB>(std::span<InitB*>(all)), 2);
    EXPECT_EQ(all[0]->gameObject(), c1);
    EXPECT_EQ(all[1]->gameObject(), c4);

    std::vector<InitA*> one(1);
    // Three copies in use hold an InitA, but the buffer has room for one, so the earliest taken is
    // what it gets.
    EXPECT_EQ(pool->GetItemInUse(one), 1);
    EXPECT_EQ(one[0]->gameObject(), c1);
}

TEST_F(PoolTest, DestroyedVacantCopyIsNeverHandedOut) {
    GameObject* templ = Template("Fragile");
    GameObject* a = pool->GetFromPool(templ);
    GameObject* vacant = pool->PeekVacant("Fragile");
    ASSERT_NE(vacant, nullptr);
    // Destroys the copy behind the pool's back, while the pool still lists it as vacant.
    platform::Object::DestroyImmediate(vacant);
    GameObject* b = pool->GetFromPool(templ);
    EXPECT_TRUE(platform::IsAlive(b));
    EXPECT_NE(b, a);
    // The destroyed copy stays in this count: two made at first and one replacement.
    EXPECT_EQ(pool->TotalItemsCount, 3);  // a replacement was made
    EXPECT_EQ(pool->ItemInUseCount, 2);
    EXPECT_TRUE(pool->ReturnToPool(b));
}

TEST_F(PoolTest, DebugDumpListsCopiesInUseWhenSwitchedOn) {
    // The dump hangs on two switches, one on this pool and one that is static for the game.
    pool->IsDebug = true;
    Game::Managers::GameManager::ShowDebugs = true;
    GameObject* templ = Template("Dbg");
    // Lets one second pass before the taking, so the time in the dump can be told from zero.
    Run(1.0f);
    pool->GetFromPool(templ);
    log.Clear();
    // Ends near 11 s, so one dump falls into the run and one line is expected.
    Run(10.0f);  // the dump fires every 10 s
    ASSERT_EQ(pool->DebugArray.size(), 1u);
    const std::string suffix = " Dbg(Clone)\n";
    int lines = 0;
    for (const auto& m : log.Messages(LogType::Log)) {
        // Other messages may be logged as well, so lines with another ending are passed over. The
        // size is checked first, as the subtraction would wrap round for a text shorter than the
        // ending.
        if (m.size() <= suffix.size() || m.compare(m.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        ++lines;
        // What stands before the ending is the time of the taking, about 1 s. The time in use at
        // the dump would be about 9.
        EXPECT_NEAR(std::stof(m.substr(0, m.size() - suffix.size())), 1.0f, 0.05f);
    }
    EXPECT_EQ(lines, 1);
}

}  // namespace
