#pragma once
// Internal to platform/nav: the world's navigation state on Detour. One loaded mesh with its tile
// cache (obstacles carve it, a few tiles per frame), one query object for the mesh queries, and one
// crowd that steers every joined agent once per frame, after Update.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/nav/detail/NavData.h"
#include "platform/nav/detail/NavPath.h"
#include "platform/scene/Engine.h"

namespace platform {
class NavigationAgent;
class NavigationObstacle;
}  // namespace platform

namespace platform::nav_detail {

class NavWorld : public EngineSystem {
public:
    static NavWorld& Instance();

    bool Load(const std::string& bytes, const std::string& name, std::string* error);
    void Clear();
    bool HasMesh() const { return mesh_ != nullptr; }
    const std::string& Name() const { return name_; }
    // Counts loads, so a file component only drops the mesh it loaded itself.
    unsigned Generation() const { return generation_; }

    dtNavMesh* Mesh() const { return mesh_; }
    dtNavMeshQuery* Query() const { return query_; }
    CorridorSearch& Search() { return search_; }
    void MakeFilter(int areaMask, dtQueryFilter& out) const;
    // The filter an agent walks with: its areas, at its own costs where it has them.
    void MakeFilter(const NavigationAgent* a, dtQueryFilter& out) const;
    float AreaCost(int area) const;
    void SetAreaCost(int area, float cost);
    // The area number of a polygon (-1 for none).
    int AreaOfPoly(dtPolyRef ref) const;
    float AgentRadius() const { return cacheParams_.walkableRadius; }

    // ---- agents ----
    void Join(NavigationAgent* a);
    void Leave(NavigationAgent* a);
    const dtCrowdAgent* CrowdAgent(const NavigationAgent* a) const;
    // Sends the agent to its destination. An agent with costs of its own gets its whole way at once:
    // the crowd's first quick search heads for the goal over whatever areas lie that way, whatever
    // they cost, and finds the rest of the way from there.
    bool RequestTarget(NavigationAgent* a);
    void ResetTarget(NavigationAgent* a);
    // Puts the agent at the mesh point nearest `position`; false when none is near.
    bool Place(NavigationAgent* a, const Vector3& position);
    size_t AgentCount() const { return agents_.size(); }

    // ---- obstacles ----
    void Join(NavigationObstacle* o);
    void Leave(NavigationObstacle* o);
    bool Carved(const NavigationObstacle* o) const;
    // Milliseconds a frame may spend rebuilding tiles (0.75 unless changed).
    void SetRebuildBudget(double ms) { rebuildBudgetMs_ = ms; }
    // What the last frame spent rebuilding tiles, and whether every cut is done.
    double LastRebuildMs() const { return lastRebuildMs_; }
    bool CacheUpToDate() const { return cacheUpToDate_ && pendingOps_ == 0; }

    // One frame of navigation: obstacles, tile rebuilds, agents and the crowd, over `dt` seconds.
    void Step(float dt);
    // Wall-clock milliseconds the frames' navigation took since start.
    double StepMsTotal() const { return stepMsTotal_; }

    void OnAfterUpdate() override;
    void OnReset() override;
    int Order() const override { return -10; }

private:
    NavWorld();
    struct Obstacle {
        NavigationObstacle* owner = nullptr;  // null once it left; the record stays until its cut is removed
        dtObstacleRef ref = 0;                // the cut in the tile cache
        Vector3 carvedPos;                    // where the cut is
        float carvedYaw = 0.0f;
        Vector3 lastPos;                      // where the obstacle was last frame
        float lastYaw = 0.0f;
        double stillSince = 0.0;
        bool seen = false;
    };
    bool SetWholeWay(NavigationAgent* a, dtPolyRef goalRef, const float* goal, const dtQueryFilter& filter);
    void UpdateObstacles(double now);
    void SyncAgent(NavigationAgent* a, double now);
    void ApplyParams(NavigationAgent* a);
    dtCrowdAgentParams ParamsOf(const NavigationAgent* a) const;
    // The crowd's filter of the agent's areas and costs (one per different pair).
    int FilterSlot(const NavigationAgent* a);
    void RefreshFilters();
    bool AddCut(Obstacle& rec, const Vector3& pos, float yaw);
    void DropAll();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtTileCache* cache_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtTileCacheParams cacheParams_{};
    LayerCompressor compressor_;
    AreaFlags meshProcess_;
    std::unique_ptr<dtTileCacheAlloc> alloc_;
    CorridorSearch search_;
    std::string name_;
    unsigned generation_ = 0;
    float areaCosts_[16];
    struct FilterKey {
        unsigned short flags = 0;
        float ownCosts[16] = {};  // an agent's own costs; 0 takes the world's
        bool operator==(const FilterKey& o) const;
    };
    static FilterKey KeyOf(const NavigationAgent* a);
    FilterKey filterKeys_[DT_CROWD_MAX_QUERY_FILTER_TYPE];
    int filterCount_ = 0;
    bool filterFullLogged_ = false;
    bool crowdFullLogged_ = false;

    std::vector<dtPolyRef> wayPolys_;
    std::vector<NavigationAgent*> agents_;
    std::vector<Obstacle> obstacles_;
    std::vector<int> freeObstacles_;
    int pendingOps_ = 0;
    bool cacheUpToDate_ = true;
    double rebuildBudgetMs_;
    double lastRebuildMs_ = 0.0;
    double stepMsTotal_ = 0.0;
    double slowestTileMs_ = 0.1;
};

}  // namespace platform::nav_detail
