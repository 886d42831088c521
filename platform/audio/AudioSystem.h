#pragma once
// The audio facility in the frame. After LateUpdate it sends the listener and every playing
// source's position and settings to the mixer. With the sound device open (a window on a desktop)
// the device's thread mixes in real time and drives the DSP clock; otherwise (headless runs and
// tests) a silent backend advances the frame's unscaled time, so the clock, playing state and
// positions advance as they would with sound; it makes samples only while capturing. Time scale does not slow audio:
// the game's pause mutes its in-game sounds instead.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Engine.h"

namespace platform {

class AudioSource;
class AudioListener;
namespace audio_detail {
class Mixer;
}

class AudioSettings {
public:
    // Seconds of audio the mixer has produced since start: the clock scheduled playback uses.
    static double dspTime();
    static int outputSampleRate();
};

class AudioSystem final : public EngineSystem {
public:
    // Joins the engine's frame on first use.
    static AudioSystem& Instance();

    // Opens the default sound device through SDL (SDL_AUDIODRIVER chooses the driver); false, with
    // the silent backend kept, when there is none.
    bool OpenDevice();
    void CloseDevice();
    bool deviceOpen() const { return device_ != 0; }

    // Silent backend: keeps what it mixes (interleaved stereo) until taken.
    void StartCapture();
    std::vector<float> TakeCapture();
    void StopCapture();

    audio_detail::Mixer& mixer() { return *mixer_; }
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Sends listener and sources to the mixer now (the frame does it after LateUpdate).
    void PushAll();

    void OnRender() override;
    void OnReset() override;
    int Order() const override { return 90; }

    // Engine use: sources and listeners join and leave while running.
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void Add(AudioListener* l);
    void Remove(AudioListener* l);
    float listenerVolume = 1.0f;
    bool listenerPaused = false;

private:
    AudioSystem();
    std::unique_ptr<audio_detail::Mixer> mixer_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    uint32_t device_ = 0;
    double pendingFrames_ = 0.0;
    bool capturing_ = false;
    std::vector<float> capture_;
    std::vector<float> scratch_;
};

}  // namespace platform
