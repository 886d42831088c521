/*
 * Checks a camera's conversions between world, viewport and screen points, its frustum planes, the
 * choice of main camera, and the bounds of a renderer. The camera tests build theirs through
 * MakeCamera and read results straight after each setter, so a value must be up to date without a
 * frame passing. Viewport points run from 0 to 1 across and up, and their z is the distance ahead
 * in world units, not a depth from 0 to 1. Only the last test runs a frame, to see what a renderer
 * reports when nothing is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/TestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

class RenderCameraTest : public testing_support::EngineTest {
protected:
    // The position is set before LookAt, because the turn is worked out from where the object
    // stands at that moment.
    Camera* MakeCamera(const Vector3& pos, const Vector3& lookAt) {
        GameObject* go = GameObject::Create("cam");
        go->transform()->set_position(pos);
        go->transform()->LookAt(lookAt);
        return go->AddComponent<Camera>();
    }
};

// Compares each axis on its own with an absolute tolerance, so one failing axis does not keep the
// others from being reported.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(RenderCameraTest, PointAheadProjectsToScreenCentreAtItsDistance) {
    // The target lies 25 - 5 = 20 units ahead along z, which is the z expected from both
    // conversions below.
    Camera* cam = MakeCamera(Vector3(3, 4, 5), Vector3(3, 4, 25));
    Vector3 v = cam->WorldToViewportPoint(Vector3(3, 4, 25));
    ExpectNear(v, Vector3(0.5f, 0.5f, 20.0f));
    Vector3 s = cam->WorldToScreenPoint(Vector3(3, 4, 25));
    ExpectNear(s, Vector3(Screen::width() * 0.5f, Screen::height() * 0.5f, 20.0f));
}

TEST_F(RenderCameraTest, RayThroughCentreGoesAlongForward) {
    // Both projections must give the same central ray. Its origin lies on the near plane rather
    // than at the eye, hence the step of nearClipPlane along forward.
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera(Vector3(1, 2, 3), Vector3(10, -4, 8));
        cam->set_orthographic(ortho);
        Ray r = cam->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
        ExpectNear(r.direction, cam->transform()->forward());
        ExpectNear(r.origin, cam->transform()->position() + cam->transform()->forward() * cam->nearClipPlane());
        Ray s = cam->ScreenPointToRay(Vector3(Screen::width() * 0.5f, Screen::height() * 0.5f, 0));
        ExpectNear(s.direction, r.direction);
    }
}

TEST_F(RenderCameraTest, ViewportAndWorldRoundTrip) {
    struct Case {
        bool ortho;
        Vector3 viewport;
    };
    // The cases take in corners of the viewport as well as inner points. A round trip shows only
    // that the two conversions undo each other; the field of view test below pins the actual
    // positions.
    const Case cases[] = {{false, {0.1f, 0.9f, 7.0f}}, {false, {1.0f, 0.0f, 50.0f}}, {true, {0.25f, 0.75f, 3.0f}}, {true, {0.0f, 1.0f, 9.0f}}};
    for (const Case& c : cases) {
        Camera* cam = MakeCamera(Vector3(-2, 5, 1), Vector3(4, 1, 9));
        cam->set_orthographic(c.ortho);
        Vector3 world = cam->ViewportToWorldPoint(c.viewport);
        ExpectNear(cam->WorldToViewportPoint(world), c.viewport);
    }
}

TEST_F(RenderCameraTest, ViewportCornerLiesOnTheFieldOfViewEdge) {
    Camera* cam = MakeCamera(Vector3::zero(), Vector3::forward());
    // The field of view is the vertical angle: half of 90 degrees is 45, whose tangent is 1, so 10
    // units ahead the top edge is 10 units up. The side edge is that height times the aspect.
    cam->set_fieldOfView(90.0f);
    Vector3 top = cam->ViewportToWorldPoint(Vector3(0.5f, 1.0f, 10.0f));
    ExpectNear(top, Vector3(0.0f, 10.0f, 10.0f));
    Vector3 right = cam->ViewportToWorldPoint(Vector3(1.0f, 0.5f, 10.0f));
    ExpectNear(right, Vector3(10.0f * cam->aspect(), 0.0f, 10.0f));
    cam->set_orthographic(true);
    // The orthographic size is half the height of the view, so 4 puts the top edge 4 units up
    // whatever the distance.
    cam->set_orthographicSize(4.0f);
    ExpectNear(cam->ViewportToWorldPoint(Vector3(0.5f, 1.0f, 2.0f)), Vector3(0.0f, 4.0f, 2.0f));
}

TEST_F(RenderCameraTest, FrustumPlanesKeepBoxesInViewAndRejectOthers) {
    Camera* cam = MakeCamera(Vector3::zero(), Vector3::forward());
    cam->set_farClipPlane(100.0f);
    // Unit normals make GetDistanceToPoint a length in world units. Callers rely on the order too:
    // index 4 is the near plane and index 5 the far one.
    auto planes = GeometryUtility::CalculateFrustumPlanes(cam);
    for (const Plane& p : planes) EXPECT_NEAR(p.normal.magnitude(), 1.0f, 1e-4f);
    // Near plane faces forward and sits at the near clip distance.
    EXPECT_NEAR(planes[4].GetDistanceToPoint(Vector3(0, 0, cam->nearClipPlane())), 0.0f, 1e-3f);
    EXPECT_NEAR(planes[5].GetDistanceToPoint(Vector3(0, 0, 100.0f)), 0.0f, 1e-2f);
    struct Case {
        Vector3 center, size;
        bool inside;
    };
    // A box counts as inside as soon as part of it is in view. The one at z 99 with depth 4 spans
    // 97 to 101 and so crosses the far plane at 100, while the smallest one reaches only z 0.05
    // and stays short of the near plane.
    const Case cases[] = {
        {{0, 0, 10}, {1, 1, 1}, true},       // ahead
        {{0, 0, -10}, {1, 1, 1}, false},     // behind
        {{0, 0, 150}, {1, 1, 1}, false},     // past the far plane
        {{0, 0, 99}, {1, 1, 4}, true},       // crossing the far plane
        {{200, 0, 10}, {1, 1, 1}, false},    // far to the right
        {{12, 0, 10}, {10, 1, 1}, true},     // crossing the right edge
        {{0, -30, 10}, {1, 1, 1}, false},    // below
        {{0, 0, 0}, {1, 1, 1}, true},        // around the eye, through the near plane
        {{0, 0, 0}, {0.1f, 0.1f, 0.1f}, false},  // wholly before the near plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, Bounds(c.center, c.size)), c.inside)
            << c.center.x << "," << c.center.y << "," << c.center.z;
}

// The main camera needs the tag, an enabled component and an active object all at once.
TEST_F(RenderCameraTest, MainCameraIsTheEnabledTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera(Vector3::zero(), Vector3::forward());
    Camera* tagged = MakeCamera(Vector3::zero(), Vector3::forward());
    tagged->gameObject()->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    // The untagged camera is still enabled here, yet it does not step in for the tagged one.
    tagged->set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    tagged->set_enabled(true);
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
    // The tagged camera's object is still inactive, so destroying the other one leaves none to
    // count, at once and without a frame.
    Object::DestroyImmediate(other->gameObject());
    EXPECT_EQ(Camera::allCamerasCount(), 0);
}

TEST_F(RenderCameraTest, FieldOfViewIsClampedAndAspectFollowsTheViewport) {
    Camera* cam = MakeCamera(Vector3::zero(), Vector3::forward());
    cam->set_fieldOfView(400.0f);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f);
    // A viewport half as wide as the screen halves the aspect, until set_aspect fixes a value that
    // overrides the derived one.
    cam->set_rect(Rect(0, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(cam->aspect(), Screen::width() * 0.5f / Screen::height());
    cam->set_aspect(2.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(RenderCameraTest, RendererBoundsFollowMeshAndTransform) {
    GameObject* box = CreatePrimitive(PrimitiveType::Cube);
    box->transform()->set_position(Vector3(10, 0, 0));
    box->transform()->set_localScale(Vector3(2, 4, 6));
    auto* r = box->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ExpectNear(r->bounds().center, Vector3(10, 0, 0));
    ExpectNear(r->bounds().size(), Vector3(2, 4, 6));
    // A quarter turn about y swaps the x and z extents of the axis-aligned bounds, so (2, 4, 6)
    // becomes (6, 4, 2).
    box->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    ExpectNear(r->bounds().size(), Vector3(6, 4, 2));
    // Headless: nothing is drawn, so nothing is visible.
    Frame();
    EXPECT_FALSE(r->isVisible());
}

}  // namespace
