// A knocked-down NPC's ragdoll on the generated rig: the wake-up sits under the hips, the bones take
// hits (the head five times over), a hit knocks the person back only in its get-up animation, and a
// fresh ragdoll copy's first knock-down takes no heap memory (counted with the benchmarks' hook,
// whose allocation functions the shared test main defines).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "bench/AllocationCounter.h"
#include "npc/HumanoidRagdoll.h"
#include "player/Human.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollStatus.h"
#include "tests/npc/NpcScene.h"
#include "tests/HeapCount.h"
#include "weapons/EffectDifferentiator.h"

using namespace platform;

namespace {

class NpcRagdollTest : public npc_test::NpcScene {
protected:
    void SetUp() override {
        NpcScene::SetUp();
        LayerNames::SetName(11, "SmallDynamic");
        GameObject* wakeTemplate = GameObject::CreateTemplate("WakeUp");
        wakeTemplate->AddComponent<RagdollStatus>();
        wakeTemplate->AddComponent<RagdollWakeUper>();
        HumanoidStatusNPC* status = npcTemplate->GetComponent<HumanoidStatusNPC>();
        status->Ragdoll = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, "TestRagdoll");
        status->RagdollWakeUper = wakeTemplate->GetComponent<RagdollWakeUper>();
        ground = GameObject::Create("Ground");
        ground->transform()->set_position(Vector3(0, -0.5f, 0));
        ground->transform()->set_localScale(Vector3(50, 1, 50));
        ground->AddComponent<BoxCollider>();
    }
    HumanoidStatusNPC* KnockedDown() {
        HumanoidNPC* npc = Take();
        HumanoidStatusNPC* status = Status(npc);
        status->ReplaceOnRagdoll(true, DamageType::Bullet);
        return status;
    }
    RagdollDamageReciever* Bone(HumanoidStatusNPC* status, const char* name) {
        for (const auto& r : status->CurrentWakeUper()->Status()->DamageRecievers())
            if (r->gameObject()->name() == name) return r.get();
        return nullptr;
    }
    GameObject* ground = nullptr;
};

TEST_F(NpcRagdollTest, TheWakeUpSitsUnderTheRigsHipsAndTheSourcedBonesTakeHits) {
    HumanoidStatusNPC* status = KnockedDown();
    ASSERT_NE(status->CurrentRagdoll(), nullptr);
    Transform* hips = status->GetRagdollHips();
    ASSERT_NE(hips, nullptr) << "the rig's hips are found under their own name";
    EXPECT_EQ(hips->gameObject()->name(), "mixamorig:Hips");
    ASSERT_NE(status->CurrentWakeUper(), nullptr);
    EXPECT_EQ(status->CurrentWakeUper()->transform()->parent(), hips);
    EXPECT_EQ(status->CurrentWakeUper()->Status()->DamageRecievers().size(), RagdollStatus::SourcedBonesNames().size());
    EXPECT_EQ(status->CurrentRagdoll()->layer(), HumanoidStatusNPC::SmallDynamicLayerNumber);
}

TEST_F(NpcRagdollTest, TheRagdollShowsTheEffectOfTheDamageTypeThatFelledIt) {
    HumanoidStatusNPC* status = npcTemplate->GetComponent<HumanoidStatusNPC>();
    status->Ragdoll->AddComponent<EffectDifferentiator>();
    struct Case {
        DamageType damage;
        EffectDifferentiator::RagdollType effect;
    };
    for (Case c : {Case{DamageType::Bubble, EffectDifferentiator::RagdollType::Bubble},
                   Case{DamageType::Ballon, EffectDifferentiator::RagdollType::ballon},
                   Case{DamageType::Net, EffectDifferentiator::RagdollType::Net},
                   Case{DamageType::Explosion, EffectDifferentiator::RagdollType::Fire},
                   Case{DamageType::Bullet, EffectDifferentiator::RagdollType::Fire}}) {
        HumanoidNPC* npc = Take();
        HumanoidStatusNPC* s = Status(npc);
        GameObject* ragdoll = nullptr;
        s->ReplaceOnRagdoll(true, ragdoll, c.damage);
        ASSERT_NE(ragdoll, nullptr);
        auto* effects = ragdoll->GetComponent<EffectDifferentiator>();
        ASSERT_NE(effects, nullptr);
        EXPECT_EQ(effects->type, c.effect) << static_cast<int>(c.damage);
        EXPECT_TRUE(effects->isActualSpawm) << "a ragdoll really in use";
        pool->ReturnToPool(ragdoll);
        pool->ReturnToPool(npc->gameObject());
    }
}

TEST_F(NpcRagdollTest, AHeadShotDealsFiveTimesALegShot) {
    HumanoidStatusNPC* status = KnockedDown();
    RagdollStatus* rd = status->CurrentWakeUper()->Status();
    const float before = rd->Health.Current;
    Bone(status, "mixamorig:LeftLeg")->OnHit(DamageType::Bullet, nullptr, 4.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    const float leg = before - rd->Health.Current;
    Bone(status, "mixamorig:Head")->OnHit(DamageType::Bullet, nullptr, 4.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    const float head = before - leg - rd->Health.Current;
    EXPECT_FLOAT_EQ(leg, 4.0f);
    EXPECT_FLOAT_EQ(head, 20.0f);
}

TEST_F(NpcRagdollTest, AHitDuringTheBlendDoesNotKnockThePersonBackButOneInTheGetUpDoes) {
    HumanoidStatusNPC* status = KnockedDown();
    RagdollWakeUper* wake = status->CurrentWakeUper();
    wake->WakeUpFromBackAnimationLength = wake->WakeUpFromChestAnimLength = 5.0f;
    wake->SetRagdollWakeUpStatus(true);
    ASSERT_EQ(wake->CurrentState, RagdollState::BlendToAnim);
    Frame();
    wake->Status()->OnHit(DamageType::Bullet, nullptr, 1.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_EQ(wake->CurrentState, RagdollState::BlendToAnim);
    Run(0.6f);
    ASSERT_EQ(wake->CurrentState, RagdollState::Animated);
    wake->Status()->OnHit(DamageType::Bullet, nullptr, 1.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_EQ(wake->CurrentState, RagdollState::Ragdolled) << "knocked back down, the check starts again";
    EXPECT_FALSE(status->gameObject()->activeSelf());
}

TEST_F(NpcRagdollTest, ABlendTimeOfZeroEndsTheBlendAtOnce) {
    HumanoidStatusNPC* status = KnockedDown();
    RagdollWakeUper* wake = status->CurrentWakeUper();
    wake->BlendTime = 0.0f;
    wake->WakeUpFromBackAnimationLength = wake->WakeUpFromChestAnimLength = 5.0f;
    wake->SetRagdollWakeUpStatus(true);
    Run(0.1f);
    EXPECT_EQ(wake->CurrentState, RagdollState::Animated);
    const Vector3 p = status->CurrentRagdoll()->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(NpcRagdollTest, ACalmRagdollGetsUpAndThePersonStandsWhereItLay) {
    HumanoidStatusNPC* status = KnockedDown();
    RagdollWakeUper* wake = status->CurrentWakeUper();
    wake->WakeUpFromBackAnimationLength = wake->WakeUpFromChestAnimLength = 1.0f;
    status->CurrentWakeUper()->Status()->OnHit(DamageType::Bullet, nullptr, 30.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    Run(8.0f);
    EXPECT_TRUE(status->gameObject()->activeSelf()) << "back on its feet";
    EXPECT_EQ(status->CurrentRagdoll(), nullptr) << "the ragdoll went back to its pool";
    EXPECT_FLOAT_EQ(status->Health.Current, 70.0f) << "with the ragdoll's health";
    EXPECT_NEAR(status->transform()->position().y, 0.0f, 0.05f);
}

// The pools are filled ahead, as in play once the city has settled: the copies taken here leave
// vacant ones behind, so no copy is made while the heap is counted.
TEST_F(NpcRagdollTest, AFreshRagdollCopysFirstKnockDownAndGetUpTakeNoHeap) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    // The get-up controller rides on an inactive child, as in the wake-up template file.
    HumanoidStatusNPC* templ = npcTemplate->GetComponent<HumanoidStatusNPC>();
    RagdollWakeUper* wakeUp = templ->RagdollWakeUper.get();
    GameObject* clips = GameObject::CreateTemplate("GetUpAnimations");
    clips->transform()->SetParent(wakeUp->transform(), false);
    clips->SetActive(false);
    auto* getUp = clips->AddComponent<Animator>();
    getUp->set_controllerFile("Animation/Controllers/WakeUp.controller.json");
    ASSERT_NE(getUp->runtimeAnimatorController(), nullptr);
    wakeUp->WakeUpAnimController = getUp;
    wakeUp->WakeUpFromBackAnimationLength = wakeUp->WakeUpFromChestAnimLength = 1.0f;
    GameObject* ragdoll = templ->Ragdoll.get();
    pool->InitPoolingPrefab(npcTemplate, 4);
    pool->InitPoolingPrefab(ragdoll, 5);
    pool->InitPoolingPrefab(wakeUp->gameObject(), 4);

    HumanoidStatusNPC* first = Status(Take(Vector3(-3, 0, 0)));
    HumanoidStatusNPC* second = Status(Take(Vector3(3, 0, 0)));
    auto standing = [](HumanoidStatusNPC* s) { return s->gameObject()->activeSelf() && !s->CurrentRagdoll(); };
    auto getUpAll = [&] {
        for (int i = 0; i < 60 * 15 && !(standing(first) && standing(second)); ++i) Frame(1.0f / 60.0f);
    };
    // Both down at once and up again: what every knock-down shares is made, up to two at a time.
    first->ReplaceOnRagdoll(true, DamageType::Bullet);
    second->ReplaceOnRagdoll(true, DamageType::Bullet);
    getUpAll();
    ASSERT_TRUE(standing(first) && standing(second));
    // The two used copies are held aside, so the next knock-down takes a copy never used.
    for (int i = 0; i < 2; ++i) pool->GetFromPool(ragdoll)->SetActive(false);
    GameObject* fresh = pool->PeekVacant(ragdoll->name());
    ASSERT_NE(fresh, nullptr);
    const int copies = pool->TotalItemsCount;

    bench::AllocationCounter heap;
    second->ReplaceOnRagdoll(true, DamageType::Bullet);
    heap.Pause();
    ASSERT_EQ(second->CurrentRagdoll(), fresh);
    EXPECT_EQ(second->CurrentWakeUper()->Anim()->runtimeAnimatorController(), getUp->runtimeAnimatorController());
    heap.Resume();
    getUpAll();
    heap.Pause();
    EXPECT_TRUE(standing(second)) << "back on its feet through the get-up";
    ASSERT_EQ(pool->TotalItemsCount, copies) << "a pool made a copy: the count holds more than the knock-down";
    EXPECT_EQ(heap.Count(), 0);
}

// A person's ragdoll falls and lies on the ground, dead or knocked down, also in a pooled copy whose
// bodies were held still for the get-up animation the last time.
struct FallCase {
    const char* what;
    bool canWakeUp;
    bool reused;
};
class RagdollFallTable : public NpcRagdollTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(RagdollFallTable, TheBodyFallsAndLiesOnTheGround) {
    GameObject* used = nullptr;
    if (GetParam().reused) {
        HumanoidStatusNPC* first = KnockedDown();
        used = first->CurrentRagdoll();
        RagdollWakeUper* wake = first->CurrentWakeUper();
        wake->WakeUpFromBackAnimationLength = wake->WakeUpFromChestAnimLength = 0.5f;
        for (int i = 0; i < 40 && first->CurrentRagdoll(); ++i) Run(0.5f);
        ASSERT_EQ(first->CurrentRagdoll(), nullptr) << "the first one got up";
    }
    // Swapped a metre over the ground (as from a jump), so even a copy that kept a lying pose must fall.
    HumanoidStatusNPC* status = Status(Take(Vector3(2, 1, 0)));
    GameObject* ragdoll = nullptr;
    status->ReplaceOnRagdoll(GetParam().canWakeUp, ragdoll, DamageType::Bullet);
    ASSERT_NE(ragdoll, nullptr);
    if (GetParam().reused) {
        ASSERT_EQ(ragdoll, used) << "the pool gave back the copy that stood up";
    }
    Transform* hips = HumanoidStatusNPC::FindHips(ragdoll->transform());
    ASSERT_NE(hips, nullptr);
    const float standing = hips->position().y;
    ASSERT_GT(standing, 1.0f);
    // Within the 2 s before a living one may try to get up; a person standing on the ground here
    // has his hips a metre up.
    Run(1.8f);
    EXPECT_LT(hips->position().y, 0.6f) << "it lies, hips " << standing << " m up at first";
    EXPECT_GT(hips->position().y, 0.0f) << "on the ground, not in it";
}
INSTANTIATE_TEST_SUITE_P(Bodies, RagdollFallTable,
                         ::testing::Values(FallCase{"dead", false, false}, FallCase{"knocked down", true, false},
                                           FallCase{"dead, copy reused", false, true}, FallCase{"knocked down, copy reused", true, true}),
                         [](const ::testing::TestParamInfo<FallCase>& i) {
                             std::string n = i.param.what;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
