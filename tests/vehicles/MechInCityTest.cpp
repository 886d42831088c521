// The two walkers on the quay's show row of the generated city, through the real engine frame: the
// hero finds each, F at it seats him, W walks it on its legs, no prompt of the ground shows from the
// seat, and F lets him out again.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "frontend/HudLayout.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/CityTest.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/VehicleSpecific.h"

using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

class MechInCityTest : public testing_support::CityHeroTest, public testing::WithParamInterface<Game::Vehicle::VehicleList> {
protected:
    // The key held two frames, then let go.
    void Press(KeyCode key) {
        InputEvents::KeyDown(key);
        Frame();
        Frame();
        InputEvents::KeyUp(key);
        Frame();
    }
    bool Shown(const char* prompt) const {
        GameObject* go = GameObject::Find(std::string("UI/Canvas/") + HudLayout::RootName + "/HudPanel/" + prompt);
        return go && go->activeSelf();
    }
};

TEST_P(MechInCityTest, TheHeroFindsTheWalkerWalksItAndGetsOut) {
    // The sector grid brings the quay's show row in once the hero is near it.
    Body()->rigidbody->set_position(Vector3(-30.0f, 0.05f, -414.0f));
    Game::Vehicle::DrivableMech* mech = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (auto* m : platform::FindObjectsOfType<Game::Vehicle::DrivableMech>())
                if (m->VehicleSpecificPrefab && m->VehicleSpecificPrefab->Name == GetParam()) mech = m;
            return mech != nullptr;
        },
        5.0f))
        << "the show row holds the walker";
    platform::Transform* t = mech->transform();
    // In front of it, where no leg stands, facing it: close enough to kick it.
    Body()->rigidbody->set_position(t->position() + t->forward() * 3.2f + Vector3(0.0f, 0.05f, 0.0f));
    Body()->rigidbody->set_rotation(platform::Quaternion::LookRotation(-t->forward()));
    ASSERT_TRUE(RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == mech; }, 3.0f))
        << "standing at it offers the walker";
    EXPECT_TRUE(RunUntil([&] { return Shown(HudLayout::SuperKickName); }, 1.0f)) << "on foot the walker can be kicked";
    Press(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return manager->inVehicle; }, 3.0f)) << "F seats the hero";
    EXPECT_FALSE(Shown(HudLayout::GetInVehicleName)) << "no get-in prompt in the seat";
    EXPECT_FALSE(Shown(HudLayout::SuperKickName)) << "no super kick from the seat";
    Run(2.0f);  // stands up
    const Vector3 start = t->position();
    InputEvents::KeyDown(KeyCode::W);
    Run(3.0f);
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_GT(Vector3::Distance(t->position(), start), 2.0f) << "W walks it";
    EXPECT_FALSE(Shown(HudLayout::SuperKickName)) << "no super kick from the seat";
    EXPECT_FALSE(Shown(HudLayout::GetInVehicleName));
    ASSERT_TRUE(RunUntil([&] { return Shown(HudLayout::GetOutVehicleName); }, 3.0f)) << "the get-out prompt comes";
    Press(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return !manager->inVehicle; }, 2.0f)) << "F lets him out";
    EXPECT_FALSE(Shown(HudLayout::GetOutVehicleName)) << "no get-out prompt on foot";
    EXPECT_LT(Vector3::Distance(Body()->transform()->position(), t->position()), 8.0f) << "he steps out beside it";
}

INSTANTIATE_TEST_SUITE_P(Walkers, MechInCityTest, testing::Values(Game::Vehicle::VehicleList::Bigfoot, Game::Vehicle::VehicleList::Spider),
                         [](const testing::TestParamInfo<Game::Vehicle::VehicleList>& i) {
                             return i.param == Game::Vehicle::VehicleList::Spider ? std::string("Spider") : std::string("Bigfoot");
                         });

}  // namespace
