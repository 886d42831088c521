// A car job in the generated city, played with the keys: the hero walks into its start, gets into a
// parked car, drives it through its point to the garage, gets out there and is paid; the job is
// remembered by the next load of the scene, its follow-up offered, the standings it changed kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frontend/InGameLogManager.h"
#include "missions/DialogManager.h"
#include "missions/GameEventManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/TravelTasks.h"
#include "npc/FactionsManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/CityTest.h"
#include "vehicles/DrivableCar.h"

using namespace Game::GlobalComponent::Qwest;
using Game::Factions::FactionsManager;
using Game::Vehicle::DrivableCar;
using platform::InputEvents;
using platform::KeyCode;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Every mission before the car job, in the order the chain offers them.
const char* const kBefore[] = {"Tasko",   "Transfer", "Street racing", "Race 2",    "Race 3",    "Race 4",
                               "Race 5", "Jumping",  "Jumping 2",     "Jumping 3", "Jumping 4"};

class CarMissionInCityTest : public testing_support::CityTest {
protected:
    void BeforeLoading() override {
        platform::Dictionary<std::string, bool> done;
        for (const char* name : kBefore) done[name] = true;
        QwestProfile::set_QwestStatus(done);
    }
    void SetUp() override {
        CityTest::SetUp();
        // Nobody crosses or drives into the lane the test measures.
        testing_support::ClearPedestrians();
        if (auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull()) traffic->MaxCountVehicles = 0;
        hub = GameEventManager::Instance();
        ASSERT_NE(hub, nullptr);
        hero = PlayerManager::Instance()->Player.get();
        ASSERT_NE(hero, nullptr);
        interactions = PlayerInteractionsManager::Instance();
        ASSERT_NE(interactions, nullptr);
    }
    void TearDown() override {
        platform::Time::set_timeScale(1.0f);
        CityTest::TearDown();
    }
    // Space through the dialogs on screen and Enter on the complete panel, as a player would.
    void Acknowledge() {
        for (int i = 0; i < 400; ++i) {
            auto* dialogs = Game::DialogSystem::DialogManager::InstanceOrNull();
            auto* panel = QwestCompletePanel::InstanceOrNull();
            if (dialogs && dialogs->IsShowing()) {
                Tap(KeyCode::Space);
            } else if (panel && panel->RewardShown()) {
                rewardPanelSeen = true;
                Tap(KeyCode::Return);
            } else if (platform::Time::timeScale() == 0.0f) {
                Frame();  // the banner before the reward lines
            } else {
                return;
            }
        }
    }
    // The parked car nearest to `at`: no one drives it and it stands still.
    DrivableCar* ParkedCarNear(const Vector3& at) const {
        DrivableCar* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (DrivableCar* car : platform::FindObjectsOfType<DrivableCar>()) {
            platform::Rigidbody* body = car->MainRigidbody();
            if (car->controller || !body || body->velocity().magnitude() > 0.1f) continue;
            const float d = Vector3::Distance(car->transform()->position(), at);
            if (d < bestDistance) {
                bestDistance = d;
                best = car;
            }
        }
        return best;
    }
    // Puts the car on the road `before` metres short of `point`, heading for it, at rest.
    void LineUp(DrivableCar* car, const Vector3& point, const Vector3& heading, float before) {
        platform::Rigidbody* body = car->MainRigidbody();
        const Vector3 at = point - heading * before + Vector3(0.0f, 0.6f, 0.0f);
        body->set_position(at);
        body->set_rotation(Quaternion::LookRotation(heading, Vector3::up()));
        body->set_velocity(Vector3::zero());
        body->set_angularVelocity(Vector3::zero());
        Run(1.0f);
    }
    float Speed(DrivableCar* car) const { return car->MainRigidbody()->velocity().magnitude(); }
    bool LogShows(const std::string& line) const {
        InGameLogManager* log = InGameLogManager::Instance();
        for (const auto* lines : {&log->Waiting(), &log->Shown()})
            for (const auto& t : *lines)
                if (t && t->text() == line) return true;
        return false;
    }

    GameEventManager* hub = nullptr;
    Player* hero = nullptr;
    PlayerInteractionsManager* interactions = nullptr;
    bool rewardPanelSeen = false;
};

}  // namespace

TEST_F(CarMissionInCityTest, TheHeroTakesACarToTheGarageGetsOutThereAndIsPaidAndTheJobIsRemembered) {
    std::shared_ptr<Qwest> job = hub->Find("Car business");
    ASSERT_NE(job, nullptr);
    ASSERT_NE(hub->StartMarkerOf(*job), nullptr) << "the car job is offered once the missions before it are done";
    ASSERT_EQ(job->TasksList.size(), 3u);
    auto* drive = dynamic_cast<DriveToPointTask*>(job->TasksList[1].get());
    auto* leave = dynamic_cast<LeaveACarAtPointTask*>(job->TasksList[2].get());
    ASSERT_TRUE(drive && leave);
    const int money = PlayerInfoManager::Money();
    FactionsManager* factions = FactionsManager::Instance();
    const float gang = factions->GetPlayerRelationsValue(Faction::Gang);

    // On foot into the start: stand a few steps south of it, facing it, and hold W.
    const Vector3 start = job->StartPosition;
    const Vector3 from(start.x, 0.2f, start.z - 6.0f);
    EXPECT_FALSE(platform::Physics::SphereCast(platform::Ray(from + Vector3(0, 1.0f, 0), Vector3::forward()), 0.4f, 6.0f, ~0,
                                               platform::QueryTriggerInteraction::Ignore))
        << "the way to the start is open";
    hero->rigidbody->set_position(from);
    hero->rigidbody->set_rotation(Quaternion::identity());
    Run(0.5f);
    InputEvents::KeyDown(KeyCode::W);
    const bool started = RunUntil([&] { return hub->MarkedQwest == job; }, 10.0f);
    InputEvents::KeyUp(KeyCode::W);
    ASSERT_TRUE(started) << "walking into the beacon starts the job";
    Acknowledge();
    ASSERT_NE(dynamic_cast<StealAVehicleTask*>(job->GetCurrentTask()), nullptr) << "first: get a car";

    // Up to a parked car: F walks the hero to its door and seats him; the job moves on to the drive.
    // The blocks around the start fill once the hero stands there; a car waits at the kerb of each.
    DrivableCar* car = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            car = ParkedCarNear(hero->transform()->position());
            return car && Vector3::Distance(car->transform()->position(), hero->transform()->position()) < 80.0f;
        },
        5.0f))
        << "a parked car near the start";
    const Vector3 parked = car->transform()->position();
    // Over to the road south of it (the game's own teleport, as a transfer does), then on foot
    // north, the way the camera already looks (W walks where it looks).
    ASSERT_TRUE(interactions->TeleportPlayerToPosition(parked + Vector3(0.0f, 0.1f, -8.0f), Quaternion::identity()));
    Run(1.0f);
    ASSERT_LT(Vector3::Distance(hero->transform()->position(), parked), 9.0f);
    InputEvents::KeyDown(KeyCode::W);
    const bool offered = RunUntil([&] { return interactions->currentStateForGetInButton && interactions->LastDrivableVehicle.get() == car; }, 6.0f);
    InputEvents::KeyUp(KeyCode::W);
    ASSERT_TRUE(offered) << "walking up to the car offers it";
    Run(0.3f);
    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return interactions->inVehicle; }, 12.0f)) << "the hero sits in";
    Acknowledge();
    ASSERT_EQ(job->GetCurrentTask(), drive) << "in a car: drive it to the point";
    ASSERT_NE(drive->Point(), nullptr) << "the drive point stands in the world";
    EXPECT_EQ(job->GetQwestTarget(), drive->Point()->transform());

    // On the road some way short of the point, W drives through it; the job asks to leave the car.
    const Vector3 heading = Vector3(leave->PointPosition.x - drive->PointPosition.x, 0.0f, leave->PointPosition.z - drive->PointPosition.z).normalized();
    LineUp(car, drive->PointPosition, heading, 30.0f);
    InputEvents::KeyDown(KeyCode::W);
    const bool reached = RunUntil([&] { return job->GetCurrentTask() == leave; }, 15.0f);
    ASSERT_TRUE(reached) << "driving into the point moves the job on; the car is "
                         << Vector3::Distance(car->MainRigidbody()->position(), drive->PointPosition) << " m from it";
    ASSERT_NE(leave->Point(), nullptr);
    // On down the road at a steady pace, then the brake short of the garage.
    auto toGarage = [&] { return Vector3::Dot(leave->PointPosition - car->MainRigidbody()->position(), heading); };
    bool holding = true;
    const bool near = RunUntil(
        [&] {
            const bool fast = Speed(car) > 10.0f;
            if (fast == holding) {
                holding = !fast;
                holding ? InputEvents::KeyDown(KeyCode::W) : InputEvents::KeyUp(KeyCode::W);
            }
            return toGarage() < 8.0f;
        },
        20.0f);
    InputEvents::KeyUp(KeyCode::W);
    ASSERT_TRUE(near) << "the car is " << toGarage() << " m short of the garage";
    InputEvents::KeyDown(KeyCode::S);
    RunUntil([&] { return Speed(car) < 0.5f; }, 8.0f);
    InputEvents::KeyUp(KeyCode::S);
    Run(1.0f);
    const float off = Vector3::Distance(car->MainRigidbody()->position(), leave->PointPosition);
    ASSERT_LT(off, leave->Range) << "stopped at the garage";
    EXPECT_EQ(job->GetCurrentTask(), leave) << "arriving alone does not finish the job";

    // F gets out: the job is done, the car taken away once the hero is clear of it, the reward paid.
    platform::Ref<DrivableCar> delivered(car);
    Run(2.0f);  // the get-out prompt shows a few seconds after getting in
    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return !interactions->inVehicle && hero->enabled() && !hero->transform()->parent(); }, 6.0f))
        << "F gets the hero out";
    // The complete panel comes a few frames after the hero is out, not on a fixed frame.
    RunUntil([] { auto* panel = QwestCompletePanel::InstanceOrNull(); return panel && panel->RewardShown(); }, 3.0f);
    Acknowledge();
    EXPECT_TRUE(hub->ActiveQwests.empty()) << "the job is over";
    EXPECT_TRUE(rewardPanelSeen) << "with its complete panel";
    EXPECT_EQ(PlayerInfoManager::Money(), money + 1500);
    EXPECT_TRUE(LogShows(InGameLogManager::Format(MessageType::QuestFinished, job->QwestTitle)));
    EXPECT_TRUE(LogShows(InGameLogManager::Format(MessageType::Money, "1500")));
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Gang), gang + 5.0f);
    EXPECT_TRUE(!delivered || !delivered->gameObject()->activeInHierarchy()) << "the delivered car is taken away";
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("Car business"));

    // The next run of the scene: the job is not offered again, the next one is; the gang remembers.
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Run(1.0f);
    hub = GameEventManager::Instance();
    ASSERT_NE(hub, nullptr);
    std::shared_ptr<Qwest> again = hub->Find("Car business");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(hub->StartMarkerOf(*again), nullptr) << "a finished job stays finished";
    std::shared_ptr<Qwest> next = hub->Find("Steal a car 1");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(hub->StartMarkerOf(*next), nullptr) << "its follow-up is offered";
    EXPECT_FLOAT_EQ(FactionsManager::Instance()->GetPlayerRelationsValue(Faction::Gang), gang + 5.0f);
}
