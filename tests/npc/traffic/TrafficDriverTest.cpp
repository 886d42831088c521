#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "foundation/PoolManager.h"
#include "player/Player.h"
#include "player/HitEntity.h"
#include "player/PlayerManager.h"
#include "foundation/SectorManager.h"
#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficLight.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "tests/HeapCount.h"
#include "tests/TestSupport.h"
#include "vehicles/DrivableCar.h"

using namespace platform;
using namespace Game::Traffic;

namespace {

// A straight two-way road along +z on flat ground, the traffic manager and the city's car.
class TrafficDriverTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneFile::LoadTagsAndLayers();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform()->set_position({0, 30, -60});
        GameObject::Create("SectorManager")->AddComponent<SectorManager>();
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(LayerNames::NameToLayer("Terrain"));
        g->AddComponent<BoxCollider>()->set_size({200, 1, 400});
        g->transform()->set_position({0, -0.5f, 0});
        traffic = GameObject::Create("Traffic")->AddComponent<TrafficManager>();
        for (int i = 0; i <= 6; ++i) road.push_back(Point({0, 0, -150.0f + 50.0f * i}));
        for (size_t i = 0; i + 1 < road.size(); ++i) {
            Link(road[i], road[i + 1]);
            Link(road[i + 1], road[i]);
        }
        Frame();
    }
    void TearDown() override {
        ReleaseGraph(graph);
        EngineTest::TearDown();
    }
    RoadPoint* Point(Vector3 at) {
        auto p = std::make_shared<RoadPoint>();
        p->Point = at;
        p->LineCount = 2;
        graph.push_back(p);
        return p.get();
    }
    void Link(RoadPoint* a, RoadPoint* b) {
        auto l = std::make_shared<RoadLink>();
        for (auto& s : graph)
            if (s.get() == b) l->Link = s;
        l->SpacerLineWidth = 0.5f;
        a->RoadLinks.push_back(l);
    }
    // A car of the city on lane 1 of the segment from -> to, driven by a traffic driver.
    TrafficDriver* Drive(RoadPoint* from, RoadPoint* to, float maxSpeed = 100.0f) {
        GameObject* t = SceneFile::FindTemplate("Car");
        EXPECT_NE(t, nullptr);
        Vector3 start, end;
        traffic->CalcTargetPoint(from, to, 1, start, end);
        GameObject* car = pools->GetFromPool(t, start, Quaternion::LookRotation(end - start));
        auto* body = car->GetComponent<DrivableVehicle>();
        body->MaxSpeed = maxSpeed;
        GameObject* d = SceneFile::FindTemplate("TrafficDriver");
        EXPECT_NE(d, nullptr);
        GameObject* driverObject = pools->GetFromPool(d, start, Quaternion::identity());
        driverObject->transform()->SetParent(car->transform(), true);
        auto* driver = driverObject->GetComponent<TrafficDriver>();
        driver->Init(body->MainRigidbody(), body->VehiclePoints.TrafficDriverPosition.get(), from, to, 1);
        return driver;
    }
    PoolManager* pools = nullptr;
    TrafficManager* traffic = nullptr;
    RoadGraph graph;
    std::vector<RoadPoint*> road;
};

TEST_F(TrafficDriverTest, CruiseSpeedIsAFifthToTwoFifthsOfTheTopSpeedAndAtMostAHundred) {
    struct Case {
        float top, low, high;
    } cases[] = {{200.0f, 40.0f, 78.0f}, {400.0f, 80.0f, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        for (int i = 0; i < 10; ++i) {
            TrafficDriver* d = Drive(road[1], road[2], c.top);
            EXPECT_GE(d->cruiseVel, c.low);
            EXPECT_LE(d->cruiseVel, c.high);
            pools->ReturnToPool(d->drivableVehicle->gameObject());
        }
    }
}

TEST_F(TrafficDriverTest, ASpeedLimitHoldsTheCarWithinThirtyMetresOfItsPoint) {
    TrafficDriver* d = Drive(road[1], road[2]);
    d->cruiseVel = 60.0f;
    road[2]->SpeedLimit = 30.0f;
    d->RootBody->set_position(road[2]->Point - Vector3(0, 0, 40));
    EXPECT_NEAR(d->CalcCurrentCruiseVel(), 60.0f * 0.2777778f, 1e-3f);
    d->RootBody->set_position(road[2]->Point - Vector3(0, 0, 20));
    EXPECT_NEAR(d->CalcCurrentCruiseVel(), 30.0f * 0.2777778f, 1e-3f);
    d->roadBlocked = true;
    EXPECT_EQ(d->CalcCurrentCruiseVel(), 0.0f);
}

TEST_F(TrafficDriverTest, ACarDrivesItsLaneOnPastThePointsAndStopsBeforeARedLightsBlocker) {
    TrafficDriver* d = Drive(road[1], road[2]);
    Rigidbody* body = d->RootBody.get();
    const float startZ = body->position().z;
    Run(6.0f);
    // It drives north in lane 1: right of the centre line.
    EXPECT_GT(body->position().z, startZ + 20.0f);
    EXPECT_GT(body->position().x, 0.5f);
    EXPECT_LT(body->position().x, 4.0f);
    // A blocker across the lane ahead: the car stops short of it and stays.
    float blockerZ = body->position().z + 35.0f;
    GameObject* blocker = GameObject::Create("Blocker");
    blocker->set_layer(LayerNames::NameToLayer(TrafficLight::TrafficObstaclesLayerName));
    blocker->transform()->set_position({2.0f, 1.0f, blockerZ});
    auto* box = blocker->AddComponent<BoxCollider>();
    box->set_size({4, 2, 1});
    box->set_isTrigger(true);
    Run(12.0f);
    EXPECT_LT(body->position().z, blockerZ - 1.0f);
    EXPECT_LT(body->velocity().magnitude(), 1.0f);
    EXPECT_TRUE(d->roadBlocked);
    // The light turns green: it drives on past.
    GameObject::Destroy(blocker);
    Run(8.0f);
    EXPECT_GT(body->position().z, blockerZ + 5.0f);
}

// What stands in the lane ahead: a red light's blocker or anything solid stops the car; a sensor
// volume (another car's look-ahead box, a sound or water ball) does not, or two cars whose boxes
// met at a crossing would wait for each other for good.
TEST_F(TrafficDriverTest, OnlySolidThingsAndRedLightBlockersStopTheCar) {
    struct Case {
        const char* what;
        const char* layer;
        bool trigger;
        bool stops;
        float yaw = 0.0f;  // degrees: a blocker faces the way of the traffic its light holds
    } cases[] = {
        {"a red light's blocker", TrafficLight::TrafficObstaclesLayerName, true, true},
        {"a red light's blocker a little askew to the car", TrafficLight::TrafficObstaclesLayerName, true, true, 40.0f},
        // A car turning in a crossing meets the lanes that arrive from the side.
        {"a red light's blocker for the traffic from the side", TrafficLight::TrafficObstaclesLayerName, true, false, 90.0f},
        {"a red light's blocker for the oncoming traffic", TrafficLight::TrafficObstaclesLayerName, true, false, 180.0f},
        {"a solid box", "Default", false, true},
        {"a solid box across the way", "Default", false, true, 90.0f},
        {"a sensor volume", "Ignore Raycast", true, false},
        {"a trigger on the default layer", "Default", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficDriver* d = Drive(road[1], road[2]);
        Rigidbody* body = d->RootBody.get();
        const float thingZ = body->position().z + 35.0f;
        GameObject* thing = GameObject::Create("Thing");
        thing->set_layer(LayerNames::NameToLayer(c.layer));
        thing->transform()->set_position({body->position().x, 1.0f, thingZ});
        thing->transform()->set_rotation(Quaternion::Euler(0.0f, c.yaw, 0.0f));
        auto* box = thing->AddComponent<BoxCollider>();
        box->set_size({3, 2, 3});
        box->set_isTrigger(c.trigger);
        if (c.stops) {
            // Seen at rest before it has waited long enough to back off from a solid thing.
            for (float t = 0.0f; t < 10.0f && !(d->roadBlocked && body->velocity().magnitude() < 0.3f); t += 0.02f) Frame();
            EXPECT_LT(body->position().z, thingZ - 1.0f);
            EXPECT_TRUE(d->roadBlocked);
        } else {
            Run(10.0f);
            EXPECT_GT(body->position().z, thingZ + 5.0f);
        }
        GameObject::Destroy(thing);
        pools->ReturnToPool(d->drivableVehicle->gameObject());
        Run(0.1f);
    }
}

// Held at rest for good by what no signal or queue explains, a car backs off, takes the other lane
// and goes on; behind a red light, a person or a driven car going its way it waits as long as it takes.
TEST_F(TrafficDriverTest, ACarHeldForGoodBacksOffAndTakesTheOtherLaneButWaitsAtARedLightOrInAQueue) {
    enum class Thing { RedLight, Pole, CarNobodyDrives, DrivenCarAhead, Person };
    struct Case {
        const char* what;
        Thing thing;
        bool backsOff, getsPast;
    } cases[] = {
        {"a red light's blocker", Thing::RedLight, false, false},
        {"a pole in its lane", Thing::Pole, true, true},
        {"a car whose driver was shot at the wheel, standing in its lane", Thing::CarNobodyDrives, true, true},
        {"a driven car ahead going its way", Thing::DrivenCarAhead, false, false},
        {"a person standing in its lane", Thing::Person, false, false},
    };
    // The cars' cruise speeds come from the shared numbers: drawn the same whatever ran before.
    Random::InitState(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficDriver* d = Drive(road[1], road[2]);
        Rigidbody* body = d->RootBody.get();
        const float thingZ = body->position().z + 35.0f;
        GameObject* thing = nullptr;
        GameObject* standing = nullptr;
        GameObject* atWheel = nullptr;
        if (c.thing == Thing::CarNobodyDrives || c.thing == Thing::DrivenCarAhead) {
            standing = pools->GetFromPool(SceneFile::FindTemplate("Car"), {2.0f, 0.5f, thingZ + 2.0f}, Quaternion::identity());
            auto* car = standing->GetComponent<DrivableVehicle>();
            ASSERT_NE(car, nullptr);
            // Someone sits at its wheel either way: a dead body, or its traffic driver at work.
            thing = GameObject::Create("Driver");
            car->CurrentDriver = thing->AddComponent<HitEntity>();
            if (c.thing == Thing::DrivenCarAhead) {
                atWheel = GameObject::Create("TrafficDriver");
                atWheel->AddComponent<TrafficDriver>();
                atWheel->transform()->SetParent(car->transform(), false);
            }
            // Held where it stands, as a car with its brakes on.
            car->MainRigidbody()->set_isKinematic(true);
        } else {
            thing = GameObject::Create("Thing");
            thing->transform()->set_position({2.0f, 1.0f, thingZ});
            auto* box = thing->AddComponent<BoxCollider>();
            box->set_size({2.5f, 2, c.thing == Thing::Pole ? 0.3f : 1.0f});
            if (c.thing == Thing::RedLight) {
                thing->set_layer(LayerNames::NameToLayer(TrafficLight::TrafficObstaclesLayerName));
                box->set_isTrigger(true);
            }
            if (c.thing == Thing::Person) thing->AddComponent<HitEntity>();
        }
        // At rest in front of it first.
        for (float t = 0.0f; t < 10.0f && !(d->roadBlocked && body->velocity().magnitude() < 0.3f); t += 0.02f) Frame();
        ASSERT_TRUE(d->roadBlocked);
        const float stopZ = body->position().z;
        // How far it ever went back from the furthest it had come.
        float furthest = stopZ, back = 0.0f;
        bool otherLane = false;
        for (float t = 0.0f; t < 25.0f && body->position().z < thingZ + 8.0f; t += 0.02f) {
            Frame();
            furthest = std::max(furthest, body->position().z);
            back = std::max(back, furthest - body->position().z);
            otherLane = otherLane || d->line == 2;
        }
        if (c.backsOff) {
            EXPECT_GT(back, 1.0f) << "it backs off";
            EXPECT_TRUE(otherLane);
        } else {
            // It may rock as it edges up, but never reverses away.
            EXPECT_LT(back, 0.6f) << "it never backed off";
            EXPECT_FALSE(otherLane);
        }
        if (c.getsPast)
            EXPECT_GT(body->position().z, thingZ + 8.0f);
        else
            EXPECT_LT(body->position().z, thingZ - 1.0f);
        if (atWheel) Object::DestroyImmediate(atWheel);
        if (standing) pools->ReturnToPool(standing);
        if (thing) Object::DestroyImmediate(thing);
        pools->ReturnToPool(d->drivableVehicle->gameObject());
        Run(0.1f);
    }
}

// Held by a pole with something standing close behind it, a car backs off only as far as the room
// behind allows: it never backs into what stands there, be it a car, a person or a bin.
TEST_F(TrafficDriverTest, ACarBackingOffStopsShortOfWhatStandsBehindIt) {
    for (float gap : {1.5f, 4.0f}) {
        SCOPED_TRACE(gap);
        TrafficDriver* d = Drive(road[1], road[2]);
        Rigidbody* body = d->RootBody.get();
        const float poleZ = body->position().z + 35.0f;
        GameObject* pole = GameObject::Create("Pole");
        pole->transform()->set_position({2.0f, 1.0f, poleZ});
        pole->AddComponent<BoxCollider>()->set_size({2.5f, 2, 0.3f});
        for (float t = 0.0f; t < 10.0f && !(d->roadBlocked && body->velocity().magnitude() < 0.3f); t += 0.02f) Frame();
        ASSERT_TRUE(d->roadBlocked);
        // A light crate that any touch would push, `gap` metres behind the car's tail.
        const float tail = body->position().z - d->drivableVehicle->VehicleSpecificPrefab->MaxLength * 0.5f;
        GameObject* crate = GameObject::Create("Crate");
        crate->transform()->set_position({body->position().x, 0.6f, tail - gap - 0.5f});
        crate->AddComponent<BoxCollider>()->set_size({1.5f, 1.2f, 1.0f});
        auto* crateBody = crate->AddComponent<Rigidbody>();
        crateBody->set_mass(20.0f);
        Run(0.5f);
        const Vector3 crateAt = crate->transform()->position();
        const float stopZ = body->position().z;
        float nearest = stopZ;
        bool otherLane = false;
        for (float t = 0.0f; t < 12.0f; t += 0.02f) {
            Frame();
            nearest = std::min(nearest, body->position().z);
            otherLane = otherLane || d->line == 2;
        }
        EXPECT_TRUE(otherLane) << "it was judged held for good";
        EXPECT_LT(Vector3::Distance(crate->transform()->position(), crateAt), 0.05f) << "the crate was bumped";
        // With room behind it still backs off.
        if (gap > 3.0f) {
            EXPECT_GT(stopZ - nearest, 1.0f);
        }
        Object::DestroyImmediate(crate);
        Object::DestroyImmediate(pole);
        pools->ReturnToPool(d->drivableVehicle->gameObject());
        Run(0.1f);
    }
}

// What touches the car's sensor blocks it, unless it is a part of the car itself (a seat, a door
// that has a body of its own).
TEST_F(TrafficDriverTest, TheCarsOwnPartsInItsSensorNeverBlockIt) {
    for (bool ownPart : {true, false}) {
        SCOPED_TRACE(ownPart ? "a part of the car" : "a box of its own");
        TrafficDriver* d = Drive(road[1], road[2]);
        Run(2.0f);
        ASSERT_FALSE(d->roadBlocked);
        Transform* car = d->drivableVehicle->transform();
        GameObject* thing = GameObject::Create("Thing");
        thing->set_layer(LayerNames::NameToLayer(TrafficLight::TrafficObstaclesLayerName));
        // Well inside the sensor, which reaches from the car's front as far as it goes in 1.2 s.
        thing->transform()->set_position(car->TransformPoint(Vector3(0.0f, 0.5f, 10.0f)));
        auto* box = thing->AddComponent<BoxCollider>();
        box->set_size({2, 2, 2});
        box->set_isTrigger(true);
        // A body of its own, so that it meets the sensor even when it rides on the car.
        thing->AddComponent<Rigidbody>()->set_isKinematic(true);
        if (ownPart) thing->transform()->SetParent(car, true);
        Run(0.2f);
        EXPECT_EQ(d->roadBlocked, !ownPart);
        Object::DestroyImmediate(thing);
        pools->ReturnToPool(d->drivableVehicle->gameObject());
        Run(0.5f);
    }
}

TEST_F(TrafficDriverTest, APooledDriverTakesAMotorbikeThenACarWithoutMemoryForTheirWheels) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    Vector3 start, end;
    traffic->CalcTargetPoint(road[1], road[2], 1, start, end);
    auto* bike = pools->GetFromPool(SceneFile::FindTemplate("Motorbike"), start, Quaternion::identity())->GetComponent<DrivableVehicle>();
    auto* car = pools->GetFromPool(SceneFile::FindTemplate("Car"), start + Vector3(0, 0, 10), Quaternion::identity())->GetComponent<DrivableVehicle>();
    GameObject* driverObject = pools->GetFromPool(SceneFile::FindTemplate("TrafficDriver"), start, Quaternion::identity());
    auto* driver = driverObject->GetComponent<TrafficDriver>();
    // Seated once in each first, so what joins the physics world once has joined it.
    for (DrivableVehicle* v : {car, bike}) {
        driverObject->transform()->SetParent(v->transform(), true);
        driver->Init(v->MainRigidbody(), v->VehiclePoints.TrafficDriverPosition.get(), road[1], road[2], 1);
        driver->DeInit();
    }
    GameObject* fresh = pools->GetFromPool(SceneFile::FindTemplate("TrafficDriver"), start, Quaternion::identity());
    ASSERT_NE(fresh, driverObject);
    auto* other = fresh->GetComponent<TrafficDriver>();
    long made = 0;
    for (DrivableVehicle* v : {bike, car}) {
        driverObject->transform()->SetParent(nullptr, true);
        fresh->transform()->SetParent(v->transform(), true);
        testing_support::HeapCount heap;
        other->Init(v->MainRigidbody(), v->VehiclePoints.TrafficDriverPosition.get(), road[1], road[2], 1);
        made += heap.Count();
        EXPECT_EQ(other->wheels.size(), v == bike ? 2u : 4u);
        other->DeInit();
    }
    EXPECT_EQ(made, 0);
}

TEST_F(TrafficDriverTest, ReturningTheCarStopsItsDriver) {
    TrafficDriver* d = Drive(road[1], road[2]);
    pools->AddBeforeReturnEvent(d->gameObject(), [d](GameObject*) { d->DeInit(); });
    d->DisableControll();
    EXPECT_FALSE(d->IsControlled);
    for (auto& w : d->wheels) EXPECT_FLOAT_EQ(w->brakeTorque(), d->brakeTorque);
    pools->ReturnToPool(d->gameObject());
    EXPECT_FALSE(d->RootBody);
}

}  // namespace

#include "foundation/ObjectRespawner.h"
#include "platform/scene/Instantiate.h"
#include "platform/store/SettingsStore.h"
#include "tests/GamePlaySupport.h"
#include "npc/DriverStatus.h"
#include "vehicles/DummyDriver.h"

namespace {

// The generated city: cars spawn in the ring around the hero and drive the streets.
TEST(TrafficInCityTest, CarsSpawnAroundTheHeroAndDriveTheStreets) {
    Engine::Instance().Reset();
    SettingsStore::OpenInMemory();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Engine::Instance().Run(1.0f, 1.0f / 60.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    std::map<const DrivableVehicle*, Vector3> firstSeen;
    float furthest = 0.0f;
    for (int s = 0; s < 40; ++s) {
        Engine::Instance().Run(1.0f, 1.0f / 60.0f);
        for (const auto& v : traffic.spawnedVehicle) {
            if (!v) continue;
            Vector3 p = v->transform()->position();
            auto [it, fresh] = firstSeen.emplace(v.get(), p);
            if (!fresh) furthest = std::max(furthest, Vector3::Distance(it->second, p));
        }
    }
    EXPECT_GE(firstSeen.size(), 3u);
    EXPECT_LE(traffic.currentVehicleCount, traffic.MaxCountVehicles);
    EXPECT_EQ(traffic.currentVehicleCount, static_cast<int>(traffic.spawnedVehicle.size()));
    EXPECT_GT(furthest, 40.0f);
    for (const auto& v : traffic.spawnedVehicle) {
        ASSERT_TRUE(v);
        EXPECT_NE(v->GetComponentInChildren<TrafficDriver>(), nullptr);
        // Someone sits at the wheel: a hit target that stands for a person of the city.
        auto* seated = v->GetComponentInChildren<Game::Vehicle::DummyDriver>();
        ASSERT_NE(seated, nullptr);
        EXPECT_TRUE(seated->HaveDriver());
        ASSERT_NE(v->CurrentDriver.get(), nullptr);
        EXPECT_EQ(v->CurrentDriver.get(), seated->DriverStatus.get());
        EXPECT_EQ(v->CurrentDriver->Faction, ::Faction::Civilian);
    }
    Engine::Instance().Reset();
}

// A traffic car keeps to its lane and waits behind whatever stands in it, so a vehicle parked in a
// lane would hold a queue there for good: the city's parked cars and bikes stand clear of every lane.
TEST(TrafficInCityTest, ParkedVehiclesStandClearOfTheLanes) {
    Engine::Instance().Reset();
    SettingsStore::OpenInMemory();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Engine::Instance().Run(0.2f, 1.0f / 60.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    ASSERT_FALSE(traffic.points.empty());
    ASSERT_NE(PlayerManager::Instance(), nullptr);
    ASSERT_NE(PlayerManager::Instance()->Player.get(), nullptr);
    const Vector3 start = PlayerManager::Instance()->Player->transform()->position();
    int spots = 0, nearStart = 0;
    for (ObjectRespawner* r : platform::FindObjectsOfType<ObjectRespawner>(true)) {
        const std::string& name = r->gameObject()->name();
        if (name.rfind("Parked", 0) != 0 && name.rfind("Show", 0) != 0 && name != "PoliceParking") continue;
        const Vector3 at = r->transform()->position();
        ++spots;
        nearStart += Vector3::Distance(at, start) < 30.0f ? 1 : 0;
        for (const auto& p : traffic.points)
            for (const auto& link : p->RoadLinks) {
                if (!link || !link->Link) continue;
                // A car spawned at a point takes one of its lanes; one routed onto the link takes one of the next point's.
                const int lanes = std::max(p->LineCount, link->Link->LineCount);
                for (int k = 1; k <= lanes; ++k) {
                    Vector3 a, b;
                    traffic.CalcTargetPoint(p.get(), link->Link.get(), k, a, b);
                    Vector3 ab(b.x - a.x, 0.0f, b.z - a.z), ap(at.x - a.x, 0.0f, at.z - a.z);
                    const float t = std::clamp(Vector3::Dot(ap, ab) / std::max(ab.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
                    const float off = (ap - ab * t).magnitude();
                    // Half a lane and half a car's width.
                    EXPECT_GT(off, traffic.RoadLineSize * 0.5f + 0.95f)
                        << name << " at (" << at.x << ", " << at.z << ") stands in lane " << k << " from (" << p->Point.x << ", " << p->Point.z
                        << ") to (" << link->Link->Point.x << ", " << link->Link->Point.z << ")";
                }
            }
    }
    EXPECT_GT(spots, 40);
    // The start's car and robot car at the avenue's kerb are among them.
    EXPECT_GE(nearStart, 2);
    Engine::Instance().Reset();
}

// In dense traffic (twice the settings' most), cars hold each other in crossings (turning across each
// other, nose to nose) or stand nose to a pole: none may stand for half a minute or more. The seed is
// one where crossings locked for good with ten cars in them before held cars backed off.
// Seed 1 once locked a crossing for 40 s: a car turning in it stopped at the red light of the lanes
// it was turning across.
TEST(TrafficInCityTest, InDenseTrafficNoCarStandsHalfAMinute) {
    for (int seed : {4, 1}) {
        SCOPED_TRACE(seed);
        Engine::Instance().Reset();
        SettingsStore::OpenInMemory();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Engine::Instance().Run(0.1f, 1.0f / 60.0f);
        Random::InitState(seed);
        TrafficManager& traffic = TrafficManager::Instance();
        traffic.MaxCountVehicles = 20;
        struct Standing {
            Vector3 at;
            float since;
        };
        std::map<const DrivableVehicle*, Standing> standing;
        int longest = 0;
        for (float t = 0.0f; t < 100.0f; t += 0.5f) {
            Engine::Instance().Run(0.5f, 1.0f / 60.0f);
            std::map<const DrivableVehicle*, Standing> now;
            for (const auto& v : traffic.spawnedVehicle) {
                if (!v) continue;
                auto* driver = v->GetComponentInChildren<TrafficDriver>();
                if (!driver || !driver->IsControlled) continue;
                const Vector3 p = v->transform()->position();
                auto it = standing.find(v.get());
                Standing s{p, t};
                if (it != standing.end() && Vector3::Distance(it->second.at, p) < 1.0f) s = it->second;
                EXPECT_LT(t - s.since, 30.0f) << "a car stands at (" << p.x << ", " << p.z << ") since " << s.since << " s";
                longest = std::max(longest, static_cast<int>(t - s.since));
                now[v.get()] = s;
            }
            standing = std::move(now);
            if (testing::Test::HasFailure()) break;
        }
        // Some waited at red lights.
        EXPECT_GT(longest, 5);
        if (testing::Test::HasFailure()) break;
    }
    Engine::Instance().Reset();
}

// A car goes back to its pool still moving; taken again at a lane's start, it must not slide off the
// lane with the speed of its last drive (a car so spawned slid sideways over the kerb into a lamp post).
TEST(TrafficInCityTest, ACarTakenAgainFromItsPoolStartsAtRest) {
    Engine::Instance().Reset();
    SettingsStore::OpenInMemory();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Engine::Instance().Run(1.0f, 1.0f / 60.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    ASSERT_FALSE(traffic.spawnedVehicle.empty());
    DrivableVehicle* car = traffic.spawnedVehicle.front().get();
    ASSERT_NE(car->MainRigidbody(), nullptr);
    car->MainRigidbody()->set_velocity(Vector3(12.0f, 0.0f, 3.0f));
    car->MainRigidbody()->set_angularVelocity(Vector3(0.0f, 2.0f, 0.0f));
    ASSERT_TRUE(PoolManager::Instance()->ReturnToPool(car->gameObject()));
    traffic.MaxCountVehicles = 1000;
    // A point of the road near the hero, away from the crossings; the car lists pick a model at
    // random, so spawn until that car comes back.
    const Vector3 hero = PlayerManager::Instance()->Player->transform()->position();
    RoadPoint* at = nullptr;
    for (const auto& p : traffic.points)
        if (p->RoadLinks.size() == 2 && (!at || Vector3::Distance(p->Point, hero) < Vector3::Distance(at->Point, hero))) at = p.get();
    ASSERT_NE(at, nullptr);
    bool again = false;
    for (int i = 0; i < 200 && !again; ++i) {
        if (!traffic.SpawnVehicleAtPoint(at)) continue;
        DrivableVehicle* taken = traffic.spawnedVehicle.back().get();
        again = taken == car;
        if (!again) PoolManager::Instance()->ReturnToPool(taken->gameObject());
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(car->MainRigidbody()->velocity(), Vector3::zero());
    EXPECT_EQ(car->MainRigidbody()->angularVelocity(), Vector3::zero());
    Engine::Instance().Reset();
}

}  // namespace

// In the generated city the traffic keeps to the lights and the crossings: over a minute and a half
// some car stands still with a red light's blocker just ahead of it, and some car has turned off the
// street it started on.
TEST(TrafficInCityTest, CarsStopAtRedLightsAndTurnAtCrossings) {
    Engine::Instance().Reset();
    SettingsStore::OpenInMemory();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Engine::Instance().Run(1.0f, 1.0f / 60.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    const std::vector<TrafficLight*> lights = platform::FindObjectsOfType<TrafficLight>();
    ASSERT_FALSE(lights.empty());
    auto flat = [](Vector3 v) { return Vector3(v.x, 0.0f, v.z); };
    struct Seen {
        Vector3 startForward, last;
        float travelled = 0.0f;
        bool stoppedAtRed = false, turned = false;
    };
    std::map<const DrivableVehicle*, Seen> seen;
    std::vector<Vector3> redBlockers;
    for (int s = 0; s < 90 * 4; ++s) {
        Engine::Instance().Run(0.25f, 1.0f / 60.0f);
        redBlockers.clear();
        for (TrafficLight* l : lights)
            if (!l->LightAndObjects.empty())
                for (const auto& o : l->LightAndObjects[static_cast<size_t>(TrafficLightColor::Red)].Objects)
                    if (o && o->activeInHierarchy() && o->GetComponent<platform::Collider>())
                        redBlockers.push_back(o->transform()->position());
        for (const auto& v : traffic.spawnedVehicle) {
            if (!v) continue;
            const Vector3 p = v->transform()->position();
            const Vector3 forward = flat(v->transform()->forward()).normalized();
            auto [it, fresh] = seen.try_emplace(v.get(), Seen{forward, p});
            Seen& car = it->second;
            if (fresh) continue;
            const float moved = Vector3::Distance(car.last, p);
            car.travelled += moved;
            car.last = p;
            if (car.travelled > 20.0f && Vector3::Angle(car.startForward, forward) > 70.0f) car.turned = true;
            if (moved < 0.05f)
                for (const Vector3& b : redBlockers) {
                    const Vector3 ahead = flat(b - p);
                    if (ahead.magnitude() < 12.0f && Vector3::Dot(ahead.normalized(), forward) > 0.7f) car.stoppedAtRed = true;
                }
        }
    }
    int stoppedAtRed = 0, turned = 0;
    for (const auto& [car, s] : seen) {
        stoppedAtRed += s.stoppedAtRed ? 1 : 0;
        turned += s.turned ? 1 : 0;
    }
    EXPECT_GT(stoppedAtRed, 0) << "no car waited at a red light";
    EXPECT_GT(turned, 0) << "no car turned at a crossing";
    Engine::Instance().Reset();
}
