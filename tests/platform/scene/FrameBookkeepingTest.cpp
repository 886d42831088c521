// The frame's lists: who receives which message, and what joining or leaving mid-message does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Instantiate.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Small behaviours count the messages they receive or write their ids to g_log, and the tests step
// the engine with Frame() and compare those counts, the log's order and ListedBehaviours with what
// they expect. g_log is shared by the whole file, so the fixture clears it before each test, and
// tests that loop over cases and read it clear it again themselves. Those loops also call
// engine().Reset(), so that behaviours of one case do not run in the next. The two random tests
// use fixed seeds and check the engine against a plain vector that goes through the same changes.
std::vector<std::string> g_log;

// Uniform in [lo, hi).
int Pick(std::mt19937& gen, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); }

// Start is its one override, and Start has no bit in the message mask: the type is expected to
// have mask 0 and still be started.
struct DefinesNothing : GameBehaviour {
    int starts = 0;
    void Start() override { ++starts; }
};
struct OnlyLate : GameBehaviour {
    int lates = 0;
    void LateUpdate() override {
        ++lates;
        g_log.push_back("late");
    }
};
// The override is private, so its bit in the mask shows that a type's messages are found whatever
// access the override has.
struct PrivateUpdate : GameBehaviour {
    int updates = 0;

private:
    void Update() override { ++updates; }
};
struct FixedBase : GameBehaviour {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};
// Overrides nothing itself; the FixedUpdate it gets from its base must still count as defined.
struct InheritsFixed : FixedBase {};
// Two messages in one type, so its expected mask is two bits joined with an or.
struct Quitter : GameBehaviour {
    int quits = 0, pauses = 0;
    void OnApplicationQuit() override { ++quits; }
    void OnApplicationPause(bool) override { ++pauses; }
};

struct Named : GameBehaviour {
    std::string id;
    int updates = 0;
    void Update() override {
        ++updates;
        g_log.push_back(id);
    }
};

// Does one thing to itself or to others from inside its own Update.
struct Actor : GameBehaviour {
    enum class Act { None, DisableSelf, DisableAndEnableSelf, DestroySelfNow, DisableOther, AddSameType } act = Act::None;
    std::string id;
    Ref<Named> other;
    Ref<Actor> added;
    int updates = 0;
    // The id is logged before the act, so the actor's own entry is in the log even when it then
    // disables or destroys itself.
    void Update() override {
        ++updates;
        g_log.push_back(id);
        // The act is copied and cleared first, so it happens in one Update and the next frame
        // shows only its effects. Clearing it later would write to the object after DestroySelfNow
        // has destroyed it; as it stands, no member is touched after that call.
        Act now = act;
        act = Act::None;
        switch (now) {
            case Act::None: break;
            case Act::DisableSelf: set_enabled(false); break;
            case Act::DisableAndEnableSelf:
                set_enabled(false);
                set_enabled(true);
                break;
            case Act::DestroySelfNow: Object::DestroyImmediate(this); break;
            case Act::DisableOther:
                if (other) other->set_enabled(false);
                break;
            case Act::AddSameType:
                if (!added) {
                    // The new actor keeps the default act None, so it only logs. Its id can be set
                    // after AddComponent because its first Update comes in a later frame.
                    added = gameObject()->AddComponent<Actor>();
                    added->id = id + "+";
                }
                break;
        }
    }
};

class FrameBookkeepingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
    // The id is set once AddComponent has returned, which is early enough because it is read only
    // in Update, and that runs inside Frame().
    Named* MakeNamed(const std::string& id) {
        auto* n = GameObject::Create(id)->AddComponent<Named>();
        n->id = id;
        return n;
    }
};

TEST_F(FrameBookkeepingTest, TypesJoinOnlyTheListsOfTheMessagesTheyDefine) {
    // The masks come from the types alone, so no behaviour is created here; the table compares
    // each mask whole, which catches an extra bit as well as a missing one.
    struct Case {
        const char* type;
        uint8_t defined;
        uint8_t expected;
    };
    using B = GameBehaviour;
    const Case cases[] = {
        {"DefinesNothing", B::MessagesDefinedBy<DefinesNothing>(), 0},
        {"OnlyLate", B::MessagesDefinedBy<OnlyLate>(), B::Bit(BehaviourMessage::LateUpdate)},
        {"PrivateUpdate", B::MessagesDefinedBy<PrivateUpdate>(), B::Bit(BehaviourMessage::Update)},
        {"InheritsFixed", B::MessagesDefinedBy<InheritsFixed>(), B::Bit(BehaviourMessage::FixedUpdate)},
        {"Quitter", B::MessagesDefinedBy<Quitter>(),
         static_cast<uint8_t>(B::Bit(BehaviourMessage::ApplicationQuit) | B::Bit(BehaviourMessage::ApplicationPause))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.defined, c.expected) << c.type;
}

TEST_F(FrameBookkeepingTest, BehavioursThatDefineNothingStartButJoinNoList) {
    std::vector<DefinesNothing*> idle;
    for (int i = 0; i < 50; ++i) idle.push_back(GameObject::Create("idle")->AddComponent<DefinesNothing>());
    auto* late = GameObject::Create("late")->AddComponent<OnlyLate>();
    // Counted before any frame has run: a behaviour joins its lists when it is added, not when it
    // starts. A single idle one joining by mistake would make a count non-zero.
    for (BehaviourMessage m : {BehaviourMessage::FixedUpdate, BehaviourMessage::Update, BehaviourMessage::ApplicationQuit})
        EXPECT_EQ(engine().ListedBehaviours(m), 0u);
    EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::LateUpdate), 1u);
    Frame();
    Frame();
    // Starting does not depend on being in a message list: the idle ones, listed nowhere, start
    // once over the two frames.
    for (auto* d : idle) EXPECT_EQ(d->starts, 1);
    EXPECT_EQ(late->lates, 2);
}

TEST_F(FrameBookkeepingTest, TypeWithOnlyLateUpdateGetsItEveryFrameAfterStartAndStopsWhenDisabled) {
    auto* late = GameObject::Create("late")->AddComponent<OnlyLate>();
    EXPECT_EQ(late->lates, 0);
    Frame();
    EXPECT_TRUE(late->HasStarted());
    EXPECT_EQ(late->lates, 1);
    late->set_enabled(false);
    Frame();
    EXPECT_EQ(late->lates, 1);
    EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::LateUpdate), 0u);
    // Enabling the component while its object is inactive must not bring the message back: both
    // have to be on. The count therefore stays at 1 for this frame and reaches 2 only after
    // SetActive(true).
    late->gameObject()->SetActive(false);
    late->set_enabled(true);
    Frame();
    EXPECT_EQ(late->lates, 1);
    late->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(late->lates, 2);
}

TEST_F(FrameBookkeepingTest, CopiesKeepTheirTypesMessages) {
    GameObject* templ = GameObject::CreateTemplate("t");
    templ->AddComponent<OnlyLate>();
    templ->AddComponent<DefinesNothing>();
    GameObject* copy = Instantiate(templ);
    ASSERT_NE(copy, nullptr);
    // The copy alone accounts for the 1; if the template's own component had joined too, this
    // would be 2.
    EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::LateUpdate), 1u);
    EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::Update), 0u);
    Frame();
    EXPECT_EQ(copy->GetComponent<OnlyLate>()->lates, 1);
}

TEST_F(FrameBookkeepingTest, ComponentsMadeFromTheirDescriptorKeepTheirTypesMessages) {
    // The type is registered under a name and then added through its TypeInfo. That call names no
    // C++ type, so the messages cannot be worked out from a template argument as they can in
    // AddComponent<OnlyLate>().
    TypeBuilder<OnlyLate>("Tests.FrameBookkeeping.OnlyLate");
    const TypeInfo* info = TypeRegistry::FindByName("Tests.FrameBookkeeping.OnlyLate");
    ASSERT_NE(info, nullptr);
    auto* late = dynamic_cast<OnlyLate*>(GameObject::Create("late")->AddComponent(*info));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::LateUpdate), 1u);
    EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::Update), 0u);
    Frame();
    EXPECT_EQ(late->lates, 1);
}

TEST_F(FrameBookkeepingTest, ApplicationMessagesReachOnlyRunningTypesThatDefineThem) {
    auto* q = GameObject::Create("q")->AddComponent<Quitter>();
    auto* off = GameObject::Create("off")->AddComponent<Quitter>();
    off->set_enabled(false);
    // Sent before any frame, so neither behaviour has started; being enabled is what decides who
    // receives it.
    engine().SendApplicationPause(true);
    EXPECT_EQ(q->pauses, 1);  // before Start too
    EXPECT_EQ(off->pauses, 0);
    engine().Quit();
    EXPECT_EQ(q->quits, 1);
    EXPECT_EQ(off->quits, 0);
}

// What a behaviour does to the lists from inside its own Update, and what the frame does with it.
TEST_F(FrameBookkeepingTest, JoiningOrLeavingDuringOwnUpdateKeepsTheRestOfTheFrame) {
    // firstFrame is the log of the frame in which the actor acts, secondFrame that of the frame
    // after, when its act is None again.
    struct Case {
        const char* what;
        Actor::Act act;
        std::vector<std::string> firstFrame, secondFrame;
    };
    const Case cases[] = {
        {"disable self", Actor::Act::DisableSelf, {"a", "X", "b"}, {"a", "b"}},
        // Re-enabled: it moves to the end of the list and is not sent Update again this frame.
        {"disable and enable self", Actor::Act::DisableAndEnableSelf, {"a", "X", "b"}, {"a", "b", "X"}},
        {"destroy self now", Actor::Act::DestroySelfNow, {"a", "X", "b"}, {"a", "b"}},
        // The one disabled is later in the list: it misses this frame's Update.
        {"disable a later one", Actor::Act::DisableOther, {"a", "X"}, {"a", "X"}},
        // A new behaviour of the same type starts next frame and updates from then on.
        {"add the same type", Actor::Act::AddSameType, {"a", "X", "b"}, {"a", "X", "b", "X+"}},
    };
    for (const Case& c : cases) {
        engine().Reset();
        g_log.clear();
        MakeNamed("a");
        // The actor is created between a and b, so the log shows both that the one before it is
        // not sent Update twice and that the one after it is not skipped when the list changes in
        // mid-pass.
        auto* actor = GameObject::Create("X")->AddComponent<Actor>();
        actor->id = "X";
        Named* b = MakeNamed("b");
        actor->other = b;
        Frame();  // everyone started
        // The settling frame logged a, X and b as well; without this clear their ids would stand
        // in front of the expected ones. The act is set only now, so that it happens in an Update
        // after everyone has started.
        g_log.clear();
        actor->act = c.act;
        Frame();
        EXPECT_EQ(g_log, c.firstFrame) << c.what;
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, c.secondFrame) << c.what;
    }
}

TEST_F(FrameBookkeepingTest, DestroyingAndCreatingInOneFrameKeepsOrderAndReachesOnlyTheLiving) {
    // Enough churn that the lists compact several times.
    std::vector<Ref<Named>> living;
    int next = 0;
    // Forty live at any time. Each of the 30 rounds replaces 15, so 450 more are made, and ids
    // keep counting up so that none is used twice.
    for (; next < 40; ++next) living.emplace_back(MakeNamed(std::to_string(next)));
    std::mt19937 rng(7);
    for (int frame = 0; frame < 30; ++frame) {
        // Destroy some, create as many, all before the frame's Update.
        for (int k = 0; k < 15; ++k) {
            // The draw may hit one made earlier in this same loop, so some are queued for
            // destruction before they have ever started.
            size_t i = static_cast<size_t>(Pick(rng, 0, static_cast<int>(living.size())));
            Object::Destroy(living[i]->gameObject());
            Object::Destroy(living[i]->gameObject());  // twice: still once
            // Erasing keeps the order of the rest and new ones go to the end, so living stays in
            // creation order, the order in which Update is expected to run.
            living.erase(living.begin() + static_cast<std::ptrdiff_t>(i));
            living.emplace_back(MakeNamed(std::to_string(next++)));
        }
        g_log.clear();
        Frame();
        // Destroyed ones still run this frame (destruction waits for its end), new ones start and run.
        std::vector<std::string> expectedLiving;
        for (auto& r : living) expectedLiving.push_back(r->id);
        // The log of this frame also holds the ids of those waiting to be destroyed, so it is
        // filtered down to the survivors before the order is compared. The next frame's log needs
        // no filter: by then the destroyed ones must be gone.
        std::vector<std::string> seen;
        for (auto& id : g_log)
            if (std::find(expectedLiving.begin(), expectedLiving.end(), id) != expectedLiving.end()) seen.push_back(id);
        EXPECT_EQ(seen, expectedLiving) << "frame " << frame;  // in creation order
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, expectedLiving) << "frame " << frame;
        // The list must shrink back to the 40 living ones; entries left behind by destroyed
        // behaviours would show here even if they were no longer called.
        EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::Update), living.size());
    }
}

TEST_F(FrameBookkeepingTest, DestroyedBeforeItsStartNeverStartsAndOthersDo) {
    struct Starter : GameBehaviour {
        // Points to a counter in the test, so the count can still be read after the behaviour that
        // raised it has been destroyed.
        int* starts = nullptr;
        Ref<GameObject> victim;
        bool immediate = false;
        void Start() override {
            ++*starts;
            if (victim) {
                if (immediate)
                    Object::DestroyImmediate(victim.get());
                else
                    Object::Destroy(victim.get());
            }
        }
    };
    for (bool immediate : {false, true}) {
        engine().Reset();
        int starts = 0;
        auto* first = GameObject::Create("first")->AddComponent<Starter>();
        first->starts = &starts;
        first->immediate = immediate;
        auto* second = GameObject::Create("second")->AddComponent<Starter>();
        second->starts = &starts;
        auto* third = GameObject::Create("third")->AddComponent<Starter>();
        third->starts = &starts;
        // Only the first has a victim, and it is the next one in the same batch of starts. With a
        // deferred destroy first, second and third start, which makes 3; with an immediate one
        // second is taken out while the batch runs, which makes 2, and third must not be skipped.
        first->victim = second->gameObject();
        // Destroyed outright before any frame: never starts.
        auto* gone = GameObject::Create("gone")->AddComponent<Starter>();
        gone->starts = &starts;
        Object::DestroyImmediate(gone->gameObject());
        Frame();
        // A deferred destroy still lets the victim start this frame; an immediate one does not.
        EXPECT_EQ(starts, immediate ? 2 : 3) << immediate;
        EXPECT_TRUE(third->HasStarted());
        Frame();
        EXPECT_EQ(starts, immediate ? 2 : 3) << immediate;
    }
}

// A random sequence of re-parenting and re-ordering against a plain list model.
TEST_F(FrameBookkeepingTest, ChildIndicesStayTrueThroughReparentingReorderingAndDestruction) {
    Transform* parent = GameObject::Create("p")->transform();
    Transform* other = GameObject::Create("o")->transform();
    std::vector<Transform*> model;
    std::mt19937 rng(11);
    // Checks both directions, from index to child and from child to index, since either could go
    // stale alone. The children of other have no model, so only their agreement with their own
    // positions is checked.
    auto check = [&](int step) {
        ASSERT_EQ(parent->childCount(), static_cast<int>(model.size())) << step;
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(parent->GetChild(static_cast<int>(i)), model[i]) << step;
            EXPECT_EQ(model[i]->GetSiblingIndex(), static_cast<int>(i)) << step;
        }
        for (int i = 0; i < other->childCount(); ++i) EXPECT_EQ(other->GetChild(i)->GetSiblingIndex(), i) << step;
    };
    for (int step = 0; step < 400; ++step) {
        // 0 makes a child, 1 moves one to the other parent, 2 gives one a new index, 3 destroys
        // one and 4 puts one first. An empty model forces a new child, because the remaining
        // operations need one to pick.
        int op = Pick(rng, 0, 5);
        if (op == 0 || model.empty()) {
            Transform* t = GameObject::Create("c")->transform();
            t->SetParent(parent);
            model.push_back(t);
        } else {
            size_t i = static_cast<size_t>(Pick(rng, 0, static_cast<int>(model.size())));
            Transform* t = model[i];
            if (op == 1) {
                t->SetParent(other);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (op == 2) {
                // Goes up to size + 1, so indices past the end are tried too and must put the
                // child last.
                int to = Pick(rng, 0, static_cast<int>(model.size()) + 2);
                t->SetSiblingIndex(to);
                // The child is taken out before it is put back, so the index counts places among
                // the others: moving a to 1 in a, b, c gives b, a, c. With three children, index 4
                // is cut to 2, the end of the two that remain.
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                size_t at = std::min(static_cast<size_t>(to), model.size());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), t);
            } else if (op == 3) {
                Object::DestroyImmediate(t->gameObject());
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                t->SetAsFirstSibling();
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                model.insert(model.begin(), t);
            }
        }
        check(step);
        // An ASSERT inside the lambda leaves only the lambda, so the loop has to stop by itself;
        // going on would repeat the same mismatch at every later step.
        if (::testing::Test::HasFailure()) return;
    }
    // A copy's children carry their own places.
    GameObject* copy = Instantiate(parent->gameObject());
    for (int i = 0; i < copy->transform()->childCount(); ++i)
        EXPECT_EQ(copy->transform()->GetChild(i)->GetSiblingIndex(), i);
    parent->DetachChildren();
    EXPECT_EQ(parent->childCount(), 0);
}

}  // namespace

// The end-of-frame queue may hold an object and, later, parts of it (a child, a component) or
// objects its OnDestroy queues: each is destroyed once, in order, and its links read empty.
TEST_F(FrameBookkeepingTest, QueuedDestructionsOfPartsOfOneTreeRunOnceEachInOrder) {
    // Logs its id and may then queue another object, which happens while the engine is already
    // working through the queue at the frame's end.
    struct Dying : GameBehaviour {
        std::string id;
        Ref<GameObject> alsoDestroy;
        void OnDestroy() override {
            g_log.push_back(id);
            if (alsoDestroy) Object::Destroy(alsoDestroy.get());
        }
    };
    enum class Queue { ParentThenChild, ChildThenParent, ObjectThenItsComponent, ComponentThenItsObject, ChainedFromOnDestroy };
    struct Case {
        Queue queue;
        std::vector<std::string> order;
    };
    // The child dies with its parent, so a later queue entry for it, or for a component of either,
    // must find nothing left to do. Queuing the component first still gives parent, child: the
    // component logs, then its object goes and takes the child along. In the chained case the
    // child's OnDestroy queues other, which is destroyed at the end of the same frame.
    const Case cases[] = {
        {Queue::ParentThenChild, {"parent", "child"}},
        {Queue::ChildThenParent, {"child", "parent"}},
        {Queue::ObjectThenItsComponent, {"parent", "child"}},
        {Queue::ComponentThenItsObject, {"parent", "child"}},
        {Queue::ChainedFromOnDestroy, {"parent", "child", "other"}},
    };
    for (const Case& c : cases) {
        engine().Reset();
        g_log.clear();
        auto* parent = GameObject::Create("parent")->AddComponent<Dying>();
        parent->id = "parent";
        auto* child = GameObject::Create("child")->AddComponent<Dying>();
        child->id = "child";
        child->transform()->SetParent(parent->transform());
        auto* other = GameObject::Create("other")->AddComponent<Dying>();
        other->id = "other";
        // Links are taken while everything lives. After the frame the tests read only these,
        // because the plain pointers may no longer point to anything.
        Ref<GameObject> parentObject(parent->gameObject()), childObject(child->gameObject()),
            otherObject(other->gameObject());
        Ref<Dying> parentLink(parent), childLink(child);
        switch (c.queue) {
            case Queue::ParentThenChild:
                Object::Destroy(parent->gameObject());
                Object::Destroy(child->gameObject());
                break;
            case Queue::ChildThenParent:
                Object::Destroy(child->gameObject());
                Object::Destroy(parent->gameObject());
                break;
            case Queue::ObjectThenItsComponent:
                Object::Destroy(parent->gameObject());
                Object::Destroy(parent);
                Object::Destroy(child);
                break;
            case Queue::ComponentThenItsObject:
                Object::Destroy(parent);
                Object::Destroy(parent->gameObject());
                break;
            case Queue::ChainedFromOnDestroy:
                child->alsoDestroy = other->gameObject();
                Object::Destroy(parent->gameObject());
                Object::Destroy(child->gameObject());
                break;
        }
        Frame();
        EXPECT_EQ(g_log, c.order) << static_cast<int>(c.queue);
        EXPECT_FALSE(parentLink) << static_cast<int>(c.queue);
        EXPECT_FALSE(childLink) << static_cast<int>(c.queue);
        EXPECT_FALSE(parentObject) << static_cast<int>(c.queue);
        EXPECT_FALSE(childObject) << static_cast<int>(c.queue);
        EXPECT_EQ(static_cast<bool>(otherObject), c.queue != Queue::ChainedFromOnDestroy) << static_cast<int>(c.queue);
        // A second frame leaves the log unchanged, so no entry stays in the queue to be run again.
        Frame();
        EXPECT_EQ(g_log, c.order) << static_cast<int>(c.queue);
    }
}

// An object shares its life flag only once a link asks for it: a link taken at any point of the
// object's life, and whatever part of it, reads whether it lives.
TEST_F(FrameBookkeepingTest, LinksTakenAtAnyPointOfALifeReadWhetherTheObjectLives) {
    enum class When { BeforeDestroy, AfterDeferredDestroy, AfterImmediateDestroy };
    enum class Part { Object, Transform, Behaviour };
    struct Case {
        When when;
        bool aliveAtOnce;  // read right after the link is taken, before the frame
    };
    const Case cases[] = {
        {When::BeforeDestroy, true},
        {When::AfterDeferredDestroy, true},  // destruction waits for the frame's end
        {When::AfterImmediateDestroy, false},
    };
    // Every moment is tried with each part, nine runs in all. The object, its transform and its
    // behaviour must answer alike, although the destroy call names only the object.
    for (const Case& c : cases)
        for (Part part : {Part::Object, Part::Transform, Part::Behaviour}) {
            // Numbers the runs for failure messages: a deferred destroy (1) with the behaviour (2)
            // is 1 * 3 + 2 = 5.
            const int row = static_cast<int>(c.when) * 3 + static_cast<int>(part);
            engine().Reset();
            GameObject* go = GameObject::Create("target");
            auto* behaviour = go->AddComponent<DefinesNothing>();
            Object* target = part == Part::Object      ? static_cast<Object*>(go)
                             : part == Part::Transform ? static_cast<Object*>(go->transform())
                                                       : static_cast<Object*>(behaviour);
            Ref<Object> link;
            if (c.when == When::BeforeDestroy) link = target;
            if (c.when == When::AfterImmediateDestroy)
                Object::DestroyImmediate(go);
            else
                Object::Destroy(go);
            if (c.when != When::BeforeDestroy) link = target;  // the object is still in memory this frame
            EXPECT_EQ(link.get() != nullptr, c.aliveAtOnce) << row;
            // The plain pointer is read only before the frame ends; afterwards the links alone are
            // asked.
            EXPECT_EQ(target->IsAlive(), c.aliveAtOnce) << row;
            // A copied link must follow the object by itself, also when the link it was copied
            // from already reads empty.
            Ref<Object> copy = link;
            Frame();
            EXPECT_EQ(link.get(), nullptr) << row;
            EXPECT_EQ(copy.get(), nullptr) << row;
        }
}

// Awake may destroy the component or its object before the engine enables it: nothing is enabled,
// started or updated, and the engine reads what was destroyed only while it is still in memory.
enum class AwakeAct { None, DestroySelf, DestroyObject, DestroySelfThenReset };
// A global and not a field, because Awake has already run by the time AddComponent returns the
// pointer through which a field could be set.
AwakeAct g_awakeAct = AwakeAct::None;  // read by the next Awake (AddComponent runs it at once)

struct Wakes : GameBehaviour {
    void Awake() override {
        g_log.push_back("Awake");
        switch (g_awakeAct) {
            case AwakeAct::None: break;
            case AwakeAct::DestroySelf: Object::DestroyImmediate(this); break;
            case AwakeAct::DestroyObject: Object::DestroyImmediate(gameObject()); break;
            // The engine is reset while AddComponent is still in progress, so on return neither
            // the component nor its host may be relied on. Engine::Instance() is static, which
            // lets the call be made after this has been destroyed.
            case AwakeAct::DestroySelfThenReset:
                Object::DestroyImmediate(this);
                Engine::Instance().Reset();
                break;
        }
    }
    void OnEnable() override { g_log.push_back("OnEnable"); }
    void Start() override { g_log.push_back("Start"); }
    void Update() override { g_log.push_back("Update"); }
    void OnDisable() override { g_log.push_back("OnDisable"); }
    void OnDestroy() override { g_log.push_back("OnDestroy"); }
};

TEST_F(FrameBookkeepingTest, ABehaviourDestroyedInItsOwnAwakeIsNeitherEnabledNorStarted) {
    struct Case {
        AwakeAct act;
        std::vector<std::string> events;
        bool objectLives;
    };
    // The destroyed ones log OnDestroy but no OnDisable, since they were never enabled. The host
    // outlives its component only when the component alone is destroyed; destroying the host or
    // resetting the engine empties the link.
    const Case cases[] = {
        {AwakeAct::None, {"Awake", "OnEnable", "Start", "Update"}, true},
        {AwakeAct::DestroySelf, {"Awake", "OnDestroy"}, true},
        {AwakeAct::DestroyObject, {"Awake", "OnDestroy"}, false},
        {AwakeAct::DestroySelfThenReset, {"Awake", "OnDestroy"}, false},
    };
    for (const Case& c : cases) {
        engine().Reset();
        g_log.clear();
        GameObject* host = GameObject::Create("host");
        Ref<GameObject> hostLink(host);
        g_awakeAct = c.act;
        // The returned pointer is not kept, because in three of the four cases the component is
        // already destroyed.
        host->AddComponent<Wakes>();
        g_awakeAct = AwakeAct::None;
        Frame();
        Frame();
        std::vector<std::string> expected = c.events;
        // The table holds the events up to the first frame; a behaviour that lives gets one more
        // Update in the second, and no second Start.
        if (c.act == AwakeAct::None) expected.push_back("Update");
        EXPECT_EQ(g_log, expected) << static_cast<int>(c.act);
        EXPECT_EQ(static_cast<bool>(hostLink), c.objectLives) << static_cast<int>(c.act);
        EXPECT_EQ(engine().ListedBehaviours(BehaviourMessage::Update), c.act == AwakeAct::None ? 1u : 0u)
            << static_cast<int>(c.act);
    }
}

// A batch of Start calls: one Start may disable, re-enable or destroy a behaviour later in the same
// batch; each starts once, and only while it runs.
TEST_F(FrameBookkeepingTest, AStartThatTurnsALaterBehaviourOffOrOnAgainStartsItOnlyWhileItRuns) {
    // The toggler is created first, so its Start runs while later and last are still waiting in
    // the same batch.
    struct Toggler : GameBehaviour {
        enum class Act { Disable, DisableAndEnable, DestroyLater, DisableThenDestroy } act = Act::Disable;
        Ref<DefinesNothing> later;
        void Start() override {
            switch (act) {
                case Act::Disable: later->set_enabled(false); break;
                case Act::DisableAndEnable:
                    later->set_enabled(false);
                    later->set_enabled(true);
                    break;
                case Act::DestroyLater: Object::DestroyImmediate(later.get()); break;
                case Act::DisableThenDestroy:
                    later->set_enabled(false);
                    Object::DestroyImmediate(later.get());
                    break;
            }
        }
    };
    struct Case {
        Toggler::Act act;
        int startsFirstFrame;
        int startsAfterEnabledAgain;  // -1: destroyed
    };
    // Turned off, later misses the batch and starts once it is enabled again, so 0 then 1. Turned
    // off and on, it starts in this frame and must not start twice for having been queued again,
    // so 1 and 1.
    const Case cases[] = {
        {Toggler::Act::Disable, 0, 1},
        {Toggler::Act::DisableAndEnable, 1, 1},
        {Toggler::Act::DestroyLater, 0, -1},
        {Toggler::Act::DisableThenDestroy, 0, -1},
    };
    for (const Case& c : cases) {
        engine().Reset();
        auto* toggler = GameObject::Create("toggler")->AddComponent<Toggler>();
        toggler->act = c.act;
        auto* later = GameObject::Create("later")->AddComponent<DefinesNothing>();
        auto* last = GameObject::Create("last")->AddComponent<DefinesNothing>();
        toggler->later = later;
        Ref<DefinesNothing> laterLink(later);
        Frame();
        // Whatever happens to the one before it, last must start, and exactly once.
        EXPECT_EQ(last->starts, 1) << static_cast<int>(c.act);
        // The destroyed cases stop here, so the plain pointer later is never read for them; only
        // the link tells that it is gone.
        if (c.startsAfterEnabledAgain < 0) {
            EXPECT_FALSE(laterLink) << static_cast<int>(c.act);
            Frame();
            EXPECT_EQ(last->starts, 1) << static_cast<int>(c.act);
            continue;
        }
        EXPECT_EQ(later->starts, c.startsFirstFrame) << static_cast<int>(c.act);
        // A further frame must not start it late while it is off, nor a second time if it is on.
        Frame();
        EXPECT_EQ(later->starts, c.startsFirstFrame) << static_cast<int>(c.act);
        later->set_enabled(true);
        Frame();
        Frame();
        EXPECT_EQ(later->starts, c.startsAfterEnabledAgain) << static_cast<int>(c.act);
        EXPECT_EQ(last->starts, 1) << static_cast<int>(c.act);
    }
}
