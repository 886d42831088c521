// The first-run performance test: thresholds, early stops, the tests' scores, the result panel's
// choices, the menu's hand-over, and the scene from the data running to the city and its music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/GameScenes.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/BaseProfile.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/PerformanceDetecting.h"
#include "frontend/QualityManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SystemInfo.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/TestSupport.h"

using namespace platform;
using namespace Game::GlobalComponent;
using Game::GlobalComponent::Quality::QualityManager;

namespace {

bool Detected() { return PerformanceDetecting::DeviceMeasured(); }

// A test that reports the score it is given one frame after it starts.
struct FixedScoreTest : PerformanceTest {
    float score = 0.0f;
    int inits = 0;
    bool pending = false;
    void Init() override {
        ++inits;
        pending = true;
    }
    void Update() override {
        if (!pending) return;
        pending = false;
        EndTesting();
    }
    void EndTesting() override {
        Result = score;
        CallEndTestingEvent(Result, this);
    }
};

class PerformanceDetectingTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        SystemInfo::SetSystemMemorySize(4096);
        LoadSceneController::HoldMilliseconds = 0;
        // Small stand-ins for the scenes a loader goes to; each leaves a marker.
        for (const char* name : {"Menu", "GamePlay"})
            SceneManager::RegisterScene(name, [name] { GameObject::Create(std::string("In") + name); });
    }
    void TearDown() override {
        SystemInfo::SetSystemMemorySize(-1);
        LoadSceneController::HoldMilliseconds = 500;
        EngineTest::TearDown();
        game_app::RegisterScenes();  // the real scenes for the tests that follow
    }
    // A detector whose groups report the given scores (NaN: a test not counted); not started yet.
    PerformanceDetecting* Detector(const std::vector<std::vector<float>>& groups) {
        GameObject* go = GameObject::Create("PerformanceDetecting");
        go->SetActive(false);
        auto* d = go->AddComponent<PerformanceDetecting>();
        panel = GameObject::Create("ResultPanel");
        panel->SetActive(false);
        d->ResultPanel = panel;
        // On an object of its own, so that a detector not started yet can still load; the delay
        // keeps the load inside a frame and the scene's objects alive for the checks before it.
        loader = GameObject::Create("Loader")->AddComponent<LoadSceneController>();
        loader->SceneToLoad = Constants::Scenes::GamePlay;
        loader->Delay = 1.0f;
        d->MainMenuLoader = loader;
        for (const auto& scores : groups) {
            TestGroup g;
            for (float s : scores) {
                auto* t = GameObject::Create("Test")->AddComponent<FixedScoreTest>();
                t->score = std::isnan(s) ? 100.0f : s;
                t->IsNotReturnResults = std::isnan(s);
                tests.push_back(t);
                g.PerformanceTests.emplace_back(t);
            }
            d->TestGroups.push_back(g);
        }
        return d;
    }
    std::string Active() { return SceneManager::GetActiveScene().name(); }
    GameObject* panel = nullptr;
    LoadSceneController* loader = nullptr;
    std::vector<FixedScoreTest*> tests;
};

TEST_F(PerformanceDetectingTest, TheScorePicksTheQualityLevelOrShowsThePanel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float score;
        int level;      // stored quality level
        int farClip;    // stored draw distance
        int traffic;    // stored vehicle and pedestrian limits
        bool detected;  // stored as measured, and the loader goes on
    } cases[] = {{96.0f, 9, 650, 9, true}, {95.0f, 8, 450, 8, true}, {71.0f, 8, 450, 8, true},
                 {70.0f, 7, 250, 7, true}, {51.0f, 7, 250, 7, true}, {50.0f, 6, 200, 5, true},
                 {21.0f, 6, 200, 5, true}, {20.0f, 6, 200, 5, false}, {0.0f, 6, 200, 5, false},
                 {nan, 6, 200, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        engine().Reset();
        SettingsStore::OpenInMemory();
        SceneManager::LoadScene("Menu");
        PerformanceDetecting* d = Detector({});
        panel->SetActive(!c.detected);
        d->Сonclude(c.score);
        EXPECT_TRUE(d->testEnd);
        Run(1.2f);
        EXPECT_EQ(QualityManager::QualityLevel(), c.level);
        EXPECT_EQ(QualityManager::FarClipPlane(), c.farClip);
        EXPECT_EQ(QualityManager::CountVehicles(), c.traffic);
        EXPECT_EQ(QualityManager::CountPedestrians(), c.traffic);
        EXPECT_EQ(Detected(), c.detected);
        EXPECT_EQ(Active(), c.detected ? "GamePlay" : "Menu");
        if (!c.detected) {
            EXPECT_TRUE(panel->activeSelf());
            EXPECT_FALSE(BaseProfile::HasKey("PerformanceDetected"));  // nothing stored, not even false
        }
    }
}

TEST_F(PerformanceDetectingTest, GroupsRunInOrderAndALowMeanStopsEarly) {
    const float notCounted = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::vector<float>> groups;
        int lastGroupRun;  // index of the last group whose tests were started
        int level;         // 0: the low-result panel
    } cases[] = {
        {"45 after the first group concludes at once", {{45.0f}, {100.0f}}, 0, 6},
        {"96 after every group", {{96.0f, 96.0f}, {96.0f}}, 1, 9},
        {"exactly 50 does not stop early", {{50.0f}, {50.0f}}, 1, 6},
        {"a group waits for all its tests", {{100.0f, 60.0f}, {100.0f}}, 1, 8},
        {"one low test of a group ends it", {{40.0f, 100.0f}, {100.0f}}, 0, 6},
        {"a test not counted leaves the mean to the others", {{notCounted, 80.0f}, {80.0f}}, 1, 8},
        {"no counted result is not a number", {{notCounted}, {notCounted}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().Reset();
        SettingsStore::OpenInMemory();
        SceneManager::LoadScene("Menu");
        tests.clear();
        PerformanceDetecting* d = Detector(c.groups);
        d->gameObject()->SetActive(true);
        for (int i = 0; i < 5; ++i) Frame();
        size_t t = 0;
        for (size_t g = 0; g < c.groups.size(); ++g)
            for (size_t i = 0; i < c.groups[g].size(); ++i, ++t)
                EXPECT_EQ(tests[t]->inits, static_cast<int>(g) <= c.lastGroupRun ? 1 : 0) << "group " << g;
        EXPECT_TRUE(d->testEnd);
        EXPECT_EQ(Detected(), c.level != 0);
        EXPECT_EQ(panel->activeSelf(), c.level == 0);
        EXPECT_EQ(QualityManager::QualityLevel(), c.level == 0 ? 6 : c.level);
    }
}

TEST_F(PerformanceDetectingTest, TooLittleMemoryShowsThePanelWithoutAnyTest) {
    SystemInfo::SetSystemMemorySize(512);
    SceneManager::LoadScene("Menu");
    PerformanceDetecting* d = Detector({{100.0f}});
    auto* memory = GameObject::Create("Test")->AddComponent<Text>();
    d->Test = memory;
    d->gameObject()->SetActive(true);
    Run(0.5f);
    EXPECT_EQ(memory->text(), "Memory: 512 MB") << "the memory figure says what it is";
    EXPECT_EQ(tests[0]->inits, 0);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(Detected());
    EXPECT_EQ(QualityManager::QualityLevel(), 6);
    EXPECT_EQ(Active(), "Menu");
}

TEST_F(PerformanceDetectingTest, ALateReportAfterTheEndChangesNothing) {
    SceneManager::LoadScene("Menu");
    PerformanceDetecting* d = Detector({{96.0f}});
    d->gameObject()->SetActive(true);
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(d->testEnd);
    ASSERT_EQ(QualityManager::QualityLevel(), 9);
    tests[0]->score = 0.0f;
    tests[0]->EndTesting();
    EXPECT_FLOAT_EQ(d->CalcResult(), 96.0f);
    EXPECT_EQ(QualityManager::QualityLevel(), 9);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(PerformanceDetectingTest, TheProgressCountsDownTheLongestTestOfEachGroup) {
    SceneManager::LoadScene("Menu");
    PerformanceDetecting* d = Detector({{100.0f, 100.0f}, {100.0f}});
    tests[0]->DetectingTime = 1.0f;
    tests[1]->DetectingTime = 3.0f;
    tests[2]->DetectingTime = 2.0f;
    for (FixedScoreTest* t : tests) t->set_enabled(false);  // started, but they never report
    auto* bar = GameObject::Create("Bar")->AddComponent<Slider>();
    auto* text = GameObject::Create("Text")->AddComponent<Text>();
    d->ProgressBar = bar;
    d->ProgressText = text;
    d->gameObject()->SetActive(true);
    Run(1.0f);
    EXPECT_FLOAT_EQ(bar->maxValue(), 5.0f);  // 3 s for the first group, 2 s for the second
    EXPECT_NEAR(bar->value(), 1.0f, 0.05f);
    EXPECT_EQ(text->text(), std::to_string(static_cast<int>(bar->value() / 5.0f * 100.0f)) + "%");
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    Run(4.5f);
    EXPECT_EQ(text->text(), "100%");
    EXPECT_FLOAT_EQ(bar->value(), 5.0f);
    EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST_F(PerformanceDetectingTest, TheFrameRateTestScoresAgainstFiftyEightFramesASecond) {
    for (float fps : {58.0f, 29.0f}) {
        SCOPED_TRACE(fps);
        engine().Reset();
        auto* test = GameObject::Create("Fps")->AddComponent<FpsTest>();
        test->DetectingTime = 1.0f;
        test->Init();
        for (int i = 0; i < 2 * static_cast<int>(fps) && !test->IsEnd; ++i) Frame(1.0f / fps);
        ASSERT_TRUE(test->IsEnd);
        EXPECT_NEAR(test->Result, 100.0f * fps / 58.0f, 2.0f);
    }
}

// A frame rate test on a clock of its own: each frame takes `frameTime` on it, whatever game time
// the engine's frame step is given.
struct ClockedFpsTest : FpsTest {
    double clock = 100.0, frameTime = 0.1;
    double Now() const override { return clock; }
    void Update() override {
        clock += frameTime;
        FpsTest::Update();
    }
};

// The window loop caps a frame's game time and a capture run steps fixed frames: a device that
// draws 10 frames a second must score as 10, not as the engine's steps.
TEST_F(PerformanceDetectingTest, TheFrameRateTestTimesFramesByTheClockNotByGameTime) {
    auto* test = GameObject::Create("Fps")->AddComponent<ClockedFpsTest>();
    test->DetectingTime = 1.0f;
    test->Init();
    for (int i = 0; i < 120 && !test->IsEnd; ++i) Frame(1.0f / 60.0f);
    ASSERT_TRUE(test->IsEnd);
    EXPECT_NEAR(test->Result, 100.0f * 10.0f / 58.0f, 2.0f);
}

// While it runs the scene is drawn at the test's level; the level before comes back at its end, and
// when the test is destroyed before its end.
TEST_F(PerformanceDetectingTest, TheFrameRateTestDrawsAtItsLevelAndPutsTheOneBeforeBack) {
    QualitySettings::SetQualityLevel(7);
    auto* test = GameObject::Create("Fps")->AddComponent<FpsTest>();
    test->DetectingTime = 0.2f;
    test->DrawQualityLevel = 9;
    test->Init();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 9);
    Run(0.5f, 1.0f / 60.0f);
    ASSERT_TRUE(test->IsEnd);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 7);

    QualitySettings::SetQualityLevel(6);
    auto* left = GameObject::Create("Fps")->AddComponent<FpsTest>();
    left->DetectingTime = 5.0f;
    left->DrawQualityLevel = 9;
    left->Init();
    Frame(1.0f / 60.0f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 9);
    Object::Destroy(left->gameObject());
    Frame(1.0f / 60.0f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 6);
    QualitySettings::SetQualityLevel(7);
}

TEST_F(PerformanceDetectingTest, TheTextWorkloadScoresTwoPointsLessPerMillisecond) {
    auto* test = GameObject::Create("Cpu")->AddComponent<CPUTest>();
    test->DetectingTime = 0.1f;
    test->Init();
    Run(0.3f);
    ASSERT_TRUE(test->IsEnd);
    EXPECT_EQ(test->results.size(), 5u);  // one measure per physics step of the test
    EXPECT_NEAR(test->Result, 100.0f - 2.0f * static_cast<float>(test->absLeadTime), 1e-3f);
    test->absLeadTime = 10.0;
    test->EndTesting();
    EXPECT_FLOAT_EQ(test->Result, 80.0f);
    // The regex-dna patterns, in their published order.
    auto v = Variants::variantsCopy();
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v.front(), "agggtaaa|tttaccct");
    EXPECT_EQ(v[4], "agg[act]taaa|ttta[agt]cct");
    EXPECT_EQ(v.back(), "agggtaa[cgt]|[acg]ttaccct");
    EXPECT_EQ(test->CountRegexes("xxagggtaaaxxtttaccctxxcgggtaaa").front(), 2);
    EXPECT_EQ(test->CountRegexes("xxagggtaaaxxtttaccctxxcgggtaaa")[1], 1);
}

TEST_F(PerformanceDetectingTest, TextSplitsIntoOneChunkPerProcessorTheLastTakingTheRest) {
    auto* test = GameObject::Create("Cpu")->AddComponent<CPUTest>();
    const int n = SystemInfo::processorCount();
    std::string text(static_cast<size_t>(n) * 3 + 2, 'a');
    std::vector<std::string> chunks = test->Chunks(text);
    ASSERT_EQ(chunks.size(), static_cast<size_t>(n));
    std::string joined;
    for (const std::string& c : chunks) joined += c;
    EXPECT_EQ(joined, text);
    EXPECT_EQ(chunks.front().size(), 3u);
    EXPECT_EQ(chunks.back().size(), n == 1 ? text.size() : 5u);
}

TEST_F(PerformanceDetectingTest, TheCreationTestKeepsAtMostItsLimitAndCountsFailures) {
    GameObject* cube = GameObject::CreateTemplate("Cube");
    auto* test = GameObject::Create("Instantiate")->AddComponent<InstantiateTest>();
    test->InstantiateObjects = {cube};
    test->InstantiatePoints = {GameObject::Create("Point")->transform()};
    test->MaxObjectOnScene = 5.0f;
    test->InstantiateObjectsCount = 20.0f;
    test->DetectingTime = 0.2f;  // one every 0.01 s: two a physics step
    test->Result = 100.0f;
    test->IsEnd = true;          // waits for its group
    Run(0.1f);
    EXPECT_EQ(test->count, 0);
    test->Init();
    Frame();
    EXPECT_EQ(test->count, 0);  // the first interval
    Frame();
    EXPECT_EQ(test->count, 2);
    Run(1.0f);
    ASSERT_TRUE(test->IsEnd);
    EXPECT_EQ(test->count, 20);
    ASSERT_EQ(test->ObjectsInScene.size(), 5u);
    EXPECT_EQ(test->ObjectsInScene.front()->name(), "15");  // the oldest were destroyed
    int alive = 0;
    for (const char* name : {"0", "14", "15", "19"}) alive += GameObject::Find(name) ? 1 : 0;
    EXPECT_EQ(alive, 2);
    EXPECT_FLOAT_EQ(test->Result, 100.0f);
    // Without points every creation fails, costs 10 points and is said once.
    log.Clear();
    auto* broken = GameObject::Create("Broken")->AddComponent<InstantiateTest>();
    broken->InstantiateObjects = {cube};
    broken->InstantiateObjectsCount = 1.0f;
    broken->DetectingTime = 0.02f;
    broken->Result = 100.0f;
    broken->Init();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(broken->Result, 80.0f);  // the first step waits out the interval
    EXPECT_FALSE(broken->IsEnd);
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(PerformanceDetectingTest, PlayAnywayStoresTheMeasureAndTheBonusGameDoesNot) {
    SceneManager::LoadScene("Menu");
    PerformanceDetecting* d = Detector({});
    d->gameObject()->SetActive(true);
    Frame();
    ASSERT_TRUE(panel->activeSelf());  // no groups: no score
    // No bonus game to go to: the panel stays, so the player can still play.
    d->PlayBonusGame();
    EXPECT_TRUE(panel->activeSelf());
    auto* bonus = GameObject::Create("Bonus")->AddComponent<LoadSceneController>();
    bonus->SceneToLoad = Constants::Scenes::GamePlay;
    bonus->Delay = 0.05f;
    d->BonusGameLoader = bonus;
    d->PlayBonusGame();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(Detected());  // the next start runs the test again
    Run(0.2f);
    EXPECT_EQ(Active(), "GamePlay");
    EXPECT_FALSE(Detected());
    // Playing anyway stores the measure and goes on.
    engine().Reset();
    SceneManager::LoadScene("Menu");
    d = Detector({});
    d->gameObject()->SetActive(true);
    Frame();
    ASSERT_TRUE(panel->activeSelf());
    d->PlayAnyway();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Detected());
    Run(1.2f);
    EXPECT_EQ(Active(), "GamePlay");
}

// The result panel's button reaches the detector through the call the scene data gives it.
TEST_F(PerformanceDetectingTest, AButtonSendsTheOperationItsDataNames) {
    SceneManager::LoadScene("Menu");
    PerformanceDetecting* d = Detector({});
    d->gameObject()->SetActive(true);
    Frame();
    auto* button = GameObject::Create("PlayAnyway")->AddComponent<Button>();
    button->onClickCalls.push_back({d->gameObject(), "PlayAnyway"});
    button->set_interactable(false);
    EXPECT_FALSE(button->Click());
    EXPECT_FALSE(Detected());
    button->set_interactable(true);
    EXPECT_TRUE(button->Click());
    EXPECT_TRUE(Detected());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(PerformanceDetectingTest, ADelayedLoadWaitsItsGameTimeAndHandsOverTheMenuState) {
    MApplication::MenuState = Constants::MenuState::None;
    SceneManager::LoadScene("GamePlay");
    auto* loader = GameObject::Create("Loader")->AddComponent<LoadSceneController>();
    loader->SceneToLoad = Constants::Scenes::Menu;
    loader->MenuState = Constants::MenuState::Levels;
    loader->Delay = 2.0f;
    Frame();
    loader->Load();
    Run(1.9f);
    EXPECT_EQ(Active(), "GamePlay");
    EXPECT_EQ(MApplication::MenuState, Constants::MenuState::None);
    Run(0.2f);
    EXPECT_EQ(Active(), "Menu");
    EXPECT_EQ(MApplication::MenuState, Constants::MenuState::Levels);
    MApplication::MenuState = Constants::MenuState::None;
}

TEST_F(PerformanceDetectingTest, AnAsynchronousLoadFillsTheBarToNinetyPercentThenActivates) {
    SceneManager::LoadScene("GamePlay");
    // Kept across the load, so the bar can be read once the next scene is there.
    GameObject* go = GameObject::Create("Loader");
    Object::KeepAcrossLoads(go);
    auto* async = go->AddComponent<AsyncSceneLoader>();
    GameObject* barObject = GameObject::Create("Bar");
    barObject->transform()->SetParent(go->transform());
    auto* bar = barObject->AddComponent<Slider>();
    GameObject* shown = GameObject::Create("LoadingPanel");
    shown->SetActive(false);
    async->m_Slider = bar;
    async->m_Panel = shown;
    auto* loader = go->AddComponent<LoadSceneController>();
    loader->SceneToLoad = Constants::Scenes::Menu;
    loader->Loader = async;
    loader->MenuState = Constants::MenuState::Levels;  // not handed over on this path
    Frame();
    loader->Load();
    Frame();
    EXPECT_TRUE(async->loading);
    EXPECT_TRUE(shown->activeSelf());
    std::vector<float> shownProgress;
    for (int i = 0; i < 20 && Active() == "GamePlay"; ++i) {
        Frame();
        shownProgress.push_back(bar->value());
    }
    EXPECT_EQ(Active(), "Menu");
    ASSERT_FALSE(shownProgress.empty());
    EXPECT_TRUE(std::is_sorted(shownProgress.begin(), shownProgress.end()));
    EXPECT_FLOAT_EQ(shownProgress.back(), 0.9f);  // activation is let go at 90 %
    Frame();
    EXPECT_FALSE(async->loading);
    EXPECT_EQ(MApplication::MenuState, Constants::MenuState::None);
}

TEST_F(PerformanceDetectingTest, TheLoadingPicturesCrossFadeEveryOneAndAHalfSeconds) {
    SceneManager::LoadScene("GamePlay");
    GameObject* go = GameObject::Create("Loader");
    auto* first = GameObject::Create("Picture1")->AddComponent<Image>();
    auto* second = GameObject::Create("Picture2")->AddComponent<Image>();
    first->set_color(Color(1.0f, 1.0f, 1.0f, 0.0f));
    second->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto* loader = go->AddComponent<LoadSceneController>();
    loader->image1 = first;
    loader->image2 = second;
    struct Step {
        float until;           // seconds since the scene started
        float alpha1, alpha2;  // what the pictures show then; -1: on the way
    } steps[] = {{1.2f, 1.0f, 0.0f}, {2.0f, -1.0f, -1.0f}, {2.7f, 0.0f, 1.0f}, {3.5f, -1.0f, -1.0f}, {4.2f, 1.0f, 0.0f}};
    float now = 0.0f;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.until);
        Run(st.until - now);
        now = st.until;
        for (auto [image, alpha] : {std::pair{first, st.alpha1}, std::pair{second, st.alpha2}}) {
            if (alpha >= 0.0f) {
                EXPECT_NEAR(image->color().a, alpha, 0.02f);
            } else {
                EXPECT_GT(image->color().a, 0.05f);
                EXPECT_LT(image->color().a, 0.95f);
            }
        }
    }
}

TEST_F(PerformanceDetectingTest, TheMenuHandsAFreshProfileToThePerformanceSceneOnly) {
    for (bool measured : {false, true}) {
        SCOPED_TRACE(measured);
        engine().Reset();
        SettingsStore::OpenInMemory();
        if (measured) BaseProfile::StoreValue(true, "PerformanceDetected");
        Ref<GameObject> firstPanel;
        SceneManager::RegisterScene("Menu", [&firstPanel] {
            auto* panels = GameObject::Create("Panels")->AddComponent<MenuPanelManager>();
            GameObject* first = GameObject::Create("First");
            firstPanel = first;
            panels->FirstOpen = first->AddComponent<Animator>();
            GameObject* go = GameObject::Create("Detecting");
            go->AddComponent<PerformanceDetectingManager>()->MenuPanelManager = panels;
            auto* loader = go->AddComponent<LoadSceneController>();
            loader->SceneToLoad = Constants::Scenes::GamePlay;
            loader->Delay = 0.05f;
        });
        SceneManager::LoadScene("Menu");
        Frame();
        auto* panels = FindObjectOfType<MenuPanelManager>();
        ASSERT_NE(panels, nullptr);
        EXPECT_EQ(panels->FirstOpen.get() != nullptr, measured);
        ASSERT_NE(firstPanel.get(), nullptr);
        EXPECT_EQ(firstPanel->activeSelf(), measured);
        Run(0.2f);
        EXPECT_EQ(Active(), measured ? "Menu" : "GamePlay");
    }
}

// The scene from the data, run through the engine's frame: it measures, stores the measure and the
// level, and hands over to the menu, where the music starts because the measure is stored.
TEST_F(PerformanceDetectingTest, TheSceneFromTheDataMeasuresStoresAndHandsOverToTheMenuWithMusic) {
    game_app::RegisterScenes();
    SceneManager::LoadScene("PerformanceDetecting");
    Frame(1.0f / 60.0f);
    auto* detector = FindObjectOfType<PerformanceDetecting>();
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->startTesting);
    EXPECT_FALSE(Detected());
    float waited = 0.0f;
    while (Active() == "PerformanceDetecting" && waited < 10.0f) {
        Frame(1.0f / 60.0f);
        waited += 1.0f / 60.0f;
    }
    EXPECT_EQ(Active(), "Menu");
    EXPECT_LT(waited, 3.0f);  // a first start is kept short
    EXPECT_TRUE(Detected());
    // At a steady 60 frames a second every test scores about 100 or more: Ultra.
    EXPECT_EQ(QualityManager::QualityLevel(), 9);
    Run(0.5f, 1.0f / 60.0f);
    BackgroundMusic* music = BackgroundMusic::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->GetAudioSource(), nullptr);
    EXPECT_TRUE(music->GetAudioSource()->isPlaying());
    ASSERT_NE(music->GetAudioSource()->clip(), nullptr);
    EXPECT_NE(std::find(music->Clips.begin(), music->Clips.end(), music->GetAudioSource()->clip()), music->Clips.end())
        << "the menu's playlist";
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Count(LogType::Error) ? log.Messages(LogType::Error).front() : "");
}

// The scene from the data on devices that draw its street (at the top level) at different rates:
// the frame rate counts twice against the text workload once, so a device that draws the street at
// 8 frames a second plays at Low, at 20 at Mid, at 45 at High and at 60 at Ultra.
TEST_F(PerformanceDetectingTest, TheSceneFromTheDataPicksTheLevelByTheRateItDrawsItsStreet) {
    game_app::RegisterScenes();
    struct Case {
        float fps;
        int level;
    };
    for (Case c : {Case{8.0f, 6}, Case{20.0f, 7}, Case{45.0f, 8}, Case{60.0f, 9}}) {
        SCOPED_TRACE(c.fps);
        SettingsStore::OpenInMemory();
        SceneManager::LoadScene("PerformanceDetecting");
        float waited = 0.0f;
        while (Active() == "PerformanceDetecting" && waited < 10.0f) {
            Frame(1.0f / c.fps);
            waited += 1.0f / c.fps;
        }
        EXPECT_EQ(Active(), "Menu");
        EXPECT_TRUE(Detected());
        EXPECT_EQ(QualityManager::QualityLevel(), c.level);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 7) << "the test's drawing level is put back";
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Count(LogType::Error) ? log.Messages(LogType::Error).front() : "");
}

// Too little memory in the scene from the data: the panel at once, and its button plays anyway.
TEST_F(PerformanceDetectingTest, TheDataScenesPanelButtonPlaysAnywayOnALowMemoryDevice) {
    game_app::RegisterScenes();
    SystemInfo::SetSystemMemorySize(512);
    SceneManager::LoadScene("PerformanceDetecting");
    Run(0.5f, 1.0f / 60.0f);
    auto* detector = FindObjectOfType<PerformanceDetecting>();
    ASSERT_NE(detector, nullptr);
    ASSERT_NE(detector->ResultPanel.get(), nullptr);
    EXPECT_TRUE(detector->ResultPanel->activeInHierarchy());
    EXPECT_TRUE(detector->testEnd);
    EXPECT_FALSE(Detected());
    EXPECT_EQ(QualityManager::QualityLevel(), 6);
    Run(2.0f, 1.0f / 60.0f);
    EXPECT_EQ(Active(), "PerformanceDetecting");  // waits for the player
    auto* button = detector->ResultPanel->GetComponentInChildren<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Click());
    EXPECT_TRUE(Detected());
    Run(0.2f, 1.0f / 60.0f);
    EXPECT_EQ(Active(), "Menu");
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Count(LogType::Error) ? log.Messages(LogType::Error).front() : "");
}

// A measured device in the menu from the data: no hand-over, and the menu's playlist plays.
TEST_F(PerformanceDetectingTest, TheMenuOfAMeasuredDevicePlaysItsPlaylist) {
    game_app::RegisterScenes();
    BaseProfile::StoreValue(true, "PerformanceDetected");
    SceneManager::LoadScene("Menu");
    Run(1.0f, 1.0f / 60.0f);
    EXPECT_EQ(Active(), "Menu");
    BackgroundMusic* music = BackgroundMusic::Instance();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->GetAudioSource()->isPlaying());
    ASSERT_FALSE(music->Clips.empty());
    EXPECT_NE(std::find(music->Clips.begin(), music->Clips.end(), music->GetAudioSource()->clip()), music->Clips.end());
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Count(LogType::Error) ? log.Messages(LogType::Error).front() : "");
}

// Without the measure the city stays silent: the music waits for the first-run test.
TEST_F(PerformanceDetectingTest, TheCityWithoutTheMeasureHasNoMusic) {
    game_app::RegisterScenes();
    SceneManager::LoadScene("GamePlay");
    Run(0.5f, 1.0f / 60.0f);
    BackgroundMusic* music = BackgroundMusic::Instance();
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->GetAudioSource()->isPlaying());
}

}  // namespace
