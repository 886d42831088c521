/*
 * Checks the ray, plane, bounds, rect and layer mask types against results worked out by hand.
 * Each test builds its own values and shares nothing with the others. Within a test, order often
 * matters, because calls such as Flip, Encapsulate and the setters change the object that later
 * lines read. Out parameters such as the ray distance are reused in the same way, and some checks
 * look at them after a call that returned false. A tolerance of 0 in the Near helpers demands
 * equal components.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Bounds.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"

using mathtest::Near2;
using mathtest::Near3;
using platform::Bounds;
using platform::LayerMask;
using platform::Plane;
using platform::Ray;
using platform::Rect;
using platform::Vector2;
using platform::Vector3;

TEST(MathRayTest, NormalizesAndGetsPoints) {
    Ray r({1, 2, 3}, {0, 0, 5});
    EXPECT_TRUE(Near3(r.direction, Vector3::forward(), 1e-6f));
    // The constructor reduces (0, 0, 5) to unit length, so the argument is a distance in world
    // units: z goes from 3 to 5, not to 13.
    EXPECT_TRUE(Near3(r.GetPoint(2.0f), {1, 2, 5}, 1e-6f));
    EXPECT_EQ(r.ToString(), "Origin: (1.00, 2.00, 3.00), Dir: (0.00, 0.00, 1.00)");
}

TEST(MathPlaneTest, ConstructionAndDistance) {
    // The normal is passed with length 3 and must be normalized before the distance is derived.
    // distance is -Dot(normal, point), here -2, and a point's signed distance is Dot(normal,
    // point) + distance, so y = 5 gives 3 and y = 0 gives -2.
    Plane p(Vector3::up() * 3.0f, Vector3(0, 2, 0));
    EXPECT_TRUE(Near3(p.normal, Vector3::up(), 1e-6f));
    EXPECT_FLOAT_EQ(p.distance, -2.0f);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({5, 0, 5}), -2.0f);
    EXPECT_TRUE(p.GetSide({0, 3, 0}));
    EXPECT_FALSE(p.GetSide({0, 1, 0}));
    EXPECT_TRUE(p.SameSide({0, 3, 0}, {9, 4, -9}));
    EXPECT_FALSE(p.SameSide({0, 3, 0}, {0, 1, 0}));
    // The point lies 5 units above the plane y = 2, so moving it back 5 along the normal changes
    // only y, from 7 to 2.
    EXPECT_TRUE(Near3(p.ClosestPointOnPlane({4, 7, -1}), {4, 2, -1}, 1e-6f));
    // Three points: normal = Cross(b - a, c - a).
    Plane t(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    // Cross(forward, right) is up. Swapping the last two points would turn the normal over.
    EXPECT_TRUE(Near3(t.normal, Vector3::up(), 1e-6f));
    EXPECT_NEAR(t.distance, 0.0f, 1e-6f);
    // With a normal and a distance, the plane is where z + 4 = 0, so it passes through z = -4 and
    // not z = 4.
    Plane d(Vector3::forward(), 4.0f);
    EXPECT_FLOAT_EQ(d.GetDistanceToPoint({0, 0, -4}), 0.0f);
    // Flip negates both the normal and the distance in place, which keeps the same surface but
    // swaps its sides. flipped() returns the reversed plane instead.
    p.Flip();
    EXPECT_TRUE(Near3(p.normal, Vector3::down(), 1e-6f));
    EXPECT_FLOAT_EQ(p.distance, 2.0f);
    EXPECT_FLOAT_EQ(p.flipped().distance, -2.0f);
    // Translate moves the surface itself, so the plane y = 0 shifted by 5 must contain (0, 5, 0).
    Plane moved = Plane::Translate(Plane(Vector3::up(), Vector3::zero()), {0, 5, 0});
    EXPECT_FLOAT_EQ(moved.GetDistanceToPoint({0, 5, 0}), 0.0f);
}

TEST(MathPlaneTest, Raycast) {
    Plane ground(Vector3::up(), Vector3::zero());
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(Ray({0, 10, 0}, Vector3::down()), enter));
    EXPECT_FLOAT_EQ(enter, 10.0f);
    EXPECT_TRUE(ground.Raycast(Ray({0, 10, 0}, {1, -1, 0}), enter));
    // The slanted direction is normalized and drops 1/sqrt(2) per unit travelled, so falling 10
    // units takes 10 * sqrt(2), about 14.14.
    EXPECT_NEAR(enter, 10.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, Vector3::up()), enter));  // plane behind
    // enter is written even when the result is false: the plane lies 10 units behind the origin,
    // giving -10. Callers must test the return value before using it as a hit distance.
    EXPECT_FLOAT_EQ(enter, -10.0f);
    EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, Vector3::right()), enter));  // parallel
    // A parallel ray resets enter to 0, replacing the -10 left by the previous call.
    EXPECT_FLOAT_EQ(enter, 0.0f);
}

TEST(MathBoundsTest, Basics) {
    // The second argument is the full size, while extents holds half of it. The box therefore runs
    // from center - extents = (0, 0, 0) to center + extents = (2, 4, 6).
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_TRUE(Near3(b.extents, {1, 2, 3}, 0));
    EXPECT_TRUE(Near3(b.size(), {2, 4, 6}, 0));
    EXPECT_TRUE(Near3(b.min(), {0, 0, 0}, 0));
    EXPECT_TRUE(Near3(b.max(), {2, 4, 6}, 0));
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_TRUE(b.Contains({2, 4, 6}));  // faces included
    EXPECT_FALSE(b.Contains({2.01f, 1, 1}));
    b.SetMinMax({-1, -1, -1}, {1, 3, 5});
    EXPECT_TRUE(Near3(b.center, {0, 1, 2}, 0));
    EXPECT_TRUE(Near3(b.extents, {1, 2, 3}, 0));
    // Only x lies outside the box, so max.x grows from 1 to 4 and the other faces stay put.
    b.Encapsulate(Vector3(4, 0, 0));
    EXPECT_TRUE(Near3(b.max(), {4, 3, 5}, 1e-6f));
    EXPECT_TRUE(Near3(b.min(), {-1, -1, -1}, 1e-6f));
    // The added box spans y from -11 to -9, and its x and z ranges are already covered, so only
    // min.y moves.
    b.Encapsulate(Bounds({0, -10, 0}, {2, 2, 2}));
    EXPECT_TRUE(Near3(b.min(), {-1, -11, -1}, 1e-6f));
    Bounds e(Vector3::zero(), {2, 2, 2});
    // The amount is added to the total size, half on each side: 2 + 2 = 4 per axis.
    e.Expand(2.0f);
    EXPECT_TRUE(Near3(e.size(), {4, 4, 4}, 0));
    e.Expand(Vector3(2, 0, 0));
    EXPECT_TRUE(Near3(e.size(), {6, 4, 4}, 0));
    e.set_size({1, 1, 1});
    EXPECT_TRUE(Near3(e.extents, {0.5f, 0.5f, 0.5f}, 0));
    // set_min leaves the opposite corner where it was, so max stays at 0.5 and the box stretches
    // rather than moves.
    e.set_min({-2, -2, -2});
    EXPECT_TRUE(Near3(e.max(), {0.5f, 0.5f, 0.5f}, 1e-6f));
}

TEST(MathBoundsTest, IntersectsClosestPointDistance) {
    Bounds a(Vector3::zero(), {2, 2, 2});
    // This box spans x from 1 to 2 and meets a exactly on the face x = 1, which counts as
    // intersecting.
    EXPECT_TRUE(a.Intersects(Bounds({1.5f, 0, 0}, {1, 1, 1})));
    EXPECT_TRUE(a.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
    EXPECT_FALSE(a.Intersects(Bounds({3.1f, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(Near3(a.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}, 0));
    EXPECT_TRUE(Near3(a.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}, 0));
    EXPECT_FLOAT_EQ(a.SqrDistance({4, 0, 0}), 9.0f);
    // The nearest point is (1, 1, 0), so the squared distance is 1 + 1 = 2. Points inside the box
    // give 0.
    EXPECT_FLOAT_EQ(a.SqrDistance({2, 2, 0}), 2.0f);
    EXPECT_FLOAT_EQ(a.SqrDistance({0, 0, 0}), 0.0f);
    EXPECT_TRUE(a == Bounds(Vector3::zero(), {2, 2, 2}));
    EXPECT_TRUE(a != Bounds(Vector3::one(), {2, 2, 2}));
}

TEST(MathBoundsTest, IntersectRay) {
    Bounds a({0, 0, 10}, {2, 2, 2});
    float d = 0;
    EXPECT_TRUE(a.IntersectRay(Ray(Vector3::zero(), Vector3::forward()), d));
    EXPECT_FLOAT_EQ(d, 9.0f);
    EXPECT_FALSE(a.IntersectRay(Ray(Vector3::zero(), Vector3::back()), d));
    EXPECT_FALSE(a.IntersectRay(Ray({0, 5, 0}, Vector3::forward()), d));  // parallel, outside the slab
    EXPECT_TRUE(a.IntersectRay(Ray({0.5f, 0.5f, 0}, Vector3::forward())));
    // The ray needs 4 units in x to reach -1 and 4 in z to reach 9, so it enters at the edge after
    // 4 * sqrt(2) along its normalized direction.
    EXPECT_TRUE(a.IntersectRay(Ray({-5, 0, 5}, Vector3(1, 0, 1)), d));
    EXPECT_NEAR(d, 4.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_TRUE(a.IntersectRay(Ray({0, 0, 10}, Vector3::up()), d));  // starts inside
    // From inside, the reported distance is that of the entry face behind the origin, y = -1,
    // hence a negative value with a true result.
    EXPECT_FLOAT_EQ(d, -1.0f);
}

TEST(MathRectTest, Properties) {
    Rect r(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(r.xMin(), 1);
    EXPECT_FLOAT_EQ(r.xMax(), 4);
    EXPECT_FLOAT_EQ(r.yMin(), 2);
    EXPECT_FLOAT_EQ(r.yMax(), 6);
    EXPECT_TRUE(Near2(r.center(), {2.5f, 4}, 0));
    EXPECT_TRUE(Near2(r.position(), {1, 2}, 0));
    EXPECT_TRUE(Near2(r.size(), {3, 4}, 0));
    r.set_xMin(0);  // keeps xMax
    EXPECT_FLOAT_EQ(r.width, 4);
    EXPECT_FLOAT_EQ(r.xMax(), 4);
    // Width and height are both 4 at this point, so centring on the origin puts the min corner at
    // (-2, -2).
    r.set_center({0, 0});
    EXPECT_FLOAT_EQ(r.x, -2);
    EXPECT_FLOAT_EQ(r.y, -2);
    EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 6) == Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect(Vector2(1, 2), Vector2(3, 4)) == Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(0, 0, 1, 2).ToString(), "(x:0.00, y:0.00, width:1.00, height:2.00)");
}

TEST(MathRectTest, ContainsOverlapsNormalized) {
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));  // min edges inclusive
    EXPECT_FALSE(r.Contains(Vector2(10, 2)));  // max edges exclusive
    EXPECT_TRUE(r.Contains(Vector3(5, 2, 99)));
    EXPECT_FALSE(r.Contains(Vector2(-0.1f, 2)));
    // Negative sizes make this rect cover the same area as r, starting from the opposite corner.
    // It contains or overlaps nothing unless the extra true argument allows inverted rects.
    Rect inv(10, 5, -10, -5);
    EXPECT_FALSE(inv.Contains(Vector3(5, 2, 0)));
    EXPECT_TRUE(inv.Contains(Vector3(5, 2, 0), true));
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edges
    EXPECT_FALSE(r.Overlaps(inv));
    EXPECT_TRUE(r.Overlaps(inv, true));
    EXPECT_TRUE(Near2(Rect::NormalizedToPoint(r, {0.5f, 0.2f}), {5, 1}, 1e-6f));
    EXPECT_TRUE(Near2(Rect::NormalizedToPoint(r, {2, -1}), {10, 0}, 1e-6f));  // clamped
    EXPECT_TRUE(Near2(Rect::PointToNormalized(r, {2.5f, 2.5f}), {0.25f, 0.5f}, 1e-6f));
}

TEST(MathLayerMaskTest, IntConversions) {
    // The mask converts to and from int without a cast, so plain bit operators work on it. Bit 8
    // is 256, and ~0 sets every bit, which reads back as -1.
    LayerMask m = 1 << 8;
    int v = m;
    EXPECT_EQ(v, 256);
    EXPECT_EQ(m.value, 256);
    EXPECT_TRUE((m & (1 << 8)) != 0);
    EXPECT_EQ(m | 1, 257);
    LayerMask all = ~0;
    EXPECT_EQ(all.value, -1);
    EXPECT_EQ(LayerMask().value, 0);
}
