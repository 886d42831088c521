// The main of every test program: named types register before any test runs, as in the game, and
// the allocation functions count for tests/HeapCount.h.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/RegisterTypes.h"
#include "platform/core/Application.h"
#include "platform/store/SettingsStore.h"
#ifdef HERO_TEST_GAME_TYPES
#include "app/RegisterTypes.h"
#endif
#include "tests/HeapCount.h"

// The one definition of the allocation functions in this program (bench/AllocationCounter.h).
#define HERO_ALLOCATION_HOOK_HERE
#include "bench/AllocationCounter.h"

namespace testing_support {
HeapCount::HeapCount() : outer_(bench::allocation_detail::threadCount) { bench::allocation_detail::threadCount = &count_; }
HeapCount::~HeapCount() {
    bench::allocation_detail::threadCount = outer_;
    if (outer_) *outer_ += count_;
}
bool HeapCount::Exact() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}
}  // namespace testing_support

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests play the game as players have it, in debug builds too: the developers' tools stay off
    // (the camera tuning's save key would write into the source data folder, which every later run
    // then reads, while the tests beside this one read it half written).
    platform::Application::SetDebugBuild(false);
    // A test that reaches the profile without opening its own store gets this program's folder, not
    // the player's: test programs run side by side, and beside a game, and would lock one file.
    std::filesystem::path ownData;
    if (const char* dir = std::getenv("HERO_DATA_DIR"); !dir || !*dir) {
        ownData = std::filesystem::temp_directory_path() / ("hero-test-data-" + std::to_string(::getpid()));
        platform::Application::SetPersistentDataPath(ownData.string());
    }
#ifdef HERO_TEST_GAME_TYPES
    RegisterGameTypes();
#else
    platform::RegisterPlatformTypes();
#endif
    const int result = RUN_ALL_TESTS();
    if (!ownData.empty()) {
        platform::SettingsStore::Close();
        std::error_code ignored;
        std::filesystem::remove_all(ownData, ignored);
    }
    return result;
}
