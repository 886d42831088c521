/*
 * Plays clips of one constant value and reads gains, start times and stops straight off the mixed
 * samples, where the expected numbers can be worked out by hand. The AudioTest fixture starts a
 * capture before a test plays anything; the test then sets up sources, moves time on with Run and
 * collects the two channels. AudioMixerTest cases drive audio_detail::Mixer directly, counting in
 * sample frames and without scene objects. Clip tests write small WAV and Ogg files to a scratch
 * folder and load them back, checking what is logged or reported. The final tests send sound
 * through SDL's disk driver into a raw file and carry sources through scene-file text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/audio/detail/Mixer.h"
#include "platform/core/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "tests/HeapCount.h"
#include "tests/TestSupport.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

// A clip holding one constant value: where it plays, the mix shows exactly that value times the gain.
std::shared_ptr<AudioClip> Constant(float value, int frames, int frequency = kRate, int channels = 1) {
    auto clip = AudioClip::Create("const", frames, channels, frequency);
    // SetData takes interleaved values, so the buffer holds frames x channels floats: 100 stereo
    // frames need 200.
    clip->SetData(std::vector<float>(static_cast<size_t>(frames) * channels, value), 0);
    return clip;
}

// Captures the engine's mix from SetUp on, so index 0 of Left() and Right() is the first sample
// mixed after the test began.
class AudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioSystem::Instance().StartCapture();
        // The mixer's count need not be zero here. A time on the DSP clock becomes an index into
        // Left() by rounding time x kRate and subtracting this value.
        start_ = AudioSystem::Instance().mixer().samplesMixed();
    }
    AudioSource* Source(const std::shared_ptr<AudioClip>& clip, const Vector3& at = Vector3()) {
        GameObject* go = GameObject::Create("Source");
        go->transform()->set_position(at);
        auto* s = go->AddComponent<AudioSource>();
        // Turned off so that a source stays quiet until the test calls Play, PlayScheduled or
        // PlayOneShot; otherwise sound could appear ahead of the sample a test expects.
        s->set_playOnAwake(false);
        s->set_clip(clip);
        return s;
    }
    // Left channel of what was mixed since the test began, sample by sample.
    std::vector<float> Left() {
        auto more = AudioSystem::Instance().TakeCapture();
        // The capture is interleaved stereo, left first. Samples are appended to what earlier
        // calls gathered, so indices keep counting from the start of the test however often a test
        // collects.
        for (size_t i = 0; i < more.size(); i += 2) left_.push_back(more[i]), right_.push_back(more[i + 1]);
        return left_;
    }
    std::vector<float> Right() {
        // Called for its side effect: it moves any waiting capture into both channel vectors.
        // Without it right_ would lack whatever was mixed since the last collection.
        Left();
        return right_;
    }
    // Whole frames of 0.02 s (Run may take one more for rounding).
    void Run(float seconds) {
        // One frame is 960 samples at kRate. Run(0.1f) makes 5 frames or 4800 samples; Run(0.05f)
        // divides to 2.5, which lround takes up to 3 frames or 2880 samples.
        for (long n = std::lround(seconds / 0.02f); n > 0; --n) Frame(0.02f);
    }
    // Mixer sample count when the capture began.
    int64_t start_ = 0;
    std::vector<float> left_, right_;
};

// Index of the first sample at or after from that is not exactly zero, or -1 if the rest is
// silent. The exact comparison suits constant clips, whose silence is expected to be true zero; a
// from past the end also gives -1.
long FirstNonZero(const std::vector<float>& s, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] != 0.0f) return static_cast<long>(i);
    return -1;
}

TEST_F(AudioTest, SilentBackendAdvancesTheDspClockWithUnscaledFrameTime) {
    double before = AudioSettings::dspTime();
    // With game time stopped, only unscaled frame time can move the clock, so the 0.5 s measured
    // below cannot come from scaled time.
    Time::set_timeScale(0.0f);
    Run(0.5f);
    EXPECT_NEAR(AudioSettings::dspTime() - before, 0.5, 1.0 / kRate);
    EXPECT_EQ(AudioSettings::outputSampleRate(), kRate);
}

TEST_F(AudioTest, PlayingSourceMixesItsClipAndStopsAtTheEnd) {
    // 12000 frames, a quarter second. The two runs mix 14400 samples, so the end falls inside the
    // second run and the capture reaches past it.
    AudioSource* s = Source(Constant(0.5f, kRate / 4));
    s->set_volume(0.5f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Run(0.1f);
    EXPECT_NEAR(s->time(), 0.1f, 0.002f);
    Run(0.2f);
    EXPECT_FALSE(s->isPlaying());
    // Reaching the end puts the position back to the start instead of leaving it at 0.25 s.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    auto l = Left();
    ASSERT_GE(l.size(), static_cast<size_t>(kRate / 4 + 10));
    // Every sample of the quarter second plays at 0.5 x 0.5, then silence.
    EXPECT_FLOAT_EQ(l[0], 0.25f);
    EXPECT_FLOAT_EQ(l[kRate / 4 - 1], 0.25f);
    // The clip fills indices 0 to 11999, so 12000 is the first sample after it. Checking both
    // neighbours catches an end that is one sample off either way.
    EXPECT_FLOAT_EQ(l[kRate / 4], 0.0f);
}

TEST_F(AudioTest, TwoScheduledSourcesStartOnTheExactSampleTheClockGave) {
    AudioSource* a = Source(Constant(0.25f, kRate));
    AudioSource* b = Source(Constant(0.5f, kRate));
    Run(0.1f);
    // Read after some mixing, so the schedule is tested against a clock that has already moved
    // from where the capture began.
    double now = AudioSettings::dspTime();
    a->PlayScheduled(now + 0.2);
    b->PlayScheduled(now + 0.2 + 1000.0 / kRate);
    EXPECT_TRUE(a->isPlaying());  // scheduled counts as playing
    Run(0.5f);
    auto l = Left();
    // The 0.1 s already run is 4800 samples and the delay 9600, so a starts at index 14400 and b
    // at 15400. Neither is a multiple of the 960-sample frame away from the other, so both can
    // only be right if starts are placed within a block.
    long expectA = std::lround((now + 0.2) * kRate) - start_;
    long expectB = expectA + 1000;
    ASSERT_GT(static_cast<long>(l.size()), expectB + 1);
    EXPECT_EQ(FirstNonZero(l), expectA);
    EXPECT_FLOAT_EQ(l[expectA], 0.25f);
    EXPECT_FLOAT_EQ(l[expectB - 1], 0.25f);
    // Both sources now sound and the mix is their plain sum, 0.25 + 0.5.
    EXPECT_FLOAT_EQ(l[expectB], 0.75f);
}

TEST_F(AudioTest, ScheduledEndStopsOnItsSample) {
    AudioSource* s = Source(Constant(0.5f, kRate));
    // Looping leaves the scheduled end as the only thing that can stop this source.
    s->set_loop(true);
    s->Play();
    double end = AudioSettings::dspTime() + 0.1;
    s->SetScheduledEndTime(end);
    Run(0.3f);
    EXPECT_FALSE(s->isPlaying());
    auto l = Left();
    long stop = std::lround(end * kRate) - start_;
    // The end is exclusive: 0.1 s is 4800 samples, so index 4799 still sounds and 4800 onward must
    // be silent.
    EXPECT_FLOAT_EQ(l[stop - 1], 0.5f);
    EXPECT_EQ(FirstNonZero(l, stop), -1);
}

TEST_F(AudioTest, PauseHoldsThePositionAndUnpauseGoesOn) {
    AudioSource* s = Source(Constant(0.5f, kRate));
    s->Play();
    Run(0.1f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    // The position is read after Pause and compared exactly after 0.2 s more of mixing, so even a
    // small creep while paused would show.
    float held = s->time();
    Run(0.2f);
    EXPECT_FLOAT_EQ(s->time(), held);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Run(0.1f);
    EXPECT_NEAR(s->time(), held + 0.1f, 0.002f);
}

TEST_F(AudioTest, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
    AudioSource* held = Source(Constant(0.5f, kRate));
    AudioSource* free = Source(Constant(0.5f, kRate));
    free->set_ignoreListenerPause(true);
    held->Play();
    free->Play();
    // Set after both Play calls, so what is tested is the holding of sources already started, not
    // a refusal to start them.
    AudioListener::set_pause(true);
    Run(0.2f);
    AudioListener::set_pause(false);
    EXPECT_NEAR(held->time(), 0.0f, 0.001f);
    EXPECT_NEAR(free->time(), 0.2f, 0.002f);
}

TEST_F(AudioTest, TimeSetBeforePlayIsWherePlayStarts) {
    AudioSource* s = Source(Constant(0.5f, kRate * 4, 1000));  // 4000 s at 1 kHz
    // The clip runs at 1000 Hz against a mix at 48000, so one clip frame spans 48 mixed samples.
    // Time is still in seconds: 60 s is clip frame 60000, and one second of mixing must add 1000
    // clip frames, not 48000.
    s->set_time(60.0f);
    s->Play();
    EXPECT_NEAR(s->time(), 60.0f, 0.001f);
    Run(1.0f);
    EXPECT_NEAR(s->time(), 61.0f, 0.002f);
    // Play while playing starts over.
    s->Play();
    EXPECT_NEAR(s->time(), 0.0f, 0.001f);
}

TEST_F(AudioTest, LoopWrapsAndPitchChangesTheRate) {
    AudioSource* s = Source(Constant(0.5f, kRate / 10));
    s->set_loop(true);
    s->set_pitch(2.0f);
    s->Play();
    Run(0.3f);
    EXPECT_TRUE(s->isPlaying());
    // 0.3 s at double speed is 0.6 s of clip: six times round a 0.1 s loop.
    EXPECT_NEAR(s->time(), 0.0f, 0.002f);
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndStopEndsThem) {
    AudioSource* s = Source(Constant(0.25f, kRate));
    auto shot = Constant(0.5f, kRate / 10);
    // Played before the source's own clip, which shows that a one-shot alone is enough for
    // isPlaying to be true.
    s->PlayOneShot(shot, 0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip()->samples(), kRate);  // the clip is unchanged
    Run(0.04f);
    s->Play();
    Run(0.02f);
    // Comes at 0.06 s, sample 2880, while the one-shot would last to 4800 and the clip to 48000.
    // Silence afterwards therefore means Stop cut both.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    Run(0.1f);
    auto l = Left();
    EXPECT_FLOAT_EQ(l[10], 0.25f);  // one-shot at 0.5 x 0.5
    // Sample 2400 lies between Play at 1920 and Stop at 2880, the only stretch where the clip and
    // the one-shot overlap.
    long both = std::lround(0.05 * kRate);
    EXPECT_FLOAT_EQ(l[both], 0.5f);  // clip 0.25 + one-shot 0.25
    EXPECT_EQ(FirstNonZero(l, std::lround(0.07 * kRate)), -1);
}

TEST_F(AudioTest, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
    GameObject* go = GameObject::Create("Source");
    // The object is inactive while the component is added and given its clip, so the first
    // enabling happens with the clip in place. playOnAwake is left at its default, which the check
    // after SetActive(true) needs to be true.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->set_clip(Constant(0.5f, kRate));
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    Run(0.1f);
    s->set_enabled(false);
    EXPECT_FALSE(s->isPlaying());
    // Play on a disabled source must have no effect at once. The later enabling starts the clip
    // from 0, not from the 0.1 s reached before.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->set_enabled(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.0f, 0.001f);
}

TEST_F(AudioTest, CopiesTakeTheSettingsButNotThePlayingVoice) {
    AudioSource* s = Source(Constant(0.5f, kRate));
    s->set_volume(0.3f);
    s->set_loop(true);
    s->Play();
    GameObject* copy = Instantiate(s->gameObject());
    auto* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->volume(), 0.3f);
    EXPECT_TRUE(c->loop());
    EXPECT_EQ(c->clip(), s->clip());
    // Source() switched playOnAwake off, so the copy has no reason of its own to start; if it were
    // playing, it would have taken over the original's voice.
    EXPECT_FALSE(c->isPlaying());
    EXPECT_TRUE(s->isPlaying());
}

struct RolloffCase {
    AudioRolloffMode mode;
    float distance;
    // Expected factor on the clip's 0.5, the same for both channels.
    float gain;
};

// Joins the capture fixture to the parameter, so each roll-off case runs as a test of its own with
// a fresh capture.
class AudioRolloffTest : public AudioTest, public ::testing::WithParamInterface<RolloffCase> {};

TEST_P(AudioRolloffTest, ThreeDimensionalSourcesFadeWithDistance) {
    const RolloffCase& c = GetParam();
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    // The source is placed along z only, so distance alone changes the level and panning plays no
    // part.
    AudioSource* s = Source(Constant(0.5f, kRate), Vector3(0.0f, 0.0f, c.distance));
    s->set_spatialBlend(1.0f);
    s->set_minDistance(2.0f);
    s->set_maxDistance(20.0f);
    s->set_rolloffMode(c.mode);
    s->Play();
    Run(0.05f);
    auto l = Left();
    auto r = Right();
    // Straight ahead: both sides alike.
    EXPECT_NEAR(l[1000], 0.5f * c.gain, 1e-4f);
    EXPECT_NEAR(r[1000], 0.5f * c.gain, 1e-4f);
}

// With minimum 2 and maximum 20, the logarithmic gain is 2 / distance: 2 / 4 = 0.5, full inside
// the minimum, and 2 / 20 = 0.1 beyond the maximum. The linear gain is (20 - distance) / 18: at 11
// that is 9 / 18 = 0.5, and past 20 it is 0. So only the linear mode reaches silence.
INSTANTIATE_TEST_SUITE_P(Modes, AudioRolloffTest,
                         ::testing::Values(RolloffCase{AudioRolloffMode::Logarithmic, 1.0f, 1.0f},
                                           RolloffCase{AudioRolloffMode::Logarithmic, 4.0f, 0.5f},
                                           RolloffCase{AudioRolloffMode::Logarithmic, 40.0f, 0.1f},  // held at max distance
                                           RolloffCase{AudioRolloffMode::Linear, 2.0f, 1.0f},
                                           RolloffCase{AudioRolloffMode::Linear, 11.0f, 0.5f},
                                           RolloffCase{AudioRolloffMode::Linear, 25.0f, 0.0f}));

TEST_F(AudioTest, SourcesToTheListenersRightAreHeardOnTheRight) {
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    AudioSource* s = Source(Constant(0.5f, kRate), Vector3(1.0f, 0.0f, 0.0f));
    s->set_spatialBlend(1.0f);
    s->Play();
    Run(0.05f);
    auto r = Right();
    // One unit away the source still has its full level, so the whole 0.5 arrives on the right and
    // nothing on the left.
    EXPECT_NEAR(r[1000], 0.5f, 1e-4f);
    // left_ can be read directly because Right() has just filled both vectors.
    EXPECT_NEAR(left_[1000], 0.0f, 1e-4f);
}

TEST_F(AudioTest, ListenerVolumeAndMuteScaleTheMix) {
    AudioSource* s = Source(Constant(0.5f, kRate));
    s->Play();
    AudioListener::set_volume(0.5f);
    Run(0.02f);
    s->set_mute(true);
    Run(0.02f);
    auto l = Left();
    EXPECT_NEAR(l[100], 0.25f, 1e-4f);
    // The last captured sample belongs to the muted frame; index 100 belongs to the frame before
    // it, which has only the listener's 0.5 applied.
    EXPECT_FLOAT_EQ(l.back(), 0.0f);
    EXPECT_TRUE(s->isPlaying());  // mute silences, it does not stop
}

TEST(AudioMixerTest, PastTheAudibleLimitTheLeastImportantVoicesAreSilent) {
    audio_detail::Mixer m(kRate);
    auto data = Constant(0.01f, kRate)->Internal_Data();
    std::vector<uint32_t> ids;
    // The <= makes one voice more than can be heard.
    for (int i = 0; i <= audio_detail::Mixer::kAudibleVoices; ++i) {
        uint32_t id = m.CreateChannel();
        audio_detail::SourceParams p;
        // A larger number means less important, so 256 gives way to 0.
        p.priority = i == 0 ? 256 : 0;  // the first is the least important
        m.SetParams(id, p);
        m.Play(id, data, 0.0, 0);
        ids.push_back(id);
    }
    // Mix writes interleaved stereo, so 256 frames need 512 floats, and out[20] is the left sample
    // of frame 10.
    std::vector<float> out(2 * 256);
    m.Mix(out.data(), 256);
    // One voice too many would add 0.01, a hundred times the tolerance.
    EXPECT_NEAR(out[20], 0.01f * audio_detail::Mixer::kAudibleVoices, 1e-4f);
    // Silent voices still advance.
    EXPECT_NEAR(m.Position(ids[0]), 256.0, 1e-6);
    // A released channel's id names nothing, even when its slot is reused.
    m.ReleaseChannel(ids[0]);
    uint32_t fresh = m.CreateChannel();
    // The low 16 bits of an id give its slot. Ids from the same slot must differ in the bits
    // above, which is how a stale id is told from the new one.
    EXPECT_NE(fresh, ids[0]);
    EXPECT_FALSE(m.IsPlaying(ids[0]));
}

// A released channel keeps its one-shot list's storage for the next one in its slot, never its
// sounds: the reused slot is silent until it plays, then plays only its own.
TEST(AudioMixerTest, AChannelInAReusedSlotHearsNoneOfTheOldOnesSounds) {
    audio_detail::Mixer m(kRate);
    auto loud = Constant(0.5f, kRate)->Internal_Data();
    auto soft = Constant(0.01f, kRate)->Internal_Data();
    uint32_t old = m.CreateChannel();
    m.Play(old, loud, 0.0, 0);
    for (int i = 0; i < 3; ++i) m.PlayOneShot(old, loud, 1.0f);
    std::vector<float> out(2 * 256);
    m.Mix(out.data(), 256);
    // The clip and three one-shots at 0.5 each add up to 2.0, so the mixer does not limit its sum
    // to 1. This also proves that the old one-shots were sounding before the release.
    ASSERT_NEAR(out[20], 2.0f, 1e-4f);
    m.ReleaseChannel(old);
    uint32_t fresh = m.CreateChannel();
    ASSERT_EQ(fresh & 0xFFFFu, old & 0xFFFFu) << "the slot is reused";
    // The buffer still holds 2.0 from the last mix. A zero below therefore needs both a silent
    // channel and a Mix that overwrites its output instead of adding to it.
    m.Mix(out.data(), 256);
    EXPECT_FLOAT_EQ(out[20], 0.0f);
    EXPECT_FALSE(m.IsPlaying(fresh));
    m.PlayOneShot(fresh, soft, 1.0f);
    m.Mix(out.data(), 256);
    // Any leftover one-shot would add 0.5 to the soft clip's 0.01.
    EXPECT_NEAR(out[20], 0.01f, 1e-5f);
}

// A street's worth of sources enabled at once, each playing with one-shots over it, and again after
// the engine's reset: the channels' slots, their one-shot lists and the mix's list of voices are
// there from the start. Slots are still handed out in order.
TEST(AudioMixerTest, AStreetOfSourcesEnabledAndPlayedTakesNoMemory) {
    // A count that is not exact could read 0 while memory was being taken, so the test is skipped
    // instead of passing on it.
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    audio_detail::Mixer m(kRate);
    auto clip = Constant(0.001f, kRate)->Internal_Data();
    // The test's own buffers are sized before counting starts, so only what the mixer takes is
    // counted.
    std::vector<uint32_t> ids(300);
    std::vector<float> out(2 * 256);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        long taken = 0;
        {
            // Counting covers this block only. The count is copied out before the block ends,
            // which keeps the trace and the expectations, whose machinery may allocate, out of it.
            testing_support::HeapCount heap;
            for (uint32_t& id : ids) {
                id = m.CreateChannel();
                m.Play(id, clip, 0.0, 0);
                for (int shot = 0; shot < 3; ++shot) m.PlayOneShot(id, clip, 1.0f);
            }
            m.Mix(out.data(), 256);
            taken = heap.Count();
        }
        EXPECT_EQ(taken, 0);
        for (size_t i = 0; i < ids.size(); ++i) {
            // The second pass expects slots 0 to 299 again, so Reset must free the slots and also
            // start handing them out from the first.
            EXPECT_EQ(ids[i] & 0xFFFFu, i) << "slots in order";
            EXPECT_TRUE(m.IsPlaying(ids[i]));
        }
        // One-shots count as voices of their own: 300 sources with 4 sounds each offer 1200, yet
        // the sum is that of kAudibleVoices sounds at 0.001.
        EXPECT_NEAR(out[20], 0.001f * audio_detail::Mixer::kAudibleVoices, 1e-5f) << "the loudest voices are heard";
        m.Reset();
    }
}

// Advancing without samples (no device, no capture) must leave every voice where mixing would.
TEST(AudioMixerTest, AdvancingWithoutSamplesKeepsVoicesWhereMixingWould) {
    auto shortClip = Constant(0.1f, 1000)->Internal_Data();  // ends inside the second block
    auto longClip = Constant(0.1f, kRate)->Internal_Data();
    struct Case {
        const char* name;
        bool loop;
        float pitch;
        bool shortOne;
        // Mixer sample counts, not seconds. kNever as the end means that no end is scheduled.
        int64_t start, end;
    };
    // Over six blocks of 512 the cases put their events inside blocks, where the two paths could
    // drift apart: the short clip ends at sample 1000, the late start is at 700 and the scheduled
    // end at 1300. Pitch 1.7 moves 3072 x 1.7 = 5222.4 clip frames, so the loop wraps at
    // fractional positions.
    const Case cases[] = {
        {"plays on", false, 1.0f, false, 0, audio_detail::kNever},
        {"ends", false, 1.0f, true, 0, audio_detail::kNever},
        {"loops", true, 1.7f, true, 0, audio_detail::kNever},
        {"starts later", false, 0.5f, false, 700, audio_detail::kNever},
        {"scheduled end", true, 1.0f, true, 0, 1300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two mixers get identical calls and differ only in how time passes, Mix for one and
        // Advance for the other. The mixed one is the reference.
        audio_detail::Mixer mixed(kRate), advanced(kRate);
        uint32_t ids[2];
        audio_detail::Mixer* both[2] = {&mixed, &advanced};
        for (int k = 0; k < 2; ++k) {
            ids[k] = both[k]->CreateChannel();
            audio_detail::SourceParams p;
            p.loop = c.loop;
            p.pitch = c.pitch;
            both[k]->SetParams(ids[k], p);
            both[k]->Play(ids[k], c.shortOne ? shortClip : longClip, 0.0, c.start);
            if (c.end != audio_detail::kNever) both[k]->SetScheduledEnd(ids[k], c.end);
            // A one-shot runs beside the clip in both mixers, so its ending has to be followed
            // without samples too.
            both[k]->PlayOneShot(ids[k], shortClip, 1.0f);
        }
        std::vector<float> out(2 * 512);
        for (int block = 0; block < 6; ++block) {
            mixed.Mix(out.data(), 512);
            advanced.Advance(512);
            EXPECT_EQ(advanced.samplesMixed(), mixed.samplesMixed());
            // Compared after every block, because voices that part in the middle could agree again
            // once both have ended.
            EXPECT_EQ(advanced.IsPlaying(ids[1]), mixed.IsPlaying(ids[0])) << "block " << block;
            EXPECT_NEAR(advanced.Position(ids[1]), mixed.Position(ids[0]), 1e-6) << "block " << block;
        }
    }
}

// ---- clips ----

class AudioClipFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders, which TearDown deletes whole.
        dir_ = fs::temp_directory_path() / ("audio-clip-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const char* name, const std::vector<unsigned char>& bytes) {
        fs::path p = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when its path is returned. It creates no folders: a name with a
        // subfolder needs that folder made first.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    fs::path dir_;
    // Alive for the whole test, so it can be asked afterwards which errors were logged.
    LogCapture log;
};

// Builds a PCM WAV in memory: a 44-byte header, then the interleaved samples. Only 8 and 16 bits
// write sample data. The values are raw stored ones, so 8-bit samples are unsigned with 128 as the
// middle.
std::vector<unsigned char> Wav(int channels, int rate, int bits, const std::vector<int32_t>& samples, bool truncate = false) {
    std::vector<unsigned char> b;
    // WAV numbers are little-endian; shifting out the low byte first gives that order on any
    // machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<unsigned char>(v)); b.push_back(static_cast<unsigned char>(v >> 8)); };
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * bits / 8);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte start: 44 - 8 = 36, plus the data.
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Format tag 1 is uncompressed PCM.
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int32_t s : samples) {
        // The cast keeps the two's complement bits, so -16384 is stored as 0xC000.
        if (bits == 16) u16(static_cast<uint16_t>(s));
        else if (bits == 8) b.push_back(static_cast<unsigned char>(s));
    }
    // Bytes are dropped after the sizes were written, so the header still promises the full data.
    if (truncate) b.resize(b.size() - 3);
    return b;
}

TEST_F(AudioClipFileTest, WavFilesReadAsFloatSamples) {
    auto clip = AudioClips::LoadFile(Write("stereo.wav", Wav(2, 22050, 16, {16384, -16384, 0, 32767})).string());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "stereo");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    // Four stored values over two channels are 2 samples: samples() counts frames, while GetData
    // fills all 4 values.
    EXPECT_EQ(clip->samples(), 2);
    std::vector<float> data(4);
    ASSERT_TRUE(clip->GetData(data, 0));
    EXPECT_FLOAT_EQ(data[0], 0.5f);
    EXPECT_FLOAT_EQ(data[1], -0.5f);
    // 16-bit values are divided by 32768, so the largest, 32767, comes out just under 1, hence the
    // tolerance.
    EXPECT_NEAR(data[3], 1.0f, 1e-4f);
    auto bytes8 = AudioClips::LoadFile(Write("mono8.wav", Wav(1, 8000, 8, {128, 192, 64})).string());
    ASSERT_NE(bytes8, nullptr);
    EXPECT_NEAR(bytes8->length(), 3.0f / 8000.0f, 1e-7f);
}

TEST_F(AudioClipFileTest, BrokenFilesGiveNoClip) {
    EXPECT_EQ(AudioClips::LoadFile(Write("junk.wav", {'R', 'I', 'F', 'F', 1, 2, 3}).string()), nullptr);
    EXPECT_EQ(AudioClips::LoadFile(Write("three.wav", Wav(3, 8000, 16, {0, 0, 0})).string()), nullptr);
    EXPECT_EQ(AudioClips::LoadFile(Write("fakeogg.ogg", {'O', 'g', 'g', 'S', 0, 0}).string()), nullptr);
    EXPECT_EQ(AudioClips::LoadFile((dir_ / "missing.wav").string()), nullptr);
    // A data chunk cut short keeps the whole frames it has.
    auto cut = AudioClips::LoadFile(Write("cut.wav", Wav(1, 8000, 16, {1000, 2000, 3000, 4000}, true)).string());
    ASSERT_NE(cut, nullptr);
    // Four 16-bit samples are 8 bytes; 3 are cut, and the 5 left hold two whole frames and a stray
    // byte, which is dropped.
    EXPECT_EQ(cut->samples(), 2);
}

TEST_F(AudioClipFileTest, PackagedPathsThatLeaveTheDataFoldersAreRefused) {
    EXPECT_EQ(AudioClips::Load("../../etc/passwd"), nullptr);
    EXPECT_EQ(AudioClips::Load("/etc/passwd"), nullptr);
    // The wording matters as much as the null. A file that was found but failed to decode is
    // logged as "Cannot load sound", so this line shows the path was turned down earlier.
    EXPECT_TRUE(log.Contains(LogType::Error, "No sound file ../../etc/passwd"));
}

TEST_F(AudioClipFileTest, GeneratedOggMusicDecodesOnFirstUse) {
    auto clip = AudioClips::Load("Music/time_quest.ogg");
    ASSERT_NE(clip, nullptr);
    // Channels, frequency and length are already known in this state, so they come from the file
    // without decoding its audio.
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 6.4f, 0.01f);
    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
    std::vector<float> data(static_cast<size_t>(clip->samples()));
    ASSERT_TRUE(clip->GetData(data, 0));
    float peak = 0.0f;
    for (float v : data) peak = std::max(peak, std::fabs(v));
    // Guards against a decode that succeeds but yields only silence.
    EXPECT_GT(peak, 0.3f);
    // The same pointer comes back, so a second Load shares the clip and its decoded data.
    EXPECT_EQ(AudioClips::Load("Music/time_quest.ogg"), clip);  // loaded once
}

// Damaged Ogg files: junk after the stream is ignored and said once, a stream cut mid-page keeps its
// whole pages, and a file with no whole page gives no clip and says why.
TEST_F(AudioClipFileTest, DamagedOggFilesPlayWhatTheyHoldAndSayWhatIsWrong) {
    std::ifstream in(std::string(HERO_GENERATED_DATA_DIR) + "/Music/time_quest.ogg", std::ios::binary);
    std::vector<unsigned char> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the generated file is missing or tiny; the cuts below take iterators into this
    // vector and need it filled.
    ASSERT_GT(ogg.size(), 10000u);
    auto clean = AudioClips::LoadFile(Write("clean.ogg", ogg).string());
    ASSERT_NE(clean, nullptr);
    ASSERT_TRUE(clean->LoadAudioData());

    // 1 MiB of junk, some of it looking like the start of a page.
    std::vector<unsigned char> padded = ogg;
    // Computed from the index, so the junk is the same on every run.
    for (size_t i = 0; i < (1u << 20); ++i) padded.push_back(static_cast<unsigned char>((i * 2654435761u) >> 13));
    // Ogg pages begin with "OggS". Planting it twice in the junk gives false page starts, which
    // the loader must reject without ending its search wrongly.
    for (size_t at : {size_t(1000), size_t(500000)}) std::copy_n("OggS", 4, padded.begin() + static_cast<std::ptrdiff_t>(ogg.size() + at));
    std::string problem;
    auto junk = AudioClips::LoadFile(Write("junk.ogg", padded).string(), &problem);
    ASSERT_NE(junk, nullptr) << problem;
    // The count is the whole padding, 1 << 20, so the false page starts were counted as junk as
    // well.
    EXPECT_EQ(problem, "its 1048576 bytes after the end of its Ogg stream are ignored");
    EXPECT_EQ(junk->samples(), clean->samples());
    ASSERT_TRUE(junk->LoadAudioData());
    std::vector<float> a(static_cast<size_t>(clean->samples())), b(a.size());
    ASSERT_TRUE(clean->GetData(a, 0));
    ASSERT_TRUE(junk->GetData(b, 0));
    // Exact equality: the junk must not change even one decoded sample.
    EXPECT_EQ(a, b);

    // Cut in the middle: the whole pages before the cut play (after the tail is said to be junk).
    std::vector<unsigned char> cut(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2));
    problem.clear();
    auto half = AudioClips::LoadFile(Write("cut.ogg", cut).string(), &problem);
    // Both outcomes are allowed, as it depends on the generated file whether its first half holds
    // enough whole pages to play. Either way problem must say something.
    if (half) {
        EXPECT_NE(problem.find("after the end of its Ogg stream are ignored"), std::string::npos) << problem;
        EXPECT_LT(half->samples(), clean->samples());
        EXPECT_TRUE(half->LoadAudioData());
    } else {
        EXPECT_FALSE(problem.empty());
    }

    // Not one whole page: no clip, and the reason.
    problem.clear();
    EXPECT_EQ(AudioClips::LoadFile(Write("head.ogg", std::vector<unsigned char>(ogg.begin(), ogg.begin() + 20)).string(), &problem),
              nullptr);
    // An Ogg page header alone takes at least 27 bytes, so 20 bytes cannot hold a page even though
    // they start like one.
    EXPECT_EQ(problem, "it holds no whole Ogg page");
}

// A packaged sound that cannot play says why in its one error line.
TEST_F(AudioClipFileTest, APackagedSoundThatCannotPlaySaysWhy) {
    const std::string saved = Application::dataPath();
    // Load looks under the application's data path, so that path is pointed at the scratch folder
    // for this one call.
    Application::SetDataPath(dir_.string());
    fs::create_directories(dir_ / "Music");
    Write("Music/broken.ogg", {'O', 'g', 'g', 'S', 0, 0, 1, 2});
    EXPECT_EQ(AudioClips::Load("Music/broken.ogg"), nullptr);
    // Put back before the log is checked. The expectation above does not leave the function when
    // it fails, so this line is still reached.
    Application::SetDataPath(saved);
    EXPECT_TRUE(log.Contains(LogType::Error, "Cannot load sound Music/broken.ogg: it holds no whole Ogg page"));
}

// ---- the sound device, through SDL's file-writing driver ----

TEST_F(AudioTest, DeviceOutputIsSilentBeforeAPointSoundAndNotWhereItPlays) {
    fs::path file = fs::temp_directory_path() / ("audio-disk-" + std::to_string(::getpid()) + ".raw");
    // SDL reads these variables when audio is opened, so they must be set before OpenDevice.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.string().c_str(), 1);
    AudioSystem& audio = AudioSystem::Instance();
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    AudioSource* s = Source(Constant(0.5f, kRate / 5), Vector3(3.0f, 0.0f, 0.0f));
    s->set_spatialBlend(1.0f);
    // Read before the device opens, so that sample 0 of the written file corresponds to this
    // count.
    int64_t opened = audio.mixer().samplesMixed();
    ASSERT_TRUE(audio.OpenDevice());
    // Half a second ahead. A machine busy enough to stall this thread longer than that makes the
    // sound start late (at the first block after the call), never early: so the check below finds
    // where it really starts and waits on the mixer's count, not on the clock.
    const int64_t scheduled = opened + kRate / 2;
    // The sample count is turned into DSP seconds in double, precise enough to round back to the
    // same sample.
    s->PlayScheduled(static_cast<double>(scheduled) / kRate);
    // Read after PlayScheduled because the device can go on mixing meanwhile; it shows how far the
    // mixer had come once the sound was placed.
    const int64_t calledAt = audio.mixer().samplesMixed();
    // 0.3 s past the start covers the 0.2 s clip and the samples inspected after its onset.
    const int64_t enough = std::max(scheduled, calledAt) + kRate * 3 / 10;
    // The loop gives up after 1500 turns of at least 20 ms, about 30 s, so a device that never
    // mixes fails the test instead of hanging it.
    for (int i = 0; i < 1500 && audio.mixer().samplesMixed() < enough; ++i) {
        Frame(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Closed before the file is read, so nothing is writing to it any more.
    audio.CloseDevice();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::vector<char> raw;
    {
        std::ifstream in(file, std::ios::binary);
        raw.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Removed before the assertions, so a failing one leaves no file behind.
    fs::remove(file);
    std::vector<float> out(raw.size() / sizeof(float));
    // The file holds raw interleaved stereo floats. Copying them avoids reading a char buffer as
    // floats in place, and any incomplete float at the end was left out by the division above.
    std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
    // The file starts with the first block mixed after opening.
    size_t onset = 0;
    while (onset * 2 + 1 < out.size() && out[onset * 2] == 0.0f && out[onset * 2 + 1] == 0.0f) ++onset;
    // onset counts frames, and the checks below read frame onset + 100, so that frame must lie
    // within the file.
    ASSERT_LT((onset + 100) * 2 + 1, out.size()) << "the sound never played";
    EXPECT_GE(onset, static_cast<size_t>(scheduled - opened)) << "the sound started before its time";
    // Placed two device blocks or more ahead of its start: it starts on its sample exactly.
    if (calledAt + 2048 < scheduled) {
        EXPECT_EQ(onset, static_cast<size_t>(scheduled - opened));
    }
    // 3 units to the right, logarithmic roll-off from 1: a third, all on the right.
    EXPECT_NEAR(out[(onset + 100) * 2 + 1], 0.5f / 3.0f, 1e-4f);
    // Read 100 frames after the onset, well inside the clip's 9600 frames.
    EXPECT_NEAR(out[(onset + 100) * 2], 0.0f, 1e-4f);
}

}  // namespace

namespace {

TEST_F(AudioTest, SourcesAndListenersGoThroughSceneFilesWithTheirClipByPath) {
    GameObject* go = GameObject::Create("Speaker");
    go->AddComponent<AudioListener>();
    auto* s = go->AddComponent<AudioSource>();
    s->set_playOnAwake(false);
    s->set_clip(AudioClips::Load("Sounds/hit.wav"));
    ASSERT_NE(s->clip(), nullptr);
    s->set_volume(0.4f);
    s->set_loop(true);
    s->set_spatialBlend(0.7f);
    s->set_rolloffMode(AudioRolloffMode::Linear);
    std::vector<SceneProblem> problems;
    std::string text = SceneFile::Write({go}, false, &problems);
    EXPECT_TRUE(problems.empty());
    // The scene text must name the clip by its path, not hold its samples.
    EXPECT_NE(text.find("\"Sounds/hit.wav\""), std::string::npos);
    // The original is destroyed before reading, so what is found afterwards was rebuilt from the
    // text alone.
    Object::DestroyImmediate(go);
    SceneLoad load = SceneFile::Read(text, "speaker.json");
    // The message is built only when the assertion fails, so problems[0] is never touched on an
    // empty list.
    ASSERT_TRUE(load.problems.empty()) << load.problems[0].Text() << "\n" << text;
    ASSERT_EQ(load.roots.size(), 1u);
    auto* back = load.roots[0]->GetComponent<AudioSource>();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(load.roots[0]->GetComponent<AudioListener>(), nullptr);
    // Comparing pointers works because loading the same path again gives the same clip.
    EXPECT_EQ(back->clip(), AudioClips::Load("Sounds/hit.wav"));
    EXPECT_FLOAT_EQ(back->volume(), 0.4f);
    EXPECT_TRUE(back->loop());
    EXPECT_FLOAT_EQ(back->spatialBlend(), 0.7f);
    EXPECT_EQ(back->rolloffMode(), AudioRolloffMode::Linear);
    EXPECT_FALSE(back->playOnAwake());
    // A clip made in code has no path to write; a path that names nothing is reported on reading.
    back->set_clip(Constant(0.1f, 10));
    // Emptied first, so that whatever is found below comes from this second write.
    problems.clear();
    SceneFile::Write(load.roots, false, &problems);
    EXPECT_FALSE(problems.empty());
    std::string missing = text;
    // 14 is the length of "Sounds/hit.wav"; the rest of the scene text stays as it was, leaving
    // the clip's path as the only thing to report.
    missing.replace(missing.find("Sounds/hit.wav"), 14, "Sounds/none.wav");
    EXPECT_FALSE(SceneFile::Read(missing, "speaker.json").problems.empty());
}

}  // namespace
