#pragma once
// Developer tools that build the road and sidewalk graphs and the traffic-light packs. Nothing in
// play calls them: designers (and tests) use them to turn authoring nodes into the graph text the
// traffic manager reads, to divide long links, and to place traffic lights on marked spots.
#include <cfloat>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "npc/traffic/RoadPoint.h"
#include "platform/math/Color.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace Game::Traffic {

class Node;
class TrafficManager;

struct NodeLink {
    platform::Ref<Node> Link;
    float SpacerLineWidth = 0.0f;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<NodeLink>);
};

// An authoring point of a graph.
class Node : public platform::GameBehaviour {
public:
    int LineCount = 1;
    float SpeedLimit = std::numeric_limits<float>::infinity();
    float DebugSize = 10.0f;
    platform::Color DebugColor{1.0f, 1.0f, 0.0f, 0.5f};
    // Links of the older form, without widths.
    std::vector<platform::Ref<Node>> Links;
    std::vector<NodeLink> NodeLinks;

    // The width of the first link to `node`, else 0.
    float GetSpaceLineWidthToNode(const Node* node) const;
    static void Describe();
};

class NodeHelper {
public:
    // The last link of the list that leads to `exampleNode`, or none.
    static NodeLink* FindLink(std::vector<NodeLink>& linkList, const Node* exampleNode);
    // Authoring buttons kept for the workflow; they change nothing.
    static void CloneNode() {}
    static void LinkNodes() {}
    static void UnlinkNodes() {}
};

// A point record of its own, shaped and written like the graph's.
class PointGenerator : public platform::GameBehaviour {
public:
    struct RoadLink;
    struct RoadPoint {
        platform::Vector3 Point;
        std::vector<std::shared_ptr<RoadLink>> RoadLinks;
        int LineCount = 1;
        float SpeedLimit = FLT_MAX;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<RoadPoint>);
    };
    struct RoadLink {
        std::shared_ptr<RoadPoint> Link;
        float SpacerLineWidth = 1.0f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<RoadLink>);
    };
    std::shared_ptr<RoadPoint> roadpoint = std::make_shared<RoadPoint>();
    ~PointGenerator() override;
    static void Describe();
};

class RoadMapPreprocessor : public platform::GameBehaviour {
public:
    RoadGraph points;
    std::set<const Node*> usedNodes;
    std::set<const Game::Traffic::RoadPoint*> usedRPs;
    std::map<const Node*, std::shared_ptr<Game::Traffic::RoadPoint>> nodeToPoints;
    std::vector<platform::Ref<PointGenerator>> PointGen;
    RoadGraph Mynodes;

    ~RoadMapPreprocessor() override;

    // Drops links that lead nowhere or back to their own node, and makes every road two-way.
    static void CureNodes(const std::vector<Node*>& nodes);
    // Turns the node graph reached from `node` into points (depth first); filled into `points`.
    std::shared_ptr<Game::Traffic::RoadPoint> NodeBypass(const Node* node);
    // Divides the links from `point` longer than the traffic's longest undivided link.
    void RoadPointDistanceBypass(const std::shared_ptr<Game::Traffic::RoadPoint>& point);
    // The typed text of `Mynodes`; empty for no array. Clears the working sets.
    std::string PrebuildRoadPoints(const std::vector<std::shared_ptr<PointGenerator::RoadPoint>>* nodes);
    // Copies the generators' positions into `Mynodes` (three link levels deep): 1 lane, 15 km/h.
    void AssignLinkPoint();
    RoadGraph Decoder(const std::string& str) const;
    void Rebuild() {}
    static void Describe();
};

// Points placed along a drawn road.
class DrawRoad : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> RoadPointPrefab;
    std::vector<platform::Ref<platform::GameObject>> Points;
    std::string Path;
    // Each point but the last faces the next and tilts to the ground under it.
    void RefreshDirection();
    // The points' graph records, in order, as typed text written to `Path`; false when nothing was written.
    bool SaveToFile(const std::vector<std::shared_ptr<Game::Traffic::RoadPoint>>& pointRecords) const;
    static void Describe();
};

class DrawnRoad : public platform::GameBehaviour {
public:
    platform::Ref<DrawRoad> m_DrawPoint;
    static void Describe();
};

// Links two nodes picked one after the other.
class TrafficNodeClick : public platform::GameBehaviour {
public:
    platform::Ref<Node> sourceNode;
    platform::Ref<Node> linkedNode;
    bool sourceSet = false;
    bool linkedSet = false;
    NodeLink newLink;
    void CreateLink();
    void ClearSources();
    void DeleteLink();
    static void Describe();
};

// Places nodes where the designer clicks; remembers them for undo.
class TrafficPointClick : public platform::GameBehaviour {
public:
    static inline float NetLength = 5.0f;
    static inline float NetSpacing = 10.0f;
    static inline bool NetConnect = true;
    float Length = 5.0f;
    float Spacing = 5.0f;
    bool Connect = true;
    std::vector<platform::Ref<platform::GameObject>> placed;
    platform::Ref<Node> currentVehicleNode;
    platform::Ref<Node> currentPedestrianNode;

    static TrafficPointClick* Instance();
    void CtrlZ();
    void ClearLastLinks();
    static void Describe();
};

class TrafficLightsGenerator : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> VehicleNodesContainer;
    platform::Ref<platform::GameObject> FourthTrafficLights;
    platform::Ref<platform::GameObject> TripleTrafficLights;
    std::string WorkpieceName;
    platform::Ref<platform::GameObject> ConfigurateWorkpiecePrefab;

    // Throws "Vehicle nodes container not found!" without the container.
    void GenerateTrafficLightsPacks();
    platform::GameObject* InitTrafficLightsContainer();
    void GenerateTrafficLightsOnWorkpiece();
    void ClearTrafficLightsLinks();
    static void Describe();
};

}  // namespace Game::Traffic
