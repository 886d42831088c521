// The super kick on a generated player body, with its trigger volume ahead, in a small scene.
#include <string>
#include <vector>

#include "camera/DesktopControls.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonInput.h"
#include "economy/WeaponNameList.h"
#include "foundation/PoolManager.h"
#include "foundation/PseudoDynamicObject.h"
#include "npc/HumanoidRagdoll.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollStatus.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "player/Human.h"
#include "player/SuperKick.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/Transformer.h"

using namespace motor_scene;
using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

// Puts a player, its kick volume and a button into the scene. Tests either press the key, which
// starts the animation delay, or call Kick() to get the hit at once.
class KickTest : public player_test::PlayerTest {
protected:
    Body b;
    SuperKick* kick = nullptr;
    Player* player = nullptr;
    // Shown and hidden by the kick, which gets it in SetUp.
    GameObject* button = nullptr;

    void SetUp() override {
        PlayerTest::SetUp();
        // Key state is shared between tests, so a key left down by an earlier one must not count
        // as pressed here.
        InputEvents::Reset();
        // The desktop keys reach the virtual buttons as in the game.
        GameObject* input = GameObject::Create("CameraInput");
        input->AddComponent<ThirdPersonInput>();
        input->AddComponent<InputManager>();
        Ground();
        std::string problem;
        b = MakeBody(Vector3(0, 0, 0), true, &problem);
        // Stops the set-up with the builder's own message, since the lines after this use the
        // body.
        ASSERT_NE(b.go, nullptr) << problem;
        player = b.go->GetComponent<Player>();
        // Full stamina, enough for two kicks at the 50 each one costs.
        player->stats.stamina.Setup(100.0f, 100.0f);
        // The volume ahead of the player, clear of the ground.
        GameObject* volume = GameObject::Create("SuperKick");
        volume->set_layer(kBodyLayer);
        volume->transform()->SetParent(b.go->transform(), false);
        volume->transform()->set_localPosition(Vector3(0, 1.2f, 1.5f));
        auto* box = volume->AddComponent<platform::BoxCollider>();
        // With the middle at height 1.2 and 1.5 ahead, the box reaches from 0.5 to 1.9 up and from
        // 0.5 to 2.5 forward. A prop at 1.5 is in it, one at 8 is not.
        box->set_size(Vector3(1.5f, 1.4f, 2.0f));
        box->set_isTrigger(true);
        kick = volume->AddComponent<SuperKick>();
        button = GameObject::Create("KickButton");
        // Starts hidden, so a visible button later means that the kick has shown it.
        button->SetActive(false);
        kick->SuperKickButton = button;
        // Static, so it outlives the component and would carry over from the test before.
        SuperKick::isInKickState = false;
        Run(0.5f);
    }
    // A loose prop whose middle is `ahead` units in front of the player.
    PseudoDynamicObject* Prop(float ahead, int mass = 100) {
        GameObject* g = GameObject::Create("Crate");
        g->transform()->set_position(Vector3(0, 1.0f, ahead));
        g->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.8f, 0.8f, 0.8f));
        // The prop gets no rigidbody here. It counts as not dynamic until a hit makes it loose,
        // which is how the tests tell whether the hit has landed.
        auto* prop = g->AddComponent<PseudoDynamicObject>();
        prop->BodyMass = mass;
        return prop;
    }
    void PressKick() {
        InputEvents::KeyDown(KeyCode::G);
        // One frame between down and up, so the press is seen by the game before the key is
        // released.
        Frame();
        InputEvents::KeyUp(KeyCode::G);
    }
};

TEST_F(KickTest, AKickPushesALoosePropByTheKickForceAfterTheAnimationDelay) {
    PseudoDynamicObject* prop = Prop(1.5f);
    Run(0.1f);
    // The trigger volume has picked the target before any key is pressed.
    ASSERT_EQ(kick->lastTarget.get(), prop->gameObject());
    EXPECT_TRUE(kick->KickConditions());
    EXPECT_TRUE(button->activeSelf());
    PressKick();
    EXPECT_TRUE(SuperKick::isInKickState);
    // The 50 is taken at the press, before the hit lands.
    EXPECT_FLOAT_EQ(player->stats.stamina.Current, 50.0f);
    EXPECT_FALSE(prop->IsDynamic());
    Run(0.4f);
    EXPECT_FALSE(prop->IsDynamic()) << "the hit waits for the animation";
    // Catch the first step after the hit: the push is one step of force at the kicker's height.
    platform::Rigidbody* body = nullptr;
    // Ends at the first frame on which the prop has a body, so the speed measured after it is that
    // of a single push.
    for (int i = 0; i < 10 && !body; ++i) {
        Frame();
        body = prop->OwnRigidbody();
    }
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(SuperKick::isInKickState);
    Frame();
    // Mass drops out: forward 700 and up 250 per unit of mass, times the prop multiplier, for one step.
    const float step = platform::Time::fixedDeltaTime();
    const float m = kick->multipliers.PDO;
    const Vector3 v = body->velocity();
    // With a step of 0.02 s this is 14 times the multiplier. The 15 percent leaves room for what
    // else acts on the prop in that frame.
    EXPECT_NEAR(v.z, 700.0f * m * step, 0.15f * 700.0f * m * step);
    EXPECT_GT(v.y, 0.0f);
    EXPECT_NEAR(v.x, 0.0f, 1.0f);
    // The push does not go through the middle of the prop, so it also makes it turn.
    EXPECT_GT(body->angularVelocity().magnitude(), 0.0f);
}

TEST_F(KickTest, HeavyAndLightBodiesGetTheSameChangeOfSpeed) {
    std::vector<float> speeds;
    for (float mass : {100.0f, 1000.0f}) {
        GameObject* g = GameObject::Create("Body");
        g->transform()->set_position(Vector3(0, 1.0f, 1.5f));
        g->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.8f, 0.8f, 0.8f));
        auto* rb = g->AddComponent<platform::Rigidbody>();
        rb->set_mass(mass);
        rb->set_useGravity(false);
        // The body was just placed through its transform, so physics has to be told the new
        // position before the push.
        platform::Physics::SyncTransforms();
        kick->Push(rb, 1.0f);
        Frame();
        speeds.push_back(rb->velocity().z);
        // Removed at once, so the second body does not start inside the first one at the same
        // place.
        platform::Object::DestroyImmediate(g);
    }
    ASSERT_GT(speeds[0], 1.0f);
    EXPECT_NEAR(speeds[1], speeds[0], 0.02f * speeds[0]);
    // With the flag set, the force is scaled by the mass and the mass cancels out. Without it the
    // plain force meets 1000 units of mass, so the speed is a thousandth of the first one.
    kick->IgnoreMass = false;
    GameObject* g = GameObject::Create("Heavy");
    // High above the scene, so nothing touches the body while the tiny speed is measured.
    g->transform()->set_position(Vector3(0, 20, 0));
    auto* rb = g->AddComponent<platform::Rigidbody>();
    rb->set_mass(1000.0f);
    rb->set_useGravity(false);
    kick->Push(rb, 1.0f);
    Frame();
    EXPECT_NEAR(rb->velocity().z, speeds[0] / 1000.0f, 0.05f * speeds[0] / 1000.0f) << "without the mass scale a ton barely moves";
}

TEST_F(KickTest, AVehicleIsPushedAsAWholeWithTheCarMultiplier) {
    GameObject* car = GameObject::Create("Car");
    car->transform()->set_position(Vector3(0, 1.0f, 2.0f));
    auto* rb = car->AddComponent<platform::Rigidbody>();
    rb->set_mass(1000.0f);
    rb->set_useGravity(false);
    car->AddComponent<DrivableVehicle>();
    GameObject* panel = GameObject::Create("Door");
    panel->transform()->SetParent(car->transform(), false);
    // The collider sits on a child without a rigidbody. The volume therefore reports the door as
    // the target, while the push has to end up on the car's body.
    panel->AddComponent<platform::BoxCollider>()->set_size(Vector3(1, 1, 1));
    Run(0.1f);
    ASSERT_EQ(kick->lastTarget.get(), panel);
    kick->Kick();
    EXPECT_FLOAT_EQ(kick->currentMultipler, kick->multipliers.car);
    Frame();
    // One step of 700 times the car multiplier, with the mass of 1000 dropped out.
    EXPECT_NEAR(rb->velocity().z, 700.0f * kick->multipliers.car * platform::Time::fixedDeltaTime(), 1.0f);
}

TEST_F(KickTest, StaminaDistanceAndTheCooldownGateTheKick) {
    Prop(1.5f);
    Run(0.1f);
    // One below the 50 a kick costs, with a target in reach, so stamina is the only thing that
    // refuses.
    player->stats.stamina.Set(49.0f);
    Frame();
    EXPECT_FALSE(kick->KickConditions());
    EXPECT_FALSE(button->activeSelf());
    PressKick();
    EXPECT_FALSE(SuperKick::isInKickState);
    EXPECT_FLOAT_EQ(player->stats.stamina.Current, 49.0f);

    player->stats.stamina.Set(100.0f);
    Frame();
    EXPECT_TRUE(button->activeSelf());
    PressKick();
    EXPECT_TRUE(SuperKick::isInKickState);
    // Lets the first kick land and its state end, while the cooldown is still running.
    Run(1.0f);
    // A fresh target inside the three seconds: held, but the press does nothing.
    PseudoDynamicObject* second = Prop(1.5f);
    Run(0.1f);
    ASSERT_EQ(kick->lastTarget.get(), second->gameObject());
    EXPECT_FALSE(kick->KickConditions());
    EXPECT_FALSE(button->activeSelf());
    PressKick();
    EXPECT_FALSE(SuperKick::isInKickState);
    // The 50 left is enough for a kick, as the check after the wait shows, so it is the cooldown
    // that refused this press.
    EXPECT_FLOAT_EQ(player->stats.stamina.Current, 50.0f);
    // Together with the 1.1 seconds above this passes the three seconds of the cooldown.
    Run(2.0f);
    EXPECT_TRUE(kick->KickConditions()) << "the cooldown has run out";
    EXPECT_TRUE(button->activeSelf());
}

TEST_F(KickTest, ABodyPutAwayInASeatTakesTheButtonWithIt) {
    Prop(1.5f);
    Run(0.1f);
    ASSERT_TRUE(button->activeSelf());
    // A tank or a mech hides its driver's whole body while he sits in it.
    b.go->SetActive(false);
    // The button is not a child of the body, so hiding the body does not hide it. The kick has to
    // do that when it goes inactive.
    Frame();
    EXPECT_FALSE(button->activeSelf());
    b.go->SetActive(true);
    // Time for the volume to pick up the prop again after the body is back.
    Run(0.1f);
    EXPECT_TRUE(button->activeSelf()) << "on foot again";
}

TEST_F(KickTest, ARobotInTheMiddleOfATransformationDoesNotKick) {
    Prop(1.5f);
    Run(0.1f);
    ASSERT_TRUE(kick->KickConditions());
    auto* robot = b.go->AddComponent<Transformer>();
    // The conditions are asked right after each change with no frame between, so they must read
    // the flag directly and not a stored copy.
    robot->transformating = true;
    EXPECT_FALSE(kick->KickConditions());
    robot->transformating = false;
    EXPECT_TRUE(kick->KickConditions());
}

TEST_F(KickTest, ATargetThatLeavesIsDroppedAndTheLateHitOnlyEndsTheKickState) {
    PseudoDynamicObject* prop = Prop(1.5f);
    Run(0.1f);
    ASSERT_TRUE(kick->isAbleToKick);
    PressKick();
    ASSERT_TRUE(SuperKick::isInKickState);
    // Moved out of the volume during the delay, after the stamina is spent and before the hit.
    prop->transform()->set_position(Vector3(0, 1.0f, 8.0f));
    Run(0.1f);
    EXPECT_FALSE(kick->isAbleToKick);
    EXPECT_EQ(kick->lastTarget.get(), nullptr);
    // Past the delay: the hit comes, finds no target, and has only the kick state left to end.
    Run(0.5f);
    EXPECT_FALSE(SuperKick::isInKickState);
    EXPECT_FALSE(prop->IsDynamic());
}

TEST_F(KickTest, AKickCutShortByDisablingTheComponentEndsTheKickState) {
    PseudoDynamicObject* prop = Prop(1.5f);
    Run(0.1f);
    PressKick();
    ASSERT_TRUE(SuperKick::isInKickState);
    // Disabling must end the state in the same call. The flag is static, and with the pending hit
    // gone nothing else here would clear it.
    kick->set_enabled(false);
    EXPECT_FALSE(SuperKick::isInKickState);
    Run(1.0f);
    EXPECT_FALSE(prop->IsDynamic()) << "no hit from a disabled kick";
    EXPECT_FALSE(SuperKick::isInKickState);
}

// People: a kinematic capsule with the rig's model, a ragdoll template and a wake-up template.
class KickPeopleTest : public KickTest {
protected:
    // Shared by the people of a test: each one gets the same ragdoll and wake-up templates for its
    // fall.
    GameObject* ragdollTemplate = nullptr;
    RagdollWakeUper* wakeUper = nullptr;
    // The base set-up comes first, and the pools and factions exist before any person is made.
    void SetUp() override {
        KickTest::SetUp();
        GameObject::Create("Pools")->AddComponent<PoolManager>();
        MakeFactions();
        std::string problem;
        ragdollTemplate = HumanoidRagdoll::MakeTemplate("Animation/Rigs/Humanoid.rig.json", "Ragdoll", &problem);
        ASSERT_NE(ragdollTemplate, nullptr) << problem;
        GameObject* wakeTemplate = GameObject::CreateTemplate("WakeUp");
        wakeTemplate->AddComponent<RagdollStatus>();
        wakeUper = wakeTemplate->AddComponent<RagdollWakeUper>();
    }
    Human* Person(float health) {
        GameObject* go = GameObject::Create("Person");
        // 1.6 ahead is inside the kick volume, which ends at 2.5.
        go->transform()->set_position(Vector3(0, 0.3f, 1.6f));
        go->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
        auto* capsule = go->AddComponent<platform::CapsuleCollider>();
        capsule->set_center(Vector3(0, 0.9f, 0));
        capsule->set_height(1.8f);
        capsule->set_radius(0.3f);
        std::string problem;
        GameObject* model = platform::AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "Model", &problem);
        EXPECT_NE(model, nullptr) << problem;
        model->transform()->SetParent(go->transform(), false);
        auto* person = go->AddComponent<Human>();
        person->rootModel = model;
        person->Ragdoll = ragdollTemplate;
        person->RagdollWakeUper = wakeUper;
        // Runs once the model and both templates are assigned. The health is set after it, so the
        // test's numbers are the ones that stand.
        person->Initialization(true);
        person->Health.Setup(health, 200.0f);
        return person;
    }
    // Knocks a person down by a kick and hands back its ragdoll.
    GameObject* KickedDown(Human* person) {
        Run(0.1f);
        EXPECT_EQ(kick->lastTarget.get(), person->gameObject());
        // Called directly, so the person falls now and the caller gets the ragdoll without waiting
        // for the animation. The result is null when no ragdoll was made, which callers check.
        kick->Kick();
        return person->CurrentRagdoll();
    }
};

TEST_F(KickPeopleTest, APersonIsKnockedIntoARagdollThatGetsUpOnlyWhenTheKickDidNotKill) {
    struct Case {
        float health;
        bool killed;
    };
    // The kick's damage lies between the two: 80 health does not survive it and 150 does.
    for (const Case& k : {Case{80.0f, true}, Case{150.0f, false}}) {
        Human* person = Person(k.health);
        GameObject* ragdoll = KickedDown(person);
        ASSERT_NE(ragdoll, nullptr) << k.health;
        // The person's own object is hidden while the ragdoll takes its place.
        EXPECT_FALSE(person->gameObject()->activeSelf()) << k.health;
        EXPECT_EQ(person->KilledByAbillity == Game::Shop::WeaponNameList::SuperKick, k.killed) << k.health;
        // The wake-up part is present only on the ragdoll of a survivor, so a killed person stays
        // down.
        EXPECT_EQ(ragdoll->GetComponentInChildren<RagdollWakeUper>() != nullptr, !k.killed) << k.health;
        EXPECT_FLOAT_EQ(kick->currentMultipler, kick->multipliers.human);
        EXPECT_FALSE(SuperKick::isInKickState);
        Frame();
        // The ragdoll flies the way the player faces.
        auto* first = ragdoll->GetComponentInChildren<platform::Rigidbody>();
        ASSERT_NE(first, nullptr);
        EXPECT_GT(first->velocity().z, 10.0f) << k.health;
        // Out of the way for the next case.
        kick->lastTarget = nullptr;
        kick->isAbleToKick = false;
        ragdoll->SetActive(false);
    }
}

TEST_F(KickPeopleTest, ALyingRagdollHitThroughABoneIsKeptDownAndKilledWithoutAPush) {
    Human* person = Person(150.0f);
    GameObject* ragdoll = KickedDown(person);
    ASSERT_NE(ragdoll, nullptr);
    auto* status = ragdoll->GetComponentInChildren<RagdollStatus>();
    ASSERT_NE(status, nullptr);
    Run(1.0f);
    platform::Transform* hips = person->GetRagdollHips();
    ASSERT_NE(hips, nullptr);
    // Gives the hips a damage receiver tied to the ragdoll's status, which marks this hit as one
    // on a person already lying down.
    auto* bone = hips->gameObject()->AddComponent<RagdollDamageReciever>();
    bone->RdStatus = status;
    auto* hipsBody = hips->GetComponent<platform::Rigidbody>();
    ASSERT_NE(hipsBody, nullptr);
    // Clears what is left of the first kick's speed.
    hipsBody->set_velocity(Vector3::zero());
    // The target is set by hand, since the first kick has moved the ragdoll and the volume need
    // not reach it any more.
    kick->lastTarget = hips->gameObject();
    // Set beforehand, so the check after the call shows that this path through Kick() ends the
    // state too.
    SuperKick::isInKickState = true;
    kick->Kick();
    EXPECT_FALSE(SuperKick::isInKickState);
    EXPECT_TRUE(status->Dead || status->Health.Current <= 0.0f);
    EXPECT_LT(hipsBody->velocity().z, 5.0f) << "no push";
}

TEST_F(KickPeopleTest, ARagdollBoneWithoutItsOwnReceiverIsFlungByTheHips) {
    Human* person = Person(150.0f);
    GameObject* ragdoll = KickedDown(person);
    ASSERT_NE(ragdoll, nullptr);
    Run(3.0f);
    platform::Transform* hips = person->GetRagdollHips();
    ASSERT_NE(hips, nullptr);
    // The first kick flung the body away: the kicker walks up behind where it lies.
    const Vector3 behind(hips->position().x, 0.0f, hips->position().z - 1.0f);
    b.go->transform()->set_position(behind);
    // Both the transform and the rigidbody are moved, so the two agree on where the kicker stands
    // when the push is worked out.
    b.rb->set_position(behind);
    // A limb below the hips: the push goes to the hips body.
    platform::Transform* limb = nullptr;
    // Takes a body whose parent is the hips. With several of them the last one wins, and any of
    // them will do for this test.
    for (auto* body : ragdoll->GetComponentsInChildren<platform::Rigidbody>())
        if (body->transform()->parent() == hips) limb = body->transform();
    ASSERT_NE(limb, nullptr);
    auto* hipsBody = hips->GetComponent<platform::Rigidbody>();
    // From rest, so the speed read after the frame comes from this kick and not from the first
    // one.
    hipsBody->set_velocity(Vector3::zero());
    kick->lastTarget = limb->gameObject();
    kick->Kick();
    // A lying ragdoll has a multiplier of its own, apart from the one for a standing person.
    EXPECT_FLOAT_EQ(kick->currentMultipler, kick->multipliers.ragdoll);
    Frame();
    // Pushed off-centre, the lying body turns as it goes: the hips' speed, not its heading, shows the push.
    EXPECT_GT(hipsBody->velocity().magnitude(), 10.0f);
}

}  // namespace
