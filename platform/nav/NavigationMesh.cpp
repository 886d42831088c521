/*
 * Answers path, ray and nearest-point questions about the one navigation mesh held by NavWorld,
 * and loads or clears that mesh. The queries share a pattern: build a filter from the area mask,
 * snap the given position to a polygon, then let Detour or the path search work from there.
 * Without a mesh the snapping fails, so each query ends early with its own failure answer.
 * NavigationMeshFile ties a mesh to the life of a scene.
 */
#include "platform/nav/NavigationMesh.h"

#include <DetourCommon.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/nav/detail/NavWorld.h"

namespace platform {

using nav_detail::NavWorld;

namespace {

// The position in this list is the area's number, so the order must agree with the area constants
// the bake uses.
constexpr std::string_view kAreaNames[NavigationMesh::kAreaCount] = {"Ground", "Water", "Road"};
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxPathCorners = 2048;
// How far the search trusts the straight line to the goal (see detail/NavPath.h).
constexpr float kHeuristicWeight = 1.2f;
// How far from the mesh the two ends of a path may lie.
constexpr float kPathEnds[3] = {2.0f, 4.0f, 2.0f};

Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

// Snaps a point to the closest polygon the filter allows within `ext` on each side. Detour reports
// success even when it finds nothing and leaves the reference 0, hence the last test.
bool Nearest(const Vector3& p, const float* ext, const dtQueryFilter& f, dtPolyRef* ref, float* nearest) {
    NavWorld& w = NavWorld::Instance();
    const float at[3] = {p.x, p.y, p.z};
    *ref = 0;
    return w.HasMesh() && dtStatusSucceed(w.Query()->findNearestPoly(at, ext, &f, ref, nearest)) && *ref;
}

}  // namespace

// Sums the straight pieces; fewer than two corners give 0. Corners (0,0,0), (3,0,4) and (3,0,10)
// give 5 + 6 = 11.
float NavigationPath::Length() const {
    float d = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) d += Vector3::Distance(corners[i - 1], corners[i]);
    return d;
}

// Gives -1 for an unknown name, which the bake relies on to skip such a volume.
int NavigationMesh::AreaNumber(std::string_view name) {
    for (int i = 0; i < kAreaCount; ++i)
        if (kAreaNames[i] == name) return i;
    return -1;
}

std::string_view NavigationMesh::AreaName(int area) { return area >= 0 && area < kAreaCount ? kAreaNames[area] : std::string_view(); }

float NavigationMesh::AreaCost(int area) { return NavWorld::Instance().AreaCost(area); }
void NavigationMesh::SetAreaCost(int area, float cost) { NavWorld::Instance().SetAreaCost(area, cost); }
void NavigationMesh::SetRebuildBudget(double milliseconds) { NavWorld::Instance().SetRebuildBudget(milliseconds); }
double NavigationMesh::FrameStepMsTotal() { return NavWorld::Instance().StepMsTotal(); }

bool NavigationMesh::Load(const std::string& dataFile) {
    const std::string path = Application::FindDataFile(dataFile);
    std::string bytes;
    if (!path.empty()) {
        // Opened at the end so that the position gives the size; the read then starts again from
        // 0. A short read empties the buffer and counts as not found.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        if (size > 0) {
            bytes.resize(static_cast<size_t>(size));
            in.seekg(0);
            if (!in.read(bytes.data(), size)) bytes.clear();
        }
    }
    if (path.empty() || bytes.empty()) {
        // The previous mesh goes as well, so agents do not walk on the ground of another world.
        NavWorld::Instance().Clear();
        Debug::LogError("Navigation mesh \"" + dataFile + "\" not found: agents stay where they are");
        return false;
    }
    return LoadBytes(bytes, dataFile);
}

bool NavigationMesh::LoadBytes(const std::string& bytes, const std::string& name) {
    std::string error;
    if (NavWorld::Instance().Load(bytes, name, &error)) return true;
    Debug::LogError("Navigation mesh \"" + name + "\" is " + error + ": agents stay where they are");
    return false;
}

void NavigationMesh::Clear() { NavWorld::Instance().Clear(); }
bool NavigationMesh::IsLoaded() { return NavWorld::Instance().HasMesh(); }
const std::string& NavigationMesh::LoadedName() { return NavWorld::Instance().Name(); }

bool NavigationMesh::NearestPoint(const Vector3& position, float maxDistance, int areaMask, NavigationHit& out) {
    out = NavigationHit();
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0.0f)) return false;
    NavWorld& w = NavWorld::Instance();
    dtQueryFilter f;
    w.MakeFilter(areaMask, f);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    float nearest[3];
    if (!Nearest(position, ext, f, &ref, nearest)) return false;
    const Vector3 p = V(nearest);
    const float d = Vector3::Distance(p, position);
    // Detour searches a box whose corners lie farther away than `maxDistance`. With a limit of 1,
    // a point off by 0.9 in both x and z is 1.27 away and is rejected here.
    if (d > maxDistance) return false;
    out.position = p;
    out.normal = Vector3::up();
    out.distance = d;
    out.area = w.AreaOfPoly(ref);
    out.hit = true;
    return true;
}

bool NavigationMesh::FindPath(const Vector3& from, const Vector3& to, int areaMask, NavigationPath& out) {
    out.status = NavigationPath::Status::Invalid;
    out.corners.clear();
    NavWorld& w = NavWorld::Instance();
    dtQueryFilter f;
    w.MakeFilter(areaMask, f);
    dtPolyRef startRef, endRef;
    float start[3], end[3];
    // Also guards the calls below, which use the mesh and its query directly: without a mesh this
    // returns first.
    if (!Nearest(from, kPathEnds, f, &startRef, start) || !Nearest(to, kPathEnds, f, &endRef, end)) return false;
    // One buffer per thread, kept between calls, avoids an allocation for every path.
    thread_local std::vector<dtPolyRef> polys(kMaxPathPolys);
    bool partial = false;
    const int n = w.Search().Find(*w.Mesh(), startRef, endRef, start, end, f, kHeuristicWeight, polys.data(), kMaxPathPolys, &partial);
    if (n == 0) return false;
    float goal[3];
    dtVcopy(goal, end);
    // A partial path stops in the last polygon reached, so its goal becomes the point of that
    // polygon closest to the wanted end.
    if (partial) w.Query()->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], end, goal, nullptr);
    thread_local std::vector<float> verts(kMaxPathCorners * 3);
    int corners = 0;
    if (dtStatusFailed(w.Query()->findStraightPath(start, goal, polys.data(), n, verts.data(), nullptr, nullptr, &corners, kMaxPathCorners)))
        return false;
    out.corners.reserve(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i) out.corners.push_back(V(&verts[static_cast<size_t>(i) * 3]));
    out.status = partial ? NavigationPath::Status::Partial : NavigationPath::Status::Complete;
    return true;
}

// Returns true when the way is blocked. A start off the mesh or a failed query also counts as
// blocked, with the hit at the start and no distance covered.
bool NavigationMesh::CastRay(const Vector3& from, const Vector3& to, int areaMask, NavigationHit& out) {
    out = NavigationHit();
    NavWorld& w = NavWorld::Instance();
    dtQueryFilter f;
    w.MakeFilter(areaMask, f);
    dtPolyRef startRef;
    float start[3];
    if (!Nearest(from, kPathEnds, f, &startRef, start)) {
        out.position = from;
        out.hit = true;
        return true;
    }
    const float end[3] = {to.x, to.y, to.z};
    float t = 0.0f, normal[3] = {0, 0, 0};
    thread_local std::vector<dtPolyRef> polys(kMaxPathPolys);
    int n = 0;
    if (dtStatusFailed(w.Query()->raycast(startRef, start, end, &f, &t, normal, polys.data(), &n, kMaxPathPolys))) {
        out.position = V(start);
        out.hit = true;
        return true;
    }
    const Vector3 s = V(start);
    // Detour leaves `t` at a huge value when the ray reaches its end, and otherwise gives the
    // fraction covered. From x = 0 to 10, a `t` of 0.25 stops at 2.5.
    const bool blocked = t <= 1.0f;
    Vector3 p = blocked ? s + (to - s) * t : to;
    if (n > 0) {
        float h = p.y;
        const float at[3] = {p.x, p.y, p.z};
        // The ray runs in the horizontal plane, so the height comes from the last polygon it
        // crossed. If that fails, the height along the straight line stays.
        if (dtStatusSucceed(w.Query()->getPolyHeight(polys[static_cast<size_t>(n - 1)], at, &h))) p.y = h;
    }
    out.position = p;
    out.distance = Vector3::Distance(s, p);
    out.normal = blocked ? V(normal) : Vector3::up();
    out.area = n > 0 ? w.AreaOfPoly(polys[static_cast<size_t>(n - 1)]) : -1;
    out.hit = blocked;
    return blocked;
}

bool NavigationMesh::NearestEdge(const Vector3& position, int areaMask, NavigationHit& out, float maxDistance) {
    out = NavigationHit();
    NavWorld& w = NavWorld::Instance();
    dtQueryFilter f;
    w.MakeFilter(areaMask, f);
    dtPolyRef ref;
    float start[3];
    if (!Nearest(position, kPathEnds, f, &ref, start)) return false;
    float dist = 0.0f, pos[3], normal[3];
    // When no edge lies within reach, Detour returns the search radius itself as the distance, so
    // reaching `maxDistance` means nothing was found.
    if (dtStatusFailed(w.Query()->findDistanceToWall(ref, start, maxDistance, &f, &dist, pos, normal)) || dist >= maxDistance) return false;
    out.position = V(pos);
    out.normal = V(normal);
    out.distance = dist;
    out.area = w.AreaOfPoly(ref);
    out.hit = true;
    return true;
}

// ---- the scene's file ----

void NavigationMeshFile::Internal_Awake() {
    if (file_.empty()) return;
    loaded_ = NavigationMesh::Load(file_);
    // Remembers which load this component made, for the check when it is destroyed.
    generation_ = NavWorld::Instance().Generation();
}

void NavigationMeshFile::Internal_Destroy() {
    NavWorld& w = NavWorld::Instance();
    // Clears only while the mesh is still the one loaded here. If another scene's file has
    // replaced it meanwhile, the numbers differ and the newer mesh stays.
    if (loaded_ && w.HasMesh() && w.Generation() == generation_) w.Clear();
    loaded_ = false;
}

}  // namespace platform
