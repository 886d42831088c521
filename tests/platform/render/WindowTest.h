#pragma once
// A test that draws: a hidden window of the given size is open for each test and closed after it;
// the test is skipped where there is no display. A derived SetUp returns at once when skipped.
#include "platform/render/Window.h"
#include "tests/TestSupport.h"

namespace testing_support {

class WindowTest : public EngineTest {
protected:
    explicit WindowTest(int width = 160, int height = 120) : width_(width), height_(height) {}
    void SetUp() override {
        EngineTest::SetUp();
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        platform::WindowOptions o;
        o.width = width_;
        o.height = height_;
        o.hidden = true;
        ASSERT_TRUE(platform::Window::Open(o));
    }
    void TearDown() override {
        platform::Window::Close();
        EngineTest::TearDown();
    }
    bool NotReady() const { return IsSkipped() || HasFatalFailure(); }

private:
    int width_, height_;
};

}  // namespace testing_support
