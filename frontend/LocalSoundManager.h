#pragma once
// The settings screen's sound handlers: its sliders set the sound and music volumes, and when its
// scene starts the volumes are set again to what they are, so every listener hears them.
#include "platform/scene/GameBehaviour.h"

class LocalSoundManager : public platform::GameBehaviour {
public:
    void SetSoundVolume(float v);
    void SetMusicVolume(float v);
    void Start() override;
};
