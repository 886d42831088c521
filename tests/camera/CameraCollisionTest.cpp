// Camera collision: the head ray, the three distance algorithms, near-clip switching and fading
// see-through scenery.
#include <gtest/gtest.h>

#include "camera/CameraCollision.h"
#include "camera/Configs.h"
#include "camera/TransparencyManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "tests/HeapCount.h"
#include "tests/camera/CameraTestSupport.h"

using camera_test::Wall;
using platform::GameObject;
using platform::Vector3;

namespace {

// Places box walls behind an orbit point and checks the two numbers ProcessCollision writes back:
// target, decided by the ray from the head, and free, the distance left open for the camera. The
// fixture's Process fixes the view along +z, so walls at negative z stand in the camera's way.
// Near-clip switching, algorithm lookup and collider classes are checked by direct calls on the
// same component. TransparencyTest reuses the rig and alternates Process with frames, because
// fading advances with time.
class CameraCollisionTest : public testing_support::EngineTest {
protected:
    CameraCollision* collision = nullptr;
    CollisionConfig* config = nullptr;
    platform::Camera* cam = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = GameObject::Create("Camera");
        cam = go->AddComponent<platform::Camera>();
        config = go->AddComponent<CollisionConfig>();
        collision = go->AddComponent<CameraCollision>();
        Frame(0.02f);  // Start: the near clip plane
    }
    // Writes only the setting; the collision object is not touched here, so a test has to call
    // Process before it looks at the algorithm in use.
    void Algorithm(const char* name) { config->SetSelection("Default", "CollisionAlgorithm", std::string(name)); }
    void Process(const Vector3& orbit, const Vector3& head, float distance, float& target, float& free) {
        // The camera looks along +z: it stands at orbit - z * distance.
        collision->ProcessCollision(orbit, head, Vector3(0, 0, 1), distance, target, free);
    }
};

TEST_F(CameraCollisionTest, EachAlgorithmStopsShortOfAWallByItsTolerance) {
    // Wanted 5, a wall 3 behind the orbit point, tolerance 0.5: 2.5.
    Wall(Vector3(0, 1, -3.05f), Vector3(10, 10, 0.1f));
    // The tolerances differ in width: Spherical may give 2.35 to 2.65, while Volumetric may give
    // 1.4 to 2.6 and so can stop well before the thin ray's 2.5.
    struct Case {
        const char* algorithm;
        float expected;
        float tolerance;
    };
    for (Case c : {Case{"Simple", 2.5f, 0.01f}, Case{"Spherical", 2.5f, 0.15f}, Case{"Volumetric", 2.0f, 0.6f}}) {
        Algorithm(c.algorithm);
        float target = 0, free = 0;
        Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
        EXPECT_NEAR(free, c.expected, c.tolerance) << c.algorithm;
        // Head and orbit point coincide, so there is no way between them for a wall to shorten and
        // target stays at 1.
        EXPECT_FLOAT_EQ(target, 1.0f) << c.algorithm;
    }
}

// The view's ray through a crowd of thin things behind the hero (people, poles, cars) lists their
// hits in room it has from the start, and stops at the nearest.
TEST_F(CameraCollisionTest, TheViewRayThroughACrowdTakesNoMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    Algorithm("Simple");
    float target = 0, free = 0;
    // Runs before the walls exist and outside the counted block, so anything the first use sets up
    // is not charged to the measured call.
    Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
    // Centres run from -1.5 to -5.4. The nearest is 0.02 thick, so its face lies at 1.49 and the
    // expected distance is 1.49 - 0.5 = 0.99.
    for (int i = 0; i < 40; ++i) Wall(Vector3(0, 1, -1.5f - 0.1f * static_cast<float>(i)), Vector3(10, 10, 0.02f));
    Frame(0.02f);
    long taken = 0;
    {
        // Counts only inside this block. The result is copied out before the block ends, so
        // whatever the checks below allocate is left out.
        testing_support::HeapCount heap;
        Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
        taken = heap.Count();
    }
    EXPECT_EQ(taken, 0);
    EXPECT_NEAR(free, 1.0f, 0.05f) << "the nearest, less the tolerance";
}

TEST_F(CameraCollisionTest, FreeLineKeepsTheWantedDistanceAndNearWallsGiveTheMinimum) {
    float target = 0, free = 0;
    Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
    EXPECT_FLOAT_EQ(free, 5.0f);
    // The near face is 0.25 away, and 0.25 - 0.5 would be negative; the result is held at the
    // minimum of 0.5.
    Wall(Vector3(0, 1, -0.3f), Vector3(10, 10, 0.1f));
    Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
    EXPECT_FLOAT_EQ(free, 0.5f);
}

TEST_F(CameraCollisionTest, HeadRayPullsTheOrbitPointInByTheSphereRadius) {
    // Head at y = 2, orbit point 2 units to the side; a wall one radius (0.5) away gives 0.
    auto* wall = Wall(Vector3(0.55f, 2, 0), Vector3(0.1f, 4, 4));
    float target = 0, free = 0;
    Process(Vector3(2, 2, 0), Vector3(0, 2, 0), 5.0f, target, free);
    EXPECT_NEAR(target, 0.0f, 1e-3f);
    // A wall 1.5 along the 2-unit way: (1.5 - 0.5) / 2, past the fixed r + 1 reach the design wrote.
    platform::Object::DestroyImmediate(wall);
    // The first wall has to be gone by now, or its hit at 0.5 would still be the nearest and
    // target would stay 0.
    Wall(Vector3(1.55f, 2, 0), Vector3(0.1f, 4, 4));
    Process(Vector3(2, 2, 0), Vector3(0, 2, 0), 5.0f, target, free);
    EXPECT_NEAR(target, 0.5f, 1e-3f);
}

// The boundary belongs to the farther side: 1.9 gives 0.07, exactly 2.0 already gives 0.01.
TEST_F(CameraCollisionTest, NearClipSwitchesAtTwoUnits) {
    collision->ControllCameraNearClipPlanes(1.9f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.07f);
    collision->ControllCameraNearClipPlanes(2.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.01f);
}

TEST_F(CameraCollisionTest, UnknownAlgorithmSelectionKeepsTheCurrentOne) {
    Algorithm("Volumetric");
    float target = 0, free = 0;
    Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
    ViewCollision* used = collision->CurrentAlgorithm();
    EXPECT_EQ(used, collision->GetCollisionAlgorithm("Volumetric"));
    // A number instead of a name matches no algorithm. The next Process must carry on with the
    // same object rather than end up with none.
    config->SetSelection("Default", "CollisionAlgorithm", 7);
    Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
    EXPECT_EQ(collision->CurrentAlgorithm(), used);
    EXPECT_EQ(collision->GetCollisionAlgorithm("Cone"), nullptr);
}

// The scene is empty, so any result other than exactly 5 would mean a cone ray reported a hit that
// is not there. The counts include odd and even ones, since the spread of rays depends on them.
TEST_F(CameraCollisionTest, VolumetricConeNeverCastsAZeroRayWhateverItsSegments) {
    Algorithm("Volumetric");
    for (float segments : {3.0f, 4.0f, 7.0f, 10.0f, 25.0f}) {
        config->SetFloat("Default", "ConeSegments", segments);
        float target = 0, free = 0;
        Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
        EXPECT_FLOAT_EQ(free, 5.0f) << segments;
    }
}

TEST_F(CameraCollisionTest, TagsAndMarkersDecideTheClass) {
    auto* trigger = Wall(Vector3(0, 0, 50), Vector3::one());
    trigger->GetComponent<platform::Collider>()->set_isTrigger(true);
    auto* player = Wall(Vector3(0, 0, 60), Vector3::one(), "Player");
    auto* glass = Wall(Vector3(0, 0, 70), Vector3::one(), "CameraTransparent");
    auto* marked = Wall(Vector3(0, 0, 80), Vector3::one());
    marked->AddComponent<TransparentCollision>();
    auto* ignoredElsewhere = Wall(Vector3(0, 0, 90), Vector3::one(), "Player");
    // The marker lists only the Shop mode, which this test never enters, and the Player tag still
    // gives Ignore: a marker meant for another mode does not cancel the tag.
    ignoredElsewhere->AddComponent<IgnoreCollision>()->NeededCameraMods = {Modes::Type::Shop};
    using C = ViewCollision::CollisionClass;
    EXPECT_EQ(collision->GetCollisionClass(trigger->GetComponent<platform::Collider>()), C::Trigger);
    EXPECT_EQ(collision->GetCollisionClass(player->GetComponent<platform::Collider>()), C::Ignore);
    EXPECT_EQ(collision->GetCollisionClass(glass->GetComponent<platform::Collider>()), C::IgnoreTransparent);
    EXPECT_EQ(collision->GetCollisionClass(marked->GetComponent<platform::Collider>()), C::IgnoreTransparent);
    EXPECT_EQ(collision->GetCollisionClass(ignoredElsewhere->GetComponent<platform::Collider>()), C::Ignore);
}

// Adds see-through walls that all draw with one material, so a fade written to that material by
// mistake would show on every wall at once.
class TransparencyTest : public CameraCollisionTest {
protected:
    std::shared_ptr<platform::Material> shared = std::make_shared<platform::Material>();
    // The tag puts the wall in the see-through class; the renderer gives it a material whose alpha
    // can be read back.
    GameObject* Glass(const Vector3& at) {
        auto* go = Wall(at, Vector3(10, 10, 0.1f), "CameraTransparent");
        go->AddComponent<platform::MeshFilter>();
        go->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(shared);
        return go;
    }
};

TEST_F(TransparencyTest, SeeThroughWallsFadeOnTheirOwnMaterialAndComeBack) {
    shared->set_color(platform::Color(1, 1, 1, 1));
    auto* near = Glass(Vector3(0, 1, -1.05f));
    Wall(Vector3(0, 1, -2.05f), Vector3(10, 10, 0.1f));  // solid between the two glass walls
    auto* far = Glass(Vector3(0, 1, -3.05f));
    auto* bystander = Glass(Vector3(100, 0, 0));
    Algorithm("Simple");
    float target = 0, free = 0;
    // Thirty frames of 0.02 make 0.6 s. Process runs in each of them, so the fade is asked for
    // anew until the alpha has settled near 0.5.
    for (int i = 0; i < 30; ++i) {
        Process(Vector3(0, 1, 0), Vector3(0, 1, 0), 5.0f, target, free);
        Frame(0.02f);
    }
    EXPECT_NEAR(free, 1.5f, 0.01f);  // the solid wall at 2 less the tolerance
    auto* tm = TransparencyManager::Instance();
    EXPECT_TRUE(tm->IsFading(near));
    EXPECT_TRUE(tm->IsFading(far));  // behind the solid wall too
    EXPECT_NEAR(TransparencyManager::GetAlpha(near), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(TransparencyManager::GetAlpha(bystander), 1.0f);  // shares the material, keeps its alpha
    // The shared material keeps alpha 1 while the near wall is at 0.5, so the fade has to work on
    // a separate material.
    EXPECT_FLOAT_EQ(shared->color().a, 1.0f);
    // Without Process nothing renews the fade, and the walls return to opaque. The limit of 200
    // frames, 4 s, ends the loop even if one never does.
    for (int i = 0; i < 200 && tm->FadingCount() > 0; ++i) Frame(0.02f);
    EXPECT_EQ(tm->FadingCount(), 0u);
    // Compares pointers: the renderer must hold the original material again, not an opaque copy of
    // it.
    EXPECT_EQ(near->GetComponent<platform::MeshRenderer>()->sharedMaterial(), shared);
    EXPECT_FLOAT_EQ(TransparencyManager::GetAlpha(near), 1.0f);
}

}  // namespace
