// In a real window: after changes on one canvas, what is drawn (that canvas built anew, the other
// drawn from what it kept) is pixel for pixel what a full build of both draws.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "tests/platform/render/WindowTest.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class CanvasChangesWindowTest : public testing_support::WindowTest {
protected:
    CanvasChangesWindowTest() : WindowTest(200, 150) {}
    RectTransform* At(const std::string& name, Transform* parent, float x0, float y0, float x1, float y1) {
        return ui_test::RectAtPixels(name, parent, x0, y0, x1, y1);
    }
    std::vector<std::uint8_t> Shot() {
        Frame();
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(Window::ReadFrame(w_, h_, pixels));
        return pixels;
    }
    Color32 Pixel(const std::vector<std::uint8_t>& f, int x, int y) const {
        const std::uint8_t* p = &f[(static_cast<size_t>(h_ - 1 - y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    }
    int w_ = 0, h_ = 0;
};

TEST_F(CanvasChangesWindowTest, ChangesDrawAsAFullBuildDraws) {
    if (NotReady()) return;
    auto* hud = GameObject::Create("Hud")->AddComponent<Canvas>();
    auto* over = GameObject::Create("Over")->AddComponent<Canvas>();
    over->sortingOrder = 1;
    auto* health = At("health", hud->transform(), 10, 10, 110, 30)->gameObject()->AddComponent<Image>();
    health->set_color(Color::red());
    auto* money = At("money", hud->transform(), 10, 100, 190, 140)->gameObject()->AddComponent<Text>();
    money->fontSize = 30;
    money->set_color(Color::yellow());
    money->set_text("$ 100");
    RectTransform* map = At("map", hud->transform(), 120, 10, 190, 80);
    map->gameObject()->AddComponent<Image>()->set_color(Color(0, 0.4f, 0));
    map->gameObject()->AddComponent<RectMask2D>();
    auto* marker = At("marker", map, 130, 20, 140, 30)->gameObject()->AddComponent<Image>();
    marker->set_color(Color::white());
    auto* panel = At("panel", hud->transform(), 40, 40, 100, 90)->gameObject()->AddComponent<Image>();
    panel->set_color(Color::blue());
    panel->gameObject()->SetActive(false);
    At("badge", over->transform(), 0, 0, 20, 20)->gameObject()->AddComponent<Image>()->set_color(Color::cyan());
    Shot();
    Shot();

    // What play does to a HUD in one frame.
    health->rectTransform()->set_sizeDelta({50, 20});
    money->set_text("$ 12345");
    marker->rectTransform()->set_position({180, 70, 0});  // half outside the map: clipped
    panel->gameObject()->SetActive(true);
    panel->gameObject()->AddComponent<CanvasGroup>()->set_alpha(0.5f);
    std::vector<std::uint8_t> changed = Shot();
    ASSERT_FALSE(changed.empty());

    Canvas::MarkChanged(hud->transform());
    Canvas::MarkChanged(over->transform());
    std::vector<std::uint8_t> full = Shot();
    ASSERT_EQ(changed.size(), full.size());
    size_t differing = 0;
    for (size_t i = 0; i < full.size(); ++i) differing += changed[i] != full[i];
    EXPECT_EQ(differing, 0u);

    // And the changes are what shows.
    EXPECT_GT(Pixel(changed, 30, 20).r, 200);                            // the health bar's first half
    EXPECT_LT(Pixel(changed, 100, 20).r, 40);                            // its second half emptied
    EXPECT_GT(Pixel(changed, 185, 75).g, 200);                           // the marker inside the map
    EXPECT_LT(Pixel(changed, 195, 75).g, 40);                            // and clipped beyond it
    EXPECT_NEAR(Pixel(changed, 70, 60).b, 128, 8);                       // the panel shown at half alpha
    EXPECT_GT(Pixel(changed, 10, 10).b, 200);                            // the kept canvas still drawn
    int yellow = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 10; x < 190; ++x) {
            Color32 p = Pixel(changed, x, y);
            yellow += p.r > 200 && p.g > 200 && p.b < 60;
        }
    EXPECT_GT(yellow, 150) << "the new money text";
}

// Frames in which no overlay changed draw the overlays from what was uploaded before, while a
// canvas in front of the camera is built and uploaded anew every frame.
TEST_F(CanvasChangesWindowTest, UnchangedOverlaysDrawAsTheyWereNextToACameraCanvas) {
    if (NotReady()) return;
    auto* camGo = GameObject::Create("cam");
    camGo->transform()->set_position({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(Color::black());
    auto* front = GameObject::Create("Front")->AddComponent<Canvas>();
    front->renderMode = RenderMode::ScreenSpaceCamera;
    front->worldCamera = cam;
    front->planeDistance = 5;
    // Bottom left quarter of the screen, green, in front of the camera.
    auto* quarter = GameObject::Create("green")->AddComponent<RectTransform>();
    quarter->SetParent(front->transform(), false);
    quarter->set_anchorMin({0, 0});
    quarter->set_anchorMax({0.5f, 0.5f});
    quarter->set_sizeDelta({0, 0});
    quarter->set_anchoredPosition({0, 0});
    quarter->gameObject()->AddComponent<Image>()->set_color(Color::green());
    auto* hud = GameObject::Create("Hud")->AddComponent<Canvas>();
    auto* red = At("red", hud->transform(), 120, 90, 180, 140)->gameObject()->AddComponent<Image>();
    red->set_color(Color::red());
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 2) red->rectTransform()->set_position({20, 90, 0});  // moved over the top left
        std::vector<std::uint8_t> f = Shot();
        ASSERT_FALSE(f.empty());
        const bool moved = frame >= 2;
        EXPECT_GT(Pixel(f, 40, 30).g, 200) << "the camera canvas";
        EXPECT_LT(Pixel(f, 40, 30).r, 40);
        EXPECT_GT(Pixel(f, moved ? 50 : 150, 115).r, 200) << "the overlay where it is";
        EXPECT_LT(Pixel(f, moved ? 150 : 50, 115).r, 40) << "and not where it was";
        EXPECT_LT(Pixel(f, 150, 30).r + Pixel(f, 150, 30).g, 40) << "nothing else drawn";
    }
}

}  // namespace
