#pragma once
// Shared fixtures: a fresh engine per test, and log capture.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace testing_support {

// Every test starts with an empty world at time 0 and ends by wiping it.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Engine::Instance().Reset(); }
    void TearDown() override { platform::Engine::Instance().Reset(); }

    platform::Engine& engine() { return platform::Engine::Instance(); }
    // Steps frames of `dt` until `seconds` have passed.
    void Run(float seconds, float dt = 0.02f) { engine().Run(seconds, dt); }
    void Frame(float dt = 0.02f) { engine().StepFrame(dt); }

    platform::LogCapture log;
};

}  // namespace testing_support
