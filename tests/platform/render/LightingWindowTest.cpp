// The sun's shadow, the light that keeps a backlit body readable, the sky, emission and the
// mipmaps of pictures, drawn under a display (Xvfb in CI) and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

class LightingWindowTest : public testing_support::WindowTest {
protected:
    LightingWindowTest() : WindowTest(200, 150) {}
    void SetUp() override {
        WindowTest::SetUp();
        if (NotReady()) return;
        level_ = QualitySettings::GetQualityLevel();
    }
    void TearDown() override {
        QualitySettings::SetQualityLevel(level_);
        WindowTest::TearDown();
    }

    Camera* MakeCamera(const Vector3& pos, const Vector3& lookAt) {
        GameObject* go = GameObject::Create("cam");
        go->set_tag("MainCamera");
        go->transform()->set_position(pos);
        go->transform()->LookAt(lookAt);
        auto* cam = go->AddComponent<Camera>();
        cam->set_clearFlags(CameraClearFlags::SolidColor);
        cam->set_backgroundColor(Color::black());
        return cam;
    }
    Light* MakeSun(const Vector3& travel) {
        GameObject* go = GameObject::Create("sun");
        go->transform()->set_rotation(Quaternion::LookRotation(travel.normalized(), Vector3::up()));
        auto* l = go->AddComponent<Light>();
        l->type = LightType::Directional;
        l->shadows = LightShadows::Soft;
        RenderSettings::sun = l;
        return l;
    }
    MeshRenderer* Box(const Vector3& centre, const Vector3& size, const Color& c, const char* shader = "Lit") {
        GameObject* box = CreatePrimitive(PrimitiveType::Cube);
        box->transform()->set_position(centre);
        box->transform()->set_localScale(size);
        auto* r = box->GetComponent<MeshRenderer>();
        auto mat = std::make_shared<Material>(Shader::Find(shader));
        mat->set_color(c);
        r->set_sharedMaterial(mat);
        return r;
    }
    float Luma(const Vector3& world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Window::ReadFrame(w, h, rgba));
        int x = static_cast<int>(s.x), y = h - 1 - static_cast<int>(s.y);
        if (x < 0 || y < 0 || x >= w || y >= h) return -1.0f;
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }

    int level_ = 0;
};

// A box on the ground with the sun in the west at 45 degrees: its shadow falls east, as long as
// the box is tall; at the game's Mid (hard, on the ground) and Ultra (soft, on everything).
class ShadowLevelsWindow : public LightingWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShadowLevelsWindow, TheShadowOfABoxFallsWhereTheSunPutsIt) {
    QualitySettings::SetQualityLevel(GetParam());
    MakeCamera(Vector3(0, 14, -9), Vector3(1, 0, 0));
    MakeSun(Vector3(1, -1, 0));  // travelling east and down
    RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
    Box(Vector3(0, -0.1f, 0), Vector3(60, 0.2f, 60), Color(0.8f, 0.8f, 0.8f, 1.0f));
    Box(Vector3(0, 1, 0), Vector3(2, 2, 2), Color(0.8f, 0.3f, 0.2f, 1.0f));
    // The map is drawn after a frame is shown, for the next one.
    Frame();
    Frame();
    float inShadow = Luma(Vector3(2.0f, 0.0f, 0.0f));       // 1 m beyond the east face
    float westOfBox = Luma(Vector3(-2.0f, 0.0f, 0.0f));     // the lit side
    float northOfShadow = Luma(Vector3(2.0f, 0.0f, 2.5f));  // beside the shadow
    float pastTheShadow = Luma(Vector3(4.5f, 0.0f, 0.0f));  // beyond its 2 m length
    EXPECT_LT(inShadow, westOfBox * 0.75f);
    EXPECT_LT(inShadow, northOfShadow * 0.75f);
    EXPECT_LT(inShadow, pastTheShadow * 0.75f);
    EXPECT_GT(inShadow, 5.0f) << "the sky's light still reaches the shadow";
}
INSTANTIATE_TEST_SUITE_P(Levels, ShadowLevelsWindow, ::testing::Values(7, 9));

// The shadow follows a caster moved between frames, and a caster the camera does not see (behind
// it) still throws its shadow into the view.
TEST_F(LightingWindowTest, AMovedCasterAndOneOutOfViewShadowWhereTheyStandNow) {
    QualitySettings::SetQualityLevel(7);
    MakeCamera(Vector3(0, 14, -9), Vector3(1, 0, 0));
    MakeSun(Vector3(1, -1, 0));
    RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
    Box(Vector3(0, -0.1f, 0), Vector3(80, 0.2f, 80), Color(0.8f, 0.8f, 0.8f, 1.0f));
    MeshRenderer* box = Box(Vector3(0, 1, 0), Vector3(2, 2, 2), Color(0.8f, 0.3f, 0.2f, 1.0f));
    Frame();
    Frame();
    const float litGround = Luma(Vector3(2.0f, 0.0f, 3.0f));
    ASSERT_LT(Luma(Vector3(2.0f, 0.0f, 0.0f)), litGround * 0.75f);
    box->transform()->set_position(Vector3(0, 1, 3));
    Frame();
    Frame();
    EXPECT_LT(Luma(Vector3(2.0f, 0.0f, 3.0f)), litGround * 0.75f) << "the shadow moved with the box";
    EXPECT_GT(Luma(Vector3(2.0f, 0.0f, 0.0f)), litGround * 0.9f) << "and left its old place";

    // A wall behind the camera, out of its view, with the sun now travelling north: the wall's
    // shadow reaches the ground in view.
    box->transform()->set_position(Vector3(30, 1, 30));
    RenderSettings::sun->transform()->set_rotation(Quaternion::LookRotation(Vector3(0, -1, 1).normalized(), Vector3::up()));
    MeshRenderer* wall = Box(Vector3(0, 8, -16), Vector3(8, 16, 1), Color(0.5f, 0.5f, 0.5f, 1.0f));
    Frame();
    Frame();
    ASSERT_FALSE(wall->isVisible()) << "the wall must stand out of the camera's view";
    const float open = Luma(Vector3(8.0f, 0.0f, -3.0f));
    ASSERT_GT(open, 0.0f);
    EXPECT_LT(Luma(Vector3(0.0f, 0.0f, -3.0f)), open * 0.75f) << "the unseen wall's shadow";
}

TEST_F(LightingWindowTest, LowDrawsNoShadow) {
    QualitySettings::SetQualityLevel(6);
    MakeCamera(Vector3(0, 14, -9), Vector3(1, 0, 0));
    MakeSun(Vector3(1, -1, 0));
    RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
    Box(Vector3(0, -0.1f, 0), Vector3(60, 0.2f, 60), Color(0.8f, 0.8f, 0.8f, 1.0f));
    Box(Vector3(0, 1, 0), Vector3(2, 2, 2), Color(0.8f, 0.3f, 0.2f, 1.0f));
    Frame();
    Frame();
    EXPECT_NEAR(Luma(Vector3(2.0f, 0.0f, 0.0f)), Luma(Vector3(-2.0f, 0.0f, 0.0f)), 3.0f);
}

// The sun straight behind a body, facing the camera: the sky and the fill keep its face readable.
TEST_F(LightingWindowTest, ABacklitBodyStaysAboveAFloorBrightness) {
    MakeCamera(Vector3(0, 1, -6), Vector3(0, 1, 0));
    MakeSun(Vector3(0, -0.5f, -1));  // from behind the body, towards the camera
    RenderSettings::ambientLight = Color(0.35f, 0.37f, 0.42f, 1.0f);  // the city's daylight sky
    Box(Vector3(0, 1, 0), Vector3(0.6f, 1.8f, 0.4f), Color(0.6f, 0.5f, 0.45f, 1.0f));
    Frame();
    Frame();
    float face = Luma(Vector3(0, 1, -0.2f));
    EXPECT_GT(face, 60.0f) << "a backlit face is not a black silhouette";
}

TEST_F(LightingWindowTest, TheSkyIsBrighterUpTowardsTheSunAndTheSunShows) {
    Camera* cam = MakeCamera(Vector3(0, 0, 0), Vector3(0, 0.3f, 1));
    cam->set_clearFlags(CameraClearFlags::Skybox);
    Light* sun = MakeSun(Vector3(0, -0.3f, -1));  // the sun ahead, a little up
    sun->color = Color::white();
    Frame();
    Vector3 sunDir = -sun->transform()->forward();
    float atSun = Luma(sunDir * 100.0f);
    float aside = Luma(Quaternion::Euler(0, 25, 0) * sunDir * 100.0f);
    float below = Luma(Vector3(0, -0.3f, 1).normalized() * 100.0f);
    EXPECT_GT(atSun, 240.0f);
    EXPECT_LT(aside, atSun);
    EXPECT_GT(aside, below) << "the ground side of the horizon is darker";
}

// At night the sky holds the star field's points, a few pixels each and far brighter than the dark
// around them, hidden where something stands in front; by day none, though the field still plays.
TEST_F(LightingWindowTest, TheNightSkyHasStarsAndTheDaySkyNone) {
    Camera* cam = MakeCamera(Vector3(0, 0, 0), Vector3(0, 1.0f, 1));
    cam->set_clearFlags(CameraClearFlags::Skybox);
    Light* sun = MakeSun(Vector3(0, -1.0f, 0.3f));  // high by day
    GameObject* field = GameObject::Create("Stars");
    field->transform()->set_position(Vector3(0, 5, 0));
    field->transform()->set_rotation(Quaternion::LookRotation(Vector3::up(), Vector3::forward()));
    auto* stars = field->AddComponent<ParticleSystem>();
    stars->playOnAwake = false;
    stars->startSpeed = 1.0f;
    stars->startLifetime = 1e6f;
    stars->shapeAngle = 80.0f;
    stars->shapeRadius = 0.0f;
    stars->startSize = 0.3f;
    stars->maxParticles = 300;
    stars->material = std::make_shared<Material>(Shader::Find("Particles/Sky"));
    stars->Emit(300);
    auto brightPoints = [&] {
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Window::ReadFrame(w, h, rgba));
        std::vector<int> luma;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) luma.push_back((rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3);
        std::vector<int> sorted = luma;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const int median = sorted[sorted.size() / 2];
        int points = 0;
        for (int l : luma) points += l > median + 40;
        return points;
    };
    Frame();
    EXPECT_EQ(brightPoints(), 0) << "no stars by day";
    // Below the horizon, so the moon stands behind the camera.
    sun->transform()->set_rotation(Quaternion::LookRotation(Vector3(0, 1.0f, -0.3f).normalized(), Vector3::up()));
    Frame();
    const int open = brightPoints();
    EXPECT_GT(open, 5) << "the night sky has stars";
    EXPECT_LT(open, 200 * 150 / 100) << "and they are points, not a glow";
    // A wall across the view, well inside the far plane, hides the stars behind it.
    Box(Vector3(0, 10, 10), Vector3(400, 400, 1), Color(0.05f, 0.05f, 0.05f, 1.0f), "Unlit");
    Frame();
    EXPECT_LT(brightPoints(), open / 3 + 1) << "behind the wall";
}

// Far clouds on the sky: a white puff straight ahead by day, blended over the sky, hidden by a wall
// nearer than the far plane, and drifting on with time.
TEST_F(LightingWindowTest, ASkyCloudShowsWhiteOverTheDaySkyHidesBehindAWallAndDrifts) {
    Camera* cam = MakeCamera(Vector3(0, 0, 0), Vector3(0, 1.0f, 1));
    cam->set_clearFlags(CameraClearFlags::Skybox);
    MakeSun(Vector3(0, -1.0f, 0.3f));
    GameObject* field = GameObject::Create("Clouds");
    field->transform()->set_rotation(Quaternion::LookRotation(Vector3(0, 1.0f, 1.0f).normalized(), Vector3::up()));
    auto* clouds = field->AddComponent<ParticleSystem>();
    clouds->playOnAwake = false;
    clouds->startSpeed = 1.0f;
    clouds->startLifetime = 1e5f;  // a day and more; short enough that a frame still counts against it
    clouds->shapeAngle = 0.0f;
    clouds->shapeRadius = 0.0f;
    clouds->startSize = 20.0f;
    clouds->maxParticles = 1;
    auto material = std::make_shared<Material>(Shader::Find("Particles/SkyClouds"));
    material->set_color(Color(1.0f, 1.0f, 1.0f, 0.9f));
    clouds->material = material;
    const Vector3 ahead(0, 50, 50), aside(0, 80, 20);  // the puff's middle, and sky well off it
    Frame();
    const float skyAhead = Luma(ahead), skyAside = Luma(aside);
    clouds->Emit(1);
    // Fading in over its first seconds.
    for (int i = 0; i < 5; ++i) Frame(1.0f);
    EXPECT_GT(Luma(ahead), skyAhead + 40.0f) << "the puff is whiter than the blue sky";
    EXPECT_NEAR(Luma(aside), skyAside, 2.0f) << "off the puff the sky is as it was";
    MeshRenderer* wall = Box(Vector3(0, 10, 10), Vector3(400, 400, 1), Color(0.05f, 0.05f, 0.05f, 1.0f), "Unlit");
    Frame();
    EXPECT_LT(Luma(ahead), 30.0f) << "the wall hides the cloud";
    Object::Destroy(wall->gameObject());
    // Two and a half minutes on, the layer has turned on: the puff has drifted off the middle.
    Run(150.0f, 1.0f / 3.0f);
    EXPECT_NEAR(Luma(ahead), skyAhead, 10.0f);
}

// The menu's night switches its sun off: the sky is then a night sky, not the day sky a scene
// without any sun gets.
TEST_F(LightingWindowTest, ASwitchedOffSceneSunGivesANightSky) {
    Camera* cam = MakeCamera(Vector3(0, 0, 0), Vector3(0, 1.0f, 1));
    cam->set_clearFlags(CameraClearFlags::Skybox);
    Light* sun = MakeSun(Vector3(0, -1.0f, 0.3f));
    const Vector3 sky(0, 50, 50);
    Frame();
    const float day = Luma(sky);
    sun->set_enabled(false);
    Frame();
    const float night = Luma(sky);
    EXPECT_GT(day, 100.0f);
    EXPECT_LT(night, day * 0.25f);
}

TEST_F(LightingWindowTest, EmissionLightsASurfaceInTheDark) {
    MakeCamera(Vector3(0, 0, -5), Vector3(0, 0, 0));
    RenderSettings::ambientLight = Color::black();
    MeshRenderer* r = Box(Vector3(0, 0, 0), Vector3(2, 2, 2), Color(0.5f, 0.5f, 0.5f, 1.0f));
    Frame();
    float dark = Luma(Vector3(0, 0, -1));
    EXPECT_LT(dark, 5.0f);
    r->sharedMaterial()->SetColor("_EmissionColor", Color(1.0f, 0.8f, 0.4f, 1.0f));
    Frame();
    EXPECT_GT(Luma(Vector3(0, 0, -1)), 150.0f);
}

// Every picture the game draws gets its whole chain of smaller copies: the generated ones, and
// odd sizes.
TEST_F(LightingWindowTest, EveryDrawnPictureHasItsMipmaps) {
    MakeCamera(Vector3(0, 0, -5), Vector3(0, 0, 0));
    std::vector<std::shared_ptr<Texture2D>> pictures = {std::make_shared<Texture2D>(100, 60), std::make_shared<Texture2D>(1, 1),
                                                        std::make_shared<Texture2D>(256, 256)};
    for (const char* name : {"Windows", "Asphalt"})
        if (auto t = RenderAssets::FindTexture(name)) pictures.push_back(t);
    std::vector<MeshRenderer*> boxes;
    for (size_t i = 0; i < pictures.size(); ++i) {
        MeshRenderer* r = Box(Vector3(static_cast<float>(i) * 0.3f - 1.0f, 0, 0), Vector3(0.25f, 0.25f, 0.25f), Color::white());
        r->sharedMaterial()->set_mainTexture(pictures[i]);
        boxes.push_back(r);
    }
    Frame();
    for (MeshRenderer* r : boxes) EXPECT_TRUE(r->isVisible());
    RenderBackend* backend = RenderSystem::Instance().backend();
    ASSERT_NE(backend, nullptr);
    for (const auto& t : pictures) {
        int expected = 1 + static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(t->width(), t->height())))));
        EXPECT_EQ(backend->MipLevelsOf(*t), expected) << t->width() << "x" << t->height() << " " << t->name;
    }
}

}  // namespace
