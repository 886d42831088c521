// Draws under a display (Xvfb in CI) and reads the pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/TestSupport.h"
#include "tests/platform/render/WindowTest.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

class RenderWindowTest : public testing_support::WindowTest {
protected:

    // A red box 10 units ahead of the camera, a blue background and a white light from behind the camera.
    MeshRenderer* BuildScene() {
        GameObject* camGo = GameObject::Create("cam");
        camGo->set_tag("MainCamera");
        camGo->transform()->set_position(Vector3(0, 0, -10));
        auto* cam = camGo->AddComponent<Camera>();
        cam->set_clearFlags(CameraClearFlags::SolidColor);
        cam->set_backgroundColor(Color::blue());
        GameObject* lightGo = GameObject::Create("light");
        lightGo->transform()->set_rotation(Quaternion::identity());  // shines along +Z onto the box's front
        auto* light = lightGo->AddComponent<Light>();
        light->type = LightType::Directional;
        RenderSettings::ambientLight = Color::black();
        GameObject* box = CreatePrimitive(PrimitiveType::Cube);
        box->transform()->set_localScale(Vector3(2, 2, 2));
        auto* r = box->GetComponent<MeshRenderer>();
        auto mat = std::make_shared<Material>(Shader::Find("Lit"));
        mat->set_color(Color::red());
        r->set_sharedMaterial(mat);
        return r;
    }

    Color32 Pixel(int x, int y) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Window::ReadFrame(w, h, rgba));
        if (x < 0 || y < 0 || x >= w || y >= h) return Color32(0, 0, 0, 0);
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    }
};

void ExpectColor(const Color32& got, const Color& want, int tol = 8) {
    Color32 w(want);
    EXPECT_NEAR(got.r, w.r, tol);
    EXPECT_NEAR(got.g, w.g, tol);
    EXPECT_NEAR(got.b, w.b, tol);
}

TEST_F(RenderWindowTest, RedBoxInFogInFrontOfBlueBackground) {
    MeshRenderer* box = BuildScene();
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogColor = Color::green();
    RenderSettings::fogStartDistance = 0.0f;
    RenderSettings::fogEndDistance = 100.0f;
    Frame();
    EXPECT_TRUE(box->isVisible());
    int cx = Screen::width() / 2, cy = Screen::height() / 2;
    // The front face is 9 units away: 9% fog, mixed in linear light (at the default level's gamma of 2).
    ExpectColor(Pixel(cx, cy), Color(std::sqrt(0.91f), std::sqrt(0.09f), 0.0f));
    // The background is not fogged.
    ExpectColor(Pixel(2, 2), Color::blue());

    RenderSettings::fog = false;
    Frame();
    ExpectColor(Pixel(cx, cy), Color::red());
}

TEST_F(RenderWindowTest, CulledBoxIsInvisibleAndTransparentBoxBlends) {
    MeshRenderer* box = BuildScene();
    box->transform()->set_position(Vector3(0, 0, -30));  // behind the camera
    Frame();
    EXPECT_FALSE(box->isVisible());
    int cx = Screen::width() / 2, cy = Screen::height() / 2;
    ExpectColor(Pixel(cx, cy), Color::blue());

    box->transform()->set_position(Vector3::zero());
    auto glass = std::make_shared<Material>(Shader::Find("Unlit/Transparent"));
    glass->set_color(Color(1, 0, 0, 0.5f));
    box->set_sharedMaterial(glass);
    Frame();
    ExpectColor(Pixel(cx, cy), Color(0.5f, 0.0f, 0.5f));
}

// Batches unused for a while are dropped and their room given to the batches seen next: boxes
// that come back into view after many frames unseen, and one never seen before, each show their
// own picture, and a box seen throughout keeps its own.
TEST_F(RenderWindowTest, BoxesBackInViewAfterLongUnseenShowTheirOwnPictures) {
    MeshRenderer* first = BuildScene();
    first->gameObject()->SetActive(false);
    const Color colours[] = {Color::red(), Color::green(), Color::blue(), Color(1, 1, 0)};
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 4; ++i) {
        GameObject* box = CreatePrimitive(PrimitiveType::Cube);
        box->transform()->set_position(Vector3(-4.5f + 3.0f * static_cast<float>(i), 0, 0));
        box->transform()->set_localScale(Vector3(1.5f, 1.5f, 1.5f));
        auto picture = std::make_shared<Texture2D>(2, 2);
        picture->SetPixels32(std::vector<Color32>(4, Color32(colours[i])));
        auto mat = std::make_shared<Material>(Shader::Find("Unlit"));
        mat->set_mainTexture(picture);
        auto* r = box->GetComponent<MeshRenderer>();
        r->set_sharedMaterial(mat);
        boxes.push_back(r);
    }
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    auto expectShown = [&](const std::vector<bool>& shown, const char* when) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(when) + ", box " + std::to_string(i));
            Vector3 p = cam->WorldToScreenPoint(boxes[static_cast<size_t>(i)]->transform()->position());
            ExpectColor(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), shown[static_cast<size_t>(i)] ? colours[i] : Color::blue());
        }
    };
    boxes[3]->gameObject()->SetActive(false);
    Frame();
    expectShown({true, true, true, false}, "all but the last");
    // The first two unseen for longer than the renderer keeps unused batches; the third drawn throughout.
    boxes[0]->gameObject()->SetActive(false);
    boxes[1]->gameObject()->SetActive(false);
    for (int f = 0; f < 700; ++f) Frame();
    expectShown({false, false, true, false}, "two long unseen");
    // One comes back to its own batch's room, one never seen takes the other's, then that one comes back.
    boxes[3]->gameObject()->SetActive(true);
    boxes[1]->gameObject()->SetActive(true);
    Frame();
    expectShown({false, true, true, true}, "one back, one new");
    boxes[0]->gameObject()->SetActive(true);
    Frame();
    expectShown({true, true, true, true}, "back in view");
    // Now the third goes unseen long enough to be dropped, and comes back among the others.
    boxes[2]->gameObject()->SetActive(false);
    for (int f = 0; f < 700; ++f) Frame();
    expectShown({true, true, false, true}, "third long unseen");
    boxes[2]->gameObject()->SetActive(true);
    Frame();
    expectShown({true, true, true, true}, "all back");
}

TEST_F(RenderWindowTest, ImageEffectTintsTheWholeFrameAndCaptureScales) {
    BuildScene();
    auto fx = Camera::main()->gameObject()->AddComponent<ImageEffect>();
    fx->material = std::make_shared<Material>(Shader::Find("ImageEffect/Grayscale"));
    Frame();
    Color32 bg = Pixel(2, 2);
    EXPECT_NEAR(bg.r, bg.b, 2);
    EXPECT_NEAR(bg.g, bg.b, 2);

    auto path = (std::filesystem::temp_directory_path() / ("render-capture-" + std::to_string(::getpid()) + ".png")).string();
    ScreenCapture::CaptureScreenshot(path, 2);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadPng(path, w, h, rgba));
    EXPECT_EQ(w, Screen::width() * 2);
    EXPECT_EQ(h, Screen::height() * 2);
    const std::uint8_t* centre = &rgba[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
    EXPECT_GT(centre[0], 40);  // the grey of the red box, not the grey of the blue
    EXPECT_NE(centre[0], rgba[0]);
    std::filesystem::remove(path);
}

}  // namespace

namespace {

TEST_F(RenderWindowTest, CrosshatchDrawsInkLinesOnPaper) {
    BuildScene();
    auto fx = Camera::main()->gameObject()->AddComponent<ImageEffect>();
    fx->material = std::make_shared<Material>(Shader::Find("PostEffect/Drawing_Crosshatch"));
    fx->material->SetFloat("_Distortion", 2.0f);
    Frame();
    // The dark background becomes paper crossed by ink: both white and dark pixels along a row.
    int white = 0, ink = 0;
    for (int x = 0; x < 40; ++x) {
        Color32 p = Pixel(x, 3);
        if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
        if (p.r < 80 && p.g < 80) ++ink;
    }
    EXPECT_GT(white, 5);
    EXPECT_GT(ink, 5);
}

}  // namespace
