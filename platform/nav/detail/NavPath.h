#pragma once
// Internal to platform/nav: the corridor search of the mesh queries. Detour's own search is A* with
// an exact heuristic, which on a street grid opens most of the city for one long diagonal way; this
// one weighs the heuristic a little, so it heads for the goal and opens a fraction of that, at the
// price of a way at most that weight longer than the shortest (in a grid of streets, the same way).
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>

#include <memory>

namespace platform::nav_detail {

class CorridorSearch {
public:
    explicit CorridorSearch(int maxNodes = 65535);
    // Fills `path` with the polygons from `startRef` to `endRef`, or to the polygon nearest the goal
    // when it cannot be reached (`*partial`); the count, 0 on failure.
    int Find(const dtNavMesh& mesh, dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
             const dtQueryFilter& filter, float heuristicWeight, dtPolyRef* path, int maxPath, bool* partial);

private:
    std::unique_ptr<dtNodePool> pool_;
    std::unique_ptr<dtNodeQueue> open_;
};

}  // namespace platform::nav_detail
