/*
 * Keeps a Detour mesh, tile cache and crowd alive together and moves scene objects through them.
 * Once per frame Step turns obstacle changes into tile cache requests, rebuilds tiles within a
 * time budget, brings each agent's crowd entry in line with its object and settings, runs the
 * crowd and writes positions back. Agents and obstacles may join before a mesh is loaded: they
 * wait in agents_ and obstacles_, and crowdIndex_ -1 or ref 0 marks what still has to be placed or
 * cut. Load and Clear reset those handles, because they point into the crowd and cache being
 * freed. cacheUpToDate_ gates new obstacle requests until the previous batch is rebuilt.
 */
#include "platform/nav/detail/NavWorld.h"

#include <DetourCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/Log.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/nav/NavigationObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace platform::nav_detail {

namespace {

constexpr int kMaxAgents = 1024;
// Passed to the crowd when it is created, so ParamsOf clamps larger agents to it.
constexpr float kMaxAgentRadius = 4.0f;
// Detour's node indices are 16 bits wide, which makes this the largest pool a query accepts.
constexpr int kMaxNodes = 65535;
// Requests handed to the tile cache at once: each touches at most 8 tiles, and the cache queues 64.
constexpr int kOpsPerBatch = 8;
// The path search multiplies distance by these, so 10 units through the second area weigh as much
// as 20 through the first.
constexpr float kDefaultCosts[NavigationMesh::kAreaCount] = {1.0f, 2.0f, 1.0f};
// The search of an agent's whole way trusts the straight line to the goal a little (see NavPath.h).
constexpr float kWholeWayHeuristic = 1.2f;
constexpr int kWholeWayPolys = 4096;
constexpr int kCorridorPolys = 256;

// A frame's share of tile rebuilds. Test runs rebuild every changed tile in the frame it changed, so
// a simulated frame does not depend on how busy the machine is.
double DefaultRebuildBudgetMs() {
    static const double budget = std::getenv("HERO_TEST") ? std::numeric_limits<double>::infinity() : 0.75;
    return budget;
}

// A steady clock, so a change of the system time cannot upset the rebuild budget.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Distance on the ground plane; height is left out, so an object's offset above the mesh does not
// count as movement.
float Flat(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

float YawOf(const Transform* t) { return t->rotation().eulerAngles().y; }

// Smallest angle between two headings in degrees, across the wrap: 350 and 10 differ by 340, which
// becomes 20.
float YawGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

}  // namespace

NavWorld& NavWorld::Instance() {
    // The static initialiser runs once, on first use, so the system is registered with the engine
    // a single time.
    static NavWorld* w = [] {
        auto* n = new NavWorld();
        Engine::Instance().AddSystem(n);
        return n;
    }();
    return *w;
}

NavWorld::NavWorld() : rebuildBudgetMs_(DefaultRebuildBudgetMs()) {
    // Sized once here so that whole-way searches can reuse the buffer.
    wayPolys_.resize(kWholeWayPolys);
    for (int i = 0; i < 16; ++i) areaCosts_[i] = i < NavigationMesh::kAreaCount ? kDefaultCosts[i] : 1.0f;
}

void NavWorld::MakeFilter(int areaMask, dtQueryFilter& f) const {
    f.setIncludeFlags(IncludeFlags(areaMask));
    f.setExcludeFlags(0);
    for (int i = 0; i < 16; ++i) f.setAreaCost(DetourArea(i), areaCosts_[i]);
}

// Starts from the filter of the agent's area mask, then replaces all 16 costs with what the agent
// reports for itself.
void NavWorld::MakeFilter(const NavigationAgent* a, dtQueryFilter& f) const {
    MakeFilter(a->settings_.areaMask, f);
    for (int i = 0; i < 16; ++i) f.setAreaCost(DetourArea(i), a->AreaCost(i));
}

float NavWorld::AreaCost(int area) const { return area >= 0 && area < 16 ? areaCosts_[area] : 0.0f; }

void NavWorld::SetAreaCost(int area, float cost) {
    if (area < 0 || area >= 16 || !std::isfinite(cost)) return;
    // The floor keeps costs positive. FilterKey uses 0 for "no own cost", and a zero cost would
    // make distance through an area count for nothing.
    areaCosts_[area] = std::max(cost, 0.001f);
    RefreshFilters();
}

int NavWorld::AreaOfPoly(dtPolyRef ref) const {
    unsigned char area = 0;
    if (!mesh_ || !ref || dtStatusFailed(mesh_->getPolyArea(ref, &area))) return -1;
    return AreaOf(area);
}

bool NavWorld::Load(const std::string& bytes, const std::string& name, std::string* error) {
    // The old mesh goes first, so a failed load leaves the world without a mesh rather than with
    // the previous one.
    Clear();
    MeshFile file;
    if (!ReadMeshFile(bytes, &file, error)) return false;
    // Frees whatever was allocated so far, so a half-built world never stays behind; DropAll copes
    // with members that are still null.
    auto fail = [&](const char* why) {
        if (error) *error = why;
        DropAll();
        return false;
    };
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    cache_ = dtAllocTileCache();
    crowd_ = dtAllocCrowd();
    alloc_ = std::make_unique<dtTileCacheAlloc>();
    if (!mesh_ || !query_ || !cache_ || !crowd_) return fail("out of memory");
    if (dtStatusFailed(mesh_->init(&file.mesh))) return fail("damaged (mesh parameters)");
    if (dtStatusFailed(cache_->init(&file.cache, alloc_.get(), &compressor_, &meshProcess_))) return fail("damaged (tile cache parameters)");
    cacheParams_ = file.cache;
    for (const MeshFile::Span& l : file.layerSpans) {
        // Detour takes over the buffer and later releases it with dtFree, so each layer needs its
        // own dtAlloc copy instead of a pointer into the file's bytes.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(l.size), DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, file.At(l), l.size);
        const dtTileCacheLayerHeader* h = reinterpret_cast<const dtTileCacheLayerHeader*>(data);
        const float tile = file.cache.width * file.cache.cs;
        // The header is checked before the cache uses its tile coordinates: negative ones, or ones
        // that put the tile more than a million units out, reject the file.
        if (h->tx < 0 || h->ty < 0 || h->tx * tile > 1e6f || h->ty * tile > 1e6f ||
            dtStatusFailed(cache_->addTile(data, static_cast<int>(l.size), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            // Ownership passes only when addTile succeeds; after a failure the buffer is still
            // ours to free.
            dtFree(data);
            return fail("damaged (layer)");
        }
    }
    for (const MeshFile::Span& t : file.tileSpans) {
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size), DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, file.At(t), t.size);
        if (dtStatusFailed(mesh_->addTile(data, static_cast<int>(t.size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return fail("damaged (tile)");
        }
    }
    // The query and the crowd keep a pointer to the mesh, so they are set up after it and freed
    // before it in DropAll.
    if (dtStatusFailed(query_->init(mesh_, kMaxNodes)) || !crowd_->init(kMaxAgents, kMaxAgentRadius, mesh_)) return fail("out of memory");
    // Set 0 is the one ParamsOf selects through obstacleAvoidanceType, so this tuning reaches each
    // agent.
    dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &avoid);
    // The new crowd's filters are blank. Slots are handed out again as FilterSlot is called for
    // agents placed in it.
    filterCount_ = 0;
    RefreshFilters();
    name_ = name;
    ++generation_;
    // Agents already enabled join the new crowd at their next step.
    for (NavigationAgent* a : agents_) a->crowdIndex_ = -1, a->nextPlaceTry_ = 0.0, a->paramsDirty_ = true;
    // References into the old cache mean nothing in the new one; with ref 0, UpdateObstacles cuts
    // the obstacles again.
    for (Obstacle& o : obstacles_) o.ref = 0;
    cacheUpToDate_ = true;
    return true;
}

// The crowd and query go before the mesh they point to, and alloc_ goes after the cache that holds
// a pointer to it. The pointers are nulled because the other methods test them to see whether a
// world is loaded.
void NavWorld::DropAll() {
    if (crowd_) dtFreeCrowd(crowd_);
    if (query_) dtFreeNavMeshQuery(query_);
    if (cache_) dtFreeTileCache(cache_);
    if (mesh_) dtFreeNavMesh(mesh_);
    crowd_ = nullptr;
    query_ = nullptr;
    cache_ = nullptr;
    mesh_ = nullptr;
    alloc_.reset();
}

void NavWorld::Clear() {
    for (NavigationAgent* a : agents_) a->crowdIndex_ = -1, a->arrived_ = false;
    // Records of obstacles that already left have nothing left to remove.
    obstacles_.erase(std::remove_if(obstacles_.begin(), obstacles_.end(), [](const Obstacle& o) { return !o.owner; }), obstacles_.end());
    // Erasing shifted the records, so each owner gets its new index: with records A, left, C, the
    // slot of C changes from 2 to 1. The free list is emptied below since its indices named
    // records that are now gone.
    for (size_t i = 0; i < obstacles_.size(); ++i) {
        obstacles_[i].ref = 0;
        obstacles_[i].owner->slot_ = static_cast<int>(i);
    }
    freeObstacles_.clear();
    DropAll();
    name_.clear();
    cacheUpToDate_ = true;
}

// Joined agents and obstacles stay listed, while costs, budget and the log-once flags return to
// their starting values.
void NavWorld::OnReset() {
    Clear();
    for (int i = 0; i < 16; ++i) areaCosts_[i] = i < NavigationMesh::kAreaCount ? kDefaultCosts[i] : 1.0f;
    rebuildBudgetMs_ = DefaultRebuildBudgetMs();
    crowdFullLogged_ = filterFullLogged_ = false;
}

// ---- filters ----

bool NavWorld::FilterKey::operator==(const FilterKey& o) const {
    // Comparing bytes is sound here because KeyOf stores only finite positive costs over zeros, so
    // equal costs have equal bytes.
    return flags == o.flags && std::memcmp(ownCosts, o.ownCosts, sizeof ownCosts) == 0;
}

NavWorld::FilterKey NavWorld::KeyOf(const NavigationAgent* a) {
    FilterKey k;
    k.flags = IncludeFlags(a->settings_.areaMask);
    const auto& own = a->settings_.areaCosts;
    for (size_t i = 0; i < own.size() && i < 16; ++i)
        if (std::isfinite(own[i]) && own[i] > 0.0f) k.ownCosts[i] = own[i];
    return k;
}

// Agents with equal masks and costs share a slot. ApplyParams asks again each frame, so changed
// settings move an agent to another slot; the old slot stays taken until the next Load. Once the
// slots run out, further combinations get slot 0.
int NavWorld::FilterSlot(const NavigationAgent* a) {
    FilterKey key = KeyOf(a);
    for (int i = 0; i < filterCount_; ++i)
        if (filterKeys_[i] == key) return i;
    if (filterCount_ < DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        filterKeys_[filterCount_] = key;
        if (crowd_) MakeFilter(a, *crowd_->getEditableFilter(filterCount_));
        return filterCount_++;
    }
    if (!filterFullLogged_) {
        filterFullLogged_ = true;
        Debug::LogError("Navigation: more than 16 different area masks and costs among the agents; the others walk the first's");
    }
    return 0;
}

// Rebuilds the filters from their keys, without needing an agent. An own cost wins over the
// world's: with own cost 3 and world cost 2 the area costs 3, while an own cost of 0 takes the 2.
void NavWorld::RefreshFilters() {
    if (!crowd_) return;
    for (int i = 0; i < filterCount_; ++i) {
        dtQueryFilter& f = *crowd_->getEditableFilter(i);
        const FilterKey& k = filterKeys_[i];
        f.setIncludeFlags(k.flags);
        f.setExcludeFlags(0);
        for (int area = 0; area < 16; ++area) f.setAreaCost(DetourArea(area), k.ownCosts[area] > 0.0f ? k.ownCosts[area] : areaCosts_[area]);
    }
}

// ---- agents ----

void NavWorld::Join(NavigationAgent* a) {
    if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
    // Clears what an earlier membership may have left. With wroteObject_ false, the next SyncAgent
    // takes the object's position as set from outside. Without a crowd the agent just waits in the
    // list.
    a->crowdIndex_ = -1;
    a->nextPlaceTry_ = 0.0;
    a->paramsDirty_ = true;
    a->wroteObject_ = false;
    if (crowd_) Place(a, a->transform()->position());
}

void NavWorld::Leave(NavigationAgent* a) {
    // The last agent fills the gap, so removal does not shift the list but does change its order.
    auto it = std::find(agents_.begin(), agents_.end(), a);
    if (it == agents_.end()) return;
    if (crowd_ && a->crowdIndex_ >= 0) crowd_->removeAgent(a->crowdIndex_);
    a->crowdIndex_ = -1;
    *it = agents_.back();
    agents_.pop_back();
}

const dtCrowdAgent* NavWorld::CrowdAgent(const NavigationAgent* a) const {
    if (!crowd_ || a->crowdIndex_ < 0) return nullptr;
    const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
    return ag && ag->active ? ag : nullptr;
}

dtCrowdAgentParams NavWorld::ParamsOf(const NavigationAgent* a) const {
    // Zeroed first because ApplyParams compares the whole block byte by byte with the crowd's
    // copy.
    dtCrowdAgentParams p{};
    const auto& s = a->settings_;
    p.radius = std::min(s.radius, kMaxAgentRadius);
    p.height = s.height;
    p.maxAcceleration = s.acceleration;
    p.maxSpeed = s.speed;
    // Both ranges grow with the agent but have a floor: radius 0.5 gives 6 and 15, radius 0.1
    // gives 2 and 10.
    p.collisionQueryRange = std::max(p.radius * 12.0f, 2.0f);
    p.pathOptimizationRange = std::max(p.radius * 30.0f, 10.0f);
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                    DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = const_cast<NavigationAgent*>(a);
    return p;
}

// Also used to move an agent already in the crowd: its old entry is removed and a new one added,
// which loses its velocity and corridor. When no polygon is in reach the agent leaves the crowd,
// and SyncAgent tries again later.
bool NavWorld::Place(NavigationAgent* a, const Vector3& position) {
    if (!crowd_) return false;
    const auto& s = a->settings_;
    const float across = std::max(2.0f, 2.0f * s.radius);
    const float ext[3] = {across, std::max(2.0f, s.height), across};
    const float p[3] = {position.x, position.y, position.z};
    dtQueryFilter filter;
    MakeFilter(s.areaMask, filter);
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(p, ext, &filter, &ref, nearest)) || !ref) {
        if (a->crowdIndex_ >= 0) crowd_->removeAgent(a->crowdIndex_);
        a->crowdIndex_ = -1;
        return false;
    }
    // Removing before adding frees the entry, so an agent can be placed again even when the crowd
    // is full.
    if (a->crowdIndex_ >= 0) crowd_->removeAgent(a->crowdIndex_);
    dtCrowdAgentParams params = ParamsOf(a);
    params.queryFilterType = static_cast<unsigned char>(FilterSlot(a));
    a->crowdIndex_ = crowd_->addAgent(nearest, &params);
    a->paramsDirty_ = true;
    if (a->crowdIndex_ < 0) {
        if (!crowdFullLogged_) {
            crowdFullLogged_ = true;
            Debug::LogError("Navigation: the crowd is full (" + std::to_string(kMaxAgents) + " agents); more stay inert");
        }
        return false;
    }
    // A fresh crowd entry has no target, so a destination set earlier, even before the mesh was
    // loaded, is requested now.
    if (a->hasDestination_) RequestTarget(a);
    return true;
}

bool NavWorld::RequestTarget(NavigationAgent* a) {
    if (!crowd_ || a->crowdIndex_ < 0) return false;
    const auto& s = a->settings_;
    const float across = std::max(5.0f, 2.0f * s.radius);
    const float ext[3] = {across, 4.0f, across};
    const float p[3] = {a->destination_.x, a->destination_.y, a->destination_.z};
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter = crowd_->getFilter(static_cast<unsigned char>(FilterSlot(a)));
    // False leaves destination_ as it was, and the next successful Place asks for it again.
    if (dtStatusFailed(query_->findNearestPoly(p, ext, filter, &ref, nearest)) || !ref) return false;
    a->arrived_ = false;
    if (!a->settings_.areaCosts.empty()) return SetWholeWay(a, ref, nearest, *filter);
    return crowd_->requestMoveTarget(a->crowdIndex_, ref, nearest);
}

bool NavWorld::SetWholeWay(NavigationAgent* a, dtPolyRef goalRef, const float* goal, const dtQueryFilter& filter) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
    // Without a corridor there is no polygon to start from, so the crowd's own request takes over,
    // as it does when the search finds nothing.
    if (!ag->corridor.getPathCount()) return crowd_->requestMoveTarget(a->crowdIndex_, goalRef, goal);
    bool partial = false;
    int n = search_.Find(*mesh_, ag->corridor.getFirstPoly(), goalRef, ag->npos, goal, filter, kWholeWayHeuristic, wayPolys_.data(),
                               static_cast<int>(wayPolys_.size()), &partial);
    if (n == 0) return crowd_->requestMoveTarget(a->crowdIndex_, goalRef, goal);
    // An agent's corridor holds fewer polygons than the crowd's (256) ways.
    if (n >= kCorridorPolys) n = kCorridorPolys - 1, partial = true;
    // Where the crowd would put a way it found itself: the goal, or the nearest point of the last
    // polygon of a way that falls short; the crowd finds the rest once the agent comes near its end.
    float end[3];
    dtVcopy(end, goal);
    if (partial) query_->closestPointOnPoly(wayPolys_[static_cast<size_t>(n - 1)], goal, end, nullptr);
    // From here the agent is put into the state the crowd reaches after a finished search of its
    // own. The cached boundary is dropped, no queued path request remains, and the VALID state
    // makes the crowd follow the corridor instead of planning again.
    ag->corridor.setCorridor(end, wayPolys_.data(), n);
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetRef = goalRef;
    dtVcopy(ag->targetPos, goal);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    return true;
}

void NavWorld::ResetTarget(NavigationAgent* a) {
    if (crowd_ && a->crowdIndex_ >= 0) crowd_->resetMoveTarget(a->crowdIndex_);
    a->arrived_ = false;
}

// Needs an agent that is in the crowd. It runs before the crowd's update, so the corners it
// measures are those of the previous update.
void NavWorld::ApplyParams(NavigationAgent* a) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
    dtCrowdAgentParams p = ParamsOf(a);
    p.queryFilterType = static_cast<unsigned char>(FilterSlot(a));
    // Braking: never faster than what stops within the stopping distance at the agent's acceleration.
    float speed = a->settings_.speed;
    a->arrived_ = false;
    if (a->stopped_) speed = 0.0f;
    if (a->hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Stays -1 while the end of the way is not among the corners the crowd looks ahead to; the
        // distance is then unknown and the agent keeps its full speed.
        float left = -1.0f;
        if (ag->ncorners == 0) left = 0.0f;
        else if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) {
            left = 0.0f;
            Vector3 from = V(ag->npos);
            for (int i = 0; i < ag->ncorners; ++i) {
                Vector3 c = V(&ag->cornerVerts[i * 3]);
                left += Flat(from, c);
                from = c;
            }
        }
        if (left >= 0.0f) {
            const float past = left - a->settings_.stoppingDistance;
            // With braking, speed falls towards zero as the agent nears the stopping distance, so
            // it would creep up to it without quite getting there. The last 0.01 therefore counts
            // as arrived.
            if (past <= 0.0f || (a->settings_.stoppingDistance > 0.0f && past < 0.01f)) {
                a->arrived_ = true;
                speed = 0.0f;
                if (a->settings_.stoppingDistance > 0.0f) {
                    // Clears the velocities too, so the agent stops at once instead of drifting on
                    // inside its stopping distance.
                    dtVset(ag->vel, 0, 0, 0);
                    dtVset(ag->dvel, 0, 0, 0);
                    dtVset(ag->nvel, 0, 0, 0);
                }
            } else {
                // From v² = 2·a·d: with acceleration 8 and 1 unit left the limit is 4, with 0.25
                // left it is 2.
                speed = std::min(speed, std::sqrt(2.0f * std::max(a->settings_.acceleration, 0.01f) * past));
            }
        }
    }
    p.maxSpeed = speed;
    if (a->paramsDirty_ || std::memcmp(&p, &ag->params, sizeof p) != 0) crowd_->updateAgentParameters(a->crowdIndex_, &p);
    a->paramsDirty_ = false;
}

void NavWorld::SyncAgent(NavigationAgent* a, double now) {
    const Vector3 p = a->transform()->position();
    if (a->crowdIndex_ < 0) {
        // A failed placement waits a quarter of a second, so agents off the mesh do not search for
        // a polygon each frame.
        if (now >= a->nextPlaceTry_ && !Place(a, p)) a->nextPlaceTry_ = now + 0.25;
        if (a->crowdIndex_ < 0) return;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
    const auto& s = a->settings_;
    // Moved by something else: a body the agent only answers for, or a teleport.
    const bool external = !s.movesObject || !a->wroteObject_ || (p - a->written_).sqrMagnitude() > 1e-6f;
    if (external) {
        const Vector3 np = V(ag->npos);
        const float gap = Flat(p, np);
        const float reach = std::max(1.0f, 2.0f * s.radius);
        // Within a millimetre on the ground and less than the agent's height apart, nothing needs
        // correcting.
        if (ag->state == DT_CROWDAGENT_STATE_WALKING && gap < 1e-3f && std::fabs(p.y - np.y) < s.height) {
            // still where it was
        } else if (ag->state == DT_CROWDAGENT_STATE_WALKING && gap < std::max(3.0f, 4.0f * s.radius)) {
            const float to[3] = {p.x, p.y, p.z};
            const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
            // A short move slides the agent along its corridor, which keeps its target and way;
            // Place would start both afresh. At radius 0.5 this covers gaps below 3, and a result
            // still more than 1 from the body falls back to Place.
            ag->corridor.movePosition(to, query_, filter);
            dtVcopy(ag->npos, ag->corridor.getPos());
            // Slid along a wall short of the body: beside the mesh is fine, across a wall is a jump.
            if (Flat(V(ag->npos), p) > reach && !Place(a, p)) return;
        } else if (!Place(a, p)) {
            a->nextPlaceTry_ = now + 0.25;
            return;
        }
        if (a->crowdIndex_ < 0) return;
    }
    ApplyParams(a);
}

// ---- obstacles ----

void NavWorld::Join(NavigationObstacle* o) {
    if (o->slot_ >= 0) return;
    Obstacle rec;
    rec.owner = o;
    // Slots are indices rather than pointers, so they stay valid when the vector grows.
    if (!freeObstacles_.empty()) {
        o->slot_ = freeObstacles_.back();
        freeObstacles_.pop_back();
        obstacles_[static_cast<size_t>(o->slot_)] = rec;
    } else {
        o->slot_ = static_cast<int>(obstacles_.size());
        obstacles_.push_back(rec);
    }
}

void NavWorld::Leave(NavigationObstacle* o) {
    if (o->slot_ < 0 || static_cast<size_t>(o->slot_) >= obstacles_.size()) return;
    Obstacle& rec = obstacles_[static_cast<size_t>(o->slot_)];
    rec.owner = nullptr;
    // A slot whose cut is still in the cache is not reused yet; UpdateObstacles removes the cut
    // first and then frees the slot.
    if (!rec.ref) freeObstacles_.push_back(o->slot_);
    o->slot_ = -1;
}

bool NavWorld::Carved(const NavigationObstacle* o) const {
    if (!cache_ || o->slot_ < 0) return false;
    const Obstacle& rec = obstacles_[static_cast<size_t>(o->slot_)];
    if (!rec.ref) return false;
    const dtTileCacheObstacle* ob = cache_->getObstacleByRef(rec.ref);
    // True once the touched tiles are rebuilt and the obstacle has not since moved past its
    // threshold from the cut.
    return ob && ob->state == DT_OBSTACLE_PROCESSED && Vector3::Distance(rec.lastPos, rec.carvedPos) <= o->settings_.moveThreshold;
}

bool NavWorld::AddCut(Obstacle& rec, const Vector3& pos, float yaw) {
    const NavigationObstacle* o = rec.owner;
    const Transform* t = o->transform();
    const Vector3 scale = t->lossyScale();
    // The mesh describes where an agent's centre may go, so cuts are widened by the agent radius
    // to keep its body clear.
    const float r = cacheParams_.walkableRadius, h = cacheParams_.walkableHeight;
    dtObstacleRef ref = 0;
    dtStatus st;
    if (o->settings_.shape == NavigationObstacle::Shape::Capsule) {
        const float radius = o->settings_.radius * std::max(std::fabs(scale.x), std::fabs(scale.z)) + r;
        const float height = o->settings_.height * std::fabs(scale.y);
        // Anything lower than an agent's height above the ground blocks it, so the cut reaches down.
        const float base[3] = {pos.x, pos.y - height * 0.5f - h, pos.z};
        // The extra height goes entirely below: centre 1, height 2 and agent height 2 give a base
        // of -2 and a height of 4, so the top stays at 2.
        st = cache_->addObstacle(base, radius, height + h, &ref);
    } else {
        const Vector3 half = Vector3(std::fabs(o->settings_.size.x * scale.x), std::fabs(o->settings_.size.y * scale.y),
                                     std::fabs(o->settings_.size.z * scale.z)) * 0.5f;
        const float top = pos.y + half.y, bottom = pos.y - half.y - h;
        // The centre drops with the lowered bottom: a box 2 high at y 1, with agent height 2,
        // spans -2 to 2, so the centre is 0 and the half height 2.
        const float centre[3] = {pos.x, (top + bottom) * 0.5f, pos.z};
        const float ext[3] = {half.x + r, (top - bottom) * 0.5f, half.z + r};
        // Detour turns the other way round the vertical.
        st = cache_->addBoxObstacle(centre, ext, -yaw * 3.14159265f / 180.0f, &ref);
    }
    // ref stays 0 on failure, so a later batch tries this obstacle again.
    if (dtStatusFailed(st)) return false;
    rec.ref = ref;
    rec.carvedPos = pos;
    rec.carvedYaw = yaw;
    return true;
}

void NavWorld::UpdateObstacles(double now) {
    int ops = 0;
    // Read once, before this call queues anything: a batch starts only when the last one is fully
    // rebuilt, and then fills up to the limit.
    const bool idle = cacheUpToDate_;
    for (size_t i = 0; i < obstacles_.size(); ++i) {
        Obstacle& rec = obstacles_[i];
        if (!rec.owner) {
            if (rec.ref && idle && ops < kOpsPerBatch) {
                cache_->removeObstacle(rec.ref);
                rec.ref = 0;
                ++ops;
                freeObstacles_.push_back(static_cast<int>(i));
            }
            continue;
        }
        const NavigationObstacle* o = rec.owner;
        const Transform* t = o->transform();
        const Vector3 pos = t->TransformPoint(o->settings_.center);
        const float yaw = YawOf(t);
        // Movement is tracked even while the cache is busy, so the time standing still counts from
        // the real last move.
        if (!rec.seen || (pos - rec.lastPos).sqrMagnitude() > 1e-8f || YawGap(yaw, rec.lastYaw) > 0.01f) {
            rec.stillSince = now;
            rec.lastPos = pos;
            rec.lastYaw = yaw;
            rec.seen = true;
        }
        // An obstacle that carves only when stationary loses its cut as soon as it moves and gets
        // a new one after standing still for timeToStationary.
        const bool want = !o->settings_.carveOnlyStationary || now - rec.stillSince >= o->settings_.timeToStationary;
        const bool stale = rec.ref && (Vector3::Distance(pos, rec.carvedPos) > o->settings_.moveThreshold || YawGap(yaw, rec.carvedYaw) > 2.0f);
        if (!idle || ops >= kOpsPerBatch) continue;
        // A moved cut is two requests, remove and add. If the removal uses up the batch, the new
        // cut waits for a later one.
        if (rec.ref && (!want || stale)) {
            cache_->removeObstacle(rec.ref);
            rec.ref = 0;
            ++ops;
        }
        if (want && !rec.ref && ops < kOpsPerBatch && AddCut(rec, pos, yaw)) ++ops;
    }
    if (ops > 0) cacheUpToDate_ = false;
}

// ---- the frame ----

void NavWorld::OnAfterUpdate() {
    const double start = NowMs();
    Step(Time::deltaTime());
    stepMsTotal_ += NowMs() - start;
}

void NavWorld::Step(float dt) {
    lastRebuildMs_ = 0.0;
    if (!mesh_) return;
    const double now = Time::timeAsDouble();
    if (!obstacles_.empty() || !cacheUpToDate_) {
        const double start = NowMs();
        UpdateObstacles(now);
        bool upToDate = cacheUpToDate_;
        while (!upToDate) {
            const double t0 = NowMs();
            cache_->update(dt, mesh_, &upToDate);
            // Estimates the cost of the next tile: a slow one raises it at once, and it then fades
            // by 2% per update, so one spike does not hold back later frames for long.
            slowestTileMs_ = std::max(slowestTileMs_ * 0.98, NowMs() - t0);
            // Tested after an update, so each frame makes some progress whatever the budget. With
            // 0.5 ms spent, a slowest tile of 0.3 and a budget of 0.75, the loop stops, since 0.8
            // would overrun.
            if (NowMs() - start + slowestTileMs_ > rebuildBudgetMs_) break;
        }
        cacheUpToDate_ = upToDate;
        lastRebuildMs_ = NowMs() - start;
    }
    if (agents_.empty()) return;
    // Runs after the rebuilds and before the crowd, so agents are matched against the current
    // tiles and the crowd steers with this frame's speeds and targets.
    for (size_t i = 0; i < agents_.size(); ++i) SyncAgent(agents_[i], now);
    if (dt > 0.0f) crowd_->update(dt, nullptr);
    for (NavigationAgent* a : agents_) {
        if (a->crowdIndex_ < 0 || !a->settings_.movesObject) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        Transform* t = a->transform();
        const Vector3 pos = V(ag->npos);
        t->set_position(pos);
        // Read back instead of keeping pos, so that rounding in the transform is not mistaken by
        // SyncAgent for a move from outside.
        a->written_ = t->position();
        a->wroteObject_ = true;
        // Height is dropped to keep the object upright on slopes. Below a speed of 0.1 the heading
        // is left alone, as the direction of so small a velocity is unreliable.
        const Vector3 vel(ag->vel[0], 0.0f, ag->vel[2]);
        if (a->settings_.turnsObject && vel.sqrMagnitude() > 0.01f && dt > 0.0f)
            t->set_rotation(Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(vel), a->settings_.angularSpeed * dt));
    }
}

}  // namespace platform::nav_detail
