#pragma once
// internal: only platform/render and its tests.
//
// A coarse depth picture of the big solid boxes in view (a street's facades), drawn on the
// processor before a camera's frame, so that what stands wholly behind them (the blocks beyond,
// the ground between them, people and cars there) is never sent to the rasteriser: a software
// rasteriser spends most of a city frame covering pixels that the depth test then throws away.
//
// It errs on the side of drawing: a coarse pixel takes a box's depth only where one face of the
// box covers all of it, and then the farthest depth that face has there; a bound is hidden only
// when every coarse pixel it touches holds something nearer than its nearest corner.
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"

namespace platform::detail {

class OcclusionBuffer {
public:
    // Starts an empty picture of `width` by `height` coarse pixels for a perspective camera at
    // `eye` whose view and projection are `viewProj` (depth from -1 at the near plane to 1 at the far).
    void Begin(const Matrix4x4& viewProj, const Vector3& eye, int width, int height);
    // A solid box that is drawn opaque: the unit cube about the origin, placed by `boxToWorld`.
    void AddBox(const Matrix4x4& boxToWorld);
    // False only when everything inside `b` lies behind the boxes added.
    bool Visible(const Bounds& b) const;
    // No more boxes this frame: the tests that follow read tiles of pixels at once.
    void Finish();
    // Once finished, the rectangle of coarse pixels (first and last column and row) holding all
    // those no box covers; false when boxes cover every one.
    bool OpenArea(int& x0, int& y0, int& x1, int& y1) const;

    bool empty() const { return !any_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The depth a coarse pixel holds (above 1 where no box covers it); row 0 at the bottom.
    float DepthAt(int x, int y) const { return depth_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]; }

private:
    struct Clip {
        double x, y, z, w;
    };
    struct Projected {
        double x, y, z;  // coarse pixels, device depth
    };
    struct DepthPlane {
        double dzdx, dzdy, z0, reach;
    };
    Projected Project(const Clip& c) const;
    static bool PlaneOf(const Projected* pts, int n, DepthPlane& out);
    static int Hull(const Projected* pts, Projected* out);
    // Takes the farthest of `planes` over each pixel wholly inside the convex ring `pts`.
    void Fill(const Projected* pts, int n, const DepthPlane* planes, int planeCount);

    Matrix4x4 viewProj_;
    Vector3 eye_;
    int width_ = 0, height_ = 0;
    std::vector<float> depth_;
    // The farthest depth of each tile of kTile by kTile pixels, once finished.
    static constexpr int kTile = 8;
    int tilesWide_ = 0, tilesHigh_ = 0;
    std::vector<float> tileFarthest_;
    bool finished_ = false;
    int open_[4] = {0, 0, -1, -1};
    bool any_ = false;
};

}  // namespace platform::detail
