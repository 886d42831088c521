// The vehicle tasks: which vehicles meet a task's condition, the leave task's range, stepping back
// on foot, on leaving the vehicle and on death, and arriving at a leave point in the right model.
#include <gtest/gtest.h>

#include <memory>

#include "missions/TravelTasks.h"
#include "platform/physics/Rigidbody.h"
#include "tests/missions/MissionFixture.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSpecific.h"

using namespace missions_test;
using Game::Vehicle::DrivableVehicle;
using Game::Vehicle::VehicleList;

namespace {

// Exercises the vehicle tasks by calling their event handlers directly, without driving anything,
// and then reads which task of the mission is current. Around places the task under test between
// two probes and links it to both, so the text "after" shows that it completed and "before" that
// the mission stands at the earlier probe. Vehicle supplies the cars and tanks passed to the
// handlers, each with a chosen model and position.
class VehicleTaskTest : public MissionTest {
protected:
    // The component type and the model are chosen separately, so a test can make a tank that
    // carries a car's model name.
    template <class V = DrivableVehicle>
    V* Vehicle(VehicleList model, Vector3 at = {}) {
        GameObject* go = GameObject::Create("Car");
        go->transform()->set_position(at);
        V* v = go->AddComponent<V>();
        auto* specific = GameObject::CreateTemplate("Model")->AddComponent<Game::Vehicle::VehicleSpecific>();
        specific->Name = model;
        // The tasks' model conditions are tested against the name on this prefab, so a vehicle
        // made here needs it set.
        v->VehicleSpecificPrefab = specific;
        return v;
    }
    // Probe, then `task` (stepping back to the probe), then a probe: the first probe is current.
    std::shared_ptr<Qwest> Around(const std::shared_ptr<BaseTask>& task) {
        auto before = std::make_shared<ProbeTask>();
        auto after = std::make_shared<ProbeTask>();
        before->TaskText = "before";
        after->TaskText = "after";
        // Only the middle task gets links. The probes have none, so nothing leads from the first
        // probe on to the task by itself.
        task->PrevTask = before;
        task->NextTask = after;
        auto q = std::make_shared<Qwest>(std::vector<std::shared_ptr<BaseTask>>{before, task, after});
        q->Name = "Around";
        q->Init();
        return q;
    }
    // Gives "none" when the mission has no current task, which also avoids reading through a null
    // pointer.
    static std::string CurrentText(const Qwest& q) { return q.GetCurrentTask() ? q.GetCurrentTask()->TaskText : "none"; }
};

}  // namespace

TEST_F(VehicleTaskTest, TheConditionTakesTheModelAndTheKindWhenTheyAreNamed) {
    DrivableVehicle* jeep = Vehicle(VehicleList::Jeep);
    DrivableVehicle* taxi = Vehicle(VehicleList::Taxi);
    // The tank shares the jeep's model, so the cases can tell a check of the kind from a check of
    // the model.
    auto* tank = Vehicle<Game::Vehicle::DrivableTank>(VehicleList::Jeep);
    struct Case {
        VehicleList model;
        ::VehicleType type;
        DrivableVehicle* vehicle;
        bool meets;
    };
    // None and Any act as wildcards, and a condition that names both must match both. A null
    // vehicle fails even when both are wildcards, and the tank does not pass as a Car although it
    // is held through a DrivableVehicle pointer.
    const Case cases[] = {
        {VehicleList::None, ::VehicleType::Any, jeep, true},   {VehicleList::None, ::VehicleType::Any, tank, true},
        {VehicleList::Jeep, ::VehicleType::Any, jeep, true},   {VehicleList::Jeep, ::VehicleType::Any, taxi, false},
        {VehicleList::None, ::VehicleType::Car, taxi, true},   {VehicleList::None, ::VehicleType::Car, tank, false},
        {VehicleList::Jeep, ::VehicleType::Tank, tank, true},  {VehicleList::None, ::VehicleType::Any, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VehicleCondition::Meets(c.vehicle, c.model, c.type), c.meets)
            << static_cast<int>(c.model) << " " << static_cast<int>(c.type);
}

TEST_F(VehicleTaskTest, LeavingTheCarJustInsideTheRangeCompletesAndAtTheRangeStepsBack) {
    struct Case {
        float distance;
        const char* then;
    };
    // The range is exclusive: 9.9 from the point completes the task, exactly 10 does not.
    for (const Case& c : {Case{9.9f, "after"}, Case{10.0f, "before"}, Case{25.0f, "before"}}) {
        auto leave = std::make_shared<LeaveACarAtPointTask>();
        leave->TaskText = "leave";
        leave->PointPosition = Vector3(50, 0, 50);
        auto q = Around(leave);
        // The offset is along x alone, so the distance equals the case's number: for 9.9 the car
        // stands at x 59.9 against the point's 50.
        DrivableVehicle* car = Vehicle(VehicleList::Jeep, Vector3(50 + c.distance, 0, 50));
        leave->GetOutVehicleEvent(car);
        EXPECT_EQ(CurrentText(*q), c.then) << c.distance;
    }
    // Out of another model, even at the point: back.
    auto leave = std::make_shared<LeaveACarAtPointTask>();
    leave->SpecificVehicleName = VehicleList::Taxi;
    auto q = Around(leave);
    // The car stands exactly on the point, at distance 0, so the model is the sole reason for not
    // completing.
    leave->GetOutVehicleEvent(Vehicle(VehicleList::Jeep, leave->PointPosition));
    EXPECT_EQ(CurrentText(*q), "before");
}

TEST_F(VehicleTaskTest, ArrivingAtTheLeavePointInTheRightModelDoesNotCompleteTheTask) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    (void)hub;
    auto leave = std::make_shared<LeaveACarAtPointTask>();
    leave->TaskText = "leave";
    leave->SpecificVehicleName = VehicleList::Jeep;
    auto q = Around(leave);
    q->MoveToTask(leave);  // on foot: the task steps straight back
    EXPECT_EQ(CurrentText(*q), "before");
    // The jeep is the model the task asks for, so a mismatch cannot be what keeps the mission from
    // moving to "after".
    leave->PointReachedByVehicleEvent(Vector3(), leave.get(), Vehicle(VehicleList::Jeep));
    EXPECT_EQ(CurrentText(*q), "before") << "arriving only starts its dialog";
}

TEST_F(VehicleTaskTest, OnFootADriveTaskStepsBackAtOnceWithoutAPoint) {
    MakeHub([](GameObject*) {});
    auto drive = std::make_shared<DriveToPointTask>();
    drive->TaskText = "drive";
    auto q = Around(drive);
    // The player has no vehicle, so the task hands the mission back within this very call.
    q->MoveToTask(drive);
    EXPECT_EQ(CurrentText(*q), "before");
    // The step back comes without a point being left behind for a task that is no longer current.
    EXPECT_EQ(drive->Point(), nullptr);
}

TEST_F(VehicleTaskTest, ADeathOrGettingOutStepsTheVehicleTasksBackAndNotTheOthers) {
    auto drive = std::make_shared<DriveToPointTask>();
    auto q = Around(drive);
    drive->PlayerDeadEvent(SuicideAchievment::DethType::None);
    EXPECT_EQ(CurrentText(*q), "before");
    // Each event gets a fresh task and mission, so the outcome of one cannot carry over into the
    // next.
    auto drive2 = std::make_shared<DriveToPointTask>();
    auto q2 = Around(drive2);
    drive2->GetOutVehicleEvent(Vehicle(VehicleList::Jeep));
    EXPECT_EQ(CurrentText(*q2), "before");
    auto leave = std::make_shared<LeaveACarAtPointTask>();
    auto q3 = Around(leave);
    leave->PlayerDeadEvent(SuicideAchievment::DethType::None);
    EXPECT_EQ(CurrentText(*q3), "before");
    // A steal or reach task ignores a death.
    auto steal = std::make_shared<StealAVehicleTask>();
    steal->TaskText = "steal";
    auto q4 = Around(steal);
    // The mission is moved onto the steal task first, so an ignored event shows as the text
    // staying "steal".
    q4->MoveToTask(steal);
    steal->PlayerDeadEvent(SuicideAchievment::DethType::None);
    EXPECT_EQ(CurrentText(*q4), "steal");
    // Getting into a fitting vehicle steals it.
    steal->SpecificVehicleName = VehicleList::Taxi;
    // A jeep does not fit the Taxi condition. Unlike the leave task, which goes back on a wrong
    // model, this one simply keeps waiting.
    steal->GetIntoVehicleEvent(Vehicle(VehicleList::Jeep));
    EXPECT_EQ(CurrentText(*q4), "steal");
    // The fitting model completes the task at once, and the mission follows NextTask to the last
    // probe.
    steal->GetIntoVehicleEvent(Vehicle(VehicleList::Taxi));
    EXPECT_EQ(CurrentText(*q4), "after");
}
