// The humanoid body in a small scene stepped by hand: knock-downs by speed and by collision, the
// ragdoll swap and the stand-up, drowning and footsteps.
#include <cmath>
#include <limits>
#include <string>

#include "foundation/PoolManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "weapons/RangedWeapon.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponController.h"
#include "npc/BaseStatusNPC.h"
#include "npc/HumanoidRagdoll.h"
#include "player/CharacterPropsController.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollStatus.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/CharacterWaterSensor.h"
#include "player/EntityManager.h"
#include "player/Human.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerManager.h"
#include "player/SurfaceSensor.h"
#include "tests/player/PlayerFixture.h"

using platform::GameObject;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

namespace {

constexpr const char* kRig = "Animation/Rigs/Humanoid.rig.json";

// Tests build their bodies with Body, which hands every one the same ragdoll and wake-up
// templates, then step time through Run, Frame or Carry and ask Down for the outcome.
class HumanTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* ground = GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so its top is at y = 0. Bodies are placed with
        // their feet there, and the stand-up tests expect to find them at height 0 again.
        ground->transform()->set_position(Vector3(0, -0.5f, 0));
        ground->AddComponent<platform::BoxCollider>()->set_size(Vector3(200, 1, 200));
        std::string problem;
        ragdollTemplate = HumanoidRagdoll::MakeTemplate(kRig, "Ragdoll", &problem);
        ASSERT_NE(ragdollTemplate, nullptr) << problem;
        wakeTemplate = GameObject::CreateTemplate("WakeUp");
        wakeTemplate->AddComponent<RagdollStatus>();
        wakeUper = wakeTemplate->AddComponent<RagdollWakeUper>();
        // The get-up animations ride on an inactive child, as in the wake-up template file.
        GameObject* clips = GameObject::CreateTemplate("GetUpAnimations");
        clips->transform()->SetParent(wakeTemplate->transform(), false);
        clips->SetActive(false);
        auto* getUp = clips->AddComponent<platform::Animator>();
        getUp->set_controllerFile("Animation/Controllers/WakeUp.controller.json");
        // Stops here if the controller file did not load; otherwise the get-up tests would fail
        // much later, with no hint of the cause.
        ASSERT_NE(getUp->runtimeAnimatorController(), nullptr);
        wakeUper->WakeUpAnimController = getUp;
        // Both get-ups last 2 s. GetUpTable waits 0.6 s for the blend and then 2.2 s more, so the
        // animation has run out even when counted from the blend's end. Longer values here need
        // longer waits there.
        wakeUper->WakeUpFromBackAnimationLength = 2.0f;
        wakeUper->WakeUpFromChestAnimLength = 2.0f;
    }

    // A standing body: a kinematic capsule with a surface sensor and the rig's model under it.
    template <class T = Human>
    T* Body(Vector3 pos, bool canWakeUp = true) {
        GameObject* go = GameObject::Create("Body");
        go->transform()->set_position(pos);
        // A kinematic body is not moved by gravity or by impacts, so it stays where a test puts it
        // and moves only through its transform.
        go->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* capsule = go->AddComponent<platform::CapsuleCollider>();
        // Half the height of 1.8 is 0.9, so the capsule spans y = 0 to 1.8 and the object's origin
        // is at the feet. The ball heights and water depths used below are reckoned from this.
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
        // Comes last, after the model, the ragdoll and the wake-up template are assigned, so that
        // the initialization finds them in place.
        h->Initialization(true);
        return h;
    }
    // Both halves are needed: a knocked-down body has a ragdoll and its own object is switched
    // off. After standing up the ragdoll is null and the object is active again.
    bool Down(Human* h) { return h->CurrentRagdoll() != nullptr && !h->gameObject()->activeSelf(); }
    // Carries a body along `velocity` for `seconds`, a frame at a time.
    void Carry(Human* h, Vector3 velocity, float seconds) {
        // Each step shifts the body by velocity * 0.02, for example 0.46 units at speed 23, and
        // then plays one frame. The body's real speed equals `velocity` only while a frame lasts
        // 0.02 s. The loop ends early once a knock-down switches the object off.
        for (float t = 0; t < seconds && h->gameObject()->activeSelf(); t += 0.02f) {
            h->transform()->set_position(h->transform()->position() + velocity * 0.02f);
            Frame();
        }
    }

    // Tests ask the pool which template a ragdoll was copied from, and DropTable uses its object
    // as the parent of a pooled body.
    PoolManager* pool = nullptr;
    GameObject* ragdollTemplate = nullptr;
    GameObject* wakeTemplate = nullptr;
    RagdollWakeUper* wakeUper = nullptr;
};

}  // namespace

// One row: the velocity the body is carried with, whether collision immunity is on, and whether it
// must end up lying.
struct SpeedCase {
    Vector3 velocity;
    bool immune;
    bool knockedDown;
};
class SpeedKnockDownTable : public HumanTest, public ::testing::WithParamInterface<SpeedCase> {};

// The body stands still through the grace period and is then carried for up to 2.5 s. Immunity is
// switched on before the wait, so it already holds when the movement starts.
TEST_P(SpeedKnockDownTable, OnlyHorizontalSpeedAbove22KnocksTheBodyDown) {
    const SpeedCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    if (c.immune) h->set_RDCollInvul(true);
    Run(2.5f);  // the grace after enabling
    Carry(h, c.velocity, 2.5f);
    EXPECT_EQ(Down(h), c.knockedDown);
}
// Speeds 23 and 21 lie on either side of the limit of 22. The row with -23 along z shows that
// neither the axis nor the sign matters, and the fall at 100 has no horizontal part, so it must
// not count. The last row repeats the first with immunity on.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedKnockDownTable,
                         ::testing::Values(SpeedCase{{23, 0, 0}, false, true}, SpeedCase{{0, 0, -23}, false, true},
                                           SpeedCase{{21, 0, 0}, false, false}, SpeedCase{{0, -100, 0}, false, false},
                                           SpeedCase{{23, 0, 0}, true, false}));

// The body moves from its first frame, well above the limit of 22. After 1.9 s it has covered
// about 76 units and must still stand; the second stretch reaches 3.4 s in total, so the 2 s mark
// falls inside it.
TEST_F(HumanTest, NoSpeedTestRunsInTheFirstTwoSecondsAfterEnabling) {
    Human* h = Body(Vector3(0, 0, 0));
    Carry(h, Vector3(40, 0, 0), 1.9f);
    EXPECT_FALSE(Down(h));
    Carry(h, Vector3(40, 0, 0), 1.5f);
    EXPECT_TRUE(Down(h));
}

// The count runs 1, 2, 1 (still immune), 0, and stays 0 on the extra switch-off. Without that
// floor it would be -1, and the next switch-on would only bring it back to 0, leaving the body
// open to knock-downs.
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

// `damage` is the health the body must have lost, 0 when the impact stays below the threshold.
struct ImpactCase {
    float speed;      // of the ball thrown at the body
    bool fromBehind;  // thrown from behind the body's back
    float damage;
    bool knockedDown;
};
class CollisionTable : public HumanTest, public ::testing::WithParamInterface<ImpactCase> {};

// The damage equals the impact speed, doubled from behind, and the threshold is applied after the
// doubling: 6 from the front does nothing, while 6 from behind becomes 12, which hurts and knocks
// down. 4 from behind becomes 8 and is still too little.
TEST_P(CollisionTable, ImpactsAtTheThresholdHurtAndKnockDownAndHitsFromBehindCountDouble) {
    const ImpactCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    Run(0.1f);
    // The sign sets both the ball's place and its flight, so it always heads for the body: from
    // behind, side is -1, the ball starts at z = -1.5 and flies along +z.
    const float side = c.fromBehind ? -1.0f : 1.0f;  // the body faces +z
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position(Vector3(0, 0.9f, side * 1.5f));
    ball->AddComponent<platform::SphereCollider>()->set_radius(0.2f);
    auto* rb = ball->AddComponent<Rigidbody>();
    // Without gravity the ball stays at the capsule's mid-height and reaches the body at the speed
    // the case names.
    rb->set_useGravity(false);
    rb->set_mass(5.0f);
    rb->set_velocity(Vector3(0, 0, -side * c.speed));
    // The gap between the surfaces is 1.5 - 0.3 - 0.2 = 1.0. The slowest ball, at speed 4, crosses
    // it in 0.25 s, so 0.5 s is enough for each case to hit.
    Run(0.5f);
    EXPECT_NEAR(h->Health.Max - h->Health.Current, c.damage, 0.05f);
    EXPECT_EQ(Down(h), c.knockedDown);
    // Without damage no hit was taken, so the last damage type is not asked for.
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
    // The two radii add up to 0.5 and the centres are 0.45 apart, so the shapes overlap by 0.05 at
    // the start. A contact is reported although the ball is flying away.
    ball->transform()->set_position(Vector3(0, 0.9f, 0.45f));
    ball->AddComponent<platform::SphereCollider>()->set_radius(0.2f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->set_velocity(Vector3(0, 0, 30));
    Run(0.3f);
    EXPECT_EQ(h->Health.Current, h->Health.Max);
    EXPECT_FALSE(Down(h));
}

// A negative amount taken at face value would heal, and NaN would turn the health into NaN for
// good, so both must be dropped at each entry: drowning, the body's own hit and the ragdoll's hit.
TEST_F(HumanTest, NegativeOrUndefinedAmountsChangeNothingOnAnyPathToTheHit) {
    Human* h = Body(Vector3(0, 0, 0));
    h->Drowning(0.0f, -3.0f);
    // Comparisons with NaN are false, so a guard that only rejects amounts below zero would let
    // this one through.
    h->Drowning(0.0f, std::numeric_limits<float>::quiet_NaN());
    h->OnHit(DamageType::Collision, nullptr, -40.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_EQ(h->Health.Current, h->Health.Max);
    // A knocked-down body takes its hits through its ragdoll's status: the same rule holds there.
    h->Health.Setup(60.0f, 100.0f);
    // Health is lowered to 60 of 100 before the knock-down. At full health a heal might be hidden
    // by the upper limit; here the hit of -40 would show as 100.
    h->ReplaceOnRagdoll(true, false);
    ASSERT_TRUE(Down(h));
    auto* status = h->CurrentRagdoll()->GetComponentInChildren<RagdollStatus>();
    ASSERT_NE(status, nullptr);
    status->OnHit(DamageType::Collision, nullptr, -40.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    status->OnHit(DamageType::Collision, nullptr, std::numeric_limits<float>::quiet_NaN(), Vector3::zero(), Vector3::zero(), 0.0f);
    // The status holds 60 as well, so the ragdoll took over the body's health when it was laid
    // down.
    EXPECT_EQ(status->Health.Current, 60.0f);
    EXPECT_EQ(h->Health.Current, 60.0f);
}

// Follows one knock-down through its whole life: the ragdoll takes the model's pose and is pushed,
// a hit lands on it, it falls and calms, then the body returns at the resting place and the
// ragdoll goes back to the pool.
TEST_F(HumanTest, AKnockedDownBodyLiesAsARagdollAndStandsUpWhereItCameToRest) {
    Human* h = Body(Vector3(3, 0, 4));
    Run(0.1f);
    // Read before the knock-down, while the model still stands, to compare with the ragdoll's
    // first pose.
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
    // The hit goes to the ragdoll's status, not to the body. The body must have lost the 30 when
    // it stands again, so 100 becomes the 70 checked below.
    status->OnHit(DamageType::MeleeHit, nullptr, 30.0f, Vector3::zero(), Vector3::zero(), 0.0f);

    Run(1.5f);
    EXPECT_TRUE(Down(h));  // no get-up in the first 2 s
    const Vector3 restCheck = rdHips->position();
    EXPECT_LT(restCheck.y, 0.6f);  // fell over
    // Steps frame by frame until the body stands, so the later checks see it right after the
    // stand-up; 600 frames is the limit for a ragdoll that never settles.
    for (int i = 0; i < 600 && Down(h); ++i) Frame();
    ASSERT_FALSE(Down(h)) << "the ragdoll never calmed down";
    EXPECT_TRUE(h->gameObject()->activeSelf());
    EXPECT_EQ(h->CurrentRagdoll(), nullptr);
    EXPECT_FALSE(ragdoll->activeInHierarchy());  // back in its pool
    EXPECT_NEAR(h->Health.Current, 70.0f, 1e-3f);
    const Vector3 p = h->transform()->position();
    EXPECT_GT(p.z, 4.5f);  // pushed forward before it fell
    EXPECT_NEAR(p.y, 0.0f, 0.05f);  // on the ground
    // The ragdoll is only switched off and kept by its pool, so `status` still points to a live
    // component here. It must no longer be listed as a living ragdoll.
    EXPECT_FALSE(EntityManager::Instance().IsLivingRagdoll(status));
    std::vector<Rigidbody*> bodies;
    // The ragdoll is inactive by now, so inactive objects have to be included or the list would
    // come back empty. The assertion on the next line keeps the loop from passing with nothing to
    // check.
    ragdoll->GetComponentsInChildren<Rigidbody>(bodies, true);
    ASSERT_FALSE(bodies.empty());
    for (Rigidbody* b : bodies) EXPECT_TRUE(b->isKinematic());
}

// A second ragdoll would leave the first one lying there with no body pointing to it, so a
// repeated knock-down has to keep the one in use.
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
    // Here the knock-down is final, unlike the one for `a`, which is why the wake-up component is
    // expected on one copy and not on the other.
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

// With canWakeUp true the player will stand up again, so skating, the limb control and the board
// are all switched off; with false they must stay exactly as they were. Each expectation is
// therefore !canWakeUp.
TEST_F(HumanTest, AKnockedDownPlayerLetsGoOfItsBoardAndAFinalRagdollingLeavesItAlone) {
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    for (bool canWakeUp : {true, false}) {
        Player* player = Body<Player>(Vector3(10, 0, 0));
        pm->Player = player;
        auto* props = player->gameObject()->AddComponent<CharacterPropsController>();
        GameObject* board = GameObject::Create("Board");
        board->transform()->SetParent(player->transform(), false);
        // The board is entered twice: as an entry of the props table and, in the lines below, as
        // the prop in use. Together they make up a player in the middle of skating.
        props->props[0].behaviour = HumanoidBehaiviour::SkateBoard;
        props->props[0].propObject = board;
        props->props[0].mainModel = player->rootModel;
        props->behaviour = HumanoidBehaiviour::SkateBoard;
        props->propObject = board;
        props->mainModel = player->rootModel;
        props->isSkating = true;
        props->IsIk = true;

        player->ReplaceOnRagdoll(canWakeUp, false);

        EXPECT_EQ(props->isSkating, !canWakeUp) << canWakeUp;
        EXPECT_EQ(props->IsIk, !canWakeUp) << canWakeUp;
        EXPECT_EQ(board->activeSelf(), !canWakeUp) << canWakeUp;
        // Clears the shared ragdoll, so the second round's new player does not take over the one
        // the first player is still lying in.
        pm->PlayerRagdoll = nullptr;
    }
}

TEST_F(HumanTest, ABodyDrownsOnceTheWaterClosesOverItsHead) {
    GameObject* water = GameObject::Create("Water");
    water->set_layer(4);
    // The box is 10 high and centred at -5, so the water's surface is at y = 0.
    water->transform()->set_position(Vector3(0, -5, 0));
    auto* box = water->AddComponent<platform::BoxCollider>();
    box->set_size(Vector3(40, 10, 40));
    box->set_isTrigger(true);
    // The feet are at -3 and the capsule's top at -3 + 1.8 = -1.2, so the head is well under the
    // surface.
    Human* h = Body(Vector3(0, -3.0f, 0));
    auto* sensor = h->gameObject()->AddComponent<CharacterWaterSensor>();
    sensor->Init(h);
    Run(1.0f);
    EXPECT_TRUE(h->IsInWater);
    // Ten a second for every step's length, four checks a second.
    EXPECT_LT(h->Health.Current, h->Health.Max - 0.5f);
    // With a step of 0.02 s one check costs 10 * 0.02 = 0.2, and four checks in the second make
    // about 0.8. The bounds of 0.5 and 1.0 leave room for one check more or less near the edges.
    EXPECT_GT(h->Health.Current, h->Health.Max - 1.0f);
    EXPECT_EQ(h->LastDamageType, DamageType::Water);
    // Raised to swim at the surface: the head is out and drowning stops.
    const float before = h->Health.Current;
    // The capsule now reaches from -1.0 to 0.8, so its top is above the water while the feet are
    // still in it.
    h->transform()->set_position(Vector3(0, -1.0f, 0));
    Run(1.0f);
    EXPECT_EQ(h->Health.Current, before);
}

struct StepCase {
    float input;
    bool plays;
};
class FootstepTable : public HumanTest, public ::testing::WithParamInterface<StepCase> {};

// Between the inputs 0.15 and 0.25 the step changes from silent to heard. The result is read
// straight after the call, with no frame between, so the clip of 4800 samples at 48000 Hz, 0.1 s
// long, cannot have ended.
TEST_P(FootstepTable, SmallInputsAreQuarteredBeforeTheFootstepThreshold) {
    const StepCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    auto clip = platform::AudioClip::Create("step", 4800, 1, 48000);
    clip->SetData(std::vector<float>(4800, 0.2f), 0);
    h->footsteps = {clip};
    // Gives the surface sensor a few steps to find the ground; the assertion after it makes sure
    // that a silent case is silent because of its input.
    Run(0.06f);
    ASSERT_TRUE(h->surfaceSensor()->AboveGround());
    h->Footsteps(c.input, 0.0f);
    EXPECT_EQ(h->audioSource->isPlaying(), c.plays);
}
INSTANTIATE_TEST_SUITE_P(Inputs, FootstepTable,
                         ::testing::Values(StepCase{0.25f, true}, StepCase{0.15f, false}, StepCase{0.4f, true},
                                           StepCase{0.0f, false}));

namespace {
// Records who was blamed instead of reacting. The base version is not called, so the NPC does
// nothing else on an alarm.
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
    // The distances from the victim are about 10.05 and 25.02, on either side of the 20 units. The
    // player stands 3 units away from the victim, which leaves both on the same sides.
    AlarmedNpc* near = npcAt(Vector3(10, 1, 0));
    AlarmedNpc* far = npcAt(Vector3(25, 1, 0));
    Run(0.1f);
    victim->OnHit(DamageType::MeleeHit, nullptr, 5.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_TRUE(near->alarms.empty());  // nobody to blame
    victim->OnHit(DamageType::MeleeHit, player, 5.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    // One blamed hit gives exactly one alarm. The assertion must stop the test on an empty list,
    // since front() needs an element.
    ASSERT_EQ(near->alarms.size(), 1u);
    EXPECT_EQ(near->alarms.front(), player);
    EXPECT_TRUE(far->alarms.empty());
}

// Lying on the back (hips facing up) or face down picks the matching get-up; the animation then
// plays in the ragdoll while it blends, and the body stands once it has played.
struct GetUpCase {
    // -90 turns the hips' forward direction up, so the body lies on its back; 90 turns it down
    // onto the chest.
    float pitch;  // the lying root's turn about the side axis
    const char* state;
    const char* other;
};
class GetUpTable : public HumanTest, public ::testing::WithParamInterface<GetUpCase> {};

TEST_P(GetUpTable, TheLyingSideChoosesTheGetUpAndTheBodyStandsAfterIt) {
    const GetUpCase c = GetParam();
    Human* h = Body(Vector3(0, 0, 0));
    Run(0.1f);
    h->ReplaceOnRagdoll(true, false);
    GameObject* ragdoll = h->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    auto* wake = ragdoll->GetComponentInChildren<RagdollWakeUper>();
    ASSERT_NE(wake, nullptr);
    platform::Animator* anim = wake->Anim();
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->enabled());  // off while the bodies lie free
    ASSERT_NE(anim->runtimeAnimatorController(), nullptr);
    // No frame is played between this turn and the wake-up call, so physics cannot change the
    // lying side before it is read.
    ragdoll->transform()->set_rotation(platform::Quaternion::Euler(c.pitch, 0, 0));
    Transform* hips = h->GetRagdollHips();
    ASSERT_NE(hips, nullptr);
    // Wrapped in a std::string to compare the text; two plain char pointers would compare
    // addresses.
    const bool faceUp = std::string(c.state) == "GetUpFromBack";
    ASSERT_EQ(hips->forward().y > 0.0f, faceUp) << "lying pose of the case";

    // Starts the get-up directly rather than waiting for the bodies to calm, so the times below
    // count from a known moment.
    wake->SetRagdollWakeUpStatus(true);
    EXPECT_EQ(wake->CurrentState, RagdollState::BlendToAnim);
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(anim->GetBool(c.state));
    EXPECT_FALSE(anim->GetBool(c.other));
    // The bool only asks for the transition; the animator needs an update to enter the state.
    Frame();
    EXPECT_TRUE(anim->GetCurrentStateSnapshot(0).IsName(c.state));
    // The blend ends after 0.55 s: the bools are cleared and the get-up plays on.
    Run(0.6f);
    EXPECT_EQ(wake->CurrentState, RagdollState::Animated);
    EXPECT_FALSE(anim->GetBool(c.state));
    EXPECT_TRUE(anim->GetCurrentStateSnapshot(0).IsName(c.state));
    EXPECT_TRUE(Down(h));
    // The body is still down when the blend ends and returns only after the 2 s clip, which these
    // 2.2 s cover.
    Run(2.2f);
    EXPECT_FALSE(Down(h));
    EXPECT_TRUE(h->gameObject()->activeSelf());
    EXPECT_EQ(anim->runtimeAnimatorController(), nullptr);  // the ragdoll gives its get-up back
    // Standing upright where it lay.
    EXPECT_NEAR(Vector3::Angle(h->transform()->up(), Vector3::up()), 0.0f, 0.5f);
    EXPECT_NEAR(h->transform()->position().y, 0.0f, 0.05f);
}
INSTANTIATE_TEST_SUITE_P(Sides, GetUpTable,
                         ::testing::Values(GetUpCase{-90.0f, "GetUpFromBack", "GetUpFromChest"},
                                           GetUpCase{90.0f, "GetUpFromChest", "GetUpFromBack"}));

TEST_F(HumanTest, AHitDuringTheGetUpAnimationKnocksTheBodyBackDownUntilTheBodiesCalmAgain) {
    Human* h = Body(Vector3(0, 0, 0));
    Run(0.1f);
    h->ReplaceOnRagdoll(true, false);
    auto* wake = h->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>();
    wake->SetRagdollWakeUpStatus(true);
    Run(0.7f);
    ASSERT_EQ(wake->CurrentState, RagdollState::Animated);
    // The hit is played by withdrawing the wake-up status in mid-animation. The animator has to go
    // off and the bodies have to be freed together, or the animation would keep holding the limbs.
    wake->SetRagdollWakeUpStatus(false);
    EXPECT_EQ(wake->CurrentState, RagdollState::Ragdolled);
    EXPECT_FALSE(wake->Anim()->enabled());
    std::vector<Rigidbody*> bodies;
    h->CurrentRagdoll()->GetComponentsInChildren<Rigidbody>(bodies, true);
    for (Rigidbody* b : bodies) EXPECT_FALSE(b->isKinematic());  // free to fall again
    // Left alone, the get-up would have put the body back on its feet within this time: 0.7 s have
    // passed already and 2.5 s follow, against a blend of 0.55 s and a clip of 2 s.
    Run(2.5f);
    EXPECT_TRUE(Down(h));  // the put-back was cancelled
}

// The player who cannot get up (bodies never calm) starts to struggle after 10 s: periodic damage,
// cars on top pushed off; an NPC body just keeps lying.
TEST_F(HumanTest, OnlyThePlayerStrugglesWhenItCannotGetUpForTenSeconds) {
    // Names the layer the car is put on below, so that a lookup of "BigDynamic" by name finds it.
    platform::LayerNames::SetName(12, "BigDynamic");
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    Player* player = Body<Player>(Vector3(0, 0, 0));
    pm->Player = player;
    Human* npc = Body(Vector3(30, 0, 0));
    player->Health.Setup(100.0f, 100.0f);
    npc->Health.Setup(100.0f, 100.0f);
    Run(0.1f);
    player->ReplaceOnRagdoll(true, false);
    npc->ReplaceOnRagdoll(true, false);
    // The cast gives both list entries the type Human*; a braced list of a Player* and a Human*
    // has no single type to deduce.
    for (Human* who : {static_cast<Human*>(player), npc}) {
        auto* status = who->CurrentRagdoll()->GetComponentInChildren<RagdollStatus>();
        // A speed is never below zero, so no body can fall under this limit and the ragdoll does
        // not count as calm.
        status->canNotWakeUpSpeed = -1.0f;  // never calm
        // The straightened limbs knock the ground, which hurts too; this counts the struggle alone.
        for (const auto& r : status->DamageRecievers()) r->RdStatus = nullptr;
    }
    GameObject* car = GameObject::Create("Car");
    car->set_layer(12);
    // The car's underside starts 1.5 - 0.5 = 1.0 above the hips. With gravity off it hangs there,
    // so any speed it gains comes from a push.
    car->transform()->set_position(player->GetRagdollHips()->position() + Vector3(0, 1.5f, 0));
    car->AddComponent<platform::BoxCollider>()->set_size(Vector3(2, 1, 4));
    auto* carBody = car->AddComponent<Rigidbody>();
    carBody->set_mass(300.0f);
    carBody->set_useGravity(false);
    // Ends half a second before the 10 s are up: no damage yet, and the car has not moved.
    Run(9.5f);
    EXPECT_FLOAT_EQ(player->Health.Current, 100.0f);
    EXPECT_LT(carBody->velocity().magnitude(), 0.01f);
    // Brings the time on the ground to 13.5 s, 3.5 s into the struggle. The checks below accept a
    // loss of 30, 40 or 50, in whole tens, so the exact moment of each blow may shift a little.
    Run(4.0f);
    EXPECT_TRUE(Down(player));
    EXPECT_LE(player->Health.Current, 70.0f);
    EXPECT_GE(player->Health.Current, 50.0f);
    EXPECT_EQ(static_cast<int>(player->Health.Current) % 10, 0);
    EXPECT_GT(carBody->velocity().y, 0.5f);  // thrown off, away from the body
    EXPECT_FLOAT_EQ(npc->Health.Current, 100.0f);
    EXPECT_TRUE(Down(npc));
}

// A final ragdolling takes the death ragdoll of the last damage type from the death manager's
// table; a knock-down, a type without an entry and a body already lying do not.
struct DeathRagdollCase {
    // The first four fields set up the ragdolling and the last one is the expected result.
    bool player;
    bool canWakeUp;
    DamageType damage;
    bool lyingAlready;
    bool burnt;  // the explosion's death ragdoll is used
};
class DeathRagdollTable : public HumanTest, public ::testing::WithParamInterface<DeathRagdollCase> {};

TEST_P(DeathRagdollTable, TheDeathRagdollFollowsTheLastDamageType) {
    const DeathRagdollCase c = GetParam();
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    auto* die = GameObject::Create("DieManager")->AddComponent<PlayerDieManager>();
    std::string problem;
    GameObject* burnt = HumanoidRagdoll::MakeTemplate(kRig, "BurntRagdoll", &problem);
    ASSERT_NE(burnt, nullptr) << problem;
    // Only explosions have an entry, so the bullet rows show what happens when the table has none:
    // the usual ragdoll is used.
    die->RagdolChangers = {{DamageType::Explosion, burnt}};
    Human* h = c.player ? Body<Player>(Vector3(0, 0, 0)) : Body(Vector3(0, 0, 0));
    if (c.player) pm->Player = static_cast<Player*>(h);
    Run(0.1f);
    // Lays the body down before the damage type is set, so it already has its ordinary ragdoll
    // when the final call comes.
    if (c.lyingAlready) h->ReplaceOnRagdoll(true, false);
    GameObject* before = h->CurrentRagdoll();
    // Set by hand rather than through a hit, so that no damage or death starts a ragdolling of its
    // own before the call below.
    h->LastDamageType = c.damage;
    h->ReplaceOnRagdoll(c.canWakeUp, false);
    GameObject* ragdoll = h->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    // The pool knows which template a copy in use was made from, which tells the burnt ragdoll
    // from the ordinary one.
    EXPECT_EQ(pool->PrefabOf(ragdoll) == burnt, c.burnt);
    if (c.lyingAlready) {
        EXPECT_EQ(ragdoll, before);
    }
    EXPECT_EQ(h->specificRagdoll() == burnt, c.burnt);
    // Cleared back to where it came from: a pooled copy is no longer in use.
    h->ClearCurrentRagdoll();
    EXPECT_FALSE(ragdoll->activeInHierarchy());
    // Holds for every row: once cleared, the pool no longer links the ragdoll to a template. The
    // object itself still exists, so the pointer may be used.
    EXPECT_EQ(pool->PrefabOf(ragdoll), nullptr);
    EXPECT_EQ(h->specificRagdoll(), nullptr);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, DeathRagdollTable,
    ::testing::Values(DeathRagdollCase{false, false, DamageType::Explosion, false, true},
                      DeathRagdollCase{true, false, DamageType::Explosion, false, true},
                      DeathRagdollCase{false, true, DamageType::Explosion, false, false},
                      DeathRagdollCase{true, true, DamageType::Explosion, false, false},
                      DeathRagdollCase{false, false, DamageType::Bullet, false, false},
                      DeathRagdollCase{true, false, DamageType::Bullet, false, false},
                      DeathRagdollCase{true, false, DamageType::Explosion, true, false},
                      DeathRagdollCase{false, false, DamageType::Explosion, true, false}));

// A dying humanoid leaves money behind it, and ahead of it a health pack when the player is hurt
// to 50 or less; inside its pool's hierarchy, or as the player, it drops nothing.
struct DropCase {
    // The first four fields describe the scene; the last three are the numbers of pickups expected
    // on the ground.
    float playerHealth;
    bool insidePool;
    bool player;
    bool ranged;  // the body carries a ranged weapon
    int money;
    int packs;
    int bullets;
};
class DropTable : public HumanTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, ADyingBodyDropsByThePlayersHealth) {
    const DropCase c = GetParam();
    using namespace Game::PickUps;
    auto* money = GameObject::CreateTemplate("Money")->AddComponent<MoneyPickup>();
    auto* ammo = GameObject::CreateTemplate("Ammo9")->AddComponent<BulletsPickup>();
    ammo->BulletType = AmmoTypes::mm9;
    std::vector<platform::Ref<PickUp>> list{money, ammo};
    // Each pack size gets a template, so whichever size the drop chooses is there to be copied.
    for (HealthPackType size : {HealthPackType::Small, HealthPackType::Medium, HealthPackType::Large}) {
        auto* pack = GameObject::CreateTemplate("Pack")->AddComponent<HealthPickup>();
        pack->healthPackType = size;
        list.emplace_back(pack);
    }
    GameObject* managerObject = GameObject::Create("PickUps");
    // The manager's object is kept inactive until its list is filled, so its start-up code runs
    // with the templates already in place.
    managerObject->SetActive(false);
    managerObject->AddComponent<PickUpManager>()->Pickups = list;
    managerObject->SetActive(true);
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    Player* player = Body<Player>(Vector3(20, 0, 0));
    pm->Player = player;
    player->Health.Setup(c.playerHealth, 100.0f);
    Human* h = c.player ? player : Body(Vector3(0, 0, 0));
    // Passing true keeps the world position, so only the parent changes.
    if (c.insidePool) h->transform()->SetParent(pool->transform(), true);
    if (c.ranged) {
        auto* wc = h->gameObject()->AddComponent<WeaponController>();
        GameObject* fists = GameObject::Create("Fists");
        fists->transform()->SetParent(h->transform(), false);
        // Any weapon of the melee archetype stands for the fists here.
        auto* melee = fists->AddComponent<RangedWeapon>();
        melee->Archetype = WeaponArchetype::Melee;
        GameObject* gun = GameObject::Create("Pistol");
        gun->transform()->SetParent(h->transform(), false);
        auto* pistol = gun->AddComponent<RangedWeapon>();
        pistol->AmmoType = AmmoTypes::mm9;
        pistol->set_AmmoInCartridgeCount(5);
        wc->AddWeaponInList(melee);
        wc->AddWeaponInList(pistol);
        ASSERT_TRUE(wc->ActivateWeaponByType(WeaponArchetype::Ranged));
        // The weapon controller was added after Body had already initialized the body, so it is
        // initialized again; the next line makes sure that it now reports the ranged weapon.
        h->Initialization(false);
        ASSERT_EQ(h->GetWeaponType(), WeaponArchetype::Ranged);
    }
    // Taken before the fatal hit, since the death switches the body over to its ragdoll. For a
    // body at the origin facing +z, money is expected at z = -1 and a pack or bullets at z = 1.
    const Vector3 at = h->transform()->position(), forward = h->transform()->forward();
    Run(0.1f);
    h->OnHit(DamageType::Bullet, nullptr, 1000.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    ASSERT_TRUE(h->Dead);

    // Finds the placed copies only. The templates made above are not among them, or the rows that
    // expect no money would count one.
    const std::vector<PickUp*> placed = platform::FindObjectsOfType<PickUp>();
    int moneyCount = 0, packCount = 0, bulletCount = 0;
    for (PickUp* p : placed) {
        if (auto* b = dynamic_cast<BulletsPickup*>(p)) {
            ++bulletCount;
            EXPECT_EQ(b->BulletType, AmmoTypes::mm9);
            EXPECT_EQ(p->transform()->position(), at + forward);
        } else if (dynamic_cast<MoneyPickup*>(p)) {
            ++moneyCount;
            EXPECT_EQ(p->transform()->position(), at - forward);
        } else if (dynamic_cast<HealthPickup*>(p)) {
            ++packCount;
            EXPECT_EQ(p->transform()->position(), at + forward);
        }
    }
    EXPECT_EQ(moneyCount, c.money);
    EXPECT_EQ(packCount, c.packs);
    EXPECT_EQ(bulletCount, c.bullets);
}
// 50 is still hurt enough for a pack and 51 is not. With a ranged weapon the place ahead holds one
// thing: the pack at 50, bullets for that weapon at 51. The last two rows have health 10, low
// enough for a pack, and still drop nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DropTable,
                         ::testing::Values(DropCase{50.0f, false, false, false, 1, 1, 0}, DropCase{51.0f, false, false, false, 1, 0, 0},
                                           DropCase{50.0f, false, false, true, 1, 1, 0}, DropCase{51.0f, false, false, true, 1, 0, 1},
                                           DropCase{10.0f, true, false, false, 0, 0, 0}, DropCase{10.0f, false, true, false, 0, 0, 0}));

// The manager has no templates at all, so the money drop fails with an error in the log, and the
// death has to go on past it.
TEST_F(HumanTest, AMissingMoneyTemplateCostsOnlyTheDrop) {
    GameObject::Create("PickUps")->AddComponent<PickUpManager>();
    Human* h = Body(Vector3(0, 0, 0));
    Run(0.1f);
    h->OnHit(DamageType::Bullet, nullptr, 1000.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Pickup Money not assigned!"));
    // The rest of the death still ran: laid down for good.
    ASSERT_NE(h->CurrentRagdoll(), nullptr);
    // No wake-up component on the ragdoll means that the body was laid down without a way to stand
    // up, as a death requires.
    EXPECT_EQ(h->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>(), nullptr);
}
