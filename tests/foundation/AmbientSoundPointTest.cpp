// Ambience zones: start near the player, fade between quiet and full, hand over to nested zones,
// soft-stop when a box zone is left.
#include <gtest/gtest.h>

#include "foundation/AmbientSoundPoint.h"
#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/TestSupport.h"

using Game::Managers::SoundManager;
using platform::AudioClip;
using platform::AudioSource;
using platform::GameObject;
using platform::Vector3;

namespace {

// Places ambience zones at or near the origin and moves a player along one axis, stepping frames
// of 0.1 s to see sources start, fade and stop. Zone builds a zone from pairs of quiet and full
// volume, and the zone later takes its sources from the pool. Sphere zones react to the player's
// distance, whereas the box tests call the trigger methods themselves. CurrentVolume is the level
// before the sound setting and the source's volume the one after it, so tests with a setting of
// 0.5 must keep the two apart.
class AmbientZoneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Keeps the settings in memory, so the volume changes made here do not reach stored
        // settings.
        platform::SettingsStore::OpenInMemory();
        SoundManager::instance().set_GameSoundMuted(false);
        SoundManager::instance().SetSoundValue(1.0f);
        // The layer needs its name before a zone starts, as the first test expects zones to end up
        // on layer 20.
        platform::LayerNames::SetName(20, "AmbiantSound");
        GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* pm = GameObject::Create("PlayerManager");
        auto* manager = pm->AddComponent<PlayerManager>();
        player = GameObject::Create("Player");
        // Starts 30 units out, beyond the default switching distance of 10, so a zone is silent
        // until the test moves the player.
        player->transform()->set_position(Vector3(0, 0, 30));
        manager->Player = player->AddComponent<Player>();
        sourceTemplate = GameObject::CreateTemplate("AmbientSource");
        auto* s = sourceTemplate->AddComponent<AudioSource>();
        s->set_playOnAwake(false);
        s->set_loop(true);
        s->set_spatialBlend(1.0f);
        hum = AudioClip::Create("hum", 1000, 1, 1000);
    }
    void TearDown() override {
        // The sound manager is shared between tests, and some of them leave the setting at 0.5.
        SoundManager::instance().SetSoundValue(1.0f);
        EngineTest::TearDown();
    }
    AmbientSoundPoint* Zone(const char* name, platform::Transform* parent, AmbientSoundPoint::ZoneType type,
                            std::vector<std::pair<float, float>> levels, float distance = 10.0f) {
        GameObject* go = GameObject::Create(name);
        // Held inactive until type, distance, source and volume levels are all set, so the zone
        // does not start half filled in.
        go->SetActive(false);
        if (parent) go->transform()->SetParent(parent, false);
        auto* z = go->AddComponent<AmbientSoundPoint>();
        z->CurrZoneType = type;
        z->SwitchingDistance = distance;
        z->AmbiantPointPrefab = sourceTemplate;
        for (auto [lo, hi] : levels) {
            AmbientSoundPoint::AmbientPoint p;
            p.Name = name;
            p.AmbientSound = hum;
            p.MinVolume = lo;
            p.MaxVolume = hi;
            z->AmbientPoints.push_back(p);
        }
        go->SetActive(true);
        return z;
    }
    // For a zone at the origin the argument is also the distance to its centre.
    void MoveTo(float z) { player->transform()->set_position(Vector3(0, 0, z)); }
    // Steps frames of 0.1 s.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Frame(0.1f);
    }

    GameObject* player = nullptr;
    GameObject* sourceTemplate = nullptr;
    std::shared_ptr<AudioClip> hum;
};

TEST_F(AmbientZoneTest, InitialisationTakesSourcesFromThePoolUnderTheHolderAtTheQuietLevel) {
    GameObject* root = GameObject::Create("District");
    GameObject* holder = GameObject::Create("AudioSorses");
    holder->transform()->SetParent(root->transform(), false);
    SoundManager::instance().SetSoundValue(0.5f);
    AmbientSoundPoint* z = Zone("Park", root->transform(), AmbientSoundPoint::ZoneType::Sphere, {{0.2f, 0.8f}, {0.1f, 0.4f}}, 12.0f);
    z->transform()->set_position(Vector3(3, 0, 0));
    // 0.4 s is still too early; the next two frames pass the 0.5 s mark.
    Steps(4);
    EXPECT_FALSE(z->initialised());
    Steps(2);  // 0.5 s after the scene started
    ASSERT_TRUE(z->initialised());
    EXPECT_EQ(z->gameObject()->layer(), 20);
    ASSERT_EQ(holder->transform()->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        AudioSource* s = z->AmbientPoints[static_cast<size_t>(i)].AudioSource.get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->gameObject()->name(), "Park_" + std::to_string(i));
        EXPECT_EQ(s->transform()->parent(), holder->transform());
        EXPECT_EQ(s->transform()->position(), Vector3(3, 0, 0));
        EXPECT_EQ(s->clip(), hum);
        EXPECT_FLOAT_EQ(s->maxDistance(), 12.0f);
        EXPECT_FALSE(s->isPlaying());
    }
    // The quiet level times the sound setting: 0.2 x 0.5 = 0.1, and for the second point 0.1 x 0.5
    // = 0.05.
    EXPECT_FLOAT_EQ(z->AmbientPoints[0].AudioSource->volume(), 0.1f);
    EXPECT_FLOAT_EQ(z->AmbientPoints[1].AudioSource->volume(), 0.05f);
}

TEST_F(AmbientZoneTest, APlayerWalkingIntoASphereStartsItFadesItUpInsideAndDownAtTheEdge) {
    AmbientSoundPoint* z = Zone("Square", nullptr, AmbientSoundPoint::ZoneType::Sphere, {{0.0f, 1.0f}});
    Steps(10);
    AudioSource* s = z->AmbientPoints[0].AudioSource.get();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isPlaying());
    MoveTo(9.5f);
    // Counts frames up to a limit of 20, so a zone that never starts fails the test instead of
    // hanging it.
    int frames = 0;
    while (!s->isPlaying() && frames < 20) Steps(1), ++frames;
    EXPECT_LE(frames, 5);  // within one detection period of 0.5 s
    EXPECT_TRUE(z->IsPlaing);
    // 0.6 s is longer than one detection period, so the zone has noticed the last move. The later
    // groups of six steps do the same.
    Steps(6);
    EXPECT_TRUE(z->muting());  // between 9 and 10 units: toward the quiet level
    EXPECT_FLOAT_EQ(z->AmbientPoints[0].CurrentVolume, 0.0f);
    MoveTo(5.0f);
    Steps(6);
    EXPECT_FALSE(z->muting());
    float up = z->AmbientPoints[0].CurrentVolume;
    Steps(10);
    EXPECT_GT(z->AmbientPoints[0].CurrentVolume, up);
    // The sound setting is 1 in this test, so the two volumes are equal.
    EXPECT_FLOAT_EQ(s->volume(), z->AmbientPoints[0].CurrentVolume);
    MoveTo(9.5f);
    Steps(6);
    float high = z->AmbientPoints[0].CurrentVolume;
    Steps(10);
    EXPECT_LT(z->AmbientPoints[0].CurrentVolume, high);
    // Just beyond the distance of 10: the zone stops altogether instead of only fading.
    MoveTo(10.5f);
    Steps(6);
    EXPECT_FALSE(z->IsPlaing);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AmbientZoneTest, APlayingNestedZoneSendsTheOuterOneToItsQuietLevel) {
    AmbientSoundPoint* outer = Zone("Outer", nullptr, AmbientSoundPoint::ZoneType::Sphere, {{0.1f, 0.9f}}, 40.0f);
    // A child of the outer zone with a smaller radius: at 20 units only the outer one plays, at 2
    // units both are in reach.
    AmbientSoundPoint* inner = Zone("Inner", outer->transform(), AmbientSoundPoint::ZoneType::Sphere, {{0.0f, 1.0f}}, 10.0f);
    MoveTo(20.0f);
    Steps(40);
    EXPECT_TRUE(outer->IsPlaing);
    EXPECT_FALSE(inner->IsPlaing);
    EXPECT_FALSE(outer->muting());
    EXPECT_GT(outer->AmbientPoints[0].CurrentVolume, 0.5f);
    MoveTo(2.0f);
    Steps(10);
    EXPECT_TRUE(inner->IsPlaing);
    // At 2 units the player is deep inside the outer zone, so only the playing inner one can be
    // the reason for going quiet.
    EXPECT_TRUE(outer->muting());
    float before = outer->AmbientPoints[0].CurrentVolume;
    Steps(20);
    EXPECT_LT(outer->AmbientPoints[0].CurrentVolume, before);
}

TEST_F(AmbientZoneTest, EveryPointFadesEvenAfterOneHasArrived) {
    // The first point has nowhere to go; the second must still fade up.
    AmbientSoundPoint* z = Zone("Street", nullptr, AmbientSoundPoint::ZoneType::Sphere, {{0.5f, 0.5f}, {0.0f, 1.0f}});
    MoveTo(3.0f);
    Steps(30);
    ASSERT_TRUE(z->IsPlaing);
    // The first point has equal limits and is done at once; a fade that ended with the first
    // finished point would leave this one at 0.
    EXPECT_GT(z->AmbientPoints[1].CurrentVolume, 0.3f);
    EXPECT_FLOAT_EQ(z->AmbientPoints[1].AudioSource->volume(), z->AmbientPoints[1].CurrentVolume);
}

TEST_F(AmbientZoneTest, ABoxZoneSoftStopsOnlyOnceItsSourcesReachTheScaledQuietLevel) {
    SoundManager::instance().SetSoundValue(0.5f);
    AmbientSoundPoint* z = Zone("Mall", nullptr, AmbientSoundPoint::ZoneType::Box, {{0.2f, 0.8f}});
    z->BoxRect = Vector3(12, 6, 30);
    MoveTo(5.0f);
    Steps(8);
    ASSERT_TRUE(z->initialised());
    ASSERT_NE(z->BoxTrigger.get(), nullptr);
    EXPECT_TRUE(z->BoxTrigger->isTrigger());
    EXPECT_EQ(z->BoxTrigger->size(), Vector3(12, 6, 30));
    EXPECT_NE(z->GetComponent<ActivateOnTriggerStayHack>(), nullptr);
    // Zone set 10, so the zone has replaced the distance with one of its own for the box.
    EXPECT_FLOAT_EQ(z->SwitchingDistance, 16.0f);
    EXPECT_TRUE(z->BoxTrigger->enabled());  // within 16 + 20
    // Called directly, so the test does not depend on physics noticing the player.
    z->OnTriggerEnter(nullptr);
    AudioSource* s = z->AmbientPoints[0].AudioSource.get();
    EXPECT_TRUE(s->isPlaying());
    Steps(200);  // fades all the way up
    EXPECT_NEAR(z->AmbientPoints[0].CurrentVolume, 0.8f, 0.01f);
    z->OnTriggerExit(nullptr);
    // The flag falls at once on leaving, while the source itself plays on until its fade has
    // ended.
    EXPECT_FALSE(z->IsPlaing);
    // -1 stands for not stopped yet and ends the loop once replaced; 400 steps allow the fade 40
    // s.
    float stoppedAt = -1.0f;
    for (int i = 0; i < 400 && stoppedAt < 0.0f; ++i) {
        Steps(1);
        if (!s->isPlaying()) stoppedAt = z->AmbientPoints[0].CurrentVolume;
        else EXPECT_GT(s->volume(), 0.5f * 0.2f) << "still playing above the quiet level";
    }
    // Both sides scaled: stopped within 0.001 of 0.5 x 0.2, not at 0.5 x 0.8 - 0.001.
    EXPECT_GT(stoppedAt, 0.0f);
    // The recorded level is unscaled, so it is halved before the comparison: a stop at 0.2 gives
    // 0.1. A source that never stopped would leave -1 and pass here, which is why the check above
    // asks for more than 0.
    EXPECT_LE(stoppedAt * 0.5f, 0.1f + 0.001f);
    MoveTo(60.0f);
    Steps(6);
    // The trigger is only kept on within 16 + 20 = 36 units, and 60 is well outside.
    EXPECT_FALSE(z->BoxTrigger->enabled());
}

TEST_F(AmbientZoneTest, ComingBackDuringASoftStopKeepsTheZonePlaying) {
    AmbientSoundPoint* z = Zone("Hall", nullptr, AmbientSoundPoint::ZoneType::Box, {{0.2f, 0.8f}});
    z->BoxRect = Vector3(10, 10, 10);
    MoveTo(2.0f);
    Steps(8);
    z->OnTriggerEnter(nullptr);
    Steps(50);
    z->OnTriggerExit(nullptr);
    // Half a second is too short to fade down from the level reached, so the soft stop is still
    // under way when the player returns.
    Steps(5);
    z->OnTriggerEnter(nullptr);
    // 30 s leave ample time for a soft stop that had not been called off to reach the quiet level
    // and silence the source.
    Steps(300);
    EXPECT_TRUE(z->IsPlaing);
    EXPECT_TRUE(z->AmbientPoints[0].AudioSource->isPlaying());
}

}  // namespace
