// The tank on a small scene: the track torques of a full left stick at rest, braking while pulling
// back, the hold at rest, the guards on short wheel lists, the sound-volume handler going with the
// ride, crushing a person it runs into, and the turret gun the ride brings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "npc/BaseStatusNPC.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/Autopilot.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/TankController.h"
#include "vehicles/TankGunController.h"
#include "weapons/Projectile.h"
#include "camera/VehicleControlPanels.h"
#include "platform/ui/Image.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using platform::VirtualInput;
using namespace Game::Vehicle;

namespace {

// A person that only notes the hits it takes.
class HitRecorder : public BaseStatusNPC {
public:
    // Only the kind and the amount are kept, which is all the crush check compares.
    struct Hit {
        DamageType type;
        float damage;
    };
    std::vector<Hit> hits;
    // The base handler is not called, so a hit has no effect here beyond being noted, and later
    // hits are still recorded in order.
    void OnHit(DamageType type, HitEntity*, float damage, const Vector3&, const Vector3&, float) override { hits.push_back({type, damage}); }
};

class TankTest : public testing_support::VehicleWorldTest {
protected:
    DrivableTank* Tank(const Vector3& at = Vector3(0, 0.1f, 0)) { return Take<DrivableTank>("Tank", at, 1.0f); }
    // Starts the ride with no driver object. The cast gives null when the ride brought another
    // kind of controller, so callers assert the result before using it.
    TankController* Drive(DrivableTank* tank) {
        tank->Drive(nullptr);
        return dynamic_cast<TankController*>(tank->controller.get());
    }
};

TEST_F(TankTest, FullLeftStickAtRestTurnsTheTracksAgainstEachOtherAndTheHullLeft) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    TankController* c = Drive(tank);
    ASSERT_NE(c, nullptr);
    // Inputs and Engine are called by hand with no frame between them, so the torques read below
    // come from exactly this stick and a tank still at rest.
    c->Inputs(0.0f, -1.0f);
    c->Engine();
    // The expected torque is worked out from the controller's own figures and curve, so retuning
    // the tank does not break the test. What is pinned is the sign: left tracks back, right tracks
    // forward, both at full strength.
    const float full = c->EngineTorque * c->EngineTorqueCurve.Evaluate(c->speed);
    ASSERT_GT(full, 0.0f);
    for (auto& w : c->WheelCollidersLeft) EXPECT_FLOAT_EQ(w->motorTorque(), -full);
    for (auto& w : c->WheelCollidersRight) EXPECT_FLOAT_EQ(w->motorTorque(), full);
    // The calls above set a single moment; holding the axis lets the running ride steer by itself
    // for half a second. A negative spin about the upward axis is a turn to the left.
    VirtualInput::SetAxis("Horizontal", -1.0f);
    Run(0.5f);
    EXPECT_LT(tank->MainRigidbody()->angularVelocity().y, -0.05f) << "the hull does not turn left";
}

TEST_F(TankTest, PullingBackWhileRollingForwardBrakesAndAtRestItHoldsGently) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    TankController* c = Drive(tank);
    ASSERT_NE(c, nullptr);
    // Rolling forward: the wheels turn with the ground.
    VirtualInput::SetAxis("Vertical", 1.0f);
    // Three seconds bring the wheels above the reversing limit, which is compared with wheel rpm.
    // Below it the pull back could count as reversing instead of braking, so the assert guards the
    // premise.
    Run(3.0f);
    VirtualInput::SetAxis("Vertical", 0.0f);
    ASSERT_GT(c->allWheelColliders[0]->rpm(), TankController::SpeedToReversing);
    c->Inputs(-1.0f, 0.0f);
    EXPECT_FALSE(c->reversing);
    // Braking follows Inputs directly, since a frame in between could replace the pulled stick
    // with the axis, which is back at zero.
    c->Braking();
    for (auto& w : c->allWheelColliders) EXPECT_FLOAT_EQ(w->brakeTorque(), c->BrakeTorque);
    // Nothing held, slower than 25 shown: the gentle hold.
    tank->MainRigidbody()->set_velocity(Vector3::zero());
    // The hull was stopped by hand, and this half second lets the wheels follow before the hold is
    // read.
    Run(0.5f);
    c->Inputs(0.0f, 0.0f);
    c->Braking();
    // With no input the brake is a fifth of the full torque: a full brake of 1000 would hold with
    // 200.
    for (auto& w : c->allWheelColliders) EXPECT_FLOAT_EQ(w->brakeTorque(), c->BrakeTorque / 5.0f);
}

struct WheelCountCase {
    size_t perSide;
};
class ShortWheelLists : public TankTest, public ::testing::WithParamInterface<WheelCountCase> {};

TEST_P(ShortWheelLists, FewerThanThreeWheelsASideDriveWithoutTheHullPush) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    // All four lists are cut to the same length, so each wheel left still has its transform. This
    // comes before Drive, because the controller sizes its own lists for the ride, as the last
    // check shows.
    tank->WheelCollidersLeft.resize(GetParam().perSide);
    tank->WheelCollidersRight.resize(GetParam().perSide);
    tank->WheelTransformLeft.resize(GetParam().perSide);
    tank->WheelTransformsRight.resize(GetParam().perSide);
    TankController* c = Drive(tank);
    ASSERT_NE(c, nullptr);
    VirtualInput::SetAxis("Vertical", 1.0f);
    VirtualInput::SetAxis("Horizontal", 1.0f);
    Run(0.5f);
    // A sum over missing wheels that went to NaN or infinity would spread into the hull's
    // position, so one coordinate is enough to notice it.
    EXPECT_TRUE(std::isfinite(tank->transform()->position().x));
    EXPECT_EQ(c->rotationValueLeft.size(), GetParam().perSide);
}
// Zero, one and two are all the counts below three; zero also covers empty lists.
INSTANTIATE_TEST_SUITE_P(Counts, ShortWheelLists, ::testing::Values(WheelCountCase{0}, WheelCountCase{1}, WheelCountCase{2}));

TEST_F(TankTest, TheSoundVolumeHandlerGoesWithTheRide) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    auto& changed = Game::Managers::SoundManager::instance().GameSoundChanged;
    // Counted after the tank is spawned and before the first ride, so handlers that were there
    // already belong to the baseline.
    const size_t before = changed.Count();
    // Three rides on the same tank show a leak as a growing count: a handler left behind by the
    // first ride would make the second read before + 2.
    for (int ride = 0; ride < 3; ++ride) {
        ASSERT_NE(Drive(tank), nullptr);
        EXPECT_EQ(changed.Count(), before + 1);
        tank->GetOut();
        // The count is read a moment after getting out, which leaves time for the ride to be wound
        // up.
        Run(0.2f);
        EXPECT_EQ(changed.Count(), before);
    }
}

struct CrushCase {
    float speed;
    bool crushed;
};
class CrushTable : public TankTest, public ::testing::WithParamInterface<CrushCase> {};

// The two speeds lie on either side of the limit. The tank has no driver and is only given a
// starting speed; at 9 m/s it could cover 7.2 m in the 0.8 s run, enough to reach the person 6 m
// ahead.
TEST_P(CrushTable, APersonHitAtSevenOrFasterTakesTheCrush) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    GameObject* person = GameObject::Create("Person");
    person->set_layer(platform::LayerNames::NameToLayer("Character"));
    person->transform()->set_position(Vector3(0, 1.0f, 6.0f));
    // Two metres tall and centred at a height of one, the box stands from the ground up in the
    // hull's way.
    person->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
    auto* recorder = person->AddComponent<HitRecorder>();
    tank->MainRigidbody()->set_velocity(Vector3(0, 0, GetParam().speed));
    Run(0.8f);
    bool crushed = false;
    // Both the kind and the exact damage must match, so a lighter bump or another sort of hit does
    // not count as a crush. One match among several hits is enough.
    for (const auto& h : recorder->hits) crushed |= h.type == DamageType::Collision && h.damage == DrivableTank::CrushDamage;
    EXPECT_EQ(crushed, GetParam().crushed);
}
INSTANTIATE_TEST_SUITE_P(Speeds, CrushTable, ::testing::Values(CrushCase{5.0f, false}, CrushCase{9.0f, true}));

// ---- The gun the ride brings ----

// Fire held on the generated tank: a shell leaves the muzzle, the turret kicks back, the reload image
// empties and fills again; getting out returns the gun and its weapon to their pools.
TEST_F(TankTest, TheDrivenTankFiresItsTurretGunAndGivesItBackOnGettingOut) {
    GameObject* panelObject = GameObject::Create("TankPanel");
    // The panel and its image exist before the ride starts, so they are already in the scene when
    // the gun is set up.
    auto* panel = panelObject->AddComponent<TankControlPanel>();
    panel->ReloadIndicator = GameObject::Create("Reload")->AddComponent<platform::Image>();
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(Drive(tank), nullptr);
    ASSERT_NE(tank->gunControll.get(), nullptr) << "the tank template carries no gun controller";
    auto* gun = tank->gunControll->GetComponent<TankGunController>();
    ASSERT_NE(gun, nullptr);
    RangedWeapon* cannon = gun->tankWeapon.get();
    ASSERT_NE(cannon, nullptr) << "Init did not arm it";
    EXPECT_TRUE(cannon->transform()->IsChildOf(tank->MainGunOut.get()));
    Run(0.3f);
    // Taken after the turret has had 0.3 s to settle on the hull, as the rest position it must
    // return to after the kick.
    const Vector3 towerAt = tank->Tower->localPosition();

    VirtualInput::Press("Fire");
    Run(0.1f);
    VirtualInput::Release("Fire");
    // Room for eight, so a press that fired several shells would show in the count instead of
    // being cut to one.
    std::array<BallisticProjectile*, 8> shells{};
    const int flying = pools->GetItemInUse<BallisticProjectile>(shells);
    ASSERT_EQ(flying, 1) << "one press fires one shell";
    // The dot product takes only the speed along the barrel, so a shell flying fast but sideways
    // or backwards fails.
    EXPECT_GT(Vector3::Dot(shells[0]->GetComponent<platform::Rigidbody>()->velocity(), tank->MainGunOut->forward()), 20.0f)
        << "the shell does not fly out of the barrel";
    EXPECT_TRUE(cannon->IsRecharging);
    EXPECT_LT(panel->ReloadIndicator->fillAmount(), 0.2f);
    // The wait is the weapon's own reload time plus a margin, so it still fits if the delay is
    // retuned. By then the kick has to be over too.
    Run(cannon->RechargeDelay + 0.2f);
    EXPECT_GE(panel->ReloadIndicator->fillAmount(), 1.0f);
    EXPECT_LT((tank->Tower->localPosition() - towerAt).magnitude(), 0.05f) << "the turret came off its hinge";

    // Kept now because getting out clears the gun's weapon reference, and the check below still
    // needs the object to see that it was switched off.
    GameObject* cannonObject = cannon->gameObject();
    tank->GetOut();
    EXPECT_EQ(tank->gunControll.get(), nullptr);
    EXPECT_EQ(gun->tankWeapon.get(), nullptr) << "DeInit did not run on the way back";
    EXPECT_FALSE(cannonObject->activeSelf()) << "the cannon stayed out of its pool";
}

// The turret is a body of its own on the hull: driving and turning, it stays where it sits.
TEST_F(TankTest, TheTurretRidesOnTheHullWhileItDrivesAndTurns) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(Drive(tank), nullptr);
    // Measured relative to the hull, so the tank's own travel does not count and only slipping of
    // the turret shows.
    const Vector3 towerAt = tank->Tower->localPosition();
    const Vector3 start = tank->transform()->position();
    VirtualInput::SetAxis("Vertical", 1.0f);
    Run(2.0f);
    VirtualInput::SetAxis("Vertical", 0.0f);
    VirtualInput::SetAxis("Horizontal", 1.0f);
    Run(1.5f);
    VirtualInput::SetAxis("Horizontal", 0.0f);
    // Without this, a tank that never moved would pass the turret checks for nothing.
    EXPECT_GT((tank->transform()->position() - start).magnitude(), 1.0f) << "it did not drive";
    EXPECT_LT((tank->Tower->localPosition() - towerAt).magnitude(), 0.05f);
    // Euler angles run from 0 to 360, so a slight tip the other way reads as 359.5; folding it
    // gives -0.5, which passes the one degree limit.
    EXPECT_LT(std::fabs(tank->Tower->localEulerAngles().x > 180 ? tank->Tower->localEulerAngles().x - 360 : tank->Tower->localEulerAngles().x), 1.0f)
        << "the turret tipped on its hinge";
}

// Aimed off to the side, the generated tank's turret swings round towards the aim and settles there.
TEST_F(TankTest, TheTurretSwingsRoundToAnAimOffToTheSide) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(Drive(tank), nullptr);
    auto* gun = tank->gunControll->GetComponent<TankGunController>();
    ASSERT_NE(gun, nullptr);
    const Vector3 aim = tank->Tower->position() + Vector3(-30.0f, 0.0f, 30.0f);  // 45 degrees to the left
    for (int i = 0; i < 240; ++i) {
        Frame();
        // The aim is given again after every frame, so it is the last one set before the next step
        // moves the turret.
        gun->MoveBarrel(aim);
    }
    const Vector3 to = aim - tank->Tower->position();
    // Heights are dropped from both directions, so only the swing is measured and the barrel's
    // pitch plays no part. The turret starts about 45 degrees off and must end within five.
    const float off = Vector3::SignedAngle(Vector3(tank->Tower->forward().x, 0, tank->Tower->forward().z), Vector3(to.x, 0, to.z), Vector3::up());
    EXPECT_LT(std::fabs(off), 5.0f) << "the turret stopped " << off << " degrees off the aim";
}

struct CrewCase {
    const char* name;
    // When crew is false the tank is left empty and the left and killed flags are not read.
    bool crew, left, killed, enterable;
};
// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const CrewCase& c, std::ostream* os) { *os << c.name; }
class CrewTable : public TankTest, public ::testing::WithParamInterface<CrewCase> {};

// An AI tank keeps its hatch shut while its crew is alive and aboard.
TEST_P(CrewTable, TheHeroGetsInOnlyOnceTheCrewIsGone) {
    const CrewCase c = GetParam();
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    if (c.crew) {
        GameObject* crew = GameObject::Create("Crew");
        // Being a child of the tank is the crew's only link to it here. No chase is started; the
        // two flags alone tell whether the pilot is gone.
        crew->transform()->SetParent(tank->transform(), false);
        auto* pilot = crew->AddComponent<Autopilot>();
        pilot->DriverExit = c.left;
        pilot->DriverWasKilled = c.killed;
    }
    EXPECT_EQ(tank->IsAbleToEnter(), c.enterable);
}
// Only a crew that has neither left nor been killed shuts the hatch; either flag alone is enough
// to open it.
INSTANTIATE_TEST_SUITE_P(Crews, CrewTable,
                         ::testing::Values(CrewCase{"no_crew", false, false, false, true}, CrewCase{"crew_aboard", true, false, false, false},
                                           CrewCase{"crew_left", true, true, false, true}, CrewCase{"crew_killed", true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
