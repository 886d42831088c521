/*
 * Gives an object in the scene a voice by driving a mixer channel from the component's settings.
 * The channel exists only while the source is enabled, and a channel_ of 0 means there is none;
 * stoppedPos_ then holds the play position. Setters only store their value, and Internal_Push
 * carries the whole set to the mixer, as happens before each start. The Play calls meet in
 * StartAt, which fetches the samples and gives the mixer a start time on its sample clock.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/detail/Mixer.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {
audio_detail::Mixer& MixerOf() { return AudioSystem::Instance().mixer(); }
// Turns DSP seconds into the mixer's sample count: at 48000 samples a second, 1.5 becomes 72000.
int64_t SampleOf(double dspTime) { return std::llround(dspTime * MixerOf().sampleRate()); }
}  // namespace

AudioSource::~AudioSource() {
    if (channel_) MixerOf().ReleaseChannel(channel_);
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> c) {
    // Setting the same clip again leaves it playing; a different one stops the source first.
    if (c == settings_.clip) return;
    Stop();
    settings_.clip = std::move(c);
}

void AudioSource::set_volume(float v) { settings_.volume = std::clamp(v, 0.0f, 1.0f); }
void AudioSource::set_pitch(float v) { settings_.pitch = std::clamp(v, -3.0f, 3.0f); }
void AudioSource::set_loop(bool v) { settings_.loop = v; }
void AudioSource::set_mute(bool v) { settings_.mute = v; }
void AudioSource::set_spatialBlend(float v) { settings_.spatialBlend = std::clamp(v, 0.0f, 1.0f); }
void AudioSource::set_minDistance(float v) { settings_.minDistance = std::max(0.0f, v); }
void AudioSource::set_maxDistance(float v) { settings_.maxDistance = std::max(0.0f, v); }
void AudioSource::set_rolloffMode(AudioRolloffMode m) { settings_.rolloff = m; }
void AudioSource::set_priority(int v) { settings_.priority = std::clamp(v, 0, 256); }
void AudioSource::set_ignoreListenerPause(bool v) { settings_.ignoreListenerPause = v; }

void AudioSource::Internal_Push() {
    if (!channel_) return;
    audio_detail::SourceParams p;
    p.volume = settings_.volume;
    p.pitch = settings_.pitch;
    p.loop = settings_.loop;
    p.mute = settings_.mute;
    p.spatialBlend = settings_.spatialBlend;
    p.minDistance = settings_.minDistance;
    p.maxDistance = settings_.maxDistance;
    p.rolloff = settings_.rolloff == AudioRolloffMode::Linear ? audio_detail::Rolloff::Linear : audio_detail::Rolloff::Logarithmic;
    p.priority = settings_.priority;
    p.ignoreListenerPause = settings_.ignoreListenerPause;
    if (Transform* t = transform()) p.position = t->position();
    MixerOf().SetParams(channel_, p);
}

void AudioSource::Internal_Enable() {
    AudioSystem::Instance().Add(this);
    if (!channel_) {
        channel_ = MixerOf().CreateChannel();
        // Hands over a position set while there was no channel. This must come before Play, which
        // may start from it.
        MixerOf().SetPosition(channel_, stoppedPos_);
    }
    if (settings_.playOnAwake && settings_.clip) Play();
}

void AudioSource::Internal_Disable() {
    if (channel_) {
        MixerOf().ReleaseChannel(channel_);
        channel_ = 0;
    }
    // Forgets the position, so a source enabled again begins at the start unless a time is set in
    // between.
    stoppedPos_ = 0.0;
    AudioSystem::Instance().Remove(this);
}

void AudioSource::Internal_Destroy() { Internal_Disable(); }

// A disabled source ignores play requests quietly: music players retry every physics step.
bool AudioSource::Playable() const { return channel_ && IsRunning(); }

bool AudioSource::isPlaying() const { return channel_ && MixerOf().IsPlaying(channel_); }

float AudioSource::time() const {
    if (!settings_.clip) return 0.0f;
    double frames = channel_ ? MixerOf().Position(channel_) : stoppedPos_;
    return static_cast<float>(frames / settings_.clip->frequency());
}

void AudioSource::set_time(float seconds) {
    if (!settings_.clip) return;
    // Rounds down to a frame, and negative times count as 0: 1.5 seconds at 44100 Hz is frame
    // 66150.
    set_timeSamples(static_cast<int>(std::floor(std::max(0.0f, seconds) * settings_.clip->frequency())));
}

int AudioSource::timeSamples() const {
    double frames = channel_ ? MixerOf().Position(channel_) : stoppedPos_;
    return static_cast<int>(frames);
}

void AudioSource::set_timeSamples(int frames) {
    if (!settings_.clip) return;
    // The last frame is the furthest allowed: in a clip of 100 frames, 500 becomes 99.
    double f = std::clamp<double>(frames, 0.0, std::max(0, settings_.clip->samples() - 1));
    if (channel_)
        MixerOf().SetPosition(channel_, f);
    else
        stoppedPos_ = f;
}

// Needs a channel, which callers ensure through Playable. The first play of an Ogg clip decodes it
// here, on the calling thread.
void AudioSource::StartAt(int64_t atSample, bool fromStart) {
    if (!settings_.clip) return;
    auto data = settings_.clip->Internal_Data();
    if (!data) return;
    audio_detail::Mixer& m = MixerOf();
    double from = fromStart ? 0.0 : m.Position(channel_);
    Internal_Push();
    m.Play(channel_, std::move(data), from, atSample);
}

void AudioSource::Play() {
    if (!Playable()) return;
    // A source that is playing or paused restarts from 0, while a stopped one starts at the
    // channel's position. So set_timeSamples(4410) on a stopped source followed by Play asks for a
    // start at frame 4410.
    bool wasOn = isPlaying() || MixerOf().IsPaused(channel_);
    StartAt(MixerOf().samplesMixed(), wasOn);
}

void AudioSource::PlayDelayed(float seconds) { PlayScheduled(AudioSettings::dspTime() + std::max(0.0f, seconds)); }

void AudioSource::PlayScheduled(double dspTime) {
    if (!Playable()) return;
    bool wasOn = isPlaying() || MixerOf().IsPaused(channel_);
    StartAt(SampleOf(dspTime), wasOn);
}

void AudioSource::SetScheduledStartTime(double dspTime) {
    if (channel_) MixerOf().SetScheduledStart(channel_, SampleOf(dspTime));
}

void AudioSource::SetScheduledEndTime(double dspTime) {
    if (channel_) MixerOf().SetScheduledEnd(channel_, SampleOf(dspTime));
}

void AudioSource::Stop() {
    if (channel_)
        MixerOf().Stop(channel_);
    else
        stoppedPos_ = 0.0;
}

void AudioSource::Pause() {
    if (channel_) MixerOf().SetPaused(channel_, true);
}

void AudioSource::UnPause() {
    if (channel_) MixerOf().SetPaused(channel_, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c || !Playable()) return;
    auto data = c->Internal_Data();
    if (!data) return;
    // The settings are pushed here too, since a source may play one-shots without Play ever having
    // sent them.
    Internal_Push();
    MixerOf().PlayOneShot(channel_, std::move(data), std::max(0.0f, volumeScale));
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float volume) {
    if (!c) return;
    GameObject* go = GameObject::Create("One shot audio");
    // Set up while inactive: play-on-awake starts it when the object wakes.
    go->SetActive(false);
    go->transform()->set_position(position);
    auto* s = go->AddComponent<AudioSource>();
    s->set_clip(c);
    s->set_spatialBlend(1.0f);
    s->set_volume(volume);
    go->SetActive(true);
    // The delay is the clip's length in seconds, so the temporary object goes away by itself.
    Object::Destroy(go, c->length());
}

}  // namespace platform
