/*
 * Builds the game's scenes in code: RegisterScenes hands the scene manager one builder function
 * per scene name, and a builder runs when its scene is loaded. The gameplay builder puts together
 * a walking camera target, the camera rig, the on-screen controls, fog and light, and a city of
 * boxes, then calls BuildManagers and BuildGameplaySound. The menu gets only the counters and the
 * music, and the performance scene a single empty object. Sizes and positions are fixed or come
 * from a fixed seed, so each load gives the same city.
 */
#include "app/GameScenes.h"
#include "app/SoundScenery.h"

#include <cstdlib>
#include <memory>

#include "camera/CameraRig.h"
#include "camera/ControlsLayout.h"
#include "camera/CursorLocking.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonInput.h"
#include "foundation/GameManager.h"
#include "foundation/MainThreadExecuter.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "player/PlayerInfoManager.h"

namespace game_app {

using namespace platform;

namespace {

std::shared_ptr<Material> Flat(const char* name, const Color& c) {
    auto m = std::make_shared<Material>(Shader::Find("Standard"));
    m->name = name;
    m->set_color(c);
    return m;
}

// The mesh is the plain cube for every box; its size comes from the object's local scale, which a
// caller may set before or after this call.
MeshRenderer* AddBox(GameObject* go, const std::shared_ptr<Material>& mat) {
    go->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
    auto* r = go->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(mat);
    return r;
}

void BuildManagers();

// Walks between two points of a street and back, turning to face the way it goes.
class StreetWalker : public GameBehaviour {
public:
    // x = -10 is the centre line of a street: BuildGamePlay puts street i at 20 * i - 450, which
    // is -10 for i = 22.
    Vector3 from{-10.0f, 1.0f, -380.0f}, to{-10.0f, 1.0f, 380.0f};
    float speed = 6.0f;
    void Update() override {
        Vector3 goal = forward_ ? to : from;
        Vector3 pos = transform()->position();
        Vector3 step = goal - pos;
        float len = step.magnitude();
        float move = speed * Time::deltaTime();
        // Arriving also covers a distance of zero, so the division by len below does not see 0 as
        // long as speed is not negative. The walker lands exactly on the goal instead of
        // overshooting, and turns round in the next frame, when step points the other way.
        if (len <= move) {
            transform()->set_position(goal);
            forward_ = !forward_;
            return;
        }
        transform()->SetPositionAndRotation(pos + step / len * move, Quaternion::LookRotation(step));
    }

private:
    bool forward_ = true;
};

// The player's counters live on their own object: the service keeps it across scene loads, and
// the copy a later scene brings destroys itself.
void AddCounters() { GameObject::Create("PlayerInfoManager")->AddComponent<PlayerInfoManager>(); }

void BuildGamePlay() {
    // Until the player joins the scene the camera follows a stand-in walking up and down a street.
    GameObject* walker = CreatePrimitive(PrimitiveType::Capsule, "CameraTarget");
    walker->set_tag("Player");
    walker->transform()->set_position(Vector3(-10.0f, 1.0f, -380.0f));
    walker->AddComponent<StreetWalker>();
    GameObject* rig = CameraRig::Create(walker->transform());
    rig->transform()->Find("Camera")->gameObject()->AddComponent<AudioListener>();

    // The gameplay interface: the on-screen controls, laid out for 1920 x 1080 and scaled to the screen.
    GameObject* ui = GameObject::Create("UI");
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->transform()->SetParent(ui->transform(), false);
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* gameUi = GameObject::Create("Game");
    auto* gameRect = gameUi->AddComponent<RectTransform>();
    gameRect->SetParent(canvasObject->transform(), false);
    gameRect->set_anchorMin(Vector2(0.0f, 0.0f));
    gameRect->set_anchorMax(Vector2(1.0f, 1.0f));
    gameRect->set_sizeDelta(Vector2(0.0f, 0.0f));
    ControlsLayout::Build(gameRect);

    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogColor = Color(0.62f, 0.72f, 0.84f, 1.0f);
    RenderSettings::fogStartDistance = 250.0f;
    RenderSettings::fogEndDistance = 1300.0f;
    RenderSettings::ambientLight = Color(0.35f, 0.37f, 0.42f, 1.0f);

    GameObject* city = GameObject::Create("City");
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetParent(city->transform(), false);
    // Half the ground's thickness of 1 down, so its top lies at y = 0, where blocks and streets
    // stand.
    ground->transform()->set_localPosition(Vector3(0.0f, -0.5f, 0.0f));
    ground->transform()->set_localScale(Vector3(1000.0f, 1.0f, 1000.0f));
    AddBox(ground, Flat("Grass", Color(0.35f, 0.45f, 0.3f)));
    ground->AddComponent<BoxCollider>();

    // A block grid with streets between the rows stands in for the city content.
    constexpr int kGrid = 45;
    constexpr float kPitch = 20.0f;
    // Half the distance between the first and last block centre, 44 * 20 / 2 = 440, so block
    // centres run from -440 to 440 around the origin.
    constexpr float kHalf = (kGrid - 1) * kPitch * 0.5f;
    auto asphalt = Flat("Asphalt", Color(0.22f, 0.22f, 0.24f));
    // One more street than rows of blocks, so that the outer blocks have a street on both sides:
    // the offsets run from -450 to 450, midway between block centres.
    for (int i = 0; i <= kGrid; ++i) {
        float offset = i * kPitch - kHalf - kPitch * 0.5f;
        GameObject* alongZ = GameObject::Create("Street");
        alongZ->transform()->SetParent(city->transform(), false);
        alongZ->transform()->set_localPosition(Vector3(offset, 0.05f, 0.0f));
        alongZ->transform()->set_localScale(Vector3(6.0f, 0.1f, kGrid * kPitch));
        AddBox(alongZ, asphalt);
        GameObject* alongX = GameObject::Create("Street");
        alongX->transform()->SetParent(city->transform(), false);
        // Raised 0.01 above the crossing streets, so that the two top faces do not lie in the same
        // plane where they meet and flicker.
        alongX->transform()->set_localPosition(Vector3(0.0f, 0.06f, offset));
        alongX->transform()->set_localScale(Vector3(kGrid * kPitch, 0.1f, 6.0f));
        AddBox(alongX, asphalt);
    }
    std::shared_ptr<Material> facades[] = {Flat("Concrete", Color(0.75f, 0.74f, 0.7f)), Flat("Brick", Color(0.66f, 0.42f, 0.33f)),
                                           Flat("Glass", Color(0.45f, 0.56f, 0.66f)), Flat("Stone", Color(0.58f, 0.56f, 0.5f))};
    // A fixed seed gives the same heights in every run. Each block takes two numbers in loop
    // order, so an extra draw or a changed order alters the blocks after it.
    unsigned seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Bits 8 to 23 of the state, scaled to 0 to 1 with both ends possible; the unsigned
        // arithmetic above simply wraps on overflow.
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int x = 0; x < kGrid; ++x)
        for (int z = 0; z < kGrid; ++z) {
            // The product of two draws leans towards low buildings of 6 to 46. Blocks fewer than 8
            // grid steps from the middle one (22, 22), counted along x plus z, get 30 more: (25,
            // 26) is 7 steps away and does, (26, 26) is 8 and does not.
            float height = 6.0f + 40.0f * next() * next() + (std::abs(x - kGrid / 2) + std::abs(z - kGrid / 2) < 8 ? 30.0f : 0.0f);
            GameObject* block = GameObject::Create("Block");
            block->transform()->SetParent(city->transform(), false);
            block->transform()->set_localPosition(Vector3(x * kPitch - kHalf, height * 0.5f, z * kPitch - kHalf));
            block->transform()->set_localScale(Vector3(12.0f, height, 12.0f));
            // One step along x adds 7 and one along z adds 3, both 3 modulo 4, so neighbours
            // across a street never share a facade: (0, 0) is Concrete, (0, 1) and (1, 0) are
            // Stone.
            AddBox(block, facades[(x * 7 + z * 3) % 4]);
            // Solid for the camera's collision.
            block->AddComponent<BoxCollider>();
        }
    GameObject* light = GameObject::Create("Directional Light");
    light->transform()->set_rotation(Quaternion::Euler(50.0f, -30.0f, 0.0f));
    auto* sun = light->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1.0f, 0.96f, 0.88f);
    sun->intensity = 0.9f;
    RenderSettings::sun = sun;
    BuildManagers();
    BuildGameplaySound();
}

// The scene's managers, and pick-up respawners that the stash wakes with their sectors.
void BuildManagers() {
    AddCounters();
    GameObject* managers = GameObject::Create("Managers");
    managers->AddComponent<Game::Managers::GameManager>();
    managers->AddComponent<PoolManager>();
    managers->AddComponent<SectorManager>();
    auto* stash = managers->AddComponent<StashManager>();
    managers->AddComponent<PickUpManager>();
    GameObject::Create("MainThreadExecuter")->AddComponent<MainThreadExecuter>();

    GameObject* pickupTemplate = GameObject::CreateTemplate("MoneyPickup");
    pickupTemplate->AddComponent<Game::PickUps::PickUp>();
    pickupTemplate->transform()->set_localScale(Vector3(1.5f, 1.5f, 1.5f));
    AddBox(pickupTemplate, Flat("Gold", Color(0.95f, 0.8f, 0.2f)));

    GameObject* spots = GameObject::Create("PickupSpots");
    for (int x = -4; x <= 4; x += 2)
        for (int z = -4; z <= 4; z += 2) {
            GameObject* spot = GameObject::Create("PickupRespawner");
            spot->SetActive(false);  // the stash wakes the ones in active sectors
            spot->transform()->SetParent(spots->transform(), false);
            // Five by five spots, 200 apart from -390 to 410; the extra 10 puts each on a street
            // crossing, since street offsets are 20 * i - 450.
            spot->transform()->set_position(Vector3(x * 100.0f + 10.0f, 1.0f, z * 100.0f + 10.0f));
            auto* r = spot->AddComponent<ObjectRespawner>();
            r->ObjectPrefab = pickupTemplate;
            r->ObjectType = RespawnedObjectType::Pickup;
            stash->ObjectsToManage.push_back(spot);
        }
}

void BuildMenu() {
    GameObject::Create("Menu");
    AddCounters();
    BuildMenuMusic();
}
void BuildPerformanceDetecting() { GameObject::Create("PerformanceDetecting"); }

}  // namespace

void RegisterScenes() {
    SceneManager::RegisterScene("Menu", BuildMenu);
    SceneManager::RegisterScene("GamePlay", BuildGamePlay);
    SceneManager::RegisterScene("PerformanceDetecting", BuildPerformanceDetecting);
}

}  // namespace game_app
