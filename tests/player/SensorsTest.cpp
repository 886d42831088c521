// Water and surface sensors on a body moved through a small scene of ground and water volumes.
#include <vector>

#include "camera/CameraManager.h"
#include "foundation/UnderwaterEffect.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "player/CharacterSensor.h"
#include "player/CharacterWaterSensor.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "player/PlayerSurfaceSensor.h"
#include "player/SurfaceSensor.h"
#include "tests/player/PlayerFixture.h"
#include "vehicles/DrivableVehicle.h"

using platform::BoxCollider;
using platform::GameObject;
using platform::Rigidbody;
using platform::SphereCollider;
using platform::Vector3;

namespace {

// The layer Water() puts its volumes on. A collider on another layer does not count as water,
// which a test below shows by feeding the sensor its own sphere.
constexpr int kWaterLayer = 4;

// Records every drowning call.
class DrowningProbe : public HitEntity {
public:
    // Filled together, so index i in both lists is the same call: the height it was given and the
    // time it came.
    std::vector<float> calls, times;
    void Drowning(float waterHeight, float) override {
        calls.push_back(waterHeight);
        times.push_back(platform::Time::time());
    }
};

// Builds the scenes for the sensor tests. Each helper creates live objects that the scene owns, so
// the raw pointers handed back hold as long as nobody destroys the object.
class SensorsTest : public player_test::PlayerTest {
protected:
    // A static box whose top face is at `top`.
    GameObject* Ground(float top) {
        GameObject* g = GameObject::Create("Ground");
        // The box is one unit thick and placed by its middle, so it sits half a unit lower: for
        // top 0 the middle is at -0.5 and the upper face at 0.
        g->transform()->set_position(Vector3(0, top - 0.5f, 0));
        g->AddComponent<BoxCollider>()->set_size(Vector3(50, 1, 50));
        return g;
    }
    // A water volume (trigger on the water layer) between `top - depth` and `top`, centred on its object.
    GameObject* Water(float top, float depth, float x = 0.0f, float width = 40.0f) {
        GameObject* w = GameObject::Create("Water");
        w->set_layer(kWaterLayer);
        // Placed by its middle as well: top 0 and depth 3 give a middle at -1.5 and a volume from
        // -3 to 0.
        w->transform()->set_position(Vector3(x, top - depth * 0.5f, 0));
        auto* box = w->AddComponent<BoxCollider>();
        box->set_size(Vector3(width, depth, 40));
        box->set_isTrigger(true);
        return w;
    }
    // A kinematic body with a small trigger sphere and the sensor of kind T.
    template <class T>
    T* Body(Vector3 pos) {
        GameObject* b = GameObject::Create("Body");
        b->transform()->set_position(pos);
        // Kinematic, so gravity does not pull the body away from the height the test puts it at.
        b->AddComponent<Rigidbody>()->set_isKinematic(true);
        b->AddComponent<SphereCollider>()->set_radius(0.2f);
        b->GetComponent<SphereCollider>()->set_isTrigger(true);
        // The sensor goes on last, when the rigidbody and the trigger sphere are already there. It
        // starts with its first check before any volume has been entered, so callers run a few
        // steps before they read it.
        return b->AddComponent<T>();
    }
    void MoveTo(platform::Component* c, Vector3 p) {
        c->transform()->set_position(p);
        // Three fixed steps of 0.02 s, so that the trigger messages and the sensor's own check
        // have both caught up before the caller reads the result.
        Run(0.06f);
    }
};

}  // namespace

struct GroundCase {
    float below;  // ground distance under the sensor
    bool found;
};
class SurfaceGroundTable : public SensorsTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(SurfaceGroundTable, GroundIsFoundOnlyWithinTheRayLength) {
    const GroundCase c = GetParam();
    Ground(0.0f);
    // The ground is at 0, so the height of the body is also its distance to the ground.
    auto* s = Body<SurfaceSensor>(Vector3(0, 1.0f, 0));
    Run(0.06f);
    // An assertion that stops the test: the height kept in the cases out of reach has to come from
    // a hit, so there must have been one first.
    ASSERT_TRUE(s->AboveGround());
    EXPECT_NEAR(s->CurrGroundSurfaceHeight(), 0.0f, 1e-3f);
    MoveTo(s, Vector3(0, c.below, 0));
    EXPECT_EQ(s->AboveGround(), c.found);
    // Found or not, the height is the ground's (kept from the last hit when nothing is hit).
    EXPECT_NEAR(s->CurrGroundSurfaceHeight(), 0.0f, 1e-3f);
    EXPECT_FALSE(s->AboveWater());
    EXPECT_FALSE(s->InWater());
}
// 2.9 and 3.1 stand on either side of the ray's reach, so a change of the ray length past either
// one fails here. 0.5 shows that a close ground is found too.
INSTANTIATE_TEST_SUITE_P(Heights, SurfaceGroundTable,
                         ::testing::Values(GroundCase{2.9f, true}, GroundCase{3.1f, false}, GroundCase{0.5f, true}));

TEST_F(SensorsTest, SurfaceSensorTakesTheHighestGroundBelow) {
    Ground(0.0f);
    GameObject* step = GameObject::Create("Step");
    // One unit high with its middle at 0.5, so the top is at 1. The sensor at 2.5 is 1.5 above the
    // step and 2.5 above the ground, both within reach, so the answer 1 shows a choice between two
    // hits.
    step->transform()->set_position(Vector3(0, 0.5f, 0));
    step->AddComponent<BoxCollider>()->set_size(Vector3(2, 1, 2));
    auto* s = Body<SurfaceSensor>(Vector3(0, 2.5f, 0));
    Run(0.06f);
    EXPECT_TRUE(s->AboveGround());
    EXPECT_NEAR(s->CurrGroundSurfaceHeight(), 1.0f, 1e-3f);
}

TEST_F(SensorsTest, AboveWaterTheRaySeesTheSurfaceAndInWaterTheVolumeHoldsIt) {
    Ground(-5.0f);
    Water(0.0f, 3.0f);
    auto* s = Body<SurfaceSensor>(Vector3(0, 2.0f, 0));
    Run(0.06f);
    EXPECT_TRUE(s->AboveWater());
    EXPECT_FALSE(s->InWater());
    EXPECT_FALSE(s->AboveGround());  // ground is 7 below, past the ray
    EXPECT_NEAR(s->CurrWaterSurfaceHeight(), 0.0f, 1e-3f);

    // Inside the volume, which spans -3 to 0. The height must still be 0, the top of the volume,
    // although a ray going down from here starts below that surface.
    MoveTo(s, Vector3(0, -1.0f, 0));
    EXPECT_TRUE(s->InWater());
    EXPECT_FALSE(s->AboveWater());  // inside, the surface above does not count as below
    EXPECT_NEAR(s->CurrWaterSurfaceHeight(), 0.0f, 1e-3f);
    EXPECT_EQ(s->WaterTriggersCount(), 1);

    // Ten units up the body is out of the volume and the surface is past the ray too, so the count
    // has to fall back to zero.
    MoveTo(s, Vector3(0, 10.0f, 0));
    EXPECT_FALSE(s->InWater());
    EXPECT_EQ(s->WaterTriggersCount(), 0);
}

TEST_F(SensorsTest, OverlappingVolumesCountBothAndLeavingOneKeepsTheSensorInWater) {
    Water(0.0f, 3.0f, -5.0f, 12.0f);  // x from -11 to 1
    Water(0.0f, 3.0f, 5.0f, 12.0f);   // x from -1 to 11
    // The stops along x are -6 (first volume), 0 (both), 6 (second) and 30 (neither), so the count
    // goes 1, 2, 1, 0. Leaving one of two volumes must not end the water state.
    auto* s = Body<WaterSensor>(Vector3(-6, -1, 0));
    Run(0.06f);
    EXPECT_EQ(s->WaterTriggersCount(), 1);
    MoveTo(s, Vector3(0, -1, 0));
    EXPECT_EQ(s->WaterTriggersCount(), 2);
    MoveTo(s, Vector3(6, -1, 0));
    EXPECT_EQ(s->WaterTriggersCount(), 1);
    EXPECT_TRUE(s->InWater());
    MoveTo(s, Vector3(30, -1, 0));
    EXPECT_EQ(s->WaterTriggersCount(), 0);
    EXPECT_FALSE(s->InWater());
}

// Out of the last volume, the sensor says so at once: "in water" never pairs with the no-surface
// height, which a flyer's pull towards the surface would read as 1000 m down.
TEST_F(SensorsTest, LeavingTheLastVolumeEndsInWaterWithTheSurface) {
    GameObject* a = Water(0.0f, 3.0f);
    // Spans x from 25 to 35, far from the body at x 0, so physics sends nothing about it and the
    // calls below decide when it is entered and left.
    GameObject* b = Water(0.0f, 3.0f, 30.0f, 10.0f);
    auto* s = Body<SurfaceSensor>(Vector3(0, -1.0f, 0));
    Run(0.06f);
    ASSERT_TRUE(s->InWater());
    // The callbacks are called by hand with no time run between them, so the expectations see what
    // the callbacks themselves leave behind. Entering the second volume before leaving the first
    // keeps the count from touching zero on the way.
    s->OnTriggerEnter(b->GetComponent<BoxCollider>());
    s->OnTriggerExit(a->GetComponent<BoxCollider>());
    EXPECT_TRUE(s->InWater()) << "still in the second volume";
    EXPECT_NEAR(s->CurrWaterSurfaceHeight(), 0.0f, 1e-3f);
    s->OnTriggerExit(b->GetComponent<BoxCollider>());
    EXPECT_FALSE(s->InWater()) << "out of both, before the next check";
    EXPECT_EQ(s->CurrWaterSurfaceHeight(), WaterSensor::defaultSurfaceHeight);
}

TEST_F(SensorsTest, LeavingMoreVolumesThanEnteredKeepsTheCountAtZeroAndResetClearsAll) {
    GameObject* w = Water(0.0f, 3.0f);
    // Well above the volume, which ends at 0, so physics adds no messages of its own and the
    // counts below come from the direct calls alone.
    auto* s = Body<WaterSensor>(Vector3(0, 10, 0));
    Run(0.04f);
    auto* water = w->GetComponent<BoxCollider>();
    // An exit without an enter must not take the count to -1, or the next enter would only bring
    // it to 0 and the sensor would miss the water.
    s->OnTriggerExit(water);
    EXPECT_EQ(s->WaterTriggersCount(), 0);
    s->OnTriggerEnter(water);
    s->OnTriggerEnter(water);  // the same volume again without leaving
    EXPECT_EQ(s->WaterTriggersCount(), 1);
    s->OnTriggerEnter(s->GetComponent<SphereCollider>());  // not on the water layer
    EXPECT_EQ(s->WaterTriggersCount(), 1);
    // Reset comes while one volume is still counted, so it has to clear the count, the state and
    // the height by itself.
    s->Reset();
    EXPECT_EQ(s->WaterTriggersCount(), 0);
    EXPECT_FALSE(s->InWater());
    EXPECT_EQ(s->CurrWaterSurfaceHeight(), WaterSensor::defaultSurfaceHeight);
}

struct DrownCase {
    float depth;  // of the body's position under the surface
    bool drowns;
};
class DrowningTable : public SensorsTest, public ::testing::WithParamInterface<DrownCase> {};

TEST_P(DrowningTable, TheBodyDrownsOnceTheWaterClosesOverItsHeadEveryQuarterSecond) {
    const DrownCase c = GetParam();
    Water(0.0f, 10.0f);
    // The volume reaches from -10 to 0, so the deepest case, 4 units down, is still inside it.
    auto* s = Body<CharacterWaterSensor>(Vector3(0, -c.depth, 0));
    auto* probe = s->gameObject()->AddComponent<DrowningProbe>();
    s->Init(probe);
    Run(0.04f);  // the first check ran before the volume was entered
    // Forget what the start-up produced, so that the first recorded call and the gaps between
    // calls come from the steady run below.
    probe->calls.clear();
    probe->times.clear();
    // Set by the test so that both outcomes show: a drowning body must keep the flag, and one with
    // its head out must have it cleared by the sensor.
    probe->IsInWater = true;
    Run(1.0f);
    if (c.drowns) {
        // One second holds about four checks a quarter second apart. Three are asked for, as the
        // run may start anywhere between two checks, and they give at least two gaps to measure.
        ASSERT_GE(probe->calls.size(), 3u);
        // The tolerance is just over half a fixed step of 0.02 s.
        for (size_t i = 1; i < probe->times.size(); ++i) EXPECT_NEAR(probe->times[i] - probe->times[i - 1], 0.25f, 0.011f);
        // The height handed over is the surface at 0 less 1.6. It is the same for the bodies 1.6
        // and 4 units deep, so it follows the water and not the body.
        EXPECT_NEAR(probe->calls.front(), -1.6f, 1e-4f);
        EXPECT_TRUE(probe->IsInWater);
    } else {
        EXPECT_TRUE(probe->calls.empty());
        EXPECT_FALSE(probe->IsInWater);
    }
}
INSTANTIATE_TEST_SUITE_P(Depths, DrowningTable,
                         ::testing::Values(DrownCase{1.5f, false}, DrownCase{1.6f, true}, DrownCase{4.0f, true},
                                           DrownCase{0.2f, false}));

TEST_F(SensorsTest, ABodyOutOfTheWaterNeverDrownsUnderTheLastSurfaceHeight) {
    Water(0.0f, 3.0f);
    // Two units deep is past the 1.6 limit, so this body is drowning before it is moved.
    auto* s = Body<CharacterWaterSensor>(Vector3(0, -2.0f, 0));
    auto* probe = s->gameObject()->AddComponent<DrowningProbe>();
    s->Init(probe);
    Run(0.5f);
    // Without a call here, the unchanged count at the end would prove nothing.
    ASSERT_FALSE(probe->calls.empty());
    // Out of the volume (a tunnel beside the harbour) but still below the remembered surface.
    s->transform()->set_position(Vector3(40, -5.0f, 0));
    // Lets the exit from the volume reach the sensor, so a last call made during the move is
    // counted in `before` and not held against the dry second that follows.
    Run(0.1f);
    const size_t before = probe->calls.size();
    Run(1.0f);
    EXPECT_FALSE(s->InWater());
    EXPECT_EQ(probe->calls.size(), before);
}

// ---- the player's surface sensor, the underwater effect and the proximity sensor ----

namespace {

using Game::GlobalComponent::UnderwaterEffect;

// Adds a real Player to the body, which the player's own sensor needs beside the volumes of the
// base fixture.
class PlayerSensorTest : public SensorsTest {
protected:
    // The player's body with its own sensor, standing at `pos`.
    PlayerSurfaceSensor* PlayerBody(Vector3 pos) {
        GameObject* b = GameObject::Create("Player");
        b->transform()->set_position(pos);
        b->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* trigger = b->AddComponent<SphereCollider>();
        trigger->set_radius(0.2f);
        trigger->set_isTrigger(true);
        auto* s = b->AddComponent<PlayerSurfaceSensor>();
        player = b->AddComponent<Player>();
        // The player is initialised before the sensor gets it, and no time runs until the caller's
        // first Run, so the first check finds a finished player.
        player->Initialization(true);
        s->player = player;
        return s;
    }
    // Set by PlayerBody and null before it. The scene owns the object.
    Player* player = nullptr;
};

TEST_F(PlayerSensorTest, TheWaterSurfaceGoesToTheUnderwaterEffectOnlyOverOrInWater) {
    auto* effect = Make<UnderwaterEffect>("Underwater");
    effect->set_enabled(false);  // no camera here: keep what the sensor reports
    // Spans x from -10 to 10 and y from -2 to 2, so the body starting at x 40 is clear of it
    // sideways.
    Water(2.0f, 4.0f, 0.0f, 20.0f);
    auto* s = PlayerBody(Vector3(40, 1.0f, 0));  // over dry land
    Ground(-3.0f);
    Run(0.1f);
    // Dry, the sensor must leave the effect's value alone, or the camera would be treated as under
    // some surface.
    EXPECT_EQ(effect->depth, UnderwaterEffect::NoSurface);
    s->transform()->set_position(Vector3(0, 4.0f, 0));  // above the water, the ray sees the surface
    Run(0.06f);
    ASSERT_TRUE(s->AboveWater());
    EXPECT_NEAR(effect->depth, 2.0f, 1e-3f);
    // Wipe the first report: the surface is at 2 in both places, so a stale value would pass the
    // last check without a new report from inside the volume.
    effect->depth = UnderwaterEffect::NoSurface;
    s->transform()->set_position(Vector3(0, 0.5f, 0));  // inside the volume
    Run(0.06f);
    ASSERT_TRUE(s->InWater());
    EXPECT_NEAR(effect->depth, 2.0f, 1e-3f);
}

struct UnderwaterCase {
    float below;  // how far the camera is under the reported surface
    bool on;
};
class UnderwaterTable : public SensorsTest, public ::testing::WithParamInterface<UnderwaterCase> {};

TEST_P(UnderwaterTable, TheFogClosesInOnlyWithTheCameraBelowTheSurfaceByTheMargin) {
    const UnderwaterCase c = GetParam();
    platform::RenderSettings::fogColor = platform::Color::white();
    GameObject* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<platform::Camera>();
    camGo->transform()->set_position(Vector3(0, 5.0f - c.below, 0));
    GameObject* fx = GameObject::Create("Underwater");
    // Kept inactive while the fields are filled in, so the effect wakes with its fog colour and
    // distance already set.
    fx->SetActive(false);
    auto* effect = fx->AddComponent<UnderwaterEffect>();
    effect->FogColor = platform::Color(0.0f, 0.2f, 0.4f, 1.0f);
    effect->FogStartDistance = 16.0f;
    fx->SetActive(true);
    CameraManager* manager = camGo->AddComponent<CameraManager>();
    manager->ViewCamera = cam;
    // Reported once at height 5, and the camera stands at 5 less `below`. The frame after this
    // decides whether the effect goes on.
    effect->SetDepth(5.0f);
    Frame();
    EXPECT_EQ(effect->effectEnabled, c.on) << c.below;
    if (c.on) {
        EXPECT_EQ(platform::RenderSettings::fogColor, effect->FogColor);
        // With FogStartDistance at 16 the fog ends at 16 and starts at 4, so the field is the far
        // end of the fog and not the near one.
        EXPECT_FLOAT_EQ(platform::RenderSettings::fogEndDistance, 16.0f);
        EXPECT_FLOAT_EQ(platform::RenderSettings::fogStartDistance, 4.0f);
        EXPECT_EQ(cam->clearFlags(), platform::CameraClearFlags::SolidColor);
        // Back above the water: the scene's fog colour returns and the surface must be reported again.
        camGo->transform()->set_position(Vector3(0, 6.0f, 0));
        Frame();
        EXPECT_FALSE(effect->effectEnabled);
        EXPECT_EQ(platform::RenderSettings::fogColor, platform::Color::white());
        EXPECT_EQ(cam->clearFlags(), platform::CameraClearFlags::Skybox);
        // One unit below the old surface, deep enough to switch the effect on if the depth had
        // been kept. Coming up must have dropped it, so the effect waits for the next report.
        camGo->transform()->set_position(Vector3(0, 4.0f, 0));
        Frame();
        EXPECT_FALSE(effect->effectEnabled) << "no surface reported since";
    } else {
        EXPECT_EQ(platform::RenderSettings::fogColor, platform::Color::white());
        // A report that does not switch the effect on is used up as well: one frame later the
        // depth is back to none.
        EXPECT_EQ(effect->depth, UnderwaterEffect::NoSurface);
    }
}
// 0.05 and 0.2 stand on either side of the margin, -1 puts the camera above the surface and 3 puts
// it deep below.
INSTANTIATE_TEST_SUITE_P(Heights, UnderwaterTable,
                         ::testing::Values(UnderwaterCase{0.05f, false}, UnderwaterCase{0.2f, true}, UnderwaterCase{-1.0f, false},
                                           UnderwaterCase{3.0f, true}));

class ProximityTest : public PlayerSensorTest {
protected:
    DrivableVehicle* Vehicle(Vector3 at, const char* name = "Car") {
        GameObject* car = GameObject::Create(name);
        car->transform()->set_position(at);
        car->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* vehicle = car->AddComponent<DrivableVehicle>();
        GameObject* bodyPart = GameObject::Create("Body");
        bodyPart->transform()->SetParent(car->transform(), false);
        // The collider sits on a child, so the sensor has to get from the part it touches to the
        // vehicle above it. Two units wide, a car at x 2 covers 1 to 3.
        bodyPart->AddComponent<BoxCollider>()->set_size(Vector3(2, 1.5f, 4));
        return vehicle;
    }
    CharacterSensor* Sensor(Vector3 at) {
        GameObject* s = GameObject::Create("CharacterSensor");
        s->transform()->set_position(at);
        s->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* reach = s->AddComponent<SphereCollider>();
        // Cars at x 2 and -2 are well inside a reach of 4, and the one at 30 is far outside.
        reach->set_radius(4.0f);
        reach->set_isTrigger(true);
        return s->AddComponent<CharacterSensor>();
    }
};

TEST_F(ProximityTest, VehiclesStayingInReachAreReportedOnceEachInTheOrderTheyCame) {
    auto* manager = Make<PlayerInteractionsManager>("Interactions");
    Sensor(Vector3::zero());
    DrivableVehicle* first = Vehicle(Vector3(2, 0, 0), "First");
    // Lets the first car be reported before the second exists, which fixes the expected order.
    Run(0.1f);
    DrivableVehicle* second = Vehicle(Vector3(-2, 0, 0), "Second");
    Vehicle(Vector3(30, 0, 0), "Far");
    // Stands at the origin, inside the reach, but has no vehicle, so it must not get into the
    // list.
    GameObject::Create("Bench")->AddComponent<BoxCollider>();
    // Long enough for the cars to be seen again and again, so a list of two also shows that
    // repeats are not added.
    Run(0.5f);
    ASSERT_EQ(manager->nearestVehicles.size(), 2u);
    EXPECT_EQ(manager->nearestVehicles[0].get(), first);
    EXPECT_EQ(manager->nearestVehicles[1].get(), second);
    manager->ClearNearestVehicle();
    Run(0.1f);
    EXPECT_EQ(manager->nearestVehicles.size(), 2u) << "still in reach: reported again";
}

TEST_F(ProximityTest, WhileThePlayerWalksToACarNoVehicleIsOffered) {
    auto* manager = Make<PlayerInteractionsManager>("Interactions");
    Make<PlayerManager>("Players");
    PlayerBody(Vector3(0, 50, 0));
    // Sensor() is given no player, so the walking one is made known through the manager's
    // instance.
    PlayerManager::Instance()->Player = player;
    player->MoveToCar = true;
    Sensor(Vector3::zero());
    Vehicle(Vector3(2, 0, 0));
    Run(0.3f);
    EXPECT_TRUE(manager->nearestVehicles.empty());
    // The car has been in reach the whole time, so it must be offered without having to leave and
    // come back.
    player->MoveToCar = false;
    Run(0.1f);
    EXPECT_EQ(manager->nearestVehicles.size(), 1u);
}

}  // namespace
