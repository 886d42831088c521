// Seated NPC drivers on a small scene with the city's car: seating, the three ways out (pulled out
// by the hero, carried out dead, let out by the police car), the exit points, and what the traffic
// does with the seat when it spawns and takes back its cars.
#include <gtest/gtest.h>

#include <memory>

#include "npc/DriverStatus.h"
#include "npc/HumanoidRagdoll.h"
#include "npc/traffic/PrefabDistribution.h"
#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigBody.h"
#include "platform/physics/Collider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "tests/npc/NpcScene.h"
#include "vehicles/Autopilot.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/Transformer.h"
#include "vehicles/VehicleStatus.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;
using namespace Game::Traffic;

namespace {

// Each test gets ground with its top at y = 0, a traffic manager that counts slots, a dummy driver
// template and a hero with the player's faction. A test takes a vehicle with Car or Motorbike
// first and then passes it to Seat, which needs a live vehicle to attach the dummy to.
class DummyDriverTest : public npc_test::NpcScene {
protected:
    // The order matters. The base SetUp comes first because npcTemplate is changed further down,
    // and the layers are loaded before Ground and MakeDummyTemplate, which look them up by name.
    void SetUp() override {
        NpcScene::SetUp();
        platform::SceneFile::LoadTagsAndLayers();
        Ground();
        // A traffic manager with empty graphs: it counts slots and spawns nothing by itself.
        GameObject* tm = GameObject::Create("Traffic");
        // The object stays inactive while the component is added and its two flags are set, so the
        // manager is switched on only once both are in place.
        tm->SetActive(false);
        traffic = tm->AddComponent<TrafficManager>();
        traffic->useRoadPoints = traffic->usePedestrainPoints = true;
        tm->SetActive(true);
        // The template is changed in place, so the people who step out of dummies share this
        // ragdoll and these 80 points of health. The tests count on the 80: a hit of 30 leaves 50,
        // and a hit of 500 kills.
        auto* npcStatus = npcTemplate->GetComponent<HumanoidStatusNPC>();
        npcStatus->Ragdoll = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, "DriverRagdoll");
        npcStatus->Health.Setup(80.0f, 80.0f);
        dummyTemplate = MakeDummyTemplate("Dummy");
        hero = Make<HitEntity>("Hero");
        hero->Faction = ::Faction::Player;
        Frame();
    }
    // The box is 1 high and centred at y = -0.5, which puts its top face at y = 0. At 400 wide it
    // reaches 200 each way from the origin, far enough to lie under the road points at x = 60 and
    // x = 110 that the traffic tests use.
    void Ground() {
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
        g->AddComponent<platform::BoxCollider>()->set_size(Vector3(400, 1, 400));
        g->transform()->set_position(Vector3(0, -0.5f, 0));
    }
    // Builds the least a dummy needs: a model with the chain metarig, hips; a status object with a
    // trigger capsule; and the dummy that refers to both. The hips sit 0.6 up and keep that exact
    // name, because the first test expects the status to end up as a child of "hips".
    GameObject* MakeDummyTemplate(const std::string& name) {
        GameObject* model = GameObject::CreateTemplate(name + "Model");
        GameObject* rig = GameObject::CreateTemplate("metarig");
        rig->transform()->SetParent(model->transform(), false);
        GameObject* hips = GameObject::CreateTemplate("hips");
        hips->transform()->SetParent(rig->transform(), false);
        hips->transform()->set_localPosition(Vector3(0, 0.6f, 0));
        GameObject* status = GameObject::CreateTemplate(name + "Status");
        status->set_layer(platform::LayerNames::NameToLayer("Character"));
        auto* capsule = status->AddComponent<platform::CapsuleCollider>();
        capsule->set_isTrigger(true);
        status->AddComponent<DriverStatus>();
        GameObject* t = GameObject::CreateTemplate(name);
        auto* d = t->AddComponent<DummyDriver>();
        d->DriverModel = model;
        d->DriverNPC = npcTemplate;
        d->DriverVehStatusPrefab = status;
        return t;
    }
    DrivableCar* Car(const char* templ = "Car") {
        GameObject* t = platform::SceneFile::FindTemplate(templ);
        EXPECT_NE(t, nullptr);
        GameObject* go = pool->GetFromPool(t, Vector3(0, 0.1f, 0), Quaternion::identity());
        return go->GetComponent<DrivableCar>();
    }
    // Returns null when the template is missing, so callers assert on the result before they use
    // the bike.
    DrivableMotorcycle* Motorbike() {
        GameObject* t = platform::SceneFile::FindTemplate("Motorbike");
        EXPECT_NE(t, nullptr);
        GameObject* go = t ? pool->GetFromPool(t, Vector3(0, 0.3f, 0), Quaternion::identity()) : nullptr;
        return go ? go->GetComponent<DrivableMotorcycle>() : nullptr;
    }
    // Puts a pooled dummy at the vehicle's own pose and makes it a child without moving it in the
    // world, then InitDriver ties the two together. Being a child is what lets the tests find it
    // through the vehicle with GetComponentInChildren.
    DummyDriver* Seat(DrivableVehicle* car) {
        GameObject* go = pool->GetFromPool(dummyTemplate, car->transform()->position(), car->transform()->rotation());
        go->transform()->SetParent(car->transform(), true);
        auto* d = go->GetComponent<DummyDriver>();
        d->InitDriver(car);
        return d;
    }
    float PoliceStanding() { return factions->GetPlayerRelationsValue(::Faction::Police); }

    TrafficManager* traffic = nullptr;
    GameObject* dummyTemplate = nullptr;
    HitEntity* hero = nullptr;
};

TEST_F(DummyDriverTest, ASeatedDriverIsAHitTargetAtTheModelsHipsWithThePersonsHealthAndFaction) {
    DrivableCar* car = Car();
    DummyDriver* d = Seat(car);
    ASSERT_TRUE(d->HaveDriver());
    ASSERT_NE(d->DriverStatus.get(), nullptr);
    // The vehicle holds two links to a seated driver: DummyDriver is the dummy itself,
    // CurrentDriver is the status that takes hits. Both must be set here and both must be empty
    // once the seat is free.
    EXPECT_EQ(car->DummyDriver.get(), d);
    EXPECT_EQ(car->CurrentDriver.get(), d->DriverStatus.get());
    EXPECT_EQ(d->DriverStatus->Faction, ::Faction::Civilian);
    EXPECT_FLOAT_EQ(d->DriverStatus->Health.Current, 80.0f);
    EXPECT_EQ(d->DriverStatus->transform()->parent()->gameObject()->name(), "hips");
    // The model sits in the driver's seat.
    EXPECT_LT(Vector3::Distance(d->initedDriverModel->transform()->position(), car->VehiclePoints.DriverPosition->position()), 0.01f);
    // Shots at the seat hurt the seated person, not the car.
    const float carHealth = car->GetVehicleStatus()->Health.Current;
    // The hit goes to the status of the person, so 80 - 30 = 50 is left there while the car's own
    // health must not move.
    d->DriverStatus->OnHit(DamageType::Bullet, hero, 30.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_FLOAT_EQ(d->DriverStatus->Health.Current, 50.0f);
    EXPECT_FLOAT_EQ(car->GetVehicleStatus()->Health.Current, carHealth);
}

// One way out of the seat and what it must lead to. The flags force and dead choose the way; point
// is an index into the car's EnterFromPositions; seconds is the time until the exit event; crime
// says whether the police think less of the hero; slots is the pedestrian count afterwards.
struct ExitCase {
    const char* name;
    bool force;
    bool dead;
    size_t point;
    float seconds;
    bool crime;
    int slots;
};

class DummyExitTable : public DummyDriverTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DummyExitTable, TheDriverStepsOutAtItsExitPointAfterItsTimeAndTheSeatEmpties) {
    const ExitCase& c = GetParam();
    DrivableCar* car = Car();
    DummyDriver* d = Seat(car);
    int exits = 0;
    d->DummyExitEvent.Add([&exits] { ++exits; });
    // The killing hit has no attacker and lands before the police standing is read, so the crime
    // check measures only the way out and not the death.
    if (c.dead) {
        d->DriverStatus->OnHit(DamageType::Bullet, nullptr, 500.0f, Vector3::zero(), Vector3::forward(), 0.0f);
        ASSERT_TRUE(d->DriverDead);
    }
    const float standing = PoliceStanding();
    d->InitOutOfVehicle(c.force, hero, false);
    HumanoidStatusNPC* npc = d->InitedStatusNPC();
    ASSERT_NE(npc, nullptr);
    Frame();
    const auto& points = car->VehiclePoints.EnterFromPositions;
    ASSERT_GT(points.size(), c.point);
    EXPECT_LT(Vector3::Distance(npc->transform()->position(), points[c.point]->position()), 0.05f);
    // While climbing out, the person is still a child of the car and moves with it. The link is
    // cut when the exit ends, which the last checks confirm for the living.
    EXPECT_EQ(npc->transform()->parent(), car->transform());
    EXPECT_FALSE(d->HaveDriver());
    // The two runs bracket the exit time. For a case of 3.0 s the event must not have come after
    // 2.9 s, and must have come exactly once after 3.1 s.
    Run(c.seconds - 0.1f);
    EXPECT_EQ(exits, 0) << "out before its time";
    Run(0.2f);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(d->gameObject()->activeSelf()) << "the dummy goes back to its pool";
    EXPECT_EQ(car->DummyDriver.get(), nullptr);
    // A living driver who steps out becomes a pedestrian and takes one slot. A body carried out
    // takes none.
    EXPECT_EQ(traffic->currentPedestrianCount, c.slots);
    EXPECT_EQ(PoliceStanding() < standing, c.crime);
    if (c.dead) {
        EXPECT_NE(npc->CurrentRagdoll(), nullptr) << "the body falls as a ragdoll";
    } else {
        EXPECT_EQ(npc->transform()->parent(), nullptr);
        EXPECT_TRUE(npc->gameObject()->activeSelf());
    }
}

// Only the forced exit costs the hero standing with the police. The three cases use three
// different exit points, 2, 4 and 0, so a mix-up between them shows in the position check. The
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Exits, DummyExitTable,
                         ::testing::Values(ExitCase{"Jacked", true, false, 2, 3.0f, true, 1}, ExitCase{"Dead", false, true, 4, 1.7f, false, 0},
                                           ExitCase{"LetOut", false, false, 0, 2.8f, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the first call, a second exit and a thrown ragdoll must both do nothing: the same person
// is kept and the pedestrian count stays at 1 instead of rising with each call.
TEST_F(DummyDriverTest, ADriverLeavesOnceAndAVehicleWithFewExitPointsLetsItOutAtTheFirst) {
    DrivableCar* car = Car();
    DummyDriver* d = Seat(car);
    d->InitOutOfVehicle(true, hero, false);
    HumanoidStatusNPC* first = d->InitedStatusNPC();
    d->InitOutOfVehicle(true, hero, false);
    d->DropRagdoll(hero, Vector3::up(), true, false, 0.0f);
    EXPECT_EQ(d->InitedStatusNPC(), first);
    EXPECT_EQ(traffic->currentPedestrianCount, 1);

    // This is a reference to the car's own list, so shrinking it changes what ExitPointOf sees.
    // With two entries left, indexes 2 and 4 no longer exist, and the forced and dead exits must
    // fall back to index 0.
    auto& points = car->VehiclePoints.EnterFromPositions;
    platform::Transform* p0 = points[0].get();
    for (const auto& [force, dead] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        points.resize(2);
        EXPECT_EQ(DummyDriver::ExitPointOf(car, force, dead), p0);
    }
    // With no exit points at all there is nothing to fall back to, and the answer is null.
    points.clear();
    EXPECT_EQ(DummyDriver::ExitPointOf(car, true, false), nullptr);
}

TEST_F(DummyDriverTest, ShootingTheDriverOfATrafficCarStopsTheCarAndItsTrafficDriving) {
    DrivableCar* car = Car();
    GameObject* driverTemplate = platform::SceneFile::FindTemplate("TrafficDriver");
    ASSERT_NE(driverTemplate, nullptr);
    GameObject* driverObject = pool->GetFromPool(driverTemplate, Vector3::zero(), Quaternion::identity());
    driverObject->transform()->SetParent(car->transform(), false);
    DummyDriver* d = Seat(car);
    // The brakes are released first, so a torque above 0 at the end can only have been set by the
    // driver's death.
    for (platform::WheelCollider* w : car->GetComponentsInChildren<platform::WheelCollider>()) w->set_brakeTorque(0.0f);
    d->DriverStatus->OnHit(DamageType::Bullet, hero, 500.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_TRUE(d->DriverDead);
    EXPECT_TRUE(d->HaveDriver()) << "the dead stay in the seat until carried out";
    // The death also switches off the traffic driver object, so nothing goes on steering a car
    // whose driver is dead. The search through the car's children must no longer find it either.
    EXPECT_FALSE(driverObject->activeSelf());
    EXPECT_EQ(car->GetComponentInChildren<TrafficDriver>(), nullptr);
    for (platform::WheelCollider* w : car->GetComponentsInChildren<platform::WheelCollider>()) EXPECT_GT(w->brakeTorque(), 0.0f);
}

TEST_F(DummyDriverTest, ADriverThrownOutFallsAsARagdollAndTheHerosPushIsAnAttack) {
    DrivableCar* car = Car();
    DummyDriver* d = Seat(car);
    // Unlike the timed exits, this one is over when the call returns. No frame is run before the
    // checks, so the dummy's return to its pool, the pedestrian slot and both cleared links must
    // all happen inside DropRagdoll.
    d->DropRagdoll(hero, Vector3::up(), true, false, 0.0f);
    EXPECT_FALSE(d->gameObject()->activeSelf());
    EXPECT_EQ(traffic->currentPedestrianCount, 1);
    EXPECT_EQ(car->DummyDriver.get(), nullptr);
    EXPECT_EQ(car->CurrentDriver.get(), nullptr);
}

// ---- AI motorbike riders ----

// Any damage to an AI rider throws him off, alive enough to get up again; the bike loses its roll lock.
TEST_F(DummyDriverTest, AnAiRiderHurtFallsOffHisMotorbike) {
    auto* bike = Motorbike();
    ASSERT_NE(bike, nullptr);
    // The lock is switched on first. Without it the final check for no constraints could pass on a
    // bike that never had one.
    bike->ConstraintsSetup(true);
    DummyDriver* d = Seat(bike);
    ASSERT_TRUE(d->HaveDriver());
    hero->transform()->set_position(bike->transform()->position() + Vector3(5, 0, 0));
    // A hit of 10 out of 80 leaves the rider alive, which shows that being hurt is enough to throw
    // him and death is not needed.
    d->DriverStatus->OnHit(DamageType::Bullet, hero, 10.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_FALSE(d->gameObject()->activeSelf()) << "the rider stayed on";
    EXPECT_EQ(bike->DummyDriver.get(), nullptr);
    EXPECT_EQ(bike->MainRigidbody()->constraints(), platform::RigidbodyConstraints::None);
}

struct RiderContactCase {
    const char* name;
    float speed;
    bool thrown;
};
// GoogleTest finds this overload through the argument's type and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const RiderContactCase& c, std::ostream* os) { *os << c.name; }
class RiderContacts : public DummyDriverTest, public ::testing::WithParamInterface<RiderContactCase> {};

// Riding into a wall: a contact above 10 along its normal throws the AI rider off, a gentle one not.
TEST_P(RiderContacts, AHardContactThrowsAnAiRiderOff) {
    auto* bike = Motorbike();
    ASSERT_NE(bike, nullptr);
    bike->ConstraintsSetup(true);
    DummyDriver* d = Seat(bike);
    GameObject* wall = GameObject::Create("Wall");
    // The bike faces along z and so does its velocity. The wall is 1 thick and centred 4 ahead, so
    // its near face is 3.5 from the bike's origin. The bike starts at y = 0.3, so the wall's
    // centre is at 1.3 and its lower edge at -0.2, leaving no gap above the ground.
    wall->transform()->set_position(bike->transform()->position() + Vector3(0, 1, 4));
    wall->AddComponent<platform::BoxCollider>()->set_size(Vector3(6, 3, 1));
    bike->MainRigidbody()->set_velocity(Vector3(0, 0, GetParam().speed));
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(!d->gameObject()->activeSelf(), GetParam().thrown);
}
// The speeds stand well to either side of the limit of 10, so some speed lost on the way to the
// wall does not change which side a case falls on.
INSTANTIATE_TEST_SUITE_P(Speeds, RiderContacts,
                         ::testing::Values(RiderContactCase{"gentle", 6.0f, false}, RiderContactCase{"hard", 14.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The city's driver templates: each seats a person of its kind, posed sitting by its own animator.
TEST(DriverTemplates, EachSeatsAPersonOfItsKindPosedSitting) {
    // This test does not use the fixture, so it clears the engine itself, both before it starts
    // and at the end, to keep its objects apart from those of other tests.
    platform::Engine::Instance().Reset();
    platform::SceneFile::LoadTagsAndLayers();
    auto* pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
    for (const char* kind : {"Civilian1", "Civilian2", "Civilian3", "Civilian4", "Police"}) {
        SCOPED_TRACE(kind);
        // The kind serves twice: "Police" gives the template "Drivers/DummyDriverPolice", and the
        // person who steps out of it must be named "Police" too.
        GameObject* t = platform::SceneFile::FindTemplate(std::string("Drivers/DummyDriver") + kind);
        ASSERT_NE(t, nullptr);
        auto* d = t->GetComponent<DummyDriver>();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->DriverModel && d->DriverNPC && d->DriverVehStatusPrefab);
        EXPECT_EQ(d->DriverNPC->name(), kind);
        GameObject* model = pools->GetFromPool(d->DriverModel.get(), Vector3::zero(), Quaternion::identity());
        auto* animator = model->GetComponent<platform::Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
        // Ten steps of 0.02 s give the animator 0.2 s to move the bones out of their rest pose.
        // The model stands at the origin, so the height of the hips can be read directly.
        for (int i = 0; i < 10; ++i) platform::Engine::Instance().StepFrame(0.02f);
        platform::Transform* hips = HumanoidStatusNPC::FindHips(model->transform());
        ASSERT_NE(hips, nullptr);
        EXPECT_LT(hips->position().y, 0.7f) << "sitting, not standing";
        // Dead at the wheel: the head drops to the side.
        platform::Transform* head = platform::RigBody::FindBone(model->transform(), "mixamorig:Head");
        ASSERT_NE(head, nullptr);
        // The living pose is saved before the parameter changes. The next 30 steps allow 0.6 s for
        // the change of pose, and the head must then have turned by more than 20 degrees from it.
        const Quaternion alive = head->localRotation();
        animator->SetBool(DummyDriver::DeadPoseParameter, true);
        for (int i = 0; i < 30; ++i) platform::Engine::Instance().StepFrame(0.02f);
        EXPECT_GT(Quaternion::Angle(alive, head->localRotation()), 20.0f);
        pools->ReturnToPool(model);
    }
    platform::Engine::Instance().Reset();
}

// ---- the drivers' table ----

TEST_F(DummyDriverTest, TheDriversTableDrawsForItsCarAndFallsBackToTheDefaultDriver) {
    GameObject* carTemplate = platform::SceneFile::FindTemplate("Car");
    GameObject* policeTemplate = platform::SceneFile::FindTemplate("PoliceCar");
    GameObject* other = MakeDummyTemplate("Other");
    GameObject* notADriver = GameObject::CreateTemplate("NotADriver");
    auto* table = Make<VehicleDriversWeight>("Drivers");
    table->DefaultDriver = dummyTemplate->GetComponent<DummyDriver>();
    VehicleDriversWeight::VehicleDistribution forCars;
    forCars.Vehicle = carTemplate->GetComponent<DrivableVehicle>();
    // A single entry leaves the draw no choice, so the result is certain. The police entry works
    // the same way but holds an object without a DummyDriver, and that must lead to the default
    // driver, as must a null vehicle.
    forCars.Distribution.Chances = {{other, 100.0f}};
    VehicleDriversWeight::VehicleDistribution forPolice;
    forPolice.Vehicle = policeTemplate->GetComponent<DrivableVehicle>();
    forPolice.Distribution.Chances = {{notADriver, 100.0f}};
    table->VehicleDistributions = {forCars, forPolice};
    EXPECT_EQ(table->GetVehicleDriver(carTemplate->GetComponent<DrivableVehicle>()), other->GetComponent<DummyDriver>());
    EXPECT_EQ(table->GetVehicleDriver(policeTemplate->GetComponent<DrivableVehicle>()), table->DefaultDriver.get());
    EXPECT_EQ(table->GetVehicleDriver(nullptr), table->DefaultDriver.get());
}

// ---- the traffic's cars ----

class TrafficSeatTest : public DummyDriverTest {
protected:
    void SetUp() override {
        DummyDriverTest::SetUp();
        for (Vector3 at : {Vector3(60, 0, 0), Vector3(110, 0, 0)}) {
            auto p = std::make_shared<RoadPoint>();
            p->Point = at;
            p->LineCount = 1;
            graph.push_back(p);
        }
        // Links the points both ways: point 0 leads to graph[1] and point 1 to graph[0].
        for (int i = 0; i < 2; ++i) {
            auto l = std::make_shared<RoadLink>();
            l->Link = graph[1 - i];
            graph[static_cast<size_t>(i)]->RoadLinks.push_back(l);
        }
        auto* table = Make<VehicleDriversWeight>("Drivers");
        table->DefaultDriver = dummyTemplate->GetComponent<DummyDriver>();
        traffic->VehicleDriversWeight = table;
        traffic->m_CitizenSpawnVehicles.m_AutoPilotPrefab = platform::SceneFile::FindTemplate("TrafficDriver");
        traffic->m_CitizenSpawnVehicles.m_VehicleList.Items() = {platform::SceneFile::FindTemplate("Car")->GetComponent<DrivableVehicle>()};
        SpawnVehicleList police;
        police.m_AutoPilotPrefab = platform::SceneFile::FindTemplate("PoliceAutopilot");
        police.m_VehicleList.Items() = {platform::SceneFile::FindTemplate("PoliceCar")->GetComponent<DrivableVehicle>()};
        traffic->m_CopsSpawnList.m_Details = {police};
        traffic->CollisionDetectionLayes = 0;
    }
    void TearDown() override {
        ReleaseGraph(graph);
        DummyDriverTest::TearDown();
    }
    // Asks for a car directly at the first road point and returns the newest entry of the
    // manager's list. The tests choose what kind of car comes by setting the police standing or
    // the robot settings beforehand.
    DrivableVehicle* Spawn() {
        const size_t before = traffic->spawnedVehicle.size();
        EXPECT_TRUE(traffic->SpawnVehicleAtPoint(graph[0].get()));
        // The vehicle count is raised by hand here, because SpawnVehicleAtPoint is called
        // directly. Returning the car to the pool lowers it again, and the first traffic test
        // expects it to be back at 0.
        ++traffic->currentVehicleCount;
        EXPECT_EQ(traffic->spawnedVehicle.size(), before + 1);
        return traffic->spawnedVehicle.back().get();
    }
    RoadGraph graph;
};

TEST_F(TrafficSeatTest, ATrafficCarComesWithASeatedDriverAndTakesItBackToThePool) {
    DrivableVehicle* car = Spawn();
    DummyDriver* d = car->GetComponentInChildren<DummyDriver>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->HaveDriver());
    EXPECT_EQ(car->GetVehicleStatus()->Faction, ::Faction::Civilian);
    // The model is remembered before the car goes back, so it can still be checked afterwards.
    // Only the car is returned by hand; the dummy and its model must follow by themselves.
    GameObject* model = d->initedDriverModel.get();
    pool->ReturnToPool(car->gameObject());
    EXPECT_FALSE(d->gameObject()->activeSelf());
    EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(traffic->currentVehicleCount, 0);
    EXPECT_EQ(car->CurrentDriver.get(), nullptr);
    EXPECT_EQ(car->GetVehicleStatus()->Faction, ::Faction::NoneFaction);
}

TEST_F(TrafficSeatTest, EachPoliceCarGivesItsSlotBackOnce) {
    // The call takes a change and not a new value, so the present standing is subtracted to land
    // on -4. From a standing of 1, for example, the change is -5.
    factions->ChangePlayerRelations(::Faction::Police, -4.0f - PoliceStanding());
    Run(1.1f);  // past the police cool-down
    // Nobody left: the slot comes back with the autopilot.
    DrivableVehicle* car = Spawn();
    Autopilot* pilot = car->GetComponentInChildren<Autopilot>();
    ASSERT_NE(pilot, nullptr);
    EXPECT_TRUE(pilot->IsWorking());
    EXPECT_EQ(traffic->currentCopsVehicleCount, 1);
    pool->ReturnToPool(car->gameObject());
    EXPECT_EQ(traffic->currentCopsVehicleCount, 0);
    EXPECT_FALSE(pilot->IsWorking());

    // The officer left alive: the slot comes back with the officer, not with the car.
    Run(1.1f);
    car = Spawn();
    pilot = car->GetComponentInChildren<Autopilot>();
    pilot->DropPassangers();
    EXPECT_TRUE(pilot->DriverExit);
    HumanoidStatusNPC* officer = car->GetComponentInChildren<DummyDriver>()->InitedStatusNPC();
    ASSERT_NE(officer, nullptr);
    // A driver who is let out needs 2.8 s, so after 3 s the officer is out of the car and stays
    // behind when the car goes back to its pool.
    Run(3.0f);
    pool->ReturnToPool(car->gameObject());
    EXPECT_EQ(traffic->currentCopsVehicleCount, 1);
    pool->ReturnToPool(officer->gameObject());
    EXPECT_EQ(traffic->currentCopsVehicleCount, 0);

    // The driver shot at the wheel: the slot comes back at once, and not again with the car.
    Run(1.1f);
    car = Spawn();
    pilot = car->GetComponentInChildren<Autopilot>();
    car->GetComponentInChildren<DummyDriver>()->DriverStatus->OnHit(DamageType::Bullet, hero, 1000.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_TRUE(pilot->DriverExit);
    EXPECT_TRUE(pilot->DriverWasKilled);
    EXPECT_EQ(traffic->currentCopsVehicleCount, 0);
    // The slot was already given back at the death. Returning the car later must leave the count
    // at 0 and not take it to -1.
    Run(2.0f);
    pool->ReturnToPool(car->gameObject());
    EXPECT_EQ(traffic->currentCopsVehicleCount, 0);
}

// Robot cars in the traffic: the burst of three, and the robot that takes a car's place.
class TrafficRobotTest : public TrafficSeatTest {
protected:
    void SetUp() override {
        TrafficSeatTest::SetUp();
        traffic->TransformerAutopilotPrefab = platform::SceneFile::FindTemplate("TransformerAutopilot");
        GameObject* robotCar = platform::SceneFile::FindTemplate("TransformerCar");
        ASSERT_NE(robotCar, nullptr);
        ASSERT_NE(robotCar->GetComponent<CarTransformer>(), nullptr);
        traffic->TransformerVehiclesPrefab = {robotCar->GetComponent<DrivableVehicle>()};
        // The cool-down is 30 s and the last robot is dated to -100, so at the start of a test
        // more than 30 s have passed and the first spawn is a robot car.
        traffic->TransformerSpawnCooldown = traffic->deffTransformerSpawnTime = 30.0f;
        traffic->lastTransformerSpawnTime = -100.0f;
    }
    TransformerAutopilot* PilotOf(DrivableVehicle* car) { return car->GetComponentInChildren<TransformerAutopilot>(); }
};

TEST_F(TrafficRobotTest, ThreeRobotCarsComeInABurstWithTheRobotsHealthThenTheCoolDownRuns) {
    for (int i = 0; i < 3; ++i) {
        DrivableVehicle* car = Spawn();
        ASSERT_NE(PilotOf(car), nullptr) << "spawn " << i;
        EXPECT_TRUE(PilotOf(car)->IsWorking());
        EXPECT_EQ(car->GetComponentInChildren<DummyDriver>(), nullptr) << "a robot car has nobody at the wheel";
        EXPECT_EQ(car->GetVehicleStatus()->Faction, ::Faction::Transformer);
        EXPECT_EQ(car->GetVehicleStatus()->Health.Current, 600.0f);
        EXPECT_EQ(traffic->currentTransformersCount, i + 1);
        // The first two cars of the burst leave the old time in place, which keeps the cool-down
        // open for the next one. Only the third sets it to the present, so the fourth car, 0.2 s
        // later, falls inside the 30 s and is ordinary.
        EXPECT_EQ(traffic->lastTransformerSpawnTime, i < 2 ? -100.0f : platform::Time::time());
        Run(0.2f);
    }
    DrivableVehicle* fourth = Spawn();
    EXPECT_EQ(PilotOf(fourth), nullptr) << "the cool-down runs: ordinary traffic";
    EXPECT_EQ(traffic->currentTransformersCount, 3);
    pool->ReturnToPool(fourth->gameObject());
}

TEST_F(TrafficRobotTest, ARobotCarThatStopsBecomesARobotThatTurnsOnTheHeroAndTheStepEndsThere) {
    DrivableVehicle* car = Spawn();
    TransformerAutopilot* pilot = PilotOf(car);
    ASSERT_NE(pilot, nullptr);
    // The position is copied before the drop, because the car is back in its pool by the time the
    // robot's place is compared with it.
    const Vector3 at = car->transform()->position();
    pilot->DropPassangers();
    // The robot took the car's place; the car and its driver went back to their pools.
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_FALSE(pilot->gameObject()->activeSelf());
    EXPECT_EQ(pilot->Vehicle(), nullptr) << "the drop handed the driver back, links cleared";
    EXPECT_EQ(traffic->currentTransformersCount, 1) << "the robot holds the slot the car held";
    GameObject* robot = pilot->transformer.get();
    ASSERT_NE(robot, nullptr);
    auto* shape = robot->GetComponent<Transformer>();
    EXPECT_TRUE(shape->transformating);
    EXPECT_LT(Vector3::Distance(robot->transform()->position(), at), 0.5f);
    // Four seconds are enough for the change of shape to finish. Until then the robot is marked as
    // transforming, as checked just above.
    Run(4.0f);
    EXPECT_EQ(shape->currentForm, TransformerForm::Robot);
    EXPECT_TRUE(robot->activeSelf());
    // Back to its pool (killed, or out of sight), it gives the slot back.
    pool->ReturnToPool(robot);
    EXPECT_EQ(traffic->currentTransformersCount, 0);
    EXPECT_FALSE(shape->inited);
}

TEST_F(TrafficRobotTest, TheRobotThatLeavesACarTurnsOnItsTarget) {
    GameObject* robot = pool->GetFromPool(platform::SceneFile::FindTemplate("NPC/Robot"), Vector3(0, 0.1f, 0), Quaternion::identity());
    DrivableCar* car = Car("TransformerCar");
    auto* shape = robot->GetComponent<Transformer>();
    // The form is set by hand so that the change starts from the car's shape, as it does when a
    // robot leaves a car in traffic.
    shape->currentForm = TransformerForm::Car;
    shape->Transform(car->gameObject(), hero);
    EXPECT_FALSE(car->gameObject()->activeSelf()) << "the car went back to its pool";
    Run(4.0f);
    EXPECT_EQ(shape->currentForm, TransformerForm::Robot);
    auto* npc = robot->GetComponent<BaseNPC>();
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::Smart) << "it fights";
    EXPECT_TRUE(npc->CurrentController() && npc->CurrentController()->enabled());
}

TEST_F(TrafficRobotTest, ARobotDriverWithoutItsRobotOnlyStopsTheCar) {
    DrivableCar* car = Car();
    GameObject* go = pool->GetFromPool(platform::SceneFile::FindTemplate("TransformerAutopilot"), car->transform()->position(), Quaternion::identity());
    go->transform()->SetParent(car->transform(), true);
    auto* pilot = go->GetComponent<TransformerAutopilot>();
    // The pilot is started directly on the body of an ordinary car, without the traffic manager,
    // so it has no robot to put in the car's place.
    pilot->InitChase(car->MainRigidbody());
    pilot->ChangeDropedCopKillEvent();  // nothing taken yet: nothing to stop watching
    pilot->DropPassangers();
    EXPECT_TRUE(pilot->DriverExit);
    EXPECT_FALSE(pilot->IsWorking());
    EXPECT_EQ(pilot->transformer.get(), nullptr);
    EXPECT_TRUE(car->gameObject()->activeSelf());
    EXPECT_LT(car->MainRigidbody()->velocity().magnitude(), 0.01f);
    // The same clean-up calls are made again after the drop, still with no robot, and must cope
    // with that.
    pilot->ChangeDropedCopKillEvent();
    pilot->DeInit();
    Run(0.5f);
    // An error that is only logged would otherwise go unnoticed, so each one is turned into a
    // failure with its own text.
    for (const std::string& m : log.Messages(platform::LogType::Error)) ADD_FAILURE() << m;
}

}  // namespace
