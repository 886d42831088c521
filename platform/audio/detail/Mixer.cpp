/*
 * Mixes the voices of all channels into stereo blocks and counts the frames produced; that count
 * is the clock scheduled starts and ends are measured against. Callers hold ids, which Find
 * resolves to slots. Mix chooses who is heard and has MixVoice add each voice to the output, while
 * Advance moves voices by arithmetic alone; both rely on VoiceSpan and Step, so their timing
 * follows the same rules. One mutex guards channels and listener: the public calls that touch them
 * take it, and the private helpers expect it to be held already. The clock is atomic, so it can be
 * read without the lock.
 */
#include "platform/audio/detail/Mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace platform::audio_detail {

namespace {
// An id holds the slot in its low 16 bits and the generation above: generation 3 in slot 5 gives 3
// * 65536 + 5 = 196613.
constexpr uint32_t kSlotBits = 16;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
}  // namespace

// A rate of zero or less falls back to 48000, since both dspTime and Step divide by it.
Mixer::Mixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 48000) {
    // Room for a busy street's sources from the start (each car's engine and horn, the people's
    // steps, pooled sounds), with their one-shot lists, so a new peak of them in play takes no memory.
    channels_.reserve(kChannelsKept);
    freeSlots_.reserve(kChannelsKept);
    spareShots_.resize(kChannelsKept);
    for (std::vector<Voice>& shots : spareShots_) shots.reserve(kShotsKept);
    // 512 channels with a main voice and 4 one-shots each make 2560 entries, so up to that many
    // Mix can collect them without allocating on the audio thread.
    candidates_.reserve(kChannelsKept * (1 + kShotsKept));
}

// Null for id 0, for a slot that does not exist, and for a channel that was released or whose slot
// now carries a newer generation. The pointer holds only while the mutex is held, because
// CreateChannel may move the channels to new storage.
Mixer::Channel* Mixer::Find(uint32_t id) {
    size_t slot = id & kSlotMask;
    if (id == 0 || slot >= channels_.size()) return nullptr;
    Channel& c = channels_[slot];
    return c.used && c.id == id ? &c : nullptr;
}

const Mixer::Channel* Mixer::Find(uint32_t id) const { return const_cast<Mixer*>(this)->Find(id); }

uint32_t Mixer::CreateChannel() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = channels_.size();
        assert(slot < kSlotMask && "too many audio channels");
        channels_.emplace_back();
        // A new slot comes with room for its one-shots and for its place on the free list, so
        // sources enabled, played and released later in play take no memory.
        if (!spareShots_.empty()) {
            channels_.back().shots = std::move(spareShots_.back());
            spareShots_.pop_back();
        } else {
            channels_.back().shots.reserve(kShotsKept);
        }
        freeSlots_.reserve(channels_.capacity());
    }
    // Generation in the high bits, so an id of a released channel never names its successor.
    generation_ = (generation_ + 1) & 0xFFFFu;
    // After 65535 the counter wraps, and 0 is skipped: generation 0 in slot 0 would give id 0,
    // which Find treats as no channel.
    if (generation_ == 0) generation_ = 1;
    Channel& c = channels_[slot];
    Clear(c);
    c.id = (generation_ << kSlotBits) | static_cast<uint32_t>(slot);
    c.used = true;
    return c.id;
}

// Clear wipes the id, so a second release finds nothing and the slot cannot enter the free list
// twice.
void Mixer::ReleaseChannel(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* c = Find(id);
    if (!c) return;
    size_t slot = id & kSlotMask;
    Clear(*c);
    freeSlots_.push_back(static_cast<uint32_t>(slot));
}

void Mixer::Clear(Channel& c) {
    // The list is moved out first because assigning a fresh Channel would discard its storage;
    // clear() drops the voices and their clip references but keeps the capacity.
    std::vector<Voice> shots = std::move(c.shots);
    shots.clear();
    c = Channel{};
    c.shots = std::move(shots);
}

void Mixer::SetParams(uint32_t id, const SourceParams& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Channel* c = Find(id)) c->params = p;
}

void Mixer::SetListener(const ListenerParams& l) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = l;
}

void Mixer::Play(uint32_t id, std::shared_ptr<const ClipData> clip, double startFrame, int64_t atSample) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* c = Find(id);
    if (!c || !clip || clip->frames <= 0) return;
    Voice v;
    // Clamped to the last frame: a start of 250 in a clip of 100 frames begins at 99. This reads
    // the clip, so it has to come before the move below.
    v.pos = std::clamp(startFrame, 0.0, static_cast<double>(clip->frames - 1));
    v.clip = std::move(clip);
    v.start = atSample;
    v.active = true;
    // The whole main voice is replaced, including any scheduled end and the gains of its last
    // block. One-shots play on.
    c->main = std::move(v);
    c->pendingPos = 0.0;
    c->paused = false;
}

void Mixer::SetScheduledStart(uint32_t id, int64_t atSample) {
    // Mix and Advance move the clock under this same lock, so the start cannot pass between the
    // check and the write.
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* c = Find(id);
    // Only a start that has not happened yet can move.
    if (c && c->main.active && c->main.start > samplesMixed()) c->main.start = atSample;
}

// The end is exclusive: the sample at atSample is no longer played. Play resets it, so it has to
// be set after Play.
void Mixer::SetScheduledEnd(uint32_t id, int64_t atSample) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Channel* c = Find(id); c && c->main.active) c->main.end = atSample;
}

// A start of 0 is never ahead of the clock, so the voice joins the next mixed block. On a paused
// channel it waits, since this call does not lift the pause.
void Mixer::PlayOneShot(uint32_t id, std::shared_ptr<const ClipData> clip, float volumeScale) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* c = Find(id);
    if (!c || !clip || clip->frames <= 0) return;
    Voice v;
    v.clip = std::move(clip);
    v.start = 0;
    v.scale = volumeScale;
    v.active = true;
    // Ended one-shots leave holes that are reused, so a busy source does not grow its list.
    for (Voice& s : c->shots)
        if (!s.active) {
            s = std::move(v);
            return;
        }
    c->shots.push_back(std::move(v));
}

void Mixer::Stop(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* c = Find(id);
    if (!c) return;
    c->main = Voice{};
    c->shots.clear();
    // PlayOneShot leaves the pause flag alone, so a flag kept here would hold back a one-shot
    // played after Stop.
    c->paused = false;
    c->pendingPos = 0.0;
}

void Mixer::SetPaused(uint32_t id, bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Channel* c = Find(id)) c->paused = paused;
}

bool Mixer::IsPlaying(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* c = Find(id);
    if (!c || c->paused) return false;
    // A voice is active from Play on, so one still waiting for its scheduled start counts as
    // playing.
    if (c->main.active) return true;
    for (const Voice& s : c->shots)
        if (s.active) return true;
    return false;
}

bool Mixer::IsPaused(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* c = Find(id);
    return c && c->paused;
}

double Mixer::Position(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* c = Find(id);
    if (!c) return 0.0;
    // An ended voice is reset to inactive, so the answer then falls back to pendingPos, which Play
    // had set to 0.
    return c->main.active ? c->main.pos : c->pendingPos;
}

void Mixer::SetPosition(uint32_t id, double frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* c = Find(id);
    if (!c) return;
    // While a voice plays, the last frame is the upper limit. Otherwise no clip is known here to
    // limit against; Play clamps the start it is given.
    frame = std::max(0.0, frame);
    if (c->main.active)
        c->main.pos = std::min(frame, static_cast<double>(c->main.clip->frames - 1));
    else
        c->pendingPos = frame;
}

// Channels, their ids and the clock survive; only voices and pause flags go.
void Mixer::StopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Channel& c : channels_) {
        c.main = Voice{};
        c.shots.clear();
        c.paused = false;
    }
}

// The generation counter is not restarted, so ids from before the reset do not match the channels
// made right after it.
void Mixer::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The slots' one-shot lists are kept for the next ones made.
    for (Channel& c : channels_) {
        c.shots.clear();
        spareShots_.push_back(std::move(c.shots));
    }
    channels_.clear();
    freeSlots_.clear();
    listener_ = ListenerParams{};
    clock_.store(0, std::memory_order_release);
}

// Stereo gains of a source: 2D plays full on both sides; 3D rolls off with distance and pans by
// the side of the listener it is on; the spatial blend mixes the two.
void Mixer::Gains(const SourceParams& p, float scale, float& l, float& r) const {
    // Negative source and listener volumes count as 0 rather than inverting the signal.
    float base = p.mute ? 0.0f : std::max(0.0f, p.volume) * scale * std::max(0.0f, listener_.volume);
    float blend = std::clamp(p.spatialBlend, 0.0f, 1.0f);
    if (blend <= 0.0f) {
        l = r = base;
        return;
    }
    Vector3 d(p.position.x - listener_.position.x, p.position.y - listener_.position.y, p.position.z - listener_.position.z);
    float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The floor of 0.001 keeps the division below defined at distance 0, and maxD is held at or
    // above minD because clamp needs ordered bounds.
    float minD = std::max(1e-3f, p.minDistance);
    float maxD = std::max(minD, p.maxDistance);
    float att;
    // With minimum 10 and maximum 110, a source at 60 gets 1 - 50/100 = 0.5 in linear mode, and
    // 10/60, about 0.17, in the other. If both distances are equal, linear becomes a plain cut at
    // that distance.
    if (p.rolloff == Rolloff::Linear) {
        att = maxD > minD ? std::clamp(1.0f - (dist - minD) / (maxD - minD), 0.0f, 1.0f) : (dist <= minD ? 1.0f : 0.0f);
    } else {
        // Inverse distance from the minimum; beyond the maximum it gets no quieter.
        att = minD / std::clamp(dist, minD, maxD);
    }
    float pan = 0.0f;
    // The pan is the cosine between the source's direction and the listener's right: 1 is fully
    // right, -1 fully left. At almost no distance there is no direction, so it stays centred.
    if (dist > 1e-4f) pan = std::clamp((d.x * listener_.right.x + d.y * listener_.right.y + d.z * listener_.right.z) / dist, -1.0f, 1.0f);
    float l3 = att * std::min(1.0f, 1.0f - pan);
    float r3 = att * std::min(1.0f, 1.0f + pan);
    // Only the far side is lowered: pan 1 with attenuation 0.5 gives 0 left and 0.5 right. At
    // blend 0.5 the result is 0.5 left and 0.75 right, times base.
    l = base * ((1.0f - blend) + blend * l3);
    r = base * ((1.0f - blend) + blend * r3);
}

// For a block of 512 frames starting at 1000, a voice from 1100 to 1300 gets the range 100 to 300
// and ends here. A start at 1512 belongs to the next block, so the result is false and the voice
// stays untouched.
bool Mixer::VoiceSpan(const Voice& v, int frames, int64_t blockStart, int& first, int& last, bool& endsHere) {
    first = 0;
    if (v.start > blockStart) {
        if (v.start - blockStart >= frames) return false;
        first = static_cast<int>(v.start - blockStart);
    }
    last = frames;
    endsHere = false;
    // An end exactly on the block's edge is not reported here; the next block gets an empty range
    // and ends the voice. The max below keeps the range from turning negative when the end lies
    // before the start.
    if (v.end != kNever && v.end - blockStart < frames) {
        last = static_cast<int>(std::max<int64_t>(v.end - blockStart, first));
        endsHere = true;
    }
    return true;
}

bool Mixer::AdvanceVoice(Voice& v, const SourceParams& p, bool loop, int frames, int64_t blockStart) const {
    int first, last;
    bool endsHere;
    if (!VoiceSpan(v, frames, blockStart, first, last, endsHere)) return true;
    const double length = static_cast<double>(v.clip->frames);
    // A 44100 Hz clip at a 48000 Hz rate and pitch 1 steps 0.91875 clip frames per sample, so 480
    // samples move it by 441.
    double pos = v.pos + Step(*v.clip, p) * (last - first);
    bool ended = false;
    if (pos >= length) {
        if (loop)
            pos = std::fmod(pos, length);
        else
            ended = true;
    }
    v.pos = pos;
    // Nothing was heard: the next mixed block starts its gains afresh instead of gliding.
    v.lastL = v.lastR = -1.0f;
    return !(ended || endsHere);
}

bool Mixer::MixVoice(Voice& v, const SourceParams& p, bool loop, float* out, int frames, int64_t blockStart, bool audible) {
    const ClipData& clip = *v.clip;
    int first, last;
    bool endsHere;
    if (!VoiceSpan(v, frames, blockStart, first, last, endsHere)) return true;
    float gl, gr;
    Gains(p, v.scale, gl, gr);
    // A voice that loses its place glides down to zero over this block instead of being cut off,
    // and its position still moves on.
    if (!audible) gl = gr = 0.0f;
    // Gains glide over the block so volume and position changes do not click.
    float l0 = v.lastL < 0.0f ? gl : v.lastL, r0 = v.lastR < 0.0f ? gr : v.lastR;
    // At least 1, as an empty range would otherwise divide by zero.
    int span = std::max(1, last - first);
    float dl = (gl - l0) / span, dr = (gr - r0) / span;
    v.lastL = gl;
    v.lastR = gr;
    const double step = Step(clip, p);
    const double length = static_cast<double>(clip.frames);
    const float* s = clip.samples.data();
    const int ch = clip.channels;
    double pos = v.pos;
    bool ended = false;
    float cl = l0, cr = r0;
    // Silent from start to end of the block: the loop skips reading samples but still advances the
    // position.
    const bool silent = gl == 0.0f && gr == 0.0f && l0 == 0.0f && r0 == 0.0f;
    for (int i = first; i < last; ++i) {
        if (pos >= length) {
            if (!loop) {
                ended = true;
                break;
            }
            // fmod rather than one subtraction, since a single step can be longer than a very
            // short clip.
            pos = std::fmod(pos, length);
        }
        if (!silent) {
            // Linear interpolation: position 10.25 takes three quarters of frame 10 and one
            // quarter of frame 11.
            int64_t i0 = static_cast<int64_t>(pos);
            int64_t i1 = i0 + 1;
            // Past the last frame a looping voice blends into the first one, so the seam is
            // smooth; others repeat the last frame instead of reading beyond the samples.
            if (i1 >= clip.frames) i1 = loop ? 0 : i0;
            float t = static_cast<float>(pos - static_cast<double>(i0));
            float a, b;
            if (ch == 1) {
                a = s[i0] + (s[i1] - s[i0]) * t;
                b = a;
            } else {
                // Samples are interleaved, so frames lie ch floats apart. With more than two
                // channels only the first two are heard.
                const float* p0 = s + i0 * ch;
                const float* p1 = s + i1 * ch;
                a = p0[0] + (p1[0] - p0[0]) * t;
                b = p0[1] + (p1[1] - p0[1]) * t;
            }
            // The glide reaches the new gain on the block's last sample.
            float k = static_cast<float>(i - first + 1);
            cl = l0 + dl * k;
            cr = r0 + dr * k;
            out[2 * i] += a * cl;
            out[2 * i + 1] += b * cr;
        }
        pos += step;
    }
    // The last step of the block can cross the end after the check inside the loop. Handling it
    // now keeps IsPlaying and Position correct between blocks.
    if (pos >= length) {
        if (loop)
            pos = std::fmod(pos, length);
        else
            ended = true;
    }
    v.pos = pos;
    return !(ended || endsHere);
}

void Mixer::Mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(std::max(0, frames)));
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Relaxed is enough, as the clock is only written under the mutex held here. The release store
    // at the end pairs with the acquire in samplesMixed for readers without the lock.
    const int64_t blockStart = clock_.load(std::memory_order_relaxed);
    candidates_.clear();
    for (Channel& c : channels_) {
        // Skipped voices keep their position, but the clock runs on, so scheduled starts and ends
        // do not shift by the length of a pause.
        if (!c.used || c.paused) continue;
        if (listener_.paused && !c.params.ignoreListenerPause) continue;
        // Candidates point straight into the channels and their lists, which cannot move while the
        // lock is held.
        if (c.main.active) candidates_.push_back({&c.main, &c.params, c.params.loop, 0.0f});
        for (Voice& s : c.shots)
            if (s.active) candidates_.push_back({&s, &c.params, false, 0.0f});
    }
    // Too many voices: the most important (lowest priority value, then loudest) are heard.
    if (candidates_.size() > static_cast<size_t>(kAudibleVoices)) {
        for (Candidate& k : candidates_) {
            float l, r;
            Gains(*k.params, k.voice->scale, l, r);
            k.loudness = l + r;
        }
        // Only the split matters: the first 64 entries are the ones to hear, in no particular
        // order. With 70 voices, 6 are mixed at zero gain.
        std::nth_element(candidates_.begin(), candidates_.begin() + kAudibleVoices, candidates_.end(),
                         [](const Candidate& a, const Candidate& b) {
                             if (a.params->priority != b.params->priority) return a.params->priority < b.params->priority;
                             return a.loudness > b.loudness;
                         });
    }
    for (size_t i = 0; i < candidates_.size(); ++i) {
        Candidate& k = candidates_[i];
        bool audible = i < static_cast<size_t>(kAudibleVoices);
        // Resetting an ended voice lets go of its clip and, for a one-shot, leaves a hole that
        // PlayOneShot fills again.
        if (!MixVoice(*k.voice, *k.params, k.loop, out, frames, blockStart, audible)) *k.voice = Voice{};
    }
    clock_.store(blockStart + frames, std::memory_order_release);
}

// Follows the same pause rules as Mix but needs no choice of audible voices, since no samples are
// made.
void Mixer::Advance(int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t blockStart = clock_.load(std::memory_order_relaxed);
    for (Channel& c : channels_) {
        if (!c.used || c.paused) continue;
        if (listener_.paused && !c.params.ignoreListenerPause) continue;
        if (c.main.active && !AdvanceVoice(c.main, c.params, c.params.loop, frames, blockStart)) c.main = Voice{};
        for (Voice& s : c.shots)
            if (s.active && !AdvanceVoice(s, c.params, false, frames, blockStart)) s = Voice{};
    }
    clock_.store(blockStart + frames, std::memory_order_release);
}

}  // namespace platform::audio_detail
