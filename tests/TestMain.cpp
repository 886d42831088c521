// The main of every test program: named types register before any test runs, as in the game.
#include <gtest/gtest.h>

#include "platform/RegisterTypes.h"
#include "platform/core/Application.h"
#ifdef HERO_TEST_GAME_TYPES
#include "app/RegisterTypes.h"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests play the game as players have it, in debug builds too: the developers' tools stay off
    // (the camera tuning's save key would write into the source data folder, which every later run
    // then reads, while the tests beside this one read it half written).
    platform::Application::SetDebugBuild(false);
#ifdef HERO_TEST_GAME_TYPES
    RegisterGameTypes();
#else
    platform::RegisterPlatformTypes();
#endif
    return RUN_ALL_TESTS();
}
