// Metro travel and the cutscenes it plays: the frames and their ends, the police cooling, and a
// ride in the generated city from one station's door to another's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "camera/CameraManager.h"
#include "foundation/GameplayUtils.h"
#include "foundation/MetroManager.h"
#include "frontend/MarkForMiniMap.h"
#include "frontend/MiniMap.h"
#include "missions/CutsceneManager.h"
#include "npc/FactionsManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/CityTest.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"
#include "tests/weapons/WeaponScene.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

using namespace platform;
using Game::GlobalComponent::Metro;
using Game::GlobalComponent::MetroManager;

namespace {

// A step that ends when told.
class ManualStep : public Cutscene {
public:
    // Counts every end, whether the test or the manager asked for it. It goes up before the base
    // class runs, because that call can already move the cutscene on to its next frame.
    int ended = 0;
    void EndScene(bool isCheck) override {
        ++ended;
        Cutscene::EndScene(isCheck);
    }
};

class CutsceneTest : public testing_support::EngineTest {
protected:
    // Builds a cutscene from lists of steps, one frame for each inner list, with the same time
    // limit for all. The default of 10 s is far more than the tests without a limit of their own
    // let pass.
    CutsceneManager* Manager(std::vector<std::vector<ManualStep*>> frames, float time = 10.0f) {
        auto* go = GameObject::Create("Cutscene");
        auto* m = go->AddComponent<CutsceneManager>();
        for (auto& steps : frames) {
            CutsceneManager::Frame f;
            f.Time = time;
            for (ManualStep* s : steps) f.Scenes.emplace_back(s);
            m->Scenes.push_back(f);
        }
        return m;
    }
    ManualStep* Step() { return GameObject::Create("Step")->AddComponent<ManualStep>(); }
    int done = 0, forced = 0;
    // The two counters tell the ways out apart: done for a cutscene played to its end, forced for
    // one that was stopped. A callback that ran twice would show as 2.
    void Start(CutsceneManager* m) {
        m->Init([this] { ++done; }, [this] { ++forced; });
    }
};

}  // namespace

// A frame is over when all its steps are. Ending a leaves the index at 0 because b still plays;
// ending b starts frame 1 with c; ending c finishes the cutscene, which calls back and is no
// longer initialised.
TEST_F(CutsceneTest, FramesPlayInTurnAndTheLastEndCallsBackOnce) {
    ManualStep *a = Step(), *b = Step(), *c = Step();
    CutsceneManager* m = Manager({{a, b}, {c}});
    Start(m);
    EXPECT_TRUE(a->IsPlaying && b->IsPlaying);
    EXPECT_FALSE(c->IsPlaying);
    a->EndScene(true);
    EXPECT_EQ(m->CurrentIndex(), 0) << "the frame waits for its other step";
    b->EndScene(true);
    EXPECT_EQ(m->CurrentIndex(), 1);
    EXPECT_TRUE(c->IsPlaying);
    c->EndScene(true);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(forced, 0);
    EXPECT_FALSE(m->Inited());
}

// It takes two marks: IsMainAction on the step and EndMainAction on its frame. With both set, the
// end of the main step ends the other one too, and the next frame begins without waiting for it.
TEST_F(CutsceneTest, AMainStepEndsAFrameMarkedForItAndStopsTheOthers) {
    ManualStep *main = Step(), *other = Step(), *next = Step();
    main->IsMainAction = true;
    CutsceneManager* m = Manager({{main, other}, {next}});
    // The flag is set on the manager's own frame, since Manager pushed a copy of the one it
    // filled, and before Start, so it is there when the steps begin.
    m->Scenes[0].EndMainAction = true;
    Start(m);
    main->EndScene(true);
    EXPECT_FALSE(other->IsPlaying) << "ended by the frame";
    EXPECT_EQ(other->ended, 1);
    EXPECT_TRUE(next->IsPlaying);
}

TEST_F(CutsceneTest, AFramesTimeLimitStopsTheWholeCutsceneThroughTheForcedCallback) {
    ManualStep* a = Step();
    CutsceneManager* m = Manager({{a}}, 1.0f);
    Start(m);
    // With a limit of 1 s, 0.9 s is still inside it and the further 0.2 s makes 1.1 s, just past
    // it. The step never ends by itself, so only the limit can stop it.
    Run(0.9f);
    EXPECT_EQ(forced, 0);
    Run(0.2f);
    EXPECT_EQ(forced, 1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(a->IsPlaying);
    EXPECT_FALSE(m->Inited());
}

// The step is started on its own, without a cutscene manager, so its end concerns nothing but its
// own IsPlaying.
TEST_F(CutsceneTest, TheWalkWaitsWhileThePlayerSitsInAVehicle) {
    auto* pim = GameObject::Create("Interactions")->AddComponent<PlayerInteractionsManager>();
    pim->inVehicle = true;
    auto* end = GameObject::Create("End");
    auto* walk = GameObject::Create("Walk")->AddComponent<CutscenePlayerMoveToPoint>();
    walk->EndPosition = end->transform();
    walk->StartScene();
    // One second covers several polls, so the step has had the chance to notice and still waits.
    // The half second after leaving the vehicle is room for two more.
    Run(1.0f);
    EXPECT_TRUE(walk->IsPlaying) << "still waiting in its 0.25 s polls";
    pim->inVehicle = false;
    Run(0.5f);
    EXPECT_FALSE(walk->IsPlaying) << "on foot: with no player to walk, the step ends";
}

namespace {

class MetroPoliceTest : public testing_support::EngineTest {};

}  // namespace

// The relation either goes up by 4 or stays. In the table -4 becomes 0, -2 becomes 2 and 3 becomes
// 7, while -7 and -1 keep their values.
TEST_F(MetroPoliceTest, GoingInCoolsOneOrTwoStarsOfPolice) {
    struct Case {
        float before, after;
    };
    for (Case c : {Case{-4.0f, 0.0f}, Case{-7.0f, -7.0f}, Case{-1.0f, -1.0f}, Case{3.0f, 7.0f}, Case{-2.0f, 2.0f}}) {
        // A reset for each row removes the managers of the row before, so neither an old instance
        // nor its relations carry over.
        Engine::Instance().Reset();
        auto* factions = GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
        auto* metro = GameObject::Create("Metro")->AddComponent<MetroManager>();
        // The call takes a change and not a value, so the difference to the current relation is
        // passed; the row's start is reached whatever the initial relation is.
        factions->ChangePlayerRelations(Faction::Police, c.before - factions->GetPlayerRelationsValue(Faction::Police));
        metro->ChangePoliceRelationOnEnter();
        EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), c.after) << c.before;
    }
}

TEST_F(MetroPoliceTest, WithoutAManagerTheStationsReportIt) {
    EXPECT_FALSE(MetroManager::InstanceExists());
    GameObject::Create("Station")->AddComponent<Metro>();
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Error, "Metro Manager not find"));
}

namespace {

// The generated city: the hero at a station's door rides to another one.
class MetroRide : public testing_support::CityTest {
protected:
    void SetUp() override {
        CityTest::SetUp();
        // A failed ASSERT in the base class only leaves that function, so it has to be asked for
        // here; otherwise the lines below would use a city that was not set up.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(MetroManager::InstanceExists());
        manager = MetroManager::Instance();
        player = PlayerManager::Instance()->Player.get();
        ASSERT_NE(player, nullptr);
    }
    MetroManager* manager = nullptr;
    Player* player = nullptr;
};

}  // namespace

// Follows one ride through its states: prompt at the door, walk in, paused full map, choice of a
// station, walk out. The waits are upper limits in seconds and end as soon as their condition
// holds.
TEST_F(MetroRide, FromOneStationsDoorToAnotherOnTheMap) {
    ASSERT_EQ(manager->Metros.size(), 4u) << "every station registered";
    Metro* from = manager->Metros[0].get();
    Metro* to = manager->Metros[2].get();
    // The doors and map marks of both stations are used without further checks below, so they are
    // required here.
    ASSERT_TRUE(from->EnterPoint && to->EnterPoint && from->MetroMark && to->MetroMark);
    auto* pim = PlayerInteractionsManager::Instance();
    ASSERT_TRUE(pim->TeleportPlayerToPosition(from->EnterPoint.get()));
    ASSERT_TRUE(RunUntil([&] { return pim->GetInMetroButton && pim->GetInMetroButton->activeSelf(); }, 3.0f))
        << "the metro prompt shows at the door";
    EXPECT_EQ(manager->CurrentMetro.get(), from);
    Tap(KeyCode::F);
    EXPECT_TRUE(manager->InMetro);
    EXPECT_TRUE(pim->IsPlayerInMetro());
    auto* panel = Game::GlobalComponent::MetroPanel::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(RunUntil([&] { return panel->gameObject()->activeInHierarchy(); }, 12.0f)) << "the walk in and the fade end on the map";
    EXPECT_TRUE(GameplayUtils::OnPause()) << "the game waits on the map";
    ASSERT_NE(MiniMap::Instance(), nullptr);
    EXPECT_TRUE(MiniMap::Instance()->IsFullScreen);
    // A tap on the map over the other station's icon chooses it; a second one rides there.
    MiniMap* map = MiniMap::Instance();
    // The map takes a click as an offset from its camera on the ground plane, so the camera's
    // position is subtracted from the icon's. An icon at x 120 under a camera at x 100 is clicked
    // at 20.
    auto tapStation = [&](Metro* m) {
        Vector3 icon = m->MetroMark->drawedIcon->transform()->position();
        Vector3 cam = map->MiniMapCamera->transform()->position();
        map->MarkOnClick(Vector3(icon.x - cam.x, 0.0f, icon.z - cam.z));
        Frame();
    };
    tapStation(to);
    EXPECT_EQ(manager->TerminusMetro.get(), to);
    EXPECT_EQ(to->MetroMark->IconColor().g, 1.0f);
    tapStation(to);
    // The second tap clears the choice and makes that station the current one. The game runs again
    // at once, but InMetro holds until the hero has walked out.
    EXPECT_EQ(manager->TerminusMetro.get(), nullptr);
    EXPECT_EQ(manager->CurrentMetro.get(), to);
    EXPECT_FALSE(GameplayUtils::OnPause());
    ASSERT_TRUE(RunUntil([&] { return !manager->InMetro; }, 6.0f)) << "the way out ends the ride";
    EXPECT_LT(Vector3::Distance(player->transform()->position(), to->EnterPoint->position()), 1.5f);
    EXPECT_FALSE(panel->gameObject()->activeInHierarchy());
    EXPECT_FALSE(map->IsFullScreen);
}

namespace {

// The same ride with a real window, so that the drawn map can be checked by its pixels. Without a
// display the test is skipped.
class MetroRideWindow : public MetroRide {
protected:
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        // The window is opened before the city is set up and closed before it is torn down, so the
        // engine has it for as long as the city exists.
        ASSERT_TRUE(testing_support::OpenTestWindow(960, 540));
        MetroRide::SetUp();
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when there is no engine to take down.
        if (!Window::IsOpen()) return;  // skipped before the engine started
        Window::Close();
        MetroRide::TearDown();
    }
    // Hands back the size and pixels of the frame it saves, so the checks read the same picture
    // that can be looked at afterwards.
    void Save(const char* name, int& w, int& h, std::vector<std::uint8_t>& pixels) {
        ASSERT_TRUE(Window::ReadFrame(w, h, pixels));
        EXPECT_TRUE(WritePng((testing_support::TestOutputDir("Metro") / name).string(), w, h, pixels));
    }
};

}  // namespace

TEST_F(MetroRideWindow, TheFullMapShowsEveryStationWhereItIs) {
    Metro* from = manager->Metros[0].get();
    auto* pim = PlayerInteractionsManager::Instance();
    ASSERT_TRUE(pim->TeleportPlayerToPosition(from->EnterPoint.get()));
    ASSERT_TRUE(RunUntil([&] { return pim->GetInMetroButton && pim->GetInMetroButton->activeSelf(); }, 3.0f));
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    Save("at-the-door.png", w, h, pixels);
    {
        // The station seen from the sidewalk: the hero faces its door, the camera behind him.
        Transform* t = player->transform();
        // Turning the hero along the station's forward direction and resetting the camera mode
        // brings the camera round behind him; the second that follows gives it time to get there.
        t->set_rotation(Quaternion::LookRotation(from->transform()->forward()));
        if (auto* cm = CameraManager::Instance()) cm->ResetCameraMode();
        Run(1.0f);
        Save("the-station.png", w, h, pixels);
    }
    Tap(KeyCode::F);
    auto* panel = Game::GlobalComponent::MetroPanel::Instance();
    ASSERT_TRUE(RunUntil([&] { return panel->gameObject()->activeInHierarchy(); }, 12.0f));
    Run(0.5f);
    Save("full-map.png", w, h, pixels);
    MiniMap* map = MiniMap::Instance();
    int seen = 0;
    for (auto& link : manager->Metros) {
        Metro* m = link.get();
        // Screen points count up from the bottom and image rows down from the top, so y is turned
        // over: in a picture 540 high, 100 becomes 539 - 100 = 439.
        const Vector3 at = map->MiniMapCamera->WorldToScreenPoint(m->MetroMark->drawedIcon->transform()->position());
        const int x = static_cast<int>(at.x), y = h - 1 - static_cast<int>(at.y);
        // The full map opens around the hero: the stations across the city may need a pan.
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        ++seen;
        // The ring's rim is drawn bright over the map (yellow for the station the hero stands at).
        int best = 0;
        // A square of 25 by 25 pixels around the icon's middle is searched, because the rim lies
        // some way off the centre and its exact radius needn't be known. Pixels outside the
        // picture are left out.
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                // Rows follow each other without gaps at four bytes a pixel, red first, so pixel
                // (3, 2) of a picture 960 wide starts at (2 * 960 + 3) * 4 = 7692.
                const size_t j = (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4;
                // The smaller of red and green is high for both white and yellow, so one measure
                // fits either rim. A pure red or green spot counts as 0, and the brightest pixel
                // found decides.
                best = std::max(best, std::min(static_cast<int>(pixels[j]), static_cast<int>(pixels[j + 1])));
            }
        EXPECT_GT(best, 170) << m->gameObject()->name() << ": its ring is drawn there";
    }
    // Stations outside the picture are skipped above, so without a least number the loop could
    // pass having checked none.
    EXPECT_GE(seen, 2) << "the stations of the hero's half of the city are in view";
    MarkForMiniMap* own = map->PlayerMark.get();
    ASSERT_TRUE(own && own->drawedIcon);
    // The hero's own mark lies flat on the map where he stands.
    const Vector3 me = map->MiniMapCamera->WorldToScreenPoint(own->drawedIcon->transform()->position());
    // Sampled off the disc's centre lines, where the crosshair's cross may lie over it.
    const int mx = static_cast<int>(me.x) + 8, my = h - 1 - static_cast<int>(me.y) + 8;
    ASSERT_TRUE(mx >= 0 && my >= 0 && mx < w && my < h);
    const size_t k = (static_cast<size_t>(my) * static_cast<size_t>(w) + static_cast<size_t>(mx)) * 4;
    // High red with low blue tells the yellow disc from a white or grey part of the map, where
    // blue would be high as well.
    EXPECT_GT(static_cast<int>(pixels[k]), 180) << "its yellow disc is drawn";
    EXPECT_LT(static_cast<int>(pixels[k + 2]), 120);
}
