// A two-bone arm drawn by the GPU skinning, under a display (Xvfb in CI); and its bounds headless.
#include <gtest/gtest.h>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"
#include "tests/platform/render/WindowTest.h"

using namespace platform;

namespace {

// A bar along +x from 0 to 2, 0.4 thick: the first half follows bone 0, the second bone 1 (named
// in weight slot `forearmSlot` of its vertices, the other slots weighing nothing).
std::shared_ptr<Mesh> ArmMesh(int forearmSlot = 0) {
    auto cube = Mesh::Primitive(PrimitiveType::Cube);
    std::vector<Vector3> v, n;
    std::vector<int> t;
    std::vector<BoneWeight> w;
    for (int seg = 0; seg < 2; ++seg) {
        int base = static_cast<int>(v.size());
        for (size_t i = 0; i < cube->vertices().size(); ++i) {
            Vector3 p = cube->vertices()[i];
            v.push_back(Vector3(p.x + 0.5f + seg, p.y * 0.4f, p.z * 0.4f));
            n.push_back(cube->normals()[i]);
            BoneWeight bw;
            if (seg == 0 || forearmSlot == 0) {
                bw.boneIndex0 = seg;
                bw.weight0 = 1.0f;
            } else if (forearmSlot == 2) {
                bw.boneIndex2 = seg;
                bw.weight2 = 1.0f;
            } else {
                bw.boneIndex3 = seg;
                bw.weight3 = 1.0f;
            }
            w.push_back(bw);
        }
        for (int i : cube->triangles()) t.push_back(base + i);
    }
    auto m = std::make_shared<Mesh>();
    m->set_vertices(v);
    m->set_normals(n);
    m->set_triangles(t);
    m->set_boneWeights(w);
    return m;
}

struct Arm {
    GameObject* root;
    Transform *shoulder, *elbow;
    SkinnedMeshRenderer* renderer;
};

Arm MakeArm(int forearmSlot = 0) {
    Arm a;
    a.root = GameObject::Create("arm");
    auto* s = GameObject::Create("shoulder");
    auto* e = GameObject::Create("elbow");
    s->transform()->SetParent(a.root->transform(), false);
    e->transform()->SetParent(s->transform(), false);
    e->transform()->set_localPosition({1, 0, 0});
    a.shoulder = s->transform();
    a.elbow = e->transform();
    auto mesh = ArmMesh(forearmSlot);
    mesh->set_bindposes({a.shoulder->worldToLocalMatrix(), a.elbow->worldToLocalMatrix()});
    a.renderer = a.root->AddComponent<SkinnedMeshRenderer>();
    a.renderer->sharedMesh = mesh;
    a.renderer->bones = {Ref<Transform>(a.shoulder), Ref<Transform>(a.elbow)};
    auto mat = std::make_shared<Material>(Shader::Find("Unlit"));
    mat->set_color(Color::red());
    a.renderer->set_sharedMaterial(mat);
    return a;
}

class SkinnedBoundsTest : public testing_support::EngineTest {};

TEST_F(SkinnedBoundsTest, BoundsFollowTheSkeleton) {
    Arm a = MakeArm();
    ASSERT_TRUE(a.renderer->isSkinned());
    EXPECT_GT(a.renderer->bounds().max().x, 1.9f);
    a.elbow->set_localRotation(Quaternion::Euler(0, 0, 90));
    Bounds b = a.renderer->bounds();
    EXPECT_GT(b.max().y, 0.9f) << "the bent forearm points up";
    a.root->transform()->set_position({50, 0, 0});
    EXPECT_GT(a.renderer->bounds().min().x, 45.0f);
    a.renderer->bones.pop_back();
    EXPECT_FALSE(a.renderer->isSkinned()) << "bones must match the bind poses";
}

class SkinnedDrawTest : public testing_support::WindowTest {
protected:
    // The main camera at `at`, clearing to one plain colour.
    Camera* MakeCamera(const Vector3& at, const Color& background) {
        GameObject* camGo = GameObject::Create("cam");
        camGo->set_tag("MainCamera");
        camGo->transform()->set_position(at);
        auto* cam = camGo->AddComponent<Camera>();
        cam->set_clearFlags(CameraClearFlags::SolidColor);
        cam->set_backgroundColor(background);
        return cam;
    }
};

TEST_F(SkinnedDrawTest, AnArmBentNinetyDegreesIsDrawnBent) {
    auto* cam = MakeCamera(Vector3(1, 0.5f, -6), Color::blue());
    Arm a = MakeArm();
    Frame(0.02f);
    Vector3 forearmStraight(1.7f, 0.0f, 0.0f), forearmBent(1.0f, 0.7f, 0.0f), upperArm(0.4f, 0.0f, 0.0f);
    EXPECT_GT(PixelAt(cam, forearmStraight).r, 200);
    EXPECT_LT(PixelAt(cam, forearmBent).r, 50);
    a.elbow->set_localRotation(Quaternion::Euler(0, 0, 90));
    Frame(0.02f);
    EXPECT_LT(PixelAt(cam, forearmStraight).r, 50) << "nothing is left where the straight forearm was";
    EXPECT_GT(PixelAt(cam, forearmBent).r, 200) << "the forearm points up";
    EXPECT_GT(PixelAt(cam, upperArm).r, 200) << "the upper arm stays";
}

// A forearm whose vertices name their bone in the third or fourth weight slot follows that bone:
// a mesh of more than two bones a vertex is drawn with all four.
class SkinnedWeightSlotTest : public SkinnedDrawTest, public ::testing::WithParamInterface<int> {};
TEST_P(SkinnedWeightSlotTest, AForearmWeightedInALaterSlotIsDrawnBent) {
    auto* cam = MakeCamera(Vector3(1, 0.5f, -6), Color::blue());
    Arm a = MakeArm(GetParam());
    a.elbow->set_localRotation(Quaternion::Euler(0, 0, 90));
    Frame(0.02f);
    EXPECT_GT(PixelAt(cam, Vector3(1.0f, 0.7f, 0.0f)).r, 200) << "the forearm points up";
    EXPECT_LT(PixelAt(cam, Vector3(1.7f, 0.0f, 0.0f)).r, 50);
    EXPECT_GT(PixelAt(cam, Vector3(0.4f, 0.0f, 0.0f)).r, 200) << "the upper arm stays";
}
INSTANTIATE_TEST_SUITE_P(Slots, SkinnedWeightSlotTest, ::testing::Values(0, 2, 3));

// The shadow of a body follows its pose from frame to frame.
TEST_F(SkinnedDrawTest, AnArmsShadowFollowsItsBend) {
    const int level = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(7);
    auto* cam = MakeCamera(Vector3(1, 8, -0.5f), Color::black());
    cam->transform()->LookAt(Vector3(1, 0, 0));
    GameObject* sunGo = GameObject::Create("sun");
    sunGo->transform()->set_rotation(Quaternion::LookRotation(Vector3(0, -1, 0.4f).normalized(), Vector3::up()));
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->shadows = LightShadows::Hard;
    RenderSettings::sun = sun;
    RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.0f);
    GameObject* floor = CreatePrimitive(PrimitiveType::Cube);
    floor->transform()->set_position(Vector3(0, -0.1f, 0));
    floor->transform()->set_localScale(Vector3(30, 0.2f, 30));
    auto floorMat = std::make_shared<Material>(Shader::Find("Lit"));
    floorMat->set_color(Color(0.8f, 0.8f, 0.8f, 1.0f));
    floor->GetComponent<MeshRenderer>()->set_sharedMaterial(floorMat);
    Arm a = MakeArm();
    a.root->transform()->set_position(Vector3(0, 2, 0));
    auto luma = [&](const Vector3& p) {
        Color32 c = PixelAt(cam, p);
        return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    };
    // Where the straight forearm's shadow lies, north of the arm (the sun leans that way), and open ground.
    const Vector3 forearmShadow(1.7f, 0.0f, 0.8f), open(1.7f, 0.0f, 2.5f);
    Frame(0.02f);
    Frame(0.02f);
    ASSERT_GT(luma(open), 20.0f);
    EXPECT_LT(luma(forearmShadow), luma(open) * 0.75f) << "the straight forearm's shadow";
    a.elbow->set_localRotation(Quaternion::Euler(0, 0, 90));
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_GT(luma(forearmShadow), luma(open) * 0.9f) << "the bent forearm points up: its old shadow is gone";
    QualitySettings::SetQualityLevel(level);
}

TEST_F(SkinnedDrawTest, TheGeneratedHumanoidWalksOnScreen) {
    auto* cam = MakeCamera(Vector3(3, 1, 0), Color::blue());
    cam->transform()->LookAt(Vector3(0, 1, 0));
    GameObject* sun = GameObject::Create("sun");
    sun->transform()->set_rotation(Quaternion::Euler(30, -90, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    std::string problem;
    GameObject* body = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "body", &problem);
    ASSERT_NE(body, nullptr) << problem;
    auto controller = std::make_shared<AnimatorController>();
    AnimatorControllerLayer layer;
    AnimatorState walk;
    walk.name = "Walk";
    walk.motion = std::make_shared<Motion>();
    walk.motion->clipAsset = AnimationAssets::LoadClip("Animation/Clips/Walk.clip.json", &problem);
    ASSERT_TRUE(walk.motion->clipAsset) << problem;
    layer.stateMachine.states = {walk};
    controller->layers.push_back(layer);
    auto* animator = body->GetComponent<Animator>();
    animator->set_runtimeAnimatorController(controller);
    for (int i = 0; i < 5; ++i) Frame(0.05f);  // a quarter step: the left foot forward
    auto* foot = animator->GetBoneTransform(HumanBone::LeftFoot);
    Vector3 footAt = foot->position();
    EXPECT_GT(PixelAt(cam, footAt).b, 0);
    EXPECT_LT(PixelAt(cam, footAt).b, 200) << "the forward foot is drawn where its bone is";
    EXPECT_LT(PixelAt(cam, animator->GetBoneTransform(HumanBone::Chest)->position()).b, 200) << "the chest is drawn";
    EXPECT_GT(PixelAt(cam, Vector3(0, 1.0f, 0.8f)).b, 200) << "in front of the body is background";
}

// The same person near the camera and far away: far off he costs a fraction of the triangles, yet
// still covers his chest's pixel, so nobody vanishes or turns into a smear of spikes.
TEST_F(SkinnedDrawTest, AFarAwayPersonCostsFewerTrianglesAndStillShows) {
    auto* cam = MakeCamera(Vector3::zero(), Color::blue());
    cam->set_farClipPlane(500.0f);
    std::string problem;
    GameObject* body = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "body", &problem);
    ASSERT_NE(body, nullptr) << problem;
    auto* chest = body->GetComponent<Animator>()->GetBoneTransform(HumanBone::Chest);
    ASSERT_NE(chest, nullptr);
    struct Case {
        float distance;
        const char* what;
    };
    long triangles[3] = {};
    // In this 120-pixel-high view a person standing 0.7, 3 and 8 units away is about 125, 60 and 23 pixels tall.
    const Case cases[] = {{0.7f, "close up"}, {3.0f, "across the street"}, {8.0f, "a block away"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        // The camera looks at the chest along -z from the given distance.
        cam->transform()->set_position(chest->position() + Vector3(0.0f, 0.0f, -cases[i].distance));
        cam->transform()->LookAt(chest->position());
        Frame(0.02f);
        const RenderStats& drawn = RenderSystem::Instance().lastFrameStats();
        EXPECT_EQ(drawn.skinnedBodies, 1);
        triangles[i] = drawn.skinnedTriangles;
        Color32 c = PixelAt(cam, chest->position());
        EXPECT_LT(c.b, 200) << "the chest covers its pixel";
    }
    EXPECT_GT(triangles[0], 2000) << "close up the whole body is drawn";
    EXPECT_LT(triangles[1], triangles[0] * 3 / 4);
    EXPECT_LT(triangles[2], triangles[0] / 4);
    EXPECT_GT(triangles[2], 100) << "a far person still has a body";
}

// Every body built from one rig has a mesh of its own with the same content, and they share one GPU
// copy: each still takes its own pose, and a mesh whose content then changes is drawn changed while
// its twin keeps the old shape.
TEST_F(SkinnedDrawTest, BodiesOfEqualMeshesTakeTheirOwnPosesAndChanges) {
    auto* cam = MakeCamera(Vector3(1.5f, -0.6f, -6), Color::blue());
    Arm upper = MakeArm();
    Arm lower = MakeArm();
    lower.root->transform()->set_position(Vector3(0, -1.2f, 0));
    ASSERT_NE(upper.renderer->sharedMesh, lower.renderer->sharedMesh);
    lower.elbow->set_localRotation(Quaternion::Euler(0, 0, 90));
    Frame(0.02f);
    EXPECT_GT(PixelAt(cam, Vector3(1.7f, 0, 0)).r, 200) << "the upper arm is straight";
    EXPECT_GT(PixelAt(cam, Vector3(1.0f, -0.5f, 0)).r, 200) << "the lower arm's forearm points up";
    EXPECT_LT(PixelAt(cam, Vector3(1.7f, -1.2f, 0)).r, 50) << "the lower arm is not drawn straight";

    // The upper arm's forearm grows to reach x = 3.
    std::vector<Vector3> longer = upper.renderer->sharedMesh->vertices();
    for (size_t i = longer.size() / 2; i < longer.size(); ++i) longer[i].x = 1.0f + (longer[i].x - 1.0f) * 2.0f;
    upper.renderer->sharedMesh->set_vertices(longer);
    lower.elbow->set_localRotation(Quaternion::identity());
    Frame(0.02f);
    EXPECT_GT(PixelAt(cam, Vector3(2.7f, 0, 0)).r, 200) << "the changed mesh is drawn changed";
    EXPECT_GT(PixelAt(cam, Vector3(1.7f, -1.2f, 0)).r, 200) << "the twin straightens";
    EXPECT_LT(PixelAt(cam, Vector3(2.7f, -1.2f, 0)).r, 50) << "the twin keeps its own length";
}

}  // namespace
