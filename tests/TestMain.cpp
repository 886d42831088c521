// The main of every test program: named types register before any test runs, as in the game.
#include <gtest/gtest.h>

#include "platform/RegisterTypes.h"
#ifdef HERO_TEST_GAME_TYPES
#include "app/RegisterTypes.h"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef HERO_TEST_GAME_TYPES
    RegisterGameTypes();
#else
    platform::RegisterPlatformTypes();
#endif
    return RUN_ALL_TESTS();
}
