#include "platform/render/detail/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::detail {
namespace {

// Beyond the far plane: what a coarse pixel no box covers holds.
constexpr float kEmpty = 2.0f;
// A stored depth lies this much farther than the face's own, in device depth, so rounding never
// hides a thing standing just behind a wall (a few centimetres at 100 m with the city's planes).
constexpr double kDepthSlack = 1e-6;
// The unit cube's corners are numbered by their bits (x 1, y 2, z 4); each face is a ring of four.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

}  // namespace

void OcclusionBuffer::Begin(const Matrix4x4& viewProj, const Vector3& eye, int width, int height) {
    viewProj_ = viewProj;
    eye_ = eye;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    depth_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kEmpty);
    any_ = finished_ = false;
}

void OcclusionBuffer::Finish() {
    tilesWide_ = (width_ + kTile - 1) / kTile;
    tilesHigh_ = (height_ + kTile - 1) / kTile;
    tileFarthest_.assign(static_cast<size_t>(tilesWide_) * static_cast<size_t>(tilesHigh_), 0.0f);
    open_[0] = width_;
    open_[1] = height_;
    open_[2] = open_[3] = -1;
    for (int y = 0; y < height_; ++y) {
        const float* row = &depth_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
        for (int x = 0; x < width_; ++x)
            if (row[x] > 1.0f) {
                open_[0] = std::min(open_[0], x);
                open_[2] = std::max(open_[2], x);
                open_[1] = std::min(open_[1], y);
                open_[3] = y;
            }
        float* tiles = &tileFarthest_[static_cast<size_t>(y / kTile) * static_cast<size_t>(tilesWide_)];
        for (int tx = 0; tx < tilesWide_; ++tx) {
            const int to = std::min(width_, (tx + 1) * kTile);
            float farthest = tiles[tx];
            for (int x = tx * kTile; x < to; ++x) farthest = std::max(farthest, row[x]);
            tiles[tx] = farthest;
        }
    }
    finished_ = true;
}

void OcclusionBuffer::AddBox(const Matrix4x4& m) {
    finished_ = false;
    Vector3 world[8];
    Clip clip[8];
    Projected screen[8];
    const float* p = viewProj_.m;
    bool beyondNear = true;
    for (int i = 0; i < 8; ++i) {
        world[i] = m.MultiplyPoint3x4(Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
        const double x = world[i].x, y = world[i].y, z = world[i].z;
        clip[i] = Clip{p[0] * x + p[4] * y + p[8] * z + p[12], p[1] * x + p[5] * y + p[9] * z + p[13], p[2] * x + p[6] * y + p[10] * z + p[14],
                       p[3] * x + p[7] * y + p[11] * z + p[15]};
        if (!(clip[i].z + clip[i].w > 0.0) || !(clip[i].w > 1e-9)) beyondNear = false;
        else screen[i] = Project(clip[i]);
    }
    const Vector3 centre = m.MultiplyPoint3x4(Vector3::zero());
    const int* front[3];
    int fronts = 0;
    for (const auto& face : kFaces) {
        const Vector3& a = world[face[0]];
        Vector3 n = Vector3::Cross(world[face[1]] - a, world[face[3]] - a);
        const Vector3 mid = (a + world[face[2]]) * 0.5f;
        if (Vector3::Dot(n, mid - centre) < 0.0f) n = -n;
        // The faces turned towards the eye are the box's near side: three at most.
        if (Vector3::Dot(n, eye_ - mid) > 0.0f && fronts < 3) front[fronts++] = face;
    }
    if (fronts == 0) return;
    if (beyondNear) {
        // Wholly beyond the near plane: the outline of the whole box, so that no seam opens where
        // two faces meet. Along a ray into a convex box, the near side is where the last of its
        // near faces' planes is crossed: the farthest of those planes' depths.
        DepthPlane planes[3];
        bool flat = true;
        for (int f = 0; f < fronts && flat; ++f) {
            const Projected ring[4] = {screen[front[f][0]], screen[front[f][1]], screen[front[f][2]], screen[front[f][3]]};
            flat = PlaneOf(ring, 4, planes[f]);
        }
        if (flat) {
            Projected hull[8];
            const int n = Hull(screen, hull);
            if (n >= 3) Fill(hull, n, planes, fronts);
            return;
        }
    }
    // Reaching the near plane (or a face seen edge on): face by face, each cut at the near plane,
    // since what lies before it is not drawn and hides nothing.
    for (int f = 0; f < fronts; ++f) {
        Clip kept[5];
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            const Clip& a = clip[front[f][i]];
            const Clip& b = clip[front[f][(i + 1) % 4]];
            const double da = a.z + a.w, db = b.z + b.w;
            if (da >= 0.0) kept[n++] = a;
            if ((da >= 0.0) != (db >= 0.0)) {
                const double t = da / (da - db);
                kept[n++] = Clip{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
            }
        }
        if (n < 3) continue;
        Projected ring[5];
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            ok = kept[i].w > 1e-9;
            if (ok) ring[i] = Project(kept[i]);
        }
        DepthPlane plane;
        if (ok && PlaneOf(ring, n, plane)) Fill(ring, n, &plane, 1);
    }
}

OcclusionBuffer::Projected OcclusionBuffer::Project(const Clip& c) const {
    const double iw = 1.0 / c.w;
    return Projected{(c.x * iw * 0.5 + 0.5) * width_, (c.y * iw * 0.5 + 0.5) * height_, c.z * iw};
}

bool OcclusionBuffer::PlaneOf(const Projected* pts, int n, DepthPlane& out) {
    // Newell's sums: the plane through the points, its depth as a function of x and y.
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (int i = 0; i < n; ++i) {
        const Projected& a = pts[i];
        const Projected& b = pts[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    // Seen edge on: no depth to give.
    if (!(std::fabs(nz) > 1e-6)) return false;
    out.dzdx = -nx / nz;
    out.dzdy = -ny / nz;
    out.z0 = pts[0].z - out.dzdx * pts[0].x - out.dzdy * pts[0].y;
    // The farthest depth over a pixel is at one of its corners.
    out.reach = 0.5 * (std::fabs(out.dzdx) + std::fabs(out.dzdy)) + kDepthSlack;
    return true;
}

int OcclusionBuffer::Hull(const Projected* pts, Projected* out) {
    // Monotone chain over the eight corners, counter-clockwise.
    Projected sorted[8];
    std::copy(pts, pts + 8, sorted);
    std::sort(sorted, sorted + 8, [](const Projected& a, const Projected& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    auto turn = [](const Projected& o, const Projected& a, const Projected& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    Projected chain[16];
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && turn(chain[k - 2], chain[k - 1], sorted[i]) <= 0.0) --k;
        chain[k++] = sorted[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(chain[k - 2], chain[k - 1], sorted[i]) <= 0.0) --k;
        chain[k++] = sorted[i];
    }
    const int n = std::min(k - 1, 8);
    std::copy(chain, chain + std::max(n, 0), out);
    return n;
}

void OcclusionBuffer::Fill(const Projected* pts, int n, const DepthPlane* planes, int planeCount) {
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX, area = 0.0;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, pts[i].x);
        maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
        const Projected& q = pts[(i + 1) % n];
        area += pts[i].x * q.y - q.x * pts[i].y;
    }
    if (maxX < 0.0 || maxY < 0.0 || minX > width_ || minY > height_ || area == 0.0) return;
    // Inside is on the left of each side for a ring turning counter-clockwise on the screen.
    const double turn = area > 0.0 ? 1.0 : -1.0;
    struct Edge {
        double a, b, c;
    } edges[8];
    int edgeCount = 0;
    for (int i = 0; i < n; ++i) {
        const Projected& p = pts[i];
        const Projected& q = pts[(i + 1) % n];
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (dx == 0.0 && dy == 0.0) continue;
        Edge e{-turn * dy, turn * dx, turn * (dy * p.x - dx * p.y)};
        // A pixel is wholly inside when its worst corner is: the centre's value less half the
        // pixel's reach along the side's normal (and a hair more, for rounding).
        e.c -= 0.5 * (std::fabs(e.a) + std::fabs(e.b)) * (1.0 + 1e-6);
        edges[edgeCount++] = e;
    }
    const int y0 = static_cast<int>(std::floor(std::max(minY, 0.0)));
    const int y1 = static_cast<int>(std::floor(std::min(maxY, static_cast<double>(height_ - 1))));
    const int x0 = static_cast<int>(std::floor(std::max(minX, 0.0)));
    const int x1 = static_cast<int>(std::floor(std::min(maxX, static_cast<double>(width_ - 1))));
    for (int py = y0; py <= y1; ++py) {
        const double yc = py + 0.5;
        double lo = x0 + 0.5, hi = x1 + 0.5;
        for (int k = 0; k < edgeCount && lo <= hi; ++k) {
            const Edge& e = edges[k];
            const double rest = e.b * yc + e.c;
            if (e.a > 0.0) lo = std::max(lo, -rest / e.a);
            else if (e.a < 0.0) hi = std::min(hi, -rest / e.a);
            else if (rest < 0.0) hi = lo - 1.0;
        }
        if (lo > hi) continue;
        const int from = std::max(x0, static_cast<int>(std::ceil(lo - 0.5))), to = std::min(x1, static_cast<int>(std::floor(hi - 0.5)));
        if (from > to) continue;
        float* row = &depth_[static_cast<size_t>(py) * static_cast<size_t>(width_)];
        double base[3];
        for (int k = 0; k < planeCount; ++k) base[k] = planes[k].z0 + planes[k].dzdy * yc + planes[k].reach;
        for (int px = from; px <= to; ++px) {
            const double xc = px + 0.5;
            double d = base[0] + planes[0].dzdx * xc;
            for (int k = 1; k < planeCount; ++k) d = std::max(d, base[k] + planes[k].dzdx * xc);
            row[px] = std::min(row[px], static_cast<float>(d));
        }
        any_ = true;
    }
}

bool OcclusionBuffer::OpenArea(int& x0, int& y0, int& x1, int& y1) const {
    if (!finished_ || !any_) {
        x0 = y0 = 0;
        x1 = width_ - 1;
        y1 = height_ - 1;
        return true;
    }
    x0 = open_[0];
    y0 = open_[1];
    x1 = open_[2];
    y1 = open_[3];
    return x1 >= x0;
}

bool OcclusionBuffer::Visible(const Bounds& b) const {
    if (!any_) return true;
    const Vector3 lo = b.min(), hi = b.max();
    const float* p = viewProj_.m;
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX, nearest = minX;
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? hi.x : lo.x, y = (i & 2) ? hi.y : lo.y, z = (i & 4) ? hi.z : lo.z;
        const double cx = p[0] * x + p[4] * y + p[8] * z + p[12], cy = p[1] * x + p[5] * y + p[9] * z + p[13];
        const double cz = p[2] * x + p[6] * y + p[10] * z + p[14], cw = p[3] * x + p[7] * y + p[11] * z + p[15];
        // Reaching the near plane: nothing drawn can stand before it.
        if (!(cw > 1e-9) || cz + cw < 0.0) return true;
        const double iw = 1.0 / cw;
        const double sx = (cx * iw * 0.5 + 0.5) * width_, sy = (cy * iw * 0.5 + 0.5) * height_;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
        nearest = std::min(nearest, cz * iw);
    }
    if (maxX < 0.0 || maxY < 0.0 || minX >= width_ || minY >= height_) return true;
    const int x0 = static_cast<int>(std::floor(std::max(minX, 0.0)));
    const int x1 = static_cast<int>(std::floor(std::min(maxX, static_cast<double>(width_ - 1))));
    const int y0 = static_cast<int>(std::floor(std::max(minY, 0.0)));
    const int y1 = static_cast<int>(std::floor(std::min(maxY, static_cast<double>(height_ - 1))));
    const float z = static_cast<float>(nearest);
    if (finished_) {
        // A tile wholly inside the box's rectangle shows it when its farthest pixel does; one
        // on the rectangle's edge is read pixel by pixel.
        for (int ty = y1 / kTile; ty >= y0 / kTile; --ty)
            for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
                const int ax = tx * kTile, ay = ty * kTile, bx = std::min(ax + kTile, width_) - 1, by = std::min(ay + kTile, height_) - 1;
                const float farthest = tileFarthest_[static_cast<size_t>(ty) * static_cast<size_t>(tilesWide_) + static_cast<size_t>(tx)];
                if (farthest < z) continue;
                if (ax >= x0 && bx <= x1 && ay >= y0 && by <= y1) return true;
                for (int py = std::max(ay, y0); py <= std::min(by, y1); ++py) {
                    const float* row = &depth_[static_cast<size_t>(py) * static_cast<size_t>(width_)];
                    for (int px = std::max(ax, x0); px <= std::min(bx, x1); ++px)
                        if (!(row[px] < z)) return true;
                }
            }
        return false;
    }
    // What shows mostly shows at a corner or in the middle, and from the top down (over the
    // roofs): those first.
    const int probes[5][2] = {{x0, y1}, {x1, y1}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x0, y0}, {x1, y0}};
    for (const auto& at : probes)
        if (!(depth_[static_cast<size_t>(at[1]) * static_cast<size_t>(width_) + static_cast<size_t>(at[0])] < z)) return true;
    for (int py = y1; py >= y0; --py) {
        const float* row = &depth_[static_cast<size_t>(py) * static_cast<size_t>(width_)];
        for (int px = x0; px <= x1; ++px)
            if (!(row[px] < z)) return true;
    }
    return false;
}

}  // namespace platform::detail
