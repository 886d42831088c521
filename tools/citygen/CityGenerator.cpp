#include "tools/citygen/CityGenerator.h"
#include "tools/citygen/TransformerContent.h"
#include "tools/citygen/VehicleContent.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "camera/CameraRig.h"
#include "player/Player.h"
#include "missions/GameEventManager.h"
#include "tools/citygen/Missions.h"
#include "player/PlayerManager.h"
#include "camera/ControlsLayout.h"
#include "frontend/HudLayout.h"
#include "weapons/WeaponPanelLayout.h"
#include "foundation/DontGoTrowBuilding.h"
#include "foundation/CloudSpawner.h"
#include "foundation/DayNightManager.h"
#include "foundation/LightMapsManager.h"
#include "foundation/MaterialModifier.h"
#include "foundation/MetroManager.h"
#include "frontend/MarkForMiniMap.h"
#include "frontend/MiniMap.h"
#include "missions/CutsceneManager.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PseudoDynamicObject.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "npc/traffic/RoadPoint.h"
#include "npc/traffic/TrafficLight.h"
#include "npc/traffic/TrafficManager.h"
#include "player/PlayerDieManager.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Serializer.h"
#include "platform/nav/NavigationArea.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"

namespace citygen {

using namespace platform;

namespace {

using Game::Traffic::RoadLink;
using Game::Traffic::RoadPoint;
using Graph = std::vector<std::shared_ptr<RoadPoint>>;

// A graph with points kept unique by position (rounded to the centimetre).
class GraphBuilder {
public:
    std::shared_ptr<RoadPoint> At(const Vector3& p, int lines) {
        auto key = std::make_tuple(std::lround(p.x * 100), std::lround(p.z * 100));
        auto it = byPos_.find(key);
        if (it != byPos_.end()) return it->second;
        auto point = std::make_shared<RoadPoint>();
        point->Point = p;
        point->LineCount = lines;
        points.push_back(point);
        byPos_.emplace(key, point);
        return point;
    }
    void Link(const std::shared_ptr<RoadPoint>& a, const std::shared_ptr<RoadPoint>& b, float spacer) {
        for (auto& l : a->RoadLinks)
            if (l->Link == b) return;
        auto l = std::make_shared<RoadLink>();
        l->Link = b;
        l->SpacerLineWidth = spacer;
        a->RoadLinks.push_back(l);
    }
    void TwoWay(const std::shared_ptr<RoadPoint>& a, const std::shared_ptr<RoadPoint>& b, float spacer) {
        Link(a, b, spacer);
        Link(b, a, spacer);
    }
    // Points from a to b no further apart than `step`, linked both ways.
    void Segment(const Vector3& a, const Vector3& b, int lines, float spacer, float step) {
        float length = Vector3::Distance(a, b);
        int n = std::max(1, static_cast<int>(std::ceil(length / step - 1e-4f)));
        auto prev = At(a, lines);
        for (int i = 1; i <= n; ++i) {
            auto next = At(Vector3::Lerp(a, b, static_cast<float>(i) / n), lines);
            TwoWay(prev, next, spacer);
            prev = next;
        }
    }
    Graph points;

private:
    std::map<std::tuple<long, long>, std::shared_ptr<RoadPoint>> byPos_;
};

// Graphs would otherwise hold themselves through their links.
void Release(Graph& g) { Game::Traffic::ReleaseGraph(g); }

// ---- Deterministic numbers (the same on every machine). ----

class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) { Next(); }
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float Unit() { return static_cast<float>(Next() >> 8) / 16777215.0f; }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    int Int(int a, int b) { return a + static_cast<int>(Next() % static_cast<uint32_t>(b - a)); }

private:
    uint32_t s_;
};

// ---- City layout. ----

constexpr const char* kPlayerTemplate = "Player";
constexpr int kLines = 10;            // sectors per row
constexpr float kSector = 100.0f;     // sector edge
constexpr float kHalf = kLines * kSector * 0.5f;
constexpr float kRoadHalf = 7.0f;     // two lanes of 3 m and half a divider each way
constexpr float kWalk = 4.0f;         // sidewalk width
constexpr float kCorridor = kRoadHalf + kWalk;
constexpr float kShoreZ = -455.0f;    // the sea south of the quay
constexpr float kQuayZ = -411.0f;     // the quay's north edge
// The quay road's middle: far enough south of the first street that the links between them hold a
// queue of cars waiting at the street's lights clear of the quay road's own lanes.
constexpr float kQuayRoadZ = kQuayZ - 26.0f;
constexpr float kGroundBottom = -1.0f;  // the underside of the city's ground
constexpr float kSeaFloorDepth = 20.0f;  // the sea floor's thickness under its top 3 m down
constexpr int kStreets = kLines - 1;
constexpr int kPoliceBlock = 5 * kLines + 2;  // the police station's block, in BlockRects' order
// The root of the pedestrian weight markers; the traffic manager links it.
constexpr const char* kPedestrianWeightsName = "PedestrianWeights";  // streets on the inner sector lines
constexpr float kCityLightSize = 1000.0f;  // the light maps cover the city square

float StreetAt(int i) { return -kHalf + kSector * static_cast<float>(i + 1); }

// The four gangs' blocks (indices into the block list, rows of `kLines` from the south-west). The
// first is up the avenue from the hero's start, just past the sectors awake at the start, with a
// police patrol on the pavement its guards watch: the fight a player going north meets in half a minute.
struct Turf {
    const char* gang;
    int block;
};
constexpr Turf kTurf[] = {{"Gang", 2 * kLines + 4}, {"Mafia", 4 * kLines + 5}, {"Yakuza", 6 * kLines + 7}, {"Redneck", 7 * kLines + 1}};

struct Rect2 {
    float x0, z0, x1, z1;
    float cx() const { return (x0 + x1) * 0.5f; }
    float cz() const { return (z0 + z1) * 0.5f; }
    float w() const { return x1 - x0; }
    float d() const { return z1 - z0; }
};

// The first turf's middle guard: by the wall of the block's avenue side, a quarter of the way up it,
// between the lamp posts and clear of the bench or planter at the middle.
Vector3 FirstTurfGuard(const Rect2& r) { return Vector3(r.x1 + 0.7f, 0.2f, r.z0 + 0.25f * r.d()); }

// ---- Placeholder art. ----

struct MaterialSpec {
    const char* name;
    Color color;
    const char* texture;
    Vector2 scale;
    const char* shader;
    bool worldTiling = false;  // the scale counts tiles per metre of a box face
};

// A facade picture covers four bays by four floors of 3 m; a storefront 12 m by one floor.
constexpr float kFacadeTile = 12.0f;
constexpr float kFloor = 3.0f;
constexpr float kRoadTile = 14.0f;

const MaterialSpec kMaterials[] = {
    {"Asphalt", Color(0.23f, 0.23f, 0.25f, 1.0f), "Asphalt", Vector2(1.0f, 1.0f), "Lit"},
    {"RoadNS", Color::white(), "RoadNS", Vector2(1.0f / kRoadTile, 1.0f / kRoadTile), "Lit", true},
    {"RoadEW", Color::white(), "RoadEW", Vector2(1.0f / kRoadTile, 1.0f / kRoadTile), "Lit", true},
    {"Junction", Color::white(), "RoadPlain", Vector2(1.0f / kRoadTile, 1.0f / kRoadTile), "Lit", true},
    {"ZebraNS", Color::white(), "ZebraNS", Vector2(1.0f, 1.0f), "Lit"},
    {"ZebraEW", Color::white(), "ZebraEW", Vector2(1.0f, 1.0f), "Lit"},
    {"Sidewalk", Color::white(), "Paving", Vector2(0.5f, 0.5f), "Lit", true},
    {"Kerb", Color::white(), "Kerb", Vector2(1.0f, 1.0f), "Lit", true},
    {"Storefront", Color::white(), "Storefront", Vector2(1.0f / kFacadeTile, 1.0f / kFloor), "Lit", true},
    {"LampGlow", Color(0.85f, 0.85f, 0.8f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    // Painted steel of lamp arms and bench legs: opaque, so they draw together with the city.
    {"Metal", Color(0.16f, 0.17f, 0.18f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"TrafficLightHead", Color::white(), "TrafficLightHead", Vector2(1.0f, 1.0f), "Lit"},
    {"Bark", Color(0.36f, 0.26f, 0.18f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Leaves", Color::white(), "Leaves", Vector2(1.0f, 1.0f), "Lit"},
    {"Grass", Color(0.34f, 0.47f, 0.29f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Quay", Color(0.5f, 0.48f, 0.45f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Cloud", Color(0.97f, 0.97f, 1.0f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Stars", Color(0.85f, 0.9f, 1.0f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Particles/Sky"},
    {"SkyCloud", Color(1.0f, 1.0f, 1.0f, 0.55f), "SmokePuff", Vector2(1.0f, 1.0f), "Particles/SkyClouds"},
    {"Water", Color(0.18f, 0.38f, 0.58f, 0.8f), nullptr, Vector2(1.0f, 1.0f), "Unlit/Transparent"},
    {"Concrete", Color::white(), "FacadeConcrete", Vector2(1.0f / kFacadeTile, 1.0f / kFacadeTile), "Lit", true},
    {"Brick", Color::white(), "FacadeBrick", Vector2(1.0f / kFacadeTile, 1.0f / kFacadeTile), "Lit", true},
    {"Glass", Color::white(), "FacadeGlass", Vector2(1.0f / kFacadeTile, 1.0f / kFacadeTile), "Lit", true},
    {"Stone", Color::white(), "FacadeStone", Vector2(1.0f / kFacadeTile, 1.0f / kFacadeTile), "Lit", true},
    {"Roof", Color::white(), "Roof", Vector2(0.25f, 0.25f), "Lit", true},
    {"Hospital", Color(1.0f, 1.0f, 1.0f, 1.0f), "FacadeConcrete", Vector2(1.0f / kFacadeTile, 1.0f / kFacadeTile), "Lit", true},
    {"Police", Color(0.62f, 0.7f, 0.95f, 1.0f), "FacadeConcrete", Vector2(1.0f / kFacadeTile, 1.0f / kFacadeTile), "Lit", true},
    {"Metro", Color(0.2f, 0.5f, 0.28f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"MetroDoor", Color(0.06f, 0.07f, 0.08f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"MetroSign", Color(0.95f, 0.95f, 0.9f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    {"HeliPad", Color(0.2f, 0.21f, 0.23f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"HeliPadMark", Color(0.95f, 0.78f, 0.12f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    // Lamp posts are see-through for the camera: they fade while between it and the player.
    {"Pole", Color(0.16f, 0.16f, 0.17f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit/Transparent"},
    {"Bench", Color(0.46f, 0.31f, 0.2f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Planter", Color(0.52f, 0.46f, 0.4f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Gold", Color(0.95f, 0.8f, 0.2f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Ammo", Color(0.3f, 0.36f, 0.2f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Collection", Color(0.62f, 0.32f, 0.9f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Marker", Color(1.0f, 0.55f, 0.1f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    // Traffic-light lamps glow: they are drawn unlit, and only while their signal is on.
    {"LampRed", Color(1.0f, 0.12f, 0.08f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    {"LampYellow", Color(1.0f, 0.78f, 0.1f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    {"LampGreen", Color(0.2f, 1.0f, 0.35f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    // Missions: the beacon of an offered mission's start and of the point a task waits at.
    {"MissionStart", Color(1.0f, 0.78f, 0.15f, 0.45f), nullptr, Vector2(1.0f, 1.0f), "Unlit/Transparent"},
    {"MissionPoint", Color(0.2f, 0.85f, 1.0f, 0.45f), nullptr, Vector2(1.0f, 1.0f), "Unlit/Transparent"},
    {"Menu", Color(0.2f, 0.24f, 0.3f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"StandIn", Color(0.9f, 0.9f, 0.9f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    // The powers: the rope's line, the beams and the thrown objects.
    {"Rope", Color(0.92f, 0.92f, 0.88f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    {"Laser", Color(1.0f, 0.15f, 0.1f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    {"LaserBeam", Color(0.45f, 0.95f, 1.0f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Unlit"},
    {"Flame", Color(1.0f, 0.55f, 0.1f, 0.7f), nullptr, Vector2(1.0f, 1.0f), "Unlit/Transparent"},
    {"Net", Color(0.95f, 0.95f, 0.95f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Balloon", Color(0.9f, 0.2f, 0.35f, 1.0f), nullptr, Vector2(1.0f, 1.0f), "Lit"},
    {"Bubble", Color(0.55f, 0.8f, 1.0f, 0.5f), nullptr, Vector2(1.0f, 1.0f), "Lit/Transparent"},
};

std::string MaterialText(const MaterialSpec& m) {
    MaterialFile f;
    f.shader = m.shader;
    f.color = m.color;
    if (m.texture) f.texture = m.texture;
    f.textureScale = m.scale;
    f.worldTiling = m.worldTiling;
    std::string t = json::Serialize(f);
    return t + "\n";
}

using Pixel = std::function<Color32(int x, int y, Rng& rng)>;

std::string Png(int w, int h, uint32_t seed, const Pixel& pixel) {
    Rng rng(seed);
    Texture2D tex(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = pixel(x, y, rng);
    tex.SetPixels32(std::move(px));
    std::vector<std::uint8_t> bytes = tex.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
Color32 Grey(float v, uint8_t a = 255) { return Color32(Byte(v), Byte(v), Byte(v), a); }

// A round icon of one colour with a simple white sign in it.
std::string Icon(Color fill, int sign) {
    return Png(32, 32, 7, [fill, sign](int x, int y, Rng&) {
        float dx = x - 15.5f, dy = y - 15.5f;
        float r = std::sqrt(dx * dx + dy * dy);
        if (r > 15.0f) return Color32(0, 0, 0, 0);
        bool white = false;
        float ax = std::fabs(dx), ay = std::fabs(dy);
        switch (sign) {
            case 0: white = r < 6.0f; break;                                  // dot
            case 1: white = (ax < 2.5f && ay < 9.0f) || (ay < 2.5f && ax < 9.0f); break;  // cross
            case 2: white = ax < 8.0f && ay < 8.0f && !(ax < 5.0f && ay < 5.0f); break;   // square
            case 3: white = ay < 2.5f && ax < 9.0f; break;                    // bar
            default: white = ax + ay < 9.0f; break;                          // diamond
        }
        if (r > 13.5f) return Color32(30, 30, 30, 255);
        return white ? Color32(255, 255, 255, 255) : Color32(Byte(fill.r), Byte(fill.g), Byte(fill.b), 255);
    });
}

// ---- Building the city as template objects. ----

class City {
public:
    City(uint32_t seed, CityOutput& out) : rng_(seed), out_(out) {}

    GameObject* Root(const std::string& name) {
        GameObject* go = GameObject::CreateTemplate(name);
        roots.push_back(go);
        return go;
    }
    GameObject* Child(GameObject* parent, const std::string& name, const Vector3& localPos) {
        GameObject* go = GameObject::CreateTemplate(name);
        go->transform()->SetParent(parent->transform(), false);
        go->transform()->set_localPosition(localPos);
        ++out_.objectCount;
        return go;
    }
    // A box (or other primitive) with its drawing and, when solid, its collider.
    GameObject* Box(GameObject* parent, const std::string& name, const Vector3& centre, const Vector3& size,
                    const char* material, const char* layer, bool solid, const char* mesh = "Cube") {
        GameObject* go = Child(parent, name, centre);
        go->transform()->set_localScale(size);
        go->isStatic = true;
        if (layer) go->set_layer(LayerNames::NameToLayer(layer));
        if (material) {
            go->AddComponent<MeshFilter>()->set_sharedMesh(MeshNamed(mesh));
            go->AddComponent<MeshRenderer>()->set_sharedMaterial(Material(material));
        }
        if (solid) go->AddComponent<BoxCollider>();
        return go;
    }
    // Ground-level surfaces take the city's baked light map (lamp light at night, shade by walls).
    GameObject* LightMapped(GameObject* go) {
        if (auto* r = go->GetComponent<MeshRenderer>()) {
            r->lightmapIndex = 0;
            r->lightmapScaleOffset = Vector4(1.0f / kCityLightSize, 1.0f / kCityLightSize, 0.5f, 0.5f);
            r->shadowCastingMode = ShadowCastingMode::Off;
        }
        return go;
    }
    // A primitive, or a mesh the art writes (named for the link; the file comes with the art).
    static std::shared_ptr<Mesh> MeshNamed(const char* name) {
        if (auto m = RenderAssets::FindMesh(name)) return m;
        auto m = std::make_shared<Mesh>();
        m->name = name;
        return m;
    }
    std::shared_ptr<platform::Material> Material(const std::string& name) {
        auto it = materials_.find(name);
        if (it != materials_.end()) return it->second;
        // The art is made before the city, under the same folder the game reads.
        auto m = std::make_shared<platform::Material>();
        m->name = name;
        materials_[name] = m;
        return m;
    }

    void Build(GameObject* stash);

    std::vector<GameObject*> roots;
    std::vector<GameObject*> stashed;
    GraphBuilder roads, walks;
    std::vector<Vector3> lampSpots;
    std::vector<Rect2> footprints;
    // The tops of the hospital and the police station, in that order (missions go there).
    std::vector<Vector3> serviceRoofs;

private:
    void Ground(GameObject* city);
    void Streets(GameObject* city);
    void Blocks(GameObject* city);
    void Building(GameObject* parent, const Rect2& lot, float height, const char* material, const std::string& name);
    void Waterfront(GameObject* city);
    void Props();
    void ParkedCars();
    void Respawners();
    void People();
    void PedestrianWeights();
    void TrafficLights();
    void Services();
    void Station(GameObject* station, GameObject* spawn);
    void Graphs();
    GameObject* Stashed(GameObject* parent, const std::string& name, const Vector3& pos) {
        GameObject* go = Child(parent, name, pos);
        go->SetActive(false);  // the stash wakes the ones in active sectors
        stashed.push_back(go);
        return go;
    }
    // A prop that stays a static collider until a blast, a kick, the rope or a hard hit makes it a body.
    static void Movable(GameObject* prop, int mass) {
        prop->isStatic = false;
        for (int i = 0; i < prop->transform()->childCount(); ++i) prop->transform()->GetChild(i)->gameObject()->isStatic = false;
        prop->AddComponent<PseudoDynamicObject>()->BodyMass = mass;
    }
    std::vector<Rect2> BlockRects() const;
    // The metro stations' places: on the block corner across from a junction, the door facing -z.
    static std::vector<Vector3> StationSpots();
    // Whether a building on the lot would stand over a station or the way to its door.
    static bool HoldsStation(const Rect2& lot);

    Rng rng_;
    CityOutput& out_;
    std::map<std::string, std::shared_ptr<platform::Material>> materials_;
    GameObject* props_ = nullptr;
    GameObject* blocksRoot_ = nullptr;
    // Per block (in `BlockRects` order), the middle x of each alley between its lots that opens
    // onto the street south of it: room for a parked car off the traffic's lanes.
    std::vector<std::vector<float>> southAlleys_;
};

std::vector<Vector3> City::StationSpots() {
    const int stations[4][2] = {{1, 1}, {7, 1}, {1, 7}, {7, 7}};
    std::vector<Vector3> spots;
    for (auto& s : stations) spots.push_back(Vector3(StreetAt(s[0]) + kRoadHalf + kWalk + 3.0f, 0.0f, StreetAt(s[1]) + kRoadHalf + kWalk + 3.0f));
    return spots;
}

bool City::HoldsStation(const Rect2& lot) {
    // The pavilion and a margin round it; its front reaches the sidewalk.
    for (const Vector3& at : StationSpots())
        if (lot.x0 < at.x + 4.0f && lot.x1 > at.x - 4.0f && lot.z0 < at.z + 3.5f && lot.z1 > at.z - 4.0f) return true;
    return false;
}

// Blocks between the streets; the southern row is the quay.
std::vector<Rect2> City::BlockRects() const {
    std::vector<Rect2> rects;
    auto edges = [](int i, float& a, float& b) {
        float lo = -kHalf + kSector * static_cast<float>(i), hi = lo + kSector;
        a = lo + (i > 0 ? kCorridor : 3.0f);
        b = hi - (i < kLines - 1 ? kCorridor : 3.0f);
    };
    for (int zi = 1; zi < kLines; ++zi)
        for (int xi = 0; xi < kLines; ++xi) {
            Rect2 r;
            edges(xi, r.x0, r.x1);
            edges(zi, r.z0, r.z1);
            rects.push_back(r);
        }
    return rects;
}

void City::Ground(GameObject* city) {
    LightMapped(Box(city, "Ground", Vector3(0.0f, kGroundBottom * 0.5f, (kShoreZ + kHalf) * 0.5f),
                    Vector3(2 * kHalf, -kGroundBottom, kHalf - kShoreZ), "Grass", "Terrain", true));
    LightMapped(Box(city, "Quay", Vector3(0.0f, 0.02f, (kShoreZ + kQuayZ) * 0.5f), Vector3(2 * kHalf, 0.04f, kQuayZ - kShoreZ), "Quay",
               "Terrain", false));
}

void City::Streets(GameObject* city) {
    GameObject* streets = Child(city, "Streets", Vector3::zero());
    float southEnd = kQuayRoadZ, northEnd = kHalf - 2.0f;
    float westEnd = -kHalf + 2.0f, eastEnd = kHalf - 2.0f;
    for (int i = 0; i < kStreets; ++i) {
        float c = StreetAt(i);
        // Along Z (north-south) at x = c, along X (east-west) at z = c (not on the quay row); the
        // markings run along each.
        LightMapped(Box(streets, "Street NS", Vector3(c, 0.03f, (southEnd + northEnd) * 0.5f), Vector3(2 * kRoadHalf, 0.06f, northEnd - southEnd),
                   "RoadNS", "Terrain", false));
        LightMapped(Box(streets, "Street EW", Vector3(0.0f, 0.035f, c), Vector3(eastEnd - westEnd, 0.06f, 2 * kRoadHalf), "RoadEW", "Terrain",
                   false));
    }
    // Where cars drive, as the navigation mesh's "Road": each street and the quay road a metre in
    // from the kerbs, so a car kept to the road keeps its wheels off them.
    constexpr float kRoadArea = 2 * kRoadHalf - 2.0f;
    auto roadArea = [&](const std::string& name, const Vector3& centre, const Vector3& size) {
        auto* area = Child(streets, name, centre)->AddComponent<platform::NavigationArea>();
        area->set_area("Road");
        area->set_size(size);
    };
    for (int i = 0; i < kStreets; ++i) {
        float c = StreetAt(i);
        roadArea("Road NS", Vector3(c, 0.0f, (southEnd + northEnd) * 0.5f), Vector3(kRoadArea, 2.0f, northEnd - southEnd));
        roadArea("Road EW", Vector3(0.0f, 0.0f, c), Vector3(eastEnd - westEnd, 2.0f, kRoadArea));
    }
    const float quayWest = StreetAt(0) - kRoadHalf, quayEast = StreetAt(kStreets - 1) + kRoadHalf;
    roadArea("Road Quay", Vector3((quayWest + quayEast) * 0.5f, 0.0f, southEnd), Vector3(quayEast - quayWest, 2.0f, kRoadArea));
    // The quay road's asphalt, plain where the streets meet it.
    LightMapped(Box(streets, "Street Quay", Vector3((quayWest + quayEast) * 0.5f, 0.035f, southEnd), Vector3(quayEast - quayWest, 0.06f, 2 * kRoadHalf),
                   "RoadEW", "Terrain", false));
    for (int i = 0; i < kStreets; ++i)
        LightMapped(Box(streets, "Junction", Vector3(StreetAt(i), 0.04f, southEnd), Vector3(2 * kRoadHalf, 0.06f, 2 * kRoadHalf), "Junction",
                       "Terrain", false));
    // Pavements between the crossings, with a kerb along the road; junctions without markings and
    // zebra crossings on each side of them.
    auto span = [&](float from, float to, bool alongZ, float at) {
        if (to - from < 0.5f) return;
        for (float side : {-1.0f, 1.0f}) {
            float off = side * (kRoadHalf + kWalk * 0.5f), kerb = side * (kRoadHalf + 0.12f);
            float mid = (from + to) * 0.5f, len = to - from;
            Vector3 walk = alongZ ? Vector3(at + off, 0.08f, mid) : Vector3(mid, 0.085f, at + off);
            Vector3 walkSize = alongZ ? Vector3(kWalk, 0.16f, len) : Vector3(len, 0.16f, kWalk);
            LightMapped(Box(streets, "Sidewalk", walk, walkSize, "Sidewalk", "Terrain", false));
            // The kerb stone along the road's edge, just proud of the paving.
            Vector3 k = alongZ ? Vector3(at + kerb, 0.09f, mid) : Vector3(mid, 0.09f, at + kerb);
            Vector3 kSize = alongZ ? Vector3(0.24f, 0.18f, len) : Vector3(len, 0.18f, 0.24f);
            LightMapped(Box(streets, "Kerb", k, kSize, "Kerb", "Terrain", false));
        }
    };
    std::vector<float> cuts;
    for (int i = 0; i < kStreets; ++i) cuts.push_back(StreetAt(i));
    for (int i = 0; i < kStreets; ++i) {
        float c = StreetAt(i);
        float z0 = southEnd + kRoadHalf;
        for (float cz : cuts) {
            span(z0, cz - kRoadHalf, true, c);
            z0 = cz + kRoadHalf;
        }
        span(z0, northEnd, true, c);
        float x0 = westEnd;
        for (float cx : cuts) {
            span(x0, cx - kRoadHalf, false, c);
            x0 = cx + kRoadHalf;
        }
        span(x0, eastEnd, false, c);
    }
    constexpr float kZebra = 3.0f;
    for (float x : cuts)
        for (float z : cuts) {
            LightMapped(Box(streets, "Junction", Vector3(x, 0.04f, z), Vector3(2 * kRoadHalf, 0.06f, 2 * kRoadHalf), "Junction", "Terrain", false));
            for (float side : {-1.0f, 1.0f}) {
                float d = side * (kRoadHalf + kZebra * 0.5f + 0.3f);
                LightMapped(Box(streets, "Crossing", Vector3(x, 0.045f, z + d), Vector3(2 * kRoadHalf, 0.06f, kZebra), "ZebraNS", "Terrain", false));
                LightMapped(Box(streets, "Crossing", Vector3(x + d, 0.045f, z), Vector3(kZebra, 0.06f, 2 * kRoadHalf), "ZebraEW", "Terrain", false));
            }
        }
}

void City::Building(GameObject* parent, const Rect2& lot, float height, const char* material, const std::string& name) {
    footprints.push_back(lot);
    GameObject* b = Child(parent, name, Vector3(lot.cx(), 0.0f, lot.cz()));
    b->isStatic = true;
    // Tall walls are for climbing, low ones count as simple obstacles; every roof can be landed on.
    const char* layer = height >= 20.0f ? "ComplexStaticObject" : "SimpleStaticObject";
    Box(b, "Walls", Vector3(0.0f, height * 0.5f, 0.0f), Vector3(lot.w(), height, lot.d()), material, layer, true);
    // Doors and shop windows at street level, just proud of the wall.
    Box(b, "Storefront", Vector3(0.0f, kFloor * 0.5f, 0.0f), Vector3(lot.w() + 0.08f, kFloor, lot.d() + 0.08f), "Storefront", nullptr, false);
    // The roof's lip overhangs the walls by 0.3 m, but only as drawn: a solid lip would hold a
    // climber under it for good, at the top of every wall.
    constexpr float kRoofLip = 0.3f, kRoofThickness = 0.3f;
    GameObject* roof = Box(b, "Roof", Vector3(0.0f, height + kRoofThickness * 0.5f, 0.0f),
                           Vector3(lot.w() + 2 * kRoofLip, kRoofThickness, lot.d() + 2 * kRoofLip), "Roof", "SimpleStaticObject", true);
    // The slab's solid reaches a metre down into the walls: no seam at the walls' top, where a limb
    // posed into the slab (a body knocked down getting over the edge) was pushed down by the slab and
    // up by the walls and stayed stuck in the building.
    constexpr float kRoofSolidBelow = 1.0f;
    auto* slab = roof->GetComponent<BoxCollider>();
    slab->set_size(Vector3(lot.w() / (lot.w() + 2 * kRoofLip), (kRoofThickness + kRoofSolidBelow) / kRoofThickness, lot.d() / (lot.d() + 2 * kRoofLip)));
    slab->set_center(Vector3(0.0f, -kRoofSolidBelow * 0.5f / kRoofThickness, 0.0f));
    // Well inside the walls, so that a body climbing or pressed against them never reaches it:
    // whoever gets in is put back out on the street.
    constexpr float kGuardInset = 1.5f;
    if (lot.w() > 2.0f * kGuardInset + 1.0f && lot.d() > 2.0f * kGuardInset + 1.0f && height > 2.0f * kGuardInset + 1.0f) {
        GameObject* inside = Child(b, "Inside", Vector3(0.0f, height * 0.5f, 0.0f));
        inside->isStatic = true;
        inside->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
        inside->transform()->set_localScale(Vector3(lot.w(), height, lot.d()) - Vector3::one() * (2.0f * kGuardInset));
        inside->AddComponent<BoxCollider>()->set_isTrigger(true);
        inside->AddComponent<DontGoTrowBuilding>();
    }
    if (lot.w() > 10.0f && lot.d() > 10.0f && height > 12.0f) {
        // A low parapet block on the roof, something to vault.
        Box(b, "RoofVent", Vector3(rng_.Range(-2.0f, 2.0f), height + 0.9f, rng_.Range(-2.0f, 2.0f)), Vector3(3.0f, 1.2f, 3.0f), "Concrete",
            "SimpleStaticObject", true);
    }
}

void City::Blocks(GameObject* city) {
    blocksRoot_ = Child(city, "Blocks", Vector3::zero());
    const char* facades[] = {"Concrete", "Brick", "Glass", "Stone"};
    int index = 0;
    for (const Rect2& r : BlockRects()) {
        GameObject* block = Child(blocksRoot_, "Block " + std::to_string(index++), Vector3::zero());
        block->isStatic = true;
        float distance = std::sqrt(r.cx() * r.cx() + r.cz() * r.cz());
        bool downtown = distance < 230.0f;
        int cols = rng_.Int(2, 4), rows = rng_.Int(2, 4);
        constexpr float kAlley = 4.0f;
        float lw = (r.w() - kAlley * (cols - 1)) / cols, ld = (r.d() - kAlley * (rows - 1)) / rows;
        std::vector<float>& alleys = southAlleys_.emplace_back();
        for (int c = 1; c < cols; ++c) alleys.push_back(r.x0 + c * (lw + kAlley) - kAlley * 0.5f);
        for (int c = 0; c < cols; ++c)
            for (int w = 0; w < rows; ++w) {
                // Some lots stay open: a small park, something to cross.
                if (!downtown && rng_.Unit() < 0.12f) continue;
                Rect2 lot{r.x0 + c * (lw + kAlley), r.z0 + w * (ld + kAlley), 0, 0};
                lot.x1 = lot.x0 + lw;
                lot.z1 = lot.z0 + ld;
                float height = downtown ? rng_.Range(30.0f, 110.0f) * (1.0f - distance / 400.0f) + 10.0f : rng_.Range(7.0f, 28.0f);
                height = std::round(height * 2.0f) * 0.5f;
                const char* facade = facades[rng_.Int(0, 4)];
                if (HoldsStation(lot)) {
                    // The station's lot stays open; the draws its building would have made are
                    // still made, so the rest of the city does not change with it.
                    if (lot.w() > 10.0f && lot.d() > 10.0f && height > 12.0f) {
                        rng_.Range(-2.0f, 2.0f);
                        rng_.Range(-2.0f, 2.0f);
                    }
                    continue;
                }
                Building(block, lot, height, facade, "Building");
            }
    }
}

void City::Waterfront(GameObject* city) {
    GameObject* water = Child(city, "Water", Vector3(0.0f, -1.5f, (-kHalf + kShoreZ) * 0.5f));
    water->set_layer(LayerNames::NameToLayer("Water"));
    water->isStatic = true;
    water->transform()->set_localScale(Vector3(2 * kHalf, 3.0f, kShoreZ + kHalf));
    water->AddComponent<MeshFilter>()->set_sharedMesh(RenderAssets::FindMesh("Cube"));
    water->AddComponent<MeshRenderer>()->set_sharedMaterial(Material("Water"));
    // The whole body of water is a trigger volume: swimmers and sinking vehicles sense it.
    water->AddComponent<BoxCollider>()->set_isTrigger(true);
    // The sea floor under it, its top 3 m down; deep enough that a flight diving from the surface
    // meets it within a physics step and never comes out under the world.
    Box(city, "SeaFloor", Vector3(0.0f, -3.0f - kSeaFloorDepth * 0.5f, (-kHalf + kShoreZ) * 0.5f),
        Vector3(2 * kHalf, kSeaFloorDepth, kShoreZ + kHalf), "Quay", "Terrain", true);
    // Below the ground's edge the quay is a wall down to the floor's bottom: nothing walking on the
    // sea floor passes under the city and out of the world.
    const float floorBottom = -3.0f - kSeaFloorDepth;
    Box(city, "QuayWall", Vector3(0.0f, (kGroundBottom + floorBottom) * 0.5f, kShoreZ + 1.0f),
        Vector3(2 * kHalf, kGroundBottom - floorBottom, 2.0f), "Quay", "Terrain", true);
    // The world ends in a sea wall all round, far above the flight ceiling, so neither a walk, a
    // swim nor a flight leaves the ground and the sea behind.
    GameObject* edge = Child(city, "WorldEdge", Vector3::zero());
    // Its inner face stands a little inside the sector grid, so nothing pressed against it leaves
    // the grid the streaming covers.
    // From below the sea floor's bottom, so nothing under the floor passes beneath the edge either.
    const float t = 4.0f, bottom = -3.0f - kSeaFloorDepth - 5.0f, h = 400.0f - bottom, r = kHalf - 2.0f - t * 0.5f;
    // On the default layer: solid to everything, but no wall the hero climbs or hooks a rope to,
    // so no one climbs out of the sea and over the end of the world.
    // Not drawn: past it the sky meets the sea and the ground at the horizon, where a wall would stand
    // grey across the view (and throw a shadow hundreds of metres long).
    Box(edge, "EdgeWest", Vector3(-r, h * 0.5f + bottom, 0.0f), Vector3(t, h, 2 * kHalf + 2 * t), nullptr, nullptr, true);
    Box(edge, "EdgeEast", Vector3(r, h * 0.5f + bottom, 0.0f), Vector3(t, h, 2 * kHalf + 2 * t), nullptr, nullptr, true);
    Box(edge, "EdgeNorth", Vector3(0.0f, h * 0.5f + bottom, r), Vector3(2 * kHalf, h, t), nullptr, nullptr, true);
    Box(edge, "EdgeSouth", Vector3(0.0f, h * 0.5f + bottom, -r), Vector3(2 * kHalf, h, t), nullptr, nullptr, true);
    GameObject* piers = Child(city, "Piers", Vector3::zero());
    for (float x : {-300.0f, 0.0f, 300.0f})
        Box(piers, "Pier", Vector3(x, 0.0f, kShoreZ - 15.0f), Vector3(8.0f, 1.0f, 30.0f), "Quay", nullptr, true);
    // The quay stands above a swimmer's reach: beside each pier a slipway runs from the quay's edge
    // down to the sea floor, so one who swims onto it wades out instead of drowning at the wall.
    GameObject* slipways = Child(city, "Slipways", Vector3::zero());
    constexpr float kSlope = 12.0f, kThick = 0.5f, kDrop = 3.2f;
    const float rad = kSlope * 3.14159265f / 180.0f;
    const float length = kDrop / std::sin(rad);
    // The top face runs from the quay's edge at ground height down to the floor, the box below it.
    const Vector3 topMiddle(0.0f, -0.5f * kDrop, kShoreZ - 0.5f * length * std::cos(rad));
    const Vector3 down = Vector3(0.0f, -std::cos(rad), std::sin(rad)) * (0.5f * kThick);
    for (float x : {-312.0f, -12.0f, 288.0f}) {
        GameObject* way = Box(slipways, "Slipway", topMiddle + down + Vector3(x, 0.0f, 0.0f), Vector3(6.0f, kThick, length), "Quay", "Terrain", true);
        way->transform()->set_localRotation(Quaternion::Euler(-kSlope, 0.0f, 0.0f));
    }
}

void City::Props() {
    props_ = Root("Props");
    props_->isStatic = true;
    int n = 0;
    for (const Rect2& r : BlockRects()) {
        // The walkers' lanes run 1 to 3 m out from the block's edge: lamp posts stand at the kerb,
        // planters beside them, benches against the buildings, so no lane runs into them.
        float inset = 3.6f;
        for (int side = 0; side < 4; ++side) {
            // Off the middle of the side, where the service doors and their respawn points are.
            for (float t = 0.1f; t < 0.95f; t += 0.35f) {
                Vector3 p;
                bool alongX = side < 2;
                if (alongX) p = Vector3(r.x0 + t * r.w(), 0.0f, side == 0 ? r.z0 - inset : r.z1 + inset);
                else p = Vector3(side == 2 ? r.x0 - inset : r.x1 + inset, 0.0f, r.z0 + t * r.d());
                // The city's outer edge has no street to light.
                if (std::fabs(p.x) > kHalf - 1.0f || std::fabs(p.z) > kHalf - 1.0f) continue;
                GameObject* lamp = Stashed(props_, "LampPost", p);
                Box(lamp, "Pole", Vector3(0.0f, 2.5f, 0.0f), Vector3(0.2f, 5.0f, 0.2f), "Pole", "SimpleStaticObject", true, "Cylinder")
                    ->set_tag("CameraTransparent");
                // An arm over the street with the lamp under its end.
                Vector3 toRoad = alongX ? Vector3(0.0f, 0.0f, side == 0 ? -1.0f : 1.0f) : Vector3(side == 2 ? -1.0f : 1.0f, 0.0f, 0.0f);
                Vector3 armSize = alongX ? Vector3(0.1f, 0.1f, 1.4f) : Vector3(1.4f, 0.1f, 0.1f);
                Box(lamp, "Arm", Vector3(0.0f, 4.9f, 0.0f) + toRoad * 0.7f, armSize, "Metal", nullptr, false);
                Box(lamp, "Lamp", Vector3(0.0f, 4.8f, 0.0f) + toRoad * 1.3f, Vector3(0.45f, 0.14f, 0.45f), "LampGlow", nullptr, false);
                lampSpots.push_back(p + toRoad * 1.3f);
                Movable(lamp, 80);
                ++n;
            }
            bool bench = rng_.Unit() < 0.5f;
            const float out = bench ? 0.35f : 3.45f;
            Vector3 q = side < 2 ? Vector3(r.cx() + rng_.Range(-8.0f, 8.0f), 0.0f, side == 0 ? r.z0 - out : r.z1 + out)
                                 : Vector3(side == 2 ? r.x0 - out : r.x1 + out, 0.0f, r.cz() + rng_.Range(-8.0f, 8.0f));
            if (std::fabs(q.x) > kHalf - 1.0f || std::fabs(q.z) > kHalf - 1.0f) continue;
            GameObject* prop = Stashed(props_, bench ? "Bench" : "Planter", q);
            Vector3 size = bench ? (side < 2 ? Vector3(2.0f, 0.5f, 0.6f) : Vector3(0.6f, 0.5f, 2.0f)) : Vector3(0.7f, 0.9f, 0.7f);
            if (bench) {
                // The collider is the bench's block; what shows is a seat of slats on two legs, with a back.
                Box(prop, "Body", Vector3(0.0f, size.y * 0.5f, 0.0f), size, nullptr, "SimpleStaticObject", true);
                bool x = side < 2;
                Vector3 along = x ? Vector3(1, 0, 0) : Vector3(0, 0, 1), across = x ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
                // The back is on the block's side, the seat faces the street.
                float back = (side == 0 || side == 2) ? 1.0f : -1.0f;
                auto sized = [&](float l, float h, float w) { return along * l + across * w + Vector3(0, h, 0); };
                Box(prop, "Seat", Vector3(0, 0.45f, 0), sized(1.9f, 0.06f, 0.5f), "Bench", nullptr, false);
                Box(prop, "Back", Vector3(0, 0.75f, 0) + across * (0.24f * back), sized(1.9f, 0.32f, 0.05f), "Bench", nullptr, false);
                for (float end : {-0.8f, 0.8f})
                    Box(prop, "Leg", along * end + Vector3(0, 0.22f, 0), sized(0.07f, 0.44f, 0.5f), "Metal", nullptr, false);
            } else {
                // A tree in its planter.
                Box(prop, "Body", Vector3(0.0f, size.y * 0.5f, 0.0f), size, "Planter", "SimpleStaticObject", true);
                Box(prop, "Trunk", Vector3(0.0f, 2.0f, 0.0f), Vector3(0.22f, 2.2f, 0.22f), "Bark", nullptr, false);
                float crown = rng_.Range(2.4f, 3.2f);
                Box(prop, "Crown", Vector3(0.0f, 3.6f + crown * 0.3f, 0.0f), Vector3(crown, crown * 0.9f, crown), "Leaves", nullptr, false, "TreeCrown");
            }
            Movable(prop, bench ? 60 : 150);
        }
    }
    (void)n;
}

void City::Respawners() {
    GameObject* money = SceneFile::FindTemplate("MoneyPickup", &out_.problems);
    GameObject* collection = SceneFile::FindTemplate("CollectionItem", &out_.problems);
    // Ammunition for the guns the hero starts with; rockets run out first, so every other crate holds them.
    GameObject* ammo[] = {SceneFile::FindTemplate("AmmoRocket", &out_.problems), SceneFile::FindTemplate("AmmoPistol", &out_.problems),
                          SceneFile::FindTemplate("AmmoRocket", &out_.problems), SceneFile::FindTemplate("AmmoRifle", &out_.problems),
                          SceneFile::FindTemplate("AmmoRocket", &out_.problems), SceneFile::FindTemplate("AmmoShotgun", &out_.problems)};
    GameObject* spots = Root("PickupSpots");
    int i = 0;
    for (const Rect2& r : BlockRects()) {
        // One money pick-up and one ammunition crate at corners of every block; a collection item in every seventh.
        Vector3 corner(r.x0 - 2.0f, 1.0f, r.z0 - 2.0f);
        GameObject* spot = Stashed(spots, "PickupRespawner", corner);
        auto* resp = spot->AddComponent<ObjectRespawner>();
        resp->ObjectPrefab = money;
        resp->ObjectType = RespawnedObjectType::Pickup;
        GameObject* crate = Stashed(spots, "AmmoRespawner", Vector3(r.x1 + 2.0f, 0.8f, r.z0 - 2.0f));
        auto* ammoResp = crate->AddComponent<ObjectRespawner>();
        ammoResp->ObjectPrefab = ammo[i % 6];
        ammoResp->ObjectType = RespawnedObjectType::Pickup;
        if (i % 7 == 3) {
            GameObject* c = Stashed(spots, "CollectionRespawner", Vector3(r.x1 + 2.0f, 1.0f, r.z1 + 2.0f));
            auto* cr = c->AddComponent<ObjectRespawner>();
            cr->ObjectPrefab = collection;
            cr->ObjectType = RespawnedObjectType::CollectionItem;
        }
        ++i;
    }
}

// People standing on the pavements of every block, police and soldiers on some corners and at the
// police station's door, guards on four gangs' turf, a police patrol by the first gang's guards.
// Each stands at a respawn point that the stash wakes with its sector.
void City::People() {
    auto find = [&](const std::string& name) { return SceneFile::FindTemplate("NPC/" + name, &out_.problems); };
    GameObject* civilians[] = {find("Civilian1"), find("Civilian2"), find("Civilian3"), find("Civilian4")};
    GameObject* police = find("Police");
    GameObject* military = find("Military");
    GameObject* people = Root("People");
    auto place = [&](GameObject* templ, const Vector3& at, float yaw, bool guard) {
        // The city's outer edge has no street to watch.
        if (std::fabs(at.x) > kHalf - 1.0f || std::fabs(at.z) > kHalf - 1.0f) return;
        GameObject* spot = Stashed(people, guard ? "GuardRespawner" : "NpcRespawner", at);
        spot->transform()->set_localRotation(Quaternion::Euler(0.0f, yaw, 0.0f));
        auto* r = spot->AddComponent<ObjectRespawner>();
        r->ObjectPrefab = templ;
        r->ObjectType = RespawnedObjectType::Entity;
        r->SpawnGuardNpc = guard;
    };
    // A point on the pavement along side `side` of the block, `t` of the way along it, facing the street.
    auto pavement = [](const Rect2& r, int side, float t, float& yaw) {
        // At the kerb, out of the walkers' lanes.
        constexpr float inset = 3.4f;
        switch (side) {
            case 0: yaw = 180.0f; return Vector3(r.x0 + t * r.w(), 0.2f, r.z0 - inset);
            case 1: yaw = 0.0f; return Vector3(r.x0 + t * r.w(), 0.2f, r.z1 + inset);
            case 2: yaw = 270.0f; return Vector3(r.x0 - inset, 0.2f, r.z0 + t * r.d());
            default: yaw = 90.0f; return Vector3(r.x1 + inset, 0.2f, r.z0 + t * r.d());
        }
    };
    const std::vector<Rect2> blocks = BlockRects();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Rect2& r = blocks[i];
        // Away from the benches and planters at the middle of each side and from the lamp posts.
        for (int k = 0; k < 3; ++k) {
            float yaw = 0.0f;
            const float t = rng_.Unit() < 0.5f ? rng_.Range(0.2f, 0.32f) : rng_.Range(0.62f, 0.78f);
            const Vector3 at = pavement(r, rng_.Int(0, 4), t, yaw);
            place(civilians[rng_.Int(0, 4)], at, yaw + rng_.Range(-40.0f, 40.0f), false);
        }
        float yaw = 0.0f;
        if (i % 6 == 2) place(police, pavement(r, 0, 0.05f, yaw), yaw, false);
        if (i % 15 == 7) place(military, pavement(r, 1, 0.95f, yaw), yaw, false);
    }
    // Officers at the police station's door. No guards: a guard fights whoever is not his friend, and
    // a hero the police shot dead comes back to life between them.
    const Rect2& station = blocks[kPoliceBlock];
    for (float dx : {-3.0f, 3.0f}) place(police, Vector3(station.cx() + dx, 0.2f, station.z0 - 0.7f), 180.0f, false);
    // Guards: two corners of each gang's block and one by the wall between them, on the south side
    // except on the first block, where it stands on the avenue's pavement the hero walks up.
    for (const Turf& turf : kTurf) {
        GameObject* gang = find(turf.gang);
        const Rect2& r = blocks[static_cast<size_t>(turf.block)];
        place(gang, Vector3(r.x0 - 0.7f, 0.2f, r.z0 - 0.7f), 225.0f, true);
        place(gang, Vector3(r.x1 + 0.7f, 0.2f, r.z1 + 0.7f), 45.0f, true);
        if (&turf == &kTurf[0]) place(gang, FirstTurfGuard(r), 90.0f, true);
        else place(gang, Vector3(r.cx(), 0.2f, r.z0 - 0.7f), 180.0f, true);
    }
    // A police patrol at the first block's corner by the crossing, just out of that guard's sight
    // (18 m) but near enough that a blow at its spot calls them in (20 m): whoever walks up the
    // pavement past them and draws the guard starts the fight, so it starts where the player is.
    const Rect2& first = blocks[static_cast<size_t>(kTurf[0].block)];
    for (float dx : {0.7f, 2.6f}) place(police, Vector3(first.x1 + dx, 0.2f, first.z0 + 1.0f), 135.0f, false);
}

// Who walks the pavements: a marker every other block in each direction with the four civilian
// colourings; on the gangs' turf their members walk among them. The traffic manager blends the
// markers into each sector's mix.
void City::PedestrianWeights() {
    auto find = [&](const std::string& name) { return SceneFile::FindTemplate("NPC/" + name, &out_.problems); };
    GameObject* civilians[] = {find("Civilian1"), find("Civilian2"), find("Civilian3"), find("Civilian4")};
    GameObject* riders[] = {find("SkateboardRider"), find("HoverboardRider"), find("GyroRider"), find("SmallBicycleRider")};
    GameObject* police = find("Police");
    std::map<int, GameObject*> turf;
    for (const Turf& t : kTurf) turf[t.block] = find(t.gang);
    GameObject* root = Root(kPedestrianWeightsName);
    const std::vector<Rect2> blocks = BlockRects();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int bx = static_cast<int>(i) % kLines, bz = static_cast<int>(i) / kLines;
        auto gang = turf.find(static_cast<int>(i));
        if (gang == turf.end() && (bx % 2 != 0 || bz % 2 != 0)) continue;
        GameObject* marker = Child(root, "CivilianWeight", Vector3(blocks[i].cx(), 0.0f, blocks[i].cz()));
        auto* w = marker->AddComponent<Game::Traffic::CivilianWeightObject>();
        for (GameObject* c : civilians) w->Distribution.Chances.push_back({c, 25.0f});
        // Now and then someone rides by on a board, a gyro scooter or a small bicycle.
        for (GameObject* r : riders) w->Distribution.Chances.push_back({r, 3.0f});
        if (gang != turf.end()) w->Distribution.Chances.push_back({gang->second, 30.0f});
        // Officers walk the first gang's pavements: its guards go for them as they pass.
        if (gang != turf.end() && gang->first == kTurf[0].block) w->Distribution.Chances.push_back({police, 20.0f});
        w->Distribution.Normalize();
    }
}

void City::TrafficLights() {
    GameObject* lights = Root("TrafficLights");
    for (int a = 0; a < kStreets; ++a)
        for (int b = 0; b < kStreets; ++b) {
            float x = StreetAt(a), z = StreetAt(b);
            // One light per corner, facing the traffic that arrives there.
            const float c = kRoadHalf + 0.8f;
            const Vector3 corners[4] = {Vector3(x + c, 0.0f, z - c), Vector3(x - c, 0.0f, z + c), Vector3(x - c, 0.0f, z - c),
                                        Vector3(x + c, 0.0f, z + c)};
            const float yaw[4] = {0.0f, 180.0f, 90.0f, 270.0f};
            for (int k = 0; k < 4; ++k) {
                GameObject* light = Stashed(lights, "TrafficLight", corners[k]);
                light->transform()->set_localRotation(Quaternion::Euler(0.0f, yaw[k], 0.0f));
                Box(light, "Pole", Vector3(0.0f, 2.0f, 0.0f), Vector3(0.25f, 4.0f, 0.25f), "Pole", "SimpleStaticObject", true, "Cylinder");
                Box(light, "Head", Vector3(0.0f, 4.2f, 0.0f), Vector3(0.5f, 1.2f, 0.5f), "TrafficLightHead", "SimpleStaticObject", false);
                // The lamps face the arriving traffic (the light's forward is its direction of travel).
                GameObject* red = Box(light, "Red", Vector3(0.0f, 4.6f, -0.27f), Vector3(0.3f, 0.3f, 0.1f), "LampRed", nullptr, false, "Sphere");
                GameObject* yellow = Box(light, "Yellow", Vector3(0.0f, 4.2f, -0.27f), Vector3(0.3f, 0.3f, 0.1f), "LampYellow", nullptr, false, "Sphere");
                GameObject* green = Box(light, "Green", Vector3(0.0f, 3.8f, -0.27f), Vector3(0.3f, 0.3f, 0.1f), "LampGreen", nullptr, false, "Sphere");
                // The lamps switch on and off every few seconds: drawn on their own, not merged into
                // the street, whose merged mesh would be made again at each switch.
                for (GameObject* lamp : {red, yellow, green}) lamp->isStatic = false;
                // The red light's blocker stands across the arriving lanes, short of the crossing.
                GameObject* blocker = Child(light, "Blocker", Vector3(-(kRoadHalf * 0.5f + 0.8f), 1.0f, -2.0f));
                blocker->isStatic = true;
                blocker->set_layer(LayerNames::NameToLayer(Game::Traffic::TrafficLight::TrafficObstaclesLayerName));
                auto* box = blocker->AddComponent<BoxCollider>();
                box->set_size(Vector3(kRoadHalf, 2.0f, 1.0f));
                box->set_isTrigger(true);
                auto* signal = light->AddComponent<Game::Traffic::TrafficLight>();
                // Crossing directions run opposite ends of the cycle. Only red holds cars back, so red
                // outlasts the other way's green and yellow together: the crossing stands clear for 2 s
                // before the other way goes, instead of both ways driving in on yellow.
                signal->RedFirst = k < 2;
                signal->LightAndObjects = {
                    {Game::Traffic::TrafficLightColor::Red, 24.0f, {red, blocker}},
                    {Game::Traffic::TrafficLightColor::Yellow, 2.0f, {yellow}},
                    {Game::Traffic::TrafficLightColor::Green, 16.0f, {green}},
                };
            }
        }
}

// Where the player respawns and the game's fixed places: hospital, police station, ports, metro, missions.
void City::Services() {
    auto blocks = BlockRects();
    auto place = [&](const char* rootName, const char* material, int blockIndex, const char* pointName,
                     PlayerDieManager::PointKind kind) {
        const Rect2& r = blocks[static_cast<size_t>(blockIndex)];
        GameObject* root = Root(rootName);
        Rect2 lot{r.x0 + 6.0f, r.z0 + 6.0f, r.x1 - 6.0f, r.z0 + 36.0f};
        Building(root, lot, 18.0f, material, std::string(rootName) + " Building");
        serviceRoofs.push_back(Vector3(lot.cx() + 8.0f, 18.3f, lot.cz()));  // clear of the roof vent
        // The point stands on the sidewalk in front of the door, facing the street.
        GameObject* point = Child(root, pointName, Vector3(r.cx(), 0.2f, r.z0 - 2.0f));
        point->transform()->set_localRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
        point->AddComponent<PlayerRespawnPoint>()->Kind = kind;
        return root;
    };
    place("Hospital", "Hospital", 3 * kLines + 6, "HospitalRessurectPoint", PlayerDieManager::PointKind::Hospital);
    place("PoliceStation", "Police", kPoliceBlock, "PoliceRessurectPoint", PlayerDieManager::PointKind::Police);
    GameObject* ports = Root("Ports");
    int n = 1;
    for (float x : {-300.0f, 0.0f, 300.0f}) {
        GameObject* port = Child(ports, "Port " + std::to_string(n++), Vector3(x, 0.7f, kShoreZ + 4.0f));
        port->transform()->set_localRotation(Quaternion::Euler(0.0f, 0.0f, 0.0f));
        port->AddComponent<PlayerRespawnPoint>()->Kind = PlayerDieManager::PointKind::Port;
    }
    // The player's garage on the quay, between the first two ports, open towards the quay road.
    {
        GameObject* garage = Root("Garage");
        garage->transform()->set_position(Vector3(150.0f, 0.04f, kQuayZ - 11.0f));
        garage->transform()->set_localRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
        constexpr float w = 6.4f, d = 8.4f, h = 3.4f, t = 0.3f;
        Box(garage, "BackWall", Vector3(0.0f, h * 0.5f, -d * 0.5f), Vector3(w + 2 * t, h, t), "Planter", "SimpleStaticObject", true);
        Box(garage, "WestWall", Vector3(-(w + t) * 0.5f, h * 0.5f, 0.0f), Vector3(t, h, d), "Planter", "SimpleStaticObject", true);
        Box(garage, "EastWall", Vector3((w + t) * 0.5f, h * 0.5f, 0.0f), Vector3(t, h, d), "Planter", "SimpleStaticObject", true);
        Box(garage, "Lintel", Vector3(0.0f, h - 0.3f, d * 0.5f), Vector3(w + 2 * t, 0.6f, t), "Planter", "SimpleStaticObject", true);
        Box(garage, "Roof", Vector3(0.0f, h + 0.1f, 0.0f), Vector3(w + 2 * t + 0.4f, 0.2f, d + 0.4f), "Roof", "SimpleStaticObject", true);
        Box(garage, "Floor", Vector3(0.0f, 0.01f, 0.0f), Vector3(w, 0.02f, d), "Junction", "Terrain", false);
        MakeGarage(garage, Stashed(garage, "GarageSpot", Vector3(0.0f, 0.1f, 0.0f)), Vector3(w - 0.6f, h - 0.6f, d - 0.6f), kCarTemplate);
    }
    GameObject* metro = Root("MetroStations");
    n = 1;
    for (const Vector3& at : StationSpots()) {
        GameObject* st = Child(metro, "MetroStation " + std::to_string(n++), at);
        // A pavilion on its own lot, the door in its street side, a canopy over it.
        Box(st, "Entrance", Vector3(0.0f, 1.5f, 0.0f), Vector3(4.0f, 3.0f, 3.0f), "Metro", "SimpleStaticObject", true);
        Box(st, "Door", Vector3(0.0f, 1.1f, -1.52f), Vector3(1.8f, 2.2f, 0.06f), "MetroDoor", nullptr, false);
        Box(st, "Canopy", Vector3(0.0f, 3.1f, -1.9f), Vector3(4.4f, 0.15f, 1.0f), "Metal", nullptr, false);
        Box(st, "Sign", Vector3(0.0f, 2.6f, -1.55f), Vector3(1.0f, 0.5f, 0.06f), "MetroSign", nullptr, false);
        // Paving from the sidewalk to the door.
        Box(st, "Forecourt", Vector3(0.0f, 0.08f, -2.25f), Vector3(5.0f, 0.16f, 1.5f), "Sidewalk", "Terrain", true);
        GameObject* spawn = Child(st, "SpawnPoint", Vector3(0.0f, 0.2f, -3.0f));
        Station(st, spawn);
    }
    GameObject* missions = Root("MissionStartPoints");
    // Street and distance up it. The first one is across the avenue, ahead of where the hero
    // starts, so the first mission is in sight.
    const int starts[6][3] = {{4, 0, 60}, {2, 5, 20}, {6, 3, 20}, {3, 8, 20}, {8, 6, 20}, {5, 1, 20}};
    n = 1;
    for (auto& s : starts) {
        GameObject* m = Child(missions, "MissionStart " + std::to_string(n++),
                              Vector3(StreetAt(s[0]) + kRoadHalf + 2.0f, 0.2f, StreetAt(s[1]) + static_cast<float>(s[2])));
        Box(m, "Marker", Vector3(0.0f, 0.05f, 0.0f), Vector3(2.0f, 0.1f, 2.0f), "Marker", nullptr, false, "Cylinder");
    }
}

// A metro station: the door faces the street (-z); standing at it shows the metro prompt, the way
// in walks the hero to the door and fades the screen to black, the way out fades it back at the
// station's spawn point. Its mark on the map is tapped to choose it.
void City::Station(GameObject* st, GameObject* spawn) {
    using Game::GlobalComponent::Metro;
    auto* trigger = st->AddComponent<BoxCollider>();
    trigger->set_center(Vector3(0.0f, 1.0f, -2.5f));
    trigger->set_size(Vector3(4.0f, 2.0f, 2.0f));
    trigger->set_isTrigger(true);
    auto* metro = st->AddComponent<Metro>();
    metro->EnterPoint = spawn->transform();
    // The sidewalk and kerb in front of the door: cars there are in the way of the walk in.
    metro->DeathBox.center = Vector3(0.0f, 1.0f, -4.5f);
    metro->DeathBox.extents = Vector3(3.0f, 1.5f, 2.5f);

    // Right in front of the door, behind the spawn point.
    GameObject* inside = Child(st, "WalkIn", Vector3(0.0f, 0.2f, -1.9f));
    GameObject* enter = Child(st, "EnterCutscene", Vector3(0.0f, 0.0f, 0.0f));
    auto* walk = enter->AddComponent<CutscenePlayerMoveToPoint>();
    walk->Name = "Walk to the door";
    walk->EndPosition = inside->transform();
    walk->MoveSpeed = 1.0f;
    walk->DistanceToPoint = 0.5f;
    auto* dark = enter->AddComponent<AnimatePanel>();
    dark->Name = "Fade out";
    dark->StartColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    dark->EndColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    dark->TimeOut = 1.5f;
    dark->Speed = 3.0f;
    auto* in = enter->AddComponent<CutsceneManager>();
    CutsceneManager::Frame walkIn;
    walkIn.Name = "Walk in";
    walkIn.Scenes = {walk};
    walkIn.Time = 8.0f;
    CutsceneManager::Frame fade;
    fade.Name = "Fade out";
    fade.Scenes = {dark};
    fade.Time = 4.0f;
    in->Scenes = {walkIn, fade};
    metro->MainEnterCutsceneManager = in;

    GameObject* exit = Child(st, "ExitCutscene", Vector3(0.0f, 0.0f, 0.0f));
    auto* light = exit->AddComponent<AnimatePanel>();
    light->Name = "Fade in";
    light->StartColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    light->EndColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    light->TimeOut = 1.5f;
    light->Speed = 3.0f;
    auto* out = exit->AddComponent<CutsceneManager>();
    CutsceneManager::Frame back;
    back.Name = "Fade in";
    back.Scenes = {light};
    back.Time = 4.0f;
    out->Scenes = {back};
    metro->MainExitCutsceneManager = out;

    GameObject* markObject = Child(st, "MapMark", Vector3(0.0f, 0.0f, 0.0f));
    auto* mark = markObject->AddComponent<MetroMarkForMiniMap>();
    mark->IconImage = TextureAssets::LoadSprite("UI/Controls/ring.png");
    mark->Color = Color(0.2f, 0.75f, 0.35f, 1.0f);
    mark->IconScale = 30.0f;
    mark->MainMetro = metro;
    metro->MetroMark = mark;
}

void City::Graphs() {
    float southEnd = kQuayRoadZ;
    // Roads: every street is a two-way road of two lanes, points at most 50 m apart. Streets meet at
    // one shared point at every crossing (four links); the quay road meets the streets' southern ends
    // in T-junctions (three links); the other ends are dead ends.
    std::vector<float> across;  // where the other streets cross
    for (int j = 0; j < kStreets; ++j) across.push_back(StreetAt(j));
    // Where cars stand at the kerb (the start's two, the police station's two) the road keeps one
    // lane each way for 60 m, so traffic drives past them instead of queueing behind them for good.
    // A car picks its lane afresh only on the last link before a crossing, clear of the parked ones.
    struct KerbStretch {
        bool northSouth;
        float street, middle;
    };
    const Rect2 station = BlockRects()[static_cast<size_t>(kPoliceBlock)];
    const KerbStretch kerbs[] = {{true, StreetAt(4), (StreetAt(0) + StreetAt(1)) * 0.5f},
                                 {false, station.z0 - kCorridor, station.cx()}};
    constexpr float kKerbHalf = 30.0f;
    auto street = [&](bool northSouth, float line, float from, float to, const std::function<Vector3(float)>& at) {
        std::vector<float> stops{from};
        for (float c : across)
            if (c > from + 0.5f && c < to - 0.5f) stops.push_back(c);
        for (const KerbStretch& k : kerbs)
            if (k.northSouth == northSouth && std::fabs(k.street - line) < 0.1f)
                for (float c : {k.middle - kKerbHalf, k.middle + kKerbHalf}) stops.push_back(c);
        std::sort(stops.begin(), stops.end());
        stops.push_back(to);
        for (size_t k = 0; k + 1 < stops.size(); ++k)
            roads.Segment(at(stops[k]), at(stops[k + 1]), 2, 0.5f, Game::Traffic::TrafficManager::NodesMaxDistance);
        for (const KerbStretch& k : kerbs)
            if (k.northSouth == northSouth && std::fabs(k.street - line) < 0.1f)
                for (float c : {k.middle - kKerbHalf, k.middle, k.middle + kKerbHalf}) roads.At(at(c), 2)->LineCount = 1;
    };
    for (int i = 0; i < kStreets; ++i) {
        float c = StreetAt(i);
        street(true, c, southEnd, kHalf - 5.0f, [c](float z) { return Vector3(c, 0.0f, z); });
        street(false, c, -kHalf + 5.0f, kHalf - 5.0f, [c](float x) { return Vector3(x, 0.0f, c); });
    }
    // A road along the quay links the southern ends.
    street(false, southEnd, StreetAt(0), StreetAt(kStreets - 1), [southEnd](float x) { return Vector3(x, 0.0f, southEnd); });
    // Sidewalks: a loop around every block, and crossings over the streets between the corners.
    for (const Rect2& r : BlockRects()) {
        Vector3 a(r.x0 - 2.0f, 0.0f, r.z0 - 2.0f), b(r.x1 + 2.0f, 0.0f, r.z0 - 2.0f), c(r.x1 + 2.0f, 0.0f, r.z1 + 2.0f),
            d(r.x0 - 2.0f, 0.0f, r.z1 + 2.0f);
        walks.Segment(a, b, 2, 0.3f, 25.0f);
        walks.Segment(b, c, 2, 0.3f, 25.0f);
        walks.Segment(c, d, 2, 0.3f, 25.0f);
        walks.Segment(d, a, 2, 0.3f, 25.0f);
    }
    for (const Rect2& r : BlockRects())
        for (const Rect2& o : BlockRects()) {
            bool east = std::fabs(o.x0 - r.x1 - 2 * kCorridor) < 0.1f && std::fabs(o.z0 - r.z0) < 0.1f;
            bool north = std::fabs(o.z0 - r.z1 - 2 * kCorridor) < 0.1f && std::fabs(o.x0 - r.x0) < 0.1f;
            if (east) {
                walks.TwoWay(walks.At(Vector3(r.x1 + 2.0f, 0.0f, r.z0 - 2.0f), 2), walks.At(Vector3(o.x0 - 2.0f, 0.0f, o.z0 - 2.0f), 2), 0.3f);
                walks.TwoWay(walks.At(Vector3(r.x1 + 2.0f, 0.0f, r.z1 + 2.0f), 2), walks.At(Vector3(o.x0 - 2.0f, 0.0f, o.z1 + 2.0f), 2), 0.3f);
            }
            if (north) {
                walks.TwoWay(walks.At(Vector3(r.x0 - 2.0f, 0.0f, r.z1 + 2.0f), 2), walks.At(Vector3(o.x0 - 2.0f, 0.0f, o.z0 - 2.0f), 2), 0.3f);
                walks.TwoWay(walks.At(Vector3(r.x1 + 2.0f, 0.0f, r.z1 + 2.0f), 2), walks.At(Vector3(o.x1 + 2.0f, 0.0f, o.z0 - 2.0f), 2), 0.3f);
            }
        }
}

void City::Build(GameObject* stash) {
    GameObject* city = Root("City");
    city->isStatic = true;
    Ground(city);
    Streets(city);
    Blocks(city);
    Waterfront(city);
    Props();
    Respawners();
    People();
    PedestrianWeights();
    TrafficLights();
    Services();
    Graphs();
    ParkedCars();
    if (stash)
        if (auto* s = stash->GetComponent<StashManager>()) {
            s->RootCity = city;
            for (GameObject* go : stashed) s->ObjectsToManage.push_back(go);
        }
}

// Parked cars: one at the kerb in reach of the player's start, one in an alley of each block, two at the police station.
void City::ParkedCars() {
    GameObject* root = Root("ParkedCars");
    MakeParkedCarSpot(Stashed(root, "ParkedCar", Vector3(StreetAt(4) - kRoadHalf + 1.6f, 0.1f, -364.0f)), kCarTemplate, 0.0f);
    // A yellow robot in its car form across the avenue from the start.
    MakeParkedCarSpot(Stashed(root, "ParkedRobotCar", Vector3(StreetAt(4) + kRoadHalf - 1.6f, 0.1f, -372.0f)), kParkedRobotCarTemplate, 180.0f);
    auto blocks = BlockRects();
    const size_t police = static_cast<size_t>(kPoliceBlock);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Rect2& r = blocks[i];
        if (i == police) continue;
        // In the mouth of an alley on the block's south side, nose in or out. Not at the kerb: the
        // traffic keeps to its lane and would queue behind a car standing in it for good.
        const float x = rng_.Range(r.x0 + 10.0f, r.x1 - 10.0f);
        const bool noseIn = rng_.Unit() < 0.5f;
        const std::vector<float>& alleys = southAlleys_[i];
        if (alleys.empty()) continue;
        const float alley = *std::min_element(alleys.begin(), alleys.end(), [x](float a, float b) { return std::fabs(a - x) < std::fabs(b - x); });
        // Close to the passenger's wall, so the driver's door has room to walk up to and open.
        const float toPassengerSide = noseIn ? 0.8f : -0.8f;
        MakeParkedCarSpot(Stashed(root, "ParkedCar", Vector3(alley + toPassengerSide, 0.1f, r.z0 + 2.8f)), kCarTemplate, noseIn ? 0.0f : 180.0f);
    }
    const Rect2& station = blocks[police];
    for (float dx : {-7.0f, 7.0f})
        MakeParkedCarSpot(Stashed(root, "PoliceParking", Vector3(station.cx() + dx, 0.1f, station.z0 - kWalk - 1.6f)), kPoliceCarTemplate,
                          90.0f);

    // Two-wheelers: a motorbike and a bicycle on the pavement's kerb edge ahead of the start, one of
    // either at the north kerb of every other block, a bicycle beside every metro entrance.
    GameObject* bikes = Root("ParkedBikes");
    const float startKerb = StreetAt(4) - kRoadHalf - 1.0f;
    MakeParkedCarSpot(Stashed(bikes, "ParkedMotorbike", Vector3(startKerb, 0.3f, -357.0f)), kMotorbikeTemplate, 0.0f);
    MakeParkedCarSpot(Stashed(bikes, "ParkedBicycle", Vector3(startKerb, 0.3f, -351.0f)), kBicycleTemplate, 0.0f);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Rect2& r = blocks[i];
        if (i == police || i % 2 == 0 || r.z1 + kWalk + 1.2f > kHalf - kCorridor) continue;
        const bool motor = i % 4 == 1;
        // On the pavement's kerb edge, out of the road's kerb lane.
        MakeParkedCarSpot(Stashed(bikes, motor ? "ParkedMotorbike" : "ParkedBicycle", Vector3(r.cx() + 6.0f, 0.3f, r.z1 + kWalk - 1.0f)),
                          motor ? kMotorbikeTemplate : kBicycleTemplate, 270.0f);
    }
    const int stations[4][2] = {{1, 1}, {7, 1}, {1, 7}, {7, 7}};
    for (auto& st : stations)
        MakeParkedCarSpot(Stashed(bikes, "MetroBicycle", Vector3(StreetAt(st[0]) + kRoadHalf + kWalk + 6.2f, 0.1f, StreetAt(st[1]) + kRoadHalf + kWalk + 2.0f)),
                          kBicycleTemplate, 0.0f);

    // The show row on the quay, south-west of the start between the first street and the quay road,
    // clear of the avenue's way down to it: one of each kind, facing the city (the spider at the west
    // end, where its legs have room).
    GameObject* show = Root("VehicleShowRow");
    const char* row[] = {kMotorbikeTemplate, kBicycleTemplate, kTankTemplate, kMechTemplate};
    constexpr float kShowZ = kQuayZ - 10.0f;
    MakeParkedCarSpot(Stashed(show, "ShowMechSpider", Vector3(-72.0f, 0.1f, kShowZ)), kMechSpiderTemplate, 0.0f);
    for (size_t i = 0; i < std::size(row); ++i)
        MakeParkedCarSpot(Stashed(show, std::string("Show") + row[i], Vector3(-60.0f + 10.0f * static_cast<float>(i), 0.1f, kShowZ)), row[i], 0.0f);

    // The helicopter pad east of the avenue: a dark deck with a yellow ring and H, a helicopter on it.
    const Vector3 pad(24.0f, 0.0f, kShowZ);
    GameObject* heliPad = Child(show, "HeliPad", pad);
    Box(heliPad, "Deck", Vector3(0.0f, 0.06f, 0.0f), Vector3(16.0f, 0.12f, 16.0f), "HeliPad", "SimpleStaticObject", true);
    Box(heliPad, "Ring", Vector3(0.0f, 0.125f, 0.0f), Vector3(12.0f, 0.01f, 12.0f), "HeliPadMark", nullptr, false, "Cylinder");
    Box(heliPad, "Inner", Vector3(0.0f, 0.13f, 0.0f), Vector3(10.8f, 0.01f, 10.8f), "HeliPad", nullptr, false, "Cylinder");
    for (float x : {-1.6f, 1.6f}) Box(heliPad, "H", Vector3(x, 0.135f, 0.0f), Vector3(0.7f, 0.01f, 5.0f), "HeliPadMark", nullptr, false);
    Box(heliPad, "H", Vector3(0.0f, 0.135f, 0.0f), Vector3(2.5f, 0.01f, 0.7f), "HeliPadMark", nullptr, false);
    MakeParkedCarSpot(Stashed(show, "PadHelicopter", pad + Vector3(0.0f, 0.3f, 0.0f)), kHelicopterTemplate, 0.0f);
    MakeParkedCarSpot(Stashed(show, "ShowRobotCar", Vector3(-20.0f, 0.1f, kShowZ)), kParkedRobotCarTemplate, 0.0f);
}

// A picture named for a link in the scene file (the file itself is written with the art).
std::shared_ptr<Texture2D> Named(const std::string& name) {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->name = name;
    return t;
}

// The city's light maps seen from above, one texel per 2 m: shade where the ground meets a wall
// (alpha) and the pools of the street lamps (colour), full at night, faint at dusk, none by day.
void BakeLightMaps(const City& city, CityOutput& out) {
    constexpr int kSize = 512;
    const float metres = kCityLightSize / kSize;
    std::vector<float> shade(kSize * kSize, 1.0f), lamp(kSize * kSize, 0.0f);
    auto texel = [&](float x, float z, int& i, int& j) {
        i = static_cast<int>((x + kCityLightSize * 0.5f) / metres);
        j = static_cast<int>((z + kCityLightSize * 0.5f) / metres);
    };
    auto centre = [&](int i, int j, float& x, float& z) {
        x = (static_cast<float>(i) + 0.5f) * metres - kCityLightSize * 0.5f;
        z = (static_cast<float>(j) + 0.5f) * metres - kCityLightSize * 0.5f;
    };
    constexpr float kReach = 3.0f;
    for (const Rect2& r : city.footprints) {
        int i0, j0, i1, j1;
        texel(r.x0 - kReach, r.z0 - kReach, i0, j0);
        texel(r.x1 + kReach, r.z1 + kReach, i1, j1);
        for (int j = std::max(0, j0); j <= std::min(kSize - 1, j1); ++j)
            for (int i = std::max(0, i0); i <= std::min(kSize - 1, i1); ++i) {
                float x, z;
                centre(i, j, x, z);
                float dx = std::max({r.x0 - x, 0.0f, x - r.x1}), dz = std::max({r.z0 - z, 0.0f, z - r.z1});
                float d = std::sqrt(dx * dx + dz * dz);
                if (d < kReach) shade[static_cast<size_t>(j * kSize + i)] = std::min(shade[static_cast<size_t>(j * kSize + i)], 0.6f + 0.4f * d / kReach);
            }
    }
    constexpr float kPool = 9.0f;
    for (const Vector3& p : city.lampSpots) {
        int i0, j0, i1, j1;
        texel(p.x - kPool, p.z - kPool, i0, j0);
        texel(p.x + kPool, p.z + kPool, i1, j1);
        for (int j = std::max(0, j0); j <= std::min(kSize - 1, j1); ++j)
            for (int i = std::max(0, i0); i <= std::min(kSize - 1, i1); ++i) {
                float x, z;
                centre(i, j, x, z);
                float d = std::sqrt((x - p.x) * (x - p.x) + (z - p.z) * (z - p.z));
                if (d < kPool) lamp[static_cast<size_t>(j * kSize + i)] += 0.35f * (1.0f - d / kPool) * (1.0f - d / kPool);
            }
    }
    const std::pair<const char*, float> sets[] = {{"CityLightDay", 0.0f}, {"CityLightNight", 1.0f}, {"CityLightDusk", 0.35f}};
    for (auto& [name, strength] : sets) {
        float k = strength;
        out.files.emplace_back(std::string("Textures/") + name + ".png", Png(kSize, kSize, 1, [&, k](int x, int y, Rng&) {
                                   size_t at = static_cast<size_t>(y * kSize + x);
                                   float l = std::min(lamp[at], 0.5f) * k;
                                   return Color32(Byte(l), Byte(l * 0.78f), Byte(l * 0.5f), Byte(shade[at]));
                               }));
    }
}

// The sky's cycle: the sun turning over the city, the windows, shops and street lamps lit at night
// and the light maps of each time of day.
void DayAndNight(City& city, const std::vector<GameObject*>& baseRoots) {
    GameObject* env = city.Root("DayNight");
    auto* modifier = env->AddComponent<MaterialModifier>();
    const std::pair<const char*, const char*> lit[] = {{"Concrete", "FacadeConcreteLit"}, {"Brick", "FacadeBrickLit"},
                                                       {"Glass", "FacadeGlassLit"},       {"Stone", "FacadeStoneLit"},
                                                       {"Hospital", "FacadeConcreteLit"}, {"Police", "FacadeConcreteLit"},
                                                       {"Storefront", "StorefrontLit"}};
    for (auto& [material, picture] : lit)
        modifier->Mats.push_back(MaterialInfo{city.Material(material), Color(0.9f, 0.85f, 0.75f, 1.0f), Named(picture), false});
    modifier->Mats.push_back(MaterialInfo{city.Material("LampGlow"), Color(1.0f, 0.82f, 0.55f, 1.0f), nullptr, false});
    auto* maps = env->AddComponent<LightMapsManager>();
    for (const char* name : {"CityLightDay", "CityLightNight", "CityLightDusk"}) {
        LightMapInfo info;
        info.Light.push_back(Named(name));
        maps->Infos.push_back(info);
    }
    auto* cycle = env->AddComponent<DayNightManager>();
    // Ten minutes a day: five of daylight, five of night.
    cycle->secondsInDay = 600.0f;
    cycle->DayLightColor = Color(1.0f, 0.95f, 0.86f, 1.0f);
    cycle->DawnDuskLightColor = Color(1.0f, 0.68f, 0.42f, 1.0f);
    cycle->NightLightColor = Color(0.42f, 0.5f, 0.72f, 1.0f);
    cycle->DayAmbientColor = Color(0.58f, 0.62f, 0.7f, 1.0f);
    cycle->DawnDuskAmbientColor = Color(0.5f, 0.44f, 0.46f, 1.0f);
    cycle->NightAmbientColor = Color(0.2f, 0.23f, 0.33f, 1.0f);
    // Things on the sky round the zenith, which the cycle plays and stops: `count` of them, each
    // `degrees` across, all out within a third of a second.
    auto skyField = [&](const char* name, int count, float degrees, float spread, float lifetime, const char* material) {
        GameObject* field = city.Child(env, name, Vector3::zero());
        field->transform()->set_localRotation(Quaternion::LookRotation(Vector3::up(), Vector3::forward()));
        auto* ps = field->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->loop = true;
        ps->maxParticles = count;
        ps->emissionRate = static_cast<float>(count) * 3.5f;
        ps->startLifetime = lifetime;
        ps->startSpeed = 1.0f;
        ps->startSize = degrees;
        ps->shapeAngle = spread;
        ps->shapeRadius = 0.0f;
        ps->material = city.Material(material);
        return ps;
    };
    // The star field, played from dusk to dawn.
    cycle->Stars = skyField("Stars", 900, 0.2f, 88.0f, 1e7f, "Stars");
    // Far clouds beyond the drifting ones, at every draw distance: soft puffs that come with the
    // day and are cleared at dusk, so each day has its own. A day and more of life, short enough
    // that a frame still counts against it (they fade in and out by it).
    cycle->clouds = skyField("CloudParticles", 30, 12.0f, 80.0f, 1e5f, "SkyCloud");
    for (GameObject* go : baseRoots)
        if (auto* light = go->GetComponent<Light>(); light && light->type == LightType::Directional) {
            // The cycle starts at 50 degrees: the sun high in the south-east, moving over to the
            // north-west, so shadows fall across the streets as well as along them.
            go->transform()->set_rotation(Quaternion::Euler(50.0f, -60.0f, 0.0f));
            cycle->DirLight = light;
            break;
        }
}

// Clouds drifting north over the city, above the tallest towers: three shapes of lumpy puffs,
// kept inactive, which the spawner copies into its box.
void Clouds(City& city) {
    constexpr float kHeight = 145.0f;
    const Vector3 box(700.0f, 30.0f, 200.0f);
    GameObject* sky = city.Root("Clouds");
    sky->transform()->set_position(Vector3(0.0f, kHeight, -150.0f));
    sky->transform()->set_localScale(box);
    auto* spawner = sky->AddComponent<CloudSpawner>();
    spawner->poolSize = 36;
    spawner->SpawnRate = 6.0f;
    spawner->CountPerSpawn = 1;
    spawner->DistnceToDeSpawn = 560.0f;
    spawner->speed = 3.0f;
    GameObject* shapes = city.Root("CloudShapes");
    shapes->SetActive(false);
    // Puffs per shape: centre and size in metres.
    const std::vector<std::pair<Vector3, Vector3>> kShapes[] = {
        {{Vector3(0, 0, 0), Vector3(34, 12, 24)}, {Vector3(-16, -2, 3), Vector3(22, 9, 17)}, {Vector3(17, -1, -2), Vector3(24, 10, 18)},
         {Vector3(4, 5, 2), Vector3(20, 10, 16)}},
        {{Vector3(0, 0, 0), Vector3(26, 10, 20)}, {Vector3(-12, -1, -4), Vector3(18, 8, 14)}, {Vector3(13, -2, 3), Vector3(16, 7, 14)}},
        {{Vector3(0, 0, 0), Vector3(44, 11, 28)}, {Vector3(-24, -2, 2), Vector3(26, 9, 20)}, {Vector3(22, -1, -3), Vector3(30, 10, 22)},
         {Vector3(-6, 5, 0), Vector3(24, 9, 18)}, {Vector3(10, 4, 5), Vector3(18, 8, 14)}},
    };
    auto material = city.Material("Cloud");
    auto lumpy = City::MeshNamed("TreeCrown");
    int n = 0;
    for (const auto& puffs : kShapes) {
        GameObject* cloud = city.Child(shapes, "Cloud " + std::to_string(++n), Vector3::zero());
        // Copies sit under the spawner, whose scale is its box: this undoes it.
        cloud->transform()->set_localScale(Vector3(1.0f / box.x, 1.0f / box.y, 1.0f / box.z));
        // Copies start asleep too, until the spawner sends them out.
        cloud->SetActive(false);
        for (const auto& [centre, size] : puffs) {
            GameObject* puff = city.Child(cloud, "Puff", centre);
            puff->transform()->set_localScale(size);
            puff->AddComponent<MeshFilter>()->set_sharedMesh(lumpy);
            auto* r = puff->AddComponent<MeshRenderer>();
            r->set_sharedMaterial(material);
            // High over the streets their shadows would only sweep the city dark.
            r->shadowCastingMode = ShadowCastingMode::Off;
            r->receiveShadows = false;
        }
        spawner->Clouds.push_back(cloud);
    }
}

std::string GraphText(Graph& g) {
    std::vector<std::string> messages;
    std::string text = json::Serialize(g, &messages);
    return text + "\n";
}

}  // namespace

namespace {

// A number from 0 to 1 fixed by a cell, for per-window and per-brick variety.
float Hash(int a, int b, int c = 0) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^ static_cast<uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}
Color32 Rgb(float r, float g, float b) { return Color32(Byte(r), Byte(g), Byte(b), 255); }
Color32 Rgb(const Color& c, float k = 1.0f) { return Rgb(c.r * k, c.g * k, c.b * k); }

enum class Facade { Concrete, Brick, Glass, Stone };
constexpr int kFacadePx = 1024;     // 12 m: four bays of 3 m, four floors
constexpr int kCell = kFacadePx / 4;  // one bay of one floor
constexpr int kLitPx = 128;         // the emission map of the same 12 m

// Where the window of a bay lies in its cell, in pixels: x0, y0, x1, y1.
void WindowRect(Facade f, int& x0, int& y0, int& x1, int& y1) {
    switch (f) {
        case Facade::Concrete: x0 = 46, y0 = 72, x1 = 210, y1 = 222; break;
        case Facade::Brick: x0 = 66, y0 = 64, x1 = 190, y1 = 220; break;
        case Facade::Glass: x0 = 6, y0 = 46, x1 = 250, y1 = 250; break;
        case Facade::Stone: x0 = 82, y0 = 40, x1 = 174, y1 = 228; break;
    }
}

Color32 FacadePixel(Facade f, int x, int y, Rng& rng) {
    const int cx = x % kCell, cy = y % kCell, bay = x / kCell, floor = y / kCell;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WindowRect(f, x0, y0, x1, y1);
    const float grain = rng.Range(-0.025f, 0.025f);
    const bool inWindow = cx >= x0 && cx < x1 && cy >= y0 && cy < y1;
    const int frame = f == Facade::Glass ? 5 : 9;
    if (inWindow) {
        bool onFrame = cx < x0 + frame || cx >= x1 - frame || cy < y0 + frame || cy >= y1 - frame;
        int mid = (x0 + x1) / 2;
        bool mullion = std::abs(cx - mid) < 3 || (f != Facade::Glass && std::abs(cy - (y0 + (y1 - y0) * 2 / 3)) < 3);
        Color frameColour = f == Facade::Brick ? Color(0.93f, 0.93f, 0.9f, 1) : f == Facade::Stone ? Color(0.25f, 0.22f, 0.2f, 1)
                            : f == Facade::Glass                     ? Color(0.18f, 0.2f, 0.22f, 1)
                                                                     : Color(0.32f, 0.33f, 0.35f, 1);
        if (onFrame || mullion) return Rgb(frameColour, 1.0f + grain);
        // Glass: dark, bluish, a sky reflection fading down and a diagonal sheen; some blinds drawn.
        float v = static_cast<float>(cy - y0) / static_cast<float>(y1 - y0), u = static_cast<float>(cx - x0) / static_cast<float>(x1 - x0);
        float sheen = std::fabs(u - v * 0.6f - 0.2f) < 0.07f ? 0.08f : 0.0f;
        float blind = Hash(bay, floor, static_cast<int>(f)) < 0.25f && v > 0.55f ? 0.18f : 0.0f;
        float base = f == Facade::Glass ? 0.22f : 0.14f;
        return Rgb(base + 0.1f * v + sheen + blind * 0.9f, base + 0.13f * v + sheen + blind * 0.8f, base + 0.2f * v + sheen + blind * 0.6f);
    }
    switch (f) {
        case Facade::Concrete: {
            bool joint = cx < 2 || cy < 2 || (cy > 66 && cy < 70);
            bool sill = cy >= 62 && cy < 72 && cx >= x0 - 8 && cx < x1 + 8;
            if (sill) return Grey(0.86f + grain);
            return joint ? Grey(0.55f) : Rgb(0.74f + grain, 0.73f + grain, 0.7f + grain);
        }
        case Facade::Brick: {
            constexpr int course = 12, brick = 36;
            int row = y / course, ox = (row % 2) * (brick / 2);
            bool mortar = y % course < 2 || (x + ox) % brick < 2;
            bool lintel = cy >= y1 && cy < y1 + 12 && cx >= x0 - 10 && cx < x1 + 10;
            bool sill = cy >= y0 - 10 && cy < y0 && cx >= x0 - 8 && cx < x1 + 8;
            if (lintel || sill) return Grey(0.82f + grain);
            if (mortar) return Rgb(0.72f, 0.7f, 0.66f);
            float k = 0.85f + 0.3f * Hash((x + ox) / brick, row);
            return Rgb(0.62f * k + grain, 0.3f * k + grain, 0.22f * k + grain);
        }
        case Facade::Glass:
            // The floor slabs between the bands of glass.
            return Rgb(0.3f + grain, 0.32f + grain, 0.35f + grain);
        case Facade::Stone: {
            bool joint = y % 32 < 2 || (x + (y / 32 % 2) * 40) % 80 < 2;
            bool keystone = cy >= y1 && cy < y1 + 16 && std::abs(cx - (x0 + x1) / 2) < 12;
            bool cornice = cy >= 240;
            if (keystone || cornice) return Rgb(0.8f + grain, 0.76f + grain, 0.66f + grain);
            float k = 0.92f + 0.12f * Hash(x / 80, y / 32);
            return joint ? Rgb(0.55f, 0.52f, 0.46f) : Rgb(0.74f * k + grain, 0.69f * k + grain, 0.58f * k + grain);
        }
    }
    return Grey(0.5f);
}

// The windows lit at night: about half, warm or cool, per window of the 4 by 4.
Color32 FacadeLitPixel(Facade f, int x, int y) {
    const int scale = kFacadePx / kLitPx;
    int fx = x * scale, fy = y * scale;
    int cx = fx % kCell, cy = fy % kCell, bay = fx / kCell, floor = fy / kCell;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WindowRect(f, x0, y0, x1, y1);
    if (cx < x0 + 10 || cx >= x1 - 10 || cy < y0 + 10 || cy >= y1 - 10) return Color32(0, 0, 0, 255);
    float h = Hash(bay, floor, 7 + static_cast<int>(f));
    if (h > 0.55f) return Color32(0, 0, 0, 255);
    return h < 0.12f ? Rgb(0.55f, 0.65f, 0.8f) : Rgb(1.0f, 0.78f, 0.45f);
}

// Road markings across `across` metres of a 14 m road and `along` it: edge lines, dashed lane
// lines and a double centre line on worn asphalt.
Color32 RoadPixel(float across, float along, Rng& rng, bool marked) {
    float a = 0.28f + rng.Range(-0.035f, 0.035f);
    Color32 asphalt = Rgb(a, a, a * 1.04f);
    if (!marked) return asphalt;
    float wear = rng.Range(0.0f, 1.0f) < 0.1f ? 0.75f : 1.0f;
    auto line = [&](float centre, float half) { return std::fabs(across - centre) < half; };
    if (line(0.35f, 0.07f) || line(kRoadTile - 0.35f, 0.07f)) return Grey(0.86f * wear);
    bool dash = std::fmod(along, 7.0f) < 3.0f;
    if (dash && (line(kRoadTile * 0.25f, 0.06f) || line(kRoadTile * 0.75f, 0.06f))) return Grey(0.86f * wear);
    if (line(kRoadTile * 0.5f - 0.12f, 0.05f) || line(kRoadTile * 0.5f + 0.12f, 0.05f)) return Rgb(0.9f * wear, 0.72f * wear, 0.18f * wear);
    return asphalt;
}

}  // namespace

// A tree's crown: a sphere of 80 triangles (the primitive's 768 cost a software rasteriser too much
// for a street of trees), its radius jittered so it reads as leaves rather than a ball.
std::string CrownMesh() {
    MeshFile f;
    constexpr int kSegments = 8, kRings = 6;
    for (int r = 0; r < kRings; ++r) {
        float lat = -Maths::PI * 0.5f + Maths::PI * static_cast<float>(r) / (kRings - 1);
        for (int seg = 0; seg <= kSegments; ++seg) {
            float lon = 2.0f * Maths::PI * static_cast<float>(seg % kSegments) / kSegments;
            Vector3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            float bump = (r == 0 || r == kRings - 1) ? 1.0f : 0.9f + 0.2f * Hash(r, seg % kSegments, 11);
            f.vertices.push_back(n * (0.5f * bump));
            f.normals.push_back(n);
            f.uv.push_back(Vector2(static_cast<float>(seg) / kSegments, static_cast<float>(r) / (kRings - 1)));
        }
    }
    constexpr int row = kSegments + 1;
    for (int r = 0; r + 1 < kRings; ++r)
        for (int seg = 0; seg < kSegments; ++seg) {
            int a = r * row + seg, c = a + row;
            f.triangles.insert(f.triangles.end(), {a, c, c + 1, a, c + 1, a + 1});
        }
    return json::Serialize(f) + "\n";
}

void GenerateArt(CityOutput& out) {
    GenerateVehicleArt(out);
    for (const MaterialSpec& m : kMaterials) out.files.emplace_back(std::string("Materials/") + m.name + ".json", MaterialText(m));
    out.files.emplace_back("Meshes/TreeCrown.json", CrownMesh());
    const std::pair<const char*, Facade> facades[] = {
        {"Concrete", Facade::Concrete}, {"Brick", Facade::Brick}, {"Glass", Facade::Glass}, {"Stone", Facade::Stone}};
    for (auto& [name, style] : facades) {
        Facade f = style;
        out.files.emplace_back(std::string("Textures/Facade") + name + ".png",
                               Png(kFacadePx, kFacadePx, 21 + static_cast<uint32_t>(f), [f](int x, int y, Rng& rng) { return FacadePixel(f, x, y, rng); }));
        out.files.emplace_back(std::string("Textures/Facade") + name + "Lit.png",
                               Png(kLitPx, kLitPx, 1, [f](int x, int y, Rng&) { return FacadeLitPixel(f, x, y); }));
    }
    // Street level: 12 m of shop windows and doors under a sign band, on a dark plinth.
    auto storefront = [](int x, int y, Rng& rng, bool lit) {
        const float m = 1024.0f / kFacadeTile;  // pixels per metre
        float u = static_cast<float>(x) / m, v = static_cast<float>(y) / (256.0f / kFloor);
        float bayU = std::fmod(u, 6.0f);
        int shop = static_cast<int>(u / 6.0f);
        bool sign = v > 2.45f && v < 2.95f;
        bool plinth = v < 0.18f;
        bool door = bayU > 0.5f && bayU < 1.6f && v < 2.25f;
        bool doorFrame = door && (bayU < 0.58f || bayU > 1.52f || v > 2.17f);
        bool window = bayU > 2.0f && bayU < 5.7f && v > 0.45f && v < 2.3f;
        bool windowFrame = window && (bayU < 2.08f || bayU > 5.62f || v < 0.53f || v > 2.22f || std::fabs(bayU - 3.85f) < 0.04f);
        if (lit) {
            if ((window && !windowFrame) || (door && !doorFrame && v > 0.9f)) return Rgb(1.0f, 0.85f, 0.6f);
            if (sign) return Rgb(Color::HSVToRGB(Hash(shop, 3), 0.7f, 0.6f));
            return Color32(0, 0, 0, 255);
        }
        if (sign) {
            Color c = Color::HSVToRGB(Hash(shop, 3), 0.55f, 0.75f);
            bool letters = v > 2.58f && v < 2.82f && bayU > 1.0f && bayU < 5.0f && std::fmod(bayU * 3.0f, 1.0f) < 0.6f;
            return letters ? Grey(0.95f) : Rgb(c);
        }
        if (doorFrame || windowFrame) return Grey(0.2f);
        if (door) return v > 0.9f ? Rgb(0.2f, 0.24f, 0.27f) : Rgb(0.3f, 0.2f, 0.12f);
        if (window) {
            float w = 0.16f + 0.1f * (v - 0.45f) / 1.85f;
            return Rgb(w + 0.05f, w + 0.08f, w + 0.12f);
        }
        if (plinth) return Grey(0.25f + rng.Range(0.0f, 0.03f));
        return Grey(0.62f + rng.Range(-0.03f, 0.03f));
    };
    out.files.emplace_back("Textures/Storefront.png", Png(1024, 256, 31, [&](int x, int y, Rng& rng) { return storefront(x, y, rng, false); }));
    out.files.emplace_back("Textures/StorefrontLit.png", Png(256, 64, 31, [&](int x, int y, Rng& rng) { return storefront(x * 4, y * 4, rng, true); }));
    out.files.emplace_back("Textures/Roof.png", Png(256, 256, 33, [](int x, int y, Rng& rng) {
                               bool seam = x % 128 < 2 || y % 128 < 2;
                               float g = 0.36f + rng.Range(-0.08f, 0.08f);
                               return seam ? Grey(0.24f) : Rgb(g, g * 0.98f, g * 0.94f);
                           }));
    // 14 m of road in 512 pixels either way, markings along v (north-south) or u (east-west).
    const float roadPx = 512.0f / kRoadTile;
    out.files.emplace_back("Textures/RoadNS.png", Png(512, 512, 41, [roadPx](int x, int y, Rng& rng) {
                               return RoadPixel(static_cast<float>(x) / roadPx, static_cast<float>(y) / roadPx, rng, true);
                           }));
    out.files.emplace_back("Textures/RoadEW.png", Png(512, 512, 41, [roadPx](int x, int y, Rng& rng) {
                               return RoadPixel(static_cast<float>(y) / roadPx, static_cast<float>(x) / roadPx, rng, true);
                           }));
    out.files.emplace_back("Textures/RoadPlain.png", Png(512, 512, 43, [](int, int, Rng& rng) { return RoadPixel(1.0f, 1.0f, rng, false); }));
    // Zebra stripes: half-metre bars across the 14 m width of the crossing.
    auto zebra = [roadPx](float across, Rng& rng) {
        bool bar = across > 0.5f && across < kRoadTile - 0.5f && std::fmod(across - 0.5f, 1.0f) < 0.5f;
        return bar ? Grey(0.88f + rng.Range(-0.04f, 0.02f)) : RoadPixel(1.0f, 1.0f, rng, false);
        (void)roadPx;
    };
    out.files.emplace_back("Textures/ZebraNS.png", Png(512, 64, 45, [&](int x, int, Rng& rng) { return zebra(static_cast<float>(x) / roadPx, rng); }));
    out.files.emplace_back("Textures/ZebraEW.png", Png(64, 512, 45, [&](int, int y, Rng& rng) { return zebra(static_cast<float>(y) / roadPx, rng); }));
    out.files.emplace_back("Textures/Paving.png", Png(256, 256, 47, [](int x, int y, Rng& rng) {
                               bool joint = x % 128 < 3 || y % 128 < 3;
                               float k = 0.68f + 0.05f * Hash(x / 128, y / 128) + rng.Range(-0.03f, 0.03f);
                               return joint ? Grey(0.45f) : Rgb(k, k * 0.98f, k * 0.94f);
                           }));
    out.files.emplace_back("Textures/Kerb.png", Png(128, 32, 49, [](int x, int, Rng& rng) {
                               return x % 128 < 2 ? Grey(0.5f) : Grey(0.8f + rng.Range(-0.04f, 0.04f));
                           }));
    // A signal head: three lamps, red over amber over green, in a black housing.
    out.files.emplace_back("Textures/TrafficLightHead.png", Png(64, 128, 51, [](int x, int y, Rng&) {
                               const Color lamps[3] = {Color(0.1f, 0.85f, 0.25f, 1), Color(0.95f, 0.65f, 0.1f, 1), Color(0.9f, 0.12f, 0.08f, 1)};
                               for (int i = 0; i < 3; ++i) {
                                   float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - (22.0f + 42.0f * i);
                                   float r = std::sqrt(dx * dx + dy * dy);
                                   if (r < 14.0f) return Rgb(lamps[i], i == 0 ? 1.0f : 0.45f);
                                   if (r < 18.0f) return Grey(0.02f);
                               }
                               return Grey(0.1f);
                           }));
    out.files.emplace_back("Textures/Leaves.png", Png(128, 128, 53, [](int x, int y, Rng& rng) {
                               float k = 0.75f + 0.5f * Hash(x / 6, y / 6) + rng.Range(-0.1f, 0.1f);
                               return Rgb(0.22f * k, 0.42f * k, 0.17f * k);
                           }));
    // Facade windows: rows of dark panes on a light wall, tinted by the material colour.
    out.files.emplace_back("Textures/Windows.png", Png(64, 64, 11, [](int x, int y, Rng& rng) {
                               bool pane = (x % 16) >= 3 && (x % 16) <= 12 && (y % 16) >= 4 && (y % 16) <= 12;
                               return pane ? Grey(0.35f + rng.Range(0.0f, 0.15f)) : Grey(0.95f);
                           }));
    out.files.emplace_back("Textures/Asphalt.png", Png(64, 64, 13, [](int, int, Rng& rng) { return Grey(0.85f + rng.Range(0.0f, 0.15f)); }));
    const std::pair<const char*, std::pair<Color, int>> icons[] = {
        {"Money", {Color(0.95f, 0.75f, 0.1f, 1.0f), 0}},  {"Collection", {Color(0.6f, 0.3f, 0.9f, 1.0f), 4}},
        {"Mission", {Color(1.0f, 0.55f, 0.1f, 1.0f), 2}}, {"Hospital", {Color(0.85f, 0.15f, 0.15f, 1.0f), 1}},
        {"Police", {Color(0.25f, 0.35f, 0.75f, 1.0f), 2}}, {"Metro", {Color(0.2f, 0.55f, 0.3f, 1.0f), 3}},
        {"Port", {Color(0.2f, 0.45f, 0.7f, 1.0f), 3}},     {"Player", {Color(0.1f, 0.7f, 0.3f, 1.0f), 4}},
    };
    for (auto& [name, spec] : icons) out.files.emplace_back(std::string("Textures/Icons/") + name + ".png", Icon(spec.first, spec.second));
}

// The map: its picture (water, quay, blocks, streets and sidewalks, the buildings' footprints seen
// from above, one texel per metre of the city square), the plane it lies on under the city on the
// "MiniMap" layer, the map camera that looks down on it and the player's own mark for the full map.
void Map(const City& city, CityOutput& out, std::vector<GameObject*>& roots) {
    constexpr int kPx = 1024;
    auto street = [](float v) {
        for (int i = 0; i < kStreets; ++i)
            if (std::fabs(v - StreetAt(i)) < kCorridor) return std::fabs(v - StreetAt(i)) < kRoadHalf ? 2 : 1;
        return 0;
    };
    const float perPx = 2.0f * kHalf / kPx;
    std::vector<uint8_t> built(static_cast<size_t>(kPx) * kPx, 0);
    for (const Rect2& r : city.footprints) {
        const int x0 = std::max(0, static_cast<int>((r.x0 + kHalf) / perPx)), x1 = std::min(kPx - 1, static_cast<int>((r.x1 + kHalf) / perPx));
        const int y0 = std::max(0, static_cast<int>((r.z0 + kHalf) / perPx)), y1 = std::min(kPx - 1, static_cast<int>((r.z1 + kHalf) / perPx));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) built[static_cast<size_t>(y) * kPx + static_cast<size_t>(x)] = 1;
    }
    out.files.emplace_back("Textures/CityMap.png", Png(kPx, kPx, 61, [&](int px, int py, Rng&) {
        const float x = -kHalf + (static_cast<float>(px) + 0.5f) * perPx;
        const float z = -kHalf + (static_cast<float>(py) + 0.5f) * perPx;  // rows run from the south
        if (z < kShoreZ) return Color32(46, 92, 150, 255);
        if (z < kQuayZ) {
            // The quay road, and the streets' ways down to it.
            const bool road = (std::fabs(z - kQuayRoadZ) < kRoadHalf && std::fabs(x) < StreetAt(kStreets - 1) + kRoadHalf) ||
                              (z > kQuayRoadZ && street(x) == 2);
            return road ? Color32(58, 60, 66, 255) : Color32(150, 140, 120, 255);
        }
        const int sx = street(x), sz = z > kQuayZ + 8.0f ? street(z) : 0;
        if (sx == 2 || sz == 2) return Color32(58, 60, 66, 255);
        if (sx == 1 || sz == 1) return Color32(170, 170, 165, 255);
        if (built[static_cast<size_t>(py) * kPx + static_cast<size_t>(px)]) return Color32(205, 190, 160, 255);
        return Color32(120, 160, 95, 255);
    }));
    const int layer = LayerNames::NameToLayer(MiniMap::MiniMapLayerName);
    GameObject* world = GameObject::CreateTemplate("MapWorldSpace");
    world->transform()->set_position(Vector3(0.0f, -30.0f, 0.0f));
    world->AddComponent<WorldSpaceForMiniMap>()->Size = Vector2(2.0f * kHalf, 2.0f * kHalf);
    GameObject* root = GameObject::CreateTemplate("MiniMap");
    GameObject* camObject = GameObject::CreateTemplate("MapCamera");
    camObject->transform()->SetParent(root->transform(), false);
    // An orthographic view: its height changes nothing it shows but how much of the city's fog
    // lies between it and the map, so it stands just above the plane and its marks, nearer than
    // even the underwater fog begins.
    camObject->transform()->set_localPosition(Vector3(0.0f, -26.0f, 0.0f));
    camObject->transform()->set_localRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
    auto* cam = camObject->AddComponent<Camera>();
    cam->set_orthographic(true);
    cam->set_orthographicSize(120.0f);
    cam->set_depth(5.0f);
    cam->set_farClipPlane(1000.0f);
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(Color(0.1f, 0.18f, 0.3f, 1.0f));
    if (layer >= 0) cam->set_cullingMask(1 << layer);
    GameObject* playerMark = GameObject::CreateTemplate("PlayerMapMark");
    auto* mark = playerMark->AddComponent<MarkForMiniMap>();
    mark->IconImage = TextureAssets::LoadSprite("UI/Controls/knob.png");
    mark->Color = Color(1.0f, 0.85f, 0.2f, 1.0f);
    mark->IconScale = 24.0f;
    mark->SortLayer = 1.0f;
    playerMark->SetActive(false);
    auto* map = root->AddComponent<MiniMap>();
    map->MiniMapCamera = cam;
    map->WorldSpace = world->GetComponent<WorldSpaceForMiniMap>();
    map->MapTexture = Named("CityMap");
    map->MapPlaneShader = "Unlit";
    map->tintColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    map->PlanePosition = Vector3(0.0f, -30.0f, 0.0f);
    map->PlaneScale = Vector3(2.0f * kHalf / 10.0f, 0.1f, 2.0f * kHalf / 10.0f);
    map->PlayerMark = mark;
    roots.push_back(world);
    roots.push_back(root);
    roots.push_back(playerMark);
}

CityOutput GenerateCity(const CityOptions& options) {
    CityOutput out;
    GenerateArt(out);
    // The city's layers ("SimpleStaticObject", "Water", ...) are the project's.
    SceneFile::LoadTagsAndLayers(&out.problems);
    GenerateVehicleTemplates(out);
    GenerateTransformerTemplates(out);
    SceneLoad base = SceneFile::Read(options.baseSceneText, options.baseSceneName, true);
    out.problems.insert(out.problems.end(), base.problems.begin(), base.problems.end());
    GameObject* stash = nullptr;
    for (GameObject* go : base.roots)
        if (go->GetComponent<StashManager>()) stash = go;
    // The player is its template, placed where the scene part's "Player" stands; the camera rig
    // comes from its template, following the player, right after it.
    GameObject* playerBody = nullptr;
    for (size_t i = 0; i < base.roots.size(); ++i) {
        if (base.roots[i]->tag() != "Player") continue;
        if (!base.roots[i]->GetComponent<Player>()) {
            SceneLoad body = SceneFile::ReadFile(SceneFile::TemplatePath(kPlayerTemplate), true);
            out.problems.insert(out.problems.end(), body.problems.begin(), body.problems.end());
            if (!body.roots.empty()) {
                GameObject* placeholder = base.roots[i];
                body.roots.front()->transform()->SetPositionAndRotation(placeholder->transform()->position(),
                                                                        placeholder->transform()->rotation());
                base.roots[i] = body.roots.front();
                Object::DestroyImmediate(placeholder);
            }
        }
        playerBody = base.roots[i];
        SceneLoad rig = SceneFile::ReadFile(SceneFile::TemplatePath(CameraRig::TemplateName), true);
        out.problems.insert(out.problems.end(), rig.problems.begin(), rig.problems.end());
        if (rig.roots.empty()) break;
        CameraRig::Follow(rig.roots.front(), base.roots[i]->transform());
        base.roots.insert(base.roots.begin() + static_cast<std::ptrdiff_t>(i) + 1, rig.roots.begin(), rig.roots.end());
        break;
    }
    // Scene objects kept as templates of their own (the hit effects, the player's default arsenal,
    // the mission arrow),
    // written into the scene whole.
    for (const char* name : {"BloodHitEffect", "SparksHitEffect", "Weapons/Arsenal", "Missions/DirectionArrow"}) {
        SceneLoad t = SceneFile::ReadFile(SceneFile::TemplatePath(name), true);
        out.problems.insert(out.problems.end(), t.problems.begin(), t.problems.end());
        base.roots.insert(base.roots.end(), t.roots.begin(), t.roots.end());
    }
    // The gameplay interface is laid out in code and written into the scene with it, its HUD
    // linked to the player's stats and weapon controller. Its screen registers before the managers
    // that subscribe to it (the player's set-up, the mission hub), so it goes before the first of them.
    size_t managers = 0;
    while (managers < base.roots.size() && !base.roots[managers]->GetComponent<PlayerManager>()) ++managers;
    base.roots.insert(base.roots.begin() + static_cast<std::ptrdiff_t>(managers), ControlsLayout::BuildInterface(true, playerBody));
    WeaponPanelLayout::Link(base.roots);
    City city(options.seed, out);
    city.Build(stash);
    // The traffic manager of the scene part reads the pedestrian mix from the city's markers.
    for (GameObject* go : base.roots)
        if (auto* traffic = go->GetComponentInChildren<Game::Traffic::TrafficManager>(true))
            for (GameObject* root : city.roots)
                if (root->name() == kPedestrianWeightsName) traffic->CiviliansWeightPoints = root;
    // The mission chain under the hub of the scene part, started at the city's mission start points.
    for (GameObject* go : base.roots) {
        if (!go->GetComponent<Game::GlobalComponent::Qwest::GameEventManager>()) continue;
        // The achievements the hub hears; the menu lists the same template.
        SceneLoad achievements = SceneFile::ReadFile(SceneFile::TemplatePath("Missions/Achievements"), true);
        out.problems.insert(out.problems.end(), achievements.problems.begin(), achievements.problems.end());
        for (GameObject* a : achievements.roots) a->transform()->SetParent(go->transform(), false);
        MissionLayout layout;
        for (GameObject* root : city.roots)
            if (root->name() == "MissionStartPoints")
                for (int i = 0; i < root->transform()->childCount(); ++i) layout.starts.push_back(root->transform()->GetChild(i)->position());
        layout.street = StreetAt;
        layout.roofs = city.serviceRoofs;
        layout.lane = kRoadHalf * 0.5f;
        layout.sidewalk = kRoadHalf + kWalk * 0.5f;
        AuthorMissions(go, layout);
    }
    BakeLightMaps(city, out);
    Map(city, out, base.roots);
    HudLayout::Link(base.roots);
    DayAndNight(city, base.roots);
    Clouds(city);
    std::vector<GameObject*> roots = base.roots;
    roots.insert(roots.end(), city.roots.begin(), city.roots.end());
    out.objectCount += static_cast<int>(roots.size());
    out.stashedCount = static_cast<int>(city.stashed.size());
    std::vector<SceneProblem> written;
    out.files.emplace_back(SceneFile::ScenePath("GamePlay"), SceneFile::Write(roots, true, &written));
    for (auto& p : written) p.file = SceneFile::ScenePath("GamePlay"), out.problems.push_back(p);
    out.roadPoints = static_cast<int>(city.roads.points.size());
    out.sidewalkPoints = static_cast<int>(city.walks.points.size());
    out.files.emplace_back("Resources/Traffic/VehicleGraph.json", GraphText(city.roads.points));
    out.files.emplace_back("Resources/Traffic/PedestrianGraph.json", GraphText(city.walks.points));
    Release(city.roads.points);
    Release(city.walks.points);
    for (GameObject* go : roots) Object::DestroyImmediate(go);
    return out;
}

bool WriteFiles(const CityOutput& out, const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    for (const auto& [relative, bytes] : out.files) {
        fs::path path = fs::path(folder) / relative;
        {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::ostringstream ss;
                ss << in.rdbuf();
                if (ss.str() == bytes) continue;  // unchanged: keep the file's time, so nothing rebuilds
            }
        }
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream o(path, std::ios::binary | std::ios::trunc);
        o << bytes;
        if (!o) {
            if (error) *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

}  // namespace citygen
