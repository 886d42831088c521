// Human NPCs knocked down by blasts: a pooled ragdoll posed like the body stands in, thrown away from
// the blast; a killing blast leaves one marked death ragdoll; drowning hurts by the tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/RagdollMark.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/Human.h"
#include "tests/weapons/BlastScene.h"
#include "weapons/Explosion.h"

using namespace platform;
using Game::Weapons::Explosion;

namespace {

class NpcKnockDown : public weapons_test::BlastScene {
protected:
    void SetUp() override {
        BlastScene::SetUp();
        blastTemplate->GetComponent<Explosion>()->ChangeHumanOnRagdoll = true;
        // A ragdoll of one body: the root, "metarig" and its "hips" with the physics body.
        ragdollTemplate = GameObject::CreateTemplate("NpcRagdoll");
        GameObject* metarig = GameObject::CreateTemplate("metarig");
        metarig->transform()->SetParent(ragdollTemplate->transform(), false);
        GameObject* hips = GameObject::CreateTemplate("hips");
        hips->transform()->SetParent(metarig->transform(), false);
        hips->transform()->set_localPosition(Vector3(0.0f, 1.0f, 0.0f));
        hips->AddComponent<BoxCollider>()->set_size(Vector3(0.4f, 0.4f, 0.3f));
        auto* rb = hips->AddComponent<Rigidbody>();
        rb->set_mass(10.0f);
        rb->set_useGravity(false);
    }
    // A standing NPC `distance` along +x from the blast, its hips bent forward so the pose shows.
    HumanoidStatusNPC* Npc(float distance, float health = 1000.0f) {
        auto* go = GameObject::Create("Npc");
        go->transform()->set_position(Vector3(distance, 0.0f, 0.0f));
        auto* box = go->AddComponent<BoxCollider>();
        box->set_size(Vector3(0.6f, 1.8f, 0.6f));
        box->set_center(Vector3(0.0f, 0.9f, 0.0f));
        GameObject* metarig = GameObject::Create("metarig");
        metarig->transform()->SetParent(go->transform(), false);
        GameObject* hips = GameObject::Create("hips");
        hips->transform()->SetParent(metarig->transform(), false);
        hips->transform()->set_localPosition(Vector3(0.0f, 0.95f, 0.1f));
        hips->transform()->set_localRotation(Quaternion::Euler(30.0f, 0.0f, 0.0f));
        auto* npc = go->AddComponent<HumanoidStatusNPC>();
        npc->Ragdoll = ragdollTemplate;
        npc->Initialization(true);
        npc->Health.Setup(health, health);
        return npc;
    }
    void Blast() { Take()->Init(nullptr, 100.0f, 10.0f, 1000.0f); }

    GameObject* ragdollTemplate = nullptr;
};

TEST_F(NpcKnockDown, ABlastThrowsALivingNpcIntoARagdollPosedLikeItsBody) {
    HumanoidStatusNPC* npc = Npc(5.0f);
    const Quaternion bent = npc->transform()->Find("metarig/hips")->rotation();
    Blast();
    // Its collider's nearest point is 4.7 from the blast: 100 x (1 - 4.7 / 10).
    EXPECT_NEAR(npc->Health.Current, 947.0f, 1e-2f);
    GameObject* ragdoll = npc->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_FALSE(npc->gameObject()->activeSelf()) << "the ragdoll stands in for the body";
    EXPECT_TRUE(ragdoll->activeSelf());
    EXPECT_FALSE(npc->IsDead());
    Transform* hips = npc->GetRagdollHips();
    ASSERT_NE(hips, nullptr);
    EXPECT_NEAR(hips->position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(hips->position().z, 0.1f, 1e-3f);
    EXPECT_GT(Quaternion::Dot(hips->rotation(), bent), 0.999f);
    EXPECT_EQ(hips->gameObject()->GetComponent<RagdollMark>(), nullptr) << "it may get up";
    // Pushed away from the blast: 500 x 5 along +x, plus a little lift.
    Run(0.1f);
    EXPECT_GT(hips->position().x, 5.5f);
}

// A blast of force 1000 gives 500 x 5 N s on the 10 kg hips (250 m/s), and a stronger one more: the
// throw is bounded like the hero's, on top of the speed the hit's damage starts the ragdoll with.
TEST_F(NpcKnockDown, ABlastsThrowIsBoundedToAHumanSpeed) {
    auto speedAfter = [this](float force) {
        HumanoidStatusNPC* npc = Npc(5.0f);
        Take()->Init(nullptr, 100.0f, 10.0f, force);
        Transform* hips = npc->GetRagdollHips();
        EXPECT_NE(hips, nullptr);
        auto* rb = hips ? hips->gameObject()->GetComponent<Rigidbody>() : nullptr;
        EXPECT_NE(rb, nullptr);
        Frame();
        const float speed = rb ? rb->velocity().magnitude() : 0.0f;
        Object::DestroyImmediate(npc->gameObject());
        if (hips) Object::DestroyImmediate(hips->root()->gameObject());
        return speed;
    };
    const float unthrown = speedAfter(0.0f);
    for (float force : {1000.0f, 1e6f}) {
        const float speed = speedAfter(force);
        EXPECT_GT(speed, unthrown + 5.0f) << force << ": the blast throws the body";
        EXPECT_LE(speed, unthrown + Human::MaxThrowSpeed + 0.5f) << force << ": but no faster than a person can be thrown";
    }
}

TEST_F(NpcKnockDown, OnlyLivingRagdollableNpcsAreThrown) {
    struct Case {
        const char* what;
        bool ragdollable;
        float health;
        bool ragdoll, marked;
    };
    for (const Case c : {Case{"living", true, 1000.0f, true, false}, Case{"not ragdollable", false, 1000.0f, false, false},
                         Case{"killed by the blast", true, 40.0f, true, true}}) {
        HumanoidStatusNPC* npc = Npc(5.0f, c.health);
        npc->Ragdollable = c.ragdollable;
        Blast();
        ASSERT_EQ(npc->CurrentRagdoll() != nullptr, c.ragdoll) << c.what;
        if (c.ragdoll) {
            ASSERT_NE(npc->GetRagdollHips(), nullptr) << c.what;
            EXPECT_EQ(npc->GetRagdollHips()->gameObject()->GetComponent<RagdollMark>() != nullptr, c.marked) << c.what;
        }
        Object::DestroyImmediate(npc->gameObject());
    }
}

TEST_F(NpcKnockDown, ADeadRagdollGoesBackToThePoolAfterItsTime) {
    HumanoidStatusNPC* npc = Npc(5.0f, 40.0f);
    npc->RagdollDestroyTime = 0.5f;
    Blast();
    ASSERT_TRUE(npc->IsDead());
    GameObject* ragdoll = npc->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    Run(0.3f);
    EXPECT_TRUE(ragdoll->activeSelf());
    Run(0.4f);
    EXPECT_FALSE(ragdoll->activeSelf());
    EXPECT_EQ(npc->CurrentRagdoll(), nullptr) << "the NPC forgets a ragdoll that went back";
}

TEST_F(NpcKnockDown, EachDrowningTickCostsTwelveHealthPerCount) {
    HumanoidStatusNPC* npc = Npc(50.0f, 100.0f);
    npc->Drowning(2.5f, 1.0f);
    EXPECT_NEAR(npc->Health.Current, 88.0f, 1e-3f);
    EXPECT_TRUE(npc->IsInWater);
    EXPECT_FLOAT_EQ(npc->LastWaterHeight, 2.5f);
    npc->Drowning(2.0f, 2.0f);
    EXPECT_NEAR(npc->Health.Current, 64.0f, 1e-3f);
}

}  // namespace
