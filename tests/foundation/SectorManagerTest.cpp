/*
 * These tests check SectorManager, which divides a square of the world into numbered sectors and
 * keeps a list of the active ones around the main camera. Part of them ask for pure grid
 * arithmetic: position to sector, sector to centre, neighbours. The others move the camera and let
 * frames run, since the active list follows it in periodic updates and not at every move. A
 * crossing is told to listeners as two lists, sectors gained and then sectors lost. The fixture
 * creates the camera before the manager is switched on, so the first active list is ready when a
 * test begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/SectorManager.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"

using platform::GameObject;
using platform::LogType;
using platform::Vector3;

namespace {

// A grid of 10 x 10 sectors of 100 units centred on the origin, viewed from a camera.
class SectorGridTest : public testing_support::EngineTest {
protected:
    GameObject* camera = nullptr;
    SectorManager* grid = nullptr;

    // The manager is switched on last, after the camera stands in its place and IsDebug is set,
    // because the viewer's sector is worked out during the start. The tag is what marks the camera
    // as the viewer.
    void MakeGrid(Vector3 cameraAt, bool debug = false) {
        camera = GameObject::Create("Main Camera");
        camera->set_tag("MainCamera");
        camera->transform()->set_position(cameraAt);
        GameObject* go = GameObject::Create("SectorManager");
        go->SetActive(false);
        grid = go->AddComponent<SectorManager>();
        grid->IsDebug = debug;
        go->SetActive(true);
    }
    void MoveCamera(Vector3 to) { camera->transform()->set_position(to); }
    // Moves the camera along +X at `speed` for `seconds`, one physics step per frame.
    void Drive(Vector3 velocity, float seconds) {
        // The small margin absorbs the rounding of the repeated 0.02 additions, which could
        // otherwise let one extra step in. A drive of 5 s is meant to take 250 steps.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) {
            MoveCamera(camera->transform()->position() + velocity * 0.02f);
            Frame(0.02f);
        }
    }
    // Works on its own copy and is used where the order inside a list is not part of what the test
    // promises.
    static std::vector<int> Sorted(std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Two ways to ask for the manager when there is none: Instance throws, InstanceOrNull gives null.
TEST_F(SectorGridTest, InstanceBeforeRegistrationThrowsTheNamedError) {
    try {
        SectorManager::Instance();
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "SectorManager is not initialized");
    }
    EXPECT_EQ(SectorManager::InstanceOrNull(), nullptr);
}

// The second manager stands at x = 10000, so if it took over, the viewer at (50, 0, 50) would fall
// outside its grid. The first one must still answer 55: (50 + 500) / 100 gives column 5 and row 5,
// and 5 * 10 + 5 = 55.
TEST_F(SectorGridTest, SecondManagerStaysInertAndTheFirstAnswers) {
    MakeGrid({50, 0, 50});
    SectorManager* first = grid;
    GameObject* other = GameObject::Create("Second");
    other->transform()->set_position({10000, 0, 0});
    SectorManager* second = other->AddComponent<SectorManager>();
    EXPECT_EQ(SectorManager::Instance(), first);
    EXPECT_TRUE(second->ActiveSectors().empty());
    EXPECT_EQ(first->ViewerSector(), 55);
}

struct SectorCase {
    Vector3 position;
    int sector;
    bool logged;
};

// The index is row * 10 + column, each counted from the corner at -500, and height plays no part.
// For x = -401 the offset 99 gives column 0; for -399.9 the offset 100.1 gives column 1. The lower
// edge belongs to the grid. The upper edge at exactly 500 gives -1 without a log line, and one
// step beyond either edge gives -1 with an error.
TEST_F(SectorGridTest, GetSectorFollowsTheGridAndLogsOnlyPositionsBeyondTheEdges) {
    MakeGrid({50, 0, 50});
    const SectorCase cases[] = {
        {{-500, 0, -500}, 0, false},    {{-401, 0, -500}, 0, false},  {{-399.9f, 0, -500}, 1, false},
        {{499.9f, 0, 499.9f}, 99, false}, {{-500, 0, -399.9f}, 10, false}, {{50, 77, 50}, 55, false},
        {{500, 0, 0}, -1, false},       {{0, 0, 500}, -1, false},     {{500.1f, 0, 0}, -1, true},
        {{-500.1f, 0, 0}, -1, true},    {{0, 0, 500.1f}, -1, true},   {{0, 0, -500.1f}, -1, true},
    };
    for (const SectorCase& c : cases) {
        // Emptied for each row, so that the count below belongs to this one position.
        log.Clear();
        EXPECT_EQ(grid->GetSector(c.position), c.sector) << c.position.ToString();
        EXPECT_EQ(log.Count(LogType::Error), c.logged ? 1u : 0u) << c.position.ToString();
    }
    log.Clear();
    grid->GetSector({500.1f, 0, 0});
    EXPECT_TRUE(log.Contains(LogType::Error, "Out of sector net for Position: (500.10, 0.00, 0.00)"));
}

// The grid is centred on the manager: 4 sectors of 50 reach 100 to each side, so x runs from 900
// to 1100. Position 1099 has offset 199 and falls in column 3, z likewise in row 3, and 3 * 4 + 3
// = 15. Its centre is 900 + 3 * 50 + 25 = 1075, at the manager's height of 5.
TEST_F(SectorGridTest, GridFollowsTheManagerPosition) {
    camera = GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    GameObject* go = GameObject::Create("SectorManager");
    go->SetActive(false);
    go->transform()->set_position({1000, 5, 2000});
    grid = go->AddComponent<SectorManager>();
    grid->SectorSize = 50;
    grid->SectorLineCount = 4;
    go->SetActive(true);
    EXPECT_EQ(grid->StartPoint(), Vector3(900, 5, 1900));
    EXPECT_EQ(grid->EndPoint(), Vector3(1100, 5, 2100));
    EXPECT_EQ(grid->GetSector({1099, 0, 2099}), 15);
    EXPECT_EQ(grid->GetSectorCenter(15), Vector3(1075, 5, 2075));
    EXPECT_FLOAT_EQ(grid->SectorCount(), 16.0f);
    EXPECT_EQ(grid->ViewerSector(), -1);  // the camera at the origin is off this grid
}

// Neighbours come column by column from low x to high x, rows rising within a column, and the
// sector itself closes the list. Places off the grid are left out: a corner has 4 entries, an edge
// sector such as 5 has 6. A number outside 0 to 99 gives an empty list.
TEST_F(SectorGridTest, NeighbourhoodsListInOrderWithTheSectorLast) {
    MakeGrid({50, 0, 50});
    EXPECT_EQ(grid->GetAroundSectors(0), (std::vector<int>{10, 1, 11, 0}));
    EXPECT_EQ(grid->GetAroundSectors(55), (std::vector<int>{44, 54, 64, 45, 65, 46, 56, 66, 55}));
    EXPECT_EQ(grid->GetAroundSectors(5).size(), 6u);
    EXPECT_EQ(grid->GetAroundSectors(99), (std::vector<int>{88, 98, 89, 99}));
    EXPECT_TRUE(grid->GetAroundSectors(-1).empty());
    EXPECT_TRUE(grid->GetAroundSectors(100).empty());
}

TEST_F(SectorGridTest, CoordinateHelpers) {
    MakeGrid({50, 0, 50});
    int x = 0, z = 0;
    grid->GetSectorCoords(57, x, z);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(grid->SectorByCoords(7, 5), 57);
    // Column 10 must be refused. Put straight into the index formula it would give 10, a real
    // sector at the start of the next row.
    EXPECT_EQ(grid->SectorByCoords(10, 0), -1);
    EXPECT_EQ(grid->SectorByCoords(0, -1), -1);
    // Sector 34 is column 4, row 3, so seen from sector 0 the distance is the square root of 16 +
    // 9, which is 5.
    EXPECT_FLOAT_EQ(grid->DistanceInSectors(0, 34), 5.0f);
    EXPECT_EQ(grid->GetSectorCenter(0), Vector3(-450, 0, -450));
}

TEST_F(SectorGridTest, StartComputesTheActiveSetWithoutAnnouncing) {
    MakeGrid({50, 0, 50});
    int calls = 0;
    grid->AddOnActivateListener(SectorManager::SectorStatusChange([&](const std::vector<int>&) { ++calls; }));
    EXPECT_EQ(grid->ViewerSector(), 55);
    EXPECT_EQ(grid->ActiveSectors(), grid->GetAroundSectors(55));
    Run(3.0f);  // standing still: updates run, nothing changes
    EXPECT_EQ(calls, 0);
    std::vector<int> all = grid->GetAllActiveSectors();
    // The combined list holds the nine active sectors and then the viewer's own once more, so 55
    // is counted twice. Code that walks this list must expect the repeat.
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.back(), 55);
    EXPECT_EQ(std::count(all.begin(), all.end(), 55), 2);
    std::vector<int> mine{7};
    // The caller's list is appended to and not cleared: one entry before plus ten gives eleven.
    grid->GetAllActiveSectorsNonAlloc(mine);
    EXPECT_EQ(mine.size(), 11u);
    EXPECT_EQ(mine.front(), 7);
}

// At x = 99 the viewer is in column 5, at 101 in column 6. Columns 5 and 6 are active before and
// after and must not be announced; column 7 is gained and column 4 is lost. Listeners for gained
// sectors run first.
TEST_F(SectorGridTest, CrossingIntoTheNextSectorAnnouncesActivatedThenDeactivated) {
    MakeGrid({99, 0, 50});
    std::vector<std::pair<std::string, std::vector<int>>> calls;
    grid->AddOnActivateListener(SectorManager::SectorStatusChange(
        [&](const std::vector<int>& s) { calls.emplace_back("on", Sorted(s)); }));
    grid->AddOnDeactivateListener(SectorManager::SectorStatusChange(
        [&](const std::vector<int>& s) { calls.emplace_back("off", Sorted(s)); }));
    Frame();  // the first update fires at once
    MoveCamera({101, 0, 50});
    Run(2.0f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::pair<std::string, std::vector<int>>{"on", {47, 57, 67}}));
    EXPECT_EQ(calls[1], (std::pair<std::string, std::vector<int>>{"off", {44, 54, 64}}));
    EXPECT_EQ(grid->ViewerSector(), 56);
    EXPECT_EQ(grid->ActiveSectors(), grid->GetAroundSectors(56));
    EXPECT_TRUE(grid->IsInActiveSector({250, 0, 50}));   // 57
    EXPECT_FALSE(grid->IsInActiveSector({-50, 0, 50}));  // 54
    EXPECT_FALSE(grid->IsExtraSectors());
}

// After 6 s at 20 units per second the camera is at x = 140, in sector 56. The sector ahead is 57,
// and its neighbourhood adds column 8 (48, 58, 68) to the nine around 56, making twelve. The two
// neighbourhoods overlap, so the size check guards against a sector being listed twice.
TEST_F(SectorGridTest, FastViewerAddsTheNeighbourhoodOfTheSectorAhead) {
    MakeGrid({20, 0, 50});
    Drive({20, 0, 0}, 6.0f);
    ASSERT_EQ(grid->ViewerSector(), 56);
    EXPECT_TRUE(grid->IsExtraSectors());
    EXPECT_FLOAT_EQ(grid->DynamicSectorSize(), 200.0f);
    EXPECT_NEAR(grid->DynamicCenterVelocity().x, -20.0f, 1.0f);  // points back along the motion
    std::vector<int> around56 = grid->GetAroundSectors(56), around57 = grid->GetAroundSectors(57);
    std::set<int> expected(around56.begin(), around56.end());
    expected.insert(around57.begin(), around57.end());
    std::vector<int> active = grid->ActiveSectors();
    EXPECT_EQ(active.size(), expected.size()) << "no sector twice";
    EXPECT_EQ(std::set<int>(active.begin(), active.end()), expected);
}

// The drive ends at x = 430 in the last column. Plain counting would make 60 the sector ahead, but
// that is the first sector of the next row at the far side of the grid, so the list must be just
// the neighbourhood of 59.
TEST_F(SectorGridTest, FastViewerAtTheGridEdgeAddsNothingAhead) {
    MakeGrid({330, 0, 50});  // sector 58; 59 is the last column
    Drive({20, 0, 0}, 5.0f);
    ASSERT_EQ(grid->ViewerSector(), 59);
    EXPECT_EQ(grid->ActiveSectors(), grid->GetAroundSectors(59));
}

struct PeriodCase {
    float speed;
    float period;
};

// The rows for 10 and 15 fit 2 / (1 + speed / 5), giving 2/3 and 2/4. At 0.05 that would be about
// 1.98, outside the tolerance, yet a full 2 is expected: very slow motion counts as standing
// still.
TEST_F(SectorGridTest, UpdatePeriodShrinksWithTheViewerSpeed) {
    const PeriodCase cases[] = {{0, 2.0f}, {0.05f, 2.0f}, {10, 2.0f / 3.0f}, {15, 0.5f}};
    for (const PeriodCase& c : cases) {
        // Clears the previous row's manager away. Otherwise it would remain the one in charge and
        // the new grid would stay inert.
        engine().Reset();
        MakeGrid({-450, 0, 50});
        Frame();
        EXPECT_FLOAT_EQ(grid->CurrentUpdatePeriod(), 2.0f);
        // The first update came with the frame above and the next is due 2 s later, so 2.1 s
        // carries the drive just past it.
        Drive({c.speed, 0, 0}, 2.1f);  // through the second update
        EXPECT_NEAR(grid->CurrentUpdatePeriod(), c.period, 1e-3f) << "speed " << c.speed;
    }
}

// The velocity is expected to be exactly zero, so height has to be dropped before speed is judged;
// climbing at 30 units per second must not shorten the period.
TEST_F(SectorGridTest, VerticalMotionDoesNotCountAsSpeed) {
    MakeGrid({50, 0, 50});
    Frame();
    Drive({0, 30, 0}, 2.1f);
    EXPECT_EQ(grid->DynamicCenterVelocity(), Vector3::zero());
    EXPECT_FLOAT_EQ(grid->CurrentUpdatePeriod(), 2.0f);
}

TEST_F(SectorGridTest, ViewerLeavingTheGridDeactivatesAllAndLogsEveryUpdate) {
    MakeGrid({450, 0, 50});
    std::vector<int> off;
    grid->AddOnDeactivateListener(SectorManager::SectorStatusChange([&](const std::vector<int>& s) { off = s; }));
    Frame();
    MoveCamera({600, 0, 50});
    log.Clear();
    // Two seconds hold one update, which finds the camera off the grid, hands the whole
    // neighbourhood of 59 to the listener and logs one error. The 4 s run further down holds two
    // more, which makes three.
    Run(2.0f);
    EXPECT_EQ(grid->ViewerSector(), -1);
    EXPECT_TRUE(grid->ActiveSectors().empty());
    EXPECT_EQ(Sorted(off), Sorted(grid->GetAroundSectors(59)));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    Run(4.0f);  // still outside: one error line per update
    EXPECT_EQ(log.Count(LogType::Error), 3u);
    // While the viewer is off the grid, off-grid positions count as active and grid ones do not.
    EXPECT_TRUE(grid->IsInActiveSector({-9000, 0, 0}));
    EXPECT_FALSE(grid->IsInActiveSector({450, 0, 50}));
}

// Repeats the crossing from 55 to 56 with IsDebug on. The kept lists are the changes last told to
// listeners, not the full active set.
TEST_F(SectorGridTest, DebugKeepsTheLastAnnouncedSets) {
    MakeGrid({99, 0, 50}, true);
    Frame();
    MoveCamera({101, 0, 50});
    Run(2.0f);
    EXPECT_EQ(Sorted(grid->DebugActiveSectors()), (std::vector<int>{47, 57, 67}));
    EXPECT_EQ(Sorted(grid->DebugDeactiveSectors()), (std::vector<int>{44, 54, 64}));
}

TEST_F(SectorGridTest, DynamicWorldCenterIsTheCameraNow) {
    MakeGrid({50, 0, 50});
    MoveCamera({10, 2, 30});
    // No frame runs between the move and this read, so the value comes from the camera itself and
    // not from the last update.
    EXPECT_EQ(grid->DynamicWorldCenter(), Vector3(10, 2, 30));
}

// A manager started without a camera must keep looking for one in its updates. The camera appears
// after 1 s and is picked up within the next 2 s without the manager being enabled again.
TEST_F(SectorGridTest, WithoutACameraTheGridWaitsForOne) {
    GameObject* go = GameObject::Create("SectorManager");
    grid = go->AddComponent<SectorManager>();
    EXPECT_EQ(grid->ViewerSector(), -1);
    Run(1.0f);
    camera = GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->transform()->set_position({50, 0, 50});
    Run(2.0f);
    EXPECT_EQ(grid->ViewerSector(), 55);
}

}  // namespace
