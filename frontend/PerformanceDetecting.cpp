/*
 * Runs groups of short benchmarks and turns their mean score into a stored graphics quality level.
 * PerformanceDetecting checks the memory and starts the first group; the tests then count their
 * own time down in Update or FixedUpdate and report through CallEndTestingEvent to EndTest, which
 * collects the scores in testResults and starts the next group or concludes. Init must run before
 * a test measures, and IsEnd shows EndTest which tests of the group are still running.
 * PerformanceDetectingManager, on the menu's side, sends an unmeasured device to the tests.
 */
#include "frontend/PerformanceDetecting.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <regex>
#include <string>

#include "foundation/BaseProfile.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/QualityManager.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/math/Random.h"
#include "platform/render/DevGui.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace Game::GlobalComponent {

namespace {
constexpr const char* kDetectedKey = "PerformanceDetected";
}

bool PerformanceDetecting::DeviceMeasured() {
    // HasKey comes first because the read has no default to fall back on; a profile without the
    // key answers false.
    return BaseProfile::HasKey(kDetectedKey) && BaseProfile::ResolveValueWitoutDefault<bool>(kDetectedKey);
}

// IsEnd is set before the event goes out: EndTest, called from Invoke, looks for tests of the
// group that haven't ended and would otherwise take this one as still running.
void PerformanceTest::CallEndTestingEvent(float result, PerformanceTest* test) {
    IsEnd = true;
    if (EndTestingEvent) EndTestingEvent.Invoke(result, test);
}

double FpsTest::Now() const {
    if (!Window::IsOpen()) return Time::realtimeSinceStartupAsDouble();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FpsTest::Init() {
    isInit = true;
    timer = DetectingTime;
    lastFrame_ = Now();
    if (DrawQualityLevel >= 0) {
        levelBefore_ = QualitySettings::GetQualityLevel();
        QualitySettings::SetQualityLevel(DrawQualityLevel);
    }
}

void FpsTest::Update() {
    if (!isInit) return;
    const double now = Now();
    const float dt = static_cast<float>(now - lastFrame_);
    lastFrame_ = now;
    timer -= dt;
    if (timer <= 0.0f) {
        isInit = false;
        // Frames over seconds replaces the running mean of single-frame rates, which leans towards
        // quick frames: frames of 0.01 s and 0.03 s have a mean rate of about 67, yet 2 frames in
        // 0.04 s are 50 a second.
        absFps = fpsCounter / DetectingTime;
        EndTesting();
    }
    ChangeFps(dt);
}

// Left mid-run (the scene changed): the level in force before comes back all the same.
void FpsTest::OnDestroy() {
    if (levelBefore_ >= 0) QualitySettings::SetQualityLevel(levelBefore_);
    levelBefore_ = -1;
}

void FpsTest::ChangeFps() { ChangeFps(Time::deltaTime()); }

void FpsTest::ChangeFps(float dt) {
    if (dt <= 0.0f) return;  // a frame without time has no rate
    sumFps += 1.0f / dt;
    fpsCounter += 1.0f;
    fps = 1.0f / dt;
    absFps = sumFps / fpsCounter;
}

void FpsTest::EndTesting() {
    if (levelBefore_ >= 0) QualitySettings::SetQualityLevel(levelBefore_);
    // Back to -1, the mark for nothing to restore, so that OnDestroy doesn't undo a level chosen
    // after the test.
    levelBefore_ = -1;
    // With MaxFps at 58, 29 frames a second score 50; faster devices can pass 100.
    Result = absFps * 100.0f / MaxFps;
    Debug::Log(gameObject()->name() + ": " + std::to_string(absFps) + " frames a second, " + std::to_string(Result));
    CallEndTestingEvent(Result, this);
}

// Each pattern joins a sequence and its reverse complement: agggtaaa read backwards, with a and t,
// c and g exchanged, is tttaccct. Building the list anew on each call is part of the load CPUTest
// times.
std::vector<std::string> Variants::variantsCopy() {
    return {"agggtaaa|tttaccct",         "[cgt]gggtaaa|tttaccc[acg]", "a[act]ggtaaa|tttacc[agt]t",
            "ag[act]gtaaa|tttac[agt]ct", "agg[act]taaa|ttta[agt]cct", "aggg[acg]aaa|ttt[cgt]ccct",
            "agggt[cgt]aa|tt[acg]accct", "agggta[cgt]a|t[acg]taccct", "agggtaa[cgt]|[acg]ttaccct"};
}

void CPUTest::Init() {
    t = 0.0;
    absLeadTime = 0.0;
    s = 0.0f;
    timer = DetectingTime;
    minLeadTime = 10000.0;
    maxLeadTime = 0.0;
    isInit = true;
}

void CPUTest::FixedUpdate() {
    if (IsEnd || !isInit) return;
    auto began = std::chrono::steady_clock::now();
    static const std::regex headers(">.*\n|\n");
    // With count at 100 and point at 0.27 this is 27 repeats a step.
    int repeats = static_cast<int>(count * point);
    for (int i = 0; i < repeats; ++i) {
        std::string cleaned = std::regex_replace(input, headers, "");
        std::vector<std::string> variants = Variants::variantsCopy();
        (void)cleaned;
        (void)variants;
    }
    t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    results.push_back(t);
    if (t < minLeadTime) minLeadTime = t;
    if (t > maxLeadTime) maxLeadTime = t;
    double sum = 0.0;
    for (double r : results) sum += r;
    absLeadTime = sum / static_cast<double>(results.size());
    timer -= Time::deltaTime();
    if (timer <= 0.0f) {
        isInit = false;
        EndTesting();
    }
}

void CPUTest::EndTesting() {
    // Each millisecond of mean step time costs 2 points: 10 ms score 80, 50 ms score 0, and slower
    // steps go below 0.
    Result = static_cast<float>(100.0 - absLeadTime * 2.0);
    Debug::Log("CPU test: " + std::to_string(Result));
    CallEndTestingEvent(Result, this);
    t = s;
}

std::vector<std::string> CPUTest::Chunks(const std::string& sequence) const {
    int n = SystemInfo::processorCount();
    std::vector<std::string> out;
    // The division drops the remainder, which the last chunk takes: 10 characters for 4 processors
    // give chunks of 2, 2, 2 and 4.
    size_t size = sequence.size() / static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        size_t from = size * static_cast<size_t>(i);
        out.push_back(i + 1 == n ? sequence.substr(from) : sequence.substr(from, size));
    }
    return out;
}

std::vector<int> CPUTest::CountRegexes(const std::string& chunk) const {
    std::vector<int> counts;
    for (const std::string& v : Variants::variantsCopy()) {
        std::regex re(v);
        counts.push_back(static_cast<int>(std::distance(std::sregex_iterator(chunk.begin(), chunk.end(), re), std::sregex_iterator())));
    }
    return counts;
}

void InstantiateTest::Init() {
    // FixedUpdate does nothing while IsEnd is set, so a test held back by scene data is let go
    // here.
    IsEnd = false;
    failureLogged_ = false;
    timer = InstantiateObjectsCount > 0.0f ? DetectingTime / InstantiateObjectsCount : 0.0f;
    Counter = 1.0f;
    count = 0;
    float step = Time::fixedDeltaTime();
    // When the interval is shorter than a fixed step, several objects are due in one step: 125
    // objects in 1 s are 0.008 s apart, so a 0.02 s step gives 2.5, which the cast in FixedUpdate
    // cuts to 2.
    if (timer > 0.0f && timer < step) Counter = step / timer;
}

void InstantiateTest::FixedUpdate() {
    if (IsEnd) return;
    if (timer <= 0.0f) {
        int n = static_cast<int>(Counter);
        for (int i = 0; i < n; ++i) {
            try {
                InstantiateOne();
            } catch (const std::exception& e) {
                // The failure is the measure; one line per run says why.
                if (!failureLogged_) Debug::LogWarning(std::string("Instantiation test: ") + e.what());
                failureLogged_ = true;
                CatchInstantiate();
            }
        }
    }
    timer -= Time::fixedDeltaTime();
    if (static_cast<float>(count) >= InstantiateObjectsCount) EndTesting();
}

// Throws when there is nothing to create or nowhere to put it; FixedUpdate catches that and takes
// 10 points off. The count goes up only after a creation, so the names run 0, 1, 2 without gaps.
void InstantiateTest::InstantiateOne() {
    if (InstantiateObjects.empty() || InstantiatePoints.empty()) throw std::runtime_error("no templates or points to place them at");
    const GameObject* original = InstantiateObjects[static_cast<size_t>(Random::Range(0, static_cast<int>(InstantiateObjects.size())))].get();
    const Transform* point = InstantiatePoints[static_cast<size_t>(Random::Range(0, static_cast<int>(InstantiatePoints.size())))].get();
    if (!original || !point) throw std::runtime_error("a template or point is gone");
    GameObject* made = Instantiate(original, point->position(), point->rotation());
    made->set_name(std::to_string(count));
    ++count;
    ObjectsInScene.emplace_back(made);
    if (static_cast<float>(ObjectsInScene.size()) > MaxObjectOnScene) {
        if (GameObject* oldest = ObjectsInScene.front().get()) Object::Destroy(oldest);
        ObjectsInScene.erase(ObjectsInScene.begin());
    }
}

// Result isn't worked out here: it is the value the test began with, less 10 for each failure.
void InstantiateTest::EndTesting() {
    CallEndTestingEvent(Result, this);
    Debug::Log(gameObject()->name() + " " + std::to_string(Result));
}

void PerformanceDetecting::Start() {
    startTesting = true;
    // The memory the device reports, which the low-memory panel is judged by.
    if (Test) Test->set_text("Memory: " + std::to_string(SystemInfo::systemMemorySize()) + " MB");
    if (IsDebug && DevGui::active() && !overlayAdded_) {
        overlayAdded_ = true;
        // The panel holds a Ref and not a bare pointer, so once the object is gone the lambda
        // draws nothing.
        DevGui::AddPanel([ref = Ref<PerformanceDetecting>(this)] {
            if (PerformanceDetecting* p = ref.get()) p->DebugOverlay();
        });
    }
    if (MinRam > static_cast<float>(SystemInfo::systemMemorySize())) {
        Сonclude(0.0f);
        return;
    }
    index = 0;
    StartTestGrop();
    float total = 0.0f;
    for (const TestGroup& g : TestGroups) {
        // Tests of a group run side by side, so a group lasts as long as its longest test: one
        // group of 1 s and 3 s tests and another of 2 s take 5 s in all.
        float longest = 0.0f;
        for (const auto& test : g.PerformanceTests)
            if (test && test->DetectingTime > longest) longest = test->DetectingTime;
        total += longest;
    }
    detectingTime = total;
    if (ProgressBar) ProgressBar->set_maxValue(total);
}

float PerformanceDetecting::CalcResult() const {
    float sum = 0.0f;
    for (const auto& [test, result] : testResults) sum += result;
    // No results give 0 / 0: not a number, which fails every threshold.
    return sum / static_cast<float>(testResults.size());
}

bool PerformanceDetecting::MinimumRequirements() const { return static_cast<float>(SystemInfo::systemMemorySize()) < MinRam; }

void PerformanceDetecting::StartTestGrop() {
    // The negated comparison lets the first group start: without results CalcResult is not a
    // number, so the comparison is false and its negation true. Written as >= it would conclude
    // before a test had run.
    if (index < static_cast<int>(TestGroups.size()) && !(CalcResult() < ResultToMidQuality)) {
        for (const auto& test : TestGroups[static_cast<size_t>(index)].PerformanceTests) {
            if (!test) continue;
            test->Init();
            test->EndTestingEvent.Add(Delegate<void(float, PerformanceTest*)>::Bind(this, &PerformanceDetecting::EndTest));
        }
    } else {
        Сonclude(CalcResult());
    }
}

// Scores that arrive after the conclusion are dropped, since the other tests of a group stopped
// early go on running. A mean below ResultToMidQuality doesn't wait for the group, and
// StartTestGrop then concludes by the same check: a first score of 40 against 50 ends the run.
void PerformanceDetecting::EndTest(float result, PerformanceTest* test) {
    if (testEnd) return;
    if (!test->IsNotReturnResults) testResults[test] = result;
    bool groupDone = true;
    if (index < static_cast<int>(TestGroups.size()))
        for (const auto& t : TestGroups[static_cast<size_t>(index)].PerformanceTests)
            if (t && !t->IsEnd) groupDone = false;
    if (groupDone || CalcResult() < ResultToMidQuality) {
        ++index;
        StartTestGrop();
    }
}

// The comparisons are strict and go from the highest threshold down: with the defaults 96 gives
// level 9, 70 gives 7, 50 gives 6 and 20 gives none. The measured mark is stored before the menu
// loads, or the menu would send the player back here. Without a level the mark stays unset and the
// panel waits for the player's choice.
void PerformanceDetecting::Сonclude(float res) {
    testEnd = true;
    // Makes ShowProgress jump to 100% at its next step, however early the run ended.
    detectingTime = 0.0f;
    int level = 0;
    if (res > ResultToUltraQuality) level = 9;
    else if (res > ResultToHighQuality) level = 8;
    else if (res > ResultToMidQuality) level = 7;
    else if (res > ResultToLowQuality) level = 6;
    if (level) {
        Quality::QualityManager::ChangeQuality(level, false);
        BaseProfile::StoreValue(true, kDetectedKey);
        if (ResultPanel) ResultPanel->SetActive(false);
        if (MainMenuLoader) MainMenuLoader->Load();
        return;
    }
    if (ResultPanel) ResultPanel->SetActive(true);
    Quality::QualityManager::ChangeQuality(6, false);
}

void PerformanceDetecting::FixedUpdate() {
    // Before Start detectingTime is 0, which ShowProgress would take for a finished run and hide
    // the bar.
    if (startTesting) ShowProgress();
}

void PerformanceDetecting::ShowProgress() {
    detectingTime -= Time::deltaTime();
    if (detectingTime <= 0.0f) {
        if (ProgressText) ProgressText->set_text("100%");
        if (ProgressBar) {
            ProgressBar->set_value(ProgressBar->maxValue());
            ProgressBar->gameObject()->SetActive(false);
        }
        return;
    }
    float max = ProgressBar ? ProgressBar->maxValue() : detectingTime;
    // With 8 s planned and 2 s left the fraction is 0.75, shown as 75%.
    float fraction = max > 0.0f ? 1.0f - detectingTime / max : 1.0f;
    if (ProgressBar) ProgressBar->set_value(max * fraction);
    if (ProgressText) ProgressText->set_text(std::to_string(static_cast<int>(fraction * 100.0f)) + "%");
}

void PerformanceDetecting::PlayAnyway() {
    if (ResultPanel) ResultPanel->SetActive(false);
    BaseProfile::StoreValue(true, kDetectedKey);
    if (MainMenuLoader) MainMenuLoader->Load();
}

// Doesn't store the measured mark, so the menu still finds the device unmeasured.
void PerformanceDetecting::PlayBonusGame() {
    // Without a bonus game to go to, hiding the panel would leave the player on an empty screen.
    if (!BonusGameLoader) return;
    if (ResultPanel) ResultPanel->SetActive(false);
    BonusGameLoader->Load();
}

void PerformanceDetecting::DebugOverlay() {
    if (DevGui::Begin("Performance", nullptr, Rect(15.0f, 60.0f, 500.0f, 200.0f))) {
        DevGui::Label("Result: " + std::to_string(CalcResult()));
        DevGui::Label("Test ended: " + std::to_string(testResults.size()));
        DevGui::Label("RAM: " + (Test ? Test->text() : std::to_string(SystemInfo::systemMemorySize())));
    }
    DevGui::End();
}

void PerformanceDetectingManager::Start() {
    if (PerformanceDetecting::DeviceMeasured()) return;
    if (MenuPanelManager) {
        // Switched off before the next line clears FirstOpen, which is how the panel is reached.
        if (Animator* first = MenuPanelManager->FirstOpen.get()) first->gameObject()->SetActive(false);
        MenuPanelManager->FirstOpen = nullptr;
    }
    if (auto* loader = GetComponent<LoadSceneController>()) loader->Load();
}

}  // namespace Game::GlobalComponent
