/*
 * Gives an agent its settings, its destination and its answers about the way, on top of the Detour
 * crowd that NavWorld owns. Setters just store a value and raise paramsDirty_; they do not touch
 * the crowd themselves. Queries look up the agent's dtCrowdAgent afresh and fall back to the
 * object's position, zero or an empty result when there is none. The destination asked for is kept
 * here as well, because the crowd holds its own target point.
 */
#include "platform/nav/NavigationAgent.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/nav/detail/NavWorld.h"
#include "platform/scene/Transform.h"

namespace platform {

using nav_detail::NavWorld;

namespace {

// Size of the stack buffers handed to StraightPath. Detour still reports success when a path has
// more corners, so a longer way is cut at this count.
constexpr int kMaxCorners = 256;

// Reads three floats, so p must point at the start of a packed x, y, z triple.
Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

// The straight way along an agent's corridor; the count of corners (0 without a way).
int StraightPath(const dtCrowdAgent* ag, int options, float* verts, unsigned char* flags, dtPolyRef* refs) {
    NavWorld& w = NavWorld::Instance();
    if (!ag || ag->corridor.getPathCount() == 0) return 0;
    int n = 0;
    if (dtStatusFailed(w.Query()->findStraightPath(ag->corridor.getPos(), ag->corridor.getTarget(), ag->corridor.getPath(),
                                                   ag->corridor.getPathCount(), verts, flags, refs, &n, kMaxCorners, options)))
        return 0;
    return n;
}

// Both waiting states count, since by then the crowd has given the corridor a first, possibly
// partial, way. REQUESTING does not: no search has run yet. A null agent has no way.
bool HasWay(const dtCrowdAgent* ag) {
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

}  // namespace

NavigationAgent::~NavigationAgent() {
    // Internal_Disable clears joined_, so an agent already disabled does not leave a second time.
    if (joined_) NavWorld::Instance().Leave(this);
}

void NavigationAgent::set_speed(float v) {
    settings_.speed = std::isfinite(v) && v > 0.0f ? v : 0.0f;
    paramsDirty_ = true;
}
void NavigationAgent::set_acceleration(float v) {
    settings_.acceleration = std::isfinite(v) && v > 0.0f ? v : 0.0f;
    paramsDirty_ = true;
}
void NavigationAgent::set_radius(float v) {
    // Falls back to 0.01 rather than 0, so the radius stays positive for negative, NaN or infinite
    // input too.
    settings_.radius = std::isfinite(v) && v > 0.0f ? v : 0.01f;
    paramsDirty_ = true;
}
void NavigationAgent::set_height(float v) {
    settings_.height = std::isfinite(v) && v > 0.0f ? v : 0.01f;
    paramsDirty_ = true;
}
void NavigationAgent::set_areaMask(int mask) {
    settings_.areaMask = mask;
    paramsDirty_ = true;
}

void NavigationAgent::set_areaCosts(const std::vector<float>& costs) {
    settings_.areaCosts = costs;
    if (settings_.areaCosts.size() > 16) settings_.areaCosts.resize(16);  // the mesh has no more areas
    paramsDirty_ = true;
}

// Bad entries are stored as given and filtered here. With own costs {1, 0, 5}, area 2 costs 5,
// while area 1 (not above 0) and area 3 (missing) take the mesh's cost.
float NavigationAgent::AreaCost(int area) const {
    if (area < 0 || area >= 16) return 0.0f;
    const auto& own = settings_.areaCosts;
    const size_t i = static_cast<size_t>(area);
    return i < own.size() && std::isfinite(own[i]) && own[i] > 0.0f ? own[i] : NavigationMesh::AreaCost(area);
}

void NavigationAgent::Internal_Enable() {
    joined_ = true;
    NavWorld::Instance().Join(this);
}

void NavigationAgent::Internal_Disable() {
    if (!joined_) return;
    joined_ = false;
    NavWorld::Instance().Leave(this);
    // A disabled agent keeps no way.
    hasDestination_ = false;
    // stopped_ is left alone, so an agent disabled after Stop is still stopped when enabled again.
    arrived_ = false;
}

void NavigationAgent::Internal_Destroy() { Internal_Disable(); }

bool NavigationAgent::SetDestination(const Vector3& target) {
    NavWorld& w = NavWorld::Instance();
    const dtCrowdAgent* ag = w.CrowdAgent(this);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
    // The same point asked for again (a caller that repeats it every step) keeps the way found.
    if (hasDestination_ && (target - destination_).sqrMagnitude() < 1e-4f && ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
        ag->targetState != DT_CROWDAGENT_TARGET_NONE)
        return true;
    // RequestTarget receives the agent and not the point, so the fields are set before the call
    // and put back if it refuses. A refused request thus leaves the former destination standing.
    const Vector3 before = destination_;
    const bool had = hasDestination_;
    destination_ = target;
    hasDestination_ = true;
    if (!w.RequestTarget(this)) {
        destination_ = before;
        hasDestination_ = had;
        return false;
    }
    return true;
}

Vector3 NavigationAgent::destination() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    if (hasDestination_ && ag && ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED)
        return V(ag->targetPos);
    return destination_;
}

bool NavigationAgent::hasPath() const { return HasWay(NavWorld::Instance().CrowdAgent(this)); }

// Overlaps with hasPath: in the two waiting states both are true, while in REQUESTING this alone
// is.
bool NavigationAgent::pathPending() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

bool NavigationAgent::isOnMesh() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    // Also false while the agent crosses an off-mesh connection, which Detour tracks as a separate
    // state.
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavigationAgent::ClearPath() {
    // Without this, asking for the same point again could be taken for a repeat. destination_
    // keeps its value, so destination() still returns the last point asked for.
    hasDestination_ = false;
    NavWorld::Instance().ResetTarget(this);
}

void NavigationAgent::Stop() {
    stopped_ = true;
    paramsDirty_ = true;
}

void NavigationAgent::Resume() {
    stopped_ = false;
    paramsDirty_ = true;
}

bool NavigationAgent::Warp(const Vector3& position) {
    NavWorld& w = NavWorld::Instance();
    if (!joined_ || !w.HasMesh()) return false;
    hasDestination_ = false;
    if (!w.Place(this, position)) return false;
    const dtCrowdAgent* ag = w.CrowdAgent(this);
    transform()->set_position(V(ag->npos));
    // Read back from the transform, so written_ holds exactly what position() reports, not the
    // crowd's own value.
    written_ = transform()->position();
    wroteObject_ = true;
    return true;
}

Vector3 NavigationAgent::desiredVelocity() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING || !HasWay(ag) || stopped_ || arrived_) return Vector3::zero();
    // nvel is the velocity after avoidance; Detour keeps the one before it in dvel.
    return V(ag->nvel);
}

Vector3 NavigationAgent::velocity() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    return ag ? V(ag->vel) : Vector3::zero();
}

Vector3 NavigationAgent::steeringTarget() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    if (!ag) return transform()->position();
    if (!HasWay(ag)) return V(ag->npos);
    // cornerVerts starts with the nearest corner, so V reads just that one.
    if (ag->ncorners > 0) return V(ag->cornerVerts);
    return V(ag->corridor.getTarget());
}

Vector3 NavigationAgent::nextPosition() const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    return ag ? V(ag->npos) : transform()->position();
}

std::vector<Vector3> NavigationAgent::PathCorners() const {
    std::vector<Vector3> out;
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    if (!HasWay(ag)) return out;
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    // Options of 0 yield corners only where the way bends, plus both ends; the first is the
    // corridor's start, at the agent.
    const int n = StraightPath(ag, 0, verts, flags, refs);
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(V(&verts[i * 3]));
    return out;
}

int NavigationAgent::SteeringCorners(Vector3* out, int max) const {
    const dtCrowdAgent* ag = NavWorld::Instance().CrowdAgent(this);
    if (!HasWay(ag)) return 0;
    // Copies what the crowd has already worked out, with no path query; out needs room for max
    // entries.
    const int n = std::min(ag->ncorners, max);
    for (int i = 0; i < n; ++i) out[i] = V(&ag->cornerVerts[i * 3]);
    return n;
}

float NavigationAgent::remainingDistance() const {
    std::vector<Vector3> corners = PathCorners();
    float d = 0.0f;
    // Corners (0, 0, 0), (3, 0, 0), (3, 0, 4) give 3 + 4 = 7. Starting at 1 makes an empty path 0.
    for (size_t i = 1; i < corners.size(); ++i) d += Vector3::Distance(corners[i - 1], corners[i]);
    return d;
}

// The return value equals out.stoppedEarly on every exit.
bool NavigationAgent::SamplePath(float maxDistance, int areaMask, PathSample& out) const {
    NavWorld& w = NavWorld::Instance();
    const dtCrowdAgent* ag = w.CrowdAgent(this);
    out = PathSample();
    out.position = ag ? V(ag->npos) : transform()->position();
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        out.stoppedEarly = true;
        return true;
    }
    out.area = w.AreaOfPoly(ag->corridor.getFirstPoly());
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    // Corners where the way changes area too, each with the polygon the way goes on in.
    const int n = HasWay(ag) ? StraightPath(ag, DT_STRAIGHTPATH_AREA_CROSSINGS, verts, flags, refs) : 0;
    if (n == 0) return false;
    const unsigned mask = static_cast<unsigned>(areaMask);
    Vector3 at = V(verts);
    int lastArea = w.AreaOfPoly(refs[0]);
    for (int i = 1; i < n; ++i) {
        // Leg i runs from corner i - 1 to corner i inside the polygon of corner i - 1. A corner
        // without a polygon carries the previous area on.
        const int area = refs[i - 1] ? w.AreaOfPoly(refs[i - 1]) : lastArea;
        // An unknown area (below 0) is let through, which also keeps the shift from being
        // negative.
        if (area >= 0 && !(mask & (1u << area))) {
            out.position = at;
            // On the first leg the agent already stands in the barred area, so that one is
            // reported; later it is the last area allowed.
            out.area = i >= 2 ? lastArea : area;
            out.stoppedEarly = true;
            return true;
        }
        const Vector3 next = V(&verts[i * 3]);
        const float len = Vector3::Distance(at, next);
        if (out.distance + len >= maxDistance) {
            // With legs of 3 and 4 and a maxDistance of 5, the second leg gives t = (5 - 3) / 4 =
            // 0.5. The zero test covers coinciding corners.
            const float t = len > 0.0f ? (maxDistance - out.distance) / len : 0.0f;
            out.position = Vector3::Lerp(at, next, t);
            out.area = area;
            out.distance = maxDistance;
            return false;
        }
        out.distance += len;
        at = next;
        lastArea = area;
    }
    // The way ended before maxDistance, so out.distance holds its whole length.
    out.position = at;
    out.area = lastArea;
    return false;
}

}  // namespace platform
