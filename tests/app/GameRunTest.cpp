// The built game binary: it keeps the player's progress in its data folder between runs and
// refuses bad command lines before starting.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "foundation/BaseProfile.h"
#include "platform/core/Application.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerInfoManager.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

struct RunResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out, err;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hero-run-" + std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr)));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        previousDataPath_ = platform::Application::persistentDataPath();
        platform::Application::SetPersistentDataPath((dir_ / "data").string());
        SettingsStore::OpenInMemory();
    }
    void TearDown() override {
        SettingsStore::OpenInMemory();
        platform::Application::SetPersistentDataPath(previousDataPath_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Store() const { return dir_ / "data" / "prefs.db"; }

    // Runs the game with HERO_DATA_DIR at the test's folder; a run that outlives `limit` is killed.
    RunResult Run(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(120)) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            if (kv.rfind("HERO_DATA_DIR=", 0) == 0 || kv.rfind("DISPLAY=", 0) == 0) continue;
            if (logToConsole_ && kv.rfind("HERO_TEST=", 0) == 0) continue;  // the game logs to stderr
            env.push_back(kv);
        }
        env.push_back("HERO_DATA_DIR=" + (dir_ / "data").string());
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        std::vector<std::string> argv = {HERO_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        auto pointers = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (std::string& s : v) p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<char*> argp = pointers(argv), envp = pointers(env);
        const std::string outFile = (dir_ / "out.txt").string(), errFile = (dir_ / "err.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, HERO_BINARY, &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        RunResult r;
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << HERO_BINARY;
            return r;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the game did not stop within " << limit.count() << " s";
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        r.out = ReadFile(outFile);
        r.err = ReadFile(errFile);
        return r;
    }

    // The store as the game left it, read in this process.
    static int StoredCounter(const std::string& name) {
        return BaseProfile::HasKey(name) ? BaseProfile::GetValue<int>(name) : -1;
    }

    fs::path dir_;
    std::string previousDataPath_;
    std::vector<std::string> extraEnv_;  // more of the game's environment
    bool logToConsole_ = false;
};

TEST_F(GameRun, TheCountersOfOneRunAreThereInTheNext) {
    const std::string received = PlayerInfoManager::ProfileName(PlayerInfoType::TotalReceivedMoney);
    const std::string money = PlayerInfoManager::ProfileName(PlayerInfoType::Money);
    // The plain money mirror, as the pause utility leaves it: the counters take it when they start,
    // and the money it brings counts as received.
    SettingsStore::Open(Store().string());
    SettingsStore::SetInt("Money", 1500);
    SettingsStore::Close();

    // Straight to the city: a first start would otherwise begin with the performance test.
    RunResult first = Run({"--headless", "--seconds", "1", "--scene", "GamePlay"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find(Store().string()), std::string::npos) << first.out;
    SettingsStore::Open(Store().string());
    EXPECT_EQ(StoredCounter(received), 1500);
    EXPECT_EQ(StoredCounter(money), 1500);
    EXPECT_EQ(StoredCounter(PlayerInfoManager::ProfileName(PlayerInfoType::LvL)), 1);  // first-run values
    // Spent 300 since: lower money adds nothing to the total, so the total can only come from the
    // first run's save.
    SettingsStore::SetInt("Money", 1200);
    SettingsStore::Close();

    RunResult second = Run({"--headless", "--seconds", "1", "--scene", "GamePlay"});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    SettingsStore::Open(Store().string());
    EXPECT_EQ(StoredCounter(received), 1500);
    EXPECT_EQ(StoredCounter(money), 1200);
    EXPECT_EQ(SettingsStore::GetInt("Money", -1), 1200);
}

// A first start measures the device and goes on to the menu; the next start opens the menu at once.
TEST_F(GameRun, AFirstStartMeasuresTheDeviceThenOpensTheMenu) {
    RunResult first = Run({"--headless", "--seconds", "4"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("scene            Menu"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(", 0 errors"), std::string::npos) << first.out << first.err;
    SettingsStore::Open(Store().string());
    EXPECT_TRUE(BaseProfile::HasKey("PerformanceDetected"));
    EXPECT_TRUE(BaseProfile::ResolveValueWitoutDefault<bool>("PerformanceDetected"));
    EXPECT_GE(BaseProfile::ResolveValueWitoutDefault<int>("QualityLevel"), 6);
    SettingsStore::Close();

    RunResult second = Run({"--headless", "--seconds", "0.5"});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_NE(second.out.find("scene            Menu"), std::string::npos) << second.out;
}

// The log a player sees holds warnings and errors; the developers' debug lines show with --verbose.
TEST_F(GameRun, DebugLinesShowOnlyWithVerbose) {
    const std::string debugLine = "000000000000000";  // the hero's set-up says it
    logToConsole_ = true;
    RunResult quiet = Run({"--headless", "--seconds", "0.5", "--scene", "GamePlay"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.out << quiet.err;
    EXPECT_EQ(quiet.err.find(debugLine), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.out.find("debug lines, shown with --verbose"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("frame rate"), std::string::npos) << quiet.out;
    // The played frames' times: 0.5 s at 60 frames a second, less the frame that starts the scene.
    EXPECT_NE(quiet.out.find("frame time       median "), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("over 29 frames"), std::string::npos) << quiet.out;
    // Their costs: processor time, and allocations over the same frames, those in which a pool
    // made a copy apart.
    EXPECT_NE(quiet.out.find("processor time   "), std::string::npos) << quiet.out;
    const size_t at = quiet.out.find("allocations      ");
    ASSERT_NE(at, std::string::npos) << quiet.out;
    double perFrame = -1.0;
    long steady = -1, last = -1, copied = -1, copying = -1;
    ASSERT_EQ(std::sscanf(quiet.out.c_str() + at, "allocations %lf a frame over %ld frames (the last in frame %ld), %ld more in %ld frames",
                          &perFrame, &steady, &last, &copied, &copying),
              5)
        << quiet.out;
    EXPECT_EQ(steady + copying, 29);
    EXPECT_LE(last, 29);
    EXPECT_GE(perFrame, 0.0);
    RunResult loud = Run({"--headless", "--seconds", "0.5", "--scene", "GamePlay", "--verbose"});
    ASSERT_EQ(loud.exitCode, 0) << loud.out << loud.err;
    EXPECT_NE(loud.err.find(debugLine), std::string::npos) << loud.err;
}

TEST_F(GameRun, BadCommandLinesExitWithStatusTwoBeforeStarting) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "abc"}, "--seconds"},
        {{"--seconds", "3abc"}, "--seconds"},
        {{"--fps", "inf"}, "--fps"},
        {{"--fps", "1e9"}, "--fps"},
        {{"--fps", "1e-30"}, "--fps"},
        {{"--scene", "Nowhere"}, "no scene named Nowhere"},
        {{"--frobnicate"}, "unknown option"},
        {{"--screenshot", "/no/such/dir/x.png"}, "--screenshot: there is no folder /no/such/dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = Run(args, std::chrono::seconds(30));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Hero City"), std::string::npos) << r.out;  // no run, no summary
    }
    EXPECT_FALSE(fs::exists(Store()));  // nothing was opened
    EXPECT_FALSE(fs::exists("/no/such/dir"));
}

// A start scene whose file does not read: the performance test is skipped and the city plays; the
// city itself stops the game with a message and status 3 instead of an empty world.
struct DamagedScene {
    const char* scene;
    const char* damage;  // "empty", "cut" or "random"
};

class DamagedStartScene : public GameRun, public ::testing::WithParamInterface<DamagedScene> {
protected:
    // The game's hand-written data with the scene's file replaced, in a folder of the test's own.
    void DamageScene() {
        const DamagedScene& c = GetParam();
        fs::path data = dir_ / "gamedata";
        fs::copy(fs::path(HERO_SOURCE_DIR) / "data", data, fs::copy_options::recursive);
        fs::path original = fs::path(HERO_SOURCE_DIR) / "data/Scenes" / (std::string(c.scene) + ".json");
        if (!fs::exists(original)) original = fs::path(HERO_GENERATED_DATA_DIR) / "Scenes" / (std::string(c.scene) + ".json");
        std::string text = ReadFile(original);
        ASSERT_GT(text.size(), 100u);
        std::string damaged;
        if (std::string(c.damage) == "cut") {
            damaged = text.substr(0, text.size() / 2);
        } else if (std::string(c.damage) == "random") {
            unsigned state = 12345;
            for (size_t i = 0; i < 4096; ++i) {
                state = state * 1103515245u + 12345u;
                damaged.push_back(static_cast<char>(state >> 16));
            }
        }
        std::ofstream(data / "Scenes" / (std::string(c.scene) + ".json"), std::ios::binary) << damaged;
        extraEnv_.push_back("HERO_GAME_DATA=" + data.string());
        logToConsole_ = true;
    }
};

TEST_P(DamagedStartScene, FallsBackOrStopsWithAMessage) {
    DamageScene();
    const std::string scene = GetParam().scene;
    if (scene == "PerformanceDetecting") {
        RunResult r = Run({"--headless", "--seconds", "2"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("scene            GamePlay"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("The performance test is skipped: Scenes/PerformanceDetecting.json"), std::string::npos) << r.err;
        SettingsStore::Open(Store().string());
        EXPECT_FALSE(BaseProfile::HasKey("PerformanceDetected"));  // the next start tries again
        SettingsStore::Close();
    } else {
        RunResult r = Run({"--headless", "--seconds", "2", "--scene", "GamePlay"});
        EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
        EXPECT_NE(r.err.find("hero: The scene GamePlay cannot be played: Scenes/GamePlay.json: "), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(GameRun, DamagedStartScene,
                         ::testing::Values(DamagedScene{"PerformanceDetecting", "empty"}, DamagedScene{"PerformanceDetecting", "cut"},
                                           DamagedScene{"PerformanceDetecting", "random"}, DamagedScene{"GamePlay", "empty"},
                                           DamagedScene{"GamePlay", "cut"}, DamagedScene{"GamePlay", "random"}),
                         [](const ::testing::TestParamInfo<DamagedScene>& info) {
                             return std::string(info.param.scene) + "_" + info.param.damage;
                         });

}  // namespace
