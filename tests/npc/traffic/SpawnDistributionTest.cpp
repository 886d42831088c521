/*
 * Checks how the traffic chooses what to spawn: weighted lists of templates are normalised,
 * merged, blended by distance and drawn from at random, and police lists are picked by stars. A
 * second fixture builds on the first with a grid of sidewalk points and marker objects, and checks
 * which mix each sector is given. Distributions refer to templates by plain pointer, so the
 * fixture keeps every template it makes and destroys them after the test. In the grid tests the
 * sidewalk points and the markers have to be in place before InitDistribution is called.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "npc/BaseNPC.h"
#include "npc/traffic/PrefabDistribution.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using namespace platform;
using namespace Game::Traffic;

namespace {

class SpawnDistributionTest : public testing_support::EngineTest {
protected:
    // Without the BaseNPC component a template does not pass as a pedestrian, which one test below
    // relies on.
    GameObject* Template(const std::string& name, bool npc = true) {
        GameObject* t = GameObject::CreateTemplate(name);
        if (npc) t->AddComponent<BaseNPC>();
        templates.push_back(t);
        return t;
    }
    void TearDown() override {
        // Done while the engine of the test is still up, so before the base class tears it down.
        for (GameObject* t : templates) GameObject::DestroyImmediate(t);
        EngineTest::TearDown();
    }
    // The numbers go in as given; they need not add up to 100 until something normalises them.
    static PrefabDistribution Mix(std::vector<std::pair<GameObject*, float>> chances) {
        PrefabDistribution d;
        for (auto& [t, p] : chances) d.Chances.push_back({t, p});
        return d;
    }
    // Keyed by name, so comparisons do not depend on the order of the entries. Templates in one
    // mix need different names, or the later share replaces the earlier.
    static std::map<std::string, float> Shares(const PrefabDistribution& d) {
        std::map<std::string, float> out;
        for (const Chance& c : d.Chances) out[c.Prefab->name()] = c.Percent;
        return out;
    }
    std::vector<GameObject*> templates;
};

TEST_F(SpawnDistributionTest, NormalisingGivesPercentagesWithTwoDecimals) {
    GameObject *a = Template("A"), *b = Template("B"), *c = Template("C");
    struct Case {
        std::vector<float> weights;
        std::vector<float> percents;
    } cases[] = {
        {{1, 1, 1}, {33.33f, 33.33f, 33.33f}},
        {{1, 3, 0}, {25, 75, 0}},
        {{2, 0, 0}, {100, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},  // nothing to share: left as it is, no NaN
    };
    for (const Case& k : cases) {
        PrefabDistribution d = Mix({{a, k.weights[0]}, {b, k.weights[1]}, {c, k.weights[2]}});
        // Each weight is divided by the sum: 1 and 3 give 25 and 75. Rounding can leave the total
        // just short of 100, as three equal weights give 99.99.
        d.Normalize();
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.Chances[i].Percent, k.percents[i]) << i;
    }
}

TEST_F(SpawnDistributionTest, MergingAddsTheSameTemplatesWeights) {
    GameObject *a = Template("A"), *b = Template("B");
    PrefabDistribution half = Mix({{a, 50}, {b, 50}}), all = Mix({{a, 100}});
    // A has 50 + 100 = 150 of the 200 in both lists, B has 50, hence 75% and 25%.
    PrefabDistribution merged = PrefabDistribution::AverageDistribution({&half, &all});
    EXPECT_EQ(Shares(merged), (std::map<std::string, float>{{"A", 75.0f}, {"B", 25.0f}}));
    EXPECT_EQ(merged.GetStatusForLog(), "75% - A\n25% - B\n");
}

TEST_F(SpawnDistributionTest, TheDistanceBlendWeighsNearMarkersMoreAndDropsTinyShares) {
    GameObject *a = Template("A"), *b = Template("B"), *c = Template("C");
    PrefabDistribution onlyA = Mix({{a, 1}}), onlyB = Mix({{b, 1}}), mostlyC = Mix({{c, 999}, {a, 1}});
    PrefabDistribution blend = PrefabDistribution::AverageDistanceDistribution({{&onlyA, 1.0f}, {&onlyB, 3.0f}, {&mostlyC, 3.0f}});
    auto s = Shares(blend);
    // Inverse distances 1, 1/3, 1/3: A gets 60%, B and C 20% each; A's 0.1% of the third list is dropped.
    EXPECT_NEAR(s["A"], 60.0f, 0.05f);
    // The inverse distances add up to 5/3, and 1/3 of that is 20%. The tolerance leaves room for
    // rounding and for the small share that was dropped.
    EXPECT_NEAR(s["B"], 20.0f, 0.05f);
    EXPECT_NEAR(s["C"], 20.0f, 0.05f);
    // A marker at no distance does not make the blend infinite.
    PrefabDistribution zero = PrefabDistribution::AverageDistanceDistribution({{&onlyA, 0.0f}, {&onlyB, 2.0f}});
    // Dividing by a distance of 0 would give infinity, and normalising that would give NaN; this
    // refuses both.
    for (const Chance& ch : zero.Chances) EXPECT_TRUE(std::isfinite(ch.Percent));
}

TEST_F(SpawnDistributionTest, RandomPicksFollowTheWeightsAndEmptyListsGiveNothing) {
    GameObject *a = Template("A"), *b = Template("B");
    PrefabDistribution d = Mix({{a, 90}, {b, 10}});
    int as = 0;
    for (int i = 0; i < 4000; ++i) as += d.GetRandomPrefab() == a;
    // Over 4000 draws the share strays by about 0.005 as a rule, so 0.03 makes a chance failure
    // very unlikely.
    EXPECT_NEAR(as / 4000.0, 0.9, 0.03);
    EXPECT_EQ(PrefabDistribution().GetRandomPrefab(), nullptr);
    EXPECT_EQ(CarList().GetRandomVehicle(), nullptr);
}

TEST_F(SpawnDistributionTest, PoliceListsByStarClampToTheListsThereAre) {
    CopsSpawnLists lists;
    // With no lists at all there is nothing to clamp to, so the result is null.
    EXPECT_EQ(lists.GetListByStar(1), nullptr);
    lists.m_Details.resize(3);
    struct Case {
        int stars;
        int index;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {7, 2}, {-4, 0}};
    // Stars count from 1 and lists from 0: 3 stars give index 2, 7 would give 6 and is held at 2,
    // and -4 is held at 0. Addresses are compared, so the list itself must come back and not a
    // copy.
    for (const Case& c : cases) EXPECT_EQ(lists.GetListByStar(c.stars), &lists.m_Details[static_cast<size_t>(c.index)]) << c.stars;
}

// A 10 x 10 grid of 100 m sectors around the origin, a sidewalk point in every sector, and markers.
class PedestrianMixTest : public SpawnDistributionTest {
protected:
    void SetUp() override {
        SpawnDistributionTest::SetUp();
        GameObject::Create("SectorManager")->AddComponent<SectorManager>();
        GameObject::Create("Pools")->AddComponent<PoolManager>();
        markers = GameObject::Create("Markers");
        GameObject* go = GameObject::Create("Traffic");
        // Switched off before the manager is added, so it does not run by itself and the tests
        // call its steps directly.
        go->SetActive(false);
        traffic = go->AddComponent<TrafficManager>();
        traffic->CiviliansWeightPoints = markers;
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) {
                auto p = std::make_shared<RoadPoint>();
                // From -450 to 450 in steps of 100, which puts each point in the middle of its
                // sector, clear of the borders.
                p->Point = Vector3(-450.0f + 100.0f * x, 0, -450.0f + 100.0f * z);
                walks.push_back(p);
            }
        traffic->AddPoints(walks, traffic->sectorToSidewalkPoints, traffic->listPointsSidewalk);
    }
    void TearDown() override {
        ReleaseGraph(walks);
        SpawnDistributionTest::TearDown();
    }
    // Markers become children in the order they are made, so GetChild(0) is the first one.
    void Marker(Vector3 at, PrefabDistribution d) {
        GameObject* m = GameObject::Create("Marker");
        m->transform()->SetParent(markers->transform(), false);
        m->transform()->set_position(at);
        m->AddComponent<CivilianWeightObject>()->Distribution = std::move(d);
    }
    int Sector(Vector3 at) { return SectorManager::Instance()->GetSector(at); }
    // Null means that the sector has no mix.
    const PrefabDistribution* MixAt(Vector3 at) {
        auto it = traffic->sectorToPedestrianDestribution.find(Sector(at));
        return it == traffic->sectorToPedestrianDestribution.end() ? nullptr : it->second.get();
    }
    GameObject* markers = nullptr;
    TrafficManager* traffic = nullptr;
    RoadGraph walks;
};

TEST_F(PedestrianMixTest, SectorsNextToMarkersTakeTheirMixAndTheRestABlendOfTheNearest) {
    GameObject *a = Template("A"), *b = Template("B"), *c = Template("C");
    // Counting sectors from 0, the markers stand in (0, 0), (2, 0) and (9, 9). So (1, 0) touches
    // the first two, (0, 1) touches the first alone, and (7, 7), used last, touches none.
    Marker({-450, 0, -450}, Mix({{a, 100}}));
    Marker({-250, 0, -450}, Mix({{b, 100}}));
    Marker({450, 0, 450}, Mix({{c, 100}}));
    traffic->InitDistribution();
    // Every sector with sidewalks has a mix.
    EXPECT_EQ(traffic->sectorToPedestrianDestribution.size(), 100u);
    // Next to the first marker only: its own mix, shared with it.
    EXPECT_EQ(MixAt({-450, 0, -350}), &markers->transform()->GetChild(0)->gameObject()->GetComponent<CivilianWeightObject>()->Distribution);
    // Between the first two markers (next to both): the merge of both.
    EXPECT_EQ(Shares(*MixAt({-350, 0, -450})), (std::map<std::string, float>{{"A", 50.0f}, {"B", 50.0f}}));
    // Far from all: every marker's template, the nearest weighing most.
    auto far = Shares(*MixAt({250, 0, 250}));
    EXPECT_EQ(far.size(), 3u);
    // The point is about 283 m from C's marker and 990 m from A's, so by inverse distance C weighs
    // about 3.5 times as much.
    EXPECT_GT(far["C"], far["A"]);
}

TEST_F(PedestrianMixTest, ATemplateThatIsNoPedestrianIsReported) {
    GameObject* box = Template("Box", false);
    Marker({0, 0, 0}, Mix({{box, 1}}));
    traffic->InitDistribution();
    // The message names both the marker and the template, so the wrong entry can be found in the
    // scene.
    EXPECT_TRUE(log.Contains(LogType::Error, "Weight object 'Marker' contains not suitable prefab = Box"));
}

TEST_F(PedestrianMixTest, WithoutMarkersNoSectorHasAMix) {
    // The parent object for markers is there but has no children. All 100 sectors have sidewalks,
    // and still none is given an empty mix.
    traffic->InitDistribution();
    EXPECT_TRUE(traffic->sectorToPedestrianDestribution.empty());
}

}  // namespace
