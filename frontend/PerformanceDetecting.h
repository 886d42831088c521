#pragma once
// The first-run performance test: groups of small benchmarks (frame rate, a text workload, object
// creation) give a score from 0 up (100 is the reference device); the score picks the graphics
// quality level, the result is stored and the menu loads again. The menu sends the player here until
// the profile says the device was measured.
#include <map>
#include <string>
#include <vector>

#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Game::GlobalComponent {

class PerformanceTest : public platform::GameBehaviour {
public:
    bool IsEnd = false;               // scene data sets it for a test that waits for its group
    bool IsNotReturnResults = false;  // run, but not counted
    float DetectingTime = 1.0f;       // seconds
    float Result = 0.0f;
    platform::Event<float, PerformanceTest*> EndTestingEvent;

    virtual void Init() = 0;
    virtual float GetResult() { return Result; }
    virtual void EndTesting() = 0;
    void CallEndTestingEvent(float result, PerformanceTest* test);
};

class FpsTest : public PerformanceTest {
public:
    float MaxFps = 58.0f;  // the frame rate that scores 100
    float timer = 0.0f, sumFps = 0.0f, fpsCounter = 0.0f, fps = 0.0f, absFps = 0.0f;
    bool isInit = false;
    // The engine quality level the scene is drawn at while the test runs (-1: as it is). The score
    // asks whether the device draws the game's richest look at the reference rate; the level in
    // force before comes back when the test ends.
    int DrawQualityLevel = -1;

    void Init() override;
    void Update() override;
    void EndTesting() override;
    void OnDestroy() override;
    void ChangeFps();

protected:
    // Seconds on the wall clock while a window shows the frames, else the engine's real-time clock.
    // Drawn frames are timed by the wall, not by game time: the window loop caps a frame's game
    // time and a capture run steps fixed simulated frames, and either would report a slow device
    // as fast.
    virtual double Now() const;

private:
    void ChangeFps(float frameTime);
    int levelBefore_ = -1;
    double lastFrame_ = 0.0;
};

// The regex-dna workload, on a text of its own (empty): reading the terminal would block a game
// started from a shell, and the workload measures the patterns, not the input.
class CPUTest : public PerformanceTest {
public:
    static constexpr float point = 0.27f;
    static constexpr double MaxLeadTime = 50.0;  // milliseconds a step that scores 0 takes
    float count = 100.0f;
    float s = 0.0f;
    double t = 0.0, absLeadTime = 0.0, minLeadTime = 0.0, maxLeadTime = 0.0;
    bool isInit = false;
    float timer = 0.0f;
    std::vector<double> results;
    // The text the workload reads; never the standard input.
    std::string input;

    void Init() override;
    void FixedUpdate() override;
    void EndTesting() override;
    std::vector<std::string> Chunks(const std::string& sequence) const;
    std::vector<int> CountRegexes(const std::string& chunk) const;
};

class InstantiateTest : public PerformanceTest {
public:
    std::vector<platform::Ref<platform::GameObject>> InstantiateObjects;
    std::vector<platform::Ref<platform::Transform>> InstantiatePoints;
    float MaxObjectOnScene = 10.0f;
    float InstantiateObjectsCount = 10.0f;
    float timer = 0.0f, Counter = 1.0f;
    int count = 0;
    std::vector<platform::Ref<platform::GameObject>> ObjectsInScene;

    void Init() override;
    void FixedUpdate() override;
    void EndTesting() override;
    void CatchInstantiate() { Result -= 10.0f; }

private:
    void InstantiateOne();
    bool failureLogged_ = false;
};

struct TestGroup {
    std::string Name;
    std::vector<platform::Ref<PerformanceTest>> PerformanceTests;  // run side by side
};

struct Variants {
    static std::vector<std::string> variantsCopy();
};

class PerformanceDetecting : public platform::GameBehaviour {
public:
    float ResultToUltraQuality = 95.0f;
    float ResultToHighQuality = 70.0f;
    float ResultToMidQuality = 50.0f;  // also the early-stop threshold
    float ResultToLowQuality = 20.0f;
    float MinRam = 600.0f;             // MB
    std::vector<TestGroup> TestGroups;
    platform::Ref<platform::GameObject> ResultPanel;
    platform::Ref<LoadSceneController> MainMenuLoader;
    platform::Ref<LoadSceneController> BonusGameLoader;
    platform::Ref<platform::Slider> ProgressBar;
    platform::Ref<platform::Text> ProgressText;
    platform::Ref<platform::Text> Test;
    bool IsDebug = false;
    float detectingTime = 0.0f;
    int index = 0;
    std::map<PerformanceTest*, float> testResults;
    bool testEnd = false;
    bool startTesting = false;

    void Start() override;
    void FixedUpdate() override;
    void Сonclude(float res);
    void StartTestGrop();
    void EndTest(float result, PerformanceTest* test);
    float CalcResult() const;
    void ShowProgress();
    bool MinimumRequirements() const;
    void PlayAnyway();
    void PlayBonusGame();
    // The profile says the device was measured ("PerformanceDetected" stored true).
    static bool DeviceMeasured();

private:
    void DebugOverlay();
    bool overlayAdded_ = false;
};

// In the menu: until the device has been measured, the menu opens no panel and the performance
// scene is loaded through the loader on the same object.
class PerformanceDetectingManager : public platform::GameBehaviour {
public:
    platform::Ref<::MenuPanelManager> MenuPanelManager;
    void Start() override;
};

}  // namespace Game::GlobalComponent
