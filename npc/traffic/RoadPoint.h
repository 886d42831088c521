#pragma once
// The road and sidewalk graphs' records, as the typed text of "Resources/Traffic/*.json" holds them:
// a point with its outgoing links, its lanes per direction and its speed limit; a link with the
// divider's half-width beside it. Links are directed: a two-way road has a link each way, so the
// graph holds cycles of shared pointers: its owner breaks them with `ReleaseGraph`.
//
// The records depend on the engine layer alone, so the city tool, the benchmarks and the engine's
// own tests share them with the game.
#include <cfloat>
#include <memory>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/math/Vector3.h"

namespace Game::Traffic {

struct RoadPoint;

struct RoadLink {
    std::shared_ptr<RoadPoint> Link;
    // From the segment's centre line to the inner edge of the first lane on this side.
    float SpacerLineWidth = 1.0f;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<RoadLink>);
};

struct RoadPoint {
    platform::Vector3 Point;
    std::vector<std::shared_ptr<RoadLink>> RoadLinks;
    // Lanes per direction, numbered from 1; also the crossing set-back's factor.
    int LineCount = 1;
    // km/h for traffic approaching this point; the largest float means no limit.
    float SpeedLimit = FLT_MAX;

    // The `SpacerLineWidth` of the first link to `toNode`, else 0.
    float GetSpaceLineWidthToNode(const RoadPoint* toNode) const {
        for (const auto& l : RoadLinks)
            if (l && l->Link.get() == toNode) return l->SpacerLineWidth;
        return 0.0f;
    }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<RoadPoint>) {
        // No kind of point derives from it, so a reference read ahead of its point can make it.
        return platform::TypeBuilder<RoadPoint>("Game.Traffic.RoadPoint")
            .Sealed()
            .Field("Point", &RoadPoint::Point)
            .Field("RoadLinks", &RoadPoint::RoadLinks)
            .Field("LineCount", &RoadPoint::LineCount)
            .Field("SpeedLimit", &RoadPoint::SpeedLimit)
            .Info();
    }
};

inline platform::TypeInfo& DescribeType(platform::TypeTag<RoadLink>) {
    return platform::TypeBuilder<RoadLink>("Game.Traffic.RoadLink")
        .Sealed()
        .Field("Link", &RoadLink::Link)
        .Field("SpacerLineWidth", &RoadLink::SpacerLineWidth)
        .Info();
}

using RoadGraph = std::vector<std::shared_ptr<RoadPoint>>;

// Drops every link, so the points no longer hold each other, and empties the list.
inline void ReleaseGraph(RoadGraph& graph) {
    for (auto& p : graph)
        if (p) p->RoadLinks.clear();
    graph.clear();
}

}  // namespace Game::Traffic
