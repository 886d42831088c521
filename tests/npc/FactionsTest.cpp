// The relations: thresholds, crimes and the police cooling, friends of the police, the stored
// standings and the notification of every change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/BaseProfile.h"
#include "npc/FactionsManager.h"
#include "npc/GameEvent.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/player/PlayerFixture.h"

using Game::Factions::FactionsManager;
using Game::Factions::NpcRelations;
using Game::Factions::PlayerRelations;
using platform::GameObject;

namespace {

// Fixture for the relation tests. The base class supplies the scene, the clock behind Run and
// MakeFactions; this class adds the table that decides which standings move together with the
// police one.
class FactionsTest : public player_test::PlayerTest {
protected:
    // Civilians and the army are friends of the police; the gang is not.
    FactionsManager* Factions() {
        // The whole NPC table is replaced, so a test knows exactly which pairs exist at its start:
        // three, each naming the police second. Lookups must therefore also match a pair asked for
        // the other way round.
        FactionsManager* f = MakeFactions();
        f->NpcTable() = {NpcRelations{Faction::Civilian, Faction::Police, Relations::Friendly},
                         NpcRelations{Faction::Military, Faction::Police, Relations::Friendly},
                         NpcRelations{Faction::Gang, Faction::Police, Relations::Hostile}};
        return f;
    }
};

// Walks the standing across its thresholds. Both ends are inclusive: -10 already reads Hostile and
// 10 already Friendly, while -9.99 and 9.99 are still Neutral.
TEST_F(FactionsTest, AStandingReadsHostileAtMinusTenAndFriendlyAtTen) {
    struct Case {
        float value;
        Relations expected;
        float normalized;
        int stars;
    };
    // The normalized value is the standing divided by 10 and is not clamped, so -10.5 gives -1.05.
    // The stars match five times its size with the fraction dropped: -3 gives 1.5 and so 1 star,
    // -9.99 gives 4.995 and so 4. The sign plays no part, as 9.99 also gives 4.
    for (const Case c : {Case{-10.5f, Relations::Hostile, -1.05f, 5}, Case{-10.0f, Relations::Hostile, -1.0f, 5},
                         Case{-9.99f, Relations::Neutral, -0.999f, 4}, Case{-3.0f, Relations::Neutral, -0.3f, 1},
                         Case{-1.5f, Relations::Neutral, -0.15f, 0}, Case{9.99f, Relations::Neutral, 0.999f, 4},
                         Case{10.0f, Relations::Friendly, 1.0f, 5}}) {
        PlayerRelations r{Faction::Police, c.value};
        EXPECT_EQ(r.CurrentRelations(), c.expected) << c.value;
        FactionsManager* f = MakeFactions();
        // The table is replaced by this one entry, so the police standing read below comes from
        // the case and not from a default.
        f->PlayerTable() = {r};
        EXPECT_NEAR(f->GetPlayerRelationNormalized(Faction::Police), c.normalized, 1e-5f) << c.value;
        EXPECT_EQ(f->WantedStars(), c.stars) << c.value;
        // The manager goes at once, not at the end of a frame, because the next case makes its
        // own.
        platform::Object::DestroyImmediate(f->gameObject());
    }
}

// Covers the lookup's special answers before the table is used: no faction is Neutral to the
// police, and a faction is Friendly to itself. Pairs with the player are answered from the
// player's standings instead of the NPC table.
TEST_F(FactionsTest, FriendOrFoeAnswers) {
    FactionsManager* f = Factions();
    EXPECT_EQ(f->GetRelations(Faction::NoneFaction, Faction::Police), Relations::Neutral);
    EXPECT_EQ(f->GetRelations(Faction::Gang, Faction::Gang), Relations::Friendly) << "no table entry needed";
    EXPECT_EQ(f->GetRelations(Faction::Player, Faction::Player), Relations::Friendly);
    EXPECT_EQ(f->GetRelations(Faction::Police, Faction::Civilian), Relations::Friendly) << "either order matches";
    EXPECT_EQ(f->GetRelations(Faction::Gang, Faction::Police), Relations::Hostile);
    // The size is taken after the lookups above, so the growth by one can come from the Mafia and
    // Yakuza question alone. A lookup that finds no pair writes to the table: code that holds
    // references into it must not ask in between.
    const size_t before = f->NpcTable().size();
    EXPECT_EQ(f->GetRelations(Faction::Mafia, Faction::Yakuza), Relations::Neutral);
    ASSERT_EQ(f->NpcTable().size(), before + 1) << "a missing pair is added";
    // The new pair goes to the end and keeps the order in which the factions were asked for.
    EXPECT_EQ(f->NpcTable().back().FirstFaction, Faction::Mafia);
    f->ChangePlayerRelations(Faction::Gang, Relations::Hostile);
    EXPECT_EQ(f->GetRelations(Faction::Player, Faction::Gang), Relations::Hostile);
    EXPECT_EQ(f->GetRelations(Faction::Gang, Faction::Player), Relations::Hostile) << "symmetric";
}

// Each crime takes 1 from the police standing, so three give -3. Cooling gives back 0.5 a second
// once 20 s have passed without a crime: -3 needs six ticks, at about 20, 21, 22, 23, 24 and 25 s.
TEST_F(FactionsTest, ThreeCrimesCoolBackToZeroSixTicksAfterTwentySeconds) {
    FactionsManager* f = Factions();
    for (int i = 0; i < 3; ++i) f->CommitedACrime();
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -3.0f);
    EXPECT_EQ(f->WantedStars(), 1);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Military), -3.0f) << "friends of the police follow";
    Run(19.9f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -3.0f) << "no cooling before 20 s";
    // The clock is now at 20.9 s, past the first tick and short of the second, hence -2.5.
    Run(1.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -2.5f);
    // At 25.8 s the sixth tick is done. Stopping between two ticks keeps the result clear of
    // rounding in the frame times.
    Run(4.9f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), 0.0f) << "six ticks of 0.5";
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Military), 0.0f);
    Run(5.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), 0.0f) << "cooling stops at 0";
}

// Separates the two effects of a crime: lowering the standing, which stops once it reads Hostile,
// and restarting the cooling wait, which goes on regardless.
TEST_F(FactionsTest, ACrimeAtTheHostileThresholdOnlyRestartsTheWait) {
    FactionsManager* f = Factions();
    f->PlayerTable().push_back({Faction::Police, -9.5f});
    f->CommitedACrime();
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -10.5f) << "-9.5 is not Hostile yet";
    Run(15.0f);
    // The standing is -10.5 and so already Hostile; this crime takes nothing off but moves the
    // start of the wait to 15 s.
    f->CommitedACrime();
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -10.5f);
    // Now 25 s after the first crime but 10 s after the second. Were the wait still counted from
    // the first, cooling would already show here.
    Run(10.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -10.5f) << "the wait counts from the last crime";
    Run(11.0f);
    EXPECT_GT(f->GetPlayerRelationsValue(Faction::Police), -10.5f) << "20 s after the second crime";
}

// The change walks the pairs, not a set of distinct friends. Military stands in two friendly pairs
// and gets -2 twice, so -4; Civilian stands in one and gets -2. The hostile Gang pair takes no
// part.
TEST_F(FactionsTest, AFriendListedTwiceIsChangedOncePerPairAndEachChangeIsAnnounced) {
    FactionsManager* f = Factions();
    f->NpcTable().push_back({Faction::Police, Faction::Military, Relations::Friendly});
    f->NpcTable().push_back({Faction::Police, Faction::Police, Relations::Friendly});  // a pair with itself is skipped
    int announced = 0;
    // The delegate needs an object to bind to, so the counter is a component. It is made without
    // arguments, which is why the pointer to the local count is set after AddComponent.
    struct Counter : platform::GameBehaviour {
        int* n = nullptr;
        void Count() { ++*n; }
    };
    auto* counter = GameObject::Create("Counter")->AddComponent<Counter>();
    counter->n = &announced;
    f->RelationChangeEvent.Add(platform::Delegate<void()>::Bind(counter, &Counter::Count));
    f->ChangeFriendlyFactionsRelation(Faction::Police, -2.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Military), -4.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Civilian), -2.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), 0.0f);
    // Three changes, three calls: Civilian once and Military twice. The skipped pair of the police
    // with itself announces nothing.
    EXPECT_EQ(announced, 3);
    // The relation form sets; after the player's death the police and every friend stand at 0.
    f->ChangePlayerRelations(Faction::Police, Relations::Neutral);
    // Setting is not cumulative, so Military's second pair does no harm here: it is put to 0 twice
    // and stays at 0.
    f->ChangeFriendlyFactionsRelation(Faction::Police, Relations::Neutral);
    for (Faction x : {Faction::Police, Faction::Military, Faction::Civilian}) EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(x), 0.0f);
}

// Standings are saved as two parallel arrays in the profile, matched by index. Police and Civilian
// are left out of them, so a later load cannot bring those two back.
TEST_F(FactionsTest, OnlyTheNonIgnoredStandingsAreStoredAndLoadedBack) {
    FactionsManager* f = Factions();
    f->ChangePlayerRelations(Faction::Police, -6.0f);
    f->ChangePlayerRelations(Faction::Gang, -12.0f);
    f->ChangePlayerRelations(Faction::Civilian, 3.0f);
    f->ChangePlayerRelations(Faction::Mafia, 4.0f);
    f->SavePlayerRelations();
    auto factions = BaseProfile::ResolveArray<int>(FactionsManager::PlayerRelationsFactionsArrayName);
    auto values = BaseProfile::ResolveArray<float>(FactionsManager::PlayerRelationsValuesArrayName);
    ASSERT_TRUE(factions && values);
    // The order matters as much as the content: index 0 is Gang in both arrays and index 1 is
    // Mafia, so -12 belongs to Gang and 4 to Mafia.
    EXPECT_EQ(*factions, (std::vector<int>{static_cast<int>(Faction::Gang), static_cast<int>(Faction::Mafia)}));
    EXPECT_EQ(*values, (std::vector<float>{-12.0f, 4.0f}));
    // A new scene: the tables start from the defaults and the stored standings apply.
    platform::Object::DestroyImmediate(f->gameObject());
    FactionsManager* g = Factions();
    // Moves Gang off the stored -12 first, so the check below shows that a load replaces the live
    // value and does not add to it.
    g->ChangePlayerRelations(Faction::Gang, 1.0f);
    g->LoadPlayerRelations();
    EXPECT_FLOAT_EQ(g->GetPlayerRelationsValue(Faction::Gang), -12.0f);
    EXPECT_FLOAT_EQ(g->GetPlayerRelationsValue(Faction::Mafia), 4.0f);
    EXPECT_FLOAT_EQ(g->GetPlayerRelationsValue(Faction::Police), 0.0f) << "the police standing is never stored";
    EXPECT_FLOAT_EQ(g->GetPlayerRelationsValue(Faction::Civilian), 0.0f);
    FactionsManager::ClearPlayerRelations();
    EXPECT_FALSE(BaseProfile::ResolveArray<int>(FactionsManager::PlayerRelationsFactionsArrayName));
    // The float form adds to the standing: -12 and 2 make the -10 expected after the empty load.
    g->ChangePlayerRelations(Faction::Gang, 2.0f);
    g->LoadPlayerRelations();
    EXPECT_FLOAT_EQ(g->GetPlayerRelationsValue(Faction::Gang), -10.0f) << "nothing stored: the live table keeps its content";
}

// The load pairs the arrays by index up to the shorter one. With three factions and two values
// Yakuza has no value and stays at 0; with three factions and four values the last value, -4, has
// no faction and is ignored.
TEST_F(FactionsTest, StoredArraysOfDifferentLengthsLoadTheirCommonPairs) {
    BaseProfile::StoreArray<int>({static_cast<int>(Faction::Gang), static_cast<int>(Faction::Mafia), static_cast<int>(Faction::Yakuza)},
                                 FactionsManager::PlayerRelationsFactionsArrayName);
    BaseProfile::StoreArray<float>({-5.0f, 6.0f}, FactionsManager::PlayerRelationsValuesArrayName);
    FactionsManager* f = MakeFactions();  // loads at once
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Gang), -5.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Mafia), 6.0f);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Yakuza), 0.0f);
    BaseProfile::StoreArray<float>({-1.0f, -2.0f, -3.0f, -4.0f}, FactionsManager::PlayerRelationsValuesArrayName);
    f->LoadPlayerRelations();
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Yakuza), -3.0f);
}

// Reads the manager from scene text, with factions and relations given by name and the event
// linked by its id, although that object comes later in the file.
TEST_F(FactionsTest, TheSceneDataGivesTheDefaultTables) {
    const std::string text = R"({"objects":[{"name":"Managers","components":[{"$type":"Game.Factions.FactionsManager",
        "m_RelationManager":{
          "m_DefaultPlayerRaltions":{"m_Details":[{"NpcFaction":"Gang","RelationValue":-3.0}]},
          "m_DefaultNPCRelations":{"m_Details":[{"FirstFaction":"Civilian","SecondFaction":"Police","TheirRelations":"Friendly"}]}},
        "m_RelationChangeEvent":{"object":2}}]},
        {"name":"Relations changed","components":[{"$type":"Game.Events.GameEvent","$id":2}]}]})";
    platform::SceneLoad load = platform::SceneFile::Read(text, "Factions.json");
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    FactionsManager* f = FactionsManager::Instance();
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Gang), -3.0f);
    EXPECT_EQ(f->GetNPCRelations(Faction::Police, Faction::Civilian), Relations::Friendly);
    ASSERT_NE(f->m_RelationChangeEvent.get(), nullptr);
    // The live table is a copy: changing it leaves the defaults alone.
    f->ChangePlayerRelations(Faction::Gang, -1.0f);
    EXPECT_FLOAT_EQ(f->m_RelationManager.m_DefaultPlayerRaltions[0].RelationValue, -3.0f);
    // Disabling drops the live changes: Gang stood at -4 after the call above and reads the
    // default -3 again.
    f->m_RelationManager.OnDisable();
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Gang), -3.0f);
}

// Two listeners share one event and write their ids into one list, so the list shows both who was
// called and in which order.
TEST_F(FactionsTest, TheRelationEventRaisesItsListenersLastFirstWhileTheyAreEnabled) {
    FactionsManager* f = Factions();
    auto* event = GameObject::Create("Relations changed")->AddComponent<Game::Events::GameEvent>();
    f->m_RelationChangeEvent = event;
    std::vector<int> order;
    std::vector<Game::Events::GameEventListener*> listeners;
    struct Recorder : platform::GameBehaviour {
        std::vector<int>* order = nullptr;
        int id = 0;
        void Heard() { order->push_back(id); }
    };
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create("Listener");
        // The object is inactive while its parts are put together, so the listener is enabled only
        // after its Event is set and can register with it then.
        go->SetActive(false);
        auto* l = go->AddComponent<Game::Events::GameEventListener>();
        l->Event = event;
        auto* r = go->AddComponent<Recorder>();
        r->order = &order;
        r->id = i;
        l->OnResponse.Add(platform::Delegate<void()>::Bind(r, &Recorder::Heard));
        go->SetActive(true);
        go->SetActive(true);
        listeners.push_back(l);
    }
    EXPECT_EQ(event->ListenerCount(), 2) << "enabling twice registers once";
    f->ChangePlayerRelations(Faction::Gang, 1.0f);
    // Listener 0 registered first and listener 1 second; the call runs from the end of the list.
    EXPECT_EQ(order, (std::vector<int>{1, 0}));
    // Deactivating the object takes its listener off the event, so the next change, made through
    // the setting form, reaches listener 0 alone.
    listeners[1]->gameObject()->SetActive(false);
    order.clear();
    f->ChangePlayerRelations(Faction::Gang, Relations::Hostile);
    EXPECT_EQ(order, (std::vector<int>{0}));
}

// No manager is made in this test, so Instance() must throw instead of returning null. Callers can
// use its result without a null check.
TEST_F(FactionsTest, AskingBeforeAManagerRegistersIsAnError) {
    try {
        FactionsManager::Instance();
        FAIL() << "no manager";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "FactionsManager is not initialized");
    }
}

}  // namespace
