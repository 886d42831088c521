/*
 * Converts linked authoring nodes into a graph of road points, and holds the scene editing helpers
 * around that step. CureNodes comes first because the later passes count on two-way links;
 * NodeBypass then fills `points`, and RoadPointDistanceBypass inserts extra points into long
 * links. `Mynodes` is a separate graph: AssignLinkPoint writes generator positions into it and
 * PrebuildRoadPoints turns it into text, clearing `points` and the working sets on the way. The
 * remaining classes orient and save drawn points, edit or undo node links, and place traffic-light
 * packs under one shared container.
 */
#include "npc/traffic/RoadTools.h"

#include <cmath>

#include "camera/utils/IO.h"
#include "npc/traffic/TrafficLight.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Transform.h"

namespace Game::Traffic {

using platform::GameObject;
using platform::Vector3;

platform::TypeInfo& DescribeType(platform::TypeTag<NodeLink>) {
    return platform::TypeBuilder<NodeLink>("Game.Traffic.NodeLink")
        .Field("Link", &NodeLink::Link)
        .Field("SpacerLineWidth", &NodeLink::SpacerLineWidth)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<PointGenerator::RoadPoint>) {
    using P = PointGenerator::RoadPoint;
    return platform::TypeBuilder<P>("PointGenerator+RoadPoint")
        .Sealed()
        .Field("Point", &P::Point)
        .Field("RoadLinks", &P::RoadLinks)
        .Field("LineCount", &P::LineCount)
        .Field("SpeedLimit", &P::SpeedLimit)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<PointGenerator::RoadLink>) {
    using L = PointGenerator::RoadLink;
    return platform::TypeBuilder<L>("PointGenerator+RoadLink")
        .Sealed()
        .Field("Link", &L::Link)
        .Field("SpacerLineWidth", &L::SpacerLineWidth)
        .Info();
}

// ---- nodes ----

float Node::GetSpaceLineWidthToNode(const Node* node) const {
    for (const NodeLink& l : NodeLinks)
        if (l.Link.get() == node) return l.SpacerLineWidth;
    return 0.0f;
}

// Searches from the back, whereas GetSpaceLineWidthToNode searches from the front, so they differ
// on duplicates: with two links to one node of widths 1 and 3, this returns the entry with 3 and
// the other returns 1. The pointer leads into the vector and goes stale once the list grows or
// shrinks.
NodeLink* NodeHelper::FindLink(std::vector<NodeLink>& linkList, const Node* exampleNode) {
    for (auto it = linkList.rbegin(); it != linkList.rend(); ++it)
        if (it->Link.get() == exampleNode) return &*it;
    return nullptr;
}

// Points and links own each other through shared_ptr, so a two-way connection is a cycle that
// reference counting cannot free. Clearing the links here breaks the cycles that run through this
// point; whoever else holds the point sees it lose its links too.
PointGenerator::~PointGenerator() {
    if (roadpoint) roadpoint->RoadLinks.clear();
}

// ---- graph preparation ----

RoadMapPreprocessor::~RoadMapPreprocessor() {
    // Both graphs can contain shared_ptr cycles, since a two-way road has each point owning the
    // other, so destroying the vectors alone would leave such points alive.
    ReleaseGraph(points);
    ReleaseGraph(Mynodes);
}

void RoadMapPreprocessor::CureNodes(const std::vector<Node*>& nodes) {
    for (Node* node : nodes) {
        if (!node) continue;
        // Runs backwards so that an erase shifts only entries already checked.
        for (int i = static_cast<int>(node->NodeLinks.size()) - 1; i >= 0; --i) {
            Node* to = node->NodeLinks[static_cast<size_t>(i)].Link.get();
            if (!to || to == node) node->NodeLinks.erase(node->NodeLinks.begin() + i);
        }
        for (size_t i = 0; i < node->NodeLinks.size(); ++i) {
            // Copied: adding a link back may grow the target's list, which can be this one's.
            NodeLink l = node->NodeLinks[i];
            // Cannot be null or the node itself, because the loop above has just removed such
            // links from this list.
            Node* to = l.Link.get();
            bool back = false;
            for (const NodeLink& b : to->NodeLinks) back = back || b.Link.get() == node;
            // The return link takes the width of the outgoing one. The target gets it even if it
            // is not in `nodes`, but its own bad links are cleaned only if it is.
            if (!back) to->NodeLinks.push_back({node, l.SpacerLineWidth});
        }
    }
}

// Walks the nodes with an explicit stack, making each point before its links are filled in, so
// links that close a loop find their target in `nodeToPoints`. A null, linkless or already
// converted start makes nothing new: the result is its earlier point, or null. `usedNodes` and
// `nodeToPoints` carry over between calls and must be cleared together.
std::shared_ptr<RoadPoint> RoadMapPreprocessor::NodeBypass(const Node* start) {
    if (!start || usedNodes.count(start) || start->NodeLinks.empty()) {
        auto it = nodeToPoints.find(start);
        return it == nodeToPoints.end() ? nullptr : it->second;
    }
    // Depth first without recursion: a long road of nodes must not exhaust the stack.
    auto make = [&](const Node* n) {
        usedNodes.insert(n);
        auto p = std::make_shared<RoadPoint>();
        p->Point = n->transform()->position();
        p->LineCount = n->LineCount;
        // FLT_MAX stands for "no limit" in the points, where nodes use infinity, for which JSON
        // has no number.
        p->SpeedLimit = std::isinf(n->SpeedLimit) ? FLT_MAX : n->SpeedLimit;
        // One slot per node link, made up front so that slot i always belongs to node link i. A
        // slot whose linked node is null or has no links of its own keeps an empty target.
        for (size_t i = 0; i < n->NodeLinks.size(); ++i) p->RoadLinks.push_back(std::make_shared<RoadLink>());
        points.push_back(p);
        nodeToPoints[n] = p;
        return p;
    };
    struct Frame {
        const Node* node;
        size_t next;
    };
    std::vector<Frame> stack;
    make(start);
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.node->NodeLinks.size()) {
            stack.pop_back();
            continue;
        }
        // Copied out because the push below may reallocate the stack and leave `f` dangling; `f`
        // is used again only on the path that pushes nothing.
        size_t i = f.next;
        const Node* node = f.node;
        const Node* linked = node->NodeLinks[i].Link.get();
        if (linked && !usedNodes.count(linked) && !linked->NodeLinks.empty()) {
            // Convert the linked node first; this slot is filled when its frame is back on top.
            make(linked);
            stack.push_back({linked, 0});
            // `next` is not advanced, so the same slot is tried again later. By then the linked
            // node is in `usedNodes`, which keeps it from being pushed a second time.
            continue;
        }
        std::shared_ptr<RoadLink>& slot = nodeToPoints[node]->RoadLinks[i];
        auto target = nodeToPoints.find(linked);
        if (target != nodeToPoints.end()) slot->Link = target->second;
        // Looked up by target rather than by index, so several links to one node all take the
        // first one's width.
        slot->SpacerLineWidth = node->GetSpaceLineWidthToNode(linked);
        ++f.next;
    }
    return nodeToPoints[start];
}

// Splits both directions of a road in one go, replacing the direct links with a chain of new
// points. `usedRPs` is not cleared here, so a start point visited by an earlier call ends the walk
// at once.
void RoadMapPreprocessor::RoadPointDistanceBypass(const std::shared_ptr<RoadPoint>& first) {
    std::vector<std::shared_ptr<RoadPoint>> todo{first};
    while (!todo.empty()) {
        std::shared_ptr<RoadPoint> point = todo.back();
        todo.pop_back();
        // A point can be queued from several neighbours before its turn comes; the later copies
        // are dropped here.
        if (!point || usedRPs.count(point.get())) continue;
        usedRPs.insert(point.get());
        for (size_t i = 0; i < point->RoadLinks.size(); ++i) {
            std::shared_ptr<RoadPoint> target = point->RoadLinks[i] ? point->RoadLinks[i]->Link : nullptr;
            // A link to a visited point is passed over: on a two-way road it was already handled
            // from the other end, together with its back link.
            if (!target || usedRPs.count(target.get())) continue;
            todo.push_back(target);
            float distance = Vector3::Distance(point->Point, target->Point);
            if (!(distance > TrafficManager::NodesMaxDistance)) continue;
            // With a maximum of 50, a distance of 120 gives n = 2 new points and three parts of
            // 40. Dividing by n + 1 keeps each part below the maximum, and since the distance
            // exceeds the maximum here, n is at least 1.
            int n = static_cast<int>(std::floor(distance / TrafficManager::NodesMaxDistance));
            std::shared_ptr<RoadLink> backLink;
            for (auto& b : target->RoadLinks)
                if (b && b->Link == point) {
                    backLink = b;
                    break;
                }
            // Both directions of the divided road share the mean width: 2 one way and 4 the other
            // give 3.
            float w = (point->RoadLinks[i]->SpacerLineWidth + (backLink ? backLink->SpacerLineWidth : 0.0f)) * 0.5f;
            Vector3 dir = Vector3::Normalize(target->Point - point->Point);
            float step = distance / static_cast<float>(n + 1);
            std::shared_ptr<RoadPoint> prev = point;
            for (int k = 1; k <= n; ++k) {
                auto mid = std::make_shared<RoadPoint>();
                mid->Point = point->Point + dir * (step * static_cast<float>(k));
                mid->LineCount = point->LineCount;
                auto back = std::make_shared<RoadLink>();
                back->Link = prev;
                back->SpacerLineWidth = w;
                // Slot 0 leads back and slot 1 leads on; the code below relies on this order when
                // it extends the chain.
                mid->RoadLinks = {back, std::make_shared<RoadLink>()};
                if (prev == point) {
                    point->RoadLinks[i] = std::make_shared<RoadLink>();
                    point->RoadLinks[i]->Link = mid;
                    point->RoadLinks[i]->SpacerLineWidth = w;
                } else {
                    prev->RoadLinks[1]->Link = mid;
                    prev->RoadLinks[1]->SpacerLineWidth = w;
                }
                // Marked as visited so that the target, when its turn comes, does not follow its
                // back link into the chain and process it again.
                usedRPs.insert(mid.get());
                points.push_back(mid);
                prev = mid;
            }
            // At least one point was inserted, so `prev` is the last of them and has a slot 1.
            prev->RoadLinks[1]->Link = target;
            prev->RoadLinks[1]->SpacerLineWidth = w;
            if (backLink) {
                backLink->Link = prev;
                backLink->SpacerLineWidth = w;
            }
        }
    }
}

// `nodes` only decides whether there is any text; the content comes from `Mynodes`, which must be
// filled beforehand. Take what is needed from `points` before calling, as that graph is released
// here.
std::string RoadMapPreprocessor::PrebuildRoadPoints(const std::vector<std::shared_ptr<PointGenerator::RoadPoint>>* nodes) {
    if (!nodes) return "";
    usedNodes.clear();
    usedRPs.clear();
    nodeToPoints.clear();
    ReleaseGraph(points);
    return platform::json::Serialize(Mynodes);
}

namespace {
// Follows both graphs in step, pairing links by index, and writes only to points that already
// exist in `to`; surplus links on either side are left alone. Starting at depth 1, it reaches
// points two links away, and the cap also ends the walk where two-way links lead back.
void CopyPositions(const PointGenerator::RoadPoint* from, RoadPoint* to, int depth) {
    if (!from || !to) return;
    to->Point = from->Point;
    to->LineCount = 1;
    to->SpeedLimit = 15.0f;
    if (depth >= 3) return;
    size_t n = std::min(from->RoadLinks.size(), to->RoadLinks.size());
    for (size_t j = 0; j < n; ++j)
        if (from->RoadLinks[j] && to->RoadLinks[j])
            CopyPositions(from->RoadLinks[j]->Link.get(), to->RoadLinks[j]->Link.get(), depth + 1);
}
}  // namespace

void RoadMapPreprocessor::AssignLinkPoint() {
    size_t n = std::min(PointGen.size(), Mynodes.size());
    for (size_t i = 0; i < n; ++i)
        if (PointGen[i]) CopyPositions(PointGen[i]->roadpoint.get(), Mynodes[i].get(), 1);
}

RoadGraph RoadMapPreprocessor::Decoder(const std::string& str) const { return platform::json::DeserializeAs<RoadGraph>(str); }

// ---- drawn roads ----

void DrawRoad::RefreshDirection() {
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        if (!Points[i] || !Points[i + 1]) continue;
        platform::Transform* t = Points[i]->transform();
        Vector3 ahead = Points[i + 1]->transform()->position() - t->position();
        // Points closer than 0.0001 units give no usable heading, so the old rotation stays.
        if (ahead.sqrMagnitude() > 1e-8f) t->set_rotation(platform::Quaternion::LookRotation(ahead));
        platform::RaycastHit hit;
        if (platform::Physics::Raycast(t->position(), Vector3::down(), hit))
            t->set_rotation(platform::Quaternion::FromToRotation(t->up(), hit.normal()) * t->rotation());
    }
}

// Every check comes before the write, so empty records or empty text leave an existing file
// untouched.
bool DrawRoad::SaveToFile(const std::vector<std::shared_ptr<RoadPoint>>& records) const {
    if (records.empty() || Path.empty()) return false;
    std::string text = platform::json::Serialize(records);
    if (text.empty()) return false;
    return CameraFramework::IO::WriteTextFile(Path, text);
}

// ---- node picking ----

void TrafficNodeClick::CreateLink() {
    if (sourceNode && linkedNode) {
        newLink.Link = linkedNode;
        sourceNode->NodeLinks.push_back(newLink);
        platform::Debug::Log("New link added in: " + sourceNode->gameObject()->name() + " to: " + linkedNode->gameObject()->name());
    }
    ClearSources();
}

void TrafficNodeClick::ClearSources() {
    sourceNode = nullptr;
    linkedNode = nullptr;
    sourceSet = linkedSet = false;
    newLink = NodeLink{};
}

void TrafficNodeClick::DeleteLink() {
    if (!sourceNode) return;
    const std::string& name = sourceNode->gameObject()->name();
    if (sourceNode->NodeLinks.empty()) {
        platform::Debug::Log(name + " don't have links.");
        return;
    }
    sourceNode->NodeLinks.pop_back();
    platform::Debug::Log("Last link in: " + name + "was been deleted.");
}

TrafficPointClick* TrafficPointClick::Instance() {
    TrafficPointClick* found = platform::FindObjectOfType<TrafficPointClick>();
    if (!found) platform::Debug::Log("TrafficManagerBCKP/TrafficPointClick отсутствует на сцене");
    return found;
}

void TrafficPointClick::CtrlZ() {
    while (!placed.empty() && !placed.back()) placed.pop_back();
    if (placed.empty()) return;
    GameObject::Destroy(placed.back().get());
    placed.pop_back();
    while (!placed.empty() && !placed.back()) placed.pop_back();
    if (placed.empty()) return;
    GameObject* last = placed.back().get();
    platform::Transform* parent = last->transform()->parent();
    Node* node = last->GetComponent<Node>();
    if (parent && parent->gameObject()->name() == "VehicleNodes") currentVehicleNode = node;
    if (parent && parent->gameObject()->name() == "PedestrianNodes") currentPedestrianNode = node;
}

void TrafficPointClick::ClearLastLinks() {
    if (placed.empty() || !placed.back()) return;
    if (Node* node = placed.back()->GetComponent<Node>()) node->NodeLinks.clear();
}

// ---- traffic-light packs ----

void TrafficLightsGenerator::GenerateTrafficLightsPacks() {
    if (!VehicleNodesContainer) throw platform::Exception("Vehicle nodes container not found!");
    InitTrafficLightsContainer();
}

GameObject* TrafficLightsGenerator::InitTrafficLightsContainer() {
    GameObject* container = GameObject::Find("Traffic Lights");
    if (!container) return GameObject::Create("Traffic Lights");
    std::vector<platform::Transform*> children = container->transform()->children();
    for (platform::Transform* c : children) GameObject::DestroyImmediate(c->gameObject());
    return container;
}

void TrafficLightsGenerator::GenerateTrafficLightsOnWorkpiece() {
    GameObject* container = InitTrafficLightsContainer();
    if (!ConfigurateWorkpiecePrefab) return;
    bool redFirst = false;
    for (platform::Transform* t : platform::FindObjectsOfType<platform::Transform>()) {
        GameObject* workpiece = t->gameObject();
        if (workpiece->name() != WorkpieceName || workpiece == ConfigurateWorkpiecePrefab.get()) continue;
        GameObject* pack = platform::Instantiate(ConfigurateWorkpiecePrefab.get(), container->transform());
        if (!pack) continue;
        // Placed so that its own marker of that name lands on the workpiece.
        if (platform::Transform* marker = pack->transform()->Find(WorkpieceName)) {
            platform::Quaternion rot = t->rotation() * platform::Quaternion::Inverse(marker->localRotation());
            pack->transform()->set_rotation(rot);
            pack->transform()->set_position(t->position() - rot * marker->localPosition());
        } else {
            pack->transform()->set_position(t->position());
            pack->transform()->set_rotation(t->rotation());
        }
        for (TrafficLight* light : pack->GetComponentsInChildren<TrafficLight>(true)) light->RedFirst = redFirst;
        redFirst = !redFirst;
        workpiece->SetActive(false);
    }
}

void TrafficLightsGenerator::ClearTrafficLightsLinks() {
    for (TrafficLight* light : platform::FindObjectsOfType<TrafficLight>(true))
        for (LightObjects& entry : light->LightAndObjects)
            std::erase_if(entry.Objects, [](const platform::Ref<GameObject>& o) { return !o; });
}

// ---- descriptors ----

void Node::Describe() {
    platform::TypeBuilder<Node>("Game.Traffic.Node")
        .Base<platform::GameBehaviour>()
        .Field("LineCount", &Node::LineCount)
        .Field("SpeedLimit", &Node::SpeedLimit)
        .Field("DebugSize", &Node::DebugSize)
        .Field("DebugColor", &Node::DebugColor)
        .Field("Links", &Node::Links)
        .Field("NodeLinks", &Node::NodeLinks);
}

void PointGenerator::Describe() {
    platform::TypeBuilder<PointGenerator>("PointGenerator").Base<platform::GameBehaviour>().Field("roadpoint", &PointGenerator::roadpoint);
}

void RoadMapPreprocessor::Describe() {
    platform::TypeBuilder<RoadMapPreprocessor>("RoadMapPreprocessor")
        .Base<platform::GameBehaviour>()
        .Field("PointGen", &RoadMapPreprocessor::PointGen)
        .Field("Mynodes", &RoadMapPreprocessor::Mynodes);
}

void DrawRoad::Describe() {
    platform::TypeBuilder<DrawRoad>("DrawRoad")
        .Base<platform::GameBehaviour>()
        .Field("RoadPoint", &DrawRoad::RoadPointPrefab)
        .Field("Points", &DrawRoad::Points)
        .Field("Path", &DrawRoad::Path);
}

void DrawnRoad::Describe() {
    platform::TypeBuilder<DrawnRoad>("DrawnRoad").Base<platform::GameBehaviour>().Field("m_DrawPoint", &DrawnRoad::m_DrawPoint);
}

void TrafficNodeClick::Describe() {
    platform::TypeBuilder<TrafficNodeClick>("Game.Traffic.TrafficNodeClick")
        .Base<platform::GameBehaviour>()
        .Field("sourceNode", &TrafficNodeClick::sourceNode)
        .Field("linkedNode", &TrafficNodeClick::linkedNode);
}

void TrafficPointClick::Describe() {
    platform::TypeBuilder<TrafficPointClick>("Game.Traffic.TrafficPointClick")
        .Base<platform::GameBehaviour>()
        .Field("Length", &TrafficPointClick::Length)
        .Field("Spacing", &TrafficPointClick::Spacing)
        .Field("Connect", &TrafficPointClick::Connect);
}

void TrafficLightsGenerator::Describe() {
    platform::TypeBuilder<TrafficLightsGenerator>("Game.Traffic.TrafficLightsGenerator")
        .Base<platform::GameBehaviour>()
        .Field("VehicleNodesContainer", &TrafficLightsGenerator::VehicleNodesContainer)
        .Field("FourthTrafficLights", &TrafficLightsGenerator::FourthTrafficLights)
        .Field("TripleTrafficLights", &TrafficLightsGenerator::TripleTrafficLights)
        .Field("WorkpieceName", &TrafficLightsGenerator::WorkpieceName)
        .Field("ConfigurateWorkpiecePrefab", &TrafficLightsGenerator::ConfigurateWorkpiecePrefab);
}

}  // namespace Game::Traffic
