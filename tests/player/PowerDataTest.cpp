// The powers' switches and parts come from the body's data.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/Material.h"
#include "platform/scene/Instantiate.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Rope.h"
#include "weapons/EGA_Laser.h"
#include "weapons/FlameController.h"
#include "weapons/ThrowControllers.h"
#include "player/AnimationController.h"
#include "player/ClimbingSensors.h"
#include "player/SuperKick.h"
#include "tests/TestSupport.h"

using platform::GameObject;
using platform::SceneFile;
using platform::SceneLoad;
using Motor = Game::Character::CharacterController::AnimationController;
using Game::Character::CharacterController::ClimbingSensors;

namespace {

// Checks that the character's powers get their switches, materials, layer masks and linked parts
// from scene data. The first test reads a small scene written inline and looks for the exact
// values it put there; the second instantiates the "Player" template and checks how its parts fit
// together. Both call the motor's ComponentInitialize by hand before following its links to other
// components. From the motor the second test works outward to the rope, effect slots, sensors and
// kick volume, so a fatal assertion guards pointers and list sizes before they are used.
class PowerDataTest : public testing_support::EngineTest {};

TEST_F(PowerDataTest, TheBodysDataSwitchesThePowersOnAndGivesTheirParts) {
    // Objects are linked by number: "$id" names one and {"object": n} points to it. The sensors
    // refer to 2 and 3 before Top and Bottom appear in the text, so the reader has to resolve
    // links forward as well as back to the hero, 1. HookLayerMask 512 is 1 << 9, the single bit of
    // layer 9.
    const char* text = R"({"objects": [{"name": "hero", "$id": 1, "components": [
        {"$type": "Platform.Rigidbody", "mass": 70.0},
        {"$type": "Platform.CapsuleCollider", "radius": 0.3, "height": 1.8},
        {"$type": "Game.Character.CharacterController.AnimationController", "EnableClimbWalls": true, "UseSuperFly": true,
         "RDCollInvulOnFly": true, "SuperFlyDefaultSpeed": 12.0,
         "advancedSettings": {"climbVelocityLow": 2.0,
            "zeroFrictionMaterial": {"name": "Slide", "dynamicFriction": 0.0, "staticFriction": 0.0, "frictionCombine": "Minimum"},
            "highFrictionMaterial": {"name": "Stand", "dynamicFriction": 1.0, "staticFriction": 1.0, "frictionCombine": "Maximum"}}}],
      "children": [
        {"name": "Sensors", "components": [{"$type": "Game.Character.CharacterController.ClimbingSensors",
            "TopPoint": {"object": 2}, "BottomPoint": {"object": 3}, "playerTransform": {"object": 1}, "HookLayerMask": 512}],
         "children": [{"name": "Top", "$id": 2}, {"name": "Bottom", "$id": 3}]},
        {"name": "Kick", "components": [{"$type": "Platform.BoxCollider", "isTrigger": true},
            {"$type": "SuperKick", "staminaForKick": 40, "HorizontalPushForce": 600.0}]}]}]})";
    SceneLoad load = SceneFile::Read(text, "test");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().path << " " << load.problems.front().message;
    GameObject* hero = GameObject::Find("hero");
    ASSERT_NE(hero, nullptr);
    auto* motor = hero->GetComponent<Motor>();
    ASSERT_NE(motor, nullptr);
    EXPECT_TRUE(motor->EnableClimbWalls);
    EXPECT_TRUE(motor->UseSuperFly);
    EXPECT_TRUE(motor->RDCollInvulOnFly);
    EXPECT_FLOAT_EQ(motor->SuperFlyDefaultSpeed, 12.0f);
    EXPECT_FLOAT_EQ(motor->advancedSettings.climbVelocityLow, 2.0f);
    const auto& slide = motor->advancedSettings.zeroFrictionMaterial;
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->name(), "Slide");
    EXPECT_FLOAT_EQ(slide->dynamicFriction(), 0.0f);
    EXPECT_EQ(slide->frictionCombine(), platform::PhysicMaterialCombine::Minimum);
    ASSERT_NE(motor->advancedSettings.highFrictionMaterial, nullptr);
    EXPECT_EQ(motor->advancedSettings.highFrictionMaterial->frictionCombine(), platform::PhysicMaterialCombine::Maximum);
    // The motor finds its sensors among the children.
    motor->ComponentInitialize();
    ASSERT_NE(motor->climbingSensors.get(), nullptr);
    // The data names a whole object, yet the field ends up holding that object's transform.
    EXPECT_EQ(motor->climbingSensors->TopPoint.get(), GameObject::Find("Top")->transform());
    EXPECT_EQ(motor->climbingSensors->playerTransform.get(), hero->transform());
    EXPECT_EQ(motor->climbingSensors->HookLayerMask, 512);
    auto* kick = GameObject::Find("Kick")->GetComponent<SuperKick>();
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->staminaForKick, 40);
    EXPECT_FLOAT_EQ(kick->HorizontalPushForce, 600.0f);
}

// The hero's own body: every power is switched on and finds its parts where it looks for them.
TEST_F(PowerDataTest, ThePlayerBodyCarriesThePowersSwitchesAndParts) {
    std::vector<platform::SceneProblem> problems;
    // Layer names must be loaded before the masks below are built, because they are looked up by
    // name.
    ASSERT_TRUE(SceneFile::LoadTagsAndLayers(&problems));
    GameObject* templ = SceneFile::FindTemplate("Player", &problems);
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(problems.empty()) << problems.front().path << " " << problems.front().message;
    GameObject* hero = platform::Instantiate(templ, platform::Vector3::zero(), platform::Quaternion::identity());
    auto* motor = hero->GetComponent<Motor>();
    ASSERT_NE(motor, nullptr);
    motor->ComponentInitialize();
    EXPECT_TRUE(motor->useRope);
    EXPECT_TRUE(motor->UseRopeWhileFlying);
    EXPECT_TRUE(motor->UseSuperFly);
    EXPECT_TRUE(motor->EnableClimbWalls);
    // Turns layer names into a bit mask: names on layers 8 and 10 would give 256 | 1024 = 1280. An
    // unknown name is reported and then skipped, since shifting by a negative number is undefined.
    // The check is an EXPECT because a fatal ASSERT returns void and would not compile in a lambda
    // that returns int.
    const auto mask = [](std::initializer_list<const char*> names) {
        int m = 0;
        for (const char* n : names) {
            const int layer = platform::LayerNames::NameToLayer(n);
            EXPECT_GE(layer, 0) << n;
            if (layer >= 0) m |= 1 << layer;
        }
        return m;
    };
    const int walls = mask({"SimpleStaticObject", "ComplexStaticObject"});
    // Equality allows no extra layers here or in the drag mask. The obstacle check below asks only
    // that both wall bits are present, and the shoot-through check that no bit is shared. With
    // walls 0110, obstacles 1110 pass, while 1010 leaves 0010 and fails.
    EXPECT_EQ(motor->WallsLayerMask, walls);
    EXPECT_EQ(motor->DragLayerMask, mask({"SmallDynamic", "BigDynamic", "Character", "Ragdoll"}));
    EXPECT_EQ(motor->ObstaclesLayerMask & walls, walls) << "vaults onto the city's static blocks";
    EXPECT_EQ(motor->DoNotShootThroughThisLayerMask & (walls | motor->DragLayerMask), 0) << "a blocker never hides a target";
    ASSERT_NE(motor->advancedSettings.zeroFrictionMaterial, nullptr);
    EXPECT_FLOAT_EQ(motor->advancedSettings.zeroFrictionMaterial->dynamicFriction(), 0.0f);
    EXPECT_EQ(motor->advancedSettings.zeroFrictionMaterial->frictionCombine(), platform::PhysicMaterialCombine::Minimum);
    ASSERT_NE(motor->advancedSettings.highFrictionMaterial, nullptr);
    EXPECT_GE(motor->advancedSettings.highFrictionMaterial->staticFriction(), 1.0f);

    // The rope: its own child with a line in the "Rope" material, drawn from a hook on the body.
    ASSERT_NE(motor->rope.get(), nullptr);
    EXPECT_TRUE(motor->rope->transform()->IsChildOf(hero->transform()));
    auto* line = motor->rope->GetComponent<platform::LineRenderer>();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->sharedMaterial(), nullptr);
    EXPECT_EQ(line->sharedMaterial()->name, "Rope");
    ASSERT_NE(motor->rope->HookPlaceholder.get(), nullptr);
    EXPECT_NE(motor->rope->HookPlaceholder.get(), motor->rope->transform()) << "the rope object moves to the hook";
    // The line leaves from the right hand: the hook rides on the hand's bone once the rig is built.
    ASSERT_NE(motor->MainAnimator.get(), nullptr);
    platform::Transform* hand = motor->MainAnimator->GetBoneTransform(platform::HumanBone::RightHand);
    ASSERT_NE(hand, nullptr);
    // Parenting makes the hook follow the hand, but a child can still sit far off, so the distance
    // is checked too.
    EXPECT_TRUE(motor->rope->HookPlaceholder->IsChildOf(hand));
    EXPECT_LT(platform::Vector3::Distance(motor->rope->HookPlaceholder->position(), hand->position()), 0.2f);

    // The five powers in their slots, each created ahead of the body at chest height or above.
    const char* effects[] = {"LaserBeam", "FlameBreath", "NetThrow", "BalloonThrow", "BubbleThrow"};
    // Fatal size checks, because the loop and the checks after it index these lists directly.
    ASSERT_EQ(motor->Effects.size(), 5u);
    ASSERT_EQ(motor->SpawnPoints.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(effects[i]);
        ASSERT_NE(motor->Effects[i].get(), nullptr);
        EXPECT_EQ(motor->Effects[i]->name(), effects[i]);
        ASSERT_NE(motor->SpawnPoints[i].get(), nullptr);
        const platform::Vector3 at = motor->SpawnPoints[i]->localPosition();
        EXPECT_GT(at.z, 0.3f) << "outside the capsule";
        EXPECT_GT(at.y, 1.0f);
        // Throws start beyond the body's own colliders, or they would hit the thrower.
        if (i >= 2) {
            EXPECT_GE(at.z, 1.0f);
        }
    }
    ASSERT_EQ(motor->Parents.size(), 2u);
    // Pointers are compared, so these must be the very same transforms as the spawn points, not
    // others at the same place.
    EXPECT_EQ(motor->Parents[0].get(), motor->SpawnPoints[0].get());
    EXPECT_EQ(motor->Parents[1].get(), motor->SpawnPoints[1].get());
    EXPECT_EQ(motor->overlapSpherePoint.get(), motor->SpawnPoints[2].get());

    // Wall sensing at head and waist along the body's forward, against the wall layers.
    ASSERT_NE(motor->climbingSensors.get(), nullptr);
    EXPECT_EQ(motor->climbingSensors->playerTransform.get(), hero->transform());
    EXPECT_EQ(motor->climbingSensors->HookLayerMask, walls);
    ASSERT_NE(motor->climbingSensors->TopPoint.get(), nullptr);
    ASSERT_NE(motor->climbingSensors->BottomPoint.get(), nullptr);
    // World heights: with the lower point at 1.0, the upper one must be above 1.5.
    EXPECT_GT(motor->climbingSensors->TopPoint->position().y, motor->climbingSensors->BottomPoint->position().y + 0.5f);

    // The kick volume: a trigger ahead, clear of the ground and of the body's own capsule.
    auto* kick = hero->GetComponentInChildren<SuperKick>();
    ASSERT_NE(kick, nullptr);
    auto* box = kick->GetComponent<platform::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    // Box centre as an offset from the kick object's parent; the sum leaves out any rotation or
    // scale on the kick object. Taking off half the size gives the lower and near faces: a centre
    // at y 1.0 with height 1.2 puts the bottom at 0.4, which passes, while height 1.8 puts it at
    // 0.1, which fails.
    const platform::Vector3 c = kick->transform()->localPosition() + box->center();
    EXPECT_GT(c.y - box->size().y * 0.5f, 0.2f) << "clear of the ground";
    EXPECT_GT(c.z - box->size().z * 0.5f, 0.3f) << "clear of the capsule";
    EXPECT_EQ(motor->WallsLayerMask & (1 << kick->gameObject()->layer()), 0);
    EXPECT_EQ(motor->DragLayerMask & (1 << kick->gameObject()->layer()), 0) << "the rope does not catch the body's own volume";
    // The powers' own rays and thrown objects pass it: beams stop at what they hit, and a throw
    // starting inside a volume it stops at vanishes at once.
    const int kickLayer = 1 << kick->gameObject()->layer();
    auto* laser = motor->Effects[0]->GetComponent<EGA_Laser>();
    auto* flame = motor->Effects[1]->GetComponent<FlameController>();
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(laser->layer & kickLayer, 0);
    EXPECT_EQ(flame->layer & kickLayer, 0);
    // The net's spawn point measured from the box centre. World axes serve as the box's axes
    // because the hero was instantiated with no rotation.
    const platform::Vector3 throwFrom = motor->SpawnPoints[2]->position() - kick->transform()->position() - box->center();
    const platform::Vector3 half = box->size() * 0.5f;
    // Inside means within half the size on all three axes, so a point exactly on a face counts as
    // outside. With half sizes of 0.5, an offset of (0, 0.2, 0.6) is outside because of z.
    const bool inside = std::fabs(throwFrom.x) < half.x && std::fabs(throwFrom.y) < half.y && std::fabs(throwFrom.z) < half.z;
    // Fails only when both hold: the throw starts inside the volume and the volume's layer stops
    // throws.
    EXPECT_TRUE(!inside || !Game::Weapons::ThrownPowerStopsAt(kick->gameObject()->layer())) << "a throw starts clear of what stops it";
}

}  // namespace
