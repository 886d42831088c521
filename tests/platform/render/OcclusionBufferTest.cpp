// The coarse depth picture of big boxes hides only what stands wholly behind them: a street's
// facade hides the block behind it, never what shows past its edge, over its top, before it or
// across the near plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/detail/OcclusionBuffer.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class OcclusionBufferTest : public testing_support::EngineTest {
protected:
    // A 60 degree camera at eye height looking along +z, as the player's is.
    void Look(const Vector3& eye, const Vector3& at) {
        GameObject* go = GameObject::Create("cam");
        go->transform()->set_position(eye);
        go->transform()->LookAt(at);
        auto* cam = go->AddComponent<Camera>();
        cam->set_aspect(16.0f / 9.0f);
        cam->set_nearClipPlane(0.3f);
        cam->set_farClipPlane(250.0f);
        viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        buffer.Begin(viewProj, eye, 320, 180);
    }
    void Solid(const Vector3& centre, const Vector3& size, const Quaternion& turn = Quaternion::identity()) {
        buffer.AddBox(Matrix4x4::TRS(centre, turn, size));
    }
    detail::OcclusionBuffer buffer;
    Matrix4x4 viewProj;
};

TEST_F(OcclusionBufferTest, AWallHidesOnlyWhatIsWhollyBehindIt) {
    Look(Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10));
    // 20 m wide and 10 m tall, 20 m ahead.
    Solid(Vector3(0, 5, 20), Vector3(20, 10, 1));
    ASSERT_FALSE(buffer.empty());
    struct Case {
        const char* what;
        Vector3 centre, size;
        bool visible;
    };
    const Case cases[] = {
        {"a box behind the wall", Vector3(0, 2, 40), Vector3(2, 2, 2), false},
        {"a tall box behind the wall, its top still below the wall's edge as seen", Vector3(3, 6, 30), Vector3(2, 4, 2), false},
        {"a box just behind the wall's back", Vector3(0, 3, 20.56f), Vector3(2, 2, 0.1f), false},
        {"a box beside the wall, past its edge", Vector3(25, 2, 40), Vector3(2, 2, 2), true},
        {"a box straddling the wall's edge as seen", Vector3(20, 2, 40), Vector3(2, 2, 2), true},
        {"a box rising over the wall's top as seen", Vector3(0, 20, 40), Vector3(2, 6, 2), true},
        {"a box before the wall", Vector3(0, 2, 10), Vector3(2, 2, 2), true},
        {"a box poking through the wall's face", Vector3(0, 2, 19.4f), Vector3(2, 2, 0.4f), true},
        {"a box reaching behind the eye", Vector3(0, 1, 0), Vector3(2, 2, 2), true},
        {"a box out of view", Vector3(0, 2, -40), Vector3(2, 2, 2), true},
    };
    // Read pixel by pixel while boxes are still added, by tiles once finished: the same answers.
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "while adding");
        if (finished) buffer.Finish();
        for (const Case& c : cases) EXPECT_EQ(buffer.Visible(Bounds(c.centre, c.size)), c.visible) << c.what;
    }
}

TEST_F(OcclusionBufferTest, AFacadeAlongTheStreetHidesTheBlockBehindItThoughItReachesPastTheEye) {
    // The camera walks along a street; the facade on its right runs from behind it to far ahead.
    Look(Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10));
    Solid(Vector3(10, 10, 30), Vector3(8, 20, 100));
    buffer.Finish();
    EXPECT_FALSE(buffer.Visible(Bounds(Vector3(25, 5, 40), Vector3(10, 10, 10)))) << "the building behind the facade";
    EXPECT_TRUE(buffer.Visible(Bounds(Vector3(0, 1, 40), Vector3(2, 2, 4)))) << "a car in the street";
    EXPECT_TRUE(buffer.Visible(Bounds(Vector3(25, 40, 40), Vector3(10, 10, 10)))) << "a tower above the facade's top";
}

TEST_F(OcclusionBufferTest, ATurnedBoxHidesWhatIsBehindItsNearSide) {
    Look(Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10));
    Solid(Vector3(0, 5, 25), Vector3(14, 10, 14), Quaternion::Euler(0, 45, 0));
    EXPECT_FALSE(buffer.Visible(Bounds(Vector3(0, 2, 45), Vector3(2, 2, 2))));
    // The box stands corner first, 9.9 m to either side of its middle: 7.8 m off the line of sight
    // at that depth is behind it, 13.3 m is beside it.
    EXPECT_FALSE(buffer.Visible(Bounds(Vector3(14, 2, 45), Vector3(2, 2, 2))));
    EXPECT_TRUE(buffer.Visible(Bounds(Vector3(24, 2, 45), Vector3(2, 2, 2))));
}

TEST_F(OcclusionBufferTest, AnEyeInsideABoxSeesThroughIt) {
    // A camera pushed into a wall draws what the rasteriser shows from there: nothing of the box hides.
    Look(Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10));
    Solid(Vector3(0, 5, 0), Vector3(10, 10, 10));
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(buffer.Visible(Bounds(Vector3(0, 2, 30), Vector3(2, 2, 2))));
}

TEST_F(OcclusionBufferTest, ACoarsePixelTakesADepthOnlyWhereABoxCoversItWholeAndNoNearerThanTheBox) {
    Look(Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10));
    Solid(Vector3(0, 5, 20), Vector3(20, 10, 1));
    // The wall's near face squarely on: a rectangle on the screen at one depth.
    auto project = [&](const Vector3& p) {
        const Vector4 c = viewProj * Vector4(p.x, p.y, p.z, 1.0f);
        return Vector3((c.x / c.w * 0.5f + 0.5f) * 320.0f, (c.y / c.w * 0.5f + 0.5f) * 180.0f, c.z / c.w);
    };
    const Vector3 lo = project(Vector3(-10, 0, 19.5f)), hi = project(Vector3(10, 10, 19.5f));
    int covered = 0;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const bool inside = x >= lo.x + 1e-3f && x + 1 <= hi.x - 1e-3f && y >= lo.y + 1e-3f && y + 1 <= hi.y - 1e-3f;
            // Some of the pixel lies beyond the rectangle.
            const bool outside = x < lo.x - 1e-3f || x + 1 > hi.x + 1e-3f || y < lo.y - 1e-3f || y + 1 > hi.y + 1e-3f;
            const float d = buffer.DepthAt(x, y);
            if (inside) {
                ++covered;
                EXPECT_GE(d, lo.z) << x << "," << y;
                EXPECT_LT(d, lo.z + 1e-5f) << x << "," << y;
            } else if (outside) {
                EXPECT_GT(d, 1.0f) << "pixel " << x << "," << y << " is not wholly inside the wall";
            }
        }
    EXPECT_GT(covered, 1000);
}

// The sky is drawn only over the rectangle of coarse pixels no box covers: none when a wall fills
// the view, the upper part over a ground reaching the horizon.
TEST_F(OcclusionBufferTest, TheOpenAreaHoldsEveryPixelNoBoxCovers) {
    struct Case {
        const char* what;
        Vector3 centre, size;
        bool open;
    };
    const Case cases[] = {
        {"a wall filling the view", Vector3(0, 5, 3), Vector3(60, 40, 1), false},
        {"the ground to the horizon", Vector3(0, -0.5f, 0), Vector3(1000, 1, 1000), true},
        {"a wall ahead", Vector3(0, 5, 20), Vector3(20, 10, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Look(Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10));
        Solid(c.centre, c.size);
        buffer.Finish();
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(buffer.OpenArea(x0, y0, x1, y1), c.open);
        if (!c.open) continue;
        int open = 0, outside = 0;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x) {
                if (!(buffer.DepthAt(x, y) > 1.0f)) continue;
                ++open;
                if (x < x0 || x > x1 || y < y0 || y > y1) ++outside;
            }
        EXPECT_GT(open, 0);
        EXPECT_EQ(outside, 0);
        // Drawn from the bottom up, the ground leaves the rows below the horizon covered.
        if (c.size.x > 500.0f) {
            EXPECT_GT(y0, buffer.height() / 3);
            EXPECT_LE(y0, buffer.height() / 2 + 1);
        }
    }
}

// Rays through the corners of every pixel that holds a depth all meet the box, and meet it no
// nearer than that depth: boxes square on, turned, seen from a corner above and reaching past
// the eye.
TEST_F(OcclusionBufferTest, EveryCoveredPixelLiesWhollyOnTheBoxAndNoNearerThanItsSurface) {
    struct Case {
        const char* what;
        Vector3 eye, at, centre, size;
        Quaternion turn;
    };
    const Case cases[] = {
        {"square on", Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10), Vector3(0, 5, 20), Vector3(20, 10, 1), Quaternion::identity()},
        {"corner first", Vector3(0, 1.7f, 0), Vector3(0, 1.7f, 10), Vector3(3, 8, 30), Vector3(12, 16, 12), Quaternion::Euler(0, 37, 0)},
        {"from above", Vector3(-20, 60, -20), Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(16, 20, 24), Quaternion::Euler(0, 20, 0)},
        {"along the street", Vector3(0, 1.7f, 0), Vector3(2, 1.7f, 10), Vector3(10, 10, 30), Vector3(8, 20, 100), Quaternion::identity()},
        {"leaning", Vector3(0, 1.7f, 0), Vector3(0, 3, 10), Vector3(-4, 6, 25), Vector3(6, 12, 6), Quaternion::Euler(10, 30, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Look(c.eye, c.at);
        const Matrix4x4 box = Matrix4x4::TRS(c.centre, c.turn, c.size);
        buffer.AddBox(box);
        const Matrix4x4 fromScreen = viewProj.inverse(), toBox = box.inverse();
        // The depth where the ray through a screen point enters the box, or above 1 for a miss.
        auto entry = [&](float sx, float sy) {
            const float nx = sx / 160.0f - 1.0f, ny = sy / 90.0f - 1.0f;
            const Vector4 a = fromScreen * Vector4(nx, ny, -1.0f, 1.0f), b = fromScreen * Vector4(nx, ny, 1.0f, 1.0f);
            const Vector3 from = Vector3(a.x, a.y, a.z) / a.w, to = Vector3(b.x, b.y, b.z) / b.w;
            const Vector3 o = toBox.MultiplyPoint3x4(from), d = toBox.MultiplyPoint3x4(to) - o;
            float enter = 0.0f, leave = 1.0f;
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(d[k]) < 1e-9f) {
                    if (std::fabs(o[k]) > 0.5f) return 2.0f;
                    continue;
                }
                float t0 = (-0.5f - o[k]) / d[k], t1 = (0.5f - o[k]) / d[k];
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
            }
            if (enter > leave) return 2.0f;
            const Vector3 hit = from + (to - from) * enter;
            const Vector4 clip = viewProj * Vector4(hit.x, hit.y, hit.z, 1.0f);
            return clip.z / clip.w;
        };
        int covered = 0;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x) {
                const float d = buffer.DepthAt(x, y);
                if (d > 1.0f) continue;
                ++covered;
                for (int corner = 0; corner < 4; ++corner) {
                    const float e = entry(static_cast<float>(x + (corner & 1)), static_cast<float>(y + (corner >> 1)));
                    ASSERT_LE(e, 1.0f) << "pixel " << x << "," << y << " is not wholly on the box";
                    ASSERT_GE(d, e - 2e-6f) << "pixel " << x << "," << y << " holds a depth nearer than the box";
                }
            }
        EXPECT_GT(covered, 100);
    }
}

}  // namespace
