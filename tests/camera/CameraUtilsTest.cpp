// The camera framework's curves, vector functions, files and ring mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/utils/CameraMath.h"
#include "camera/utils/IO.h"
#include "camera/utils/Interpolation.h"
#include "camera/utils/Popup.h"
#include "camera/utils/RingPrimitive.h"
#include "platform/render/Mesh.h"

using namespace CameraFramework;
using platform::Vector3;

TEST(CameraUtilsTest, CurvesHitTheirTableValues) {
    // 6.25 is 0.625 of the way at half time, so this curve runs ahead of a straight line there.
    EXPECT_FLOAT_EQ(Interpolation::LerpS2(0.0f, 10.0f, 0.5f), 6.25f);
    // LerpS3 runs the other way: 0 gives the second value and 1 gives the first.
    EXPECT_FLOAT_EQ(Interpolation::LerpS3(0.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(Interpolation::LerpS3(0.0f, 10.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Interpolation::LerpS(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Interpolation::EaseInOutCubic(1.0f, 0.0f, 10.0f, 2.0f), 5.0f);
    Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 0, 0), p3(3, 0, 0);
    // The curve passes through the two inner points; the outer two only shape it.
    EXPECT_EQ(Interpolation::CatmullRom(p0, p1, p2, p3, 0.0f), p1);
    EXPECT_EQ(Interpolation::CatmullRom(p0, p1, p2, p3, 1.0f), p2);
}

TEST(CameraUtilsTest, VectorAndRangeFunctions) {
    // A vertical vector has no horizontal part, and must give zero instead of a division by its
    // zero length.
    EXPECT_EQ(Math::VectorXZ(Vector3(0, 1, 0)), Vector3::zero());
    // The height is dropped and the rest scaled to length 1: (3, 4) has length 5, hence 0.6 and
    // 0.8.
    EXPECT_EQ(Math::VectorXZ(Vector3(3, 5, 4)), Vector3(0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(Math::NormalizeValueInRange(5, 0, 10), 0.5f);
    // An empty range gives 1 instead of dividing by zero.
    EXPECT_FLOAT_EQ(Math::NormalizeValueInRange(5, 10, 10), 1.0f);
    // 2.0 lies past the end of the range and is held at 1, which maps to 10.
    EXPECT_FLOAT_EQ(Math::DeNormalizeValueInRange(2.0f, 0, 10), 10.0f);
    float yaw = 0, elevation = 0;
    Math::ToSpherical(Vector3(1, 0, 0), yaw, elevation);
    EXPECT_NEAR(yaw, 1.5707964f, 1e-6f);
    Vector3 back;
    Math::ToCartesian(yaw, elevation, back);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    float angle = 4.0f;
    Math::ToPIRange(angle);
    // 4 is above pi, so one full turn comes off, giving about -2.283.
    EXPECT_NEAR(angle, 4.0f - 2.0f * 3.14159265f, 1e-5f);
    // The gap of 0.5 is smaller than the step of 1, so the value lands on 10 instead of passing
    // it.
    EXPECT_FLOAT_EQ(Math::ConvergeToValue(10, 9.5f, 1, 1), 10.0f);
}

TEST(CameraUtilsTest, SmoothDampWithZeroTimeSnapsWithoutOvershoot) {
    float v = 0.0f;
    // The huge speed limit keeps it out of play, leaving only the zero smoothing time under test.
    float x = Math::SmoothDamp(0.0f, 10.0f, v, 0.0f, 1e30f, 0.02f);
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    EXPECT_LE(x, 10.0f);
}

TEST(CameraUtilsTest, RingClampsItsSegments) {
    platform::Mesh mesh;
    // Requests are held between 3 and 100 segments. The same mesh serves all three passes, so each
    // call has to replace the old geometry or the counts would add up.
    for (auto [asked, built] : {std::pair{200, 100}, std::pair{2, 3}, std::pair{50, 50}}) {
        RingPrimitive::GenerateGeometry(mesh, 3, 2, 0.1f, asked);
        EXPECT_EQ(mesh.vertexCount(), built * 2) << asked;
        // Each segment has two vertices and two triangles: 50 segments give 100 vertices and 300
        // indices.
        EXPECT_EQ(mesh.triangles().size(), static_cast<size_t>(built) * 6) << asked;
    }
}

TEST(CameraUtilsTest, ReadingAMissingFileGivesNothing) {
    EXPECT_EQ(IO::ReadTextFile("/nonexistent/hero/camera.json"), std::nullopt);
}

#include "camera/utils/DebugDraw.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

namespace {

class DebugDrawTest : public testing_support::EngineTest {};

TEST_F(DebugDrawTest, SpheresShowForTheirFramesAndTheSoonestToEndIsReused) {
    CameraFramework::DebugDraw::Enabled = true;
    CameraFramework::DebugDraw::Sphere(Vector3(1, 2, 3), platform::Color::red(), 0.5f, 3);
    auto* drawer = CameraFramework::DebugDraw::Instance();
    ASSERT_NE(drawer, nullptr);
    auto shown = [&] {
        int n = 0;
        // Ended spheres are switched off but stay in the list, so only active objects count as
        // shown.
        for (const auto& d : drawer->Objects()) n += d.obj && d.obj->activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown(), 1);
    // A sphere asked for 3 frames is still visible after the third and goes on the fourth.
    for (int i = 0; i < 3; ++i) Frame(0.02f);
    EXPECT_EQ(shown(), 1);
    Frame(0.02f);
    EXPECT_EQ(shown(), 0);
    for (int i = 0; i < 25; ++i) CameraFramework::DebugDraw::Sphere(Vector3(float(i), 0, 0), platform::Color::green(), 1, 100);
    // 25 long-lived spheres leave 20 shown: the drawer stops at 20 and reuses objects for the
    // rest.
    EXPECT_EQ(shown(), 20);
    // Enabled is shared by the whole process, so it is switched off again for later tests.
    CameraFramework::DebugDraw::Enabled = false;
}

}  // namespace

// Without a window the developer GUI is off: the list neither opens nor calls back.
TEST(PopupList, DoesNothingWhileTheDeveloperGuiIsOff) {
    bool show = true;
    int entry = 1;
    int called = 0;
    const bool chosen = CameraFramework::Popup::List(platform::Rect(10, 10, 120, 20), show, entry, "Mode", {"A", "B", "C"},
                                                     [&](int) { ++called; });
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(show);
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(CameraFramework::Popup::popupListHash, std::hash<std::string>()("PopupList"));
}
