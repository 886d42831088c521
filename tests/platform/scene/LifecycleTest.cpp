/*
 * Drives the engine frame by frame and checks when behaviours are called, when objects leave the
 * scene, how copies are linked, and how routines, delayed calls and messages run. Small behaviours
 * record what happens to them, either in the shared g_events list or in their own counters and
 * marks. A test builds objects, advances time with Frame or Run, then compares the record with an
 * exact expected order or count. Most expectations therefore depend on how many frames were run,
 * on their length, and on whether a component was added before or after its object became active.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/math/Random.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/GameBehaviour.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Shared by every Recorder of every test, in call order, so one list shows how the events of
// several objects interleave. Tests clear it midway to look at one phase alone.
std::vector<std::string> g_events;

// Writes each life-cycle call as "id.Event". The id is read at the time of the call, so events
// that run inside AddComponent still carry the default "R"; a custom id shows only in calls made
// after it is assigned.
class Recorder : public GameBehaviour {
public:
    std::string id = "R";
    void Awake() override { g_events.push_back(id + ".Awake"); }
    void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
    void Start() override { g_events.push_back(id + ".Start"); }
    void FixedUpdate() override { g_events.push_back(id + ".FixedUpdate"); }
    void Update() override { g_events.push_back(id + ".Update"); }
    void LateUpdate() override { g_events.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
};

// Counts before throwing, so the count rises even though no Update here returns normally.
class Thrower : public GameBehaviour {
public:
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("boom in update");
    }
};

class Counter : public GameBehaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Destroys its own object from inside Update, at once or deferred according to the flag, so the
// engine's update loop has to cope with the running component going away.
class SelfDestroyer : public GameBehaviour {
public:
    bool immediate = false;
    int updates = 0;
    void Update() override {
        ++updates;
        if (immediate)
            Object::DestroyImmediate(gameObject());
        else
            Object::Destroy(gameObject());
    }
};

class Spawner : public GameBehaviour {
public:
    Ref<Counter> spawned;
    void Update() override {
        // The link guards against a second spawn: once it is set, later frames create nothing as
        // long as the spawned counter lives.
        if (!spawned) spawned = GameObject::Create("spawned")->AddComponent<Counter>();
    }
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list outlives each test, so leftovers from an earlier one would appear in front of
        // the next one's events. Clearing after the base set-up also drops anything recorded
        // during it.
        g_events.clear();
    }
};

TEST_F(LifecycleTest, AwakeAndEnableRunWhenAddedToActiveObjectStartBeforeFirstUpdate) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // Both calls have run by the time AddComponent returns, with no frame in between; Start waits
    // for the frame below.
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    g_events.clear();
    // One frame of 0.02 s holds exactly one physics step, hence a single FixedUpdate, and it comes
    // after Start and before Update.
    Frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationOnly) {
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    // Awake appears once although the object was activated twice, while OnEnable and OnDisable
    // follow every switch. No frame is run, so Start is absent.
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButNeitherEnablesNorUpdates) {
    GameObject* go = GameObject::Create("a");
    // The object is switched off first so that the behaviour can be disabled before anything wakes
    // it. On an active object AddComponent would already have run OnEnable.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->set_enabled(false);
    go->SetActive(true);
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.Awake"}));
    r->set_enabled(true);
    Frame();
    // Awake is not repeated when the behaviour is enabled later; Start, held back while it was
    // disabled, comes in the first frame after that.
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.FixedUpdate", "R.Update",
                                                  "R.LateUpdate"}));
}

TEST_F(LifecycleTest, ChildOfInactiveParentFollowsParentActivation) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    child->AddComponent<Recorder>();
    EXPECT_TRUE(g_events.empty());
    // The child's own switch stays on; only its state in the hierarchy is off, because of the
    // parent. That is why activating the parent alone is enough to wake the recorder.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
}

// A move in the tree that changes whether the object is active in it starts or stops its
// components, as switching the parent would; a move between two active parents changes nothing.
TEST_F(LifecycleTest, MovingAnObjectInOrOutOfASwitchedOffParentStartsOrStopsIt) {
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* on = GameObject::Create("on");
    GameObject* child = GameObject::Create("c");
    GameObject* grandchild = GameObject::Create("g");
    grandchild->transform()->SetParent(child->transform());
    child->transform()->SetParent(off->transform());
    // Setting the id after AddComponent works here only because the parent is off: Awake has not
    // run yet, so all the events below carry "C" and "G" instead of "R".
    child->AddComponent<Recorder>()->id = "C";
    grandchild->AddComponent<Recorder>()->id = "G";
    EXPECT_TRUE(g_events.empty());
    child->transform()->SetParent(nullptr);
    // Each object is woken and enabled completely before its child is: C gets both calls, then G.
    // The grandchild is started too, although only its parent was moved.
    EXPECT_EQ(g_events, (std::vector<std::string>{"C.Awake", "C.OnEnable", "G.Awake", "G.OnEnable"}));
    g_events.clear();
    child->transform()->SetParent(on->transform());
    EXPECT_TRUE(g_events.empty()) << "active before and after";
    child->transform()->SetParent(off->transform());
    EXPECT_EQ(g_events, (std::vector<std::string>{"C.OnDisable", "G.OnDisable"}));
    g_events.clear();
    // The child is already inactive under the switched-off parent, so this records nothing, but it
    // makes the child's own switch decide from here on.
    child->SetActive(false);
    child->transform()->SetParent(nullptr);
    EXPECT_TRUE(g_events.empty()) << "switched off itself, it stays off wherever it goes";
}

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndAndLinksGoEmpty) {
    GameObject* go = GameObject::Create("a");
    // Held as a Ref rather than a raw pointer, because it is tested after the component is
    // destroyed: a Ref then turns false, while a raw pointer would dangle.
    Ref<Recorder> r = go->AddComponent<Recorder>();
    Ref<GameObject> link = go;
    Frame();
    g_events.clear();
    Object::Destroy(go);
    EXPECT_TRUE(link);  // still there until the end of the frame
    Frame();
    EXPECT_FALSE(link);
    EXPECT_FALSE(r);
    // The object marked for destruction still takes part in the whole next frame, and only then
    // gets OnDisable followed by OnDestroy.
    EXPECT_EQ(g_events, (std::vector<std::string>{"R.FixedUpdate", "R.Update", "R.LateUpdate", "R.OnDisable",
                                                  "R.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyImmediateEmptiesLinksAtOnce) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    Ref<GameObject> childLink = child;
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(childLink);
    // Destroying the parent takes the child with it, and the engine counts no objects left without
    // a frame having to run.
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ObjectDestroyedInsideItsOwnUpdateIsSafe) {
    for (bool immediate : {false, true}) {
        GameObject* go = GameObject::Create("self");
        auto* s = go->AddComponent<SelfDestroyer>();
        s->immediate = immediate;
        // The raw pointer must not be used once frames run, since the component destroys its own
        // object; the Ref can still be asked afterwards.
        Ref<SelfDestroyer> link = s;
        GameObject* other = GameObject::Create("other");
        Ref<Counter> counter = other->AddComponent<Counter>();
        Frame();
        Frame();
        EXPECT_FALSE(link) << "immediate=" << immediate;
        ASSERT_TRUE(counter);
        // The other object must get exactly one Update per frame, neither skipped nor repeated
        // when its neighbour disappears during the loop. It is destroyed at the end of the round
        // so that the second mode starts without it.
        EXPECT_EQ(counter->updates, 2);
        Object::DestroyImmediate(other);
    }
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedWithStackAndFrameGoesOn) {
    GameObject::Create("t")->AddComponent<Thrower>();
    Ref<Counter> c = GameObject::Create("c")->AddComponent<Counter>();
    Frame();
    Frame();
    EXPECT_EQ(c->updates, 2);
    auto errors = log.Messages(LogType::Error);
    // Two frames give two errors, so a behaviour that throws is not switched off and is called
    // again in the next frame. The counter reaches 2 in the same frames.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "boom in update");
    bool hasStack = false;
    for (auto& e : log.Entries())
        if (e.message == "boom in update" && !e.stackTrace.empty()) hasStack = true;
    EXPECT_TRUE(hasStack);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* sp = GameObject::Create("s")->AddComponent<Spawner>();
    Frame();
    ASSERT_TRUE(sp->spawned);
    // The counter was created during this frame's updates and is not called in the same pass; its
    // first Update comes one frame later.
    EXPECT_EQ(sp->spawned->updates, 0);
    Frame();
    EXPECT_EQ(sp->spawned->updates, 1);
}

// Steps are 0.02 s of scaled time. At scale 0.5 a 0.02 s frame adds 0.01 s, so 50 frames add 0.5 s
// and give 25 steps; at scale 0 no time builds up. A single 1 s frame would hold 50 steps, but
// only 16 are run.
TEST_F(LifecycleTest, PhysicsStepsFollowScaledTimeAndCapPerFrame) {
    struct Case {
        float timeScale;
        float dt;
        int frames;
        long steps;
    };
    for (Case c : {Case{1.0f, 0.02f, 50, 50}, Case{0.5f, 0.02f, 50, 25}, Case{0.0f, 0.02f, 50, 0},
                   Case{1.0f, 1.0f, 1, 16}}) {
        // The expected step counts are per case, so the count has to start again from zero. The
        // scale is set after the reset, so it is in force whatever the reset does to it.
        engine().Reset();
        Time::set_timeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) Frame(c.dt);
        EXPECT_EQ(engine().Stats().physicsSteps, c.steps) << "scale " << c.timeScale << " dt " << c.dt;
    }
}

TEST_F(LifecycleTest, FrameDeltaInsidePhysicsStepIsStepLength) {
    struct Probe : GameBehaviour {
        // Starts at a value no step length can have, so the check fails if FixedUpdate was not
        // called.
        float seen = -1;
        void FixedUpdate() override { seen = Time::deltaTime(); }
    };
    auto* p = GameObject::Create("p")->AddComponent<Probe>();
    Frame(0.05f);
    EXPECT_FLOAT_EQ(p->seen, 0.02f);
    // Outside the step the delta is the whole frame's again: 0.05 s, which is longer than two
    // steps of 0.02 s.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

TEST_F(LifecycleTest, ComponentQueriesFollowComponentOrderAndHierarchy) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    a->transform()->SetParent(root->transform());
    b->transform()->SetParent(a->transform());
    auto* c1 = root->AddComponent<Counter>();
    auto* c2 = root->AddComponent<Counter>();
    auto* deep = b->AddComponent<Counter>();
    EXPECT_EQ(root->GetComponent<Counter>(), c1);
    EXPECT_EQ(root->GetComponents<Counter>(), (std::vector<Counter*>{c1, c2}));
    EXPECT_EQ(root->GetComponents<GameBehaviour>().size(), 2u);
    // The object's own components come first, in the order they were added, then those further
    // down the tree.
    EXPECT_EQ(root->GetComponentsInChildren<Counter>(), (std::vector<Counter*>{c1, c2, deep}));
    // The search upwards begins with the object itself: b finds its own counter, while a, which
    // has none, gets the first one on root.
    EXPECT_EQ(b->GetComponentInParent<Counter>(), deep);
    EXPECT_EQ(a->GetComponentInParent<Counter>(), c1);
    b->SetActive(false);
    // Components on inactive objects are left out unless the argument is true, so deep drops from
    // the result and the count goes from 3 to 2.
    EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>(true).size(), 3u);
    EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
    // A path is followed one level of direct children at a time. The object b is a grandchild, so
    // it is found as "a/b" but not by its bare name.
    EXPECT_EQ(root->transform()->Find("b"), nullptr);
}

TEST_F(LifecycleTest, FindByNameAndTagSkipsInactiveAndTemplates) {
    GameObject::CreateTemplate("thing");
    EXPECT_EQ(GameObject::Find("thing"), nullptr);
    GameObject* go = GameObject::Create("thing");
    go->set_tag("Player");
    EXPECT_EQ(GameObject::Find("thing"), go);
    EXPECT_EQ(GameObject::FindWithTag("Player"), go);
    go->SetActive(false);
    EXPECT_EQ(GameObject::Find("thing"), nullptr);
    go->set_tag("NoSuchTag");
    // An undefined tag is refused: the error is logged and the previous tag stays.
    EXPECT_EQ(go->tag(), "Player");
    EXPECT_TRUE(log.Contains(LogType::Error, "Tag: NoSuchTag is not defined."));
}

// ---- copies ----

class Linker : public GameBehaviour {
public:
    Ref<Transform> inside;
    Ref<GameObject> outside;
    std::vector<Ref<Linker>> peers;
    int value = 0;
    int awakeCount = 0;
    // Tells whether the tree below was already in place when Awake ran; it would stay false if a
    // copy were woken before its children were attached.
    bool childExistedAtAwake = false;
    void Awake() override {
        ++awakeCount;
        childExistedAtAwake = transform()->childCount() > 0;
    }
};

TEST_F(LifecycleTest, InstantiateCopiesValuesAndRetargetsInnerLinks) {
    GameObject* outside = GameObject::Create("outside");
    GameObject* templ = GameObject::CreateTemplate("Car");
    GameObject* wheel = GameObject::Create("Wheel");
    // The wheel is an ordinary scene object until it is moved under the template. Its Linker is
    // added after the move, because adding it to an active object would run Awake at once.
    wheel->transform()->SetParent(templ->transform());
    wheel->transform()->set_localPosition(Vector3(1, 2, 3));
    auto* l = templ->AddComponent<Linker>();
    auto* wl = wheel->AddComponent<Linker>();
    l->inside = wheel->transform();
    l->outside = outside;
    // One link to a component on a child and one to the component itself, so that links inside a
    // list are tested as well as single fields.
    l->peers = {wl, l};
    l->value = 7;
    EXPECT_EQ(l->awakeCount, 0);  // templates never run life-cycle code

    GameObject* copy = Instantiate(templ);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Car(Clone)");
    auto* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_NE(cl, l);
    EXPECT_EQ(cl->value, 7);
    Transform* copiedWheel = copy->transform()->Find("Wheel");
    ASSERT_NE(copiedWheel, nullptr);
    // Links that point inside the copied tree lead to the matching parts of the copy, while the
    // link to an object outside still leads to the same object.
    EXPECT_EQ(cl->inside.get(), copiedWheel);
    EXPECT_EQ(cl->outside.get(), outside);
    ASSERT_EQ(cl->peers.size(), 2u);
    EXPECT_EQ(cl->peers[0].get(), copiedWheel->GetComponent<Linker>());
    EXPECT_EQ(cl->peers[1].get(), cl);
    EXPECT_EQ(cl->awakeCount, 1);
    EXPECT_TRUE(cl->childExistedAtAwake);
    EXPECT_EQ(copiedWheel->localPosition(), Vector3(1, 2, 3));
    // The template's own links are untouched.
    EXPECT_EQ(l->inside.get(), wheel->transform());
}

TEST_F(LifecycleTest, InstantiateComponentReturnsMatchingCopyAtPlace) {
    GameObject* templ = GameObject::CreateTemplate("Box");
    auto* c = templ->AddComponent<Counter>();
    // Copying through a component copies its whole object and returns the component in the copy
    // that matches the one passed in; the position is applied to the copy's transform.
    Counter* copy = Instantiate(c, Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c);
    EXPECT_EQ(copy->transform()->position(), Vector3(5, 0, 0));
}

// ---- routines and delayed calls ----

class Routines : public GameBehaviour {
public:
    std::vector<std::string> marks;
    bool flag = false;
    // Passes through each kind of wait in turn and leaves a mark after each, so the last mark
    // tells where the routine is suspended.
    Routine Waits() {
        marks.push_back("start");
        co_await nullptr;
        marks.push_back("frame");
        co_await WaitForSeconds(1.0f);
        marks.push_back("seconds");
        co_await WaitUntil([this] { return flag; });
        marks.push_back("until");
        // Nested runs up to its own first wait right away, so "until" and "nested" are marked in
        // the same frame. This routine goes on only when Nested has finished.
        co_await Nested();
        marks.push_back("after-nested");
    }
    Routine Nested() {
        marks.push_back("nested");
        co_await WaitForFixedUpdate();
        marks.push_back("nested-fixed");
    }
    Routine Throws() {
        co_await nullptr;
        throw std::runtime_error("routine failed");
    }
    // Marks once when started and once per frame after that, so n frames leave n + 1 ticks; the
    // counts in the tests rest on this.
    Routine Forever() {
        for (;;) {
            marks.push_back("tick");
            co_await nullptr;
        }
    }
    int calls = 0;
    void Ping() { ++calls; }
};

// Operations by name need the type registered, as a folder's registration function would.
void RegisterRoutines() {
    // The initialiser of a local static runs once, so any number of tests may call this and the
    // type is registered a single time. The comma expression registers first and then yields true.
    static const bool done = (TypeBuilder<Routines>("Routines").Op("Ping", &Routines::Ping), true);
    (void)done;
}

TEST_F(LifecycleTest, RoutineWaitsInOrder) {
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    RoutineHandle c = r->StartRoutine(r->Waits());
    // StartRoutine runs the body up to its first wait before it returns, so "start" is there
    // without a frame.
    EXPECT_EQ(r->marks, (std::vector<std::string>{"start"}));
    Frame(0.1f);
    EXPECT_EQ(r->marks.back(), "frame");
    // The one-second wait begins in the first frame. Nine frames of 0.1 s make 0.9 s, which is not
    // enough; the tenth, below, completes it.
    for (int i = 0; i < 9; ++i) Frame(0.1f);
    EXPECT_EQ(r->marks.back(), "frame");
    Frame(0.1f);
    EXPECT_EQ(r->marks.back(), "seconds");
    Frame(0.1f);
    EXPECT_EQ(r->marks.back(), "seconds");
    r->flag = true;
    Frame(0.1f);
    EXPECT_EQ(r->marks.back(), "nested");
    Frame(0.1f);
    // A frame of 0.1 s contains physics steps, so the nested wait ends in it, and the outer
    // routine finishes in that same frame.
    EXPECT_EQ(r->marks, (std::vector<std::string>{"start", "frame", "seconds", "until", "nested", "nested-fixed",
                                                  "after-nested"}));
    EXPECT_FALSE(c.running());
}

TEST_F(LifecycleTest, GameSecondsFreezeAtTimeScaleZeroRealSecondsDoNot) {
    struct W : GameBehaviour {
        bool game = false, real = false;
        Routine Game() {
            co_await WaitForSeconds(0.5f);
            game = true;
        }
        Routine Real() {
            co_await WaitForSecondsRealtime(0.5f);
            real = true;
        }
    };
    auto* w = GameObject::Create("w")->AddComponent<W>();
    w->StartRoutine(w->Game());
    w->StartRoutine(w->Real());
    Time::set_timeScale(0.0f);
    Run(1.0f, 0.1f);
    EXPECT_FALSE(w->game);
    EXPECT_TRUE(w->real);
    Time::set_timeScale(1.0f);
    // The game-time wait of 0.5 s has made no progress during the frozen second, so it needs its
    // full length now; 0.6 s leaves one frame to spare.
    Run(0.6f, 0.1f);
    EXPECT_TRUE(w->game);
}

TEST_F(LifecycleTest, RoutineEndsWhenObjectDeactivatedButNotWhenBehaviourDisabled) {
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    r->StartRoutine(r->Forever());
    r->set_enabled(false);
    Frame();
    // One tick from the start and one from the frame: disabling the behaviour did not stop the
    // routine.
    EXPECT_EQ(r->marks.size(), 2u);
    r->gameObject()->SetActive(false);
    Frame();
    r->gameObject()->SetActive(true);
    Frame();
    // Deactivating the object ended the routine for good. Activating it again does not resume it,
    // so the count stays at 2.
    EXPECT_EQ(r->marks.size(), 2u);
}

TEST_F(LifecycleTest, StopRoutineAndStopAll) {
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    RoutineHandle a = r->StartRoutine(r->Forever());
    r->StartRoutine(r->Forever());
    r->StopRoutine(a);
    Frame();
    EXPECT_EQ(r->marks.size(), 3u);  // two starts, one tick
    r->StopAllRoutines();
    Frame();
    EXPECT_EQ(r->marks.size(), 3u);
}

TEST_F(LifecycleTest, ThrowingRoutineIsLoggedAndOthersGoOn) {
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    r->StartRoutine(r->Throws());
    r->StartRoutine(r->Forever());
    Frame();
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Error, "routine failed"));
    // One tick at the start and one in each of two frames, so the failure of the other routine
    // cost this one nothing.
    EXPECT_EQ(r->marks.size(), 3u);
}

TEST_F(LifecycleTest, StartRoutineOnInactiveObjectFails) {
    GameObject* go = GameObject::Create("off");
    auto* r = go->AddComponent<Routines>();
    go->SetActive(false);
    RoutineHandle c = r->StartRoutine(r->Forever());
    EXPECT_FALSE(c.running());
    // Calling Forever() only creates the routine; its body begins in StartRoutine. As the start
    // was refused, not even the first tick is marked.
    EXPECT_TRUE(r->marks.empty());
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

// Routine frames and records are recycled: a handle kept from an ended routine must not see the
// routines that later run in the same memory, and those must run in full.
TEST_F(LifecycleTest, AnEndedRoutinesHandleStaysEndedWhileLaterRoutinesReuseItsMemory) {
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    RoutineHandle first = r->StartRoutine(r->Nested());
    Frame(0.1f);
    Frame(0.1f);
    ASSERT_FALSE(first.running());
    EXPECT_EQ(r->marks, (std::vector<std::string>{"nested", "nested-fixed"}));
    std::vector<RoutineHandle> later;
    for (int round = 0; round < 3; ++round) {
        r->marks.clear();
        for (int i = 0; i < 4; ++i) later.push_back(r->StartRoutine(r->Nested()));
        EXPECT_FALSE(first.running());
        // Only the four handles of this round are running. Those of earlier rounds stay in the
        // list and are checked again after the frames, to show that they have not come back to
        // life.
        for (size_t i = later.size() - 4; i < later.size(); ++i) EXPECT_TRUE(later[i].running());
        Frame(0.1f);
        Frame(0.1f);
        for (const RoutineHandle& h : later) EXPECT_FALSE(h.running());
        // Four routines with two marks each; fewer would mean that one of them did not run to its
        // end.
        EXPECT_EQ(r->marks.size(), 8u);
        EXPECT_EQ(std::count(r->marks.begin(), r->marks.end(), "nested-fixed"), 4);
    }
    // One that is stopped mid-way gives its nested frames back and leaves the others alone.
    r->marks.clear();
    // Waits is in its one-second wait when it is stopped, one frame later.
    RoutineHandle stopped = r->StartRoutine(r->Waits());
    RoutineHandle kept = r->StartRoutine(r->Forever());
    Frame(0.1f);
    r->StopRoutine(stopped);
    Frame(0.1f);
    EXPECT_FALSE(stopped.running());
    EXPECT_TRUE(kept.running());
    // One tick at the start and one in each of the two frames, so stopping the neighbour neither
    // skipped nor doubled a tick.
    EXPECT_EQ(std::count(r->marks.begin(), r->marks.end(), "tick"), 3);
}

TEST_F(LifecycleTest, InvokeByNameDelayedRepeatingAndCancelled) {
    RegisterRoutines();
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    r->Invoke("Ping", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    Run(0.4f, 0.1f);
    EXPECT_EQ(r->calls, 0);
    Run(0.2f, 0.1f);
    EXPECT_EQ(r->calls, 1);
    EXPECT_FALSE(r->IsInvoking());
    r->InvokeRepeating("Ping", 0.0f, 0.2f);
    for (int i = 0; i < 9; ++i) Frame(0.1f);  // due at once, then every 0.2 s
    // Nine frames cover 0.9 s, with calls due at 0, 0.2, 0.4, 0.6 and 0.8 s: five, on top of the
    // one from the single Invoke.
    EXPECT_EQ(r->calls, 1 + 5);
    r->CancelInvoke("Ping");
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(r->calls, 6);
    // The name is not registered for the type, so no method can be found for it; this ends in a
    // logged error, not an exception.
    r->Invoke("Missing", 0.0f);
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Error, "Trying to Invoke method: Routines.Missing couldn't be called."));
}

TEST_F(LifecycleTest, SendMessageReachesEveryComponentWithTheOperation) {
    RegisterRoutines();
    GameObject* go = GameObject::Create("m");
    auto* a = go->AddComponent<Routines>();
    auto* b = go->AddComponent<Routines>();
    // Has no operation called Ping, so the message must pass over it without an error while both
    // Routines receive it.
    go->AddComponent<Counter>();
    go->SendMessage("Ping");
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    go->SendMessage("Nothing", SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    go->SendMessage("Nothing");
    EXPECT_TRUE(log.Contains(LogType::Error, "SendMessage Nothing has no receiver!"));
}

}  // namespace

namespace {

// What a scene draws after a reset is the same on every run, whatever was drawn before it.
TEST_F(LifecycleTest, ResetStartsTheRandomSourceFromOneSeed) {
    Random::InitState(12345);
    (void)Random::value();
    engine().Reset();
    // Taken before the draw below, because drawing moves the state on; the later comparisons need
    // the state as the reset left it.
    const Random::State afterOneReset = Random::state();
    const float first = Random::value();
    for (int i = 0; i < 10; ++i) (void)Random::Range(0, 100);
    engine().Reset();
    EXPECT_EQ(Random::state(), afterOneReset);
    EXPECT_EQ(Random::value(), first);
    // Seeding by hand with the engine's reset seed gives the same state, so a reset amounts to
    // exactly this seeding, with no extra draws after it.
    Random::InitState(Engine::kResetSeed);
    EXPECT_EQ(Random::state(), afterOneReset);
}

}  // namespace
