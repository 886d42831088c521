#pragma once
// A volume slider: it shows the current volume of its kind when it is created.
#include "foundation/SoundManager.h"
#include "platform/scene/GameBehaviour.h"

class SoundSliderController : public platform::GameBehaviour {
public:
    Game::Managers::SoundManager::SoundType SoundType = Game::Managers::SoundManager::SoundType::Sound;
    void Awake() override;
};
