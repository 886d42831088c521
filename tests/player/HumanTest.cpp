// The humanoid body in a small scene stepped by hand: knock-downs by speed and by collision, the
// ragdoll swap and the stand-up, drowning and footsteps.
#include <cmath>
#include <limits>

#include "foundation/PoolManager.h"
#include "npc/BaseStatusNPC.h"
#include "npc/HumanoidRagdoll.h"
#include "npc/RagdollStatus.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "player/CharacterWaterSensor.h"
#include "player/EntityManager.h"
#include "player/Human.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/SurfaceSensor.h"
#include "tests/player/PlayerFixture.h"

using platform::GameObject;
using platform::Rigidbody;
using platform::Vector3;

namespace {

constexpr const char* kRig = "Animation/Rigs/Humanoid.rig.json";

class HumanTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->set_position(Vector3(0, -0.5f, 0));
        ground->AddComponent<platform::BoxCollider>()->set_size(Vector3(200, 1, 200));
        std::string problem;
        ragdollTemplate = HumanoidRagdoll::MakeTemplate(kRig, "Ragdoll", &problem);
        ASSERT_NE(ragdollTemplate, nullptr) << problem;
        wakeTemplate = GameObject::CreateTemplate("WakeUp");
        wakeTemplate->AddComponent<RagdollStatus>();
        wakeUper = wakeTemplate->AddComponent<RagdollWakeUper>();
    }

    // A standing body: a kinematic capsule with a surface sensor and the rig's model under it.
    template <class T = Human>
    T* Body(Vector3 pos, bool canWakeUp = true) {
        GameObject* go = GameObject::Create("Body");
        go->transform()->set_position(pos);
        go->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* capsule = go->AddComponent<platform::CapsuleCollider>();
        capsule->set_center(Vector3(0, 0.9f, 0));
        capsule->set_height(1.8f);
        capsule->set_radius(0.3f);
        go->AddComponent<SurfaceSensor>()->TransformPositionOffset = Vector3(0, 0.5f, 0);
        std::string problem;
        GameObject* model = platform::AnimationAssets::InstantiateRig(kRig, "Model", &problem);
        EXPECT_NE(model, nullptr) << problem;
        model->transform()->SetParent(go->transform(), false);
        T* h = go->AddComponent<T>();
        h->rootModel = model;
        h->Ragdoll = ragdollTemplate;
        if (canWakeUp) h->RagdollWakeUper = wakeUper;
        h->Initialization(true);
        return h;
    }
    bool Down(Human* h) { return h->CurrentRagdoll() != nullptr && !h->gameObject()->activeSelf(); }
    // Carries a body along `velocity` for `seconds`, a frame at a time.
    void Carry(Human* h, Vector3 velocity, float seconds) {
        for (float t = 0; t < seconds && h->gameObject()->activeSelf(); t += 0.02f) {
            h->transform()->set_position(h->transform()->position() + velocity * 0.02f);
            Frame();
        }
    }

    PoolManager* pool = nullptr;
    GameObject* ragdollTemplate = nullptr;
    GameObject* wakeTemplate = nullptr;
    RagdollWakeUper* wakeUper = nullptr;
};

}  // namespace

struct SpeedCase {
    Vector3 velocity;
    bool immune;
    bool knockedDown;
};
class SpeedKnockDownTable : public HumanTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedKnockDownTable, OnlyHorizontalSpeedAbove22KnocksTheBodyDown) {
    const SpeedCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    if (c.immune) h->set_RDCollInvul(true);
    Run(2.5f);  // the grace after enabling
    Carry(h, c.velocity, 2.5f);
    EXPECT_EQ(Down(h), c.knockedDown);
}
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedKnockDownTable,
                         ::testing::Values(SpeedCase{{23, 0, 0}, false, true}, SpeedCase{{0, 0, -23}, false, true},
                                           SpeedCase{{21, 0, 0}, false, false}, SpeedCase{{0, -100, 0}, false, false},
                                           SpeedCase{{23, 0, 0}, true, false}));

TEST_F(HumanTest, NoSpeedTestRunsInTheFirstTwoSecondsAfterEnabling) {
    Human* h = Body(Vector3(0, 0, 0));
    Carry(h, Vector3(40, 0, 0), 1.9f);
    EXPECT_FALSE(Down(h));
    Carry(h, Vector3(40, 0, 0), 1.5f);
    EXPECT_TRUE(Down(h));
}

TEST_F(HumanTest, ImmunityIsCountedBySourcesAndNeverGoesBelowZero) {
    Human* h = Body(Vector3(0, 0, 0));
    h->set_RDCollInvul(true);
    h->set_RDCollInvul(true);
    h->set_RDCollInvul(false);
    EXPECT_TRUE(h->RDCollInvul());
    h->set_RDCollInvul(false);
    h->set_RDCollInvul(false);
    EXPECT_FALSE(h->RDCollInvul());
    h->set_RDCollInvul(true);
    EXPECT_TRUE(h->RDCollInvul());  // one switch-on after the extra switch-off still counts
    h->set_RDFullInvul(true);
    EXPECT_TRUE(h->RDFullInvul());
}

struct ImpactCase {
    float speed;      // of the ball thrown at the body
    bool fromBehind;  // thrown from behind the body's back
    float damage;
    bool knockedDown;
};
class CollisionTable : public HumanTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(CollisionTable, ImpactsAtTheThresholdHurtAndKnockDownAndHitsFromBehindCountDouble) {
    const ImpactCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    Run(0.1f);
    const float side = c.fromBehind ? -1.0f : 1.0f;  // the body faces +z
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position(Vector3(0, 0.9f, side * 1.5f));
    ball->AddComponent<platform::SphereCollider>()->set_radius(0.2f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->set_mass(5.0f);
    rb->set_velocity(Vector3(0, 0, -side * c.speed));
    Run(0.5f);
    EXPECT_NEAR(h->Health.Max - h->Health.Current, c.damage, 0.05f);
    EXPECT_EQ(Down(h), c.knockedDown);
    if (c.damage > 0) {
        EXPECT_EQ(h->LastDamageType, DamageType::Collision);
    }
}
INSTANTIATE_TEST_SUITE_P(Impacts, CollisionTable,
                         ::testing::Values(ImpactCase{15, false, 15, true}, ImpactCase{6, false, 0, false},
                                           ImpactCase{6, true, 12, true}, ImpactCase{4, true, 0, false}));

TEST_F(HumanTest, AContactThatSeparatesHurtsNothingAndKnocksNothingDown) {
    Human* h = Body(Vector3(0, 0, 0));
    Run(0.1f);
    // Starts inside the capsule's reach and leaves fast: the impact is negative.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position(Vector3(0, 0.9f, 0.45f));
    ball->AddComponent<platform::SphereCollider>()->set_radius(0.2f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->set_velocity(Vector3(0, 0, 30));
    Run(0.3f);
    EXPECT_EQ(h->Health.Current, h->Health.Max);
    EXPECT_FALSE(Down(h));
}

TEST_F(HumanTest, NegativeOrUndefinedAmountsChangeNothingOnAnyPathToTheHit) {
    Human* h = Body(Vector3(0, 0, 0));
    h->Drowning(0.0f, -3.0f);
    h->Drowning(0.0f, std::numeric_limits<float>::quiet_NaN());
    h->OnHit(DamageType::Collision, nullptr, -40.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_EQ(h->Health.Current, h->Health.Max);
    // A knocked-down body takes its hits through its ragdoll's status: the same rule holds there.
    h->Health.Setup(60.0f, 100.0f);
    h->ReplaceOnRagdoll(true, false);
    ASSERT_TRUE(Down(h));
    auto* status = h->CurrentRagdoll()->GetComponentInChildren<RagdollStatus>();
    ASSERT_NE(status, nullptr);
    status->OnHit(DamageType::Collision, nullptr, -40.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    status->OnHit(DamageType::Collision, nullptr, std::numeric_limits<float>::quiet_NaN(), Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_EQ(status->Health.Current, 60.0f);
    EXPECT_EQ(h->Health.Current, 60.0f);
}

TEST_F(HumanTest, AKnockedDownBodyLiesAsARagdollAndStandsUpWhereItCameToRest) {
    Human* h = Body(Vector3(3, 0, 4));
    Run(0.1f);
    const Vector3 hips = h->GetHips()->position();
    h->ReplaceOnRagdoll(true, Vector3(0, 0, 3), false);
    ASSERT_TRUE(Down(h));
    GameObject* ragdoll = h->CurrentRagdoll();
    EXPECT_TRUE(ragdoll->activeSelf());
    platform::Transform* rdHips = h->GetRagdollHips();
    ASSERT_NE(rdHips, nullptr);
    EXPECT_LT(Vector3::Distance(rdHips->position(), hips), 0.05f);  // posed like the model
    auto* status = ragdoll->GetComponentInChildren<RagdollStatus>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(EntityManager::Instance().IsLivingRagdoll(status));
    status->OnHit(DamageType::MeleeHit, nullptr, 30.0f, Vector3::zero(), Vector3::zero(), 0.0f);

    Run(1.5f);
    EXPECT_TRUE(Down(h));  // no get-up in the first 2 s
    const Vector3 restCheck = rdHips->position();
    EXPECT_LT(restCheck.y, 0.6f);  // fell over
    for (int i = 0; i < 600 && Down(h); ++i) Frame();
    ASSERT_FALSE(Down(h)) << "the ragdoll never calmed down";
    EXPECT_TRUE(h->gameObject()->activeSelf());
    EXPECT_EQ(h->CurrentRagdoll(), nullptr);
    EXPECT_FALSE(ragdoll->activeInHierarchy());  // back in its pool
    EXPECT_NEAR(h->Health.Current, 70.0f, 1e-3f);
    const Vector3 p = h->transform()->position();
    EXPECT_GT(p.z, 4.5f);  // pushed forward before it fell
    EXPECT_NEAR(p.y, 0.0f, 0.05f);  // on the ground
    EXPECT_FALSE(EntityManager::Instance().IsLivingRagdoll(status));
    std::vector<Rigidbody*> bodies;
    ragdoll->GetComponentsInChildren<Rigidbody>(bodies, true);
    ASSERT_FALSE(bodies.empty());
    for (Rigidbody* b : bodies) EXPECT_TRUE(b->isKinematic());
}

TEST_F(HumanTest, KnockingDownARagdolledBodyReusesItsRagdoll) {
    Human* h = Body(Vector3(0, 0, 0));
    h->ReplaceOnRagdoll(true, false);
    GameObject* first = h->CurrentRagdoll();
    h->ReplaceOnRagdoll(true, false);
    EXPECT_EQ(h->CurrentRagdoll(), first);
}

TEST_F(HumanTest, EveryOtherHumanoidTakesACopyOfItsOwnRagdollAndThePlayerItsSharedOne) {
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    Player* player = Body<Player>(Vector3(10, 0, 0));
    pm->Player = player;
    Human* a = Body(Vector3(0, 0, 0));
    Human* b = Body(Vector3(4, 0, 0));
    a->ReplaceOnRagdoll(true, false);
    b->ReplaceOnRagdoll(false, false);
    player->ReplaceOnRagdoll(true, false);
    ASSERT_NE(a->CurrentRagdoll(), nullptr);
    ASSERT_NE(b->CurrentRagdoll(), nullptr);
    ASSERT_NE(player->CurrentRagdoll(), nullptr);
    EXPECT_NE(a->CurrentRagdoll(), b->CurrentRagdoll());
    EXPECT_EQ(player->CurrentRagdoll(), pm->PlayerRagdoll.get());
    EXPECT_NE(a->CurrentRagdoll(), pm->PlayerRagdoll.get());
    EXPECT_NE(b->CurrentRagdoll(), pm->PlayerRagdoll.get());
    // Only a copy that can get up carries the wake-up component.
    EXPECT_NE(a->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>(), nullptr);
    EXPECT_EQ(b->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>(), nullptr);
}

TEST_F(HumanTest, ABodyDrownsOnceTheWaterClosesOverItsHead) {
    GameObject* water = GameObject::Create("Water");
    water->set_layer(4);
    water->transform()->set_position(Vector3(0, -5, 0));
    auto* box = water->AddComponent<platform::BoxCollider>();
    box->set_size(Vector3(40, 10, 40));
    box->set_isTrigger(true);
    Human* h = Body(Vector3(0, -3.0f, 0));
    auto* sensor = h->gameObject()->AddComponent<CharacterWaterSensor>();
    sensor->Init(h);
    Run(1.0f);
    EXPECT_TRUE(h->IsInWater);
    // Ten a second for every step's length, four checks a second.
    EXPECT_LT(h->Health.Current, h->Health.Max - 0.5f);
    EXPECT_GT(h->Health.Current, h->Health.Max - 1.0f);
    EXPECT_EQ(h->LastDamageType, DamageType::Water);
    // Raised to swim at the surface: the head is out and drowning stops.
    const float before = h->Health.Current;
    h->transform()->set_position(Vector3(0, -1.0f, 0));
    Run(1.0f);
    EXPECT_EQ(h->Health.Current, before);
}

struct StepCase {
    float input;
    bool plays;
};
class FootstepTable : public HumanTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FootstepTable, SmallInputsAreQuarteredBeforeTheFootstepThreshold) {
    const StepCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    auto clip = platform::AudioClip::Create("step", 4800, 1, 48000);
    clip->SetData(std::vector<float>(4800, 0.2f), 0);
    h->footsteps = {clip};
    Run(0.06f);
    ASSERT_TRUE(h->surfaceSensor()->AboveGround());
    h->Footsteps(c.input, 0.0f);
    EXPECT_EQ(h->audioSource->isPlaying(), c.plays);
}
INSTANTIATE_TEST_SUITE_P(Inputs, FootstepTable,
                         ::testing::Values(StepCase{0.25f, true}, StepCase{0.15f, false}, StepCase{0.4f, true},
                                           StepCase{0.0f, false}));

namespace {
class AlarmedNpc : public BaseStatusNPC {
public:
    std::vector<HitEntity*> alarms;
    void OnStatusAlarm(HitEntity* disturber) override { alarms.push_back(disturber); }
};
}  // namespace

TEST_F(HumanTest, AHitWithAnAttackerAlarmsCowardsWithinTwentyUnits) {
    MakeFactions();
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    Player* player = Body<Player>(Vector3(0, 0, -3));
    player->Faction = Faction::Player;
    pm->Player = player;
    EntityManager::Instance().RegisterPlayer(player);
    Human* victim = Body(Vector3(0, 0, 0));
    auto npcAt = [&](Vector3 p) {
        auto* n = Make<AlarmedNpc>("npc", p);
        n->SmartActionType = BaseStatusNPC::SmartActionType::Coward;
        n->Faction = Faction::Civilian;
        n->Initialization(true);
        return n;
    };
    AlarmedNpc* near = npcAt(Vector3(10, 1, 0));
    AlarmedNpc* far = npcAt(Vector3(25, 1, 0));
    Run(0.1f);
    victim->OnHit(DamageType::MeleeHit, nullptr, 5.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_TRUE(near->alarms.empty());  // nobody to blame
    victim->OnHit(DamageType::MeleeHit, player, 5.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    ASSERT_EQ(near->alarms.size(), 1u);
    EXPECT_EQ(near->alarms.front(), player);
    EXPECT_TRUE(far->alarms.empty());
}
