/*
 * Builds the smoke, explosion, wreck and siren of the city's cars, in steps tied together by
 * names. The art step queues one puff texture and a file for each material row; the templates look
 * those materials up, so the files have to be on disk first. The smoke, blast and wreck templates
 * are registered next, and the damage set-up then finds them by name for a car's status. One small
 * record describes each particle system and one function builds it. The siren set-up stands apart
 * and uses none of these templates.
 */
#include "tools/citygen/VehicleEffects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Serializer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tools/citygen/VehicleContent.h"
#include "vehicles/PoliceSiren.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/Explosion.h"

namespace citygen {

using namespace platform;
using namespace Game::Vehicle;

namespace {

// Ordered Low, Medium, Critical: the registering loop and SetUpCarDamage both pair these names by
// index with their own arrays of states, so all three places have to change together.
constexpr const char* kSmokeTemplates[] = {"CarSmokeLow", "CarSmokeMedium", "CarSmokeCritical"};

struct EffectMaterial {
    const char* name;
    const char* shader;
    Color color;
};
// Emit and Shape ask for these rows by name. Smoke and Fire are plain white because each emitter
// brings its own colour in startColor.
const EffectMaterial kMaterials[] = {
    {"Smoke", "Particles/Alpha", Color(1.0f, 1.0f, 1.0f, 1.0f)},
    {"Fire", "Particles/Additive", Color(1.0f, 1.0f, 1.0f, 1.0f)},
    // The glow of a gun's tracer rounds in flight.
    {"Tracer", "Particles/Additive", Color(1.0f, 0.8f, 0.4f, 1.0f)},
    {"CarBurnt", "Lit", Color(0.09f, 0.085f, 0.08f, 1.0f)},
    {"CarBurntMetal", "Lit", Color(0.22f, 0.16f, 0.12f, 1.0f)},
    {"CarBurntGlass", "Lit", Color(0.04f, 0.04f, 0.045f, 1.0f)},
};

// A soft round puff: white, its alpha falling off smoothly to the rim, a little lumpy.
std::string PuffPng() {
    constexpr int kSize = 64;
    Texture2D tex(kSize, kSize);
    std::vector<Color32> px(static_cast<size_t>(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at pixel centres, mapped to -1..1: column 0 gives 0.5 / 64 * 2 - 1 = -0.984
            // and column 63 gives 0.984, so the puff is centred.
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
            const float angle = std::atan2(dy, dx);
            // Round, with a soft and slightly uneven rim.
            const float rim = 0.92f + 0.03f * std::sin(angle * 3.0f + 0.7f);
            // The rim varies between 0.89 and 0.95 in three shallow lobes. That is inside the
            // outermost pixel centres at 0.984, so the border stays transparent and no square edge
            // shows.
            const float r = std::sqrt(dx * dx + dy * dy) / rim;
            // The exponential alone would still be about 0.04 at the rim and leave an edge; the
            // second factor takes it to zero. At r = 0.5 this gives 0.449 * 0.75 = 0.337, an alpha
            // of 86.
            float a = r >= 1.0f ? 0.0f : std::exp(-3.2f * r * r) * (1.0f - r * r);
            px[static_cast<size_t>(y * kSize + x)] = Color32(255, 255, 255, static_cast<uint8_t>(a * 255.0f + 0.5f));
        }
    tex.SetPixels32(std::move(px));
    std::vector<std::uint8_t> bytes = tex.EncodeToPNG();
    // Output files are held as strings; copying by iterators keeps the zero bytes a PNG contains.
    return std::string(bytes.begin(), bytes.end());
}

// Filled by position, so the field order matters: swapping two floats would still compile and
// quietly change the effects. A row that names a material must also spell out loop, duration and
// maxParticles before it.
struct Emitter {
    Color color;
    float size, lifetime, speed, rate, gravity, angle, radius;
    bool loop = true;
    float duration = 1.0f;
    int maxParticles = 200;
    const char* material = "Smoke";
};

// An emitter on a child turned so that its cone points up.
ParticleSystem* Emit(GameObject* parent, const std::string& name, const Emitter& e, bool playOnAwake, const Vector3& at = Vector3::zero()) {
    GameObject* go = Node(parent, name, at, Vector3(-90.0f, 0.0f, 0.0f));
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->loop = e.loop;
    ps->duration = e.duration;
    ps->maxParticles = e.maxParticles;
    ps->startLifetime = e.lifetime;
    ps->startSpeed = e.speed;
    ps->startSize = e.size;
    ps->startColor = e.color;
    ps->gravityModifier = e.gravity;
    ps->emissionRate = e.rate;
    ps->shapeAngle = e.angle;
    ps->shapeRadius = e.radius;
    // In world space the puffs already emitted stay behind as a trail instead of moving along with
    // the car.
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->material = Mat(e.material);
    return ps;
}

// Rate times lifetime gives the live count of a looping emitter: 14 * 1.8 is about 25 here and 26
// * 2.8 about 73 for the black smoke, well under the default cap of 200. Negative gravity makes
// the particles rise.
const Emitter kGreyWisps{Color(0.8f, 0.8f, 0.8f, 0.5f), 0.75f, 1.8f, 1.4f, 14.0f, -0.12f, 14.0f, 0.2f};
const Emitter kGreySmoke{Color(0.4f, 0.4f, 0.41f, 0.7f), 1.15f, 2.4f, 1.8f, 22.0f, -0.15f, 18.0f, 0.3f};
const Emitter kBlackSmoke{Color(0.06f, 0.06f, 0.06f, 0.85f), 1.5f, 2.8f, 2.3f, 26.0f, -0.2f, 16.0f, 0.35f};
const Emitter kFlames{Color(1.0f, 0.45f, 0.12f, 0.85f), 0.7f, 0.55f, 1.8f, 36.0f, -0.3f, 20.0f, 0.35f, true, 1.0f, 200, "Fire"};
const Emitter kFlameCores{Color(1.0f, 0.8f, 0.35f, 0.9f), 0.4f, 0.35f, 1.4f, 28.0f, -0.3f, 12.0f, 0.2f, true, 1.0f, 200, "Fire"};

// The emitters do not play on awake, so a smoke placed on a car shows nothing until it is started.
// Any state other than Low and Medium gets the black smoke and flames.
GameObject* MakeSmoke(const char* name, VehicleStatus::SmokeState state) {
    GameObject* go = GameObject::CreateTemplate(name);
    switch (state) {
        case VehicleStatus::SmokeState::Low:
            Emit(go, "Wisps", kGreyWisps, false);
            break;
        case VehicleStatus::SmokeState::Medium:
            Emit(go, "Smoke", kGreySmoke, false);
            Emit(go, "Wisps", kGreyWisps, false);
            break;
        default:
            Emit(go, "Smoke", kBlackSmoke, false, Vector3(0.0f, 0.25f, 0.0f));
            Emit(go, "Flames", kFlames, false);
            Emit(go, "Cores", kFlameCores, false);
            break;
    }
    return go;
}

// The fireball, a burst of black smoke and flying debris; the scene's blast player gives it back.
GameObject* MakeExplosionFx() {
    // These emitters play at once and do not loop. Each cap has to exceed rate times duration or
    // the burst is cut short: the fireball emits 1400 * 0.2 = 280 of 400, the smoke 220 * 0.45 =
    // 99 of 200.
    GameObject* go = GameObject::CreateTemplate("CarExplosionFx");
    Emit(go, "Fireball", {Color(1.0f, 0.5f, 0.12f, 1.0f), 2.6f, 0.8f, 8.0f, 1400.0f, -0.2f, 85.0f, 1.0f, false, 0.2f, 400, "Fire"}, true);
    Emit(go, "Flash", {Color(1.0f, 0.9f, 0.6f, 1.0f), 4.0f, 0.25f, 3.0f, 300.0f, 0.0f, 90.0f, 0.6f, false, 0.1f, 60, "Fire"}, true);
    Emit(go, "Smoke", {Color(0.08f, 0.08f, 0.08f, 0.8f), 2.8f, 2.6f, 4.0f, 220.0f, -0.15f, 70.0f, 1.2f, false, 0.45f, 200}, true,
         Vector3(0.0f, 0.6f, 0.0f));
    // Keeps the default Smoke material: its alpha blending can show dark specks, which additive
    // blending would make almost invisible. Full gravity pulls them down.
    Emit(go, "Debris", {Color(0.12f, 0.1f, 0.09f, 1.0f), 0.22f, 1.6f, 13.0f, 900.0f, 1.0f, 75.0f, 0.5f, false, 0.1f, 120}, true);
    return go;
}

GameObject* MakeExplosion(GameObject* fx) {
    GameObject* go = GameObject::CreateTemplate(kCarExplosionTemplate);
    auto* e = go->AddComponent<Game::Weapons::Explosion>();
    e->ExplosionFxPrefab = fx;
    e->ExplosionRange = 8.0f;
    e->MaxDamage = 220.0f;
    e->ChangeHumanOnRagdoll = true;
    e->MaxForce = 1500.0f;
    return go;
}

// The burnt shell: the car's own body and cabin in charred colours, four loose wheels, a fire inside.
GameObject* MakeWreck() {
    GameObject* go = GameObject::CreateTemplate(kCarWreckTemplate);
    go->set_layer(LayerNames::NameToLayer("BigDynamic"));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(1300.0f);
    rb->set_drag(0.1f);
    rb->set_angularDrag(0.8f);
    // Above the loose wheels, so the shell drops onto the road when they fly off.
    auto* box = go->AddComponent<BoxCollider>();
    box->set_size(Vector3(1.76f, 0.78f, 4.4f));
    box->set_center(Vector3(0.0f, 1.02f, 0.0f));
    GameObject* model = Node(go, "Model", Vector3(0.0f, 0.32f, 0.0f));
    Shape(model, "Body", "CarBody", "CarBurnt", Vector3::zero(), Vector3::one());
    Shape(model, "Cabin", "CarCabin", "CarBurntGlass", Vector3::zero(), Vector3::one());
    Shape(model, "Roof", "Cube", "CarBurntMetal", Vector3(0.0f, 1.43f, -0.55f), Vector3(1.5f, 0.05f, 1.36f), Vector3(2.0f, 0.0f, 1.5f));
    Shape(model, "FrontBumper", "Cube", "CarBurntMetal", Vector3(0.0f, 0.4f, 2.26f), Vector3(1.7f, 0.18f, 0.1f), Vector3(0.0f, 0.0f, 6.0f));
    Shape(model, "RearBumper", "Cube", "CarBurntMetal", Vector3(0.0f, 0.42f, -2.26f), Vector3(1.76f, 0.2f, 0.1f));
    GameObject* fire = Node(go, "Fire", Vector3(0.0f, 1.2f, 0.6f));
    Emit(fire, "Smoke", kBlackSmoke, true, Vector3(0.0f, 0.3f, 0.0f));
    Emit(fire, "Flames", {Color(1.0f, 0.45f, 0.12f, 0.85f), 0.9f, 0.6f, 1.8f, 48.0f, -0.3f, 30.0f, 0.7f, true, 1.0f, 200, "Fire"}, true);

    auto* wreck = go->AddComponent<DestroyedCar>();
    // A push of one physics step: about 6 m/s sideways for a 20 kg wheel.
    wreck->WheelPushStrength = 6000.0f;
    constexpr float kRadius = 0.32f;
    // Bit by bit, i gives front left, front right, rear left, rear right. Negative x is the left
    // side, which also decides the list the wheel's body joins below.
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const float x = (i % 2 == 0) ? -0.82f : 0.82f;
        GameObject* w = Node(go, std::string(front ? "Front" : "Rear") + (x < 0 ? "Left" : "Right") + "Wheel",
                             Vector3(x, kRadius, front ? 1.42f : -1.38f));
        w->set_layer(LayerNames::NameToLayer("SmallDynamic"));
        // A body of its own, with no joint to the shell, lets the push throw the wheel clear. It
        // starts one radius up, so its sphere just touches the root's ground level.
        auto* wb = w->AddComponent<Rigidbody>();
        wb->set_mass(20.0f);
        wb->set_angularDrag(0.5f);
        w->AddComponent<SphereCollider>()->set_radius(kRadius);
        Shape(w, "Tyre", "Cylinder", "CarBurnt", Vector3::zero(), Vector3(2 * kRadius, 0.12f, 2 * kRadius), Vector3(0.0f, 0.0f, 90.0f));
        // Slightly longer than the tyre and shifted 0.01 outwards, so the hub's face stands proud
        // of the tyre's instead of flickering in the same plane.
        Shape(w, "Hub", "Cylinder", "CarBurntMetal", Vector3(x < 0 ? -0.01f : 0.01f, 0.0f, 0.0f), Vector3(0.36f, 0.125f, 0.36f),
              Vector3(0.0f, 0.0f, 90.0f));
        (x < 0 ? wreck->LeftWheels : wreck->RightWheels).emplace_back(wb);
    }
    return go;
}

}  // namespace

void GenerateVehicleEffectArt(CityOutput& out) {
    out.files.emplace_back("Textures/SmokePuff.png", PuffPng());
    for (const EffectMaterial& m : kMaterials) {
        MaterialFile f;
        f.shader = m.shader;
        f.color = m.color;
        // A test for the prefix: "Particles/Alpha" matches and gets the puff, "Lit" does not and
        // stays untextured. The texture goes by its bare name, so it has to follow the file name
        // queued above.
        if (std::string(m.shader).rfind("Particles/", 0) == 0) f.texture = "SmokePuff";
        out.files.emplace_back(std::string("Materials/") + m.name + ".json", json::Serialize(f) + "\n");
    }
}

void GenerateVehicleEffectTemplates(CityOutput& out) {
    const VehicleStatus::SmokeState states[] = {VehicleStatus::SmokeState::Low, VehicleStatus::SmokeState::Medium,
                                                VehicleStatus::SmokeState::Critical};
    for (size_t i = 0; i < 3; ++i) Register(out, MakeSmoke(kSmokeTemplates[i], states[i]));
    // The explosion template keeps a pointer to this one, so it is built and registered first.
    GameObject* fx = MakeExplosionFx();
    Register(out, fx);
    Register(out, MakeExplosion(fx));
    Register(out, MakeWreck());
}

// Call once per car, after GenerateVehicleEffectTemplates: the templates are found by name, and a
// second call would append the three smokes again.
void SetUpCarDamage(GameObject* car, VehicleStatus* status, const Vector3& smokeAt) {
    status->SmokePoint = Node(car, "SmokePoint", smokeAt);
    const VehicleStatus::SmokeState states[] = {VehicleStatus::SmokeState::Low, VehicleStatus::SmokeState::Medium,
                                                VehicleStatus::SmokeState::Critical};
    for (size_t i = 0; i < 3; ++i) status->CarSmokes.push_back({states[i], SceneFile::FindTemplate(kSmokeTemplates[i])});
    status->DestroyReplace = SceneFile::FindTemplate(kCarWreckTemplate);
    status->Explosion = SceneFile::FindTemplate(kCarExplosionTemplate);
}

void SetUpPoliceSiren(GameObject* car, const Vector3& lightBar) {
    auto* siren = car->AddComponent<PoliceSiren>();
    auto* source = car->AddComponent<AudioSource>();
    source->set_loop(true);
    source->set_playOnAwake(false);
    source->set_spatialBlend(1.0f);
    source->set_minDistance(6.0f);
    source->set_maxDistance(90.0f);
    source->set_volume(0.55f);
    siren->SirenAudioSource = source;
    siren->SirenSound = Clip("police_siren.wav");
    // Each lamp: a glowing lens over the dim one and a coloured light that washes the car and the road.
    auto lamp = [&](const char* name, float x, const char* material, Color colour) {
        // Lenses 0.44 wide at 0.3 either side of the centre leave a gap of 0.16 between blue on
        // the left and red on the right.
        GameObject* go = Node(car, name, lightBar + Vector3(x, 0.0f, 0.0f));
        Shape(go, "Lens", "Cube", material, Vector3(0.0f, 0.005f, 0.0f), Vector3(0.44f, 0.09f, 0.24f));
        auto* light = go->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = colour;
        light->intensity = 2.5f;
        light->range = 9.0f;
        // Switching the object off hides lens and light together, so the lamp starts dark.
        go->SetActive(false);
        return go;
    };
    siren->BlueLight = lamp("SirenBlue", -0.3f, "PoliceLightBlue", Color(0.2f, 0.35f, 1.0f, 1.0f));
    siren->RedLight = lamp("SirenRed", 0.3f, "PoliceLightRed", Color(1.0f, 0.15f, 0.1f, 1.0f));
    // The map marks: the map draws what carries its layer.
    for (const char* name : {"BlueMark", "RedMark"}) {
        // Both marks share one spot above the car and start switched off. The first letter of the
        // name picks the siren's field, so renaming a mark can swap them.
        GameObject* mark = Node(car, name, Vector3(0.0f, 3.0f, 0.0f));
        mark->set_layer(LayerNames::NameToLayer("MiniMap"));
        mark->SetActive(false);
        (name[0] == 'B' ? siren->BlueMark : siren->RedMark) = mark;
    }
}

}  // namespace citygen
