// Effect areas: what they list while active, growth, damage over time and its targets.
#include <gtest/gtest.h>

#include <type_traits>

#include "npc/BodyPartDamageReciever.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "player/HitEntity.h"
#include "tests/TestSupport.h"
#include "weapons/EffectArea.h"

using namespace platform;

namespace {

// The layer the areas here affect, and the default one for bodies; a test passes another layer to
// make a stranger.
constexpr int kCharacter = 13;

class EffectAreaTest : public testing_support::EngineTest {
protected:
    // Builds an area around the origin. The object stays inactive until its fields are filled,
    // because enabling it reads them: with a duration of 0 the area becomes active at that moment,
    // while a timed one waits for Activate.
    template <class A = DamageOverTimeArea>
    A* Area(float radius, float duration) {
        GameObject* go = GameObject::Create("Area");
        go->SetActive(false);
        go->AddComponent<SphereCollider>()->set_radius(radius);
        A* a = go->AddComponent<A>();
        a->EffectDuration = duration;
        a->AffectedLayers.value = 1 << kCharacter;
        // Only the growing kinds have radii to set. Equal limits keep the area at the size the
        // test asked for.
        if constexpr (std::is_base_of_v<EffectGrowingArea, A>) {
            a->MinRadius = radius;
            a->MaxRadius = radius;
        }
        go->SetActive(true);
        return a;
    }
    // Health.Max has to be set before Initialization, which fills Current from it: a body made
    // with 350 shows 250 after one hit of 100.
    HitEntity* Body(const char* name, Vector3 at, int layer = kCharacter, float health = 1000.0f) {
        GameObject* go = GameObject::Create(name);
        go->set_layer(layer);
        go->transform()->set_position(at);
        // Kinematic, so the body stays where the test put it while still taking part in trigger
        // contacts.
        go->AddComponent<Rigidbody>()->set_isKinematic(true);
        go->AddComponent<SphereCollider>()->set_radius(0.4f);
        auto* e = go->AddComponent<HitEntity>();
        e->Health.Max = health;
        e->Initialization(true);
        return e;
    }
};

}  // namespace

// A pass takes 100. From 350 the first frame leaves 250, nothing is due at 0.9 s, and the pass at
// about 1 s leaves 150. The last run covers two more passes, at about 2 and 3 s, and the second of
// them takes the remaining 50 and kills.
TEST_F(EffectAreaTest, AnEntityInsideIsHitAtOnceAndThenOncePerPeriodUntilItDies) {
    Run(1.5f);  // a pass is due once a period of game time has gone by
    HitEntity* body = Body("Body", Vector3(0, 0, 0), kCharacter, 350.0f);
    auto* area = Area(3.0f, 0.0f);  // permanent: active while enabled
    ASSERT_TRUE(area->IsActive());
    EXPECT_EQ(area->AffectedHitEntities().size(), 1u);
    Frame();
    EXPECT_FLOAT_EQ(body->Health.Current, 250.0f);
    Run(0.9f);
    EXPECT_FLOAT_EQ(body->Health.Current, 250.0f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(body->Health.Current, 150.0f);
    Run(2.0f);
    EXPECT_TRUE(body->IsDead());
    EXPECT_TRUE(area->AffectedHitEntities().empty()) << "the dead leave the list";
}

// The layer mask filters the collider list but not the entity list. Layer 0 is outside the mask,
// so the stranger's collider is left out while the entity itself is listed and damaged.
TEST_F(EffectAreaTest, AnEntityOutsideTheLayersIsDamagedWhenItEntersButItsColliderIsNotListed) {
    Run(1.5f);
    auto* area = Area(3.0f, 0.0f);
    HitEntity* stranger = Body("Stranger", Vector3(0, 0, 0), 0);
    // Enter and exit are called by hand, so the lists can be checked straight away without waiting
    // for a physics step.
    area->OnTriggerEnter(stranger->GetComponent<platform::Collider>());
    EXPECT_TRUE(area->AffectedColliders().empty());
    ASSERT_EQ(area->AffectedHitEntities().size(), 1u);
    Frame();
    EXPECT_LT(stranger->Health.Current, stranger->Health.Max);
    area->OnTriggerExit(stranger->GetComponent<platform::Collider>());
    EXPECT_TRUE(area->AffectedHitEntities().empty());
}

// The owner stands 20 units away, far outside the radius of 3, so it can be listed only through
// the parts that reroute to it. Two parts give two colliders but a single entity, which keeps a
// pass from hitting the owner twice.
TEST_F(EffectAreaTest, ABodyPartMakesItsOwnerTheTargetOnce) {
    HitEntity* npc = Body("Npc", Vector3(20, 0, 0));
    auto* area = Area(3.0f, 0.0f);
    for (int i = 0; i < 2; ++i) {
        GameObject* part = GameObject::Create("Part");
        part->set_layer(kCharacter);
        auto* c = part->AddComponent<SphereCollider>();
        part->AddComponent<BodyPartDamageReciever>()->RerouteEntity = npc;
        area->OnTriggerEnter(c);
    }
    ASSERT_EQ(area->AffectedHitEntities().size(), 1u);
    EXPECT_EQ(area->AffectedHitEntities()[0].get(), npc);
    EXPECT_EQ(area->AffectedColliders().size(), 2u);
}

// The effect lasts 2 s from the first activation. The second call comes at 1.5 s and the check at
// 2.1 s; had that call renewed the time, the area would still be active until 3.5 s.
TEST_F(EffectAreaTest, ATimedAreaListsOnActivationEndsByItselfAndIgnoresASecondActivation) {
    Body("Body", Vector3(1, 0, 0));
    auto* area = Area<EffectArea>(3.0f, 2.0f);
    EXPECT_FALSE(area->IsActive());
    // The trigger is off while the area is idle, so nothing can enter before Activate; the body
    // already inside must be found by the activation itself.
    EXPECT_FALSE(area->TriggerCollider->enabled());
    Frame();
    area->Activate();
    EXPECT_TRUE(area->TriggerCollider->enabled());
    EXPECT_EQ(area->AffectedColliders().size(), 1u);
    Run(1.5f);
    area->Activate();  // does not renew the time
    Run(0.6f);
    EXPECT_FALSE(area->IsActive());
    EXPECT_TRUE(area->AffectedColliders().empty());
    EXPECT_FALSE(area->TriggerCollider->enabled());
}

TEST_F(EffectAreaTest, AGrowingAreaStartingAtItsLargestRadiusGrowsOneStepPastItAndStops) {
    GameObject* go = GameObject::Create("Growing");
    go->SetActive(false);
    auto* sphere = go->AddComponent<SphereCollider>();
    auto* area = go->AddComponent<EffectGrowingArea>();
    area->MinRadius = 1.0f;
    area->MaxRadius = 3.0f;
    area->GrowPerSecond = 2.0f;
    area->StartFromMin = false;
    area->EffectDuration = 0.0f;
    go->SetActive(true);
    EXPECT_FLOAT_EQ(sphere->radius(), 3.0f);
    Run(1.0f);
    EXPECT_NEAR(sphere->radius(), 3.04f, 1e-4f);
    // The collider and the area's own radius must stay equal, or the area would touch a different
    // space than it reports.
    EXPECT_FLOAT_EQ(area->CurrRadius(), sphere->radius());
}
