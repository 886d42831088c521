/*
 * Carries the scene's listener and sources to the mixer and, while no sound device is open, moves
 * the mixer's clock from the frame time. OnRender pushes parameters first, then turns the frame's
 * unscaled time into whole samples, which are either skipped over or mixed into the capture
 * buffer. With a device open, SDL's own thread pulls blocks through DeviceCallback and OnRender
 * stops after the push, so only one side drives the clock at a time. The lists hold plain
 * pointers, so a source or listener has to leave through Remove before it dies.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/detail/Mixer.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {
constexpr int kRate = 48000;
// Frames the silent backend mixes at most per frame: a stalled frame does not build a huge buffer.
constexpr int kMaxSilentFrames = kRate;

// Runs on SDL's audio thread. SDL gives the length in bytes and a stereo float frame takes 8, so
// 8192 bytes ask for 1024 frames.
void DeviceCallback(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<audio_detail::Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

double AudioSettings::dspTime() { return AudioSystem::Instance().mixer().dspTime(); }
int AudioSettings::outputSampleRate() { return AudioSystem::Instance().mixer().sampleRate(); }

AudioSystem& AudioSystem::Instance() {
    static AudioSystem* s = [] {
        auto* a = new AudioSystem();
        Engine::Instance().AddSystem(a);
        return a;
    }();
    return *s;
}

AudioSystem::AudioSystem() : mixer_(std::make_unique<audio_detail::Mixer>(kRate)) {}

bool AudioSystem::OpenDevice() {
    // A repeated open returns before touching SDL, so the one SDL_QuitSubSystem in CloseDevice
    // balances the one init.
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("No sound device (") + SDL_GetError() + "); audio runs silent");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = DeviceCallback;
    want.userdata = mixer_.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts, so the mixer always runs at its own rate and layout.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Debug::Log(std::string("No sound device (") + SDL_GetError() + "); audio runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused, so the callback cannot run until the unpause below; the first
    // block already has current parameters.
    PushAll();
    device_ = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioSystem::CloseDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Any fraction here dates from before the device opened; dropping it lets the silent backend
    // start from a whole sample.
    pendingFrames_ = 0.0;
}

void AudioSystem::StartCapture() {
    capturing_ = true;
    capture_.clear();
}

// Capturing goes on after this; the next samples collect in an empty buffer.
std::vector<float> AudioSystem::TakeCapture() { return std::exchange(capture_, {}); }

void AudioSystem::StopCapture() {
    capturing_ = false;
    capture_.clear();
}

// slot_ is both the membership mark (-1: not listed) and the index that lets Remove work without a
// search.
void AudioSystem::Add(AudioSource* s) {
    if (s->slot_ >= 0) return;
    s->slot_ = static_cast<int>(sources_.size());
    sources_.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) {
    if (s->slot_ < 0) return;
    size_t i = static_cast<size_t>(s->slot_);
    // The last source fills the gap: removing index 1 of 4 moves the source at 3 to 1 and
    // renumbers it. The list's order is therefore not stable.
    if (i + 1 != sources_.size()) {
        sources_[i] = sources_.back();
        sources_[i]->slot_ = static_cast<int>(i);
    }
    sources_.pop_back();
    s->slot_ = -1;
}

void AudioSystem::Add(AudioListener* l) {
    if (l->slot_ >= 0) return;
    // For listeners the slot only marks membership; it is not an index.
    l->slot_ = 1;
    listeners_.push_back(l);
}

void AudioSystem::Remove(AudioListener* l) {
    if (l->slot_ < 0) return;
    // Erasing keeps the order, which matters because PushAll hears from the front listener.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    l->slot_ = -1;
}

void AudioSystem::PushAll() {
    audio_detail::ListenerParams lp;
    lp.volume = listenerVolume;
    lp.paused = listenerPaused;
    // The listener enabled earliest wins. With none, the default position and right axis are sent.
    if (!listeners_.empty()) {
        Transform* t = listeners_.front()->transform();
        lp.position = t->position();
        lp.right = t->right();
    }
    mixer_->SetListener(lp);
    for (AudioSource* s : sources_) s->Internal_Push();
}

void AudioSystem::OnRender() {
    PushAll();
    if (device_) return;
    // Silent backend: the frame's real time worth of samples, mixed and dropped (or kept).
    pendingFrames_ += static_cast<double>(Time::unscaledDeltaTime()) * mixer_->sampleRate();
    // Rounded, with the remainder carried: float frame times must not lose a sample every frame.
    int frames = static_cast<int>(std::min<double>(std::llround(pendingFrames_), kMaxSilentFrames));
    if (frames <= 0) return;
    // A frame of 484.8 samples mixes 485 and carries -0.2. After a 3 s stall 48000 of 144000 are
    // mixed and 96000 wait for later frames.
    pendingFrames_ = std::max(-0.5, pendingFrames_ - frames);
    if (!capturing_) {
        // Nobody listens: voices and the clock advance without making samples.
        mixer_->Advance(frames);
        return;
    }
    scratch_.resize(static_cast<size_t>(frames) * 2);
    mixer_->Mix(scratch_.data(), frames);
    capture_.insert(capture_.end(), scratch_.begin(), scratch_.end());
}

void AudioSystem::OnReset() {
    // Sources of the wiped world release their channels as they are destroyed after this.
    mixer_->StopAll();
    pendingFrames_ = 0.0;
    capture_.clear();
    capturing_ = false;
    listenerVolume = 1.0f;
    listenerPaused = false;
}

AudioListener::~AudioListener() {
    // The check keeps the destruction of an unlisted listener from creating the audio system.
    if (slot_ >= 0) AudioSystem::Instance().Remove(this);
}
void AudioListener::Internal_Enable() { AudioSystem::Instance().Add(this); }
void AudioListener::Internal_Disable() { AudioSystem::Instance().Remove(this); }
float AudioListener::volume() { return AudioSystem::Instance().listenerVolume; }
// Negative volumes become 0 and there is no upper limit. The mixer sees the value at the next
// PushAll.
void AudioListener::set_volume(float v) { AudioSystem::Instance().listenerVolume = std::max(0.0f, v); }
bool AudioListener::pause() { return AudioSystem::Instance().listenerPaused; }
void AudioListener::set_pause(bool paused) { AudioSystem::Instance().listenerPaused = paused; }

}  // namespace platform
