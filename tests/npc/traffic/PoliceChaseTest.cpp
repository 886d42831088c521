// The generated city with a wanted hero: the traffic sends police cars with chase autopilots, they
// drive up to the hero standing in the street and let their officers out.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "camera/CameraManager.h"
#include "foundation/SectorManager.h"
#include "npc/FactionsManager.h"
#include "npc/BaseNPC.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "vehicles/Autopilot.h"
#include "vehicles/AutoPilotGunController.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/DummyDriver.h"
#include "platform/scene/Instantiate.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/TargetManager.h"

using namespace Game::Traffic;
using Game::Vehicle::Autopilot;
using platform::Vector3;

namespace {

// Each test plays its own first seconds: how long the traffic has run changes what it has sent.
class PoliceChaseInCityTest : public testing_support::FreshGamePlayTest {
protected:
    // The police's standing with the hero set to `relations` (-5: two stars, -9: four).
    static void SetPoliceRelations(float relations) {
        auto* factions = Game::Factions::FactionsManager::Instance();
        ASSERT_NE(factions, nullptr);
        factions->ChangePlayerRelations(::Faction::Police, relations - factions->GetPlayerRelationsValue(::Faction::Police));
    }
};

TEST_F(PoliceChaseInCityTest, AWantedHeroBringsPoliceCarsThatDriveUpAndLetTheirOfficersOut) {
    Run(1.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    // Two stars.
    ASSERT_NO_FATAL_FAILURE(SetPoliceRelations(-5.0f));
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    float closest = std::numeric_limits<float>::max();
    float firstDistance = -1.0f;
    bool officerOut = false;
    int police = 0;
    for (int step = 0; step < 60 * 40 && !officerOut; ++step) {
        Frame();
        police = 0;
        for (const auto& v : traffic.spawnedVehicle) {
            Autopilot* pilot = v ? v->GetComponentInChildren<Autopilot>() : nullptr;
            if (!pilot) continue;
            ++police;
            const float d = Vector3::Distance(v->transform()->position(), hero->transform()->position());
            if (firstDistance < 0.0f) firstDistance = d;
            closest = std::min(closest, d);
            officerOut = officerOut || pilot->DriverExit;
        }
        EXPECT_LE(traffic.currentCopsVehicleCount, 2);
    }
    // The officer stands beside the car, a police person of the traffic's.
    Run(3.0f);
    int officersOnFoot = 0;
    for (const auto& npc : traffic.spawnedNpcs)
        if (npc && npc->StatusNpc && npc->StatusNpc->Faction == ::Faction::Police && npc->transform()->parent() == nullptr) ++officersOnFoot;
    EXPECT_GE(officersOnFoot, 1);
    EXPECT_EQ(traffic.currStarsCount, 2);
    ASSERT_GT(firstDistance, 0.0f) << "no police car came";
    EXPECT_LT(closest, 20.0f);
    EXPECT_LT(closest, firstDistance);
    EXPECT_TRUE(officerOut);
}

// At the low quality's five cars the city soon has every vehicle slot taken, and a traffic car gives
// its slot back only once it drives out of the active sectors: the police would come long after
// the stars went out. A police car that is due takes the slot of an ordinary car out of view.
TEST_F(PoliceChaseInCityTest, WithEveryCarSlotTakenAOneStarHeroStillBringsAPoliceCarAtOnce) {
    Run(0.1f);
    TrafficManager& traffic = TrafficManager::Instance();
    traffic.MaxCountVehicles = 5;
    CameraManager* cameras = CameraManager::Instance();
    ASSERT_NE(cameras, nullptr);
    for (int step = 0; step < 60 * 30 && traffic.currentVehicleCount < traffic.MaxCountVehicles; ++step)
        Frame();
    ASSERT_EQ(traffic.currentVehicleCount, traffic.MaxCountVehicles);
    auto policeCars = [&] {
        int n = 0;
        for (const auto& v : traffic.spawnedVehicle) {
            Autopilot* pilot = v ? v->GetComponentInChildren<Autopilot>() : nullptr;
            if (pilot && !dynamic_cast<Game::Vehicle::TransformerAutopilot*>(pilot)) ++n;
        }
        return n;
    };
    ASSERT_EQ(policeCars(), 0);
    // Two people attacked: one star.
    auto* factions = Game::Factions::FactionsManager::Instance();
    ASSERT_NE(factions, nullptr);
    factions->CommitedACrime();
    factions->CommitedACrime();
    ASSERT_EQ(factions->WantedStars(), 1);
    struct Seen {
        DrivableVehicle* car;
        bool inView;
        float distance;
    };
    std::vector<Seen> before;
    int police = 0;
    for (int step = 0; step < 90 && police == 0; ++step) {
        before.clear();
        const Vector3 centre = SectorManager::Instance()->DynamicWorldCenter();
        for (const auto& v : traffic.spawnedVehicle)
            if (v && v->GetComponentInChildren<TrafficDriver>())
                before.push_back({v.get(), cameras->IsInCameraFrustrum(v->transform()->position()),
                                  Vector3::Distance(v->transform()->position(), centre)});
        Frame();
        police = policeCars();
        EXPECT_LE(traffic.currentVehicleCount, traffic.MaxCountVehicles);
    }
    ASSERT_EQ(police, 1) << "no police car within 1.5 s";
    // The car that gave its slot was neither in view nor near.
    int gone = 0;
    for (const Seen& s : before) {
        const bool still = std::any_of(traffic.spawnedVehicle.begin(), traffic.spawnedVehicle.end(),
                                       [&](const auto& v) { return v.get() == s.car; });
        if (still) continue;
        ++gone;
        EXPECT_FALSE(s.inView);
        EXPECT_GE(s.distance, TrafficManager::SpawnRingMin);
    }
    EXPECT_EQ(gone, 1);
    // With the quota full, no more traffic cars are taken away.
    Run(5.0f);
    EXPECT_EQ(policeCars(), 1);
}

// A police car whose officer got out stays where it stopped: it must not back away down the street
// by itself with the drive it had when it braked beside the hero.
TEST_F(PoliceChaseInCityTest, APoliceCarItsOfficerLeftStaysWhereItStopped) {
    Run(1.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    ASSERT_NO_FATAL_FAILURE(SetPoliceRelations(-5.0f));
    PlayerManager::Instance()->Player->Immortal = true;
    struct Left {
        DrivableVehicle* car;
        Vector3 at;
    };
    std::vector<Left> left;
    for (int step = 0; step < 60 * 40 && left.empty(); ++step) {
        Frame();
        for (const auto& v : traffic.spawnedVehicle) {
            Autopilot* pilot = v ? v->GetComponentInChildren<Autopilot>() : nullptr;
            if (pilot && pilot->DriverExit) left.push_back({v.get(), v->transform()->position()});
        }
    }
    ASSERT_FALSE(left.empty()) << "no officer got out";
    // Long enough for a car creeping away at walking pace to be metres off.
    Run(8.0f);
    for (const Left& l : left) {
        const bool still = std::any_of(traffic.spawnedVehicle.begin(), traffic.spawnedVehicle.end(),
                                       [&](const auto& v) { return v.get() == l.car; });
        if (!still) continue;
        EXPECT_LT(Vector3::Distance(l.car->transform()->position(), l.at), 1.0f) << "the empty police car moved off";
    }
}

// A wanted hero driving off up the avenue: police cars come after the moving car and close in on it.
TEST_F(PoliceChaseInCityTest, PoliceCarsCatchUpWithAWantedHeroDrivingAway) {
    Run(3.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    hero->Immortal = true;
    // A traffic car put at the kerb beside him, facing up the avenue, and the hero at its wheel.
    DrivableVehicle* car = nullptr;
    for (const auto& v : traffic.spawnedVehicle)
        if (v && v->GetComponentInChildren<TrafficDriver>()) car = v.get();
    ASSERT_NE(car, nullptr);
    car->transform()->set_position(hero->transform()->position() + Vector3(4.0f, 0.5f, 0.0f));
    car->transform()->set_rotation(platform::Quaternion::identity());
    Run(0.2f);
    auto* interactions = PlayerInteractionsManager::Instance();
    interactions->InstantEnterVehicle(car, false);
    Run(1.0f);
    ASSERT_TRUE(interactions->IsDrivingAVehicle());
    ASSERT_NO_FATAL_FAILURE(SetPoliceRelations(-5.0f));
    auto* body = car->GetComponent<platform::Rigidbody>();
    ASSERT_NE(body, nullptr);
    platform::InputEvents::KeyDown(platform::KeyCode::W);
    float nearestWhileMoving = std::numeric_limits<float>::max();
    float fastestPolice = 0.0f;
    const Vector3 start = car->transform()->position();
    for (int step = 0; step < 60 * 25; ++step) {
        Frame();
        if (body->velocity().magnitude() < 4.0f) continue;
        for (const auto& v : traffic.spawnedVehicle) {
            if (!v || !v->GetComponentInChildren<Autopilot>()) continue;
            nearestWhileMoving = std::min(nearestWhileMoving, Vector3::Distance(v->transform()->position(), car->transform()->position()));
            if (auto* rb = v->GetComponent<platform::Rigidbody>()) fastestPolice = std::max(fastestPolice, rb->velocity().magnitude());
        }
    }
    platform::InputEvents::KeyUp(platform::KeyCode::W);
    EXPECT_GT(Vector3::Distance(car->transform()->position(), start), 40.0f) << "the hero drove off";
    EXPECT_LT(nearestWhileMoving, 15.0f) << "no police car came up to the moving car";
    EXPECT_GT(fastestPolice, 10.0f) << "the police drive after him, not crawl";
}

TEST_F(PoliceChaseInCityTest, AtFourStarsTheTrafficSendsATankWithItsTurretGunArmed) {
    Run(1.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    ASSERT_NO_FATAL_FAILURE(SetPoliceRelations(-9.0f));
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    Game::Vehicle::AutoPilotGunController* gun = nullptr;
    Game::Vehicle::DrivableTank* tank = nullptr;
    for (int step = 0; step < 60 * 10 && !gun; ++step) {
        Frame();
        for (const auto& v : traffic.spawnedVehicle) {
            auto* t = v ? v->GetComponent<Game::Vehicle::DrivableTank>() : nullptr;
            Autopilot* pilot = t ? t->GetComponentInChildren<Autopilot>() : nullptr;
            if (!pilot) continue;
            tank = t;
            gun = pilot->GetComponentInChildren<Game::Vehicle::AutoPilotGunController>();
        }
    }
    ASSERT_NE(gun, nullptr) << "no police tank came";
    EXPECT_EQ(traffic.currStarsCount, 4);
    EXPECT_TRUE(gun->isInit);
    ASSERT_NE(gun->tankWeapon.get(), nullptr);
    EXPECT_EQ(gun->tankWeapon->transform()->parent(), tank->MainGunOut.get());
    // The crew cannot be pulled out while it works the tank.
    EXPECT_FALSE(tank->IsAbleToEnter());
    // While the police are hostile the turret swings round to the hero by itself, as the hull
    // does (short of the hinge's stop, 160 degrees either side of the hull).
    ASSERT_NE(gun->Tower.get(), nullptr);
    auto flat = [](Vector3 v) { return Vector3(v.x, 0.0f, v.z); };
    auto turretOff = [&] { return Vector3::Angle(flat(gun->Tower->forward()), flat(hero->transform()->position() - gun->Tower->position())); };
    const float before = turretOff();
    Run(3.0f);
    ASSERT_TRUE(tank->gameObject()->activeInHierarchy());
    const float after = turretOff();
    EXPECT_TRUE(after < 30.0f || after < before - 30.0f) << before << " degrees off, then " << after;
}


// Officers who come up to a hero on a motorbike shoot at him there: their shots must reach the
// rider (or the bike), not stop at the bike's marker box that sensors find vehicles by.
TEST_F(PoliceChaseInCityTest, AShotAtAHeroRidingAMotorbikeReachesHim) {
    Run(1.0f);
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    hero->Immortal = true;
    // The motorbike on the pavement ahead of the start.
    DrivableVehicle* bike = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (DrivableVehicle* v : platform::FindObjectsOfType<DrivableVehicle>()) {
        if (v->GetVehicleType() != VehicleType::Motorbike) continue;
        const float d = Vector3::Distance(v->transform()->position(), hero->transform()->position());
        if (d < nearest) nearest = d, bike = v;
    }
    ASSERT_NE(bike, nullptr);
    hero->rigidbody->set_position(bike->transform()->position() - bike->transform()->right() * 1.2f);
    Run(0.5f);
    auto* interactions = PlayerInteractionsManager::Instance();
    platform::InputEvents::KeyDown(platform::KeyCode::F);
    Run(0.1f);
    platform::InputEvents::KeyUp(platform::KeyCode::F);
    for (int i = 0; i < 100 && !interactions->IsDrivingAVehicle(); ++i) Run(0.1f);
    Run(1.0f);
    ASSERT_TRUE(interactions->IsDrivingAVehicle());
    HitEntity* rider = bike->CurrentDriver.get();
    ASSERT_NE(rider, nullptr);
    TargetManager* targets = TargetManager::Instance();
    ASSERT_NE(targets, nullptr);
    // From an officer's gun a few metres off, on either side, ahead and behind.
    const Vector3 aim = rider->transform()->position() + rider->NPCShootVectorOffset();
    const platform::Transform* t = bike->transform();
    for (const Vector3& off : {t->right() * 6.0f, t->right() * -6.0f, t->forward() * 7.0f, t->forward() * -7.0f}) {
        const Vector3 from = t->position() + off + Vector3::up() * 1.4f;
        const CastResult& shot = targets->ShootFromAt(nullptr, from, (aim - from).normalized(), 50.0f);
        const HitEntity* hit = shot.HitEntity.get();
        EXPECT_TRUE(hit == rider || hit == static_cast<const HitEntity*>(bike->GetVehicleStatus()))
            << "from " << off.x << "," << off.z << " the shot stopped at " << (shot.TargetObject ? shot.TargetObject->name() : std::string("nothing"));
    }
}

}  // namespace
