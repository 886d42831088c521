// The pad's helicopter in the generated city, through the real engine frame: the hero boards it and
// stays in his seat while it climbs over the roofs and flies on.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/CityTest.h"
#include "vehicles/DrivableHelicopter.h"

using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

class HelicopterInCityTest : public testing_support::CityHeroTest {};

// Before, his own animator kept putting the kinematic body back where it had been in the world, a
// physics step behind the climbing helicopter: he sank out of the cabin and stood on the roofs below.
TEST_F(HelicopterInCityTest, TheHeroStaysInHisSeatWhileTheHelicopterClimbsAndFlies) {
    Body()->rigidbody->set_position(Vector3(35.0f, 0.5f, -421.0f));  // by the pad
    Game::Vehicle::DrivableHelicopter* heli = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (auto* h : platform::FindObjectsOfType<Game::Vehicle::DrivableHelicopter>()) heli = h;
            return heli != nullptr;
        },
        5.0f))
        << "the pad holds a helicopter";
    ASSERT_FALSE(heli->VehiclePoints.EnterFromPositions.empty());
    ASSERT_NE(heli->VehiclePoints.EnterFromPositions[0].get(), nullptr);
    Body()->rigidbody->set_position(heli->VehiclePoints.EnterFromPositions[0]->position() + Vector3(0.0f, 0.1f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == heli; }, 5.0f))
        << "standing at its door offers it";
    InputEvents::KeyDown(KeyCode::F);
    Frame();
    Frame();
    InputEvents::KeyUp(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return manager->inVehicle; }, 5.0f)) << "F boards it";
    Run(6.0f);  // the entry: no control for 5 s
    platform::Transform* hero = Body()->transform();
    ASSERT_EQ(hero->parent(), heli->transform());
    const Vector3 seat = hero->localPosition();
    const float ground = heli->transform()->position().y;

    InputEvents::KeyDown(KeyCode::Space);
    float worst = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            worst = std::max(worst, Vector3::Distance(hero->localPosition(), seat));
            return heli->transform()->position().y > ground + 60.0f;
        },
        30.0f))
        << "Space climbs";
    InputEvents::KeyUp(KeyCode::Space);
    InputEvents::KeyDown(KeyCode::W);
    for (int i = 0; i < 150; ++i) {
        Frame();
        worst = std::max(worst, Vector3::Distance(hero->localPosition(), seat));
    }
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_TRUE(manager->inVehicle);
    EXPECT_LT(worst, 0.05f) << "he rides in the seat he took";
    EXPECT_GT(hero->position().y, heli->transform()->position().y - 3.0f) << "in the cabin, not below it";
    platform::Animator* animator = Body()->Motor() ? Body()->Motor()->MainAnimator.get() : nullptr;
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->applyRootMotion) << "the seat carries him, not the animation";
}

}  // namespace
