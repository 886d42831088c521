// The game's own scene and template files: each loads without a problem and writes back to its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "player/Player.h"
#include "camera/ControlsPanelManager.h"
#include "foundation/AmbientSoundPoint.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/BaseProfile.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/UnderwaterEffect.h"
#include "missions/CollectionPickUpsManager.h"
#include "frontend/InGameLogManager.h"
#include "frontend/UIGame.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/CharacterStatDisplay.h"
#include "player/PlayerDieManager.h"
#include "weapons/RangedWeapon.h"
#include "weapons/WeaponController.h"
#include "weapons/HitEffects.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> JsonFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    if (fs::exists(folder))
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Problems(const std::vector<SceneProblem>& ps) {
    std::string t;
    for (auto& p : ps) t += p.Text() + "\n";
    return t;
}

class SceneDataTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::vector<SceneProblem> problems;
        ASSERT_TRUE(SceneFile::LoadTagsAndLayers(&problems)) << Problems(problems);
    }
    // The game's scenes registered and "GamePlay" loaded and played for `seconds`.
    void PlayGamePlay(float seconds, float dt = 0.02f) {
        game_app::RegisterScenes();
        SceneManager::LoadScene("GamePlay");
        Run(seconds, dt);
    }
    // The first error line logged, for a failure's message.
    std::string FirstError() const { return log.Count(LogType::Error) ? log.Messages(LogType::Error).front() : ""; }
};

TEST_F(SceneDataTest, EverySceneAndTemplateFileLoadsCleanAndWritesBackTheSameText) {
    fs::path data = Application::dataPath(), generated = Application::generatedDataPath();
    struct Folder {
        fs::path path;
        bool templates;
    };
    std::vector<Folder> folders = {{data / "Scenes", false}, {data / "SceneParts", true}, {data / "Templates", true},
                                   {generated / "Scenes", false}};
    int files = 0;
    for (const Folder& f : folders)
        for (const fs::path& file : JsonFiles(f.path)) {
            SCOPED_TRACE(file.string());
            engine().Reset();
            std::string text = Read(file);
            // As templates: nothing wakes, so what is written is what was read.
            SceneLoad load = SceneFile::Read(text, file.string(), true);
            EXPECT_TRUE(load.problems.empty()) << Problems(load.problems);
            EXPECT_FALSE(load.roots.empty());
            bool settings = text.find("\"renderSettings\"") != std::string::npos;
            EXPECT_TRUE(SceneFile::Write(load.roots, settings) == text) << "not in the written form: run build/scenefmt on it";
            ++files;
        }
    // The four scenes and the templates are there.
    for (const char* scene : {"Menu", "GamePlay", "PerformanceDetecting", "ShopRoom"})
        EXPECT_FALSE(Application::FindDataFile(SceneFile::ScenePath(scene)).empty()) << scene;
    EXPECT_GE(files, 7);
}

TEST_F(SceneDataTest, EachSceneLoadsByNameWithoutAnErrorLine) {
    game_app::RegisterScenes();
    // A measured device: the menu stays the menu (a fresh profile is sent to the performance test,
    // which hands over only after its groups have run, longer than the second here).
    SettingsStore::OpenInMemory();
    BaseProfile::StoreValue(true, "PerformanceDetected");
    for (const char* scene : {"Menu", "PerformanceDetecting", "GamePlay"}) {
        SCOPED_TRACE(scene);
        log.Clear();
        SceneManager::LoadScene(scene);
        Run(1.0f);
        EXPECT_EQ(log.Count(LogType::Error), 0u) << FirstError();
        EXPECT_EQ(SceneManager::GetActiveScene().name(), scene);
        // The menu and the device test stand over the street kept as one template.
        if (std::string(scene) != "GamePlay") {
            GameObject* street = GameObject::Find("Street");
            ASSERT_NE(street, nullptr);
            EXPECT_GT(street->GetComponentsInChildren<MeshRenderer>().size(), 100u);
        }
    }
    // The shop's preview room goes on top of the scene that holds the shop.
    SceneManager::LoadScene("ShopRoom", LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_NE(GameObject::Find("PreviewCamera"), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(SceneDataTest, TheGamePlaySceneRunsAMinuteHeadlessWithoutAnErrorLine) {
    PlayGamePlay(60.0f, 1.0f / 30.0f);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << FirstError();
    ASSERT_NE(SectorManager::InstanceOrNull(), nullptr);
    EXPECT_GT(PoolManager::InstanceOrNull()->TotalItemsCount, 0);  // the respawners placed their pick-ups
}

// The point sounds the gameplay scene plays are made from their template files.
TEST_F(SceneDataTest, TheGamePlayPointSoundsComeFromTheirTemplateFiles) {
    PlayGamePlay(0.1f);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << FirstError();
    auto* points = FindObjectOfType<PointSoundManager>();
    ASSERT_NE(points, nullptr);
    struct Case {
        GameObject* got;
        const char* name;
        float spatialBlend;
    };
    for (const Case& c : {Case{points->pointSound.get(), "PointSound", 0.6f}, Case{points->SamplePointSound3D.get(), "PointSound3D", 1.0f}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.got, nullptr);
        EXPECT_EQ(c.got, SceneFile::FindTemplate(c.name));
        EXPECT_TRUE(c.got->isTemplate());
        auto* source = c.got->GetComponent<AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_FLOAT_EQ(source->spatialBlend(), c.spatialBlend);
        EXPECT_FLOAT_EQ(source->minDistance(), 5.0f);
        EXPECT_FLOAT_EQ(source->maxDistance(), 150.0f);
        EXPECT_FALSE(source->playOnAwake());
    }
}

// The scenes' sound objects, the gameplay interface and the hit effects are data of the scenes.
TEST_F(SceneDataTest, TheScenesHoldTheirSoundInterfaceAndHitEffectObjects) {
    using namespace Game::Character::Extras;
    PlayGamePlay(0.1f);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << FirstError();
    auto* points = FindObjectOfType<PointSoundManager>();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->AudioClips.size(), 21u);
    for (const auto& c : points->AudioClips) EXPECT_NE(c.clip, nullptr) << c.name;
    auto* radio = FindObjectOfType<RadioManager>();
    ASSERT_NE(radio, nullptr);
    ASSERT_EQ(radio->Stations.size(), 3u);
    EXPECT_EQ(radio->Stations[1].Name, "Night Drive");
    for (const auto& st : radio->Stations) EXPECT_EQ(st.AudioClips.size(), 2u) << st.Name;
    EXPECT_EQ(radio->audioSource.get(), radio->GetComponent<AudioSource>());
    auto* zone = FindObjectOfType<AmbientSoundPoint>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->AmbiantPointPrefab.get(), SceneFile::FindTemplate("AmbientSource"));
    ASSERT_EQ(zone->AmbientPoints.size(), 1u);
    EXPECT_NE(zone->AmbientPoints[0].AmbientSound, nullptr);
    ASSERT_NE(BackgroundMusic::Instance(), nullptr);
    EXPECT_NE(BackgroundMusic::Instance()->gameplayBGSound, nullptr);
    ASSERT_NE(BloodHitEffect::Instance(), nullptr);
    EXPECT_EQ(BloodHitEffect::Instance()->emmiters.size(), 1u);
    ASSERT_NE(SparksHitEffect::Instance(), nullptr);
    ASSERT_EQ(SparksHitEffect::Instance()->m_Particles.size(), 1u);
    EXPECT_NE(SparksHitEffect::Instance()->m_Particles[0].get(), nullptr);
    SparksHitEffect::Instance()->Emit(Vector3(3.0f, 1.0f, 2.0f));
    EXPECT_EQ(SparksHitEffect::Instance()->m_Particles[0]->particleCount(), 12);
    ASSERT_NE(ControlsPanelManager::Instance(), nullptr);
    EXPECT_NE(GameObject::Find("UI/Canvas/Game/Controls/Character/OnGroundControls"), nullptr);
    EXPECT_NE(GameObject::Find("UI/Canvas/Game/AmmoText"), nullptr);

    SceneManager::LoadScene("Menu");
    Run(0.1f);
    ASSERT_NE(BackgroundMusic::Instance(), nullptr);
    EXPECT_EQ(BackgroundMusic::Instance()->Clips.size(), 2u);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

// The HUD is data of the gameplay scene: the player's health and stamina drive its bars, the death
// manager switches to its death screen, and the ammunition count belongs to the player's weapons.
TEST_F(SceneDataTest, TheGamePlayHudIsLinkedToThePlayerInTheSceneFile) {
    using Game::Character::Stats::StatBar;
    PlayGamePlay(0.1f);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << FirstError();
    auto* player = FindObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    GameObject* health = GameObject::Find("UI/Canvas/Hud/HudPanel/HealthBar");
    GameObject* stamina = GameObject::Find("UI/Canvas/Hud/HudPanel/StaminaBar");
    ASSERT_NE(health, nullptr);
    ASSERT_NE(stamina, nullptr);
    EXPECT_EQ(player->Health.StatDisplay.get(), health->GetComponent<StatBar>());
    EXPECT_EQ(player->stats.stamina.StatDisplay.get(), stamina->GetComponent<StatBar>());
    // Set up full, the bars follow each change.
    EXPECT_NEAR(health->GetComponent<Slider>()->value(), player->Health.Current / player->Health.Max, 1e-5f);
    player->Health.Change(-player->Health.Max * 0.5f);
    player->stats.stamina.Change(-player->stats.stamina.Max * 0.75f);
    EXPECT_NEAR(health->GetComponent<Slider>()->value(), 0.5f, 1e-5f);
    EXPECT_NEAR(stamina->GetComponent<Slider>()->value(), 0.25f, 1e-5f);

    ASSERT_NE(InGameLogManager::InstanceOrNull(), nullptr);
    EXPECT_EQ(InGameLogManager::InstanceOrNull()->gameObject(), GameObject::Find("UI/Canvas/Hud/HudPanel/InGameLog"));
    PlayerDieManager* die = PlayerDieManager::Instance();
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->gameObject(), GameObject::Find("UI/Canvas/Hud"));
    GameObject* hudPanel = GameObject::Find("UI/Canvas/Hud/HudPanel");
    Transform* deadTransform = die->transform()->Find("DeadPanel");  // hidden, so only its parent finds it
    ASSERT_NE(hudPanel, nullptr);
    ASSERT_NE(deadTransform, nullptr);
    GameObject* deadPanel = deadTransform->gameObject();
    EXPECT_FALSE(deadPanel->activeSelf());
    player->Dead = true;
    die->OnPlayerDie();
    EXPECT_TRUE(deadPanel->activeSelf());
    EXPECT_FALSE(hudPanel->activeSelf());

    ASSERT_NE(Game::UI::UIGame::Instance(), nullptr);
    EXPECT_EQ(Game::UI::UIGame::Instance()->gameObject(), GameObject::Find("UI"));

    GameObject* ammo = GameObject::Find("UI/Canvas/Game/AmmoText");
    ASSERT_NE(ammo, nullptr);
    auto* controller = player->GetComponent<WeaponController>();
    ASSERT_NE(controller, nullptr);
    auto* count = ammo->GetComponent<Text>();
    EXPECT_EQ(controller->AmmoText.get(), count);
    // The arsenal armed the player: a gun in hand shows its rounds, the fists hide the count.
    int gunSlot = -1;
    for (size_t i = 0; i < controller->WeaponSet.Slots.size() && gunSlot < 0; ++i)
        if (auto* gun = dynamic_cast<RangedWeapon*>(controller->WeaponSet.Slots[i].WeaponInstance.get()); gun && gun->EnergyCost == 0.0f)
            gunSlot = static_cast<int>(i);
    ASSERT_GE(gunSlot, 0);
    controller->ChooseSlot(gunSlot);
    auto* gun = dynamic_cast<RangedWeapon*>(controller->CurrentWeapon());
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(count->enabled());
    EXPECT_EQ(count->text(), gun->AmmoCountText());
    EXPECT_FALSE(count->text().empty());
    controller->ActivateFists();
    EXPECT_FALSE(count->enabled());
}

// The gameplay managers found through the scene are in it: the collections know each placed item's
// respawn point, and the underwater effect is there for the player's surface sensor.
TEST_F(SceneDataTest, TheGamePlayCollectionsAndUnderwaterEffectAreSceneManagers) {
    PlayGamePlay(1.0f);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << FirstError();
    ASSERT_NE(Game::GlobalComponent::UnderwaterEffect::Instance(), nullptr);
    CollectionPickUpsManager* collections = CollectionPickUpsManager::Instance();
    ASSERT_NE(collections, nullptr);
    int placed = 0;
    for (ObjectRespawner* r : FindObjectsOfType<ObjectRespawner>()) {
        if (r->ObjectType != RespawnedObjectType::CollectionItem || !r->ControlledObject()) continue;
        ++placed;
        EXPECT_EQ(collections->RespawnerOf(r->ControlledObject()), r);
        EXPECT_EQ(collections->PickUpOf(r), r->ControlledObject());
    }
    EXPECT_GT(placed, 0);  // the active sectors hold collection points
}

// Only the stashed objects of active sectors are awake; moving the viewer wakes the new ones.
TEST_F(SceneDataTest, TheCityStreamsItsStashedObjectsBySector) {
    PlayGamePlay(0.5f);
    SectorManager* sectors = SectorManager::InstanceOrNull();
    StashManager* stash = StashManager::Instance();
    ASSERT_NE(sectors, nullptr);
    ASSERT_NE(stash, nullptr);
    auto activeCount = [&](int sector) {
        int n = 0;
        if (auto* list = stash->ObjectsOfSector(sector))
            for (auto& r : *list) n += r && r->activeSelf();
        return n;
    };
    const int far = sectors->SectorByCoords(8, 8);
    ASSERT_NE(stash->ObjectsOfSector(far), nullptr);
    EXPECT_EQ(activeCount(far), 0);
    int under = sectors->GetSector(sectors->DynamicWorldCenter());
    EXPECT_GT(activeCount(under), 0);
    // The camera follows the player: put the player there.
    auto* player = FindObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    const Vector3 there = sectors->GetSectorCenter(far) + Vector3(0.0f, 0.05f, 0.0f);
    player->transform()->set_position(there);
    if (auto* body = player->GetComponent<Rigidbody>()) body->set_position(there);
    Run(5.0f);
    ASSERT_EQ(sectors->GetSector(sectors->DynamicWorldCenter()), far);
    EXPECT_EQ(activeCount(far), static_cast<int>(stash->ObjectsOfSector(far)->size()));
    EXPECT_EQ(activeCount(under), 0);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

}  // namespace
