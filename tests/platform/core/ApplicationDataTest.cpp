// Data files are found in the hand-written folder first, then in the generated one, never outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/Application.h"

namespace fs = std::filesystem;
using platform::Application;

namespace {

// Both data paths belong to the whole process, so they are saved here and put back in TearDown for
// the tests that run later. The process id in the folder name keeps test processes running at once
// apart.
struct DataFolders : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("hero-data-" + std::to_string(::getpid()));
    std::string savedData, savedGenerated;
    void SetUp() override {
        savedData = Application::dataPath();
        savedGenerated = Application::generatedDataPath();
        fs::create_directories(root / "hand" / "Sub");
        fs::create_directories(root / "gen" / "Sub");
        std::ofstream(root / "hand" / "Sub" / "both.txt") << "hand";
        std::ofstream(root / "gen" / "Sub" / "both.txt") << "gen";
        std::ofstream(root / "gen" / "Sub" / "only.txt") << "gen";
        // Lies beside both data folders, so "../secret.txt" names a real file from either one. An
        // empty result then shows a refusal and not a missing file.
        std::ofstream(root / "secret.txt") << "outside";
        Application::SetDataPath((root / "hand").string());
        Application::SetGeneratedDataPath((root / "gen").string());
    }
    void TearDown() override {
        Application::SetDataPath(savedData);
        Application::SetGeneratedDataPath(savedGenerated);
        fs::remove_all(root);
    }
};

TEST_F(DataFolders, HandWrittenFileWinsOverGeneratedOne) {
    EXPECT_EQ(Application::FindDataFile("Sub/both.txt"), (root / "hand" / "Sub" / "both.txt").string());
    EXPECT_EQ(Application::FindDataFile("Sub/only.txt"), (root / "gen" / "Sub" / "only.txt").string());
    EXPECT_EQ(Application::FindDataFile("Sub/none.txt"), "");
}

TEST_F(DataFolders, NamesThatClimbOutOrAreAbsoluteFindNothing) {
    // "Sub/../../secret.txt" begins in a folder that exists, goes up two levels and ends at
    // root/secret.txt, so a check of the first part alone would not catch it.
    for (const char* bad : {"../secret.txt", "Sub/../../secret.txt", "", "/etc/passwd"})
        EXPECT_EQ(Application::FindDataFile(bad), "") << bad;
}

}  // namespace
