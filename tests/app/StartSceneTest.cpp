// The scene a run opens with: the menu; an unmeasured device starts with the performance test,
// unless a scene was asked for by name.
#include "app/StartScene.h"

#include <gtest/gtest.h>

#include "foundation/BaseProfile.h"
#include "platform/store/SettingsStore.h"

namespace {

TEST(StartScene, AnUnmeasuredDeviceStartsWithThePerformanceTestUnlessASceneIsNamed) {
    struct Case {
        std::vector<std::string> args;
        int measured;  // -1 nothing stored, 0 stored false, 1 stored true
        const char* first;
    } cases[] = {
        {{}, -1, "PerformanceDetecting"},
        {{}, 0, "PerformanceDetecting"},
        {{}, 1, "Menu"},
        {{"--scene", "GamePlay"}, -1, "GamePlay"},
        {{"--scene", "Menu"}, -1, "Menu"},
        {{"--scene", "Menu"}, 1, "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.args.size() << " args, measured " << c.measured);
        platform::SettingsStore::OpenInMemory();
        if (c.measured >= 0) BaseProfile::StoreValue(c.measured == 1, "PerformanceDetected");
        game_app::Options options;
        std::string error;
        ASSERT_TRUE(game_app::ParseCommandLine(c.args, options, error)) << error;
        EXPECT_EQ(game_app::FirstScene(options), c.first);
    }
    platform::SettingsStore::OpenInMemory();
}

}  // namespace
