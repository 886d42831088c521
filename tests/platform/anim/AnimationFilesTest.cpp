// Damaged clip and controller files: refused with the file named, logged as errors, never a crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animator.h"
#include "platform/core/Application.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Points both data paths at a folder of the test's own, so a load sees just the files the test has
// written there. The paths are static on Application and outlive a test, which is why they are
// saved first and put back afterwards.
class AnimationFilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedData_ = Application::dataPath();
        savedGenerated_ = Application::generatedDataPath();
        // The process id keeps test processes running side by side out of one another's files.
        dir_ = std::filesystem::path(::testing::TempDir()) / ("animation_files_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Animation/Clips");
        std::filesystem::create_directories(dir_ / "Animation/Controllers");
        Application::SetDataPath(dir_.string());
        // This folder is not created, so the build's generated files cannot stand in for one a
        // test left out.
        Application::SetGeneratedDataPath((dir_ / "none").string());
        AnimationAssets::Clear();
    }
    void TearDown() override {
        AnimationAssets::Clear();
        std::filesystem::remove_all(dir_);
        Application::SetDataPath(savedData_);
        Application::SetGeneratedDataPath(savedGenerated_);
        EngineTest::TearDown();
    }
    // The folder must exist already, since ofstream does not create one; SetUp makes the two used
    // here. The stream is a temporary, so the text is flushed and closed before the caller goes on
    // to load it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }

    std::filesystem::path dir_;
    std::string savedData_, savedGenerated_;
};

// Sub-machines nested `levels` deep: two levels of text each.
std::string NestedController(int levels) {
    // Each level opens an object and an array inside the three brackets of the outer text, so 20
    // levels nest 43 deep and 13,000 nest 26,003 deep. At least one level is needed: with none,
    // stateMachine would have no value and the text would not be JSON.
    std::string t = R"({"layers":[{"name":"Base","stateMachine":)";
    for (int i = 0; i < levels; ++i) t += R"({"name":"M","stateMachines":[)";
    for (int i = 0; i < levels; ++i) t += "]}";
    return t + "}]}";
}

// A clip whose event list nests `levels` arrays deep.
std::string NestedClip(int levels) {
    // One bracket a level inside the outer object, so the same count nests about half as deep as
    // in NestedController. Here too zero levels would leave a key without a value.
    return R"({"name":"Deep","events":)" + std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']') + "}";
}

TEST_F(AnimationFilesTest, FilesNestedDeeperThanAnAnimationFileMayAreRefusedNamingTheFile) {
    // 13,000 levels, the deepest text the parser takes, and beyond it.
    for (int levels : {13000, 49990, 100000}) {
        SCOPED_TRACE(levels);
        // The same two paths are rewritten on each pass, so what an earlier pass loaded is cleared
        // first.
        AnimationAssets::Clear();
        Write("Animation/Controllers/Deep.controller.json", NestedController(levels));
        Write("Animation/Clips/Deep.clip.json", NestedClip(levels));
        std::string problem;
        EXPECT_EQ(AnimationAssets::LoadController("Animation/Controllers/Deep.controller.json", &problem), nullptr);
        // rfind with position 0 can match only at the start, so this asks that the message begin
        // with the file's path.
        EXPECT_EQ(problem.rfind("Animation/Controllers/Deep.controller.json: ", 0), 0u) << problem;
        EXPECT_NE(problem.find("nest"), std::string::npos) << problem;
        // Emptied so that the controller's message cannot satisfy the checks on the clip's.
        problem.clear();
        EXPECT_EQ(AnimationAssets::LoadClip("Animation/Clips/Deep.clip.json", &problem), nullptr);
        EXPECT_EQ(problem.rfind("Animation/Clips/Deep.clip.json: ", 0), 0u) << problem;
        EXPECT_NE(problem.find("nest"), std::string::npos) << problem;
    }
    // Within the limit a nested machine reads.
    Write("Animation/Controllers/Fine.controller.json", NestedController(20));
    std::string problem;
    EXPECT_NE(AnimationAssets::LoadController("Animation/Controllers/Fine.controller.json", &problem), nullptr) << problem;
}

TEST_F(AnimationFilesTest, DamagedClipsAndControllersAreErrors) {
    // The text stops where the value of length should be. The controller below is well formed, so
    // its errors come from this clip alone.
    Write("Animation/Clips/Cut.clip.json", R"({"name":"Cut","length":)");
    Write("Animation/Controllers/Broken.controller.json",
          R"({"clipFiles":["Animation/Clips/Cut.clip.json"],"layers":[{"name":"Base","stateMachine":)"
          R"({"states":[{"name":"Idle","motion":{"clip":"Cut"}}]}}]})");
    GameObject* go = GameObject::Create("Animated");
    auto* animator = go->AddComponent<Animator>();
    // The setter loads at once: the messages are counted below without a frame being run.
    animator->set_controllerFile("Animation/Controllers/Broken.controller.json");
    animator->set_controllerFile("Animation/Controllers/Missing.controller.json");
    auto* animation = go->AddComponent<Animation>();
    // The same damaged clip reached by another component must be reported again; this is the third
    // of the errors counted below.
    animation->set_clipFiles({"Animation/Clips/Cut.clip.json"});
    std::string errors;
    for (const std::string& m : log.Messages(LogType::Error)) errors += m + "\n";
    // The controller's clip, its state naming that clip, the clip itself: errors. A file that is not
    // there at all stays a warning.
    EXPECT_EQ(log.Count(LogType::Error), 3u) << errors;
    // The message names both files, the controller first and then the clip it asked for, so the
    // damaged one can be found from the log.
    EXPECT_NE(errors.find("Controller Animation/Controllers/Broken.controller.json: Animation/Clips/Cut.clip.json: "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("State Idle names missing clip Cut"), std::string::npos) << errors;
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "no file Animation/Controllers/Missing.controller.json"));
}

}  // namespace
