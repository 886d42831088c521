// Merged static geometry draws the picture the boxes drawn one by one draw, with shadows, light
// maps and textures tiled by the metre; also after a box moved and another was destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

class StaticBatchesWindowTest : public testing_support::WindowTest {
protected:
    StaticBatchesWindowTest() : WindowTest(240, 160) {}
    void SetUp() override {
        WindowTest::SetUp();
        if (NotReady()) return;
        level_ = QualitySettings::GetQualityLevel();
        QualitySettings::SetQualityLevel(7);  // hard shadows on the ground
    }
    void TearDown() override {
        RenderSystem::Instance().statics.set_enabled(true);
        RenderSystem::Instance().occlusionCulling = true;
        QualitySettings::SetQualityLevel(level_);
        WindowTest::TearDown();
    }

    // The renderer's light map and shadow fields are set before it wakes, as a scene file does.
    MeshRenderer* Box(const Vector3& centre, const Vector3& size, const std::shared_ptr<Material>& mat,
                      const std::function<void(MeshRenderer*)>& setUp = nullptr) {
        GameObject* go = GameObject::Create("box");
        go->SetActive(false);
        go->isStatic = true;
        go->transform()->set_position(centre);
        go->transform()->set_localScale(size);
        go->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
        auto* r = go->AddComponent<MeshRenderer>();
        r->set_sharedMaterial(mat);
        if (setUp) setUp(r);
        go->SetActive(true);
        return r;
    }
    static std::shared_ptr<Material> Lit(const Color& c) {
        auto m = std::make_shared<Material>(Shader::Find("Lit"));
        m->set_color(c);
        return m;
    }

    // A street between two rows of buildings on a slab, lit by a low sun, with a light-mapped road.
    void BuildStreet() {
        GameObject* camGo = GameObject::Create("cam");
        camGo->set_tag("MainCamera");
        camGo->transform()->set_position(Vector3(0, 6, -30));
        camGo->transform()->LookAt(Vector3(0, 2, 10));
        auto* cam = camGo->AddComponent<Camera>();
        cam->set_clearFlags(CameraClearFlags::SolidColor);
        cam->set_backgroundColor(Color(0.4f, 0.5f, 0.7f, 1.0f));
        GameObject* sunGo = GameObject::Create("sun");
        sunGo->transform()->set_rotation(Quaternion::LookRotation(Vector3(1, -0.8f, 0.4f).normalized(), Vector3::up()));
        auto* sun = sunGo->AddComponent<Light>();
        sun->type = LightType::Directional;
        RenderSettings::sun = sun;
        RenderSettings::ambientLight = Color(0.35f, 0.37f, 0.42f, 1.0f);

        auto map = std::make_shared<Texture2D>(8, 8);
        std::vector<Color32> px(64);
        for (int i = 0; i < 64; ++i) px[static_cast<size_t>(i)] = Color32(static_cast<uint8_t>(40 + 25 * (i % 8)), 60, 90, 255);
        map->SetPixels32(px);
        map->Apply();
        auto tiled = Lit(Color(0.9f, 0.85f, 0.8f, 1.0f));
        tiled->set_mainTexture(map);
        tiled->SetFloat("_WorldTiling", 0.5f);
        auto lightmap = std::make_shared<Texture2D>(4, 4);
        std::vector<Color32> lm(16, Color32(40, 30, 10, 200));
        lightmap->SetPixels32(lm);
        lightmap->Apply();
        LightmapData data;
        data.lightmapColor = lightmap;
        LightmapSettings::set_lightmaps({data});

        Box(Vector3(0, -0.5f, 0), Vector3(120, 1, 120), Lit(Color(0.5f, 0.6f, 0.4f, 1.0f)));
        Box(Vector3(0, 0.03f, 0), Vector3(10, 0.06f, 120), Lit(Color(0.3f, 0.3f, 0.32f, 1.0f)), [](MeshRenderer* road) {
            road->lightmapIndex = 0;
            road->lightmapScaleOffset = Vector4(1.0f / 120, 1.0f / 120, 0.5f, 0.5f);
            road->shadowCastingMode = ShadowCastingMode::Off;
        });
        auto brick = Lit(Color(0.7f, 0.35f, 0.25f, 1.0f));
        auto roof = Lit(Color(0.3f, 0.3f, 0.3f, 1.0f));
        for (int i = 0; i < 5; ++i) {
            const float z = -10.0f + 9.0f * static_cast<float>(i), h = 6.0f + 3.0f * static_cast<float>(i % 3);
            for (float x : {-10.0f, 10.0f}) {
                walls_.push_back(Box(Vector3(x, h * 0.5f, z), Vector3(8, h, 7), i % 2 ? brick : tiled));
                Box(Vector3(x, h + 0.15f, z), Vector3(8.6f, 0.3f, 7.6f), roof);
            }
        }
    }

    std::vector<std::uint8_t> Picture() {
        // The shadow map is drawn after a frame is shown, for the next.
        Frame();
        Frame();
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Window::ReadFrame(w, h, rgba));
        return rgba;
    }
    static double Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) { return testing_support::DifferingPixels(a, b); }

    std::vector<MeshRenderer*> walls_;
    int level_ = 7;
};

TEST_F(StaticBatchesWindowTest, MergedAndOneByOneDrawTheSamePicture) {
    BuildStreet();
    StaticBatches& statics = RenderSystem::Instance().statics;
    ASSERT_GT(statics.memberCount(), 20u);
    auto merged = Picture();
    EXPECT_GT(statics.sourceTriangles(), statics.mergedTriangles()) << "the walls' feet and tops are hidden";
    statics.set_enabled(false);
    auto single = Picture();
    EXPECT_LT(Differing(merged, single), 0.002);

    // A wall moved and another destroyed: the merged picture follows them.
    statics.set_enabled(true);
    Picture();
    walls_[2]->transform()->set_position(walls_[2]->transform()->position() + Vector3(0, 0, 3));
    GameObject::Destroy(walls_[5]->gameObject());
    auto mergedAfter = Picture();
    EXPECT_GT(Differing(mergedAfter, merged), 0.005) << "the change shows";
    statics.set_enabled(false);
    auto singleAfter = Picture();
    EXPECT_LT(Differing(mergedAfter, singleAfter), 0.002);
}

// A wall across the end of the street hides a merged box and a moving one behind it: they are left
// out of the frame, which still shows what the boxes drawn one by one, uncut, show; moved aside
// or destroyed, the wall no longer hides them.
TEST_F(StaticBatchesWindowTest, WhatTheWallsHideIsLeftOutAndThePictureStaysTheSame) {
    BuildStreet();
    // The sky, drawn only where the walls and the ground leave room for it.
    Camera::main()->set_clearFlags(CameraClearFlags::Skybox);
    StaticBatches& statics = RenderSystem::Instance().statics;
    MeshRenderer* wall = Box(Vector3(0, 8, 45), Vector3(40, 16, 1), Lit(Color(0.6f, 0.6f, 0.55f, 1.0f)));
    Box(Vector3(3, 1.5f, 52), Vector3(3, 3, 3), Lit(Color(0.9f, 0.2f, 0.2f, 1.0f)));
    GameObject* mover = GameObject::Create("mover");
    mover->transform()->set_position(Vector3(-4, 1, 55));
    mover->transform()->set_localScale(Vector3(2, 2, 2));
    mover->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
    mover->AddComponent<MeshRenderer>()->set_sharedMaterial(Lit(Color(0.2f, 0.2f, 0.9f, 1.0f)));
    auto culled = [&](bool on) {
        RenderSystem::Instance().occlusionCulling = on;
        auto picture = Picture();
        return std::make_pair(picture, RenderSystem::Instance().lastFrameStats().occluded);
    };
    auto [hidden, left] = culled(true);
    EXPECT_GE(left, 2) << "the box and the mover behind the wall";
    auto [shown, none] = culled(false);
    EXPECT_EQ(none, 0);
    EXPECT_LT(Differing(hidden, shown), 0.002);
    statics.set_enabled(false);
    RenderSystem::Instance().occlusionCulling = true;
    EXPECT_LT(Differing(hidden, Picture()), 0.002) << "drawn one by one and uncut";
    EXPECT_EQ(RenderSystem::Instance().lastFrameStats().occluded, 0);
    statics.set_enabled(true);

    // Moved aside, then destroyed: what it hid is drawn again.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "moved");
        if (destroy) GameObject::Destroy(wall->gameObject());
        else wall->transform()->set_position(Vector3(-30, 8, 45));
        auto [after, stillLeft] = culled(true);
        EXPECT_LT(stillLeft, left);
        EXPECT_GT(Differing(after, hidden), 0.005) << "the boxes behind it show";
        RenderSystem::Instance().occlusionCulling = false;
        EXPECT_LT(Differing(after, Picture()), 0.002);
    }
}

// The buildings' shadows fall across the road, merged or not: the road beside the second building
// on the side away from the sun is darker than the open road beyond the last one.
TEST_F(StaticBatchesWindowTest, BuildingsShadeTheRoad) {
    BuildStreet();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (bool merged : {true, false}) {
        SCOPED_TRACE(merged ? "merged" : "one by one");
        RenderSystem::Instance().statics.set_enabled(merged);
        const std::vector<std::uint8_t> rgba = Picture();
        auto luma = [&](const Vector3& world) {
            const Vector3 s = cam->WorldToScreenPoint(world);
            const int x = static_cast<int>(s.x), y = 160 - 1 - static_cast<int>(s.y);
            EXPECT_TRUE(x >= 0 && y >= 0 && x < 240 && y < 160);
            if (x < 0 || y < 0 || x >= 240 || y >= 160) return 0.0f;
            const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * 240 + static_cast<size_t>(x)) * 4];
            return (p[0] + p[1] + p[2]) / 3.0f;
        };
        // The sun travels towards +x, down and a little towards +z: the 9 m building at z = -1 shades
        // the middle of the road from z = -2 to 5.
        const float shaded = luma(Vector3(0.0f, 0.06f, 1.5f)), open = luma(Vector3(0.0f, 0.06f, 45.0f));
        EXPECT_GT(open, 20.0f);
        EXPECT_LT(shaded, open * 0.85f) << "shaded " << shaded << ", open " << open;
    }
}

// Baked light costs a second picture read per pixel: Low goes without it, Mid and above draw it.
TEST_F(StaticBatchesWindowTest, TheLowestLevelDrawsNoLightMaps) {
    BuildStreet();
    // A warm lamp light over the whole road.
    auto lamp = std::make_shared<Texture2D>(4, 4);
    lamp->SetPixels32(std::vector<Color32>(16, Color32(110, 80, 30, 255)));
    lamp->Apply();
    LightmapData lit;
    lit.lightmapColor = lamp;
    for (int level : {6, 7}) {
        SCOPED_TRACE(level);
        QualitySettings::SetQualityLevel(level);
        LightmapSettings::set_lightmaps({lit});
        const auto with = Picture();
        LightmapSettings::set_lightmaps({});
        const auto without = Picture();
        if (level == 6) EXPECT_LT(Differing(with, without), 0.002);
        else EXPECT_GT(Differing(with, without), 0.05) << "the road shows its light map";
    }
}

// Fog is worked out at the corners of triangles: a street or a ground a city long, kept as one
// face, took the fog of its far ends (beyond the draw distance) all along, so the ground at the
// viewer's feet was drawn in the fog's colour. Each case looks down at a point on it a few metres ahead.
TEST_F(StaticBatchesWindowTest, ACityLongFaceTakesTheFogOfWhereItIsSeen) {
    struct Case {
        const char* what;
        Vector3 centre, size, eye, ahead;
    };
    const Case cases[] = {
        {"a street along z, seen from its middle", Vector3(0, 0.03f, 0), Vector3(14, 0.06f, 1000), Vector3(0, 3, 0), Vector3(0, -3, 12)},
        {"a street along x, seen near one end", Vector3(0, 0.03f, 0), Vector3(1000, 0.06f, 14), Vector3(-420, 3, 0), Vector3(12, -3, 0)},
        {"the ground under the whole city", Vector3(0, -0.5f, 0), Vector3(1000, 1, 1000), Vector3(130, 3, -260), Vector3(-8, -3, 9)},
    };
    const Color ground(0.45f, 0.3f, 0.2f, 1.0f), fog(0.7f, 0.8f, 0.95f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* camGo = GameObject::Create("cam");
        camGo->transform()->set_position(c.eye);
        camGo->transform()->LookAt(c.eye + c.ahead);
        auto* cam = camGo->AddComponent<Camera>();
        cam->set_clearFlags(CameraClearFlags::SolidColor);
        cam->set_backgroundColor(fog);
        cam->set_farClipPlane(200.0f);
        auto mat = std::make_shared<Material>(Shader::Find("Unlit"));
        mat->set_color(ground);
        MeshRenderer* box = Box(c.centre, c.size, mat);
        const Vector3 s = cam->WorldToScreenPoint(c.eye + c.ahead);
        const size_t at = (static_cast<size_t>(160 - 1 - static_cast<int>(s.y)) * 240 + static_cast<size_t>(s.x)) * 4;
        RenderSettings::fog = false;
        const std::vector<std::uint8_t> clear = Picture();
        // As the city's middle level has it: a long linear fog, closing in over the last fifth of the draw distance.
        RenderSettings::fog = true;
        RenderSettings::fogMode = FogMode::Linear;
        RenderSettings::fogColor = fog;
        RenderSettings::fogStartDistance = 250.0f;
        RenderSettings::fogEndDistance = 1300.0f;
        const std::vector<std::uint8_t> fogged = Picture();
        ASSERT_LT(at + 2, fogged.size());
        EXPECT_GT(int(clear[at]), int(clear[at + 2]) + 40) << "the ground's own colour (red over blue), not the fog's";
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(fogged[at + k], clear[at + k], 6) << "channel " << k;
        RenderSettings::fog = false;
        GameObject::DestroyImmediate(box->gameObject());
        GameObject::DestroyImmediate(camGo);
    }
}

}  // namespace
