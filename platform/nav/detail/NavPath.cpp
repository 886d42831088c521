/*
 * Finds the corridor of polygons between two points by an A* search along the mesh's links, guided
 * by the weighted straight distance to the end. Nodes live in pool_ and open_ hands them out by
 * lowest total; both are cleared for each new search, so one CorridorSearch cannot run two at
 * once. The corridor is then rebuilt by following parents back from the last best node, with
 * partial set when it does not arrive at the end polygon.
 */
#include "platform/nav/detail/NavPath.h"

#include <DetourCommon.h>

#include <cfloat>

namespace platform::nav_detail {

namespace {

// The middle of the stretch of edge a link crosses (a link across a tile border may cover part of it).
void PortalMiddle(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* mid) {
    // bmin and bmax are fractions of the edge in 255ths: 51 and 153 give 0.2 and 0.6, so the
    // middle lies 0.4 along it. Links inside a tile have side 0xff and use the whole edge.
    const float* va = &tile->verts[poly->verts[link.edge] * 3];
    const float* vb = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
    float tmin = 0.0f, tmax = 1.0f;
    if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
        tmin = link.bmin / 255.0f;
        tmax = link.bmax / 255.0f;
    }
    float left[3], right[3];
    dtVlerp(left, va, vb, tmin);
    dtVlerp(right, va, vb, tmax);
    dtVlerp(mid, left, right, 0.5f);
}

// The filter's default rules (the library keeps its own copies inline, out of reach).
bool Passes(const dtQueryFilter& f, const dtPoly* poly) {
    // A polygon without flags never passes, whatever the mask.
    return (poly->flags & f.getIncludeFlags()) != 0 && (poly->flags & f.getExcludeFlags()) == 0;
}
float Cost(const dtQueryFilter& f, const float* pa, const float* pb, const dtPoly* poly) {
    // Ten units through an area of cost 2 count as 20.
    return dtVdist(pa, pb) * f.getAreaCost(poly->getArea());
}

}  // namespace

// Detour's node pool needs a power of two for its hash size: 2048 nodes give 512 buckets.
CorridorSearch::CorridorSearch(int maxNodes)
    : pool_(std::make_unique<dtNodePool>(maxNodes, static_cast<int>(dtNextPow2(static_cast<unsigned>(maxNodes / 4))))),
      open_(std::make_unique<dtNodeQueue>(maxNodes)) {}

int CorridorSearch::Find(const dtNavMesh& mesh, dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                         const dtQueryFilter& filter, float weight, dtPolyRef* path, int maxPath, bool* partial) {
    *partial = false;
    // Both refs are checked here because the search looks polygons up with the unchecked call.
    if (!startRef || !endRef || maxPath <= 0 || !mesh.isValidPolyRef(startRef) || !mesh.isValidPolyRef(endRef)) return 0;
    if (startRef == endRef) {
        path[0] = startRef;
        return 1;
    }
    pool_->clear();
    open_->clear();
    dtNode* start = pool_->getNode(startRef);
    dtVcopy(start->pos, startPos);
    // Parent indices count from 1, so 0 marks the start of the chain.
    start->pidx = 0;
    start->cost = 0.0f;
    start->total = dtVdist(startPos, endPos) * weight;
    start->id = startRef;
    start->flags = DT_NODE_OPEN;
    open_->push(start);
    dtNode* lastBest = start;
    float lastBestDist = dtVdist(startPos, endPos);
    while (!open_->empty()) {
        dtNode* best = open_->pop();
        best->flags &= ~DT_NODE_OPEN;
        best->flags |= DT_NODE_CLOSED;
        if (best->id == endRef) {
            lastBest = best;
            break;
        }
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        mesh.getTileAndPolyByRefUnsafe(best->id, &bestTile, &bestPoly);
        const dtPolyRef parentRef = best->pidx ? pool_->getNodeAtIdx(best->pidx)->id : 0;
        for (unsigned int i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next) {
            const dtLink& link = bestTile->links[i];
            const dtPolyRef ref = link.ref;
            // Going straight back to the parent can never be shorter.
            if (!ref || ref == parentRef) continue;
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
            if (!Passes(filter, poly)) continue;
            dtNode* node = pool_->getNode(ref);
            if (!node) continue;  // out of nodes: the best way so far stands
            // A fresh node has no flags. Its position is set once, at the edge it was first
            // reached through, and stays there if a cheaper parent turns up.
            if (node->flags == 0) PortalMiddle(bestTile, bestPoly, link, node->pos);
            float cost, heuristic;
            if (ref == endRef) {
                // Entering the end polygon also pays for the last leg from its edge to endPos, so
                // nothing is left to estimate.
                cost = best->cost + Cost(filter, best->pos, node->pos, bestPoly) + Cost(filter, node->pos, endPos, poly);
                heuristic = 0.0f;
            } else {
                cost = best->cost + Cost(filter, best->pos, node->pos, bestPoly);
                heuristic = dtVdist(node->pos, endPos) * weight;
            }
            const float total = cost + heuristic;
            if ((node->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) && total >= node->total) continue;
            node->pidx = pool_->getNodeIdx(best);
            node->id = ref;
            // A closed node reached more cheaply is opened again, since a weighted estimate may
            // have closed it too early.
            node->flags &= ~DT_NODE_CLOSED;
            node->cost = cost;
            node->total = total;
            if (node->flags & DT_NODE_OPEN) {
                open_->modify(node);
            } else {
                node->flags |= DT_NODE_OPEN;
                open_->push(node);
            }
            const float dist = weight > 0.0f ? heuristic / weight : 0.0f;
            if (dist < lastBestDist) {
                lastBestDist = dist;
                lastBest = node;
            }
        }
    }
    *partial = lastBest->id != endRef;
    // Back from the end, then turned round.
    int n = 0;
    for (dtNode* node = lastBest; node; node = node->pidx ? pool_->getNodeAtIdx(node->pidx) : nullptr) ++n;
    // Too long a corridor loses its far end: with 5 nodes and maxPath 3, skip is 2, i runs from 4
    // down, and only 2, 1 and 0 are written.
    int skip = n > maxPath ? n - maxPath : 0;
    if (skip) *partial = true;
    int count = n - skip;
    int i = n - 1;
    for (dtNode* node = lastBest; node; node = node->pidx ? pool_->getNodeAtIdx(node->pidx) : nullptr, --i)
        if (i < count) path[i] = node->id;
    return count;
}

}  // namespace platform::nav_detail
