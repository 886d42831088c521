// The crime of attacking a person: only the first hit on each living police-friendly person
// counts, the police and their friends think worse of the player, and a person back in its pool
// may be a new victim.
#include <vector>

#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "platform/scene/GameObject.h"
#include "player/HitEntity.h"
#include "tests/player/PlayerFixture.h"

using Game::Factions::NpcRelations;
using platform::GameObject;

namespace {

class CrimeTest : public player_test::PlayerTest {
protected:
    // Two factions are friendly to the police and the gang is hostile, which gives the tests a
    // protected victim, an unprotected one and a friend whose opinion should move along.
    Game::Factions::FactionsManager* Factions() {
        auto* f = MakeFactions();
        f->NpcTable() = {NpcRelations{Faction::Civilian, Faction::Police, Relations::Friendly},
                       NpcRelations{Faction::Military, Faction::Police, Relations::Friendly},
                       NpcRelations{Faction::Gang, Faction::Police, Relations::Hostile}};
        return f;
    }
    HitEntity* Person(Faction faction) {
        auto* h = Make<HitEntity>("Person");
        h->Faction = faction;
        return h;
    }
};

// Hits the same person twice in each case and compares the police's opinion after both. A civilian
// costs one point, from 0 to -1, and the second hit changes nothing; a gangster costs nothing.
TEST_F(CrimeTest, OnlyTheFirstHitOnAPoliceFriendlyPersonIsACrime) {
    struct Case {
        const char* name;
        Faction victim;
        float policeBefore;
        float policeAfterFirst;
    };
    const std::vector<Case> cases = {
        {"a civilian", Faction::Civilian, 0.0f, -1.0f},
        {"a gangster", Faction::Gang, 0.0f, 0.0f},
        {"a civilian when the police are already hostile", Faction::Civilian, -10.0f, -10.0f},
    };
    for (const Case& c : cases) {
        // Starts over so that neither opinions nor remembered victims carry into the next case.
        platform::Engine::Instance().Reset();
        auto* f = Factions();
        f->ChangePlayerRelations(Faction::Police, c.policeBefore);
        HitEntity* victim = Person(c.victim);
        // Moves the clock past 2 seconds, so a crime time recorded by the hit can be told from one
        // that was not set.
        Run(3.0f);
        f->PlayerAttackHuman(victim);
        EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), c.policeAfterFirst) << c.name;
        // The friends of the police follow them.
        EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Military), c.policeAfterFirst - c.policeBefore) << c.name;
        f->PlayerAttackHuman(victim);
        EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), c.policeAfterFirst) << c.name;
        // The hostile case still counts as a crime: its time is recorded although the police's
        // opinion stays at -10.
        const bool crime = c.victim == Faction::Civilian;
        EXPECT_EQ(f->lastCrimeTime > 2.0f, crime) << c.name;
    }
}

TEST_F(CrimeTest, APersonBackFromItsPoolIsANewVictim) {
    auto* pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
    auto* f = Factions();
    GameObject* prefab = GameObject::CreateTemplate("Pedestrian");
    prefab->AddComponent<HitEntity>()->Faction = Faction::Civilian;
    // A pool of one, so the next request after the return hands out the same object.
    pool->InitPoolingPrefab(prefab, 1);
    GameObject* person = pool->GetFromPool(prefab);
    ASSERT_NE(person, nullptr);
    auto* victim = person->GetComponent<HitEntity>();
    f->PlayerAttackHuman(victim);
    f->PlayerAttackHuman(victim);
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -1.0f);
    EXPECT_TRUE(f->IsRememberedVictim(victim));
    // The return itself must forget the victim, since the object keeps its address when it is
    // reused.
    pool->ReturnToPool(person);
    EXPECT_FALSE(f->IsRememberedVictim(victim));
    GameObject* again = pool->GetFromPool(prefab);
    // Without the same object coming back, the last hit would prove nothing about forgetting.
    ASSERT_EQ(again, person);
    f->PlayerAttackHuman(again->GetComponent<HitEntity>());
    // Three hits but two victims as far as the police are concerned: -1 before the return and -1
    // after it.
    EXPECT_FLOAT_EQ(f->GetPlayerRelationsValue(Faction::Police), -2.0f);
}

}  // namespace
