// The city's small prop behaviours: timers that remove or hide their object, the building guard
// that puts the player back outside, the cash machine's drill and the decoration mover.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/ATMLoot.h"
#include "foundation/DestroyMe.h"
#include "foundation/DisableWithTime.h"
#include "foundation/DontGoTrowBuilding.h"
#include "foundation/fly.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class WorldPropsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tags::Add("Player");
    }
    // The size is the full extent around the centre. Ground centred at -0.5 with height 1 thus has
    // its top at y = 0, the level the expected positions are measured from.
    GameObject* Block(const char* name, Vector3 centre, Vector3 size, int layer) {
        GameObject* go = GameObject::Create(name);
        go->set_layer(layer);
        go->transform()->set_position(centre);
        go->AddComponent<BoxCollider>()->set_size(size);
        return go;
    }
};

}  // namespace

TEST_F(WorldPropsTest, TimersRemoveTheirObjectOnlyOnceTheirTimeIsUp) {
    GameObject* a = GameObject::Create("Shell");
    a->AddComponent<DestroyMe>()->DestroyTime = 2;
    GameObject* b = GameObject::Create("Smoke");
    b->AddComponent<DestroyObject>();  // three seconds by default
    // Taken before the timers run, since the raw pointers must not be used once the objects are
    // gone.
    Ref<GameObject> ra(a), rb(b);
    // The checks fall at 1.9, 2.1 and 3.1 seconds, on either side of the two-second limit and then
    // past the default of three.
    Run(1.9f);
    EXPECT_TRUE(ra);
    Run(0.2f);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    Run(1.0f);
    EXPECT_FALSE(rb);
}

TEST_F(WorldPropsTest, AHiddenPartGoesBackUnderItsHolderFirstAndHidesAgainAfterEachShowing) {
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->set_position(Vector3(5, 0, 0));
    GameObject* part = GameObject::Create("Part");
    // Kept inactive while the components are added and their fields set, so nothing starts with a
    // missing holder or the wrong time. Switching it on afterwards starts the countdown.
    part->SetActive(false);
    part->transform()->set_position(Vector3(20, 3, 0));
    part->AddComponent<BackToParent>()->parentTran = holder->transform();
    part->AddComponent<DisableWithTime>()->time = 1.0f;
    part->SetActive(true);
    Run(0.9f);
    EXPECT_TRUE(part->activeSelf());
    EXPECT_EQ(part->transform()->parent(), nullptr);
    Run(0.2f);
    EXPECT_FALSE(part->activeSelf());
    EXPECT_EQ(part->transform()->parent(), holder->transform());
    // The part lands exactly on its holder: its old world position of (20, 3, 0) is not kept when
    // it goes back.
    EXPECT_EQ(part->transform()->localPosition(), Vector3::zero());
    // Takes the part out again for a second showing. The countdown must start afresh with each
    // activation, or the part would stay visible this time.
    part->transform()->SetParent(nullptr, true);
    part->SetActive(true);
    Run(1.1f);
    EXPECT_FALSE(part->activeSelf());
}

TEST_F(WorldPropsTest, APlayerInsideABuildingIsPutOnTheOpenGroundOutside) {
    // A fixed seed makes the random probes the same on every run.
    Random::InitState(7);
    Block("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200), DontGoTrowBuilding::GroundLayer);
    // Lower than the probes' start (10 above the player): every probe that falls on it meets its roof.
    Block("Building", Vector3(0, 3, 0), Vector3(8, 6, 8), 9);
    // The guard's volume is slightly smaller than the building, whose walls stand at 4 on each
    // side and whose roof is at 6. Probes that start 10 above a player at height 1 begin at 11,
    // clear of that roof.
    GameObject* guard = Block("Inside", Vector3(0, 3, 0), Vector3(7, 5, 7), 2);
    guard->GetComponent<BoxCollider>()->set_isTrigger(true);
    auto* dont = guard->AddComponent<DontGoTrowBuilding>();
    GameObject* player = GameObject::Create("Player");
    player->set_tag("Player");
    // Starts far outside, so the frame below does not set off the guard by itself. The body is
    // kinematic, so gravity does not move him either.
    player->transform()->set_position(Vector3(50, 2, 50));
    player->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* capsule = player->AddComponent<CapsuleCollider>();
    GameObject* kick = GameObject::Create("SuperKick");
    // Carries the same tag as the player, so the tag alone cannot decide; being a trigger is what
    // rules this collider out.
    kick->set_tag("Player");
    kick->transform()->SetParent(player->transform(), false);
    auto* kickVolume = kick->AddComponent<BoxCollider>();
    kickVolume->set_isTrigger(true);
    Frame();  // the world knows every collider; the player is then put inside by hand
    player->transform()->set_position(Vector3(1, 1, 1));

    dont->OnTriggerEnter(kickVolume);
    EXPECT_EQ(player->transform()->position(), Vector3(1, 1, 1)) << "a sensor volume reaching in is not the player";
    dont->OnTriggerEnter(capsule);

    const Vector3 p = player->transform()->position();
    EXPECT_NEAR(p.y, 1.0f, 1e-3f) << "one unit above the ground it found";
    // The building reaches 4 units from the centre along x and z, so going past that on one axis
    // is enough to be outside.
    EXPECT_TRUE(std::fabs(p.x) > 4.0f || std::fabs(p.z) > 4.0f) << "outside the walls";
}

TEST_F(WorldPropsTest, TheGuardIgnoresAnyoneButThePlayerAndLeavesHimWhereNothingIsBelow) {
    GameObject* guard = Block("Inside", Vector3(0, 10, 0), Vector3(7, 19, 7), 2);
    guard->GetComponent<BoxCollider>()->set_isTrigger(true);
    auto* dont = guard->AddComponent<DontGoTrowBuilding>();
    GameObject* npc = GameObject::Create("Npc");
    npc->transform()->set_position(Vector3(1, 2, 1));
    auto* c = npc->AddComponent<SphereCollider>();
    // There is ground to be put on, so only the missing tag keeps the passer-by in place.
    Block("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200), DontGoTrowBuilding::GroundLayer);
    dont->OnTriggerEnter(c);
    EXPECT_EQ(npc->transform()->position(), Vector3(1, 2, 1));

    // Nothing at all under any probe: the player stays.
    Engine::Instance().Reset();
    Tags::Add("Player");
    // The reset took the earlier objects with it, so the guard is built anew, this time with no
    // ground under it.
    guard = Block("Inside", Vector3(0, 10, 0), Vector3(7, 19, 7), 2);
    guard->GetComponent<BoxCollider>()->set_isTrigger(true);
    dont = guard->AddComponent<DontGoTrowBuilding>();
    GameObject* player = GameObject::Create("Player");
    player->set_tag("Player");
    // Out of the rays, as the guard is: a probe that wanders back over the player finds nothing either.
    player->set_layer(2);
    player->transform()->set_position(Vector3(1, 2, 1));
    dont->OnTriggerEnter(player->AddComponent<SphereCollider>());
    EXPECT_EQ(player->transform()->position(), Vector3(1, 2, 1));
}

TEST_F(WorldPropsTest, TheDrillFillsItsBarThenOffersTheCashAndAFloorMachineTurnsAway) {
    for (bool bottom : {false, true}) {
        // Each round starts from an empty world, so nothing left by the first machine can affect
        // the second.
        Engine::Instance().Reset();
        GameObject* atm = GameObject::Create("ATM");
        atm->AddComponent<BoxCollider>();
        auto* loot = atm->AddComponent<ATMLoot>();
        auto make = [](const char* name, bool on) {
            GameObject* o = GameObject::Create(name);
            o->SetActive(on);
            return o;
        };
        loot->ShootATM = make("ShootATM", true);
        loot->ATMPoint = make("ATMPoint", true);
        loot->DrillParticle = make("Drill", false);
        loot->drillingUI = make("DrillingUI", false);
        loot->collectCash = make("Collect", false);
        loot->AtmCash = make("Cash", false);
        loot->ImageSlider = GameObject::Create("Bar")->AddComponent<Image>();
        loot->ImageSlider->set_fillAmount(0.0f);  // the layout's empty bar
        loot->isBottom = bottom;

        // Starts the drilling: the prompt object goes off and the particles come on at once, while
        // the bar fills over the following frames.
        loot->SHowSparks();
        EXPECT_FALSE(loot->ShootATM->activeSelf());
        EXPECT_TRUE(loot->DrillParticle->activeSelf());
        Run(5.0f, 0.01f);
        // After five seconds the bar is only about half full and the cash is not yet offered.
        // Eleven seconds in all are enough to finish.
        EXPECT_GT(loot->ImageSlider->fillAmount(), 0.3f);
        EXPECT_LT(loot->ImageSlider->fillAmount(), 0.7f);
        EXPECT_FALSE(loot->collectCash->activeSelf());
        Run(6.0f, 0.01f);
        EXPECT_TRUE(loot->collectCash->activeSelf()) << bottom;
        EXPECT_TRUE(loot->AtmCash->activeSelf()) << bottom;
        EXPECT_FALSE(loot->DrillParticle->activeSelf()) << bottom;
        EXPECT_FALSE(loot->drillingUI->activeSelf()) << bottom;
        EXPECT_FALSE(loot->ImageSlider->gameObject()->activeSelf()) << bottom;
        // The bar is hidden and also emptied, so it would not show as full if it were used again.
        EXPECT_FLOAT_EQ(loot->ImageSlider->fillAmount(), 0.0f);
        // Only the floor machine loses its collider and makes a half turn, which takes its forward
        // z from 1 to -1. The other keeps both as they were.
        EXPECT_EQ(atm->GetComponent<BoxCollider>()->enabled(), !bottom);
        const Vector3 f = atm->transform()->forward();
        EXPECT_NEAR(f.z, bottom ? -1.0f : 1.0f, 1e-4f);
    }
}

TEST_F(WorldPropsTest, TheMoverSlidesBackwardsByAFixedStepEveryFrame) {
    GameObject* bird = GameObject::Create("Bird");
    bird->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    bird->AddComponent<fly>();
    Frame(0.02f);
    Frame(0.05f);
    // Turned 90 degrees about the upright axis, the object faces +x, so backwards is -x. Two
    // frames of different length move it 0.8 in total, or 0.4 each, so the step does not depend on
    // frame time.
    EXPECT_LT(Vector3::Distance(bird->transform()->position(), Vector3(-0.8f, 0, 0)), 1e-4f);
}
