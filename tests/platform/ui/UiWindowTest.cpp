// Draws a canvas in a real window (Xvfb in CI) and reads the pixels back.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

// Fixture that draws real frames and looks up single pixels in them. A test places its rectangles,
// calls Draw, then asks Pixel for colours; after a further change it has to call Draw again, since
// Pixel answers from the frame already read.
class UiWindowTest : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The canvas stays null in this case.
        if (NotReady()) return;
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }
    // A rectangle by its screen pixels (from the bottom left).
    RectTransform* At(const std::string& name, Transform* parent, float x0, float y0, float x1, float y1) {
        return ui_test::RectAtPixels(name, parent, x0, y0, x1, y1);
    }
    // The pixel at (x, y) from the bottom left.
    Color32 Pixel(int x, int y) {
        // The first lookup after Draw reads the whole frame back and later ones reuse it, so
        // thousands of lookups cost one read.
        if (frame_.empty()) {
            EXPECT_TRUE(Window::ReadFrame(w_, h_, frame_));
        }
        // The buffer holds its top row first while callers count from the bottom: in a frame 120
        // high, y = 20 is row 99. If the sizes are still 0 the row is negative, and the check
        // below returns before the empty buffer is indexed.
        int row = h_ - 1 - y;
        if (x < 0 || row < 0 || x >= w_ || row >= h_) return Color32(0, 0, 0, 0);
        const std::uint8_t* p = &frame_[(static_cast<size_t>(row) * w_ + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    }
    void Draw() {
        // Emptying the copy is what makes the next Pixel call read the new frame.
        frame_.clear();
        Frame();
    }
    Canvas* canvas = nullptr;
    std::vector<std::uint8_t> frame_;
    int w_ = 0, h_ = 0;
};

// Compares red, green and blue within a few steps of 255, leaving room for rounding in blending;
// alpha is not compared.
void ExpectColor(const Color32& got, const Color& want, int tol = 6) {
    Color32 w(want);
    EXPECT_NEAR(got.r, w.r, tol);
    EXPECT_NEAR(got.g, w.g, tol);
    EXPECT_NEAR(got.b, w.b, tol);
}

TEST_F(UiWindowTest, APanelWithAnImageATextAndASliderIsDrawn) {
    Transform* root = canvas->transform();
    auto* panel = At("panel", root, 10, 20, 70, 100)->gameObject()->AddComponent<Image>();
    panel->set_color(Color::green());
    auto* bar = At("slider", root, 90, 10, 150, 30);
    bar->gameObject()->AddComponent<Image>()->set_color(Color(0.25f, 0.25f, 0.25f, 1));
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    RectTransform* fill = At("fill", bar, 90, 10, 150, 30);
    // The fill starts with no width at the bar's left edge, and the slider's value stretches it.
    // The bar runs from 90 to 150, so 0.5 should end the fill at 120, between the probes at 118
    // and 122.
    fill->set_anchorMin({0, 0});
    fill->set_anchorMax({0, 1});
    fill->set_sizeDelta({0, 0});
    fill->set_anchoredPosition({0, 0});
    fill->gameObject()->AddComponent<Image>()->set_color(Color::white());
    slider->fillRect = fill;
    slider->set_value(0.5f);
    auto* label = At("label", root, 90, 50, 150, 110)->gameObject()->AddComponent<Text>();
    label->set_text("H");
    label->fontSize = 48;
    label->alignment = TextAnchor::MiddleCenter;
    label->set_color(Color(1, 1, 0, 1));
    Draw();

    // The panel spans x from 10 to 70, so the probes at 12, 8 and 72 lie two pixels either side of
    // its edges.
    ExpectColor(Pixel(40, 60), Color::green());
    ExpectColor(Pixel(12, 22), Color::green());
    ExpectColor(Pixel(8, 60), Color::black());
    ExpectColor(Pixel(72, 60), Color::black());
    ExpectColor(Pixel(100, 20), Color::white());  // the fill, up to half the bar
    ExpectColor(Pixel(118, 20), Color::white());
    ExpectColor(Pixel(122, 20), Color(0.25f, 0.25f, 0.25f));
    ExpectColor(Pixel(148, 20), Color(0.25f, 0.25f, 0.25f));
    // The letter: yellow strokes inside its rectangle, nothing outside it.
    int lit = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 80; x < 160; ++x) {
            Color32 p = Pixel(x, y);
            // The low blue limit keeps out the slider's white fill, which is also inside the
            // scanned area. Blended edge pixels of the letter may fall short and go uncounted.
            if (p.r > 200 && p.g > 200 && p.b < 60) {
                ++lit;
                EXPECT_TRUE(x >= 90 && x < 150 && y >= 50 && y < 110) << x << "," << y;
            }
        }
    EXPECT_GT(lit, 100);

    // Moving the slider redraws the fill.
    slider->set_value(1.0f);
    Draw();
    ExpectColor(Pixel(148, 20), Color::white());
}

TEST_F(UiWindowTest, GroupsFadeMasksClipAndSortOrderStacksCanvases) {
    Transform* root = canvas->transform();
    auto* fadedRect = At("faded", root, 0, 0, 40, 40);
    fadedRect->gameObject()->AddComponent<Image>()->set_color(Color::red());
    // Half-transparent red over the black background comes out as half red.
    fadedRect->gameObject()->AddComponent<CanvasGroup>()->set_alpha(0.5f);
    auto* maskRect = At("mask", root, 60, 0, 100, 40);
    maskRect->gameObject()->AddComponent<Image>()->set_color(Color::blue());
    // The blue image is hidden but its shape still clips, so the white child should show only
    // within 60 to 100 across and 0 to 40 up.
    maskRect->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    At("clipped", maskRect, 50, 0, 120, 60)->gameObject()->AddComponent<Image>()->set_color(Color::white());
    auto* top = GameObject::Create("Top")->AddComponent<Canvas>();
    top->sortingOrder = 1;
    At("cover", top->transform(), 120, 80, 160, 120)->gameObject()->AddComponent<Image>()->set_color(Color::yellow());
    // Created after the cover, so creation order alone would put it on top. The two overlap from
    // (120, 80) to (150, 110), where the probe at (130, 90) must find the canvas with the higher
    // sorting order.
    At("under", root, 110, 70, 150, 110)->gameObject()->AddComponent<Image>()->set_color(Color::magenta());
    Draw();
    ExpectColor(Pixel(20, 20), Color(0.5f, 0, 0));
    ExpectColor(Pixel(80, 20), Color::white());   // inside the mask
    ExpectColor(Pixel(55, 20), Color::black());   // the child's part left of the mask
    ExpectColor(Pixel(80, 50), Color::black());   // and above it
    ExpectColor(Pixel(130, 90), Color::yellow()); // the higher canvas on top
    ExpectColor(Pixel(115, 75), Color::magenta());
}

}  // namespace
