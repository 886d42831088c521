/*
 * Builds the city's vehicles (cars, motorbike, bicycle, helicopter, tank and two walkers) as
 * object trees in code and writes them, with their materials and meshes, into a CityOutput.
 * GenerateVehicleArt emits the materials and the extruded car meshes; GenerateVehicleTemplates
 * makes the controllers, size-and-sound attachments and gun controllers first, then the vehicle
 * bodies that hold pointers to them. Node and Shape assemble the trees, asking for meshes and
 * materials by name, so a name used in a builder has to match the one the art is written under.
 * Node copies the parent's layer at the moment of the call, so a builder sets a vehicle's layer
 * before it adds children. The remaining functions make an extra car template and set up the spots
 * and garages where vehicles appear.
 */
#include "tools/citygen/VehicleContent.h"
#include "tools/citygen/VehicleEffects.h"
#include "tools/animgen/SpiderLegs.h"

#include <cmath>
#include <type_traits>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectRespawner.h"
#include "npc/DriverStatus.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"
#include "player/CharacterSensor.h"
#include "player/WaterSensor.h"
#include "platform/anim/Animator.h"
#include "vehicles/BikeController.h"
#include "vehicles/BikeTrigger.h"
#include "vehicles/CarController.h"
#include "vehicles/DrivableBike.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/MechController.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/TankController.h"
#include "platform/math/AnimationCurve.h"
#include "vehicles/HelicopterController.h"
#include "vehicles/HelicopterGunController.h"
#include "vehicles/MechGunController.h"
#include "vehicles/TankGunController.h"
#include "platform/physics/Joints.h"
#include "vehicles/MotorcycleController.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/DrivableCarForTransformer.h"
#include "vehicles/GarageSensor.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/VehicleSound.h"
#include "vehicles/VehicleSource.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"
#include "player/MotorcicleHandsPositionController.h"
#include "tools/animgen/MotorbikeRider.h"

namespace citygen {

using namespace platform;
using namespace Game::Vehicle;

namespace {

// ---- Materials ----

struct Paint {
    // Doubles as the file name under Materials/ and as the string that Mat and Shape look up, so a
    // rename has to be made in this table and at each use together.
    const char* name;
    // Red, green, blue and alpha. CarGlass is the one entry with an alpha below 1, and it needs
    // the transparent shader for that to show.
    Color color;
    // Lamps that should glow use Unlit, which keeps their colour whatever the light around them;
    // the dark siren lenses use Lit because they stand for lamps that are off.
    const char* shader;
};

// The car body's base material and every paint carry "#colored": a repaint replaces the last such
// material, so a car taken from its pool again is repainted again.
const Paint kPaints[] = {
    {"CarBody#colored", Color(0.72f, 0.1f, 0.1f, 1.0f), "Lit"},   {"CarPaintRed#colored", Color(0.72f, 0.1f, 0.1f, 1.0f), "Lit"},
    {"CarPaintBlue#colored", Color(0.12f, 0.27f, 0.62f, 1.0f), "Lit"},    {"CarPaintSilver#colored", Color(0.7f, 0.72f, 0.75f, 1.0f), "Lit"},
    {"CarPaintBlack#colored", Color(0.08f, 0.08f, 0.09f, 1.0f), "Lit"},   {"CarPaintYellow#colored", Color(0.9f, 0.72f, 0.12f, 1.0f), "Lit"},
    {"CarPaintGreen#colored", Color(0.16f, 0.45f, 0.25f, 1.0f), "Lit"},   {"CarPaintWhite#colored", Color(0.92f, 0.92f, 0.9f, 1.0f), "Lit"},
    {"PoliceBody", Color(0.93f, 0.94f, 0.96f, 1.0f), "Lit"},      {"PoliceStripe", Color(0.1f, 0.18f, 0.5f, 1.0f), "Lit"},
    {"CarGlass", Color(0.16f, 0.22f, 0.3f, 0.5f), "Lit/Transparent"}, {"CarTyre", Color(0.07f, 0.07f, 0.08f, 1.0f), "Lit"},
    {"CarHub", Color(0.62f, 0.63f, 0.66f, 1.0f), "Lit"},          {"CarTrim", Color(0.14f, 0.14f, 0.15f, 1.0f), "Lit"},
    {"CarHeadlight", Color(1.0f, 0.95f, 0.78f, 1.0f), "Unlit"},   {"CarTaillight", Color(0.45f, 0.04f, 0.04f, 1.0f), "Unlit"},
    {"CarBrakeLight", Color(1.0f, 0.12f, 0.08f, 1.0f), "Unlit"},  {"PoliceLightBlue", Color(0.15f, 0.35f, 1.0f, 1.0f), "Unlit"},
    {"PoliceLightRed", Color(1.0f, 0.12f, 0.1f, 1.0f), "Unlit"},
    // The light bar's lenses while the siren is off.
    {"PoliceLensBlue", Color(0.1f, 0.14f, 0.35f, 1.0f), "Lit"},   {"PoliceLensRed", Color(0.35f, 0.08f, 0.07f, 1.0f), "Lit"},
    {"BikeChrome", Color(0.78f, 0.8f, 0.84f, 1.0f), "Lit"},        {"BikeSeat", Color(0.1f, 0.09f, 0.08f, 1.0f), "Lit"},
    {"BikeFrameTeal", Color(0.1f, 0.55f, 0.6f, 1.0f), "Lit"},    {"MotoTankOrange#colored", Color(0.92f, 0.42f, 0.08f, 1.0f), "Lit"},
    {"MotoEngine", Color(0.25f, 0.26f, 0.28f, 1.0f), "Lit"},
    {"HeliBody#colored", Color(0.16f, 0.3f, 0.55f, 1.0f), "Lit"},
    {"MechArmour#colored", Color(0.55f, 0.58f, 0.6f, 1.0f), "Lit"},    {"MechJoint", Color(0.2f, 0.21f, 0.23f, 1.0f), "Lit"},
    {"TankOlive#colored", Color(0.3f, 0.36f, 0.2f, 1.0f), "Lit"},     {"TankSand#colored", Color(0.62f, 0.55f, 0.38f, 1.0f), "Lit"},
    {"TankTrack", Color(0.14f, 0.14f, 0.13f, 1.0f), "Lit"},
    {"RobotCarPaint", Color(0.93f, 0.7f, 0.08f, 1.0f), "Lit"},
};

// What a civilian car may be repainted with. An entry has to name a paint of the table above,
// since MakeCar resolves each one through Mat.
const char* const kPaintChoices[] = {"CarPaintRed#colored", "CarPaintBlue#colored", "CarPaintSilver#colored", "CarPaintBlack#colored", "CarPaintYellow#colored", "CarPaintGreen#colored",
                                     "CarPaintWhite#colored"};

// ---- Meshes: side profiles (z forward, y up) extruded across the car, flat shaded ----

struct Profile {
    // The vector's x is the distance along the car (z of the mesh) and its y is the height.
    // Extrude fans the sides out from the first point, which fills the outline correctly only
    // while it is convex; it may run in either direction round.
    std::vector<Vector2> points;  // convex, in order around the outline
    // The outline is drawn at minus and plus this distance from the middle, so 0.9 gives a body
    // 1.8 wide.
    float halfWidth;
};

// Appends one triangle with three vertices of its own. Nothing is shared with neighbouring
// triangles, so each face keeps its own normal and the shading stays flat. The caller may pass the
// corners in either order: with a = (0,0,0), b = (0,0,1), c = (0,1,0) and a normal to the right,
// the cross product points left, the dot is -1, and b and c are swapped.
void Triangle(MeshFile& m, Vector3 a, Vector3 b, Vector3 c, Vector3 normal) {
    // Front faces wind clockwise seen from outside: the cross of the two edges points outwards.
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), normal) < 0.0f) std::swap(b, c);
    for (const Vector3& p : {a, b, c}) {
        // The index is the vertex count before the push, so this line has to stay ahead of the one
        // that adds the vertex.
        m.triangles.push_back(static_cast<int>(m.vertices.size()));
        m.vertices.push_back(p);
        m.normals.push_back(normal);
        // Texture coordinates come from length and height at a quarter scale, so one texture unit
        // covers 4 units of the car. The sideways position plays no part, so both sides show the
        // same stretch of a texture.
        m.uv.push_back(Vector2(p.z * 0.25f, p.y * 0.25f));
    }
}

// Turns a side profile into a closed solid: two flat sides and a band of quads round the edge. An
// outline of n points gives 2(n - 2) side triangles and 2n band triangles: the eight-point body
// has 12 + 16 = 28 triangles and so 84 vertices, the four-point cabin 4 + 8 = 12 triangles and 36
// vertices.
MeshFile Extrude(const Profile& p) {
    MeshFile m;
    const size_t n = p.points.size();
    // Places outline point i at sideways position x, moving the profile's x into the mesh's z. The
    // index wraps, so at(n) is the first point again and the last band quad closes the outline.
    auto at = [&](size_t i, float x) { return Vector3(x, p.points[i % n].y, p.points[i % n].x); };
    const float w = p.halfWidth;
    // The two sides: fans over the convex outline.
    for (size_t i = 1; i + 1 < n; ++i) {
        // Each side triangle joins point 0 to two neighbouring points. Triangle sorts out the
        // winding from the normal, which is why the same corner order serves for the right side
        // and for the left.
        Triangle(m, at(0, w), at(i, w), at(i + 1, w), Vector3::right());
        Triangle(m, at(0, -w), at(i, -w), at(i + 1, -w), Vector3::left());
    }
    // The band around: one quad per outline edge, facing away from the outline's centre.
    Vector2 centre;
    // The average of the corners lies inside a convex outline, which is all the band loop needs to
    // tell outwards from inwards.
    for (const Vector2& q : p.points) centre = centre + q;
    centre = centre / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = p.points[i], b = p.points[(i + 1) % n];
        const Vector2 edge = b - a;
        // The edge turned by a right angle; the sign is settled on the next line. For the body's
        // underside the edge is (4.4, 0), so this is (0, -4.4); the edge's middle lies about 0.36
        // below the centre, the dot product is positive, and the normal stays pointing down.
        Vector2 out(edge.y, -edge.x);
        if (Vector2::Dot(out, (a + b) * 0.5f - centre) < 0.0f) out = out * -1.0f;
        // The profile's x becomes z here, as in at(). Normalising takes out the edge's length, so
        // long and short edges are lit alike.
        const Vector3 normal = Vector3(0.0f, out.y, out.x).normalized();
        // The quad is split along the diagonal from the left end of point i to the right end of
        // point i + 1. Both halves get the same normal, so the split does not show in the shading.
        Triangle(m, at(i, -w), at(i, w), at(i + 1, w), normal);
        Triangle(m, at(i, -w), at(i + 1, w), at(i + 1, -w), normal);
    }
    return m;
}

// The lower body: bumpers, bonnet and boot, 4.4 long and 1.8 wide.
const Profile kBody{{{-2.2f, 0.3f}, {2.2f, 0.3f}, {2.28f, 0.55f}, {2.18f, 0.8f}, {0.95f, 0.93f}, {-1.6f, 0.96f}, {-2.16f, 0.9f}, {-2.26f, 0.56f}},
                    0.9f};
// The glasshouse: windscreen, side windows and rear window under the roof.
const Profile kCabin{{{0.95f, 0.92f}, {-1.6f, 0.95f}, {-1.28f, 1.42f}, {0.18f, 1.44f}}, 0.8f};

// Only shader and colour come from the table; the other fields keep the defaults of MaterialFile.
std::string MaterialText(const Paint& p) {
    MaterialFile f;
    f.shader = p.shader;
    f.color = p.color;
    return json::Serialize(f) + "\n";
}

}  // namespace

// ---- Templates ----

std::shared_ptr<Material> Mat(const char* name) { return RenderAssets::FindMaterial(name); }

// Creates a child placed in the parent's own space. The layer is copied once, here: a later
// set_layer on the parent does not reach children already made, so the parent's layer must be
// right before the call. Sensor nodes that need another layer change their own afterwards.
GameObject* Node(GameObject* parent, const std::string& name, const Vector3& local, const Vector3& euler) {
    GameObject* go = GameObject::CreateTemplate(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(local);
    go->transform()->set_localRotation(Quaternion::Euler(euler));
    go->set_layer(parent->layer());
    return go;
}

// A Node with a mesh and a material, and no collider: what is seen and what is hit are built
// separately, and the builders add their own boxes. Scales are sizes for the cube. The cylinder
// mesh is 2 high along its y and 1 across, so a y scale of 0.36 gives a length of 0.72, while x
// and z are diameters.
MeshRenderer* Shape(GameObject* parent, const std::string& name, const char* mesh, const char* material, const Vector3& local,
                    const Vector3& scale, const Vector3& euler) {
    GameObject* go = Node(parent, name, local, euler);
    go->transform()->set_localScale(scale);
    go->AddComponent<MeshFilter>()->set_sharedMesh(RenderAssets::FindMesh(mesh));
    auto* r = go->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(Mat(material));
    return r;
}

// Takes the bare file name and adds the folder, so callers must not pass a path starting with
// Sounds/.
std::shared_ptr<AudioClip> Clip(const char* name) { return AudioClips::Load(std::string("Sounds/") + name); }

// Makes the template known under its name in this run and writes its scene file to the output. The
// name decides both the key and the path, so two templates must not share one. Problems met while
// writing are added to the output's list and do not stop the run.
void Register(CityOutput& out, GameObject* templ) {
    Resources::RegisterTemplate(templ->name(), templ);
    std::vector<SceneProblem> problems;
    out.files.emplace_back(SceneFile::TemplatePath(templ->name()), SceneFile::Write({templ}, false, &problems));
    out.problems.insert(out.problems.end(), problems.begin(), problems.end());
}

namespace {

// The controller shared by the civilian and the police car. Neither audio source gets a clip here:
// engine, gear and brake clips are listed in the attachment that MakeSpecific builds, so cars with
// one controller can still sound different.
GameObject* MakeController() {
    GameObject* go = GameObject::CreateTemplate(kCarControllerTemplate);
    auto* engine = go->AddComponent<AudioSource>();
    engine->set_loop(true);
    // Both sources loop, so playing on awake would start an endless engine sound as soon as the
    // object appears.
    engine->set_playOnAwake(false);
    engine->set_volume(0.45f);
    auto* brake = go->AddComponent<AudioSource>();
    brake->set_loop(true);
    brake->set_playOnAwake(false);
    brake->set_volume(0.3f);
    auto* c = go->AddComponent<CarController>();
    c->EngineAudioSource = engine;
    c->BrakeAudioSource = brake;
    // Its presence switches the sound set-up on; the body's own set replaces it.
    c->vehicleSound = go->AddComponent<VehicleSound>();
    return go;
}

// The vehicle's hit entity, on the object of its body box. Fighters aim at the box's middle: the
// body's origin lies on the road between the wheels, where every line of sight meets the street.
VehicleStatus* AddStatus(GameObject* status, const BoxCollider* box) {
    auto* vs = status->AddComponent<VehicleStatus>();
    // Reads the box's centre at this moment, so the caller has to set the centre before calling.
    // For a car this gives (0, 0.89, 0), about the middle of the bodywork.
    vs->set_NPCShootVectorOffset(box->center());
    return vs;
}

GameObject* MakeDriverStatus() {
    GameObject* go = GameObject::CreateTemplate(kDriverStatusTemplate);
    go->set_layer(LayerNames::NameToLayer("Character"));
    auto* c = go->AddComponent<CapsuleCollider>();
    c->set_isTrigger(true);
    c->set_radius(0.3f);
    c->set_height(1.1f);
    // Half the height of 1.1, so the capsule stands with its foot on the object's origin and
    // reaches up to 1.1.
    c->set_center(Vector3(0.0f, 0.55f, 0.0f));
    go->AddComponent<DriverStatus>();
    // The player's body is switched off at the wheel: this seat is what mission points meet then.
    go->AddComponent<CharacterSource>();
    return go;
}

// The attachment carries the brake lights: the controller parents it under the body at local zero.
GameObject* MakeSpecific(const std::string& name, VehicleList model) {
    GameObject* go = GameObject::CreateTemplate(name);
    auto* s = go->AddComponent<CarSpecific>();
    s->Name = model;
    // These three sizes follow the car MakeCar builds: 4.5 is also the length of its status box.
    // They are plain numbers and do not change with the model, so a reshaped car needs them edited
    // too.
    s->MaxLength = 4.5f;
    s->MaxHeight = 1.5f;
    s->MaxWidth = 1.9f;
    s->PlayerDriverStatusPosition = Vector3(-0.38f, 0.1f, -0.15f);
    s->GetOutAnimationTime = 1.2f;
    s->PitchOffset = 0.0f;
    for (const char* clip : {"engine_1.wav", "engine_2.wav", "engine_3.wav"}) s->EngineSounds.push_back(Clip(clip));
    s->GearShiftSound = Clip("gear_shift.wav");
    s->BrakeSound = Clip("brake_squeal.wav");
    // The lit lamps sit at the height of the body's dark tail lights, with the same size, but 0.02
    // further back (-2.275 against -2.255). Their outer face therefore covers the dark one when
    // they are switched on, without two surfaces fighting for the same depth.
    GameObject* lights = Node(go, "BrakeLights", Vector3(0.0f, 0.0f, 0.0f));
    for (float x : {-0.62f, 0.62f})
        Shape(lights, "BrakeLight", "Cube", "CarBrakeLight", Vector3(x, 0.76f, -2.275f), Vector3(0.34f, 0.12f, 0.03f));
    // Off in the template, as no one is braking yet. The list below gets this parent node, so
    // switching a single object turns both lamps on or off.
    lights->SetActive(false);
    s->Taillights.emplace_back(lights);
    return go;
}

// Builds any of the car variants. `police` changes speed, health, paint and the light bar;
// `robotForm` changes only which driving component is added. The controller and the attachment are
// stored as pointers to templates, so several cars can share them.
GameObject* MakeCar(const std::string& name, bool police, GameObject* controller, GameObject* specific, bool robotForm = false) {
    GameObject* car = GameObject::CreateTemplate(name);
    // Set before the first Node call, so that the bodywork, the status box and the wheels inherit
    // it. The marker and the water sensor later move themselves off this layer.
    car->set_layer(LayerNames::NameToLayer("BigDynamic"));
    auto* rb = car->AddComponent<Rigidbody>();
    // The wheel springs further down are tuned for this weight: each of the four wheels carries
    // 375 of it. A change here shifts ride height and damping.
    rb->set_mass(1500.0f);
    rb->set_drag(0.05f);
    rb->set_angularDrag(0.6f);
    // Both branches end up behind a DrivableCar pointer, so the rest of the function fills in the
    // fields in the same way for either form.
    DrivableCar* body = robotForm ? car->AddComponent<DrivableCarForTransformer>() : car->AddComponent<DrivableCar>();
    body->VehicleControllerPrefab = controller;
    body->VehicleSpecificPrefab = specific->GetComponent<VehicleSpecific>();
    body->SoundsPrefab = car->AddComponent<VehicleSound>();
    body->MaxSpeed = police ? 140.0f : 120.0f;
    body->Acceleration = police ? 1.15f : 1.0f;
    body->ExitLeftMinDistance = 1.6f;
    body->ExitRightMinDistance = 1.6f;
    body->ExitUpMinDistance = 3.0f;

    // Looks: the painted body, the glasshouse under a painted roof, bumpers, lights.
    GameObject* model = Node(car, "Model", Vector3::zero());
    // The mesh is extruded in its final size and place, so it needs neither offset nor scale. The
    // renderer is kept because repainting goes through it.
    MeshRenderer* paint = Shape(model, "Body", "CarBody", police ? "PoliceBody" : "CarBody#colored", Vector3::zero(), Vector3::one());
    Shape(model, "Cabin", "CarCabin", "CarGlass", Vector3::zero(), Vector3::one());
    // A thin plate from 1.43 to 1.48 in height, covering the top of the glass cabin, whose upper
    // edge lies between 1.42 and 1.44. It is shorter than the glass roof by 0.02 at either end.
    MeshRenderer* roof = Shape(model, "Roof", "Cube", police ? "PoliceBody" : "CarBody#colored", Vector3(0.0f, 1.455f, -0.55f),
                               Vector3(1.56f, 0.05f, 1.42f));
    Shape(model, "FrontBumper", "Cube", "CarTrim", Vector3(0.0f, 0.42f, 2.26f), Vector3(1.76f, 0.2f, 0.1f));
    Shape(model, "RearBumper", "Cube", "CarTrim", Vector3(0.0f, 0.42f, -2.26f), Vector3(1.76f, 0.2f, 0.1f));
    // The body's side is at 0.9 and the sill is 0.03 thick, so it runs from 0.89 to 0.92: sunk in
    // a little on the inside and standing proud on the outside.
    for (float x : {-0.905f, 0.905f}) Shape(model, "Sill", "Cube", "CarTrim", Vector3(x, 0.36f, 0.0f), Vector3(0.03f, 0.12f, 2.6f));
    for (float x : {-0.6f, 0.6f}) {
        Shape(model, "Headlight", "Cube", "CarHeadlight", Vector3(x, 0.66f, 2.245f), Vector3(0.36f, 0.14f, 0.04f));
        Shape(model, "Taillight", "Cube", "CarTaillight", Vector3(x, 0.76f, -2.255f), Vector3(0.34f, 0.12f, 0.03f));
    }
    if (police) {
        for (float x : {-0.91f, 0.91f}) Shape(model, "Stripe", "Cube", "PoliceStripe", Vector3(x, 0.66f, 0.0f), Vector3(0.02f, 0.18f, 3.6f));
        Shape(model, "LightBar", "Cube", "CarTrim", Vector3(0.0f, 1.52f, -0.45f), Vector3(1.1f, 0.1f, 0.26f));
        // The bar carries the dark lenses, the look with the siren off. The siren is set up
        // separately at the same height and depth, so moving the bar means moving the point passed
        // to SetUpPoliceSiren too.
        Shape(model, "LightBlue", "Cube", "PoliceLensBlue", Vector3(-0.3f, 1.58f, -0.45f), Vector3(0.42f, 0.08f, 0.22f));
        Shape(model, "LightRed", "Cube", "PoliceLensRed", Vector3(0.3f, 1.58f, -0.45f), Vector3(0.42f, 0.08f, 0.22f));
        SetUpPoliceSiren(car, Vector3(0.0f, 1.58f, -0.45f));
    } else {
        // Only civilian cars are opened to repainting; a police car must keep its livery.
        body->Tuning = true;
        // Just the body and the roof plate are listed, both in the same starting paint, so they
        // change colour together while glass, trim, tyres and lamps stay as they are.
        body->BodyRenderers = {paint, roof};
        for (const char* p : kPaintChoices) body->BodyMaterials.push_back(Mat(p));
    }

    // The status: the car's hit entity on its main collider; a second box for the cabin.
    GameObject* status = Node(car, "Status", Vector3::zero());
    // One box round body and cabin: its size is also what the body's inertia is worked out from.
    auto* box = status->AddComponent<BoxCollider>();
    // With its centre at 0.89 the box runs from 0.30, the underside of the body, to 1.48, the top
    // of the roof plate. The 0.30 left below lets the wheel colliders carry the car instead of the
    // box scraping along the road.
    box->set_size(Vector3(1.8f, 1.18f, 4.5f));
    box->set_center(Vector3(0.0f, 0.89f, 0.0f));
    auto* vs = AddStatus(status, box);
    vs->rootDrivableVehicle = body;
    // Maximum and current health are set together so that the car starts undamaged; setting only
    // one would leave the two out of step.
    vs->Health.Max = vs->Health.Current = police ? 1000.0f : 600.0f;
    vs->HitEffect = HitEntity::HitEffectType::Sparks;
    // The smoke rises from under the bonnet.
    SetUpCarDamage(car, vs, Vector3(0.0f, 0.95f, 1.5f));

    // The marker box, a little larger than the body: sensors find the vehicle by it.
    GameObject* source = Node(car, "VehicleSource", Vector3::zero());
    // Bullets and aim rays pass the marker and the water ball to reach the body's status.
    source->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* sourceBox = source->AddComponent<BoxCollider>();
    sourceBox->set_isTrigger(true);
    // From the road up to 1.6, and 0.2 wider than the status box on either side. The margin lets a
    // sensor beside the car meet the marker before it meets the body.
    sourceBox->set_size(Vector3(2.2f, 1.6f, 4.8f));
    sourceBox->set_center(Vector3(0.0f, 0.8f, 0.0f));
    source->AddComponent<VehicleSource>();

    // The ball of radius 0.3 sits with its middle at 0.5, so its lowest point is 0.2 above the
    // road and a shallow puddle does not reach it.
    GameObject* water = Node(car, "WaterSensor", Vector3(0.0f, 0.5f, 0.0f));
    water->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* waterBall = water->AddComponent<SphereCollider>();
    waterBall->set_isTrigger(true);
    waterBall->set_radius(0.3f);
    auto* sensor = water->AddComponent<WaterSensor>();
    // Two links are needed: the sensor has to know its ball, and the body has to know the sensor.
    sensor->sensorCollider = waterBall;
    body->WaterSensor = sensor;

    // Wheels: the suspension's rest leaves each wheel's centre one radius above the ground.
    GameObject* wheels = Node(car, "Wheels", Vector3::zero());
    // Receives the front wheels only, in the loop below; a wheel in this list is one that steers.
    auto* steering = car->AddComponent<SteeringWheels>();
    constexpr float kRadius = 0.36f, kTravel = 0.35f;
    // The index gives front left, front right, rear left, rear right in turn: the first two are
    // the front axle and even numbers are on the left, where x is negative.
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const float x = (i % 2 == 0) ? -0.8f : 0.8f;
        // The node hangs half the spring travel above the resting place: 0.36 + 0.175 = 0.535.
        // With the spring's target at 0.5 the wheel settles 0.175 lower, at 0.36, which is exactly
        // one radius, so the tyre touches the road.
        GameObject* w = Node(wheels, std::string(front ? "Front" : "Rear") + (x < 0 ? "Left" : "Right") + "Wheel",
                             Vector3(x, kRadius + kTravel * 0.5f, front ? 1.42f : -1.38f));
        auto* wc = w->AddComponent<WheelCollider>();
        wc->set_radius(kRadius);
        wc->set_suspensionDistance(kTravel);
        wc->set_mass(20.0f);
        // Damped enough that the body's roll stabilisation settles instead of rocking the car.
        wc->set_suspensionSpring(JointSpring{35000.0f, 12000.0f, 0.5f});
        auto* swc = w->AddComponent<SimpleWheelController>();
        // The visible wheel is a node of its own under the collider, so that it can be spun and
        // moved with the suspension while the collider stays where it is.
        GameObject* spin = Node(w, "Model", Vector3::zero());
        // The quarter turn about z lays the cylinder's axis across the car. The y scale of 0.12
        // makes the tyre 0.24 wide.
        Shape(spin, "Tyre", "Cylinder", "CarTyre", Vector3::zero(), Vector3(2 * kRadius, 0.12f, 2 * kRadius), Vector3(0.0f, 0.0f, 90.0f));
        // Shifted 0.01 outwards and slightly wider than the tyre, the hub stands out 0.015 on the
        // outer side and stays hidden on the inner one.
        Shape(spin, "Hub", "Cylinder", "CarHub", Vector3(x < 0 ? -0.01f : 0.01f, 0.0f, 0.0f), Vector3(0.42f, 0.125f, 0.42f),
              Vector3(0.0f, 0.0f, 90.0f));
        swc->Wheel = wc;
        swc->WheelModel = spin->transform();
        // The collider is listed and not the model: steering has to turn the part that grips the
        // road.
        if (front) steering->Wheels.emplace_back(wc);
    }

    // Points: centre of mass low in the body, the driver's seat on the left, the doors' outsides.
    auto& points = body->VehiclePoints;
    // Less than half the height of the status box's middle (0.42 against 0.89), which keeps the
    // car from tipping over in bends.
    points.CenterOfMass = Node(car, "CenterOfMass", Vector3(0.0f, 0.42f, 0.05f))->transform();
    points.DriverPosition = Node(car, "DriverPosition", Vector3(-0.38f, 0.08f, -0.2f))->transform();
    // A traffic driver's look-ahead box starts at the front bumper, above the kerbs.
    points.TrafficDriverPosition = Node(car, "TrafficDriverPosition", Vector3(0.0f, 0.5f, 2.4f))->transform();
    // The place in the list below is what gives a point its meaning: 0 driver's door, 1
    // passenger's door, 2 the pulled-out driver, 3 the jacking point, 4 the dead driver. Inserting
    // a point in the middle would shift the ones after it.
    GameObject* doors = Node(car, "EnterPoints", Vector3::zero());
    // 2: where a pulled-out driver stumbles to, ahead of the hero at the jacking point; 4: where a dead
    // driver is laid down.
    points.EnterFromPositions = {Node(doors, "DriverDoor", Vector3(-1.45f, 0.0f, -0.1f))->transform(),
                                 Node(doors, "PassengerDoor", Vector3(1.45f, 0.0f, -0.1f))->transform(),
                                 Node(doors, "PulledOut", Vector3(-2.0f, 0.0f, 1.1f), Vector3(0.0f, -60.0f, 0.0f))->transform(),
                                 Node(doors, "JackingPoint", Vector3(-1.25f, 0.0f, -0.1f))->transform(),
                                 Node(doors, "CorpseDrop", Vector3(-1.7f, 0.0f, 0.4f), Vector3(0.0f, -90.0f, 0.0f))->transform()};
    // Slightly above the road and outside the body's left side, which is at -0.9, so whoever jumps
    // out does not start inside the car.
    points.JumpOutPosition = Node(car, "JumpOutPosition", Vector3(-1.6f, 0.2f, -0.1f))->transform();
    return car;
}

// ---- Two-wheelers ----

GameObject* MakeTwoWheelerController(const std::string& name, bool motor) {
    // Builds the controller for either kind of two-wheeler. The sound sources are the same for
    // both; only the controller component and its extras differ. Both use the camera set-up named
    // "Bike".
    GameObject* go = GameObject::CreateTemplate(name);
    auto* engine = go->AddComponent<AudioSource>();
    engine->set_loop(true);
    engine->set_playOnAwake(false);
    engine->set_volume(0.45f);
    auto* brake = go->AddComponent<AudioSource>();
    brake->set_loop(true);
    brake->set_playOnAwake(false);
    brake->set_volume(0.3f);
    if (motor) {
        auto* c = go->AddComponent<MotorcycleController>();
        c->VehicleType = ::VehicleType::Motorbike;
        c->ConfigName = "Bike";
        c->EngineAudioSource = engine;
        c->BrakeAudioSource = brake;
        // Added for the motorbike alone, as on the car's controller; the bicycle's branch has no
        // vehicle sound.
        c->vehicleSound = go->AddComponent<VehicleSound>();
    } else {
        auto* c = go->AddComponent<BikeController>();
        c->VehicleType = ::VehicleType::Bicycle;
        c->ConfigName = "Bike";
        c->EngineAudioSource = engine;
        c->BrakeAudioSource = brake;
        // The bicycle's rider is animated from the controller, so it gets this extra component and
        // a link to it.
        auto* anim = go->AddComponent<BikeAnimatorController>();
        anim->TimeToSit = 0.4f;
        c->animatorController = anim;
    }
    return go;
}

// The motorbike's handlebar: a bar with two grips on a mount along the steering head. The mount's
// z points up the steering axis; `helm`, under it, turns about that z from its resting 180 degrees
// (well clear of the 0/360 wrap the hands component reads the angle in). Returns the helm.
GameObject* Handlebar(GameObject* parent, const std::string& name) {
    namespace mr = motorbike_rider;
    // LookRotation puts the mount's z along the steering axis and turns its y as far as it can
    // towards the front, which fixes the mount's own roll.
    const Quaternion mountRot = Quaternion::LookRotation(mr::SteeringAxis(), Vector3(0.0f, 0.0f, 1.0f));
    GameObject* mount = Node(parent, name, mr::kHelmPivot, mountRot.eulerAngles());
    GameObject* helm = Node(mount, "Helm", Vector3::zero(), Vector3(0.0f, 0.0f, 180.0f));
    // The helm's rotation as seen from the bike, worked out from the mount's and its own. This
    // holds only while the parent is unturned and at the bike's origin, as the attachment and the
    // parked model both are.
    const Quaternion helmRot = mountRot * Quaternion::Euler(0.0f, 0.0f, 180.0f);
    const Quaternion toHelm = Quaternion::Inverse(helmRot);
    // Brings a point of the bike into the helm's space: subtract the pivot, then undo the helm's
    // rotation. The pivot itself becomes zero. Parts can so be placed by the same bike coordinates
    // that the rider's poses are solved with.
    auto local = [&](const Vector3& bikePoint) { return toHelm * (bikePoint - mr::kHelmPivot); };
    // The same for a direction: the result, seen through the helm's own rotation, is the angle
    // asked for in bike space.
    auto turn = [&](const Vector3& bikeEuler) { return (toHelm * Quaternion::Euler(bikeEuler)).eulerAngles(); };
    Shape(helm, "Bar", "Cylinder", "MotoEngine", local(mr::kBarCentre), Vector3(0.035f, 0.36f, 0.035f), turn(Vector3(0.0f, 0.0f, 90.0f)));
    // The riser spans from the pivot to the middle of the bar. It is placed halfway between them
    // and scaled by half the distance, as the cylinder mesh is 2 high.
    const float riser = Vector3::Distance(mr::kBarCentre, mr::kHelmPivot);
    Shape(helm, "Riser", "Cylinder", "BikeChrome", local((mr::kBarCentre + mr::kHelmPivot) * 0.5f), Vector3(0.05f, riser * 0.5f, 0.05f),
          turn(Vector3(-mr::kRake, 0.0f, 0.0f)));
    for (bool left : {true, false})
        Shape(helm, left ? "GripLeft" : "GripRight", "Cylinder", "BikeSeat", local(mr::Grip(left, 0.0f)), Vector3(0.045f, 0.06f, 0.045f),
              turn(Vector3(0.0f, 0.0f, 90.0f)));
    // The turning part is returned because the attachment needs it for steering; a caller that
    // wants the whole handlebar takes its parent, as MakeMotorbike does.
    return helm;
}

// Records the rider's three handlebar poses the way an author would: the rider's bones are put in
// each pose the animation generator solves and the hands component stores them.
void RecordRiderPoses(MotorcicleHandsPositionController& hands) {
    namespace mr = motorbike_rider;
    // A throwaway rig, built only to carry the angles. Its bones hang side by side and not as an
    // arm chain, which is enough because the poses are given and set as local angles.
    GameObject* rig = GameObject::CreateTemplate("RiderPoseBones");
    auto bone = [&](const char* name) { return Node(rig, name, Vector3::zero())->transform(); };
    Transform* leftUpper = bone("LeftUpperArm");
    Transform* leftFore = bone("LeftForeArm");
    Transform* rightUpper = bone("RightUpperArm");
    Transform* rightFore = bone("RightForeArm");
    // The bones must be handed over before the recording calls in the loop, as those store the
    // pose from them.
    hands.SetArms(leftUpper, leftFore, rightUpper, rightFore);
    hands.spine.spineTransform = bone("Spine");
    hands.spine.chestTransform = bone("Chest");
    // Pairs each steering angle with the member function that stores it: full left is negative,
    // full right positive. Exchanging two functions would record a pose under the wrong side.
    const std::pair<float, void (MotorcicleHandsPositionController::*)()> poses[] = {
        {-mr::kHelmAngle, &MotorcicleHandsPositionController::SetLeftPosition},
        {0.0f, &MotorcicleHandsPositionController::SetMiddlePosition},
        {mr::kHelmAngle, &MotorcicleHandsPositionController::SetRightPosition}};
    for (const auto& [steer, record] : poses) {
        // The bones have to be set to the solved pose before the recorder of this row is called at
        // the end of the loop body.
        const mr::RiderPose pose = mr::Solve(steer);
        leftUpper->set_localEulerAngles(pose.left.upper);
        leftFore->set_localEulerAngles(pose.left.fore);
        rightUpper->set_localEulerAngles(pose.right.upper);
        rightFore->set_localEulerAngles(pose.right.fore);
        hands.spine.spineTransform->set_localEulerAngles(pose.spine);
        hands.spine.chestTransform->set_localEulerAngles(pose.chest);
        (hands.*record)();
    }
    // The motorbike controller gives it the rider's own bones when he sits.
    hands.SetArms(nullptr, nullptr, nullptr, nullptr);
    // The spine and chest links are cleared as well, so that the template keeps no pointer into
    // the rig that is destroyed next.
    hands.spine.spineTransform = nullptr;
    hands.spine.chestTransform = nullptr;
    // Removes the helper rig at once, after the links to it are gone. It is never registered, so
    // it appears in no scene file.
    Object::DestroyImmediate(rig);
}

// The motorbike's attachment holds the limits and sounds and also the ridden handlebar with its
// hand points. It is built in bike coordinates, with its own origin unturned, so the values of
// motorbike_rider can be used directly.
GameObject* MakeMotorbikeSpecific() {
    GameObject* go = GameObject::CreateTemplate("MotorbikeSpecific");
    auto* s = go->AddComponent<MotorcycleSpecific>();
    s->Name = VehicleList::MotoCrosser;
    s->MaxLength = 2.2f;
    s->MaxHeight = 1.3f;
    s->MaxWidth = 0.9f;
    s->HasRadio = false;
    s->PlayerDriverStatusPosition = Vector3(0.0f, 0.5f, -0.2f);
    s->GetOutAnimationTime = 0.6f;
    s->MaxLeanAngle = 30.0f;
    // An AI rider's pull and turn, for a machine of a third of a car's weight.
    s->PullForce = 100000;
    s->EngineTorque = 3000;
    s->RotateForce = 2500;
    s->BrakeTorque = 30.0f;
    s->SteerMaxAngle = 35;
    for (const char* clip : {"moto_engine_1.wav", "moto_engine_2.wav"}) s->EngineSounds.push_back(Clip(clip));
    s->GearShiftSound = Clip("gear_shift.wav");
    s->BrakeSound = Clip("brake_squeal.wav");
    // The lit lamp lies 0.03 behind the dark tail light of the body (-1.03 against -1.0) at the
    // same height, and is 0.02 larger both ways, so it hides the dark one completely when switched
    // on.
    GameObject* lights = Node(go, "BrakeLights", Vector3::zero());
    Shape(lights, "BrakeLight", "Cube", "CarBrakeLight", Vector3(0.0f, 0.86f, -1.03f), Vector3(0.16f, 0.08f, 0.03f));
    lights->SetActive(false);
    s->Taillights.emplace_back(lights);

    // The turning handlebar takes the parked one's place while ridden; the hands component keeps
    // the rider's hands on its grips from three poses recorded off the rider's rig.
    namespace mr = motorbike_rider;
    GameObject* helm = Handlebar(go, "Handlebar");
    s->Helm = helm;
    // The same constant limits the steering here, in the hands component below and in the recorded
    // left and right poses. With different limits the hands would no longer sit on the grips at
    // full lock.
    s->HelmAngle = mr::kHelmAngle;
    auto* hands = go->AddComponent<MotorcicleHandsPositionController>();
    hands->SteeringWheel = helm->transform();
    // Must equal the helm's resting turn in Handlebar. The angle then moves between 180 minus and
    // 180 plus the helm angle, without passing through 0.
    hands->ZeroSteeringAngle = 180.0f;
    hands->MaxSteeringAngle = mr::kHelmAngle;
    // The attachment's root is unturned, so the helm's world rotation is its rotation in bike
    // space, and the inverse converts grip positions as `local` does in Handlebar.
    const Quaternion toHelm = Quaternion::Inverse(helm->transform()->rotation());
    // The points are children of the helm, so they travel with the grips when it turns. Giving
    // them the inverse rotation cancels the helm's own, so at rest they are aligned with the bike.
    for (bool left : {true, false}) {
        GameObject* point = Node(helm, left ? "LeftHandPoint" : "RightHandPoint", toHelm * (mr::Grip(left, 0.0f) - mr::kHelmPivot),
                                 toHelm.eulerAngles());
        (left ? hands->leftIkPoint : hands->rightIkPoint) = point->transform();
    }
    RecordRiderPoses(*hands);
    s->HandsController = hands;
    return go;
}

// A wheel of a two-wheeler: the collider, its spinning tyre and hub, and spokes for a bicycle.
WheelCollider* TwoWheel(GameObject* wheels, const std::string& name, float z, float radius, float travel, bool thin, float spring) {
    // Half the travel is added to the radius, as on the cars: 0.32 + 0.09 = 0.41 for the motorbike
    // and 0.34 + 0.04 = 0.38 for the bicycle. At mid travel the tyre's lowest point is on the
    // ground.
    GameObject* w = Node(wheels, name, Vector3(0.0f, radius + travel * 0.5f, z));
    auto* wc = w->AddComponent<WheelCollider>();
    wc->set_radius(radius);
    wc->set_suspensionDistance(travel);
    wc->set_mass(thin ? 3.0f : 12.0f);
    // The damper follows the spring at 12 percent: 70000 gives 8400 and 120000 gives 14400.
    // Raising a spring therefore raises its damping along with it.
    wc->set_suspensionSpring(JointSpring{spring, spring * 0.12f, 0.5f});
    auto* swc = w->AddComponent<SimpleWheelController>();
    // Marks the wheel as a two-wheeler's; the cars leave this flag at its default.
    swc->IsBikeWheel = true;
    GameObject* spin = Node(w, "Model", Vector3::zero());
    const float width = thin ? 0.05f : 0.14f;
    Shape(spin, "Tyre", "Cylinder", "CarTyre", Vector3::zero(), Vector3(2 * radius, width, 2 * radius), Vector3(0.0f, 0.0f, 90.0f));
    // The rim is a narrower disc than the tyre but reaches 0.01 further out on either side, so
    // that it is seen. On the bicycle it measures 0.86 of the tyre's 0.68, about 0.585.
    Shape(spin, "Rim", "Cylinder", thin ? "BikeChrome" : "CarHub", Vector3::zero(), Vector3(2 * radius * (thin ? 0.86f : 0.62f), width + 0.01f, 2 * radius * (thin ? 0.86f : 0.62f)),
          Vector3(0.0f, 0.0f, 90.0f));
    // Each bar runs through the hub from side to side, so four bars at steps of 45 degrees give
    // eight arms. At 0.84 of the tyre's diameter they end just inside the rim, which has 0.86.
    if (thin)
        for (int i = 0; i < 4; ++i)
            Shape(spin, "Spoke", "Cube", "BikeChrome", Vector3::zero(), Vector3(0.012f, 2 * radius * 0.84f, 0.012f), Vector3(45.0f * static_cast<float>(i), 0.0f, 0.0f));
    Shape(spin, "Hub", "Cylinder", "CarHub", Vector3::zero(), Vector3(0.08f, width + 0.04f, 0.08f), Vector3(0.0f, 0.0f, 90.0f));
    swc->Wheel = wc;
    swc->WheelModel = spin->transform();
    return wc;
}

// What every two-wheeler's body carries: the rigid body, status box, marker box, water sensor,
// the two wheels (the front one steers), the seat and the two sides to get on from, and the
// trigger round the rider that throws him off.
template <class Body>
Body* TwoWheelerBody(GameObject* bike, float mass, float length, float height, float radius, float wheelBase, bool thin) {
    // Has to come before the Node calls below, which copy it. `Body` may be any driving component
    // with the fields used here: exit distances, VehiclePoints, WaterSensor and BikeTrigger.
    bike->set_layer(LayerNames::NameToLayer("BigDynamic"));
    auto* rb = bike->AddComponent<Rigidbody>();
    rb->set_mass(mass);
    rb->set_drag(0.05f);
    rb->set_angularDrag(0.8f);
    // Parked on its stand: upright until someone rides it away.
    rb->set_constraints(RigidbodyConstraints::FreezeRotationZ);
    auto* body = bike->AddComponent<Body>();
    body->ExitLeftMinDistance = 1.0f;
    body->ExitRightMinDistance = 1.0f;
    body->ExitUpMinDistance = 2.5f;

    GameObject* status = Node(bike, "Status", Vector3::zero());
    auto* box = status->AddComponent<BoxCollider>();
    // Scaled from the machine's sizes. For the motorbike it is 0.605 high with its middle at 0.32
    // + 0.33 = 0.65, so it runs from about 0.35 to 0.95: clear of the ground, leaving the wheels
    // to carry the machine.
    box->set_size(Vector3(0.45f, height * 0.55f, length * 0.8f));
    box->set_center(Vector3(0.0f, radius + height * 0.3f, 0.0f));
    auto* vs = AddStatus(status, box);
    vs->rootDrivableVehicle = body;
    // Here `thin` stands for the bicycle, which takes a third of the damage a motorbike does. Both
    // values are set together so that the machine starts whole.
    vs->Health.Max = vs->Health.Current = thin ? 200.0f : 600.0f;

    GameObject* source = Node(bike, "VehicleSource", Vector3::zero());
    // As on the cars: shots at the bike or its rider pass the marker and the water ball.
    source->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* sourceBox = source->AddComponent<BoxCollider>();
    sourceBox->set_isTrigger(true);
    // From the ground to the full height, and 0.15 longer than the machine at either end. The
    // width of 1.0 reaches well past the narrow status box, so that someone standing beside the
    // machine meets the marker.
    sourceBox->set_size(Vector3(1.0f, height, length + 0.3f));
    sourceBox->set_center(Vector3(0.0f, height * 0.5f, 0.0f));
    source->AddComponent<VehicleSource>();

    // The ball's middle is at the wheel's radius, so its lowest point is at 0.07 for the motorbike
    // and 0.09 for the bicycle.
    GameObject* water = Node(bike, "WaterSensor", Vector3(0.0f, radius, 0.0f));
    water->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* waterBall = water->AddComponent<SphereCollider>();
    waterBall->set_isTrigger(true);
    waterBall->set_radius(0.25f);
    auto* sensor = water->AddComponent<WaterSensor>();
    sensor->sensorCollider = waterBall;
    body->WaterSensor = sensor;

    GameObject* wheels = Node(bike, "Wheels", Vector3::zero());
    auto* steering = bike->AddComponent<SteeringWheels>();
    // The travel also decides how high TwoWheel hangs the wheel, so it can be changed here without
    // touching any position of the wheels.
    const float travel = thin ? 0.08f : 0.18f;
    // The riding controllers weigh both at 500: the springs carry that with travel to spare.
    const float spring = thin ? 120000.0f : 70000.0f;
    steering->Wheels.emplace_back(TwoWheel(wheels, "FrontWheel", wheelBase * 0.5f, radius, travel, thin, spring));
    // The rear wheel's collider is not kept: only the front one belongs in the steering list.
    TwoWheel(wheels, "RearWheel", -wheelBase * 0.5f, radius, travel, thin, spring);

    auto& points = body->VehiclePoints;
    // Just above the hubs, at about 0.35 on the motorbike and 0.37 on the bicycle; a low centre
    // makes the machine easier to hold upright.
    points.CenterOfMass = Node(bike, "CenterOfMass", Vector3(0.0f, radius * 1.1f, 0.0f))->transform();
    GameObject* sides = Node(bike, "EnterPoints", Vector3::zero());
    Transform* left = Node(sides, "Left", Vector3(-0.9f, 0.0f, -0.1f))->transform();
    Transform* right = Node(sides, "Right", Vector3(0.9f, 0.0f, -0.1f))->transform();
    // The motorbike's walk and glide take the first point for a hero on its right, the second for
    // one on its left; a bicycle is always got on from its left.
    if (std::is_same_v<Body, DrivableMotorcycle>) points.EnterFromPositions = {right, left};
    else points.EnterFromPositions = {left, right};
    points.JumpOutPosition = Node(bike, "JumpOutPosition", Vector3(-1.2f, 0.2f, 0.0f))->transform();
    points.TrafficDriverPosition = Node(bike, "TrafficDriverPosition", Vector3(0.0f, 0.5f, length * 0.5f + 0.1f))->transform();

    // Round the rider's body, above the machine: whatever it touches throws him off.
    GameObject* trigger = Node(bike, "BikeTrigger", Vector3(0.0f, height + 0.45f, -0.1f));
    // Replaces the BigDynamic layer that Node copied from the machine.
    trigger->set_layer(LayerNames::NameToLayer("CollisionSensor"));
    auto* tbox = trigger->AddComponent<BoxCollider>();
    tbox->set_isTrigger(true);
    // The box is centred on its node. For the motorbike the node is at 1.1 + 0.45 = 1.55, so the
    // box covers 1.15 to 1.95 and begins 0.05 above the given height of the machine.
    tbox->set_size(Vector3(0.7f, 0.8f, 0.9f));
    trigger->AddComponent<BikeTrigger>();
    // Off in the template, so a parked machine has no live trigger over its seat. The body keeps
    // the pointer, which is how the trigger can be reached while inactive.
    trigger->SetActive(false);
    body->BikeTrigger = trigger;
    return body;
}

GameObject* MakeMotorbike(GameObject* controller, GameObject* specific) {
    GameObject* bike = GameObject::CreateTemplate(kMotorbikeTemplate);
    // The wheels stand at half the wheelbase from the middle, so at 0.71 before and behind. The
    // visible parts below are placed by hand to suit these numbers and do not follow them.
    auto* body = TwoWheelerBody<DrivableMotorcycle>(bike, 500.0f, 2.1f, 1.1f, 0.32f, 1.42f, false);
    body->VehicleControllerPrefab = controller;
    body->VehicleSpecificPrefab = specific->GetComponent<VehicleSpecific>();
    body->SoundsPrefab = bike->AddComponent<VehicleSound>();
    body->MaxSpeed = 150.0f;
    body->Acceleration = 1.2f;
    // The seat comes from the same set of constants as the grips and the solved poses, so that the
    // recorded arms fit a rider sitting here.
    body->VehiclePoints.DriverPosition = Node(bike, "DriverPosition", motorbike_rider::kSeat)->transform();

    // Looks: a painted tank, a dark seat behind it, the engine between the wheels, the exhaust on
    // the right, forks up to the handlebar and a headlight; mudguards over both wheels.
    GameObject* model = Node(bike, "Model", Vector3::zero());
    MeshRenderer* tank = Shape(model, "Tank", "Cube", "MotoTankOrange#colored", Vector3(0.0f, 0.92f, 0.22f), Vector3(0.34f, 0.24f, 0.55f), Vector3(-8.0f, 0.0f, 0.0f));
    Shape(model, "Seat", "Cube", "BikeSeat", Vector3(0.0f, 0.88f, -0.32f), Vector3(0.28f, 0.1f, 0.62f));
    Shape(model, "Tail", "Cube", "MotoTankOrange#colored", Vector3(0.0f, 0.84f, -0.78f), Vector3(0.24f, 0.12f, 0.34f), Vector3(12.0f, 0.0f, 0.0f));
    Shape(model, "Engine", "Cube", "MotoEngine", Vector3(0.0f, 0.5f, 0.02f), Vector3(0.3f, 0.34f, 0.48f));
    Shape(model, "Frame", "Cube", "MotoEngine", Vector3(0.0f, 0.7f, 0.0f), Vector3(0.08f, 0.08f, 1.1f), Vector3(-6.0f, 0.0f, 0.0f));
    Shape(model, "Exhaust", "Cylinder", "BikeChrome", Vector3(0.2f, 0.38f, -0.42f), Vector3(0.09f, 0.45f, 0.09f), Vector3(80.0f, 0.0f, 0.0f));
    Shape(model, "SwingArm", "Cube", "MotoEngine", Vector3(0.0f, 0.4f, -0.42f), Vector3(0.06f, 0.06f, 0.62f), Vector3(-8.0f, 0.0f, 0.0f));
    // Each fork leg is 0.72 long (twice the y scale) and leans back by 25 degrees towards the
    // handlebar.
    for (float x : {-0.1f, 0.1f})
        Shape(model, "Fork", "Cylinder", "BikeChrome", Vector3(x, 0.68f, 0.62f), Vector3(0.045f, 0.36f, 0.045f), Vector3(-25.0f, 0.0f, 0.0f));
    // The parked handlebar; the ridden motorbike's model brings a turning one in its place.
    body->SimpleModel = Handlebar(model, "Handlebar")->transform()->parent()->gameObject();
    Shape(model, "Headlight", "Cylinder", "CarHeadlight", Vector3(0.0f, 0.92f, 0.72f), Vector3(0.18f, 0.05f, 0.18f), Vector3(80.0f, 0.0f, 0.0f));
    Shape(model, "FrontGuard", "Cube", "MotoTankOrange#colored", Vector3(0.0f, 0.7f, 0.72f), Vector3(0.16f, 0.03f, 0.42f), Vector3(-10.0f, 0.0f, 0.0f));
    Shape(model, "RearGuard", "Cube", "MotoEngine", Vector3(0.0f, 0.72f, -0.78f), Vector3(0.16f, 0.03f, 0.36f), Vector3(20.0f, 0.0f, 0.0f));
    Shape(model, "Taillight", "Cube", "CarTaillight", Vector3(0.0f, 0.86f, -1.0f), Vector3(0.14f, 0.06f, 0.03f));
    body->Tuning = true;
    body->BodyRenderers = {tank};
    // The first choice is the paint the tank already has, so a repaint may also leave the
    // motorbike in its own orange.
    for (const char* p : {"MotoTankOrange#colored", "CarPaintRed#colored", "CarPaintBlue#colored", "CarPaintBlack#colored", "CarPaintGreen#colored"})
        body->BodyMaterials.push_back(Mat(p));
    return bike;
}

// The bicycle takes only a controller: no attachment and no sounds are linked, so the sizes and
// limits an attachment would hold do not exist for it.
GameObject* MakeBicycle(GameObject* controller) {
    GameObject* bike = GameObject::CreateTemplate(kBicycleTemplate);
    // The mass equals the motorbike's because the springs in TwoWheelerBody are chosen for 500.
    // The frame points below repeat the radius and the wheelbase given here.
    auto* body = TwoWheelerBody<DrivableBike>(bike, 500.0f, 1.75f, 1.0f, 0.34f, 1.06f, true);
    body->VehicleControllerPrefab = controller;
    body->MaxSpeed = 35.0f;
    body->DamagingFromCollision = false;
    body->VehiclePoints.DriverPosition = Node(bike, "DriverPosition", Vector3(0.0f, 0.45f, -0.3f))->transform();
    // Where the hero's rig hangs while he rides: beside this mark, straight under the bicycle, so the
    // bicycle's animator finds his bones by the humanoid map's paths and pedals them.
    body->metarig = Node(bike, "RiderSeat", Vector3(0.0f, 0.22f, -0.32f))->transform();
    // The animator sits on the bicycle itself, not on the rider. The rider's bones are found below
    // it by path once his rig hangs there.
    auto* animator = bike->AddComponent<Animator>();
    animator->set_humanoidMapFile("Animation/Rigs/Humanoid.rig.json");
    animator->set_controllerFile("Animation/Controllers/BikeRider.controller.json");
    // Off while parked, when there is no rider's rig below it to move.
    animator->set_enabled(false);
    body->animator = animator;

    // Looks: a teal diamond frame, a saddle, handlebar, cranks and pedals.
    GameObject* model = Node(bike, "Model", Vector3::zero());
    // Draws a tube between two points: the cylinder is placed halfway, scaled to half the distance
    // and turned from upright into the line's direction. The seat tube goes from (0.34, -0.02) to
    // (0.86, -0.26) in height and depth, a length of about 0.57, so its y scale is about 0.29. The
    // two points must differ, or there is no direction to turn to.
    auto tube = [&](const char* name, Vector3 a, Vector3 b, float thick) {
        const Vector3 d = b - a;
        Shape(model, name, "Cylinder", "BikeFrameTeal", (a + b) * 0.5f, Vector3(thick, d.magnitude() * 0.5f, thick),
              Quaternion::FromToRotation(Vector3::up(), d.normalized()).eulerAngles());
    };
    // The joints are named once and shared by the tubes, so moving one keeps the frame connected.
    const Vector3 crank(0.0f, 0.34f, -0.02f), seatTop(0.0f, 0.86f, -0.26f), head(0.0f, 0.86f, 0.4f), headLow(0.0f, 0.7f, 0.44f);
    // These match where TwoWheel hangs the wheels: 0.53 is half the wheelbase of 1.06, and 0.38 is
    // the radius of 0.34 plus half the travel of 0.08. Change them together with the arguments
    // above.
    const Vector3 rearHub(0.0f, 0.38f, -0.53f), frontHub(0.0f, 0.38f, 0.53f);
    tube("SeatTube", crank, seatTop, 0.045f);
    tube("TopTube", seatTop, head, 0.04f);
    tube("DownTube", crank, headLow, 0.05f);
    tube("ChainStay", crank, rearHub, 0.03f);
    tube("SeatStay", seatTop, rearHub, 0.03f);
    tube("Fork", head, frontHub, 0.035f);
    tube("Stem", head, Vector3(0.0f, 1.0f, 0.36f), 0.035f);
    Shape(model, "Handlebar", "Cylinder", "BikeChrome", Vector3(0.0f, 1.0f, 0.36f), Vector3(0.03f, 0.3f, 0.03f), Vector3(0.0f, 0.0f, 90.0f));
    for (float x : {-0.28f, 0.28f}) Shape(model, "Grip", "Cylinder", "BikeSeat", Vector3(x, 1.0f, 0.36f), Vector3(0.04f, 0.05f, 0.04f), Vector3(0.0f, 0.0f, 90.0f));
    Shape(model, "Saddle", "Cube", "BikeSeat", Vector3(0.0f, 0.92f, -0.28f), Vector3(0.14f, 0.05f, 0.26f));
    Shape(model, "Chainring", "Cylinder", "BikeChrome", crank, Vector3(0.2f, 0.02f, 0.2f), Vector3(0.0f, 0.0f, 90.0f));
    for (float x : {-0.12f, 0.12f}) Shape(model, "Pedal", "Cube", "BikeSeat", crank + Vector3(x, 0.0f, 0.0f), Vector3(0.09f, 0.025f, 0.06f));
    return bike;
}

// ---- Vehicle guns ----

GameObject* WeaponTemplate(const char* name) { return SceneFile::FindTemplate(std::string("Weapons/") + name); }

// A one-shot source: it does not loop and stays silent until a gun plays something through it.
// Helicopter and walkers use it; the tank's gun controller is built without one.
AudioSource* GunSource(GameObject* go) {
    auto* a = go->AddComponent<AudioSource>();
    a->set_playOnAwake(false);
    a->set_volume(0.8f);
    return a;
}

// The cannon is a template found by name under Weapons/, which is not built here, so it has to be
// available before the vehicle templates are generated.
GameObject* MakeTankGun() {
    GameObject* go = GameObject::CreateTemplate("TankGunController");
    auto* gun = go->AddComponent<TankGunController>();
    gun->LauncherPrefab = WeaponTemplate("TankCannon");
    // A quick turret: full torque turns it at about a radian a second, its drag settles it on the aim.
    gun->RotationTorque = 2500;
    // Caps the turret's turning speed just above what the torque reaches by itself, so that the
    // turret cannot be spun faster by other means.
    gun->MaximumAngularVelocity = 1.2f;
    // The kick is a change of the turret's speed, carried to the whole tank through the hinge.
    gun->FirekickForce = 4;
    return go;
}

// Two weapons on one controller. They belong with the points MakeHelicopter places: the minigun
// with MinigunPoint, the rockets with the pair in RocketsPoints.
GameObject* MakeHelicopterGun() {
    GameObject* go = GameObject::CreateTemplate("HelicopterGunController");
    auto* gun = go->AddComponent<HelicopterGunController>();
    gun->MinigunPrefab = WeaponTemplate("HeliMinigun");
    gun->LauncherPrefab = WeaponTemplate("HeliRockets");
    gun->audioSource = GunSource(go);
    return go;
}

// Built once and handed to both walkers, so a change of weapon here arms the two of them alike.
GameObject* MakeMechGun() {
    GameObject* go = GameObject::CreateTemplate("MechGunController");
    auto* gun = go->AddComponent<Game::Mech::MechGunController>();
    gun->RangedWeaponPrefab = WeaponTemplate("MechLaser");
    gun->LauncherPrefab = WeaponTemplate("MechLauncher");
    gun->audioSource = GunSource(go);
    return go;
}

// ---- Helicopter ----

GameObject* MakeHelicopterController() {
    GameObject* go = GameObject::CreateTemplate("HelicopterController");
    auto* c = go->AddComponent<HelicopterController>();
    c->VehicleType = ::VehicleType::Copter;
    // The dynamic layers are included, so vehicles and loose objects below count as ground for a
    // landing helicopter. The walkers' masks leave them out.
    c->GroundLayerMask = LayerNames::GetMask({"Default", "Terrain", "SimpleStaticObject", "ComplexStaticObject", "BigDynamic", "SmallDynamic"});
    c->ConfigName = "Helicopter";
    return go;
}

GameObject* MakeHelicopterSpecific() {
    GameObject* go = GameObject::CreateTemplate("HelicopterSpecific");
    auto* s = go->AddComponent<HelicopterSpecific>();
    s->Name = VehicleList::Helicopter;
    // Measures the whole machine with its rotors: the main blades reach forward to 0.1 + 4.5 = 4.6
    // and the tail rotor back to -5.6 - 0.75 = -6.35, together 10.95.
    s->MaxLength = 11.0f;
    s->MaxHeight = 3.2f;
    s->MaxWidth = 2.6f;
    s->HasRadio = false;
    s->PlayerDriverStatusPosition = Vector3(-0.45f, 0.9f, 0.8f);
    // Longer than the 2.7 s before an abandoned helicopter tips over, so the tip still has its controller.
    s->GetOutAnimationTime = 3.0f;
    return go;
}

// There are no wheels: the machine rests on a skid box of its own. Three box colliders make up the
// solid shape, and the two rotors are separate nodes so that they can be turned without the model.
GameObject* MakeHelicopter(GameObject* controller, GameObject* specific, GameObject* gun) {
    GameObject* heli = GameObject::CreateTemplate(kHelicopterTemplate);
    heli->set_layer(LayerNames::NameToLayer("BigDynamic"));
    auto* rb = heli->AddComponent<Rigidbody>();
    rb->set_mass(2000.0f);
    rb->set_angularDrag(0.05f);
    auto* body = heli->AddComponent<DrivableHelicopter>();
    body->VehicleControllerPrefab = controller;
    body->VehicleSpecificPrefab = specific->GetComponent<VehicleSpecific>();
    // The gun controller is only linked here. Where the shots come out is given further down by
    // the minigun and rocket points.
    body->GunController = gun;
    body->SoundsPrefab = heli->AddComponent<VehicleSound>();
    body->MaxSpeed = 200.0f;
    body->ExitLeftMinDistance = 2.2f;
    body->ExitRightMinDistance = 2.2f;
    body->ExitUpMinDistance = 4.0f;
    body->MaxAcceptableWaterHigh = 1.2f;

    // Looks: a rounded cabin with a tinted canopy, a tail boom with its fin and tail rotor, the mast
    // with the main rotor's two blades, skids on struts.
    GameObject* model = Node(heli, "Model", Vector3::zero());
    // The sphere is stretched to almost the size of the status box below, with the same centre, so
    // hits agree closely with what is seen. The renderer is kept for repainting.
    MeshRenderer* cabin = Shape(model, "Cabin", "Sphere", "HeliBody#colored", Vector3(0.0f, 1.5f, 0.2f), Vector3(2.2f, 2.1f, 3.8f));
    Shape(model, "Canopy", "Sphere", "CarGlass", Vector3(0.0f, 1.75f, 1.05f), Vector3(1.9f, 1.5f, 2.2f));
    // The y scale of 2.2 makes the boom 4.4 long. Turning it by 95 degrees and not 90 lays it down
    // with the tail end a little higher, at about 2.04.
    MeshRenderer* boom = Shape(model, "TailBoom", "Cylinder", "HeliBody#colored", Vector3(0.0f, 1.85f, -3.6f), Vector3(0.42f, 2.2f, 0.42f), Vector3(95.0f, 0.0f, 0.0f));
    Shape(model, "Fin", "Cube", "HeliBody#colored", Vector3(0.0f, 2.45f, -5.65f), Vector3(0.08f, 1.1f, 0.7f), Vector3(-20.0f, 0.0f, 0.0f));
    Shape(model, "Stabiliser", "Cube", "CarTrim", Vector3(0.0f, 1.85f, -5.2f), Vector3(1.4f, 0.06f, 0.4f));
    Shape(model, "Mast", "Cylinder", "CarTrim", Vector3(0.0f, 2.75f, 0.1f), Vector3(0.22f, 0.3f, 0.22f));
    Shape(model, "Engine", "Cube", "CarTrim", Vector3(0.0f, 2.45f, -0.6f), Vector3(0.9f, 0.45f, 1.5f));
    for (float x : {-0.95f, 0.95f}) {
        Shape(model, "Skid", "Cylinder", "CarTrim", Vector3(x, 0.08f, 0.2f), Vector3(0.1f, 1.7f, 0.1f), Vector3(90.0f, 0.0f, 0.0f));
        // The lean is mirrored for the two sides, so on both of them the struts spread outwards
        // from the cabin towards the skids.
        for (float z : {-0.6f, 1.0f}) Shape(model, "Strut", "Cylinder", "CarTrim", Vector3(x * 0.85f, 0.35f, z), Vector3(0.07f, 0.3f, 0.07f), Vector3(0.0f, 0.0f, x < 0 ? -15.0f : 15.0f));
    }
    Shape(model, "Light", "Sphere", "CarBrakeLight", Vector3(0.0f, 0.5f, -0.6f), Vector3(0.15f, 0.1f, 0.15f));
    // The guns: a minigun under the nose, a rocket pod on a stub wing either side.
    Shape(model, "MinigunMount", "Cube", "CarTrim", Vector3(0.0f, 0.62f, 1.85f), Vector3(0.3f, 0.22f, 0.4f));
    Shape(model, "Minigun", "Cylinder", "CarTrim", Vector3(0.0f, 0.55f, 2.3f), Vector3(0.12f, 0.4f, 0.12f), Vector3(90.0f, 0.0f, 0.0f));
    // The barrel is 0.8 long around 2.3 and so ends at 2.7; the point lies 0.05 in front of it, so
    // that shots start outside the gun.
    body->MinigunPoint = Node(heli, "MinigunPoint", Vector3(0.0f, 0.55f, 2.75f))->transform();
    // Runs left, then right, and RocketsPoints gets its entries in that order. Each pod ends at
    // 0.4 + 0.55 = 0.95 and its point is 0.1 ahead of it.
    for (float x : {-1.0f, 1.0f}) {
        Shape(model, "StubWing", "Cube", "HeliBody#colored", Vector3(x * 0.95f, 1.05f, 0.3f), Vector3(0.8f, 0.08f, 0.5f));
        Shape(model, "RocketPod", "Cylinder", "CarTrim", Vector3(x * 1.3f, 0.92f, 0.4f), Vector3(0.28f, 0.55f, 0.28f), Vector3(90.0f, 0.0f, 0.0f));
        body->RocketsPoints.emplace_back(Node(heli, x < 0 ? "RocketsPointLeft" : "RocketsPointRight", Vector3(x * 1.3f, 0.92f, 1.05f))->transform());
    }
    // The node's origin is the hub, so turning the node turns the blades round the mast. Each
    // blade box is 9 long and centred there, so two boxes at right angles give four arms.
    GameObject* big = Node(heli, "MainRotor", Vector3(0.0f, 2.95f, 0.1f));
    Shape(big, "Hub", "Cylinder", "CarTrim", Vector3::zero(), Vector3(0.35f, 0.08f, 0.35f));
    for (float yaw : {0.0f, 90.0f}) Shape(big, "Blade", "Cube", "CarTyre", Vector3::zero(), Vector3(0.28f, 0.04f, 9.0f), Vector3(0.0f, yaw, 0.0f));
    // Placed 0.28 to the right of the middle, clear of the fin. Its blades are boxes through the
    // centre as well, the second one rolled by 90 degrees about the sideways axis.
    GameObject* small = Node(heli, "TailRotor", Vector3(0.28f, 2.3f, -5.6f));
    for (float roll : {0.0f, 90.0f}) Shape(small, "Blade", "Cube", "CarTyre", Vector3::zero(), Vector3(0.03f, 1.5f, 0.14f), Vector3(roll, 0.0f, 0.0f));
    body->BigBlade = big;
    body->SmallBlade = small;
    body->Tuning = true;
    body->BodyRenderers = {cabin, boom};
    for (const char* p : {"HeliBody#colored", "CarPaintRed#colored", "CarPaintBlack#colored", "CarPaintYellow#colored"}) body->BodyMaterials.push_back(Mat(p));

    // Unlike the engine sources on the controllers, this one belongs to the helicopter and already
    // has its clip. It is silent until started.
    auto* rotor = heli->AddComponent<AudioSource>();
    rotor->set_clip(Clip("rotor.wav"));
    rotor->set_loop(true);
    rotor->set_playOnAwake(false);
    rotor->set_volume(0.6f);
    body->bladesAudioSource = rotor;

    GameObject* status = Node(heli, "Status", Vector3::zero());
    auto* box = status->AddComponent<BoxCollider>();
    box->set_size(Vector3(2.2f, 2.0f, 3.8f));
    box->set_center(Vector3(0.0f, 1.5f, 0.2f));
    auto* vs = AddStatus(status, box);
    vs->rootDrivableVehicle = body;
    vs->Health.Max = vs->Health.Current = 3000.0f;
    // The helicopter stands on this box: it spans 0 to 0.2 in height, while the cabin's box begins
    // at 0.5. It is wide enough for both skids, at 0.95 either side.
    GameObject* skids = Node(heli, "Skids", Vector3::zero());
    auto* skidBox = skids->AddComponent<BoxCollider>();
    skidBox->set_size(Vector3(2.1f, 0.2f, 3.4f));
    skidBox->set_center(Vector3(0.0f, 0.1f, 0.2f));
    // The box reaches from -5.9 to -1.7 along the machine and so joins the rear of the cabin's
    // box, which ends at 0.2 - 1.9 = -1.7, without a gap.
    GameObject* tail = Node(heli, "Tail", Vector3::zero());
    auto* tailBox = tail->AddComponent<BoxCollider>();
    tailBox->set_size(Vector3(0.5f, 0.6f, 4.2f));
    tailBox->set_center(Vector3(0.0f, 1.9f, -3.8f));
    // The follow camera looks past the skids and the tail boom too, instead of stopping inside the cabin.
    vs->AdditionalColliders = {skids, tail};

    // Covers the cabin with a margin and leaves out most of the tail boom, ending at -2.3, so the
    // helicopter is found from beside the doors and not from under its tail.
    GameObject* source = Node(heli, "VehicleSource", Vector3::zero());
    source->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* sourceBox = source->AddComponent<BoxCollider>();
    sourceBox->set_isTrigger(true);
    sourceBox->set_size(Vector3(3.0f, 3.0f, 5.0f));
    sourceBox->set_center(Vector3(0.0f, 1.5f, 0.2f));
    source->AddComponent<VehicleSource>();

    // Low on the machine, from 0.1 to 0.7, so water is noticed soon after it passes the skids.
    GameObject* water = Node(heli, "WaterSensor", Vector3(0.0f, 0.4f, 0.0f));
    water->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* waterBall = water->AddComponent<SphereCollider>();
    waterBall->set_isTrigger(true);
    waterBall->set_radius(0.3f);
    auto* sensor = water->AddComponent<WaterSensor>();
    sensor->sensorCollider = waterBall;
    body->WaterSensor = sensor;

    auto& points = body->VehiclePoints;
    points.CenterOfMass = Node(heli, "CenterOfMass", Vector3(0.0f, 1.1f, 0.0f))->transform();
    points.DriverPosition = Node(heli, "DriverPosition", Vector3(-0.45f, 0.75f, 0.8f))->transform();
    points.TrafficDriverPosition = Node(heli, "TrafficDriverPosition", Vector3(0.0f, 1.0f, 2.4f))->transform();
    // Both doors lie 0.6 outside the cabin's box, whose side is at 1.1, and on the ground, where
    // the hero walks up to them.
    GameObject* doors = Node(heli, "EnterPoints", Vector3::zero());
    points.EnterFromPositions = {Node(doors, "PilotDoor", Vector3(-1.7f, 0.0f, 0.8f))->transform(),
                                 Node(doors, "OtherDoor", Vector3(1.7f, 0.0f, 0.8f))->transform()};
    points.JumpOutPosition = Node(heli, "JumpOutPosition", Vector3(-1.9f, 0.5f, 0.8f))->transform();
    return heli;
}

// ---- Tank ----

GameObject* MakeTankController() {
    // The engine clip is assigned on the controller itself, where the cars leave that to the
    // attachment. MakeTankSpecific accordingly lists no sounds.
    GameObject* go = GameObject::CreateTemplate("TankController");
    auto* engine = go->AddComponent<AudioSource>();
    engine->set_loop(true);
    engine->set_playOnAwake(false);
    engine->set_volume(0.6f);
    auto* c = go->AddComponent<TankController>();
    c->VehicleType = ::VehicleType::Tank;
    c->ConfigName = "Tank";
    c->EngineRunningAudioSource = engine;
    c->EngineRunningAudioClip = Clip("tank_engine.wav");
    c->TrackOffset = 0.05f;
    c->TrackScrollSpeedMultipler = 1.0f;
    // Full pull from rest, fading towards the top speed (the shown speed is |velocity| x 3).
    c->EngineTorqueCurve = AnimationCurve({Keyframe(0.0f, 14.0f), Keyframe(40.0f, 9.0f), Keyframe(80.0f, 3.0f), Keyframe(100.0f, 0.0f)});
    c->SteerTorque = 3.0f;
    return go;
}

// A plain VehicleSpecific is enough: the tank has no brake lamps, no gear or brake sounds and no
// radio.
GameObject* MakeTankSpecific() {
    GameObject* go = GameObject::CreateTemplate("TankSpecific");
    auto* s = go->AddComponent<VehicleSpecific>();
    s->Name = VehicleList::Avalanche;
    s->MaxLength = 7.0f;
    s->MaxHeight = 2.6f;
    s->MaxWidth = 3.6f;
    s->HasRadio = false;
    return go;
}

// The tank consists of two rigid bodies: the hull with its wheels and the turret hinged on top.
// The hull's body has to exist first, because the hinge is connected to it.
GameObject* MakeTank(GameObject* controller, GameObject* specific, GameObject* gunController) {
    GameObject* tank = GameObject::CreateTemplate(kTankTemplate);
    tank->set_layer(LayerNames::NameToLayer("BigDynamic"));
    auto* rb = tank->AddComponent<Rigidbody>();
    // Spread over twelve wheels this is 1000 each, which is why the springs below are many times
    // stiffer than a car's.
    rb->set_mass(12000.0f);
    rb->set_drag(0.05f);
    rb->set_angularDrag(1.5f);
    auto* body = tank->AddComponent<DrivableTank>();
    body->VehicleControllerPrefab = controller;
    body->VehicleSpecificPrefab = specific->GetComponent<VehicleSpecific>();
    body->GunController = gunController;
    body->SoundsPrefab = tank->AddComponent<VehicleSound>();
    body->MaxSpeed = 70.0f;
    body->ExitLeftMinDistance = 2.6f;
    body->ExitRightMinDistance = 2.6f;
    body->ExitUpMinDistance = 3.5f;
    body->MaxAcceptableWaterHigh = 1.4f;

    // Looks: an olive hull with a sloped front, the turret with its gun, hatches; tracks over six
    // road wheels a side with an idler at each end.
    GameObject* model = Node(tank, "Model", Vector3::zero());
    MeshRenderer* hull = Shape(model, "Hull", "Cube", "TankOlive#colored", Vector3(0.0f, 1.15f, 0.0f), Vector3(2.9f, 0.9f, 6.2f));
    MeshRenderer* glacis = Shape(model, "Glacis", "Cube", "TankOlive#colored", Vector3(0.0f, 1.05f, 3.25f), Vector3(2.9f, 0.6f, 0.9f), Vector3(40.0f, 0.0f, 0.0f));
    for (float x : {-1.6f, 1.6f}) Shape(model, "Fender", "Cube", "TankOlive#colored", Vector3(x, 1.45f, 0.0f), Vector3(0.75f, 0.06f, 6.6f));
    Shape(model, "Exhaust", "Cube", "CarTrim", Vector3(0.0f, 1.5f, -3.05f), Vector3(1.6f, 0.3f, 0.2f));
    // The turret is a body of its own on a vertical hinge: the gun controller turns it by torque.
    GameObject* tower = Node(tank, "Tower", Vector3(0.0f, 1.6f, -0.3f));
    // With a rigid body of its own the turret is moved by physics, so it can be turned by torque
    // and can pass the gun's kick on to the hull.
    auto* towerBody = tower->AddComponent<Rigidbody>();
    towerBody->set_mass(600.0f);
    // Without this drag the turret would go on swinging past its aim, as nothing else here brakes
    // it.
    towerBody->set_angularDrag(4.0f);
    // The turret hangs on the hull through the hinge; without gravity its 600 does not pull on
    // that joint.
    towerBody->set_useGravity(false);
    auto* towerBox = tower->AddComponent<BoxCollider>();
    // A solid box of the same size and place as the turret's shape, so shots hit what is seen. It
    // turns along with the turret.
    towerBox->set_size(Vector3(2.2f, 0.75f, 2.8f));
    towerBox->set_center(Vector3(0.0f, 0.4f, 0.0f));
    // Attached to the hull with a vertical axis: the turret may only turn left and right against
    // the tank, and follows it in everything else.
    auto* hinge = tower->AddComponent<HingeJoint>();
    hinge->set_connectedBody(rb);
    hinge->set_axis(Vector3::up());
    MeshRenderer* turret = Shape(tower, "Turret", "Cube", "TankOlive#colored", Vector3(0.0f, 0.4f, 0.0f), Vector3(2.2f, 0.75f, 2.8f));
    Shape(tower, "Hatch", "Cylinder", "CarTrim", Vector3(-0.5f, 0.82f, -0.4f), Vector3(0.7f, 0.06f, 0.7f));
    // The pivot lies on the turret's front face, at half its length of 2.8. Mantlet, barrel and
    // muzzle are children, so raising this one node raises the whole gun.
    GameObject* gun = Node(tower, "MainGun", Vector3(0.0f, 0.45f, 1.4f));
    Shape(gun, "Mantlet", "Cube", "TankOlive#colored", Vector3(0.0f, 0.0f, 0.1f), Vector3(0.7f, 0.5f, 0.4f));
    Shape(gun, "Barrel", "Cylinder", "CarTrim", Vector3(0.0f, 0.0f, 2.0f), Vector3(0.2f, 1.9f, 0.2f), Vector3(90.0f, 0.0f, 0.0f));
    Shape(gun, "Muzzle", "Cylinder", "CarTrim", Vector3(0.0f, 0.0f, 3.9f), Vector3(0.3f, 0.15f, 0.3f), Vector3(90.0f, 0.0f, 0.0f));
    body->Tower = tower->transform();
    body->MainGun = gun->transform();
    // The muzzle piece ends at 3.9 + 0.15 = 4.05, so shells start 0.05 beyond it. As a child of
    // the gun the point follows both the turret's turn and the barrel's angle.
    body->MainGunOut = Node(gun, "MainGunOut", Vector3(0.0f, 0.0f, 4.1f))->transform();
    // Just behind the exhaust box, whose rear face is at -3.15. The field takes the object itself,
    // where the other points are transforms.
    body->ExhaustGasPoint = Node(tank, "ExhaustGasPoint", Vector3(0.0f, 1.5f, -3.2f));
    body->Tuning = true;
    // The turret is listed along with the hull although it hangs under another node, so a repaint
    // covers both bodies.
    body->BodyRenderers = {hull, glacis, turret};
    for (const char* p : {"TankOlive#colored", "TankSand#colored", "CarPaintGreen#colored"}) body->BodyMaterials.push_back(Mat(p));

    GameObject* status = Node(tank, "Status", Vector3::zero());
    auto* box = status->AddComponent<BoxCollider>();
    // Covers the hull from 0.6 to 1.9. The space beneath belongs to the wheel colliders, and the
    // turret has its own box.
    box->set_size(Vector3(3.3f, 1.3f, 6.6f));
    box->set_center(Vector3(0.0f, 1.25f, 0.0f));
    auto* vs = AddStatus(status, box);
    vs->rootDrivableVehicle = body;
    vs->IsArmored = true;
    vs->Health.Max = vs->Health.Current = 8000.0f;
    // The follow camera looks past the turret, a body of its own.
    vs->AdditionalColliders = {tower};

    GameObject* source = Node(tank, "VehicleSource", Vector3::zero());
    source->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* sourceBox = source->AddComponent<BoxCollider>();
    sourceBox->set_isTrigger(true);
    sourceBox->set_size(Vector3(4.0f, 2.8f, 7.4f));
    sourceBox->set_center(Vector3(0.0f, 1.4f, 0.0f));
    source->AddComponent<VehicleSource>();

    GameObject* water = Node(tank, "WaterSensor", Vector3(0.0f, 0.8f, 0.0f));
    water->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    // The ball spans 0.4 to 1.2, higher than a car's, so the tank can wade deeper before it counts
    // as being in water.
    auto* waterBall = water->AddComponent<SphereCollider>();
    waterBall->set_isTrigger(true);
    waterBall->set_radius(0.4f);
    auto* sensor = water->AddComponent<WaterSensor>();
    sensor->sensorCollider = waterBall;
    body->WaterSensor = sensor;

    // The running gear: six wheel colliders a side with their road wheels and the track pad under
    // each, the idlers at the ends, and the track's upper run (its texture scrolls).
    constexpr float kRadius = 0.38f, kTravel = 0.3f;
    GameObject* wheels = Node(tank, "Wheels", Vector3::zero());
    // The first pass builds the left side, the second the right, with the references below picking
    // the lists to fill. Working through references keeps both sides identical except for the sign
    // of x.
    for (int s = 0; s < 2; ++s) {
        const bool left = s == 0;
        const float x = left ? -1.62f : 1.62f;
        auto& colliders = left ? body->WheelCollidersLeft : body->WheelCollidersRight;
        auto& models = left ? body->WheelTransformLeft : body->WheelTransformsRight;
        auto& bones = left ? body->TrackBoneTransformsLeft : body->TrackBoneTransformsRight;
        auto& gears = left ? body->UselessGearTransformsLeft : body->UselessGearTransformsRight;
        for (int i = 0; i < 6; ++i) {
            // Six wheels at even steps of 0.96, from 2.4 at the front to -2.4 at the rear, so they
            // lie evenly about the middle of the tank.
            const float z = 2.4f - 0.96f * static_cast<float>(i);
            // The collider hangs at 0.38 + 0.15 = 0.53 and rests at 0.38, the radius, where the
            // road wheel's model is placed.
            GameObject* w = Node(wheels, std::string(left ? "Left" : "Right") + "Wheel" + std::to_string(i), Vector3(x, kRadius + kTravel * 0.5f, z));
            auto* wc = w->AddComponent<WheelCollider>();
            wc->set_radius(kRadius);
            wc->set_suspensionDistance(kTravel);
            wc->set_mass(60.0f);
            wc->set_suspensionSpring(JointSpring{260000.0f, 26000.0f, 0.5f});
            // Collider, road wheel and pad of one pass are added to their lists together, so the
            // same index means the same wheel in all three. A wheel left out of one list would
            // shift the pairing for the ones behind it.
            colliders.emplace_back(wc);
            // Made a child of the model and not of the collider, so it is linked to its wheel only
            // through the lists.
            GameObject* roadWheel = Node(model, "RoadWheel", Vector3(x, kRadius, z));
            Shape(roadWheel, "Tyre", "Cylinder", "CarTyre", Vector3::zero(), Vector3(2 * kRadius, 0.3f, 2 * kRadius), Vector3(0.0f, 0.0f, 90.0f));
            Shape(roadWheel, "Hub", "Cylinder", "TankOlive#colored", Vector3(left ? -0.16f : 0.16f, 0.0f, 0.0f), Vector3(0.4f, 0.02f, 0.4f), Vector3(0.0f, 0.0f, 90.0f));
            models.emplace_back(roadWheel->transform());
            // Each pad is 0.98 long at a spacing of 0.96, so neighbours overlap by 0.02 and the
            // track shows no gaps. Half its thickness of 0.1 gives the height of 0.05 and puts its
            // underside on the ground.
            GameObject* pad = Node(model, "TrackPad", Vector3(x, 0.05f, z));
            Shape(pad, "Pad", "Cube", "TankTrack", Vector3::zero(), Vector3(0.62f, 0.1f, 0.98f));
            bones.emplace_back(pad->transform());
        }
        // The end wheels have no collider and bear no load; they are listed apart so that they can
        // be turned along with the track.
        for (float z : {3.05f, -3.05f}) {
            GameObject* idler = Node(model, "Idler", Vector3(x, 0.62f, z));
            Shape(idler, "Wheel", "Cylinder", "CarTrim", Vector3::zero(), Vector3(0.7f, 0.32f, 0.7f), Vector3(0.0f, 0.0f, 90.0f));
            gears.emplace_back(idler->transform());
        }
        // One long piece per side whose renderer is handed to the body, so each track can be
        // scrolled by itself, as turning needs.
        MeshRenderer* run = Shape(model, std::string(left ? "Left" : "Right") + "TrackRun", "Cube", "TankTrack", Vector3(x, 0.98f, 0.0f),
                                  Vector3(0.64f, 0.08f, 6.2f));
        (left ? body->TrackObjectLeft : body->TrackObjectRight) = run;
        // Sloping end pieces join the upper run to the pads. The tilt changes sign with z, so
        // front and rear mirror each other.
        for (float z : {3.35f, -3.35f})
            Shape(model, "TrackEnd", "Cube", "TankTrack", Vector3(x, 0.6f, z), Vector3(0.64f, 0.9f, 0.3f), Vector3(z > 0 ? -20.0f : 20.0f, 0.0f, 0.0f));
    }

    auto& points = body->VehiclePoints;
    // Low in the hull, near its underside at 0.7, which holds the heavy tank down when the gun
    // kicks.
    points.CenterOfMass = Node(tank, "CenterOfMass", Vector3(0.0f, 0.7f, 0.0f))->transform();
    points.DriverPosition = Node(tank, "DriverPosition", Vector3(0.0f, 1.3f, 0.8f))->transform();
    points.TrafficDriverPosition = Node(tank, "TrafficDriverPosition", Vector3(0.0f, 1.0f, 3.6f))->transform();
    GameObject* hatches = Node(tank, "EnterPoints", Vector3::zero());
    // The left point comes first, then the right one; both lie beside the tracks, on the ground.
    points.EnterFromPositions = {Node(hatches, "Left", Vector3(-2.6f, 0.0f, 0.0f))->transform(),
                                 Node(hatches, "Right", Vector3(2.6f, 0.0f, 0.0f))->transform()};
    points.JumpOutPosition = Node(tank, "JumpOutPosition", Vector3(-2.8f, 0.2f, 0.0f))->transform();
    return tank;
}
// ---- Mech ----

// A walker's controller: the big walkers' orbit camera (the mouse looks round and aims its guns,
// far back and high enough to see the whole walker), its steps and hum.
template <class C>
C* MakeMechController(const char* name, const char* cameraSet) {
    // Returns the component and not the object, so that a caller can fill in fields of its own
    // controller type before taking gameObject(), as MakeBigfootController does.
    GameObject* go = GameObject::CreateTemplate(name);
    auto* engine = go->AddComponent<AudioSource>();
    // The walker's sounds are single clips (a step, standing up, sitting down), so unlike a car's
    // engine source this one must not repeat them.
    engine->set_loop(false);
    engine->set_playOnAwake(false);
    engine->set_volume(0.6f);
    auto* c = go->AddComponent<C>();
    c->VehicleType = ::VehicleType::Mech;
    c->CameraModeType = Modes::Type::ThirdPersonBig;
    c->ConfigName = cameraSet;
    c->EngineAudioSource = engine;
    // Leaves out BigDynamic, the layer the walkers themselves are on, so a probe for the ground
    // cannot meet the walker's own box.
    c->GroundMask = LayerNames::GetMask({"Default", "Terrain", "SimpleStaticObject", "ComplexStaticObject"});
    c->FootStepsClip = Clip("mech_step.wav");
    c->IdleClip = Clip("mech_idle.wav");
    c->StadUp = Clip("mech_stand_up.wav");
    c->SitDown = Clip("mech_sit_down.wav");
    return c;
}

// Adds the two turning sounds to the common walker set-up. One clip serves for the quarter turn
// and for the turn about.
GameObject* MakeBigfootController() {
    auto* c = MakeMechController<VerdanGames::Mech::MechBigfootController>("MechBigfootController", "BigFoot");
    c->toSideRotation = Clip("mech_turn.wav");
    c->toBackRotation = Clip("mech_turn.wav");
    return c->gameObject();
}

// Serves both walkers; the sizes are passed in because the frames differ greatly. The spider is
// wider (6.6) than it is long (6.0), as its legs reach out sideways.
GameObject* MakeMechSpecific(const char* name, VehicleList kind, float length, float height, float width) {
    GameObject* go = GameObject::CreateTemplate(name);
    auto* s = go->AddComponent<VehicleSpecific>();
    s->Name = kind;
    s->MaxLength = length;
    s->MaxHeight = height;
    s->MaxWidth = width;
    s->HasRadio = false;
    return go;
}

// A leg of hip, knee and foot joints; the clips turn them by their paths under the mech.
void MechLeg(GameObject* pelvis, bool left) {
    // The letter ends each joint's name, and the clips find the joints by those names along the
    // path from the mech, so renaming a node or adding one in between would leave the leg standing
    // still.
    const char* side = left ? "L" : "R";
    const float x = left ? -0.85f : 0.85f;
    // Parked crouched, as the sit-down clip leaves it.
    GameObject* hip = Node(pelvis, std::string("Hip") + side, Vector3(x, 0.0f, 0.0f), Vector3(-50.0f, 0.0f, 0.0f));
    Shape(hip, "HipJoint", "Sphere", "MechJoint", Vector3::zero(), Vector3(0.55f, 0.55f, 0.55f));
    Shape(hip, "Thigh", "Cube", "MechArmour#colored", Vector3(0.0f, -0.65f, 0.05f), Vector3(0.5f, 1.25f, 0.62f));
    // The knee's 100 degrees cancel the hip's -50 and the foot's -50, so the three turns add up to
    // zero and the sole stays level in the crouch. Changing one angle means adjusting another.
    GameObject* knee = Node(hip, std::string("Knee") + side, Vector3(0.0f, -1.3f, 0.1f), Vector3(100.0f, 0.0f, 0.0f));
    Shape(knee, "KneeJoint", "Sphere", "MechJoint", Vector3::zero(), Vector3(0.48f, 0.48f, 0.48f));
    Shape(knee, "Shin", "Cube", "MechArmour#colored", Vector3(0.0f, -0.6f, -0.05f), Vector3(0.44f, 1.15f, 0.52f));
    Shape(knee, "KneePlate", "Cube", "MechJoint", Vector3(0.0f, -0.2f, 0.28f), Vector3(0.36f, 0.5f, 0.08f));
    GameObject* foot = Node(knee, std::string("Foot") + side, Vector3(0.0f, -1.2f, -0.05f), Vector3(-50.0f, 0.0f, 0.0f));
    Shape(foot, "Foot", "Cube", "MechJoint", Vector3(0.0f, -0.12f, 0.18f), Vector3(0.8f, 0.24f, 1.35f));
    Shape(foot, "Toe", "Cube", "MechArmour#colored", Vector3(0.0f, -0.1f, 0.9f), Vector3(0.7f, 0.16f, 0.3f), Vector3(15.0f, 0.0f, 0.0f));
}

// What the sizes of a walker's frame are: its hit and marker boxes, where its driver sits, its exit.
struct MechFrame {
    // Size and centre of the hit box in the walker's own space. FinishMech derives the marker box
    // from the same two values.
    Vector3 statusSize, statusCentre;
    // Points on or near the ground, relative to the walker's origin. They must lie clear of the
    // legs, which differ between the two frames.
    Vector3 enterLeft, enterRight, jumpOut;
    // Height of the driver's seat above the origin; its sideways and forward place are the same
    // for both walkers.
    float driverHeight;
};

// A walker's body without its looks: the rigid body, the driving body with its controller and gun,
// the walking animation on `controllerFile`'s clips (off while parked).
DrivableMech* MakeMechBody(GameObject* mech, GameObject* controller, GameObject* specific, GameObject* gun, const char* controllerFile,
                           bool spider) {
    // Set before any part is added, so that the looks built by the caller afterwards inherit it
    // through Node.
    mech->set_layer(LayerNames::NameToLayer("BigDynamic"));
    auto* rb = mech->AddComponent<Rigidbody>();
    rb->set_mass(4000.0f);
    rb->set_angularDrag(2.0f);
    auto* body = mech->AddComponent<DrivableMech>();
    body->VehicleControllerPrefab = controller;
    body->VehicleSpecificPrefab = specific->GetComponent<VehicleSpecific>();
    body->GunControllerPrefab = gun;
    body->SoundsPrefab = mech->AddComponent<VehicleSound>();
    body->MaxSpeed = 20.0f;
    body->ExitLeftMinDistance = 2.2f;
    body->ExitRightMinDistance = 2.2f;
    body->ExitUpMinDistance = 5.5f;
    body->MaxAcceptableWaterHigh = 2.5f;
    // A walker's feet and hull touch things all the time as it moves, so contact does no damage to
    // it.
    body->DamagingFromCollision = false;
    auto* walker = mech->AddComponent<Game::Mech::MechAnimationController>();
    walker->isSpider = spider;
    // The same ground as in the walker's controller, again without the walker's own layer. The two
    // masks should be changed together.
    walker->groundLayerMask = LayerNames::GetMask({"Default", "Terrain", "SimpleStaticObject", "ComplexStaticObject"});
    body->AnimationController = walker;
    auto* animator = mech->AddComponent<Animator>();
    animator->set_controllerFile(controllerFile);
    // The movement contained in the clips carries the walker forward, so steps and ground speed
    // agree and the feet do not slide.
    animator->applyRootMotion = true;
    animator->set_enabled(false);
    return body;
}

// The walker's status box (its hit entity and the body's collider), marker box, water sensor and points.
void FinishMech(GameObject* mech, DrivableMech* body, const MechFrame& f) {
    // Called after the looks are built. One box serves as collider, as hit entity and as the
    // body's main collider, and its centre has to be set before AddStatus reads it.
    GameObject* status = Node(mech, "Status", Vector3::zero());
    auto* box = status->AddComponent<BoxCollider>();
    box->set_size(f.statusSize);
    box->set_center(f.statusCentre);
    auto* vs = AddStatus(status, box);
    vs->rootDrivableVehicle = body;
    vs->IsArmored = true;
    vs->Health.Max = vs->Health.Current = 6000.0f;
    body->mainCollider = box;

    GameObject* source = Node(mech, "VehicleSource", Vector3::zero());
    source->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* sourceBox = source->AddComponent<BoxCollider>();
    sourceBox->set_isTrigger(true);
    // The marker is 0.8 wider and deeper and 0.2 higher than the hit box. Raising its centre by
    // half the extra height keeps its underside where it was: 4.4 about 2.2 becomes 4.6 about 2.3,
    // which still starts at 0.
    sourceBox->set_size(f.statusSize + Vector3(0.8f, 0.2f, 0.8f));
    sourceBox->set_center(f.statusCentre + Vector3(0.0f, 0.1f, 0.0f));
    source->AddComponent<VehicleSource>();

    // The ball covers 0.6 to 1.4, the highest of the vehicles here, so a walker can stand in water
    // that would reach a car's sensor.
    GameObject* water = Node(mech, "WaterSensor", Vector3(0.0f, 1.0f, 0.0f));
    water->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* waterBall = water->AddComponent<SphereCollider>();
    waterBall->set_isTrigger(true);
    waterBall->set_radius(0.4f);
    auto* sensor = water->AddComponent<WaterSensor>();
    sensor->sensorCollider = waterBall;
    body->WaterSensor = sensor;

    auto& points = body->VehiclePoints;
    points.CenterOfMass = Node(mech, "CenterOfMass", Vector3(0.0f, 1.2f, 0.0f))->transform();
    points.DriverPosition = Node(mech, "DriverPosition", Vector3(0.0f, f.driverHeight, 0.2f))->transform();
    GameObject* sides = Node(mech, "EnterPoints", Vector3::zero());
    // Left first, then right. The two points come from the frame because the spider has to be
    // entered from behind.
    points.EnterFromPositions = {Node(sides, "Left", f.enterLeft)->transform(), Node(sides, "Right", f.enterRight)->transform()};
    points.JumpOutPosition = Node(mech, "JumpOutPosition", f.jumpOut)->transform();
}

// Builds the two-legged walker in three steps: the common body, then the looks with the guns and
// legs, then the boxes and points through FinishMech.
GameObject* MakeMech(GameObject* controller, GameObject* specific, GameObject* gun) {
    GameObject* mech = GameObject::CreateTemplate(kMechTemplate);
    DrivableMech* body = MakeMechBody(mech, controller, specific, gun, "Animation/Controllers/Mech.controller.json", false);

    // Looks: a cockpit on the pelvis with a tinted canopy, arm guns on both sides and a launcher on
    // top; two armoured legs.
    GameObject* rig = Node(mech, "Rig", Vector3::zero());
    GameObject* pelvis = Node(rig, "Pelvis", Vector3(0.0f, 1.6f, 0.0f));  // crouched: the stand-up clip raises it
    Shape(pelvis, "Hips", "Cube", "MechJoint", Vector3::zero(), Vector3(1.5f, 0.5f, 0.9f));
    // What turns with the view hangs below this node: cockpit, arms, launcher and gun points. The
    // legs hang from the pelvis instead and so keep facing the way the mech walks.
    GameObject* torso = Node(pelvis, "Torso", Vector3(0.0f, 0.3f, 0.0f));
    MeshRenderer* cockpit = Shape(torso, "Cockpit", "Cube", "MechArmour#colored", Vector3(0.0f, 0.75f, 0.0f), Vector3(2.2f, 1.3f, 2.0f));
    Shape(torso, "Canopy", "Cube", "CarGlass", Vector3(0.0f, 0.95f, 1.02f), Vector3(1.5f, 0.6f, 0.06f));
    Shape(torso, "Nose", "Cube", "MechArmour#colored", Vector3(0.0f, 0.35f, 1.1f), Vector3(1.6f, 0.45f, 0.4f), Vector3(-25.0f, 0.0f, 0.0f));
    // The guns sit at 1.35 x 1.12, about 1.51, sideways. The two laser points below repeat that
    // figure, so moving the arms means moving them too.
    for (float x : {-1.35f, 1.35f}) {
        Shape(torso, "Shoulder", "Sphere", "MechJoint", Vector3(x, 0.9f, 0.0f), Vector3(0.6f, 0.6f, 0.6f));
        Shape(torso, "Gun", "Cube", "MechArmour#colored", Vector3(x * 1.12f, 0.75f, 0.45f), Vector3(0.45f, 0.45f, 1.5f));
        Shape(torso, "Barrel", "Cylinder", "CarTrim", Vector3(x * 1.12f, 0.75f, 1.45f), Vector3(0.16f, 0.4f, 0.16f), Vector3(90.0f, 0.0f, 0.0f));
    }
    Shape(torso, "Launcher", "Cube", "MechJoint", Vector3(0.55f, 1.6f, -0.2f), Vector3(0.7f, 0.4f, 0.9f));
    body->LasergunPoint1 = Node(torso, "LasergunPoint1", Vector3(-1.51f, 0.75f, 1.7f))->transform();
    body->LasergunPoint2 = Node(torso, "LasergunPoint2", Vector3(1.51f, 0.75f, 1.7f))->transform();
    body->LauncherPoint1 = Node(torso, "LauncherPoint1", Vector3(0.55f, 1.6f, 0.3f))->transform();
    // Must be the node that carries the gun points, or the guns would not follow when it is
    // turned.
    body->rotatedPart = torso->transform();
    body->mainTarget = Node(torso, "MainTarget", Vector3(0.0f, 0.75f, 0.0f))->transform();
    // A child of the mech and not of the torso, so the camera's target stays still while the torso
    // turns or sinks into the crouch.
    body->fixCameraTarget = Node(mech, "CameraTarget", Vector3(0.0f, 3.5f, 0.0f))->transform();
    MechLeg(pelvis, true);
    MechLeg(pelvis, false);
    body->Tuning = true;
    body->BodyRenderers = {cockpit};
    for (const char* p : {"MechArmour#colored", "CarPaintRed#colored", "CarPaintYellow#colored", "CarPaintBlack#colored"}) body->BodyMaterials.push_back(Mat(p));

    // The hit box is 4.4 high with its centre at half of that, so it stands on the ground. The
    // entry points lie 0.9 outside its sides, which are at 1.3.
    FinishMech(mech, body, MechFrame{Vector3(2.6f, 4.4f, 2.2f), Vector3(0.0f, 2.2f, 0.0f), Vector3(-2.2f, 0.0f, 0.0f),
                                     Vector3(2.2f, 0.0f, 0.0f), Vector3(-2.4f, 0.2f, 0.0f), 3.2f});
    return mech;
}

// ---- Spider mech ----

GameObject* MakeSpiderController() {
    // The spider has no fields beyond the common ones to fill, so the object is taken straight
    // away.
    return MakeMechController<VerdanGames::Mech::MechSpiderController>("MechSpiderController", "MechSpider")->gameObject();
}

// A leg from the hull's edge: the thigh rising outwards to the knee, the shin down to a claw on the
// ground. The clips turn the hip and the knee; parked, they stand as the sit-down clip leaves them.
void SpiderLeg(GameObject* hull, const spider::Leg& leg) {
    // Filled by LegTurns, which solves both joints so that the foot rests on its place while the
    // hull is at the parked height. The numbers come from the same constants as the rest of the
    // rig, so a change of leg length carries through.
    Quaternion hipTurn, kneeTurn;
    spider::LegTurns(leg, spider::kParkedHeight, spider::RestingFoot(leg), hipTurn, kneeTurn);
    // The leg's two hip values are sideways and forward; the joint lies at the hull's own height.
    // The node bears the leg's name, which keeps the paths of the equally named knees apart.
    GameObject* hip = Node(hull, leg.name, Vector3(leg.hip[0], 0.0f, leg.hip[1]));
    // The solved turn is set directly as a quaternion, without a detour through Euler angles.
    hip->transform()->set_localRotation(hipTurn);
    Shape(hip, "HipJoint", "Sphere", "MechJoint", Vector3::zero(), Vector3(0.5f, 0.5f, 0.5f));
    // The limbs run along z: moving the box by half its length puts one end on the hip joint and
    // the other on the knee.
    Shape(hip, "Thigh", "Cube", "MechArmour#colored", Vector3(0.0f, 0.0f, spider::kThigh * 0.5f), Vector3(0.36f, 0.42f, spider::kThigh));
    GameObject* knee = Node(hip, "Knee", Vector3(0.0f, 0.0f, spider::kThigh));
    knee->transform()->set_localRotation(kneeTurn);
    Shape(knee, "KneeJoint", "Sphere", "MechJoint", Vector3::zero(), Vector3(0.46f, 0.46f, 0.46f));
    Shape(knee, "Shin", "Cube", "MechJoint", Vector3(0.0f, 0.0f, spider::kShin * 0.5f), Vector3(0.26f, 0.3f, spider::kShin));
    // Lies on top of the shin: the shin is 0.3 thick, so its surface is at 0.15, and the plate
    // covers 0.14 to 0.20. Along the shin it reaches from 5 to 55 percent of the length.
    Shape(knee, "ShinPlate", "Cube", "MechArmour#colored", Vector3(0.0f, 0.17f, spider::kShin * 0.3f), Vector3(0.3f, 0.06f, spider::kShin * 0.5f));
    // At the shin's far end, the point that LegTurns places on the ground.
    Shape(knee, "Claw", "Sphere", "CarTrim", Vector3(0.0f, 0.0f, spider::kShin), Vector3(0.3f, 0.3f, 0.3f));
}

GameObject* MakeSpiderMech(GameObject* controller, GameObject* specific, GameObject* gun) {
    GameObject* mech = GameObject::CreateTemplate(kMechSpiderTemplate);
    // The path is put together in a temporary string that lives until this call returns, so the
    // pointer is valid throughout MakeMechBody.
    DrivableMech* body = MakeMechBody(mech, controller, specific, gun,
                                      (std::string("Animation/Controllers/") + spider::kController + ".controller.json").c_str(), true);

    // Looks: a flat armoured hull on six jointed legs; on it a turret with the cockpit, two laser
    // guns and the launcher that turns after the view.
    GameObject* rig = Node(mech, "Rig", Vector3::zero());
    GameObject* hull = Node(rig, "Body", Vector3(0.0f, spider::kParkedHeight, 0.0f));  // the stand-up clip raises it
    MeshRenderer* shell = Shape(hull, "Hull", "Cube", "MechArmour#colored", Vector3::zero(), Vector3(2.4f, 0.6f, 3.0f));
    Shape(hull, "Belly", "Cube", "MechJoint", Vector3(0.0f, -0.4f, 0.0f), Vector3(1.8f, 0.3f, 2.4f));
    Shape(hull, "Prow", "Cube", "MechArmour#colored", Vector3(0.0f, -0.05f, 1.6f), Vector3(2.0f, 0.45f, 0.5f), Vector3(-25.0f, 0.0f, 0.0f));
    Shape(hull, "Tail", "Cube", "MechJoint", Vector3(0.0f, 0.05f, -1.65f), Vector3(1.6f, 0.4f, 0.4f));
    // The legs are children of the hull, so they move with it when it is raised; the clips have to
    // bend hip and knee to keep the claws in place.
    for (const spider::Leg& leg : spider::kLegs) SpiderLeg(hull, leg);
    // Separate from the hull, so that cockpit, guns and launcher can turn while the hull and legs
    // stay as they are.
    GameObject* turret = Node(hull, "Turret", Vector3(0.0f, 0.35f, 0.0f));
    Shape(turret, "Ring", "Cylinder", "MechJoint", Vector3(0.0f, 0.05f, 0.0f), Vector3(1.7f, 0.1f, 1.7f));
    MeshRenderer* cockpit = Shape(turret, "Cockpit", "Cube", "MechArmour#colored", Vector3(0.0f, 0.55f, 0.0f), Vector3(1.5f, 0.9f, 1.8f));
    Shape(turret, "Canopy", "Cube", "CarGlass", Vector3(0.0f, 0.7f, 0.92f), Vector3(1.1f, 0.4f, 0.06f));
    for (float x : {-0.95f, 0.95f}) {
        Shape(turret, "Gun", "Cube", "MechArmour#colored", Vector3(x, 0.45f, 0.5f), Vector3(0.34f, 0.34f, 1.4f));
        Shape(turret, "Barrel", "Cylinder", "CarTrim", Vector3(x, 0.45f, 1.45f), Vector3(0.14f, 0.35f, 0.14f), Vector3(90.0f, 0.0f, 0.0f));
    }
    Shape(turret, "Launcher", "Cube", "MechJoint", Vector3(0.0f, 1.15f, -0.3f), Vector3(0.6f, 0.35f, 0.8f));
    // The barrel ends at 1.45 + 0.35 = 1.80, so the laser starts 0.05 in front of it, at the same
    // side and height.
    body->LasergunPoint1 = Node(turret, "LasergunPoint1", Vector3(-0.95f, 0.45f, 1.85f))->transform();
    body->LasergunPoint2 = Node(turret, "LasergunPoint2", Vector3(0.95f, 0.45f, 1.85f))->transform();
    body->LauncherPoint1 = Node(turret, "LauncherPoint1", Vector3(0.0f, 1.15f, 0.15f))->transform();
    body->rotatedPart = turret->transform();
    body->mainTarget = Node(turret, "MainTarget", Vector3(0.0f, 0.5f, 0.0f))->transform();
    body->fixCameraTarget = Node(mech, "CameraTarget", Vector3(0.0f, 3.0f, 0.0f))->transform();
    body->Tuning = true;
    // The hull and the cockpit are painted together, though only the cockpit turns.
    body->BodyRenderers = {shell, cockpit};
    for (const char* p : {"MechArmour#colored", "CarPaintGreen#colored", "CarPaintBlack#colored", "CarPaintYellow#colored"}) body->BodyMaterials.push_back(Mat(p));

    // Out between the back legs, where no leg stands.
    FinishMech(mech, body, MechFrame{Vector3(3.0f, 3.0f, 3.4f), Vector3(0.0f, 1.5f, 0.0f), Vector3(-1.0f, 0.0f, -2.9f),
                                     Vector3(1.0f, 0.0f, -2.9f), Vector3(0.0f, 0.2f, -3.1f), 2.6f});
    return mech;
}
}  // namespace

// Writes files only and builds no templates. The two mesh files have to keep the names CarBody and
// CarCabin, which MakeCar asks for; the other meshes used by the builders are basic shapes.
void GenerateVehicleArt(CityOutput& out) {
    GenerateVehicleEffectArt(out);
    for (const Paint& p : kPaints) out.files.emplace_back(std::string("Materials/") + p.name + ".json", MaterialText(p));
    out.files.emplace_back("Meshes/CarBody.json", json::Serialize(Extrude(kBody)) + "\n");
    out.files.emplace_back("Meshes/CarCabin.json", json::Serialize(Extrude(kCabin)) + "\n");
}

// Each part is made and registered before the vehicle that points to it. Parts are held in
// variables because the same pointer goes into the vehicle, while a finished vehicle is needed by
// nothing else here and is registered at once.
void GenerateVehicleTemplates(CityOutput& out) {
    GenerateVehicleEffectTemplates(out);
    GameObject* controller = MakeController();
    Register(out, controller);
    Register(out, MakeDriverStatus());
    GameObject* carModel = MakeSpecific("CarSpecific", VehicleList::Cervo);
    Register(out, carModel);
    GameObject* policeModel = MakeSpecific("PoliceCarSpecific", VehicleList::Police);
    Register(out, policeModel);
    Register(out, MakeCar(kCarTemplate, false, controller, carModel));
    // Shares the civilian car's controller; only the attachment and the police flag differ.
    Register(out, MakeCar(kPoliceCarTemplate, true, controller, policeModel));
    GameObject* motoController = MakeTwoWheelerController("MotorcycleController", true);
    Register(out, motoController);
    GameObject* motoModel = MakeMotorbikeSpecific();
    Register(out, motoModel);
    Register(out, MakeMotorbike(motoController, motoModel));
    GameObject* bikeController = MakeTwoWheelerController("BikeController", false);
    Register(out, bikeController);
    Register(out, MakeBicycle(bikeController));
    GameObject* heliController = MakeHelicopterController();
    Register(out, heliController);
    GameObject* heliModel = MakeHelicopterSpecific();
    Register(out, heliModel);
    GameObject* heliGun = MakeHelicopterGun();
    Register(out, heliGun);
    Register(out, MakeHelicopter(heliController, heliModel, heliGun));
    GameObject* mechController = MakeBigfootController();
    Register(out, mechController);
    GameObject* mechModel = MakeMechSpecific("MechSpecific", VehicleList::Bigfoot, 3.0f, 5.0f, 3.0f);
    Register(out, mechModel);
    // Registered once and used for the spider too, further down. Building it a second time would
    // produce another template with the same name and path.
    GameObject* mechGun = MakeMechGun();
    Register(out, mechGun);
    Register(out, MakeMech(mechController, mechModel, mechGun));
    GameObject* spiderController = MakeSpiderController();
    Register(out, spiderController);
    GameObject* spiderModel = MakeMechSpecific("MechSpiderSpecific", VehicleList::Spider, 6.0f, 3.4f, 6.6f);
    Register(out, spiderModel);
    Register(out, MakeSpiderMech(spiderController, spiderModel, mechGun));
    GameObject* tankController = MakeTankController();
    Register(out, tankController);
    GameObject* tankModel = MakeTankSpecific();
    Register(out, tankModel);
    GameObject* tankGun = MakeTankGun();
    Register(out, tankGun);
    Register(out, MakeTank(tankController, tankModel, tankGun));
}

// Makes a further civilian car under another name, from the controller and attachment that
// GenerateVehicleTemplates registers; both must be found by name at this point. The car is
// returned unregistered, so passing it to Register is left to the caller.
GameObject* MakeCarTemplate(const std::string& name, bool robotForm) {
    return MakeCar(name, false, SceneFile::FindTemplate(kCarControllerTemplate), SceneFile::FindTemplate("CarSpecific"), robotForm);
}

// Turns an existing object into a place where a vehicle appears. The heading is in degrees about
// the vertical and replaces the spot's rotation; its position is left as the caller set it.
void MakeParkedCarSpot(GameObject* spot, const char* templ, float heading) {
    spot->transform()->set_localRotation(Quaternion::Euler(0.0f, heading, 0.0f));
    auto* r = spot->AddComponent<ObjectRespawner>();
    r->ObjectPrefab = SceneFile::FindTemplate(templ);
    r->ObjectType = RespawnedObjectType::Entity;
}

// The respawner sits on the spot where the vehicle appears, while the sensor fills the garage; the
// two may be different objects and are linked on the last line.
void MakeGarage(GameObject* garage, GameObject* spot, const Vector3& inside, const char* templ) {
    auto* r = spot->AddComponent<ControlableObjectRespawner>();
    r->ObjectPrefab = SceneFile::FindTemplate(templ);
    r->ObjectType = RespawnedObjectType::Entity;
    GameObject* volume = GameObject::CreateTemplate("GarageSensor");
    volume->transform()->SetParent(garage->transform(), false);
    // Raises the volume so that its underside is 0.2 above the garage's origin and not in the
    // floor. With an inside height of 3 the centre is at 1.7 and the volume covers 0.2 to 3.2.
    volume->transform()->set_localPosition(Vector3(0.0f, 0.2f + inside.y * 0.5f, 0.0f));
    // Shots and aim rays pass through it.
    volume->set_layer(LayerNames::NameToLayer("Ignore Raycast"));
    auto* box = volume->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    box->set_size(inside);
    // The sensor needs the respawner made above, so that what it notices in the garage can be
    // reported to the right spot.
    volume->AddComponent<GarageSensor>()->GarageRespawner = r;
}

}  // namespace citygen
