// The desktop's toast is drawn: a dark box at the bottom middle over whatever the game shows, gone
// after its two seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/services/DesktopHost.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

class ToastWindowTest : public testing_support::WindowTest {
protected:
    ToastWindowTest() : WindowTest(640, 360) {}
    void SetUp() override {
        WindowTest::SetUp();
        if (NotReady()) return;
        Services::UseDesktopBackends();
        // A white screen under it, as a lit menu would be.
        auto* screen = GameObject::Create("Screen")->AddComponent<Canvas>();
        auto* full = GameObject::Create("White")->AddComponent<RectTransform>();
        full->SetParent(screen->transform(), false);
        full->set_anchorMin({0, 0});
        full->set_anchorMax({1, 1});
        full->set_sizeDelta({0, 0});
        full->gameObject()->AddComponent<Image>()->set_color(Color::white());
    }
    void TearDown() override {
        Services::UseDesktopBackends();
        WindowTest::TearDown();
    }
    void Draw() {
        Frame();
        ASSERT_TRUE(Window::ReadFrame(w_, h_, rgba_));
    }
    // The pixel at (x, y) from the bottom left of the last frame drawn.
    Color32 Pixel(int x, int y) const {
        const std::uint8_t* p = &rgba_[(static_cast<size_t>(h_ - 1 - y) * w_ + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    }
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> rgba_;
};

TEST_F(ToastWindowTest, TheMessageBoxShowsAtTheBottomMiddleAndGoesAfterTwoSeconds) {
    if (NotReady()) return;
    ASSERT_NO_FATAL_FAILURE(Draw());
    EXPECT_GT(Pixel(175, 60).r, 240) << "white before the toast";
    Services::Host().ShowToast("Reward hase added");
    ASSERT_NO_FATAL_FAILURE(Draw());
    // The box: 300 x 28 pixels from 47 pixels up, centred (a 1920 x 1080 layout at a third).
    const Color32 box = Pixel(175, 60);
    EXPECT_LT(box.r, 120);
    EXPECT_GT(box.r, 30) << "the box lets a little of the screen through";
    EXPECT_GT(Pixel(175, 90).r, 240) << "above the box the screen is untouched";
    bool lit = false;  // the white letters inside the box
    for (int x = 200; x < 440 && !lit; ++x)
        for (int y = 50; y < 72 && !lit; ++y) lit = Pixel(x, y).r > 200;
    EXPECT_TRUE(lit);
    Run(2.1f, 0.1f);
    ASSERT_NO_FATAL_FAILURE(Draw());
    EXPECT_GT(Pixel(175, 60).r, 240) << "gone after two seconds";
}

}  // namespace
