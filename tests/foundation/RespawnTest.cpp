/*
 * These tests drive ObjectRespawner through its enabling: switching a respawner's object on is
 * what makes it place a copy of its template, taken from the shared pool. A test then loses that
 * copy by death, by taking or by plain return to the pool, lets game time run, and enables the
 * respawner again to see whether a new copy appears. The way of losing decides the wait, so the
 * order of those calls matters. Other tests cover the controller an NPC gets, the swap of a
 * template at run time and a respawner without a template.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "missions/CollectionPickUpsManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "npc/BaseNPC.h"
#include "npc/SmartHumanoidController.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/TestSupport.h"

using Game::PickUps::CollectionPickup;
using Game::PickUps::PickUp;
using platform::GameObject;
using platform::Vector3;

namespace {

// A pool, an NPC template with a simple and a smart controller, pick-up templates, and respawners
// built inactive so their designer fields are set before their first enabling.
class RespawnTest : public testing_support::EngineTest {
protected:
    // The tests use the pool for two things: PrefabOf tells which template a placed copy came
    // from, and ReturnToPool imitates a despawn without a kill.
    PoolManager* pool = nullptr;
    GameObject* npcPrefab = nullptr;
    GameObject* coinPrefab = nullptr;
    GameObject* relicPrefab = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        // EntityManager is reached through a shared instance, so deaths noted by one test could
        // carry over into the next; it is emptied both here and in TearDown.
        EntityManager::Instance().Clear();
        pool = GameObject::Create("Pool")->AddComponent<PoolManager>();

        GameObject* simple = GameObject::CreateTemplate("SimpleController");
        simple->AddComponent<BaseControllerNPC>();
        GameObject* smart = GameObject::CreateTemplate("SmartController");
        smart->AddComponent<SmartHumanoidController>();
        npcPrefab = GameObject::CreateTemplate("Npc");
        npcPrefab->AddComponent<HitEntity>();
        BaseNPC* npc = npcPrefab->AddComponent<BaseNPC>();
        npc->QuietControllerType = BaseNPC::NPCControllerType::Simple;
        // The table links two controller types to the components on their templates. Pedestrian is
        // left without a link on purpose, as MissingControllerLinkRaisesTheNamedError asks for it.
        npc->Controllers = {{BaseNPC::NPCControllerType::Simple, simple->GetComponent<BaseControllerNPC>()},
                            {BaseNPC::NPCControllerType::Smart, smart->GetComponent<SmartHumanoidController>()}};

        coinPrefab = GameObject::CreateTemplate("Coin");
        coinPrefab->AddComponent<PickUp>();
        relicPrefab = GameObject::CreateTemplate("Relic");
        relicPrefab->AddComponent<CollectionPickup>();
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    template <class R = ObjectRespawner>
    R* MakeRespawner(GameObject* prefab, bool guard = false, bool maniac = false) {
        GameObject* parent = GameObject::Create("Block");
        GameObject* go = GameObject::Create("Respawner");
        go->transform()->SetParent(parent->transform());
        go->transform()->set_position({10, 0, 20});
        // The object is switched off before the component is added, so enabling cannot run until
        // the caller has finished with the fields and calls SetActive(true). Until then nothing is
        // placed.
        go->SetActive(false);
        R* r = go->AddComponent<R>();
        r->ObjectPrefab = prefab;
        r->SpawnGuardNpc = guard;
        r->SpawnManiacNpc = maniac;
        return r;
    }
    // Off and on again repeats the enabling, the moment at which the respawner decides whether to
    // place something.
    static void Reenable(ObjectRespawner* r) {
        r->gameObject()->SetActive(false);
        r->gameObject()->SetActive(true);
    }
    // Steps half a second at a time and stops at the first frame that reaches the given time, so
    // it may overshoot by less than 0.5 s. A time already reached runs no frame.
    static void RunUntil(float time) {
        while (platform::Time::time() < time) platform::Engine::Instance().StepFrame(0.5f);
    }
};

TEST_F(RespawnTest, PlacesOneCopyAtItselfUnderItsParent) {
    ObjectRespawner* r = MakeRespawner(npcPrefab);
    // Held by Ref and not by a bare pointer, because the test asks after a frame whether the
    // object still exists.
    platform::Ref<GameObject> placeholder = GameObject::Create("Placeholder");
    placeholder->transform()->SetParent(r->transform());
    r->gameObject()->SetActive(true);
    GameObject* placed = r->ControlledObject();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(pool->PrefabOf(placed), npcPrefab);
    EXPECT_EQ(placed->transform()->position(), Vector3(10, 0, 20));
    EXPECT_EQ(placed->transform()->parent(), r->transform()->parent());
    EXPECT_TRUE(placed->activeInHierarchy());
    Frame();
    EXPECT_FALSE(placeholder) << "the designer's placeholder goes";
    Reenable(r);
    EXPECT_EQ(r->ControlledObject(), placed) << "a remembered object is kept, not doubled";
}

TEST_F(RespawnTest, KilledNpcBlocksPlacingForTheRespawnTime) {
    ObjectRespawner* r = MakeRespawner(npcPrefab);
    r->gameObject()->SetActive(true);
    // Moves the clock well away from zero, so that a time counted from the loss cannot be mistaken
    // for one counted from the start.
    RunUntil(100.0f);
    GameObject* first = r->ControlledObject();
    ASSERT_NE(first, nullptr);
    // The death is reported before the copy goes back to the pool. Without this call the return
    // would count as a mere despawn and the next enabling would place a new copy at once, as the
    // next test shows.
    EntityManager::Instance().OnDeath(first->GetComponent<HitEntity>());
    pool->ReturnToPool(first);
    EXPECT_EQ(r->ControlledObject(), nullptr);
    // LostControllTime holds the moment when placing is allowed again, not the moment of the loss:
    // a kill at 100 gives 160.
    EXPECT_FLOAT_EQ(r->LostControllTime(), platform::Time::time() + 60.0f);

    float due = platform::Time::time() + 60.0f;
    // One second short of the due time, 159 for a kill at 100, enabling must still place nothing;
    // at 160 it must place.
    RunUntil(due - 1.0f);
    Reenable(r);
    EXPECT_EQ(r->ControlledObject(), nullptr) << "nothing before the respawn time";
    RunUntil(due);
    Reenable(r);
    EXPECT_NE(r->ControlledObject(), nullptr);
}

// Neither a death nor a taking is reported here, so no respawn time applies and the object is back
// although no time has passed.
TEST_F(RespawnTest, DespawnedUntakenObjectsComeBackAtTheNextEnabling) {
    struct Case {
        const char* what;
        bool npc;
    };
    for (Case c : {Case{"npc", true}, Case{"pick-up", false}}) {
        ObjectRespawner* r = MakeRespawner(c.npc ? npcPrefab : coinPrefab);
        if (!c.npc) r->ObjectType = RespawnedObjectType::Pickup;
        r->gameObject()->SetActive(true);
        ASSERT_NE(r->ControlledObject(), nullptr) << c.what;
        pool->ReturnToPool(r->ControlledObject());  // e.g. its sector went to sleep
        Reenable(r);
        EXPECT_NE(r->ControlledObject(), nullptr) << c.what;
    }
}

TEST_F(RespawnTest, TakenPickUpWaitsTheRespawnTime) {
    ObjectRespawner* r = MakeRespawner(coinPrefab);
    r->ObjectType = RespawnedObjectType::Pickup;
    r->RespawnTime = 30.0f;
    r->gameObject()->SetActive(true);
    // Taking the pick-up releases it from the respawner at once. No frame has run yet, so the wait
    // of 30 s ends when the clock reads 30.
    r->ControlledObject()->GetComponent<PickUp>()->TakePickUp();
    EXPECT_EQ(r->ControlledObject(), nullptr);
    Reenable(r);
    EXPECT_EQ(r->ControlledObject(), nullptr);
    RunUntil(30.0f);
    Reenable(r);
    EXPECT_NE(r->ControlledObject(), nullptr);
}

// For a collection item the taken mark, not the clock, decides. The type is not set by the test:
// enabling finds the CollectionPickup on the template and changes ObjectType itself. The manager
// links item and respawner in both directions.
TEST_F(RespawnTest, TakenCollectionItemIsNeverPlacedAgain) {
    GameObject::Create("Collections")->AddComponent<CollectionPickUpsManager>();
    ObjectRespawner* r = MakeRespawner(relicPrefab);
    r->gameObject()->SetActive(true);
    EXPECT_EQ(r->ObjectType, RespawnedObjectType::CollectionItem) << "found from the template";
    GameObject* item = r->ControlledObject();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CollectionPickUpsManager::Instance()->RespawnerOf(item), r);
    EXPECT_EQ(CollectionPickUpsManager::Instance()->PickUpOf(r), item);

    r->SetIsTaken(true);
    item->GetComponent<PickUp>()->TakePickUp();
    // 500 s is far beyond the 60 s that a killed NPC waits, so an empty respawner here cannot be
    // explained by a delay still running.
    RunUntil(500.0f);
    Reenable(r);
    EXPECT_EQ(r->ControlledObject(), nullptr);
    // This respawner is marked as taken before its first enabling and has never held an object,
    // which shows that the mark alone is enough to stop placing.
    ObjectRespawner* fresh = MakeRespawner(relicPrefab);
    fresh->SetIsTaken(true);
    fresh->gameObject()->SetActive(true);
    EXPECT_EQ(fresh->ControlledObject(), nullptr);
}

// One row of switches and the controller expected from them. A guard gets the Smart controller
// with IsManiac set even when the maniac switch is off; the maniac switch without the guard has no
// row.
struct ControllerCase {
    bool guard, maniac;
    BaseNPC::NPCControllerType type;
    bool backToDummy, isManiac;
};

TEST_F(RespawnTest, NpcControllerFollowsGuardAndManiacSwitches) {
    const ControllerCase cases[] = {
        {false, false, BaseNPC::NPCControllerType::Simple, false, false},
        {true, false, BaseNPC::NPCControllerType::Smart, false, true},
        {true, true, BaseNPC::NPCControllerType::Smart, false, true},
    };
    for (const ControllerCase& c : cases) {
        ObjectRespawner* r = MakeRespawner(npcPrefab, c.guard, c.maniac);
        r->gameObject()->SetActive(true);
        BaseNPC* npc = r->ControlledObject()->GetComponent<BaseNPC>();
        // The quiet type must stay Simple in every row: the switches choose the controller in use
        // and leave the NPC's designer setting alone.
        EXPECT_EQ(npc->QuietControllerType, BaseNPC::NPCControllerType::Simple);
        EXPECT_EQ(npc->CurrentControllerType(), c.type);
        ASSERT_NE(npc->CurrentController(), nullptr);
        EXPECT_EQ(npc->CurrentController()->transform()->parent(), npc->transform());
        // In the first row the controller is a simple one, so the cast gives null and the two
        // checks below run for the guard rows alone.
        if (auto* smart = dynamic_cast<SmartHumanoidController*>(npc->CurrentController())) {
            EXPECT_EQ(smart->IsBackToDummyArmed(), c.backToDummy);
            EXPECT_EQ(smart->IsManiac, c.isManiac);
        }
    }
}

TEST_F(RespawnTest, MissingControllerLinkRaisesTheNamedError) {
    BaseNPC* npc = npcPrefab->GetComponent<BaseNPC>();
    // The copy comes straight from the pool with no respawner involved, so ChangeController is the
    // one call that can raise the error. The text carries the type's name and the name of the
    // copy, hence the "(Clone)" ending.
    GameObject* copy = pool->GetFromPool(npcPrefab);
    try {
        copy->GetComponent<BaseNPC>()->ChangeController(BaseNPC::NPCControllerType::Pedestrian);
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Controller type 'Pedestrian' for NPC 'Npc(Clone)' not assigned!");
    }
    EXPECT_EQ(copy->GetComponent<BaseNPC>()->CurrentController(), nullptr);
    (void)npc;
}

// With a null template the enabling leaves the respawner's children alone too. The placeholder is
// removed when there is something to put in its place, as the first test shows.
TEST_F(RespawnTest, WithoutATemplateNothingHappens) {
    ObjectRespawner* r = MakeRespawner(nullptr);
    platform::Ref<GameObject> placeholder = GameObject::Create("Placeholder");
    placeholder->transform()->SetParent(r->transform());
    r->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(r->ControlledObject(), nullptr);
    EXPECT_TRUE(placeholder);
}

// The last argument decides whether the swap happens now. With false the new template is stored
// and the present object stays; with true the old copy returns to the pool and the new one is
// placed in the same call, with no frame run between. A null template changes nothing, even with
// true.
TEST_F(RespawnTest, SetNewObjectSwapsTheTemplateWithoutTheDelay) {
    auto* r = MakeRespawner<ControlableObjectRespawner>(npcPrefab);
    r->gameObject()->SetActive(true);
    GameObject* first = r->GetControlledObject();
    ASSERT_NE(first, nullptr);

    r->SetNewObject(coinPrefab, RespawnedObjectType::None, false);
    EXPECT_EQ(r->ObjectType, RespawnedObjectType::Entity) << "type None keeps the type";
    EXPECT_EQ(r->GetControlledObject(), first) << "kept in the world, no second one placed";

    r->SetNewObject(coinPrefab, RespawnedObjectType::Pickup, true);
    GameObject* second = r->GetControlledObject();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->activeSelf()) << "the old one went back to the pool";
    EXPECT_EQ(pool->PrefabOf(second), coinPrefab);
    EXPECT_EQ(r->ObjectType, RespawnedObjectType::Pickup);

    r->SetNewObject(nullptr, RespawnedObjectType::Entity, true);
    EXPECT_EQ(r->GetControlledObject(), second) << "a missing template is ignored";
}

}  // namespace
