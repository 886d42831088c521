#pragma once
// A sound player on a scene object: one clip played, looped, paused, scheduled on the DSP clock,
// plus any number of one-shots; heard in 2D, in 3D from its object's position, or a blend.
// Disabling the source (or its object) stops it and it ignores play requests until enabled again;
// play-on-awake plays each time it is enabled.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other) : Behaviour(other), settings_(other.settings_) {}
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return settings_.clip; }
    // A new clip stops the one playing and starts from its beginning next time.
    void set_clip(std::shared_ptr<AudioClip> clip);
    float volume() const { return settings_.volume; }
    void set_volume(float v);
    float pitch() const { return settings_.pitch; }
    void set_pitch(float v);
    bool loop() const { return settings_.loop; }
    void set_loop(bool v);
    bool mute() const { return settings_.mute; }
    void set_mute(bool v);
    // 0: 2D, 1: fully 3D.
    float spatialBlend() const { return settings_.spatialBlend; }
    void set_spatialBlend(float v);
    float minDistance() const { return settings_.minDistance; }
    void set_minDistance(float v);
    float maxDistance() const { return settings_.maxDistance; }
    void set_maxDistance(float v);
    AudioRolloffMode rolloffMode() const { return settings_.rolloff; }
    void set_rolloffMode(AudioRolloffMode m);
    // Kept for the designer data; the mix applies no doppler shift.
    float dopplerLevel() const { return settings_.dopplerLevel; }
    void set_dopplerLevel(float v) { settings_.dopplerLevel = v; }
    // 0 most important .. 256 least; decides which voices are heard when too many play.
    int priority() const { return settings_.priority; }
    void set_priority(int v);
    bool playOnAwake() const { return settings_.playOnAwake; }
    void set_playOnAwake(bool v) { settings_.playOnAwake = v; }
    bool ignoreListenerPause() const { return settings_.ignoreListenerPause; }
    void set_ignoreListenerPause(bool v);

    // Playing or waiting for a scheduled start; false while paused.
    bool isPlaying() const;
    // Seconds into the clip (while stopped: where the next Play starts).
    float time() const;
    void set_time(float seconds);
    int timeSamples() const;
    void set_timeSamples(int frames);

    // From the set position when stopped, from the start when it was playing or paused.
    void Play();
    void PlayDelayed(float seconds);
    // Starts on the DSP sample of `dspTime` (seconds of AudioSettings::dspTime()).
    void PlayScheduled(double dspTime);
    void SetScheduledStartTime(double dspTime);
    void SetScheduledEndTime(double dspTime);
    void Stop();
    void Pause();
    void UnPause();
    // The clip once over whatever plays, at volume × volumeScale; Stop ends it too.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // A throwaway 2D..3D one-shot at a world point (a new object destroyed after the clip).
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position, float volume = 1.0f);

    // Engine use: sends settings and position to the mix.
    void Internal_Push();

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    friend class AudioSystem;
    struct Settings {  // what a copy copies; the playing voice is never copied
        std::shared_ptr<AudioClip> clip;
        float volume = 1.0f, pitch = 1.0f;
        bool loop = false, mute = false;
        float spatialBlend = 0.0f, minDistance = 1.0f, maxDistance = 500.0f;
        AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
        float dopplerLevel = 0.0f;
        int priority = 128;
        bool playOnAwake = true, ignoreListenerPause = false;
    } settings_;
    bool Playable() const;
    void StartAt(int64_t atSample, bool fromStart);
    uint32_t channel_ = 0;
    int slot_ = -1;  // index in the audio system's list
    double stoppedPos_ = 0.0;  // set position while there is no channel
};

}  // namespace platform
