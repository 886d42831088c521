#include "foundation/BaseSoundController.h"

#include "foundation/SoundManager.h"

using Game::Managers::SoundManager;

void BaseSoundController::Awake() {
    source_ = GetComponent<platform::AudioSource>();
    if (!source_) return;
    Apply(SoundManager::instance().GetSoundValue());
    // The manager never drops listeners, so the listener holds a link that reads empty once this
    // controller is gone, and then does nothing.
    platform::Ref<BaseSoundController> self(this);
    SoundManager::ValueChanged listener = [self](float v) {
        if (BaseSoundController* c = self.get()) c->Apply(v);
    };
    if (IsInGameSound)
        SoundManager::instance().GameSoundChanged.Add(std::move(listener));
    else
        SoundManager::instance().SoundChanged.Add(std::move(listener));
}

void BaseSoundController::Apply(float value) {
    platform::AudioSource* s = source_.get();
    if (!s) return;
    float v = VolumeEffect * value;
    if (IsMusicPlayer) v *= SoundManager::instance().GetMusicValue();
    s->set_volume(v);
}
