// The game's options: numbers must be whole, finite texts in range, and anything else is refused
// with a message before the game starts.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using game_app::Options;
using game_app::ParseCommandLine;

TEST(CommandLine, GoodOptionsAreTaken) {
    Options o;
    std::string error;
    // An assertion, not an expectation: after a refused parse the field checks below would mean
    // nothing, and the parser's message is printed instead.
    ASSERT_TRUE(ParseCommandLine({"--seconds", "2.5", "--fps", "30", "--scene", "Menu", "--headless", "--screenshot",
                                  "shot.png", "--verbose"},
                                 o, error))
        << error;
    EXPECT_FLOAT_EQ(o.seconds, 2.5f);
    EXPECT_TRUE(o.secondsGiven);
    EXPECT_FLOAT_EQ(o.fps, 30.0f);
    // "Menu" is also the default scene, so this check alone would pass if the option were ignored;
    // sceneGiven is what shows it was read.
    EXPECT_EQ(o.scene, "Menu");
    EXPECT_TRUE(o.sceneGiven);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_TRUE(o.verbose);

    // A fresh Options, since `o` still holds the first parse's values. An empty argument list is
    // accepted and leaves both Given flags false.
    Options defaults;
    ASSERT_TRUE(ParseCommandLine({}, defaults, error));
    EXPECT_FALSE(defaults.secondsGiven);
    EXPECT_FALSE(defaults.sceneGiven);
    EXPECT_FALSE(defaults.verbose);
    EXPECT_EQ(defaults.scene, "Menu");
    EXPECT_FLOAT_EQ(defaults.seconds, 10.0f);
    EXPECT_FLOAT_EQ(defaults.fps, 60.0f);
}

TEST(CommandLine, RangeEndsAreAccepted) {
    // Each row gives one option, and the other column holds that option's default (10 s or 60
    // fps), so a value landing in the wrong field shows. Exponents count as numbers: "1e2" is 100.
    struct Case {
        std::vector<std::string> args;
        float seconds, fps;
    } cases[] = {
        {{"--seconds", "0"}, 0.0f, 60.0f},
        {{"--seconds", "86400"}, 86400.0f, 60.0f},
        {{"--seconds", "1e2"}, 100.0f, 60.0f},
        {{"--fps", "1"}, 10.0f, 1.0f},
        {{"--fps", "1000"}, 10.0f, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Options o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(c.args, o, error)) << error;
        EXPECT_FLOAT_EQ(o.seconds, c.seconds);
        EXPECT_FLOAT_EQ(o.fps, c.fps);
    }
}

// Two refusals are told apart by wording: "must be" for text that reads as a number outside the
// range (inf, nan, -1, 86401), "needs" for text that is not wholly a plain decimal number (3abc, a
// leading space, 0x10). For 1e999 either wording passes, as only the option's name is looked for.
TEST(CommandLine, BadNumbersAndOptionsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;  // part of the message
    } cases[] = {
        {{"--seconds", "inf"}, "--seconds must be a number from 0 to 86400"},
        {{"--seconds", "nan"}, "--seconds must be"},
        {{"--seconds", "abc"}, "--seconds needs a number from 0 to 86400, not 'abc'"},
        {{"--seconds", "3abc"}, "not '3abc'"},
        {{"--seconds", ""}, "not ''"},
        {{"--seconds", " 3"}, "not ' 3'"},
        {{"--seconds", "-1"}, "--seconds must be"},
        {{"--seconds", "86401"}, "--seconds must be"},
        {{"--seconds", "1e999"}, "--seconds"},
        {{"--fps", "inf"}, "--fps must be a number from 1 to 1000"},
        {{"--fps", "1e9"}, "--fps must be"},
        {{"--fps", "1e-30"}, "--fps must be"},
        {{"--fps", "0"}, "--fps must be"},
        {{"--fps", "0x10"}, "--fps needs"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--scene"}, "--scene needs a value"},
        {{"--wobble"}, "unknown option: --wobble"},
        {{"--screenshot", "/no/such/dir/x.png"}, "--screenshot: there is no folder /no/such/dir"},
        {{"--screenshot", "no-such-dir/deeper/x.png"}, "--screenshot: there is no folder no-such-dir/deeper"},
        {{"--screenshot", "/etc/hostname/x.png"}, "--screenshot: there is no folder /etc/hostname"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--screenshot", "/tmp/"}, "--screenshot needs a file name"},
    };
    for (const Case& c : cases) {
        // Brackets make empty and space-led arguments visible, as in "[--seconds][ 3]". The loop
        // also copes with rows of one argument, where c.args[1] would be out of bounds.
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        Options o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, o, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(CommandLine, AScreenshotGoesIntoAFolderThatIsThereAndNoneIsMade) {
    for (const char* path : {"shot.png", "/tmp/shot.png", "./shot.png"}) {
        SCOPED_TRACE(path);
        Options o;
        std::string error;
        EXPECT_TRUE(ParseCommandLine({"--screenshot", path}, o, error)) << error;
        // The path is kept as typed: "./shot.png" does not become "shot.png".
        EXPECT_EQ(o.screenshot, path);
    }
    Options o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine({"--screenshot", "no-such-dir/deeper/x.png"}, o, error));
    // Looks at the outermost folder, which would exist if any part of the path had been made. The
    // path is relative, so the working directory must not already hold a no-such-dir.
    EXPECT_FALSE(std::filesystem::exists("no-such-dir"));
}

}  // namespace
