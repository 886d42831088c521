// The city's sky: the day-night cycle at set angles (light colour and mask, the sun's turn, window
// emission, stars, clouds, the light map set), the cycle's wrap, light map sets and their switch,
// the menu's random sky, drifting clouds and the underwater fog's end at quality Low.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/CameraManager.h"
#include "foundation/BaseProfile.h"
#include "foundation/CloudSpawner.h"
#include "foundation/DayNightManager.h"
#include "foundation/LightMapsManager.h"
#include "foundation/MainMenuSwitcher.h"
#include "foundation/MaterialModifier.h"
#include "foundation/UnderwaterEffect.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "tests/HeapCount.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Tests tell textures apart by their shared pointer, not by pixels, so a picture of four pixels is
// enough. The name only helps when a failure has to be read.
std::shared_ptr<Texture2D> Picture(const char* name) {
    auto t = std::make_shared<Texture2D>(2, 2);
    t->name = name;
    return t;
}

// Fixture with one object that carries the material modifier, the light map sets and the day-night
// manager, plus a separate sun, stars and clouds. Its numbers are picked so that frames can be
// counted as degrees, and each derived test starts from the same morning.
class DayNightTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The current light maps are static and outlive a test, so they are emptied first; a set
        // found later must have been applied by this test's own manager.
        LightmapSettings::set_lightmaps({});
        GameObject* sunGo = GameObject::Create("Sun");
        // The phase test measures the sun's turn from this same 50-degree pitch. If one of the two
        // changes, the other has to follow, or the expected turn no longer fits.
        sunGo->transform()->set_rotation(Quaternion::Euler(50.0f, 0.0f, 0.0f));
        sun = sunGo->AddComponent<Light>();
        sun->type = LightType::Directional;
        GameObject* go = GameObject::Create("DayNight");
        // The object stays inactive while components are added and fields are filled, so they wake
        // together with everything in place when it is activated at the end of SetUp.
        go->SetActive(false);
        modifier = go->AddComponent<MaterialModifier>();
        window = std::make_shared<Material>();
        windowLight = Picture("lit windows");
        modifier->Mats.push_back(MaterialInfo{window, Color(1.0f, 0.8f, 0.4f, 1.0f), windowLight, false});
        maps = go->AddComponent<LightMapsManager>();
        // The order matters: the index in this list is the phase number used by the cases below,
        // so 0 is day, 1 is night and 2 is dawn or dusk. The same pointers are kept in sets for
        // comparison with what gets applied.
        for (const char* n : {"day", "night", "dusk"}) {
            LightMapInfo info;
            info.Light.push_back(Picture(n));
            sets.push_back(info.Light.back());
            maps->Infos.push_back(info);
        }
        manager = go->AddComponent<DayNightManager>();
        manager->DirLight = sun;
        manager->secondsInDay = 36.0f;  // frames of 0.1 s turn the sun exactly one degree
        // Each phase gets a bit of its own, so a mask taken from the wrong phase, or two masks
        // joined together, fails the comparison.
        manager->DayLightMask = 1;
        manager->NightLightMask = 2;
        manager->DawnDuskLightMask = 4;
        GameObject* starsGo = GameObject::Create("Stars");
        stars = starsGo->AddComponent<ParticleSystem>();
        // With automatic play off for stars and clouds, a playing system shows that the manager
        // started it.
        stars->playOnAwake = false;
        GameObject* cloudsGo = GameObject::Create("Clouds");
        clouds = cloudsGo->AddComponent<ParticleSystem>();
        clouds->playOnAwake = false;
        manager->Stars = stars;
        manager->clouds = clouds;
        go->SetActive(true);
    }

    // Turns the sun by n degrees in n frames. A day of 36 s gives 360 / 36 = 10 degrees a second,
    // so 0.1 s is one degree; a test that changes secondsInDay can't use this helper as a degree
    // count.
    void Degrees(int n) {
        for (int i = 0; i < n; ++i) Frame(0.1f);
    }
    // Opaque black means unlit; every other value counts as lit, and that includes black with a
    // different alpha.
    bool EmissionOn() const { return window->GetColor("_EmissionColor") != Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // Looks at the first record only, which identifies the set because each set in this fixture
    // holds a single picture. Null means that no set has been applied yet.
    std::shared_ptr<Texture2D> CurrentSet() const {
        const auto& m = LightmapSettings::lightmaps();
        return m.empty() ? nullptr : m[0].lightmapColor;
    }

    Light* sun = nullptr;
    DayNightManager* manager = nullptr;
    MaterialModifier* modifier = nullptr;
    LightMapsManager* maps = nullptr;
    ParticleSystem* stars = nullptr;
    ParticleSystem* clouds = nullptr;
    std::shared_ptr<Material> window;
    std::shared_ptr<Texture2D> windowLight;
    std::vector<std::shared_ptr<Texture2D>> sets;
};

// One row of the phase table. The angle is written out beside the degrees because the two part at
// the wrap: 310 degrees from 50 make 360, which the manager holds as 0.
struct PhaseCase {
    int degrees;      // turned since the start at 50
    float angle;      // SunAngle then
    int phase;        // 0 day, 1 night, 2 dawn or dusk
    bool emission;    // windows lit
};
// Each row runs as a test of its own with a new fixture, so its degrees count from the start at 50
// and not from where the row before it ended.
class DayNightPhases : public DayNightTest, public ::testing::WithParamInterface<PhaseCase> {};

// Turns the sky frame by frame to the wanted angle instead of setting it, because emission depends
// on the way there as well: at 1 degree the phase is already day while the windows are still lit.
TEST_P(DayNightPhases, TheAngleSetsLightSkyEmissionAndLightMaps) {
    const PhaseCase c = GetParam();
    Degrees(c.degrees);
    EXPECT_NEAR(manager->SunAngle, c.angle, 1e-2f);
    // The three arrays share the phase index with the light map sets of SetUp. A phase added or
    // moved in one of them has to be changed in all of them.
    const Color colours[] = {manager->DayLightColor, manager->NightLightColor, manager->DawnDuskLightColor};
    const Color ambient[] = {manager->DayAmbientColor, manager->NightAmbientColor, manager->DawnDuskAmbientColor};
    const int masks[] = {1, 2, 4};
    EXPECT_EQ(sun->color, colours[c.phase]);
    EXPECT_EQ(sun->cullingMask, masks[c.phase]);
    EXPECT_EQ(RenderSettings::ambientLight, ambient[c.phase]);
    EXPECT_EQ(CurrentSet(), sets[static_cast<size_t>(c.phase)]);
    // Stars belong to night and also to dawn and dusk, clouds to day alone, so one of the two
    // systems plays at every tested angle. That holds for the single frame at exactly 180 as well,
    // where the clouds are on.
    EXPECT_EQ(stars->isPlaying(), c.phase != 0);
    EXPECT_EQ(clouds->isPlaying(), c.phase == 0);
    EXPECT_EQ(EmissionOn(), c.emission);
    if (c.emission) {
        EXPECT_EQ(window->GetColor("_EmissionColor"), Color(1.0f, 0.8f, 0.4f, 1.0f));
        EXPECT_EQ(window->GetTexture("_EmissionMap"), windowLight);
    } else {
        // Going dark has to take the emission map off as well as blacken the colour.
        EXPECT_EQ(window->GetTexture("_EmissionMap"), nullptr);
    }
    // The sun turned about the world X axis by as much as the angle moved.
    Vector3 start = Quaternion::Euler(50.0f, 0.0f, 0.0f) * Vector3::forward();
    Vector3 now = sun->transform()->forward();
    // SignedAngle answers between -180 and 180, so a turn of more than half a circle comes back as
    // a negative angle.
    float turned = Vector3::SignedAngle(start, now, Vector3::right());
    // Brings the degrees into that same range. For 310: 310 + 540 = 850, the remainder by 360 is
    // 130, and 130 - 180 gives -50. For 107: 647 leaves 287, which gives 107 again.
    float expected = std::fmod(static_cast<float>(c.degrees) + 540.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(turned, expected, 0.05f);
}
// The first frame starts at 50 and turns one degree.
INSTANTIATE_TEST_SUITE_P(Angles, DayNightPhases,
                         ::testing::Values(PhaseCase{1, 51.0f, 0, false},      // morning
                                           PhaseCase{107, 157.0f, 0, false},   // exactly 157: still day
                                           PhaseCase{108, 158.0f, 2, false},   // dusk
                                           PhaseCase{130, 180.0f, 0, false},   // exactly 180 counts as day
                                           PhaseCase{131, 181.0f, 1, true},    // night, windows lit
                                           PhaseCase{310, 0.0f, 1, true},      // 360 resets to 0
                                           PhaseCase{311, 1.0f, 0, true},      // exactly 1: day, still lit (180 after lighting up)
                                           PhaseCase{320, 10.0f, 2, false},    // dawn
                                           PhaseCase{340, 30.0f, 0, false}));  // day

// At 10 degrees a second a third of a second adds about 3.3 degrees, which takes 359 to about
// 362.3. The manager drops the excess: the angle becomes 0 and not 2.3, and the day counter goes
// up by one.
TEST_F(DayNightTest, AStepOverThreeSixtyResetsToZeroAndCountsTheDay) {
    // One frame has to run before the angle is set by hand, since the first frame sets the
    // starting angle of 50 and would overwrite it.
    Degrees(1);
    manager->SunAngle = 359.0f;
    Frame(2.0f / 6.0f);
    EXPECT_EQ(manager->SunAngle, 0.0f);
    EXPECT_EQ(manager->Daycount, 1.0f);
}

// A day of 60 s turns 6 degrees a second, and dusk lies 157 - 50 = 107 degrees away, so it takes
// 107 / 6, or about 17.83 s.
TEST_F(DayNightTest, DuskComesAboutEighteenSecondsAfterTheStart) {
    manager->secondsInDay = 60.0f;
    int frames = 0;
    // The loop goes on at exactly 157 because that angle is still day. The limit of 10000 frames,
    // 100 s of game time, ends the test with a failure if the sun stands still.
    while (manager->SunAngle <= 157.0f && frames < 10000) {
        Frame(0.01f);
        ++frames;
    }
    // The tolerance is two frames of 0.01 s, which leaves room for the frame that crosses the
    // border and for rounding in the sum of many small steps.
    EXPECT_NEAR(frames * 0.01f, 107.0f / 6.0f, 0.02f);
    EXPECT_EQ(sun->color, manager->DawnDuskLightColor);
}

// Light decides how many records there are, and Dir is matched to it by index. Here three lights
// and one direction give three records: the empty light keeps its place, so that later ones aren't
// shifted, and the missing directions are null.
TEST(LightMapInfoTest, RecordsPairLightAndDirectionByIndexOnce) {
    LightMapInfo info;
    auto a = Picture("a"), b = Picture("b"), d = Picture("dir");
    info.Light = {a, nullptr, b};
    info.Dir = {d};
    const auto& records = info.GetLightmapData();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].lightmapColor, a);
    EXPECT_EQ(records[0].lightmapDir, d);
    EXPECT_EQ(records[1].lightmapColor, nullptr);
    EXPECT_EQ(records[2].lightmapColor, b);
    EXPECT_EQ(records[2].lightmapDir, nullptr);
    // The records come from the first call, so a change to Light afterwards has no effect on them:
    // one light now, still three records. Whoever fills a set has to do it before it is first
    // read.
    info.Light = {d};
    EXPECT_EQ(info.GetLightmapData().size(), 3u) << "built once and kept";
}

class LightMapsManagerTest : public testing_support::EngineTest {};

// Switch with an index applies that set if it exists and otherwise leaves the current one. Switch
// without an argument moves the shared LightingMode one step on and starts over at Day when there
// is no set for the next mode.
TEST_F(LightMapsManagerTest, SwitchAppliesExistingSetsOnlyAndTheNextModeWraps) {
    LightmapSettings::set_lightmaps({});
    GameObject* go = GameObject::Create("Maps");
    auto* maps = go->AddComponent<LightMapsManager>();
    auto day = Picture("day"), night = Picture("night");
    for (const auto& t : {day, night}) {
        LightMapInfo info;
        info.Light.push_back(t);
        maps->Infos.push_back(info);
    }
    maps->Switch(1);
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, night);
    maps->Switch(static_cast<int>(LightingModes::DawnDusk));
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, night) << "no third set: nothing changes";
    maps->Switch(-1);
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, night);

    // LightingMode is static and may hold what an earlier test left, so the turn is given a known
    // start.
    LightMapsManager::LightingMode = LightingModes::Day;
    maps->Switch();
    EXPECT_EQ(LightMapsManager::LightingMode, LightingModes::Night);
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, night);
    // From Night the next mode would be DawnDusk, but there are only two sets, so the mode returns
    // to Day and the day set is applied.
    maps->Switch();
    EXPECT_EQ(LightMapsManager::LightingMode, LightingModes::Day) << "past the last set";
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, day);
    LightmapSettings::set_lightmaps({});
}

// A switch during play must not allocate, whatever the sizes of the old and the new set.
// Everything a switch needs therefore has to be prepared when the manager wakes, which is why the
// sets are filled in before activation.
TEST_F(LightMapsManagerTest, TurningAmongSetsOfAnySizeAfterWakingTakesNoMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    GameObject* go = GameObject::Create("Maps");
    go->SetActive(false);
    auto* maps = go->AddComponent<LightMapsManager>();
    std::vector<std::shared_ptr<Texture2D>> firsts;
    for (int size : {1, 3, 2}) {
        LightMapInfo info;
        for (int i = 0; i < size; ++i) info.Light.push_back(Picture("map"));
        info.Dir.push_back(Picture("dir"));
        firsts.push_back(info.Light.front());
        maps->Infos.push_back(info);
    }
    go->SetActive(true);
    // The order goes to the largest set first, then down to two records, down to one and up to
    // three again, so both growing and shrinking are measured. Index 1 comes twice to cover a
    // first and a repeated use.
    for (int index : {1, 2, 0, 1}) {
        // The counter is made anew for each round, right before the switch, and read right after
        // it, so allocations by the checks below don't count.
        testing_support::HeapCount heap;
        maps->Switch(index);
        EXPECT_EQ(heap.Count(), 0) << "set " << index;
        ASSERT_EQ(LightmapSettings::lightmaps().size(), maps->Infos[static_cast<size_t>(index)].Light.size());
        EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, firsts[static_cast<size_t>(index)]);
    }
    LightmapSettings::set_lightmaps({});
}

class MainMenuSwitcherTest : public testing_support::EngineTest {};

TEST_F(MainMenuSwitcherTest, OneIsDayZeroIsNightOthersChangeNothing) {
    LightmapSettings::set_lightmaps({});
    GameObject* go = GameObject::Create("Menu sky");
    auto* maps = go->AddComponent<LightMapsManager>();
    // Night comes first here, the other way round from the city's sets: the menu's choice 0 is
    // night and 1 is day, and the choice is also the index of the set.
    auto night = Picture("night"), day = Picture("day");
    for (const auto& t : {night, day}) {
        LightMapInfo info;
        info.Light.push_back(t);
        maps->Infos.push_back(info);
    }
    auto* sw = go->AddComponent<MainMenuSwitcher>();
    sw->Sun = GameObject::Create("Sun")->AddComponent<Light>();
    sw->Clouds = GameObject::Create("Clouds");
    sw->Stars = GameObject::Create("Stars");
    Frame();  // Start picked one of the two
    // Which sky was picked is random, so only the rule common to both can be checked: either the
    // stars or the clouds are shown, not both and not neither.
    EXPECT_NE(sw->Stars->activeSelf(), sw->Clouds->activeSelf());

    sw->Apply(0);
    EXPECT_FALSE(sw->Sun->enabled());
    EXPECT_FALSE(sw->Clouds->activeSelf());
    EXPECT_TRUE(sw->Stars->activeSelf());
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, night);
    sw->Apply(1);
    EXPECT_TRUE(sw->Sun->enabled());
    EXPECT_TRUE(sw->Clouds->activeSelf());
    EXPECT_FALSE(sw->Stars->activeSelf());
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, day);
    // Day is in force at this point, so an unknown choice that fell through to night would show in
    // both the sun and the light maps.
    sw->Apply(2);
    EXPECT_TRUE(sw->Sun->enabled());
    EXPECT_EQ(LightmapSettings::lightmaps()[0].lightmapColor, day);
    LightmapSettings::set_lightmaps({});
}

class CloudSpawnerTest : public testing_support::EngineTest {};

TEST_F(CloudSpawnerTest, AnEmptyPoolSpawnsNothingUntilCloudsDriftOutAndReturn) {
    // A first spawn may place a cloud at the edge of its drift, where it leaves at once: the
    // spawner's own sequence keeps the places the same on every run.
    GameObject* cloud = GameObject::CreateTemplate("Cloud");
    GameObject* go = GameObject::Create("Spawner");
    go->SetActive(false);
    // The scale serves as the size of the spawn box. The position checks below use half of it on
    // each side: 20 / 2 = 10 across and 4 / 2 = 2 up and down.
    go->transform()->set_localScale(Vector3(20.0f, 4.0f, 10.0f));
    auto* spawner = go->AddComponent<CloudSpawner>();
    spawner->Clouds.push_back(cloud);
    spawner->poolSize = 3;
    spawner->DistnceToDeSpawn = 50.0f;
    spawner->speed = 100.0f;
    spawner->SpawnRate = 0.1f;
    go->SetActive(true);
    for (int i = 0; i < 4; ++i) Frame(0.001f);  // three frames fill the pool
    // Clouds may begin to leave the pool while it is still filling, so the sum of both lists is
    // the number that has to match poolSize.
    EXPECT_EQ(spawner->CloudsPool.size() + spawner->CloudsPool_Spawned.size(), 3u);
    for (int i = 0; i < 3; ++i) Frame(0.001f);
    EXPECT_TRUE(spawner->CloudsPool.empty()) << "all three out in the first spawn";
    ASSERT_EQ(spawner->CloudsPool_Spawned.size(), 3u);
    for (const auto& c : spawner->CloudsPool_Spawned) {
        EXPECT_TRUE(c->activeSelf());
        EXPECT_EQ(c->transform()->parent(), go->transform());
        // The spawner is left where it was created, so a cloud's world position can be held
        // directly against the box.
        Vector3 local = c->transform()->position();
        EXPECT_LE(std::fabs(local.x), 10.0f + 1e-3f);
        EXPECT_LE(std::fabs(local.y), 2.0f + 1e-3f);
        EXPECT_GE(local.z, -1e-3f);
    }
    // At 100 units a second every cloud is past 50 within half a second and goes back to the pool.
    int frames = 0;
    // At 2 units a frame the 50 units take about 25 frames; the limit of 100 keeps a cloud that
    // never returns from hanging the test.
    while (!spawner->CloudsPool_Spawned.empty() && frames < 100) {
        Frame(0.02f);
        ++frames;
    }
    EXPECT_TRUE(spawner->CloudsPool_Spawned.empty());
    // The steady spawning takes them out again, into the box around the spawner.
    bool respawned = false;
    // Thirty frames are 0.6 s, several times the SpawnRate of 0.1. The children are searched for
    // an active one, and the loop stops at the first, before that cloud can drift out again.
    for (int i = 0; i < 30 && !respawned; ++i) {
        Frame(0.02f);
        for (int k = 0; k < go->transform()->childCount(); ++k)
            if (go->transform()->GetChild(k)->gameObject()->activeSelf()) respawned = true;
    }
    EXPECT_TRUE(respawned);
    // The template is destroyed last, since the spawner takes its clouds from it while frames
    // still run.
    Object::DestroyImmediate(cloud);
}

// The clouds roll their places from a sequence of their own, so a sky full of them leaves what the
// rest of the city draws from the shared random source as it was.
TEST_F(CloudSpawnerTest, CloudsLeaveTheSharedRandomSequenceAlone) {
    platform::Random::InitState(7);
    const float expected[3] = {platform::Random::value(), platform::Random::value(), platform::Random::value()};
    // The same seed rewinds the shared sequence to its start. A single draw by the clouds would
    // shift it, and the first comparison at the end would already fail.
    platform::Random::InitState(7);
    GameObject* cloud = GameObject::CreateTemplate("Cloud");
    GameObject* go = GameObject::Create("Spawner");
    go->transform()->set_localScale(Vector3(20.0f, 4.0f, 10.0f));
    auto* spawner = go->AddComponent<CloudSpawner>();
    spawner->Clouds.push_back(cloud);
    spawner->poolSize = 4;
    spawner->SpawnRate = 0.01f;
    for (int i = 0; i < 40; ++i) Frame(0.02f);
    // Without this check the test would also pass when no cloud came out, and would then prove
    // nothing.
    EXPECT_FALSE(spawner->CloudsPool_Spawned.empty()) << "clouds are out";
    for (float v : expected) EXPECT_EQ(platform::Random::value(), v);
    Object::DestroyImmediate(cloud);
}

class UnderwaterQualityTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
    }
    // The engine goes down first, while the store the test used is still open. A new empty store
    // then keeps the quality level from reaching later tests.
    void TearDown() override {
        EngineTest::TearDown();
        SettingsStore::OpenInMemory();
    }
};

// Level 6 is Low and 8 stands for a higher one. The water's surface is at height 3, so the camera
// is under it at 1 and above it at 5. Surfacing switches the fog off for level 6 and leaves it on
// for 8.
TEST_F(UnderwaterQualityTest, LeavingTheWaterTurnsTheFogOffAtLowOnly) {
    for (int level : {6, 8}) {
        BaseProfile::StoreValue<int>(level, "QualityLevel");
        // Set again on each pass, because the pass at level 6 leaves the fog off.
        RenderSettings::fog = true;
        GameObject* camGo = GameObject::Create("Camera");
        auto* cam = camGo->AddComponent<Camera>();
        camGo->AddComponent<CameraManager>()->ViewCamera = cam;
        camGo->transform()->set_position(Vector3(0, 1, 0));
        auto* effect = GameObject::Create("Underwater")->AddComponent<Game::GlobalComponent::UnderwaterEffect>();
        effect->SetDepth(3.0f);
        Frame();
        ASSERT_TRUE(effect->effectEnabled);
        EXPECT_TRUE(RenderSettings::fog);
        camGo->transform()->set_position(Vector3(0, 5, 0));
        Frame();
        EXPECT_FALSE(effect->effectEnabled);
        EXPECT_EQ(RenderSettings::fog, level != 6) << level;
        // Both objects go at once, so the next pass runs with one camera manager and one effect,
        // created after its own quality level was stored.
        Object::DestroyImmediate(effect->gameObject());
        Object::DestroyImmediate(camGo);
    }
}

// Under the water the fog closes in to 5-20 m; back above it the city's own fog distances and
// colour return, so the streets are seen as far as before the dive.
TEST_F(UnderwaterQualityTest, ComingUpOutOfTheWaterGivesTheCityItsFogBack) {
    BaseProfile::StoreValue<int>(8, "QualityLevel");
    RenderSettings::fog = true;
    RenderSettings::fogStartDistance = 250.0f;
    RenderSettings::fogEndDistance = 1300.0f;
    const Color city(0.62f, 0.72f, 0.84f, 1.0f);
    RenderSettings::fogColor = city;
    GameObject* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->AddComponent<CameraManager>()->ViewCamera = cam;
    auto* effect = GameObject::Create("Underwater")->AddComponent<Game::GlobalComponent::UnderwaterEffect>();
    // The second dive shows that the city's values are still right after one full round, and that
    // the underwater distances weren't kept in their place.
    for (int dive = 0; dive < 2; ++dive) {
        SCOPED_TRACE(dive);
        camGo->transform()->set_position(Vector3(0, -2, 0));
        effect->SetDepth(0.0f);
        Frame();
        ASSERT_TRUE(effect->effectEnabled);
        // Under water FogStartDistance is where the fog ends, and a quarter of it is where it
        // starts, so 20 gives a range from 5 to 20.
        EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 0.25f * effect->FogStartDistance);
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, effect->FogStartDistance);
        camGo->transform()->set_position(Vector3(0, 1, 0));
        Frame();
        ASSERT_FALSE(effect->effectEnabled);
        EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 250.0f);
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 1300.0f);
        EXPECT_EQ(RenderSettings::fogColor, city);
        EXPECT_TRUE(RenderSettings::fog);
    }
}

}  // namespace
