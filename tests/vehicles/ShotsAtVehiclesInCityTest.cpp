// Shots at the city's vehicles: a bullet from either side or the front reaches the vehicle (its
// status, or whoever sits inside), not the marker box that sensors find vehicles by or the water ball.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "tests/GamePlaySupport.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/TargetManager.h"

using platform::Vector3;

namespace {

// Each vehicle type is a parameter of its own, so every kind is shot at in a freshly set up scene
// and a failure names one kind.
class ShotsAtVehiclesInCityTest : public testing_support::FreshGamePlayTest, public ::testing::WithParamInterface<VehicleType> {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up ends this one too, so no time is run on a half-built
        // scene.
        ASSERT_NO_FATAL_FAILURE(FreshGamePlayTest::SetUp());
        Run(0.5f);
    }
};

TEST_P(ShotsAtVehiclesInCityTest, AShotFromTheSidesOrTheFrontReachesTheVehicle) {
    TargetManager* targets = TargetManager::Instance();
    ASSERT_NE(targets, nullptr);
    int vehicles = 0;
    for (DrivableVehicle* v : platform::FindObjectsOfType<DrivableVehicle>()) {
        // Other kinds are skipped without a word, so a loop that matched nothing would pass; the
        // count checked at the end rules that out.
        if (v->GetVehicleType() != GetParam()) continue;
        Game::Vehicle::VehicleStatus* status = v->GetVehicleStatus();
        ASSERT_NE(status, nullptr) << v->gameObject()->name();
        auto* box = status->GetComponent<platform::Collider>();
        ASSERT_NE(box, nullptr);
        ++vehicles;
        const Vector3 aim = box->bounds().center;
        const platform::Transform* t = v->transform();
        // Nine metres to the right, to the left and ahead; the rear is not tried.
        for (const Vector3& side : {t->right() * 9.0f, t->right() * -9.0f, t->forward() * 9.0f}) {
            // The muzzle sits 0.3 m above the aim point, so over 9 m the shot slopes down by about
            // two degrees. The range of 30 m reaches well past the box's centre.
            const Vector3 from = aim + side + Vector3(0.0f, 0.3f, 0.0f);
            const CastResult& shot = targets->ShootFromAt(nullptr, from, (aim - from).normalized(), 30.0f);
            const HitEntity* hit = shot.HitEntity.get();
            // A rider's own hit entity counts as well, as long as it hangs under the vehicle's
            // transform. A shot that met no entity fails, because status is known not to be null.
            EXPECT_TRUE(hit == static_cast<HitEntity*>(status) || (hit && hit->transform()->IsChildOf(t)))
                << v->gameObject()->name() << " from " << side.x << "," << side.z << ": the shot stopped at "
                << (shot.TargetObject ? shot.TargetObject->name() : std::string("nothing"));
        }
    }
    EXPECT_GT(vehicles, 0) << "the city has such a vehicle";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShotsAtVehiclesInCityTest,
                         ::testing::Values(VehicleType::Car, VehicleType::Tank, VehicleType::Copter, VehicleType::Mech));

}  // namespace
