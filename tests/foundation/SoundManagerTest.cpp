/*
 * These tests check how SoundManager keeps the sound and music volumes, writes them to the
 * settings store and tells listeners about changes. Volume, mute switches and game pause meet in
 * its three events: a listener receives the value it should use now, which is zero while its kind
 * is silenced, whereas the getters go on returning the chosen volume. The manager is one shared
 * instance that outlives each test, so the fixture resets its state at the start and removes the
 * listeners at the end. The last tests attach BaseSoundController to an audio source and follow
 * the source's volume through the same events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/BaseProfile.h"
#include "foundation/BaseSoundController.h"
#include "foundation/GameplayUtils.h"
#include "foundation/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"

using Game::Managers::SoundManager;
using platform::AudioSource;
using platform::GameObject;

class SoundManagerStoreTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The in-memory store is opened before the volumes are set, because each setting is
        // written to the store and must land in this one.
        platform::SettingsStore::OpenInMemory();
        SoundManager& sm = SoundManager::instance();
        sm.set_SoundMuted(false);
        sm.set_GameSoundMuted(false);
        sm.set_MusicMuted(false);
        sm.SetSoundValue(1.0f);
        sm.SetMusicValue(1.0f);
    }
    void TearDown() override {
        // The manager lives for the whole run: listeners of this test must not outlive it.
        SoundManager& sm = SoundManager::instance();
        // Listeners go before the game is resumed. Resuming raises the events again, and these
        // listeners refer to local variables of a test body that has already ended. Listen does
        // not know which event a listener was added to, so removal is tried on all three.
        for (auto& l : listeners_) {
            sm.SoundChanged.Remove(l);
            sm.GameSoundChanged.Remove(l);
            sm.MusicChanged.Remove(l);
        }
        if (GameplayUtils::OnPause()) GameplayUtils::ResumeGame();
        EngineTest::TearDown();
    }
    // A listener removed again when the test ends.
    template <class F>
    SoundManager::ValueChanged Listen(F&& f) {
        // The kept copy must compare equal to the one handed out, since TearDown uses it to find
        // the listener again.
        SoundManager::ValueChanged d(std::forward<F>(f));
        listeners_.push_back(d);
        return d;
    }
    std::vector<SoundManager::ValueChanged> listeners_;
};

// Sound is stored with a Double type tag and music with a Single one. Both test values are exact
// in binary, so the stored text can be compared as a whole.
TEST_F(SoundManagerStoreTest, VolumesAreStoredAsTypedValues) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.5f);
    sm.SetMusicValue(0.25f);
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_SoundVolume"), R"({"$content":0.5,"$type":"System.Double"})");
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_MusicVolume"), R"({"$content":0.25,"$type":"System.Single"})");
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(BaseProfile::MusicVolume(), 0.25f);
    // A mute change writes the unchanged value again.
    platform::SettingsStore::DeleteKey("v1_3_SoundVolume");
    // The key was deleted just above, so reading 0.5 afterwards proves that the mute change wrote
    // it again.
    sm.set_GameSoundMuted(true);
    sm.set_GameSoundMuted(false);
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.5f);
}

// Pausing and resuming raise both events. Plain sound listeners hear 0.6 twice, game sound
// listeners hear 0 and then 0.6. The chosen volume itself is not changed by the pause.
TEST_F(SoundManagerStoreTest, PauseSilencesGameSoundListenersOnlyAndResumeGivesTheValueBack) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.6f);
    std::vector<float> sound, game;
    platform::Event<float>& returned =
        sm.AddValueChangeByType(SoundManager::SoundType::Sound, Listen([&](float v) { sound.push_back(v); }));
    sm.AddValueChangeByType(SoundManager::SoundType::GameSound, Listen([&](float v) { game.push_back(v); }));
    // The call returns the very event it subscribed to, not a copy.
    EXPECT_EQ(&returned, &sm.SoundChanged);
    GameplayUtils::PauseGame();
    GameplayUtils::ResumeGame();
    EXPECT_EQ(sound, (std::vector<float>{0.6f, 0.6f}));
    EXPECT_EQ(game, (std::vector<float>{0.0f, 0.6f}));
    EXPECT_FLOAT_EQ(sm.GetSoundValue(), 0.6f);
}

TEST_F(SoundManagerStoreTest, MuteSwitchesGiveListenersZeroThenTheValue) {
    SoundManager& sm = SoundManager::instance();
    sm.SetMusicValue(0.4f);
    std::vector<float> music, sound;
    sm.MusicChanged.Add(Listen([&](float v) { music.push_back(v); }));
    sm.SoundChanged.Add(Listen([&](float v) { sound.push_back(v); }));
    sm.set_MusicMuted(true);
    sm.set_MusicMuted(false);
    sm.set_SoundMuted(true);
    // Muting affects what listeners are told; the getter still gives the chosen 0.4.
    EXPECT_FLOAT_EQ(sm.GetMusicValue(), 0.4f);
    sm.set_SoundMuted(false);
    EXPECT_EQ(music, (std::vector<float>{0.0f, 0.4f}));
    EXPECT_EQ(sound, (std::vector<float>{0.0f, 1.0f}));
}

// During the event the getter still returns the old 0.6 while the new value is 0.3. A listener
// must therefore use the value passed to it and not ask the manager.
TEST_F(SoundManagerStoreTest, ListenersRunBeforeTheValueIsStored) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.6f);
    float seen = -1.0f;
    sm.SoundChanged.Add(Listen([&](float) { seen = sm.GetSoundValue(); }));
    sm.SetSoundValue(0.3f);
    EXPECT_FLOAT_EQ(seen, 0.6f);
    EXPECT_FLOAT_EQ(sm.GetSoundValue(), 0.3f);
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.3f);
}

TEST_F(SoundManagerStoreTest, ATypeOutsideTheThreeSubscribesNothing) {
    SoundManager& sm = SoundManager::instance();
    int calls = 0;
    sm.AddValueChangeByType(static_cast<SoundManager::SoundType>(3), Listen([&](float) { ++calls; }));
    sm.SetSoundValue(0.5f);
    sm.SetMusicValue(0.5f);
    EXPECT_EQ(calls, 0);
}

// GameSound takes the sound volume 0.8 and Music the music volume 0.3. The clip has 4800 samples
// at 48000 per second and lasts 0.1 s, so running 0.2 s is enough for both sources to disappear.
TEST_F(SoundManagerStoreTest, APointSoundAtAPositionPlaysAtTheStoredVolumeOfItsType) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.8f);
    sm.SetMusicValue(0.3f);
    sm.set_GameSoundMuted(true);  // mute switches do not apply
    auto clip = platform::AudioClip::Create("beep", 4800, 1, 48000);
    SoundManager::PlaySoundAtPosition(clip, platform::Vector3(1, 2, 3), SoundManager::SoundType::GameSound);
    SoundManager::PlaySoundAtPosition(clip, platform::Vector3(1, 2, 3), SoundManager::SoundType::Music);
    std::vector<float> volumes;
    for (AudioSource* s : platform::AudioSystem::Instance().sources()) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->transform()->position(), platform::Vector3(1, 2, 3));
        volumes.push_back(s->volume());
    }
    EXPECT_EQ(volumes, (std::vector<float>{0.8f, 0.3f}));
    // Gone after the clip.
    Run(0.2f);
    EXPECT_TRUE(platform::AudioSystem::Instance().sources().empty());
}

// ---- the controller on audio sources ----

struct ControllerCase {
    // Each row gives the two switches of the controller, the new sound volume, and the source
    // volume expected at the start, after that change and during the pause.
    bool inGame;
    bool music;
    float soundChange;    // then the game is paused
    float wantAtStart;    // sound 0.5, music 0.4, factor 0.5
    float wantAfterChange;
    float wantPaused;
};

class BaseSoundControllerTest : public SoundManagerStoreTest, public ::testing::WithParamInterface<ControllerCase> {};

TEST_P(BaseSoundControllerTest, SourceVolumeIsItsFactorOfTheVolumesGiven) {
    const ControllerCase& c = GetParam();
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.5f);
    sm.SetMusicValue(0.4f);
    GameObject* go = GameObject::Create("Speaker");
    // Kept off until the factor and switches are set, since the controller works out its first
    // volume when the object is switched on.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    auto* ctl = go->AddComponent<BaseSoundController>();
    ctl->VolumeEffect = 0.5f;
    ctl->IsInGameSound = c.inGame;
    ctl->IsMusicPlayer = c.music;
    go->SetActive(true);
    EXPECT_FLOAT_EQ(source->volume(), c.wantAtStart);
    sm.SetSoundValue(c.soundChange);
    EXPECT_FLOAT_EQ(source->volume(), c.wantAfterChange);
    // A music change alone is not followed.
    sm.SetMusicValue(1.0f);
    EXPECT_FLOAT_EQ(source->volume(), c.wantAfterChange);
    // The pause raises the sound events again, and that is when a music source notices the music
    // volume set above.
    GameplayUtils::PauseGame();
    EXPECT_FLOAT_EQ(source->volume(), c.wantPaused);
}

// A plain source gets 0.5 * 0.5 = 0.25, then 0.8 * 0.5 = 0.4, and keeps it in the pause; an
// in-game source drops to 0. A music source multiplies in the music volume as well: 0.5 * 0.4 *
// 0.5 = 0.1, then 0.8 * 0.4 * 0.5 = 0.16, and in the pause 0.8 * 1.0 * 0.5 = 0.4.
INSTANTIATE_TEST_SUITE_P(Kinds, BaseSoundControllerTest,
                         ::testing::Values(ControllerCase{false, false, 0.8f, 0.25f, 0.4f, 0.4f},
                                           ControllerCase{true, false, 0.8f, 0.25f, 0.4f, 0.0f},
                                           // The music volume read is the stored one at the time.
                                           ControllerCase{false, true, 0.8f, 0.1f, 0.16f, 0.4f}));

TEST_F(SoundManagerStoreTest, ControllerWithoutASourceSubscribesNothingAndAGoneOneIgnoresChanges) {
    SoundManager& sm = SoundManager::instance();
    // Counted relative to the start, because the shared manager may already have listeners of its
    // own.
    size_t before = sm.SoundChanged.Count();
    GameObject::Create("Bare")->AddComponent<BaseSoundController>();
    EXPECT_EQ(sm.SoundChanged.Count(), before);
    GameObject* go = GameObject::Create("Speaker");
    go->AddComponent<AudioSource>();
    go->AddComponent<BaseSoundController>();
    EXPECT_EQ(sm.SoundChanged.Count(), before + 1);
    // Destroyed on the spot, so the source is already gone when the next volume change is
    // announced.
    platform::Object::DestroyImmediate(go);
    sm.SetSoundValue(0.7f);  // must not touch the destroyed source
    EXPECT_FLOAT_EQ(sm.GetSoundValue(), 0.7f);
}
