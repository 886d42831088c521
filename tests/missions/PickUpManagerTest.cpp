// The drop generators: the template chosen by kind, size or ammunition, the missing-template
// errors, and the cap of twenty dropped pick-ups.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/PoolManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "platform/core/Exception.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "foundation/GameManager.h"
#include "platform/scene/Instantiate.h"
#include "npc/BaseStatusNPC.h"
#include "vehicles/Transformer.h"
#include "tests/TestSupport.h"

using namespace Game::PickUps;
using platform::GameObject;
using platform::Vector3;

namespace {

class PickUpManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The pool is made before any manager, and the tests ask it through PrefabOf which
        // template a dropped copy came from.
        pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
    }
    template <class T>
    T* Template(const std::string& name) {
        return GameObject::CreateTemplate(name)->AddComponent<T>();
    }
    // The size is what tells health templates apart, so each test can build just the sizes it
    // needs.
    HealthPickup* Pack(const std::string& name, HealthPackType size) {
        auto* h = Template<HealthPickup>(name);
        h->healthPackType = size;
        return h;
    }
    // A manager made after its list is set, as a scene file makes it.
    PickUpManager* Manager(std::vector<platform::Ref<PickUp>> pickups) {
        GameObject* go = GameObject::Create("PickUps");
        go->SetActive(false);
        auto* m = go->AddComponent<PickUpManager>();
        m->Pickups = std::move(pickups);
        go->SetActive(true);
        return m;
    }
    PoolManager* pool = nullptr;
};

}  // namespace

TEST_F(PickUpManagerTest, EachGeneratorPlacesACopyOfItsKindsTemplateAtThePoint) {
    auto* money = Template<MoneyPickup>("Money");
    auto* small = Pack("Small", HealthPackType::Small);
    auto* large = Pack("Large", HealthPackType::Large);
    auto* bullets = Template<BulletsPickup>("Ammo9");
    bullets->BulletType = AmmoTypes::mm9;
    // The small pack stands before the large one on purpose: asking for Large must match the size
    // and not stop at the first health pack in the list.
    PickUpManager* m = Manager({small, money, large, bullets});

    PickUp* a = m->GenerateMoneyOnPoint(Vector3(1, 2, 3));
    EXPECT_EQ(pool->PrefabOf(a->gameObject()), money->gameObject());
    EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));
    PickUp* b = m->GenerateHealthPackOnPoint(Vector3(4, 0, 0), HealthPackType::Large);
    EXPECT_EQ(pool->PrefabOf(b->gameObject()), large->gameObject());
    PickUp* c = m->GenerateBulletsOnPoint(Vector3(5, 0, 0), AmmoTypes::mm9);
    EXPECT_EQ(pool->PrefabOf(c->gameObject()), bullets->gameObject());
    // A pick-up lying untouched on the ground does not count as taken. The eviction test below
    // relies on the same query giving true for a removed one.
    EXPECT_FALSE(m->PickupWasTaked(a));
}

TEST_F(PickUpManagerTest, AMissingTemplateRaisesTheErrorNamingWhatWasAskedFor) {
    PickUpManager* m = Manager({Pack("Small", HealthPackType::Small)});
    struct Case {
        std::function<void()> drop;
        const char* message;
    };
    // The messages carry the name of the requested ammunition or size, and they are compared
    // letter for letter, spelling included. The list holds only a small pack, so the Large request
    // also shows that another size is not used as a substitute.
    const Case cases[] = {
        {[&] { m->GenerateMoneyOnPoint(Vector3::zero()); }, "Pickup Money not assigned!"},
        {[&] { m->GenerateBulletsOnPoint(Vector3::zero(), AmmoTypes::cal12); }, "Pickup bullets for weapon cal12 not assigned!"},
        {[&] { m->GenerateHealthPackOnPoint(Vector3::zero(), HealthPackType::Large); }, "Pickup for Helathpack type of Large not assigned!"},
    };
    for (const Case& c : cases) {
        try {
            c.drop();
            // A non-fatal failure is used so that the remaining cases still run when one of them
            // raises nothing.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const platform::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(PickUpManagerTest, ARandomHealthPackIsAnyOfTheThreeSizesAndAMissingOneNamesRandom) {
    auto* small = Pack("Small", HealthPackType::Small);
    auto* medium = Pack("Medium", HealthPackType::Medium);
    auto* large = Pack("Large", HealthPackType::Large);
    PickUpManager* m = Manager({small, medium, large});
    // A fixed seed makes the draws the same in every run, so the test cannot pass one time and
    // fail the next.
    platform::Random::InitState(7);
    std::set<GameObject*> seen;
    for (int i = 0; i < 60; ++i) {
        PickUp* p = m->GenerateHealthPackOnPoint(Vector3::zero(), HealthPackType::Random);
        // The template is looked up while the pack is still out, before it goes back to the pool.
        seen.insert(pool->PrefabOf(p->gameObject()));
        // Giving each pack back at once keeps at most one on the ground, so sixty draws never
        // reach the cap of twenty and no eviction disturbs the result.
        p->ReturnPickup();
    }
    EXPECT_EQ(seen, (std::set<GameObject*>{small->gameObject(), medium->gameObject(), large->gameObject()}));

    // With only the small size listed, a random request succeeds when Small is drawn and raises
    // the error when another size is drawn. The error names Random, the size asked for, and not
    // the one drawn.
    PickUpManager* onlySmall = Manager({Pack("Small2", HealthPackType::Small)});
    bool failed = false;
    // A draw of Small is no failure, so the loop tries up to 30 times and stops at the first
    // error.
    for (int i = 0; i < 30 && !failed; ++i) {
        try {
            onlySmall->GenerateHealthPackOnPoint(Vector3::zero(), HealthPackType::Random);
        } catch (const platform::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Pickup for Helathpack type of Random not assigned!");
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
}

TEST_F(PickUpManagerTest, TheTwentyFirstDropEvictsTheOldestWhichCountsAsTaken) {
    PickUpManager* m = Manager({Template<MoneyPickup>("Money")});
    std::vector<PickUp*> drops;
    // Twenty drops fill the cap and the twenty-first pushes out drops[0]. The differing x values
    // only keep the places apart.
    for (int i = 0; i < 21; ++i) drops.push_back(m->GenerateMoneyOnPoint(Vector3(static_cast<float>(i), 0, 0)));
    EXPECT_TRUE(m->PickupWasTaked(drops[0]));
    EXPECT_FALSE(drops[0]->gameObject()->activeSelf());  // back in the pool
    // Only the oldest goes: drops 1 to 20 must all still be there. This also shows that the newest
    // drop did not reuse the object just evicted.
    for (int i = 1; i < 21; ++i) EXPECT_FALSE(m->PickupWasTaked(drops[static_cast<size_t>(i)])) << i;
}

TEST_F(PickUpManagerTest, APickUpReturnedUntakenAndPlacedAgainIsNeverEvictedForItsOldPlace) {
    PickUpManager* m = Manager({Template<MoneyPickup>("Money")});
    // The same pooled object comes out each time: it went back as a sleeping sector gives it back.
    PickUp* first = m->GenerateMoneyOnPoint(Vector3::zero());
    // 25 rounds go well past the cap of twenty. If each placement left its own entry behind, the
    // old entries would reach the cap and evict the object while it lies at its new place.
    for (int i = 0; i < 25; ++i) {
        first->ReturnPickup();
        PickUp* again = m->GenerateMoneyOnPoint(Vector3::zero());
        // The test has a meaning only if the pool hands out the same object again, so it stops
        // here if another one comes.
        ASSERT_EQ(again, first);
    }
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FALSE(m->PickupWasTaked(first));
}

TEST_F(PickUpManagerTest, EnergyComesFromTheLastEnergyTemplateAndAMissingOneSaysSo) {
    PickUpManager* none = Manager({Template<MoneyPickup>("Money")});
    try {
        none->GenerateEnergyOnPoint(Vector3::zero());
        ADD_FAILURE() << "no energy template, no drop";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Energy prefab not assigned!");
    }
    // The manager without an energy template is removed before the second one is made.
    platform::Object::Destroy(none->gameObject());
    auto* first = Template<EnergyPickup>("EnergyA");
    auto* last = Template<EnergyPickup>("EnergyB");
    // Two energy templates with money between them show that the later entry replaces the earlier
    // one, wherever they stand in the list.
    PickUpManager* m = Manager({first, Template<MoneyPickup>("Money2"), last});
    PickUp* e = m->GenerateEnergyOnPoint(Vector3(2, 0, 0));
    EXPECT_EQ(pool->PrefabOf(e->gameObject()), last->gameObject());
}

struct RobotDropCase {
    bool robot;
    bool transformersGame;
    const char* dropped;  // the template's name, or "" for nothing
};
// The pool and template helpers come from the base fixture; the parameter supplies one row of the
// table at the end.
class RobotDropTable : public PickUpManagerTest, public ::testing::WithParamInterface<RobotDropCase> {};

TEST_P(RobotDropTable, ARobotDropsEnergyInTheTransformersGameAndMoneyOutsideIt) {
    const RobotDropCase& c = GetParam();
    auto* game = GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
    game->IsTransformersGame = c.transformersGame;
    PickUpManager* m = Manager({Template<MoneyPickup>("Money"), Template<EnergyPickup>("Energy")});
    GameObject* npc = GameObject::Create("Npc");
    npc->SetActive(false);
    // The Transformer has to be on the object before it is activated, because the status component
    // finds out from its neighbours whether it is a robot.
    if (c.robot) npc->AddComponent<Transformer>();
    auto* status = npc->AddComponent<BaseStatusNPC>();
    npc->SetActive(true);
    EXPECT_EQ(status->isTransformer, c.robot) << "known from its own components";
    status->DropPickup();
    std::vector<PickUp*> dropped = platform::FindObjectsOfType<PickUp>();
    // Templates carry a PickUp component too, so they are taken out and only real drops are
    // counted.
    std::erase_if(dropped, [](PickUp* p) { return p->gameObject()->isTemplate(); });
    if (*c.dropped == 0) {
        EXPECT_TRUE(dropped.empty());
    } else {
        // The size is asserted before the first element is used, so a missing drop ends the test
        // instead of reading past an empty list.
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(pool->PrefabOf(dropped[0]->gameObject())->name(), c.dropped);
    }
    (void)m;
}

// Each row gives robot, game kind and expected drop. Outside the transformers game both kinds of
// NPC drop money; inside it a robot drops energy and an NPC that is no robot drops nothing.
INSTANTIATE_TEST_SUITE_P(Drops, RobotDropTable,
                         ::testing::Values(RobotDropCase{true, true, "Energy"}, RobotDropCase{true, false, "Money"},
                                           RobotDropCase{false, true, ""}, RobotDropCase{false, false, "Money"}));
