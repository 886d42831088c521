/*
 * Builds small road graphs by hand and checks each step that turns scene nodes into a traffic
 * graph: curing the node links, walking the nodes into road points, dividing long links, then
 * writing the graph as text and decoding it again. Nodes are components in the scene and keep
 * their links by value; road points are shared objects whose links hold the next point by shared
 * pointer. The steps are tested apart, so a test fills the lists that an earlier step would have
 * left behind. The remaining tests cover editing links by picked nodes, giving older links a
 * width, and placing and tidying traffic lights.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "npc/traffic/RoadTools.h"
#include "npc/traffic/TrafficLight.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;
using namespace Game::Traffic;

namespace {

class RoadToolsTest : public testing_support::EngineTest {
protected:
    Node* MakeNode(const std::string& name, Vector3 at, int lines = 1) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        Node* n = go->AddComponent<Node>();
        n->LineCount = lines;
        return n;
    }
    // One way only, and with no check for repeats or for a link to itself, so tests can build the
    // faulty graphs they need.
    static void Link(Node* a, Node* b, float w) { a->NodeLinks.push_back({b, w}); }
    // Counts rather than looks up, so a road linked twice shows as 2.
    static int LinksTo(const Node* a, const Node* b) {
        int n = 0;
        for (const NodeLink& l : a->NodeLinks) n += l.Link.get() == b;
        return n;
    }
};

TEST_F(RoadToolsTest, CuringDropsDeadAndSelfLinksAndMakesEveryRoadTwoWay) {
    Node* a = MakeNode("A", {0, 0, 0});
    Node* b = MakeNode("B", {10, 0, 0});
    Node* c = MakeNode("C", {20, 0, 0});
    Link(a, b, 1.5f);
    Link(a, a, 1.0f);
    a->NodeLinks.push_back({nullptr, 1.0f});
    Link(b, c, 0.7f);
    Link(c, b, 0.7f);
    // Before this call A links to B, to itself and to nothing, and B has no way back to A. B and C
    // already link each other.
    RoadMapPreprocessor::CureNodes({a, b, c});
    EXPECT_EQ(a->NodeLinks.size(), 1u);
    EXPECT_EQ(LinksTo(b, a), 1);
    // The added way back takes the width of the link it answers.
    EXPECT_FLOAT_EQ(b->GetSpaceLineWidthToNode(a), 1.5f);
    EXPECT_EQ(LinksTo(c, b), 1);  // already two-way: no second link
}

TEST_F(RoadToolsTest, NodesBecomeLinkedPointsWithTheirLanesWidthsAndLimits) {
    Node* a = MakeNode("A", {0, 0, 0}, 2);
    Node* b = MakeNode("B", {10, 0, 0}, 3);
    Node* c = MakeNode("C", {20, 0, 5});
    b->SpeedLimit = 40.0f;
    Link(a, b, 1.0f);
    Link(b, a, 1.0f);
    Link(b, c, 2.0f);
    Link(c, b, 2.0f);
    GameObject* go = GameObject::Create("Pre");
    auto* pre = go->AddComponent<RoadMapPreprocessor>();
    // One call walks everything that can be reached: C is linked to B alone, yet three points are
    // made.
    std::shared_ptr<RoadPoint> pa = pre->NodeBypass(a);
    ASSERT_NE(pa, nullptr);
    ASSERT_EQ(pre->points.size(), 3u);
    ASSERT_EQ(pa->RoadLinks.size(), 1u);
    std::shared_ptr<RoadPoint> pb = pa->RoadLinks[0]->Link;
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->LineCount, 3);
    EXPECT_FLOAT_EQ(pb->SpeedLimit, 40.0f);
    EXPECT_EQ(pa->SpeedLimit, FLT_MAX);  // no limit
    // Links keep their node's order, so index 0 leads back to A and index 1 on to C.
    ASSERT_EQ(pb->RoadLinks.size(), 2u);
    EXPECT_EQ(pb->RoadLinks[0]->Link, pa);
    EXPECT_FLOAT_EQ(pb->RoadLinks[1]->SpacerLineWidth, 2.0f);
    // C's way back leads to the very point A leads to, not to a second copy of B.
    EXPECT_EQ(pb->RoadLinks[1]->Link->RoadLinks[0]->Link, pb);
    // Visited nodes give their point again and make none.
    EXPECT_EQ(pre->NodeBypass(b), pb);
    EXPECT_EQ(pre->points.size(), 3u);
}

TEST_F(RoadToolsTest, LongLinksAreDividedIntoAChainLinkedBothWays) {
    GameObject* go = GameObject::Create("Pre");
    auto* pre = go->AddComponent<RoadMapPreprocessor>();
    auto a = std::make_shared<RoadPoint>();
    auto b = std::make_shared<RoadPoint>();
    a->LineCount = 2;
    b->Point = Vector3(120, 0, 0);  // 120 m: two points 40 m apart between them
    auto ab = std::make_shared<RoadLink>();
    ab->Link = b;
    ab->SpacerLineWidth = 1.0f;
    auto ba = std::make_shared<RoadLink>();
    ba->Link = a;
    ba->SpacerLineWidth = 3.0f;
    a->RoadLinks = {ab};
    b->RoadLinks = {ba};
    // The pass adds its new points to this list, so both ends are put in it by hand: 2 + 2 = 4
    // afterwards.
    pre->points = {a, b};
    pre->RoadPointDistanceBypass(a);
    ASSERT_EQ(pre->points.size(), 4u);
    std::shared_ptr<RoadPoint> m1 = a->RoadLinks[0]->Link;
    ASSERT_NE(m1, b);
    // A point made by the division has its way back at index 0 and its way on at index 1.
    std::shared_ptr<RoadPoint> m2 = m1->RoadLinks[1]->Link;
    // 120 m in three equal parts puts the new points at x = 40 and x = 80.
    EXPECT_NEAR(m1->Point.x, 40.0f, 1e-4f);
    EXPECT_NEAR(m2->Point.x, 80.0f, 1e-4f);
    // The lane count comes from A, the end the pass started at and the one given a count here.
    EXPECT_EQ(m1->LineCount, 2);
    EXPECT_EQ(m1->RoadLinks[0]->Link, a);
    EXPECT_EQ(m2->RoadLinks[0]->Link, m1);
    EXPECT_EQ(m2->RoadLinks[1]->Link, b);
    EXPECT_EQ(b->RoadLinks[0]->Link, m2);
    for (const auto& p : {a, m1, m2, b})
        for (const auto& l : p->RoadLinks) EXPECT_FLOAT_EQ(l->SpacerLineWidth, 2.0f);  // the mean of 1 and 3
}

TEST_F(RoadToolsTest, PrebuildWritesTheGraphTextThatTheDecoderReadsBack) {
    GameObject* go = GameObject::Create("Pre");
    auto* pre = go->AddComponent<RoadMapPreprocessor>();
    EXPECT_EQ(pre->PrebuildRoadPoints(nullptr), "");
    auto a = std::make_shared<RoadPoint>();
    auto b = std::make_shared<RoadPoint>();
    b->Point = Vector3(5, 0, 5);
    auto l = std::make_shared<RoadLink>();
    l->Link = b;
    a->RoadLinks = {l};
    pre->Mynodes = {a, b};
    // Empty, yet two points come out of the text: the graph is taken from Mynodes, and this
    // argument need only not be null.
    std::vector<std::shared_ptr<PointGenerator::RoadPoint>> none;
    std::string text = pre->PrebuildRoadPoints(&none);
    EXPECT_NE(text.find("Game.Traffic.RoadPoint[]"), std::string::npos);
    RoadGraph back = pre->Decoder(text);
    ASSERT_EQ(back.size(), 2u);
    // Links come back as references within the decoded graph, so this is the same object and not
    // an equal one.
    EXPECT_EQ(back[0]->RoadLinks[0]->Link, back[1]);
    EXPECT_FLOAT_EQ(back[1]->Point.z, 5.0f);
    // Points own their links and links own the point they lead to, so roads running both ways form
    // cycles that reference counts alone never free.
    ReleaseGraph(back);
}

TEST_F(RoadToolsTest, TheLastMatchingLinkIsFoundAndPickedNodesLink) {
    Node* a = MakeNode("A", {0, 0, 0});
    Node* b = MakeNode("B", {1, 0, 0});
    Link(a, b, 1.0f);
    // A second link to the same node with another width shows which of the two is found.
    Link(a, b, 2.0f);
    NodeLink* found = NodeHelper::FindLink(a->NodeLinks, b);
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->SpacerLineWidth, 2.0f);
    EXPECT_EQ(NodeHelper::FindLink(a->NodeLinks, a), nullptr);

    auto* click = GameObject::Create("Click")->AddComponent<TrafficNodeClick>();
    click->sourceNode = b;
    click->linkedNode = a;
    click->CreateLink();
    EXPECT_EQ(LinksTo(b, a), 1);
    EXPECT_TRUE(log.Contains(LogType::Log, "New link added in: B to: A"));
    EXPECT_FALSE(click->sourceNode);
    // CreateLink cleared the source, so it is picked again. DeleteLink keeps it: the second call
    // below still names B.
    click->sourceNode = b;
    click->DeleteLink();
    EXPECT_TRUE(b->NodeLinks.empty());
    EXPECT_TRUE(log.Contains(LogType::Log, "Last link in: Bwas been deleted."));
    click->DeleteLink();
    EXPECT_TRUE(log.Contains(LogType::Log, "B don't have links."));
}

TEST_F(RoadToolsTest, OlderLinksGainAWidthOfNothing) {
    GameObject* go = GameObject::Create("Traffic");
    auto* traffic = go->AddComponent<TrafficManager>();
    Node* a = MakeNode("A", {0, 0, 0});
    Node* b = MakeNode("B", {1, 0, 0});
    a->transform()->SetParent(go->transform(), true);
    // An entry of Links is a bare node with no width to carry over, hence the 0 below.
    a->Links.push_back(b);
    traffic->ProblemFixer();
    ASSERT_EQ(a->NodeLinks.size(), 1u);
    EXPECT_EQ(a->NodeLinks[0].Link.get(), b);
    EXPECT_FLOAT_EQ(a->NodeLinks[0].SpacerLineWidth, 0.0f);
}

TEST_F(RoadToolsTest, LightPacksLandOnTheirWorkpiecesWithAlternatingPhases) {
    GameObject* prefab = GameObject::CreateTemplate("Pack");
    GameObject* mark = GameObject::CreateTemplate("Spot");
    mark->transform()->SetParent(prefab->transform(), false);
    // The mark has the workpieces' name. A pack is placed so that its mark, not its root, lands on
    // the workpiece: unturned, the root for x = 10 would stand at x = 8.
    mark->transform()->set_localPosition({2, 0, 0});
    prefab->AddComponent<TrafficLight>()->RedFirst = true;
    for (Vector3 at : {Vector3(10, 0, 10), Vector3(50, 0, 10)}) GameObject::Create("Spot")->transform()->set_position(at);
    auto* gen = GameObject::Create("Generator")->AddComponent<TrafficLightsGenerator>();
    gen->WorkpieceName = "Spot";
    gen->ConfigurateWorkpiecePrefab = prefab;
    // With just the name and the prefab set, this way of generating throws, while the next one
    // works.
    EXPECT_THROW(gen->GenerateTrafficLightsPacks(), Exception);
    gen->GenerateTrafficLightsOnWorkpiece();
    GameObject* container = GameObject::Find("Traffic Lights");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->transform()->childCount(), 2);
    std::vector<bool> phases;
    for (Transform* pack : container->transform()->children()) {
        Transform* spot = pack->Find("Spot");
        ASSERT_NE(spot, nullptr);
        EXPECT_NEAR(spot->position().z, 10.0f, 1e-4f);
        // Either place will do, as the order of the packs is not fixed here.
        EXPECT_TRUE(std::fabs(spot->position().x - 10.0f) < 1e-4f || std::fabs(spot->position().x - 50.0f) < 1e-4f);
        phases.push_back(pack->GetComponent<TrafficLight>()->RedFirst);
    }
    EXPECT_NE(phases[0], phases[1]);
    // Running it again replaces the packs.
    gen->GenerateTrafficLightsOnWorkpiece();
    EXPECT_EQ(container->transform()->childCount(), 0);  // the spots are hidden now
    GameObject::DestroyImmediate(prefab);
}

TEST_F(RoadToolsTest, LightEntriesForgetDestroyedObjects) {
    auto* light = GameObject::Create("Light")->AddComponent<TrafficLight>();
    GameObject* lamp = GameObject::Create("Lamp");
    GameObject* gone = GameObject::Create("Gone");
    light->LightAndObjects.push_back({TrafficLightColor::Red, 10, {lamp, gone}});
    GameObject::DestroyImmediate(gone);
    // The generator is handed no light, so it has to find those in the scene itself.
    GameObject::Create("Generator")->AddComponent<TrafficLightsGenerator>()->ClearTrafficLightsLinks();
    ASSERT_EQ(light->LightAndObjects[0].Objects.size(), 1u);
    EXPECT_EQ(light->LightAndObjects[0].Objects[0].get(), lamp);
}

}  // namespace
