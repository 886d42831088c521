#pragma once
// Internal: only platform/audio/*.cpp, its tests and benchmarks. The software mixer shared by the
// sound device's thread and the main thread: one channel per audio source, each with its main
// voice and its one-shot voices, mixed into interleaved stereo floats. The sample counter it
// advances is the DSP clock; scheduled starts and ends land on exact samples of it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/math/Vector3.h"

namespace platform::audio_detail {

// Decoded samples, interleaved, shared by the clip and the voices playing it.
struct ClipData {
    int channels = 1;
    int frequency = 44100;
    int64_t frames = 0;
    std::vector<float> samples;
};

enum class Rolloff { Logarithmic = 0, Linear = 1 };

// What a source asks of the mix; the main thread writes it, the mix reads it.
struct SourceParams {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    Rolloff rolloff = Rolloff::Logarithmic;
    int priority = 128;
    bool ignoreListenerPause = false;
    Vector3 position;
};

struct ListenerParams {
    Vector3 position;
    Vector3 right = Vector3(1.0f, 0.0f, 0.0f);
    float volume = 1.0f;
    bool paused = false;
};

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

class Mixer {
public:
    explicit Mixer(int sampleRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return rate_; }
    // Samples mixed since start: the DSP clock in samples. Readable from any thread.
    int64_t samplesMixed() const { return clock_.load(std::memory_order_acquire); }
    double dspTime() const { return static_cast<double>(samplesMixed()) / rate_; }

    // Channels are named by id; a stale id (released channel) is ignored by every call.
    uint32_t CreateChannel();
    void ReleaseChannel(uint32_t id);
    void SetParams(uint32_t id, const SourceParams& p);
    void SetListener(const ListenerParams& l);

    // Starts the main voice from `startFrame` (clip frames) at DSP sample `atSample` (now or earlier
    // means the next sample mixed).
    void Play(uint32_t id, std::shared_ptr<const ClipData> clip, double startFrame, int64_t atSample);
    void SetScheduledStart(uint32_t id, int64_t atSample);
    void SetScheduledEnd(uint32_t id, int64_t atSample);
    void PlayOneShot(uint32_t id, std::shared_ptr<const ClipData> clip, float volumeScale);
    // Stops the main voice and the one-shots; the position goes back to the start.
    void Stop(uint32_t id);
    void SetPaused(uint32_t id, bool paused);
    bool IsPlaying(uint32_t id) const;
    bool IsPaused(uint32_t id) const;
    // Frames into the main voice's clip, or the position set for the next start.
    double Position(uint32_t id) const;
    void SetPosition(uint32_t id, double frame);
    void StopAll();
    // Drops every channel and starts the clock again (the engine's reset between tests).
    void Reset();

    // Adds nothing of its own: overwrites `out` (frames * 2 floats) with the mix and advances the clock.
    void Mix(float* out, int frames);
    // What Mix does to voices and the clock, without producing samples: nobody hears the result
    // (no device open, nothing captured), so positions, ends and loops advance by arithmetic.
    void Advance(int frames);

    // At most this many voices are heard; the rest advance silently (lowest priority value wins).
    static constexpr int kAudibleVoices = 64;

private:
    struct Voice {
        std::shared_ptr<const ClipData> clip;
        double pos = 0.0;
        int64_t start = 0;
        int64_t end = kNever;
        float scale = 1.0f;
        float lastL = -1.0f, lastR = -1.0f;  // gains of the previous block (-1: none yet)
        bool active = false;
    };
    struct Channel {
        uint32_t id = 0;
        bool used = false;
        bool paused = false;
        SourceParams params;
        Voice main;
        double pendingPos = 0.0;
        std::vector<Voice> shots;
    };
    // Back to a fresh channel, keeping the one-shot list's storage.
    static void Clear(Channel& c);
    static constexpr size_t kShotsKept = 4;
    static constexpr size_t kChannelsKept = 512;
    Channel* Find(uint32_t id);
    const Channel* Find(uint32_t id) const;
    void Gains(const SourceParams& p, float scale, float& l, float& r) const;
    // Mixes one voice into out[0..frames); returns false when the voice ended.
    bool MixVoice(Voice& v, const SourceParams& p, bool loop, float* out, int frames, int64_t blockStart, bool audible);
    // The frame range [first, last) of the block a voice plays in; false when it starts later.
    static bool VoiceSpan(const Voice& v, int frames, int64_t blockStart, int& first, int& last, bool& endsHere);
    bool AdvanceVoice(Voice& v, const SourceParams& p, bool loop, int frames, int64_t blockStart) const;
    double Step(const ClipData& clip, const SourceParams& p) const {
        return static_cast<double>(clip.frequency) / rate_ * std::clamp(p.pitch, 0.0f, 3.0f);
    }

    const int rate_;
    mutable std::mutex mutex_;
    std::atomic<int64_t> clock_{0};
    std::vector<Channel> channels_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::vector<Voice>> spareShots_;  // one-shot lists with room, for slots made later
    uint32_t generation_ = 0;
    ListenerParams listener_;
    struct Candidate {
        Voice* voice;
        const SourceParams* params;
        bool loop;
        float loudness;
    };
    std::vector<Candidate> candidates_;
};

}  // namespace platform::audio_detail
