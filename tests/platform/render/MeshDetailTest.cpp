// Coarser versions of rigid meshes for things seen small, and see-through materials at full alpha
// drawn with the opaque instances; the window cases run under a display (Xvfb in CI).
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/detail/MeshDetail.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

Bounds BoundsOf(const std::vector<Vector3>& v) {
    Bounds b(v[0], Vector3::zero());
    for (const Vector3& p : v) b.Encapsulate(p);
    return b;
}

TEST(MeshDetail, CoarserVersionsKeepTheOutlineAndTheWinding) {
    struct Case {
        PrimitiveType type;
        int cells;
        size_t maxTriangles;  // 0: every triangle kept
    };
    // A cylinder of 24 sides becomes one of about 12 sides at four cells, 8 at three and 4 at two;
    // a cube has nothing to lose; the flat 10 x 10 plane keeps its full size.
    const Case cases[] = {{PrimitiveType::Cylinder, 4, 60},
                          {PrimitiveType::Cylinder, 3, 40},
                          {PrimitiveType::Cylinder, 2, 16},
                          {PrimitiveType::Sphere, 3, 60},
                          {PrimitiveType::Cube, 3, 0},
                          {PrimitiveType::Plane, 3, 18}};
    for (const Case& c : cases) {
        auto mesh = Mesh::Primitive(c.type);
        SCOPED_TRACE(mesh->name + " at " + std::to_string(c.cells));
        detail::CoarseMesh coarse = detail::Coarser(*mesh, c.cells);
        const size_t triangles = coarse.triangles.size() / 3;
        if (c.maxTriangles == 0) EXPECT_EQ(triangles, mesh->triangles().size() / 3);
        else EXPECT_LE(triangles, c.maxTriangles);
        EXPECT_GT(triangles, 0u);
        ASSERT_EQ(coarse.normal.size(), coarse.position.size());
        ASSERT_EQ(coarse.uv.size(), coarse.position.size());
        // The outline keeps its size within a few hundredths (a mean of each cell would shrink it by
        // a third); at two cells, for things a few pixels across, the count and winding are what count.
        const Bounds before = BoundsOf(mesh->vertices()), after = BoundsOf(coarse.position);
        const float slack = 0.06f * before.size().magnitude();
        if (c.cells > 2) {
            EXPECT_LT((after.min() - before.min()).magnitude(), slack);
            EXPECT_LT((after.max() - before.max()).magnitude(), slack);
        }
        const auto& v = coarse.position;
        const auto& n = coarse.normal;
        const auto& t = coarse.triangles;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            ASSERT_LT(static_cast<size_t>(std::max(t[i], std::max(t[i + 1], t[i + 2]))), v.size());
            const Vector3 f = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            ASSERT_GT(f.magnitude(), 1e-6f) << "triangle " << i / 3 << " covers nothing";
            EXPECT_GT(Vector3::Dot(f, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.0f) << "triangle " << i / 3 << " turned inside out";
        }
    }
    EXPECT_TRUE(detail::Coarser(Mesh(), 3).triangles.empty());
}

class MeshDetailWindowTest : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (NotReady()) return;
        GameObject* camGo = GameObject::Create("cam");
        camGo->set_tag("MainCamera");
        cam_ = camGo->AddComponent<Camera>();
        cam_->set_clearFlags(CameraClearFlags::SolidColor);
        cam_->set_backgroundColor(Color::blue());
        cam_->set_farClipPlane(500.0f);
    }
    GameObject* Cylinder(const Vector3& at, const Vector3& scale, const Color& color, const char* shader) {
        GameObject* go = CreatePrimitive(PrimitiveType::Cylinder);
        go->transform()->set_position(at);
        go->transform()->set_localScale(scale);
        auto mat = std::make_shared<Material>(Shader::Find(shader));
        mat->set_color(color);
        go->GetComponent<MeshRenderer>()->set_sharedMaterial(mat);
        return go;
    }
    Camera* cam_ = nullptr;
};

// A wheel-sized cylinder close by is drawn whole; across the street and far off it costs a
// fraction of its triangles, yet still covers its middle's pixel.
TEST_F(MeshDetailWindowTest, AFarCylinderCostsFewerTrianglesAndStillShows) {
    GameObject* wheel = Cylinder(Vector3::zero(), Vector3(0.7f, 0.35f, 0.7f), Color::red(), "Unlit");
    // In this 120-pixel-high view, 0.7 units are about 100, 30, 7 and 3.5 pixels at these distances.
    const float distances[] = {0.7f, 2.5f, 10.0f, 20.0f};
    long triangles[4] = {};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(distances[i]);
        cam_->transform()->set_position(Vector3(0.0f, 0.0f, -distances[i]));
        cam_->transform()->LookAt(Vector3::zero());
        Frame(0.02f);
        triangles[i] = RenderSystem::Instance().lastFrameStats().triangles;
        EXPECT_GT(PixelAt(cam_, wheel->transform()->position()).r, 200) << "the cylinder covers its pixel";
    }
    EXPECT_EQ(triangles[0], static_cast<long>(Mesh::Primitive(PrimitiveType::Cylinder)->triangles().size() / 3));
    EXPECT_LT(triangles[1], triangles[0] * 2 / 3);
    EXPECT_LT(triangles[2], triangles[1]);
    EXPECT_GT(triangles[2], 10) << "a far cylinder still has sides";
    EXPECT_LT(triangles[3], triangles[2]);
    EXPECT_GE(triangles[3], 8) << "a cylinder a few pixels across is still a closed prism";
}

// Lamp posts are see-through only to fade: at full alpha they go in one instanced draw with the
// opaque meshes and hide what is behind them; at half alpha one still shows the background.
TEST_F(MeshDetailWindowTest, SeeThroughMaterialsAtFullAlphaDrawAsOpaque) {
    cam_->transform()->set_position(Vector3(0.0f, 0.0f, -6.0f));
    cam_->transform()->LookAt(Vector3::zero());
    GameObject* left = Cylinder(Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.6f, 1.0f, 0.6f), Color::red(), "Unlit/Transparent");
    GameObject* right = Cylinder(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.6f, 1.0f, 0.6f), Color::red(), "Unlit/Transparent");
    Frame(0.02f);
    EXPECT_EQ(RenderSystem::Instance().lastFrameStats().draws, 1) << "one instanced draw for both posts";
    EXPECT_GT(PixelAt(cam_, left->transform()->position()).r, 240);
    EXPECT_LT(PixelAt(cam_, left->transform()->position()).b, 15);
    auto faded = std::make_shared<Material>(Shader::Find("Unlit/Transparent"));
    faded->set_color(Color(1.0f, 0.0f, 0.0f, 0.5f));
    right->GetComponent<MeshRenderer>()->set_sharedMaterial(faded);
    Frame(0.02f);
    EXPECT_EQ(RenderSystem::Instance().lastFrameStats().draws, 2);
    Color32 c = PixelAt(cam_, right->transform()->position());
    EXPECT_GT(c.r, 100);
    EXPECT_GT(c.b, 100) << "the faded post shows the background through it";
    EXPECT_LT(PixelAt(cam_, left->transform()->position()).b, 15) << "the other stays solid";
}

}  // namespace
