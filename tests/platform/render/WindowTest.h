#pragma once
// A test that draws: a hidden window of the given size is open for each test and closed after it;
// the test is skipped where there is no display. A derived SetUp returns at once when skipped.
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/Camera.h"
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
    // The pixel of the last frame drawn where `world` projects through `cam`; clear black off screen.
    platform::Color32 PixelAt(platform::Camera* cam, const platform::Vector3& world) {
        const platform::Vector3 s = cam->WorldToScreenPoint(world);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(platform::Window::ReadFrame(w, h, rgba));
        const int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
        if (x < 0 || y < 0 || x >= w || y >= h) return platform::Color32(0, 0, 0, 0);
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return platform::Color32(p[0], p[1], p[2], p[3]);
    }

private:
    int width_, height_;
};

}  // namespace testing_support
