// The tank on a small scene: the track torques of a full left stick at rest, braking while pulling
// back, the hold at rest, the guards on short wheel lists, the sound-volume handler going with the
// ride, and crushing a person it runs into.
#include <gtest/gtest.h>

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
#include "vehicles/DrivableTank.h"
#include "vehicles/TankController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using platform::VirtualInput;
using namespace Game::Vehicle;

namespace {

// A person that only notes the hits it takes.
class HitRecorder : public BaseStatusNPC {
public:
    struct Hit {
        DamageType type;
        float damage;
    };
    std::vector<Hit> hits;
    void OnHit(DamageType type, HitEntity*, float damage, const Vector3&, const Vector3&, float) override { hits.push_back({type, damage}); }
};

class TankTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SceneFile::LoadTagsAndLayers();
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
        g->AddComponent<platform::BoxCollider>()->set_size(Vector3(400, 1, 400));
        g->transform()->set_position(Vector3(0, -0.5f, 0));
    }
    void TearDown() override {
        VirtualInput::Clear();
        EngineTest::TearDown();
    }
    DrivableTank* Tank(const Vector3& at = Vector3(0, 0.1f, 0)) {
        GameObject* t = platform::SceneFile::FindTemplate("Tank");
        EXPECT_NE(t, nullptr);
        GameObject* go = t ? pools->GetFromPool(t, at, Quaternion::identity()) : nullptr;
        Run(1.0f);
        return go ? go->GetComponent<DrivableTank>() : nullptr;
    }
    TankController* Drive(DrivableTank* tank) {
        tank->Drive(nullptr);
        return dynamic_cast<TankController*>(tank->controller.get());
    }
    PoolManager* pools = nullptr;
};

TEST_F(TankTest, FullLeftStickAtRestTurnsTheTracksAgainstEachOtherAndTheHullLeft) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    TankController* c = Drive(tank);
    ASSERT_NE(c, nullptr);
    c->Inputs(0.0f, -1.0f);
    c->Engine();
    const float full = c->EngineTorque * c->EngineTorqueCurve.Evaluate(c->speed);
    ASSERT_GT(full, 0.0f);
    for (auto& w : c->WheelCollidersLeft) EXPECT_FLOAT_EQ(w->motorTorque(), -full);
    for (auto& w : c->WheelCollidersRight) EXPECT_FLOAT_EQ(w->motorTorque(), full);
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
    Run(3.0f);
    VirtualInput::SetAxis("Vertical", 0.0f);
    ASSERT_GT(c->allWheelColliders[0]->rpm(), TankController::SpeedToReversing);
    c->Inputs(-1.0f, 0.0f);
    EXPECT_FALSE(c->reversing);
    c->Braking();
    for (auto& w : c->allWheelColliders) EXPECT_FLOAT_EQ(w->brakeTorque(), c->BrakeTorque);
    // Nothing held, slower than 25 shown: the gentle hold.
    tank->MainRigidbody()->set_velocity(Vector3::zero());
    Run(0.5f);
    c->Inputs(0.0f, 0.0f);
    c->Braking();
    for (auto& w : c->allWheelColliders) EXPECT_FLOAT_EQ(w->brakeTorque(), c->BrakeTorque / 5.0f);
}

struct WheelCountCase {
    size_t perSide;
};
class ShortWheelLists : public TankTest, public ::testing::WithParamInterface<WheelCountCase> {};

TEST_P(ShortWheelLists, FewerThanThreeWheelsASideDriveWithoutTheHullPush) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    tank->WheelCollidersLeft.resize(GetParam().perSide);
    tank->WheelCollidersRight.resize(GetParam().perSide);
    tank->WheelTransformLeft.resize(GetParam().perSide);
    tank->WheelTransformsRight.resize(GetParam().perSide);
    TankController* c = Drive(tank);
    ASSERT_NE(c, nullptr);
    VirtualInput::SetAxis("Vertical", 1.0f);
    VirtualInput::SetAxis("Horizontal", 1.0f);
    Run(0.5f);
    EXPECT_TRUE(std::isfinite(tank->transform()->position().x));
    EXPECT_EQ(c->rotationValueLeft.size(), GetParam().perSide);
}
INSTANTIATE_TEST_SUITE_P(Counts, ShortWheelLists, ::testing::Values(WheelCountCase{0}, WheelCountCase{1}, WheelCountCase{2}));

TEST_F(TankTest, TheSoundVolumeHandlerGoesWithTheRide) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    auto& changed = Game::Managers::SoundManager::instance().GameSoundChanged;
    const size_t before = changed.Count();
    for (int ride = 0; ride < 3; ++ride) {
        ASSERT_NE(Drive(tank), nullptr);
        EXPECT_EQ(changed.Count(), before + 1);
        tank->GetOut();
        Run(0.2f);
        EXPECT_EQ(changed.Count(), before);
    }
}

struct CrushCase {
    float speed;
    bool crushed;
};
class CrushTable : public TankTest, public ::testing::WithParamInterface<CrushCase> {};

TEST_P(CrushTable, APersonHitAtSevenOrFasterTakesTheCrush) {
    DrivableTank* tank = Tank();
    ASSERT_NE(tank, nullptr);
    GameObject* person = GameObject::Create("Person");
    person->set_layer(platform::LayerNames::NameToLayer("Character"));
    person->transform()->set_position(Vector3(0, 1.0f, 6.0f));
    person->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
    auto* recorder = person->AddComponent<HitRecorder>();
    tank->MainRigidbody()->set_velocity(Vector3(0, 0, GetParam().speed));
    Run(0.8f);
    bool crushed = false;
    for (const auto& h : recorder->hits) crushed |= h.type == DamageType::Collision && h.damage == DrivableTank::CrushDamage;
    EXPECT_EQ(crushed, GetParam().crushed);
}
INSTANTIATE_TEST_SUITE_P(Speeds, CrushTable, ::testing::Values(CrushCase{5.0f, false}, CrushCase{9.0f, true}));

}  // namespace
