/*
 * Checks the state behind rendering without drawing: meshes, materials, textures, screenshots,
 * particles, trails, lines, debug lines and global settings. Tests that need files work in a
 * temporary folder, whose data subfolder stands in as the application's data path while a test
 * runs. Behaviour that depends on time is driven by Frame and Run, so expected counts and
 * positions follow from rates, speeds and lifetimes. Bad input is expected to end in an exception,
 * a null result, an error line in the log or a clamped value, depending on the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class RenderStateTest : public testing_support::EngineTest {
protected:
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files. The texture cache is emptied because it would otherwise hand out textures
    // loaded under an earlier data path.
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = fs::temp_directory_path() / ("render-state-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "data" / "Textures");
        savedData_ = Application::dataPath();
        Application::SetDataPath((dir_ / "data").string());
        TextureAssets::ClearCache();
    }
    // Undoes SetUp: the data path is put back and the cache emptied before the folder goes, so
    // nothing still refers to files about to be deleted.
    void TearDown() override {
        Application::SetDataPath(savedData_);
        TextureAssets::ClearCache();
        fs::remove_all(dir_);
        EngineTest::TearDown();
    }
    fs::path dir_;
    // The data path in force before the test, restored in TearDown because the setting is global
    // to the process.
    std::string savedData_;
};

TEST_F(RenderStateTest, MeshChecksTrianglesAndComputesBoundsAndNormals) {
    Mesh m;
    m.set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    // With three vertices the highest valid index is 2, so 3 is refused; the next list is refused
    // because its length is not a multiple of three.
    EXPECT_THROW(m.set_triangles({0, 1, 3}), ArgumentException);
    EXPECT_THROW(m.set_triangles({0, 1}), ArgumentException);
    m.set_triangles({0, 1, 2});
    // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), which is the normal
    // expected of every vertex here.
    m.RecalculateNormals();
    // Clockwise seen from the front (-Z side) faces -Z.
    EXPECT_EQ(m.normals()[0], Vector3(0, 0, -1));
    EXPECT_EQ(m.bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(m.bounds().max(), Vector3(1, 1, 0));
}

TEST_F(RenderStateTest, PrimitivesHaveUnitSizeAndOutwardNormals) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    };
    const Case cases[] = {{PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}}, {PrimitiveType::Capsule, {1, 2, 1}},
                          {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}}};
    for (const Case& c : cases) {
        auto m = Mesh::Primitive(c.type);
        // Asking twice gives the same mesh, so a primitive is shared by its users and a change to
        // it would show in all of them.
        EXPECT_EQ(m, Mesh::Primitive(c.type));
        EXPECT_EQ(m->bounds().size(), c.size) << m->name;
        EXPECT_EQ(m->triangles().size() % 3, 0u);
        // Clockwise seen from outside: the winding normal points along the vertex normals.
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        // The cross product of two edges has twice the triangle's area as its length and points to
        // the side the winding faces. One value therefore serves both checks below.
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 f = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            // No triangle covers nothing: each would cost its vertices every time it is drawn.
            ASSERT_GT(f.magnitude(), 1e-6f) << m->name << " triangle " << i / 3;
            // Summing the three vertex normals allows for smooth shading, where they differ from
            // the flat normal; the winding only has to face the same side as their sum.
            ASSERT_GT(Vector3::Dot(f, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.0f) << m->name << " triangle " << i / 3;
        }
    }
}

TEST_F(RenderStateTest, MaterialPropertiesAndInstances) {
    EXPECT_EQ(Shader::Find("No/Such Shader"), nullptr);
    auto shared = std::make_shared<Material>(Shader::Find("Lit"));
    shared->set_color(Color::red());
    shared->SetFloat("_Glossiness", 0.25f);
    // Setting the offset must leave the scale at its default of (1, 1), which is checked below.
    shared->set_mainTextureOffset(Vector2(0.5f, 0));
    shared->EnableKeyword("_EMISSION");
    EXPECT_EQ(shared->GetColor("_Color"), Color::red());
    EXPECT_FLOAT_EQ(shared->GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(shared->mainTextureScale(), Vector2(1, 1));
    EXPECT_TRUE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(shared->isTransparent());
    // Transparency comes with the shader here, as does the render queue of 3000; neither is set on
    // the material.
    auto glass = std::make_shared<Material>(Shader::Find("Lit/Transparent"));
    EXPECT_TRUE(glass->isTransparent());
    EXPECT_EQ(glass->renderQueue(), 3000);

    GameObject* a = CreatePrimitive(PrimitiveType::Cube);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ra->set_sharedMaterial(shared);
    rb->set_sharedMaterial(shared);
    // Changing the instance leaves the shared material and the other renderer alone.
    ra->material()->set_color(Color::green());
    // The first call to material() makes the renderer's own instance and later calls return that
    // one, so the green set above is not lost.
    EXPECT_EQ(ra->material(), ra->material());
    EXPECT_EQ(shared->color(), Color::red());
    EXPECT_EQ(rb->sharedMaterial(), shared);
    // Once the instance exists, sharedMaterial() on this renderer returns it and no longer the
    // material both cubes started with.
    EXPECT_EQ(ra->sharedMaterial()->color(), Color::green());
    // A copy makes its own instance rather than sharing the original's.
    GameObject* copy = Instantiate(a);
    auto* rc = copy->GetComponent<MeshRenderer>();
    // Had the copied renderer kept using the original's instance, this would turn the first cube
    // blue as well.
    rc->material()->set_color(Color::blue());
    EXPECT_EQ(ra->sharedMaterial()->color(), Color::green());
}

TEST_F(RenderStateTest, TexturesLoadFromDataAndPathsCannotEscapeIt) {
    // Unequal sides and a marked pixel in the far corner make swapped axes or flipped rows show up
    // after the round trip through PNG.
    Texture2D t(2, 3);
    t.SetPixel(1, 2, Color::red());
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before Load reads it.
    ASSERT_TRUE(std::ofstream(dir_ / "data" / "Textures" / "dot.png", std::ios::binary)
                    .write(reinterpret_cast<const char*>(t.EncodeToPNG().data()), static_cast<std::streamsize>(t.EncodeToPNG().size())));
    auto loaded = TextureAssets::Load("Textures/dot.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 2);
    EXPECT_EQ(loaded->height(), 3);
    EXPECT_EQ(loaded->GetPixel(1, 2), Color::red());
    // A second load returns the cached texture, and the sprite made from the same path refers to
    // that texture too.
    EXPECT_EQ(TextureAssets::Load("Textures/dot.png"), loaded);
    auto sprite = TextureAssets::LoadSprite("Textures/dot.png", 1.0f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(TextureAssets::TextureOf(sprite.get()), loaded);

    // This folder sits beside the data folder and its file really exists, so a refusal of the
    // first two paths is not down to a missing file. The second one enters Textures and then
    // climbs two levels, which also ends here.
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside" / "x.png") << "x";
    for (const char* bad : {"../outside/x.png", "Textures/../../outside/x.png", "/etc/passwd", ""}) {
        EXPECT_EQ(TextureAssets::ResolveDataPath(bad), "") << bad;
        // Clearing the log for each path makes the count below mean one error line per failed
        // load.
        log.Clear();
        EXPECT_EQ(TextureAssets::Load(bad), nullptr) << bad;
        EXPECT_EQ(log.Count(LogType::Error), 1u) << bad;
    }
    std::ofstream(dir_ / "data" / "Textures" / "junk.png") << "not a picture";
    EXPECT_EQ(TextureAssets::Load("Textures/junk.png"), nullptr);
    Texture2D keep(4, 4);
    // A failed decode returns false and leaves the texture at its old size.
    EXPECT_FALSE(keep.LoadImage({1, 2, 3}));
    EXPECT_EQ(keep.width(), 4);
}

TEST_F(RenderStateTest, HeadlessCaptureWritesABlankFrameOfTheScreenSize) {
    // The factor multiplies both sides of the picture, so 2 gives four times the pixels.
    for (int super : {1, 2}) {
        fs::path out = dir_ / ("shot" + std::to_string(super) + ".png");
        ScreenCapture::CaptureScreenshot(out.string(), super);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(ReadPng(out.string(), w, h, rgba));
        EXPECT_EQ(w, Screen::width() * super);
        EXPECT_EQ(h, Screen::height() * super);
        // The blank frame is checked at its first pixel, which has no red and full alpha: it is
        // opaque, not see-through.
        EXPECT_EQ(rgba[0], 0);
        EXPECT_EQ(rgba[3], 255);
    }
    // A missing folder is made; a path through a plain file cannot be, and is an error line.
    ScreenCapture::CaptureScreenshot((dir_ / "new-dir" / "x.png").string(), 1);
    EXPECT_TRUE(fs::exists(dir_ / "new-dir" / "x.png"));
    log.Clear();
    std::ofstream(dir_ / "plain-file") << "x";
    ScreenCapture::CaptureScreenshot((dir_ / "plain-file" / "x.png").string(), 1);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(RenderStateTest, ASystemThatPlaysOnAwakeStartsAfreshEachTimeItsObjectIsActivated) {
    GameObject* go = GameObject::Create("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    // Emission lasts 0.2 s and the run below 0.5 s, so the system has stopped by itself before it
    // is switched off.
    ps->duration = 0.2f;
    ps->emissionRate = 50.0f;
    Run(0.5f);
    ASSERT_FALSE(ps->isPlaying());  // a one-shot is over
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    // One play came from adding the component and one from the second activation. With playOnAwake
    // off, the next activation adds none and the count stays at 2.
    EXPECT_EQ(ps->playCount(), 2);
    ps->playOnAwake = false;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(ps->playCount(), 2);
}

TEST_F(RenderStateTest, ParticlesEmitMoveAndDie) {
    GameObject* go = GameObject::Create("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());  // plays on awake
    // With no emission of its own, the system holds just what Emit adds. Zero angle and radius
    // send every particle straight forward from the origin, so its z is speed times age.
    ps->emissionRate = 0.0f;
    ps->startLifetime = 1.0f;
    ps->startSpeed = 2.0f;
    ps->shapeAngle = 0.0f;
    ps->shapeRadius = 0.0f;
    ps->maxParticles = 5;
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 3);
    // 3 + 10 would be 13, but maxParticles caps the total at 5.
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 5);
    Run(0.5f);
    ASSERT_EQ(ps->particleCount(), 5);
    EXPECT_NEAR(ps->particles()[0].position.z, 1.0f, 0.05f);  // forward at start speed
    // The particles are now 0.5 + 0.6 = 1.1 s old, past their lifetime of 1 s.
    Run(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Stop();
    ps->emissionRate = 10.0f;
    ps->duration = 1.0f;
    ps->startLifetime = 5.0f;
    ps->maxParticles = 100;
    // Half a second at 10 a second gives about 5 particles, and Simulate leaves the system paused
    // until Play is called.
    ps->Simulate(0.5f);
    EXPECT_NEAR(ps->particleCount(), 5, 1);
    EXPECT_TRUE(ps->isPaused());
    ps->Play();
    Run(2.0f);
    EXPECT_FALSE(ps->isPlaying());  // a non-looping system stops after its duration
    // One second of emission at 10 a second makes about 10 particles. Their lifetime of 5 s keeps
    // them alive after emission has ended, so stopping does not remove them; Clear does.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderStateTest, TrailKeepsRecentPointsAndLinesCheckIndices) {
    GameObject* go = GameObject::Create("trail");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    trail->minVertexDistance = 0.5f;
    // Each step of 1 unit exceeds minVertexDistance, so every frame adds a point. Five frames of
    // 0.02 s stay within the trail's 0.1 s, so none has expired when they are counted.
    for (int i = 0; i < 5; ++i) {
        go->transform()->set_position(Vector3(static_cast<float>(i), 0, 0));
        Frame(0.02f);
    }
    EXPECT_EQ(trail->positionCount(), 5);
    Run(0.2f);
    EXPECT_EQ(trail->positionCount(), 1);  // only the point where it rests

    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    // The count fixes the valid indices at 0 and 1, so 2 and -1 both throw rather than growing the
    // line.
    line->set_positionCount(2);
    line->SetPosition(1, Vector3(0, 3, 0));
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 3, 0));
    EXPECT_THROW(line->SetPosition(2, Vector3()), ArgumentOutOfRangeException);
    EXPECT_THROW(line->GetPosition(-1), ArgumentOutOfRangeException);
}

TEST_F(RenderStateTest, ALineIsDrawnUpToTheFractionItsMaterialReveals) {
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    // Three segments of lengths 2, 4 and 4 (10 in all).
    line->SetPositions({Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, 6), Vector3(4, 0, 6)});
    std::vector<Vector3> drawn;
    // DrawnPositions replaces the contents of the vector it is given, which lets one vector serve
    // all the calls below.
    line->DrawnPositions(drawn);
    EXPECT_EQ(drawn.size(), 4u);  // no material: all of it
    auto mat = std::make_shared<Material>();
    line->set_sharedMaterial(mat);
    line->DrawnPositions(drawn);
    EXPECT_EQ(drawn.size(), 4u);  // no "_Progress" on the material: all of it
    struct Case {
        float progress;
        std::vector<Vector3> points;
    };
    // The fraction is of the total length, not of the number of points. At 0.4 the line is 4 long:
    // 2 for the first segment and 2 into the second, ending at (0, 0, 4). At 0.9 it is 2 + 4 + 3,
    // ending at (3, 0, 6). A fraction of 0.2 ends exactly on a corner, which is not repeated, and
    // a negative one draws nothing, like 0.
    const std::vector<Case> cases = {
        {0.0f, {}},
        {0.1f, {Vector3(0, 0, 0), Vector3(0, 0, 1)}},
        {0.2f, {Vector3(0, 0, 0), Vector3(0, 0, 2)}},
        {0.4f, {Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, 4)}},
        {0.9f, {Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, 6), Vector3(3, 0, 6)}},
        {1.0f, {Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, 6), Vector3(4, 0, 6)}},
        {-1.0f, {}},
    };
    for (const Case& c : cases) {
        mat->SetFloat("_Progress", c.progress);
        line->DrawnPositions(drawn);
        ASSERT_EQ(drawn.size(), c.points.size()) << c.progress;
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_LT(Vector3::Distance(drawn[i], c.points[i]), 1e-4f) << c.progress;
    }
}

TEST_F(RenderStateTest, PhysicsShapesBecomeDebugLinesAroundTheCollider) {
    GameObject* box = GameObject::Create("box");
    box->transform()->set_position(Vector3(10, 0, 0));
    box->AddComponent<BoxCollider>()->set_size(Vector3(2, 2, 2));
    Frame();
    // Emptying the list first means that the lines checked below come from AddPhysicsShapes alone.
    DebugLines::Clear();
    DebugLines::AddPhysicsShapes();
    // Without this check an empty list would pass, as the loop would have nothing to test.
    ASSERT_FALSE(DebugLines::Lines().empty());
    for (const auto& l : DebugLines::Lines())
        for (const Vector3& p : {l.from, l.to}) {
            // A box of size 2 reaches 1 unit either side of its centre, and 0.05 is slack. The x
            // range around 10 also shows that the lines are in world space, not local to the
            // collider.
            EXPECT_NEAR(p.x, 10.0f, 1.05f);
            EXPECT_NEAR(p.y, 0.0f, 1.05f);
            EXPECT_NEAR(p.z, 0.0f, 1.05f);
        }
}

TEST_F(RenderStateTest, DebugLinesLastOneFrameAndSettingsResetBetweenRuns) {
    DebugLines::Add(Vector3::zero(), Vector3::one(), Color::red());
    ASSERT_EQ(DebugLines::Lines().size(), 1u);
    EXPECT_EQ(DebugLines::Lines()[0].color, Color::red());
    Frame();
    EXPECT_TRUE(DebugLines::Lines().empty());

    // These settings are static and would carry over into the next run if Reset did not put back
    // their defaults.
    RenderSettings::fog = true;
    RenderSettings::fogEndDistance = 5.0f;
    engine().Reset();
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 300.0f);

    // Levels out of range are clamped to the nearest valid one: 99 becomes the last index and -3
    // becomes 0.
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::names().size()) - 1);
    QualitySettings::SetQualityLevel(-3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

}  // namespace
