// The powers' switches and parts come from the body's data.
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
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

class PowerDataTest : public testing_support::EngineTest {};

TEST_F(PowerDataTest, TheBodysDataSwitchesThePowersOnAndGivesTheirParts) {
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
    EXPECT_EQ(motor->climbingSensors->TopPoint.get(), GameObject::Find("Top")->transform());
    EXPECT_EQ(motor->climbingSensors->playerTransform.get(), hero->transform());
    EXPECT_EQ(motor->climbingSensors->HookLayerMask, 512);
    auto* kick = GameObject::Find("Kick")->GetComponent<SuperKick>();
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->staminaForKick, 40);
    EXPECT_FLOAT_EQ(kick->HorizontalPushForce, 600.0f);
}

}  // namespace
