// The car radio's stations and the music player kept across scenes.
#include <gtest/gtest.h>

#include "foundation/BackgroundMusic.h"
#include "foundation/BaseProfile.h"
#include "foundation/RadioManager.h"
#include "foundation/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/TestSupport.h"
#include "vehicles/DrivableVehicle.h"

using Game::Managers::SoundManager;
using platform::AudioClip;
using platform::AudioSource;
using platform::GameObject;
using platform::LogType;

namespace {

// Clips at 1 kHz keep long radio clips small.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    // The length is given in samples: 180 s becomes 180000 samples of one channel, and the cast
    // drops any fraction of a sample.
    return AudioClip::Create(name, static_cast<int>(seconds * 1000), 1, 1000);
}

// Fixture that wires a radio to its audio source, panel and name label, and moves game time on in
// fixed frames. Tests add stations first and then tune in, because a station is addressed by its
// position in the order added.
class RadioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        // A fixed seed makes the random clip choices repeat from run to run.
        platform::Random::InitState(7);
        MakeRadio();
    }
    // The radio lives in the active scene (a single scene load takes it away).
    void MakeRadio() {
        GameObject* go = GameObject::Create("Radio");
        // The object stays inactive until its source, panel and label are set, so the radio does
        // not come alive half wired.
        go->SetActive(false);
        source = go->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
        radio = go->AddComponent<RadioManager>();
        radio->audioSource = source;
        panel = GameObject::Create("RadioPanel");
        panel->SetActive(false);
        radio->RadioPanel = panel;
        radio->RadioNameText = GameObject::Create("RadioName")->AddComponent<platform::Text>();
        go->SetActive(true);
    }
    void Station(const std::string& name, std::vector<std::shared_ptr<AudioClip>> clips) {
        RadioManager::RadioStation s;
        s.Name = name;
        s.AudioClips = std::move(clips);
        radio->Stations.push_back(s);
    }
    // Tunes in station i as the radio would, after `atSeconds` of game time.
    void TuneAt(int i, float atSeconds) {
        // atSeconds is a point on the fixed clock, not a delay: at 0.4 s, a value of 1.0 runs 0.6
        // s. If that point has already passed, the count is negative and no frame runs.
        Seconds(atSeconds - platform::Time::fixedTime());
        // The state is set directly instead of through EnableRadio, which lets the test pick the
        // station.
        radio->isPlay = true;
        radio->currentRadioIndex = i;
        radio->EnableStation();
    }
    void Seconds(float s) {
        // The time is rounded to whole 0.02 s frames, so 0.5 s is 25 frames. Rounding rather than
        // truncating keeps a quotient just below a whole number from losing a frame.
        for (long n = std::lround(s / 0.02f); n > 0; --n) Frame(0.02f);
    }
    AudioSource* source = nullptr;
    RadioManager* radio = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(RadioTest, AStationTunedInAgainResumesWhereItWouldBe) {
    Station("Rock", {Clip("r1", 180.0f), Clip("r2", 180.0f)});
    Station("Jazz", {Clip("j1", 60.0f)});
    TuneAt(0, 1.0f);
    // Either of the two clips may have been picked, so the test remembers the one playing instead
    // of naming it.
    auto rock = source->clip();
    ASSERT_NE(rock, nullptr);
    EXPECT_NEAR(source->time(), 1.0f, 0.05f);  // as if it had played since the start
    Seconds(39.0f);
    EXPECT_NEAR(source->time(), 40.0f, 0.05f);
    radio->NextStation();
    EXPECT_EQ(source->clip()->name, "j1");
    EXPECT_EQ(radio->RadioNameText->text(), "Jazz");
    // The clip was left at 40 s, and the 20 s spent on the other station count as played, so it
    // must come back at 60 s.
    Seconds(20.0f);
    radio->PrevStation();
    EXPECT_EQ(source->clip(), rock);
    EXPECT_NEAR(source->time(), 60.0f, 0.05f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(radio->RadioNameText->text(), "Rock");
}

struct ResumeCase {
    float awaySeconds;
    bool resumes;
};
class RadioResumeTest : public RadioTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(RadioResumeTest, BackAfterTheClipWouldHaveEndedAnotherClipStarts) {
    Station("News", {Clip("n1", 30.0f), Clip("n2", 30.0f)});
    Station("Talk", {Clip("t1", 60.0f)});
    TuneAt(0, 1.0f);
    auto first = source->clip();
    Seconds(9.0f);  // 10 s into the clip: 20 s left
    radio->NextStation();
    Seconds(GetParam().awaySeconds);
    radio->PrevStation();
    if (GetParam().resumes) {
        EXPECT_EQ(source->clip(), first);
        EXPECT_NEAR(source->time(), 10.0f + GetParam().awaySeconds, 0.05f);
    } else {
        // The station has two clips, so a different one must be the other; its starting point must
        // also leave at least ClipOffset before the end.
        EXPECT_NE(source->clip(), first);
        EXPECT_LE(source->time(), 30.0f - RadioManager::ClipOffset);
    }
}

INSTANTIATE_TEST_SUITE_P(Margins, RadioResumeTest,
                         ::testing::Values(ResumeCase{18.0f, true},    // 18 + 1.5 < 20
                                           ResumeCase{19.0f, false},   // within 1.5 s of the end
                                           ResumeCase{40.0f, false}));

TEST_F(RadioTest, AOneClipStationRestartsItsClipFromTheStart) {
    Station("Loop", {Clip("only", 5.0f)});
    TuneAt(0, 1.0f);
    EXPECT_EQ(radio->Stations[0].CurrentClipIndex, 0);
    // The starting point is read, not assumed, and the wait is worked out from it. Starting at 1
    // s, for example, the wait is 4.1 s, which ends about 0.1 s into the second round.
    float start = source->time();
    Seconds(5.0f - start + 0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip()->name, "only");
    EXPECT_LT(source->time(), 0.2f);
}

TEST_F(RadioTest, ASilentStationStopsTheRadioButShowsItsName) {
    Station("Rock", {Clip("r1", 60.0f)});
    Station("Quiet", {});
    TuneAt(0, 1.0f);
    EXPECT_TRUE(source->isPlaying());
    // A station with no clips is still selected, not skipped: the label changes while the sound
    // stops.
    radio->NextStation();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(radio->RadioNameText->text(), "Quiet");
    EXPECT_FALSE(radio->Stations[1].StationEnabled);
    Seconds(1.0f);  // the physics step does not restart a silent station
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(RadioTest, HoldingTheAxisSwitchesOnceOnRelease) {
    Station("A", {Clip("a", 60.0f)});
    Station("B", {Clip("b", 60.0f)});
    Station("C", {Clip("c", 60.0f)});
    TuneAt(0, 1.0f);
    platform::VirtualInput::SetAxis("Radio", 1.0f);
    // Holding the axis for 25 frames must not move the index; the step comes in the first frame
    // after it returns to zero.
    Seconds(0.5f);
    EXPECT_EQ(radio->currentRadioIndex, 0);
    platform::VirtualInput::SetAxis("Radio", 0.0f);
    Frame(0.02f);
    EXPECT_EQ(radio->currentRadioIndex, 1);
    // Further frames at zero must not repeat the step.
    Seconds(0.2f);
    EXPECT_EQ(radio->currentRadioIndex, 1);
    // A partial deflection is enough to count, and a negative one steps back, here from 1 to 0.
    platform::VirtualInput::SetAxis("Radio", -0.7f);
    Seconds(0.2f);
    platform::VirtualInput::SetAxis("Radio", 0.0f);
    Seconds(0.2f);
    EXPECT_EQ(radio->currentRadioIndex, 0);
    platform::VirtualInput::SetAxis("Radio", -1.0f);
    Frame(0.02f);
    platform::VirtualInput::SetAxis("Radio", 0.0f);
    Frame(0.02f);
    EXPECT_EQ(radio->currentRadioIndex, 2);  // before the first: the last
}

TEST_F(RadioTest, EnableShowsThePanelDisableHidesItAndABlockedRadioStaysOff) {
    Station("A", {Clip("a", 60.0f)});
    radio->BlockRadio = true;
    // While blocked, enabling must change neither the playing flag nor the panel; the same call
    // works once the block is lifted.
    radio->EnableRadio();
    EXPECT_FALSE(radio->isPlay);
    EXPECT_FALSE(panel->activeSelf());
    radio->BlockRadio = false;
    radio->EnableRadio();
    EXPECT_TRUE(radio->isPlay);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(source->isPlaying());
    radio->DisableRadio();
    EXPECT_FALSE(radio->isPlay);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(RadioTest, ARadioWithoutStationsPlaysNothingAndSaysSoOnce) {
    radio->EnableRadio();
    // The repeated call is what shows that the warning is given once and not on every attempt.
    radio->EnableRadio();
    EXPECT_FALSE(radio->isPlay);
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

// A half-open range, end not included, and one index to avoid.
struct IndexCase {
    int start, end, exclusion;
};
class RandomIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(RandomIndexTest, TheIndexIsInsideItsRangeAndAvoidsTheExclusionWhenItCan) {
    const IndexCase& c = GetParam();
    // The result is random, so a single draw could pass by luck: in the range 0 to 2 excluding 0,
    // a pick that ignored the exclusion would be right about half the time.
    for (int i = 0; i < 50; ++i) {
        int v = RadioManager::GetRandomIndex(c.start, c.end, c.exclusion);
        // With one index or none to choose from, start comes back even when it is the excluded
        // one: {0, 1, 0} gives 0, and the empty range {2, 2, 0} gives 2.
        if (c.end <= c.start + 1) {
            EXPECT_EQ(v, c.start);
        } else {
            EXPECT_GE(v, c.start);
            EXPECT_LT(v, c.end);
            EXPECT_NE(v, c.exclusion);
        }
    }
}

// The cases cover single, empty and longer ranges; in {0, 2, 0} just 1 remains, and in {4, 9, -1}
// the exclusion lies outside the range and rules out nothing.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomIndexTest,
                         ::testing::Values(IndexCase{0, 1, 0}, IndexCase{3, 4, 3}, IndexCase{2, 2, 0}, IndexCase{0, 2, 0},
                                           IndexCase{0, 3, 1}, IndexCase{4, 9, -1}));

// ---- the music player ----

class MusicTest : public RadioTest {
protected:
    void SetUp() override {
        RadioTest::SetUp();
        SoundManager::instance().set_MusicMuted(false);
        SoundManager::instance().SetMusicValue(0.8f);
        menu1 = Clip("menu1", 30.0f);
        menu2 = Clip("menu2", 30.0f);
        game = Clip("game", 30.0f);
        quest = Clip("quest", 4.0f);
        // Loading either scene builds another music object, which is how a second player comes to
        // meet the first. The callbacks capture the fixture, so they are valid only while the test
        // runs.
        platform::SceneManager::RegisterScene("Menu", [this] { MakeMusic(); });
        platform::SceneManager::RegisterScene("GamePlay", [this] { MakeMusic(); });
    }
    void TearDown() override {
        // The sound manager is shared between tests, so the volume changed here is put back.
        SoundManager::instance().SetMusicValue(1.0f);
        RadioTest::TearDown();
    }
    void MakeMusic() {
        GameObject* go = GameObject::Create("Music");
        go->SetActive(false);
        go->AddComponent<AudioSource>()->set_playOnAwake(false);
        auto* m = go->AddComponent<BackgroundMusic>();
        // An empty list normally means the default pair of menu clips; emptyMenu lets a test hand
        // over a list that is really empty.
        m->Clips = clips.empty() && !emptyMenu ? std::vector<std::shared_ptr<AudioClip>>{menu1, menu2} : clips;
        m->gameplayBGSound = game;
        m->TimeQuestClip = quest;
        go->SetActive(true);
    }
    void Detected(bool on) { BaseProfile::StoreValue(on, "PerformanceDetected"); }
    std::shared_ptr<AudioClip> menu1, menu2, game, quest;
    std::vector<std::shared_ptr<AudioClip>> clips;
    bool emptyMenu = false;
};

TEST_F(MusicTest, NoMusicUntilASceneLoadFindsThePerformanceFlag) {
    platform::SceneManager::LoadScene("Menu");
    BackgroundMusic* m = BackgroundMusic::Instance();
    ASSERT_NE(m, nullptr);
    Seconds(0.5f);
    EXPECT_FALSE(m->GetAudioSource()->isPlaying());
    Detected(true);
    Seconds(0.5f);
    EXPECT_FALSE(m->GetAudioSource()->isPlaying());  // read again only at a scene load
    platform::SceneManager::LoadScene("GamePlay");
    Seconds(0.1f);
    EXPECT_EQ(BackgroundMusic::Instance(), m);  // the first one survives; the newcomer is gone
    EXPECT_TRUE(m->GetAudioSource()->isPlaying());
    EXPECT_EQ(m->GetAudioSource()->clip(), game);
    // The volume is half the music setting: 0.5 * 0.8 = 0.4, then 0.1 once the setting drops to
    // 0.2, with no scene load in between.
    EXPECT_FLOAT_EQ(m->GetAudioSource()->volume(), 0.5f * 0.8f);
    SoundManager::instance().SetMusicValue(0.2f);
    EXPECT_FLOAT_EQ(m->GetAudioSource()->volume(), 0.5f * 0.2f);
    int musicPlayers = 0;
    // Counting the sources that carry a music player would reveal a duplicate left behind by the
    // second scene load.
    for (AudioSource* s : platform::AudioSystem::Instance().sources())
        if (s->GetComponent<BackgroundMusic>()) ++musicPlayers;
    EXPECT_EQ(musicPlayers, 1);
}

TEST_F(MusicTest, InTheMenuTheNextClipDiffersFromTheOneHeld) {
    Detected(true);
    platform::SceneManager::LoadScene("Menu");
    BackgroundMusic* m = BackgroundMusic::Instance();
    for (int i = 0; i < 20; ++i) {
        // The held clip is reset each round, so menu2 is the sole valid answer every time; twenty
        // rounds would expose a random pick that could return the same clip.
        m->GetAudioSource()->set_clip(menu1);
        m->PlayOther();
        EXPECT_EQ(m->GetAudioSource()->clip(), menu2);
    }
}

TEST_F(MusicTest, AMenuWithoutClipsPlaysNothingAndSaysSoOnce) {
    // This must be set before the load, since MakeMusic reads it while the scene is being built.
    emptyMenu = true;
    Detected(true);
    platform::SceneManager::LoadScene("Menu");
    Seconds(0.5f);
    EXPECT_FALSE(BackgroundMusic::Instance()->GetAudioSource()->isPlaying());
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

TEST_F(MusicTest, ATimedMissionLoopsItsClipAndKeepsTheRadioOffUntilItEnds) {
    Detected(true);
    platform::SceneManager::LoadScene("GamePlay");
    // The scene load took away the radio made in SetUp, so a new one is built and the fixture's
    // pointers now refer to it; its station must be added again too.
    MakeRadio();
    Station("A", {Clip("a", 60.0f)});
    BackgroundMusic* m = BackgroundMusic::Instance();
    GameObject* pimObject = GameObject::Create("Interactions");
    auto* pim = pimObject->AddComponent<PlayerInteractionsManager>();
    GameObject* car = GameObject::Create("Car");
    auto* vehicle = car->AddComponent<DrivableVehicle>();
    vehicle->VehicleSpecificPrefab = car->AddComponent<Game::Vehicle::VehicleSpecific>();
    // The player is put inside a car that carries a VehicleSpecific, the situation in which the
    // radio is expected back when the mission ends.
    pim->inVehicle = true;
    pim->LastDrivableVehicle = vehicle;
    radio->EnableRadio();
    Seconds(0.1f);
    m->PlayTimeQuestClip();
    EXPECT_FALSE(radio->isPlay);
    EXPECT_TRUE(radio->BlockRadio);
    EXPECT_EQ(m->GetAudioSource()->clip(), quest);
    EXPECT_TRUE(m->GetAudioSource()->loop());
    // Six seconds exceed the 4 s quest clip, so without looping the source would have stopped by
    // now.
    Seconds(6.0f);  // past the clip's length: it loops
    EXPECT_TRUE(m->GetAudioSource()->isPlaying());
    // A direct attempt to switch the radio on during the mission must fail as well.
    radio->EnableRadio();
    EXPECT_FALSE(radio->isPlay);
    m->StopTimeQuestClip();
    EXPECT_FALSE(radio->BlockRadio);
    EXPECT_FALSE(m->GetAudioSource()->loop());
    EXPECT_TRUE(radio->isPlay);  // the car has a radio
    Seconds(0.1f);
    EXPECT_EQ(m->GetAudioSource()->clip(), game);  // the scene's music again
    // A car without a radio stays quiet.
    radio->DisableRadio();
    // The radio was switched off just before, so isPlay could be true at the end only if the
    // mission calls had turned it on.
    vehicle->VehicleSpecificPrefab->HasRadio = false;
    m->PlayTimeQuestClip();
    m->StopTimeQuestClip();
    EXPECT_FALSE(radio->isPlay);
}

}  // namespace
