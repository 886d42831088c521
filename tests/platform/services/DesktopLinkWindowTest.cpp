// With a window open and outside a test run, a web link is handed to the opener as one argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/services/DesktopHost.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

class DesktopLinkWindowTest : public testing_support::WindowTest {};

TEST_F(DesktopLinkWindowTest, AWebLinkGoesToTheBrowserAsOneArgumentWithoutAShell) {
    if (NotReady()) return;
    DesktopHost host;
    std::vector<std::vector<std::string>> started;
    // In place of the real start: nothing is launched from a test.
    host.SetLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    const std::string kept = std::getenv("HERO_TEST") ? std::getenv("HERO_TEST") : "";
    unsetenv("HERO_TEST");
    const bool opened = host.OpenURL("https://example.com/page?a=1&b=$(x)");
    const bool refused = !host.OpenURL("ftp://example.com");
    if (!kept.empty()) setenv("HERO_TEST", kept.c_str(), 1);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(refused);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.com/page?a=1&b=$(x)"}));
}

}  // namespace
