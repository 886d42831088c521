#pragma once
// A test that draws: a hidden window of the given size is open for each test and closed after it;
// the test is skipped where there is no display. A derived SetUp returns at once when skipped.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "tests/TestSupport.h"

namespace testing_support {

// Share of pixels of two RGBA frames that differ by more than a few levels in any channel; frames
// of different sizes, or empty ones, differ wholly.
inline double DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t off = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 6) {
                ++off;
                break;
            }
    return static_cast<double>(off) / static_cast<double>(a.size() / 4);
}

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
