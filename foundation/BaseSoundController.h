#pragma once
// Keeps the audio source on its object at its own factor of the sound volume (and of the music
// volume for a music player), following sound-volume changes. Music changes alone are not followed:
// a music player's volume catches up at the next sound change.
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class BaseSoundController : public platform::GameBehaviour {
public:
    float VolumeEffect = 1.0f;
    // Listens to the in-game sound changes (silenced by the game's pause) instead of all sounds.
    bool IsInGameSound = false;
    bool IsMusicPlayer = false;

    void Awake() override;

private:
    void Apply(float value);
    platform::Ref<platform::AudioSource> source_;
};
