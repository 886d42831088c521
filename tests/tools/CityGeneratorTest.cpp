/*
 * Generates a city in memory from a seed and checks the texts that come out, before any of them is
 * used as game data. The generator returns its output as pairs of path and text together with a
 * list of problems. The graph tests parse or deserialise the road and sidewalk texts, while the
 * scene tests read the gameplay scene back into objects and walk down from its roots. Those
 * objects are read as templates, so nothing wakes and the tests see the data as written. Each test
 * generates its own city and shares only the engine set up by the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "camera/CameraManager.h"
#include "camera/CameraRig.h"
#include "foundation/CloudSpawner.h"
#include "foundation/DayNightManager.h"
#include "foundation/DontGoTrowBuilding.h"
#include "foundation/PseudoDynamicObject.h"
#include "frontend/UIGame.h"
#include "npc/traffic/RoadPoint.h"
#include "npc/traffic/TrafficLight.h"
#include "platform/core/Serializer.h"
#include "player/PlayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/JsonParser.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "tools/citygen/CityGenerator.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Binary mode keeps the line endings as they are in the file. A file that cannot be opened gives
// an empty string, not an error, so a wrong path shows up later in what uses the text.
std::string ReadData(const std::string& relative) {
    std::ifstream in(Application::dataPath() + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Turns the list of pairs into a map for lookup by path. The map is built anew on each call and
// returned by value, so a reference from at() lasts only to the end of that expression. at()
// throws when the generator wrote no such file, which fails the test.
std::map<std::string, std::string> Files(const citygen::CityOutput& out) {
    return std::map<std::string, std::string>(out.files.begin(), out.files.end());
}

class CityGeneratorTest : public EngineTest {
protected:
    // Leaves the options at their defaults except for the seed and the base scene's text, which
    // the caller must supply because the generator takes it as a string. Problems are not checked
    // here; they stay in the result for the test to look at.
    citygen::CityOutput Generate(uint32_t seed) {
        citygen::CityOptions o;
        o.seed = seed;
        o.baseSceneText = ReadData(o.baseSceneName);
        return citygen::GenerateCity(o);
    }
};

TEST_F(CityGeneratorTest, TheSameSeedGivesTheSameCityAndAnotherSeedAnotherOne) {
    auto first = Generate(1);
    // The message after << is evaluated only when the assertion fails, so front() is not reached
    // on an empty list. The scene tests below use the same pattern.
    ASSERT_TRUE(first.problems.empty()) << first.problems.front().Text();
    // The second run happens in the same process, so state carried over from the first run would
    // show as a difference in some file.
    auto again = Generate(1);
    EXPECT_TRUE(Files(first) == Files(again));
    EXPECT_EQ(engine().ObjectCount(), 0u);  // it leaves nothing behind
    auto other = Generate(2);
    // The seed changes the scene but not the road graph: seeds 1 and 2 must give different scenes
    // over the very same roads.
    EXPECT_NE(Files(first).at("Scenes/GamePlay.json"), Files(other).at("Scenes/GamePlay.json"));
    EXPECT_EQ(Files(first).at("Resources/Traffic/VehicleGraph.json"), Files(other).at("Resources/Traffic/VehicleGraph.json"));
}

// The graphs are the typed text of a point array: every point written once with "$id", every other
// mention a "$ref" to one of them, links leading both ways along streets.
TEST_F(CityGeneratorTest, TheRoadAndSidewalkGraphsAreLinkedPointArraysInTypedText) {
    auto out = Generate(1);
    for (const char* file : {"Resources/Traffic/VehicleGraph.json", "Resources/Traffic/PedestrianGraph.json"}) {
        SCOPED_TRACE(file);
        json::Document doc = json::Parse(Files(out).at(file));
        ASSERT_NE(doc.Root().Find("$type"), nullptr);
        EXPECT_EQ(doc.Root().Find("$type")->AsString(), "Game.Traffic.RoadPoint[]");
        const json::Value* content = doc.Root().Find("$content");
        ASSERT_NE(content, nullptr);
        std::set<std::string> ids, refs;
        int links = 0, points = 0;
        // Goes down through the whole tree and recognises objects by their fields:
        // "SpacerLineWidth" marks a link and "Point" a point written in full. A bare "$ref" has
        // neither field, so it adds to refs without being counted as a second point. It is a
        // std::function because a plain lambda cannot call itself by name.
        std::function<void(const json::Value&)> walk = [&](const json::Value& v) {
            if (v.IsObject()) {
                if (auto* id = v.Find("$id")) ids.insert(std::string(id->AsString()));
                if (auto* ref = v.Find("$ref")) refs.insert(std::string(ref->AsString()));
                if (v.Find("SpacerLineWidth")) ++links;
                if (v.Find("Point")) {
                    ++points;
                    EXPECT_NE(v.Find("RoadLinks"), nullptr);
                    EXPECT_GE(v.Find("LineCount")->AsInt(), 1);
                }
                for (auto& m : v.Members()) walk(m.value);
            } else {
                // Anything that is not an object lands here, numbers and strings included; for
                // those the walk relies on Items() having nothing to give.
                for (auto& e : v.Items()) walk(e);
            }
        };
        walk(*content);
        EXPECT_GT(content->Size(), 100u);
        // Every point is written in full once and is the target of some link, so carries an id.
        EXPECT_EQ(ids.size(), content->Size());
        // Points are counted wherever they are nested, while Size() counts the array's entries
        // whether written in full or as a reference. The two agree only if no point is missing and
        // none is written twice.
        EXPECT_EQ(static_cast<size_t>(points), content->Size());
        for (const std::string& r : refs) EXPECT_TRUE(ids.count(r)) << r;
        // At least one link per point on average; the next test looks at the links of the single
        // points.
        EXPECT_GE(links, static_cast<int>(content->Size()));
    }
}

// Streets meet: one shared point at every crossing, T-junctions where the streets reach the quay
// road, and every point reaches every other one.
TEST_F(CityGeneratorTest, TheRoadGraphJoinsItsStreetsAtCrossingsAndHangsTogether) {
    auto out = Generate(1);
    auto graph = json::DeserializeAs<Game::Traffic::RoadGraph>(Files(out).at("Resources/Traffic/VehicleGraph.json"));
    ASSERT_GT(graph.size(), 100u);
    std::map<size_t, int> byLinks;
    // Counts how many points have a given number of links. Reading a number that did not occur
    // gives 0, which is what the check for points without links relies on.
    for (const auto& p : graph) ++byLinks[p->RoadLinks.size()];
    // A crossing of two streets has four links, and nine streets each way make 9 * 9 = 81 of them.
    // Of the nine southern ends, the two outermost are not T-junctions, which leaves 9 - 2 = 7
    // points with three links.
    EXPECT_EQ(byLinks[4], 81);  // nine streets each way
    EXPECT_EQ(byLinks[3], 7);   // the inner streets' southern ends on the quay road
    EXPECT_EQ(byLinks[0], 0);
    std::set<const Game::Traffic::RoadPoint*> seen{graph.front().get()};
    std::vector<const Game::Traffic::RoadPoint*> todo{graph.front().get()};
    // Walks the graph from its first point with a list instead of recursion. insert() reports true
    // only the first time a point is met, so each point is queued once and the loop ends although
    // the streets form rings. Where links lead both ways, reaching all points from one means that
    // each can reach the others.
    while (!todo.empty()) {
        const Game::Traffic::RoadPoint* p = todo.back();
        todo.pop_back();
        for (const auto& l : p->RoadLinks)
            if (seen.insert(l->Link.get()).second) todo.push_back(l->Link.get());
    }
    EXPECT_EQ(seen.size(), graph.size());
    // No link is longer than the longest the traffic code expects undivided.
    for (const auto& p : graph)
        for (const auto& l : p->RoadLinks) EXPECT_LE(Vector3::Distance(p->Point, l->Link->Point), 50.0f + 1e-3f);
    // Has to come last, since the checks above follow bare pointers into the points that are
    // released here.
    Game::Traffic::ReleaseGraph(graph);
}

TEST_F(CityGeneratorTest, TheCityHasTheServicePointsAndLayersTheGameNeeds) {
    auto out = Generate(1);
    std::vector<SceneProblem> problems;
    // Comes before the read so that the layer names are known when the scene's objects get their
    // layers and when NameToLayer is asked below.
    SceneFile::LoadTagsAndLayers(&problems);
    // The last argument reads the objects as templates: they stand in a full hierarchy with their
    // components and links, but nothing wakes or runs.
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    std::map<std::string, int> names;
    std::map<int, int> layers;
    // Visits an object and then its children, so names and layers are counted at any depth. A
    // required name that does not occur reads as 0 below and fails its check.
    std::function<void(GameObject*)> count = [&](GameObject* go) {
        ++names[go->name()];
        ++layers[go->layer()];
        for (Transform* c : go->transform()->children()) count(c->gameObject());
    };
    for (GameObject* go : load.roots) count(go);
    for (const char* required : {"HospitalRessurectPoint", "PoliceRessurectPoint", "Port 1", "Port 3", "MetroStation 1", "MissionStart 1",
                                 "Water", "GameCamera", "Player", "Managers", "TrafficLight", "PickupRespawner", "CollectionRespawner"})
        EXPECT_GT(names[required], 0) << required;
    EXPECT_EQ(names["TrafficLight"], 9 * 9 * 4);  // four at every crossing
    EXPECT_GE(names["Building"], 300);
    for (const char* layer : {"SimpleStaticObject", "ComplexStaticObject", "Terrain", "Water"})
        EXPECT_GT(layers[LayerNames::NameToLayer(layer)], 0) << layer;
}

// What a traffic light switches on and off is drawn on its own: a switched lamp merged into the
// street would have its part of the city merged and uploaded again every few seconds.
TEST_F(CityGeneratorTest, TheTrafficLightsSwitchOnlyObjectsOutsideTheMergedStreet) {
    auto out = Generate(1);
    std::vector<SceneProblem> problems;
    SceneFile::LoadTagsAndLayers(&problems);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    int lights = 0, drawn = 0, merged = 0;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        if (auto* light = go->GetComponent<Game::Traffic::TrafficLight>()) {
            ++lights;
            for (const auto& signal : light->LightAndObjects)
                for (const auto& o : signal.Objects) {
                    // A signal may list empty entries or objects without a renderer of their own;
                    // neither is a drawn lamp, so they are left out of both counts.
                    if (!o || !o->GetComponent<MeshRenderer>()) continue;
                    ++drawn;
                    // The static flag is what this test takes as the sign that an object is merged
                    // into the street.
                    if (o->isStatic) ++merged;
                }
        }
        for (Transform* c : go->transform()->children()) visit(c->gameObject());
    };
    for (GameObject* go : load.roots) visit(go);
    EXPECT_EQ(lights, 9 * 9 * 4);
    // With 9 * 9 * 4 = 324 lights this asks for 972 drawn lamps. It also keeps the check for
    // merged lamps from passing merely because no lamp was found.
    EXPECT_EQ(drawn, lights * 3) << "a red, a yellow and a green lamp each";
    EXPECT_EQ(merged, 0) << "switched lamps merged into the street";
}

// Only a red light holds cars back: at no moment may two crossing ways both show another signal,
// and the crossing stands clear for a while before the other way goes.
TEST_F(CityGeneratorTest, CrossingWaysNeverGoTogetherAndTheCrossingClearsBetweenThem) {
    auto out = Generate(1);
    std::vector<SceneProblem> problems;
    SceneFile::LoadTagsAndLayers(&problems);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    using Game::Traffic::TrafficLight;
    using Game::Traffic::TrafficLightColor;
    // Each kind of light once: its phase and its signals' times.
    std::map<std::tuple<bool, float, float, float>, int> kinds;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        if (auto* light = go->GetComponent<TrafficLight>()) {
            // Inside a lambda a failed ASSERT leaves only this call, not the whole test. It still
            // guards the three index accesses that follow.
            ASSERT_EQ(light->LightAndObjects.size(), 3u);
            ++kinds[{light->RedFirst, light->LightAndObjects[0].ActiveTime, light->LightAndObjects[1].ActiveTime,
                     light->LightAndObjects[2].ActiveTime}];
        }
        for (Transform* c : go->transform()->children()) visit(c->gameObject());
    };
    for (GameObject* go : load.roots) visit(go);
    std::vector<TrafficLight*> ways[2];
    // The loaded lights are templates and do not wake, so their times are not prepared. One live
    // light is built for each distinct set of times instead of for all 324, which keeps the
    // sampling below short.
    for (const auto& [kind, n] : kinds) {
        GameObject* go = GameObject::Create("Light");
        // Kept inactive while its fields are filled in, so that it does not wake with default
        // times before the real ones are set.
        go->SetActive(false);
        auto* light = go->AddComponent<TrafficLight>();
        light->RedFirst = std::get<0>(kind);
        light->LightAndObjects = {{TrafficLightColor::Red, std::get<1>(kind), {}},
                                  {TrafficLightColor::Yellow, std::get<2>(kind), {}},
                                  {TrafficLightColor::Green, std::get<3>(kind), {}}};
        // Switched on, it prepares its times as a light of the loaded city does.
        go->SetActive(true);
        // The way whose lights start on red goes to index 0 and the crossing way to index 1. Both
        // must be present, or there would be nothing to compare.
        ways[light->RedFirst ? 0 : 1].push_back(light);
    }
    ASSERT_FALSE(ways[0].empty());
    ASSERT_FALSE(ways[1].empty());
    // One light's cycle length serves as the clock for both ways, so the comparison rests on the
    // two ways sharing the same length.
    const float cycle = ways[0].front()->CycleTime();
    ASSERT_GT(cycle, 0.0f);
    // Splits the clock into the place within the cycle and whether that cycle is an even one,
    // because the colour depends on both. At 1.25 cycles the floor is 1, so the cycle is odd and
    // the place is a quarter of the way in. Yellow counts as going; left and up are needed for the
    // call but not used afterwards.
    auto going = [&](TrafficLight* l, float clock) {
        float left = 0.0f;
        bool up = false;
        const bool even = static_cast<long long>(std::floor(clock / cycle)) % 2 == 0;
        return l->CalculateCurrentColor(std::fmod(clock, cycle), even, left, up) != TrafficLightColor::Red;
    };
    float clear = 0.0f;
    // Runs over two whole cycles, one even and one odd, in steps of 0.05 s. A way counts as going
    // as soon as one of its lights is not red. Moments when both ways are held add up in clear, so
    // 2 s stands for about 40 samples.
    for (float clock = 0.0f; clock < 2.0f * cycle; clock += 0.05f) {
        bool go[2] = {false, false};
        for (int w = 0; w < 2; ++w)
            for (TrafficLight* l : ways[w]) go[w] = go[w] || going(l, clock);
        EXPECT_FALSE(go[0] && go[1]) << "both ways go at " << clock << " s";
        if (!go[0] && !go[1]) clear += 0.05f;
    }
    // Twice a period, a second or more each time.
    EXPECT_GE(clear, 2.0f);
}

// Street props become bodies when hit; every building puts a player who got inside back out.
TEST_F(CityGeneratorTest, StreetPropsCanBeKnockedAboutAndBuildingsKeepThePlayerOut) {
    auto out = Generate(1);
    std::vector<SceneProblem> problems;
    SceneFile::LoadTagsAndLayers(&problems);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    std::map<std::string, int> props, movable;
    int buildings = 0, guarded = 0;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        const std::string& n = go->name();
        if (n == "Bench" || n == "Planter" || n == "LampPost") {
            ++props[n];
            // Props and movable ones are counted separately by name, and the counts must match at
            // the end. One bench without the component is enough to fail, and a kind that does not
            // occur at all fails as well.
            if (auto* p = go->GetComponent<PseudoDynamicObject>()) {
                ++movable[n];
                EXPECT_GT(p->BodyMass, 0) << n;
                EXPECT_NE(go->GetComponentInChildren<BoxCollider>(true), nullptr) << n;
            }
        }
        if (n == "Building") {
            ++buildings;
            // Looks for the trigger under the building's own "Inside" child. The test for null
            // comes first in the condition, so a building without that child is simply not counted
            // as guarded.
            Transform* inside = go->transform()->Find("Inside");
            if (inside && inside->GetComponent<DontGoTrowBuilding>() && inside->GetComponent<BoxCollider>()->isTrigger()) ++guarded;
        }
        for (Transform* c : go->transform()->children()) visit(c->gameObject());
    };
    for (GameObject* go : load.roots) visit(go);
    for (const char* n : {"Bench", "Planter", "LampPost"}) {
        EXPECT_GT(props[n], 0) << n;
        EXPECT_EQ(movable[n], props[n]) << n;
    }
    EXPECT_GE(buildings, 300);
    // Whole-number arithmetic with the multiplication first: 305 buildings give 2745 / 10 = 274
    // that must be guarded.
    EXPECT_GE(guarded, buildings * 9 / 10) << "all but the smallest";
}

// A station's door opens on the street: no building stands over the pavilion or between its door
// and the sidewalk in front of it.
TEST_F(CityGeneratorTest, EveryMetroDoorOpensOntoTheStreet) {
    auto out = Generate(1);
    std::vector<SceneProblem> problems;
    SceneFile::LoadTagsAndLayers(&problems);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    struct Box3 {
        Vector3 lo, hi;
    };
    std::vector<Box3> walls;
    std::vector<GameObject*> stations;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        if (go->name() == "Walls") {
            // Treats the object as an unrotated cube of size 1, so its world scale is its full
            // size and half of it reaches from the centre to each side. A centre of 10 with a
            // scale of 20 spans 0 to 20.
            Vector3 c = go->transform()->position(), h = go->transform()->lossyScale() * 0.5f;
            walls.push_back({c - h, c + h});
        }
        // rfind with start position 0 tests whether the name begins with the prefix. The trailing
        // space belongs to it, so only names with something after the word, such as "MetroStation
        // 1", are meant.
        if (go->name().rfind("MetroStation ", 0) == 0) stations.push_back(go);
        for (Transform* c : go->transform()->children()) visit(c->gameObject());
    };
    for (GameObject* go : load.roots) visit(go);
    ASSERT_EQ(stations.size(), 4u);
    ASSERT_GT(walls.size(), 300u);
    // Compares the footprints on x and z only and ignores height, which is why the strip before
    // the door can be given with y = 0. The comparisons are strict, so boxes that merely touch do
    // not count: a wall ending at x = 20 does not block a box beginning at 20.
    auto inWall = [&](const Vector3& lo, const Vector3& hi) {
        for (const Box3& w : walls)
            if (lo.x < w.hi.x && hi.x > w.lo.x && lo.z < w.hi.z && hi.z > w.lo.z) return true;
        return false;
    };
    for (GameObject* st : stations) {
        Transform* entrance = st->transform()->Find("Entrance");
        Transform* walkIn = st->transform()->Find("WalkIn");
        ASSERT_TRUE(entrance && walkIn) << st->name();
        Vector3 c = entrance->position(), h = entrance->lossyScale() * 0.5f;
        EXPECT_FALSE(inWall(c - h, c + h)) << st->name() << ": the pavilion stands inside a building";
        // The door's face, the walk-in point and the way to the sidewalk 4 m ahead of it.
        Vector3 door = walkIn->position();
        // The door faces towards smaller z, so the pavilion's front is at c.z - h.z. With a centre
        // at 10 and a half depth of 2 the front is at 8, and the walk-in point must lie between 7
        // and 8.
        EXPECT_LT(door.z, c.z - h.z) << st->name() << ": the walk-in point is in front of the door";
        EXPECT_LT(c.z - h.z - door.z, 1.0f) << st->name() << ": and right at it";
        // The strip is 1 m wide, centred on the walk-in point, and runs from 4 m ahead of that
        // point back to the pavilion's front.
        EXPECT_FALSE(inWall(Vector3(door.x - 0.5f, 0.0f, door.z - 4.0f), Vector3(door.x + 0.5f, 0.0f, c.z - h.z)))
            << st->name() << ": a building stands between the door and the street";
    }
}

// The scene's camera rig is the template's, pointed at the player and placed right after it.
TEST_F(CityGeneratorTest, TheGamePlayCameraRigIsTheTemplateFollowingThePlayer) {
    auto out = Generate(1);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    // The template file is read the same way as the scene, so the two hierarchies can be compared
    // as data.
    SceneLoad rig = SceneFile::ReadFile(SceneFile::TemplatePath(CameraRig::TemplateName), true);
    ASSERT_TRUE(rig.problems.empty()) << rig.problems.front().Text();
    ASSERT_EQ(rig.roots.size(), 1u);
    size_t at = 0;
    while (at < load.roots.size() && load.roots[at]->tag() != "Player") ++at;
    // Covers two cases at once: no root tagged as the player, where the search stops at the end of
    // the list, and a player that is the last root with nothing after it.
    ASSERT_LT(at + 1, load.roots.size());
    GameObject* player = load.roots[at];
    GameObject* camera = load.roots[at + 1];
    EXPECT_EQ(camera->name(), "GameCamera");
    std::vector<std::string> expected, got;
    for (Transform* c : rig.roots.front()->transform()->children()) expected.push_back(c->gameObject()->name());
    for (Transform* c : camera->transform()->children()) got.push_back(c->gameObject()->name());
    // Compares the names of the direct children in their order; deeper levels are not compared.
    EXPECT_EQ(got, expected);
    auto* manager = camera->GetComponentInChildren<CameraManager>(true);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->CameraTarget.get(), player->transform());
    ASSERT_NE(manager->ActivateModeOnStart.get(), nullptr);
    // The mode that starts must belong to this scene's rig, being a direct child of it, and not to
    // the template it was made from.
    EXPECT_EQ(manager->ActivateModeOnStart->transform()->parent(), camera->transform());
    Vector3 offset = manager->transform()->position() - player->transform()->position();
    EXPECT_NEAR(offset.y, 2.0f, 1e-4f);
    EXPECT_NEAR(offset.z, -3.0f, 1e-4f);
    // Only one rig: the scene part holds none of its own.
    int rigs = 0;
    for (GameObject* go : load.roots) rigs += go->name() == "GameCamera";
    EXPECT_EQ(rigs, 1);
}

// The sun of the first minutes reaches the street the player starts in, and the buildings throw
// their shadows across it: nothing shades the whole city (the sea wall round the world stands for
// the horizon).
TEST_F(CityGeneratorTest, TheStartingSunLightsTheStartStreetAndBuildingsShadePartOfIt) {
    auto out = Generate(1);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    GameObject* player = nullptr;
    Light* sun = nullptr;
    std::vector<Bounds> casters;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        if (go->tag() == "Player" && !player) player = go;
        if (auto* cycle = go->GetComponent<DayNightManager>()) sun = cycle->DirLight.get();
        // Flat things less than 0.3 tall are left out, as are renderers that cast no shadow. What
        // remains stands for the shadow casters by its bounding box, which is coarser than its
        // real shape.
        if (auto* r = go->GetComponent<MeshRenderer>(); r && r->shadowCastingMode != ShadowCastingMode::Off && r->bounds().size().y >= 0.3f)
            casters.push_back(r->bounds());
        for (Transform* c : go->transform()->children()) visit(c->gameObject());
    };
    for (GameObject* go : load.roots) visit(go);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(sun, nullptr);
    ASSERT_GT(casters.size(), 300u);
    // The light shines along its forward direction, so the opposite direction leads from the
    // ground to the sun. A height above 0.5 in a direction of length 1 means more than 30 degrees
    // above the horizon.
    const Vector3 towards = -sun->transform()->forward();
    ASSERT_GT(towards.y, 0.5f) << "the day starts with the sun high";
    // The street ahead of the start, from wall to wall, a little above the ground.
    const Vector3 start = player->transform()->position();
    int lit = 0, shaded = 0;
    // 21 steps ahead by 21 across give 441 points. More than 441 / 5 = 88 of them must be lit and
    // more than 441 / 10 = 44 shaded, so neither full sun nor full shade over the street passes.
    for (float ahead = 0.0f; ahead <= 40.0f; ahead += 2.0f)
        for (float side = -15.0f; side <= 15.0f; side += 1.5f) {
            Ray ray(Vector3(start.x + side, 0.4f, start.z + ahead), towards);
            bool inShade = false;
            // A ray from the point towards the sun that meets a caster's box means shade. Boxes
            // that contain the point itself are skipped, since such a ray would hit them whatever
            // the sun's direction. One hit settles the point.
            for (const Bounds& b : casters)
                if (!b.Contains(ray.origin) && b.IntersectRay(ray)) {
                    inShade = true;
                    break;
                }
            ++(inShade ? shaded : lit);
        }
    const int n = lit + shaded;
    EXPECT_GT(lit, n / 5) << shaded << " of " << n << " points in shade";
    EXPECT_GT(shaded, n / 10) << lit << " of " << n << " points lit";
}

// Clouds drift above the towers at their modelled size: the spawner's box stays inside the
// distance at which they go back to the pool, its shapes undo the box's scale and cast no shadow.
TEST_F(CityGeneratorTest, CloudsDriftAboveTheTowersAtTheirOwnSize) {
    auto out = Generate(1);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    CloudSpawner* spawner = nullptr;
    // Ends up as the highest roof in world units, judged by the first renderer found under each
    // building.
    float tallest = 0.0f;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        if (auto* s = go->GetComponent<CloudSpawner>()) spawner = s;
        if (go->name() == "Building")
            if (auto* r = go->GetComponentInChildren<MeshRenderer>(true)) tallest = std::max(tallest, r->bounds().max().y);
        for (Transform* c : go->transform()->children()) visit(c->gameObject());
    };
    for (GameObject* go : load.roots) visit(go);
    ASSERT_NE(spawner, nullptr);
    ASSERT_FALSE(spawner->Clouds.empty());
    Transform* box = spawner->transform();
    const Vector3 half = box->localScale() * 0.5f;
    // The length of the half size is the distance from the box's centre to a corner. Half sizes of
    // 3, 2 and 6 give 7, so the despawn distance would have to be more than 7.
    EXPECT_LT(half.magnitude(), spawner->DistnceToDeSpawn) << "a cloud spawned in a corner of the box drifts before it goes back";
    EXPECT_GT(box->position().y - half.y, tallest + 10.0f);
    EXPECT_GT(spawner->poolSize, 0);
    for (const auto& cloud : spawner->Clouds) {
        ASSERT_TRUE(cloud);
        EXPECT_FALSE(cloud->activeSelf()) << "the shapes themselves stay out of the sky";
        // The two scales multiplied must give 1 on each axis: under a box scaled by 200, a shape
        // needs a scale of 0.005 there to appear at its modelled size.
        const Vector3 s = Vector3::Scale(box->localScale(), cloud->transform()->localScale());
        EXPECT_NEAR(s.x, 1.0f, 1e-3f);
        EXPECT_NEAR(s.y, 1.0f, 1e-3f);
        EXPECT_NEAR(s.z, 1.0f, 1e-3f);
        std::vector<MeshRenderer*> puffs;
        cloud->GetComponentsInChildren(puffs, true);
        ASSERT_FALSE(puffs.empty());
        for (MeshRenderer* r : puffs) {
            EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off);
            EXPECT_FALSE(r->gameObject()->isStatic) << "clouds move";
        }
    }
}

// The night's stars are the day cycle's star field: points on the sky, off until the sun sets.
TEST_F(CityGeneratorTest, TheDayCycleHasAStarFieldAndFarCloudsOnTheSky) {
    auto out = Generate(1);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    DayNightManager* cycle = nullptr;
    for (GameObject* go : load.roots)
        if (auto* c = go->GetComponentInChildren<DayNightManager>(true)) cycle = c;
    ASSERT_NE(cycle, nullptr);
    ParticleSystem* stars = cycle->Stars.get();
    ASSERT_NE(stars, nullptr);
    EXPECT_FALSE(stars->playOnAwake) << "the cycle plays it at dusk";
    ASSERT_NE(stars->material, nullptr);
    EXPECT_EQ(stars->material->shader(), Shader::Find("Particles/Sky"));
    EXPECT_GT(stars->maxParticles, 100);
    EXPECT_GT(stars->startLifetime, 600.0f) << "a star outlives the night";
    // A height above 0.99 keeps the direction within about 8 degrees of straight up.
    EXPECT_GT(stars->transform()->forward().y, 0.99f) << "spread round the zenith";
    ParticleSystem* clouds = cycle->clouds.get();
    ASSERT_NE(clouds, nullptr);
    // Stars and clouds must be two separate systems, as the cycle plays one at dusk and the other
    // by day.
    EXPECT_NE(clouds, stars);
    EXPECT_FALSE(clouds->playOnAwake) << "the cycle plays them by day";
    ASSERT_NE(clouds->material, nullptr);
    EXPECT_EQ(clouds->material->shader(), Shader::Find("Particles/SkyClouds"));
    EXPECT_NE(clouds->material->mainTexture(), nullptr) << "soft puffs, not squares";
    EXPECT_GT(clouds->startLifetime, 600.0f) << "a cloud outlives the day";
    // Guards against a lifetime too long for a float. At 1,000,000 s neighbouring floats are
    // 0.0625 apart, so taking off a frame of about 0.0167 s rounds back to the same number and the
    // cloud would not age.
    EXPECT_LT(clouds->startLifetime - 1.0f / 60.0f, clouds->startLifetime) << "and a frame still shortens its life";
    EXPECT_GT(clouds->transform()->forward().y, 0.99f);
}

// The in-game screen registers before the player's set-up, which subscribes the weapon controller to it.
TEST_F(CityGeneratorTest, TheInGameScreenComesBeforeThePlayersRegistry) {
    auto out = Generate(1);
    SceneLoad load = SceneFile::Read(Files(out).at("Scenes/GamePlay.json"), "GamePlay", true);
    ASSERT_TRUE(load.problems.empty()) << load.problems.front().Text();
    // Gives the place of the first root that meets the condition, or -1 when none does. The
    // conditions below use GetComponent on the root itself, so a component on a child is not
    // found.
    auto indexOf = [&](const std::function<bool(GameObject*)>& has) {
        for (size_t i = 0; i < load.roots.size(); ++i)
            if (has(load.roots[i])) return static_cast<int>(i);
        return -1;
    };
    int screen = indexOf([](GameObject* go) { return go->GetComponent<Game::UI::UIGame>() != nullptr; });
    int registry = indexOf([](GameObject* go) { return go->GetComponent<PlayerManager>() != nullptr; });
    // Both places are checked before they are compared: a missing screen gives -1, which would
    // count as lying before the registry, and would turn into a huge index in the last line.
    ASSERT_GE(screen, 0);
    ASSERT_GE(registry, 0);
    EXPECT_LT(screen, registry);
    EXPECT_EQ(load.roots[static_cast<size_t>(screen)]->name(), "UI");
}

}  // namespace
