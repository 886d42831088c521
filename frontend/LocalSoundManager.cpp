/*
 * Holds no volume itself: the setters pass straight to the shared SoundManager, and Start feeds
 * that manager's current values back through its own setters.
 */
#include "frontend/LocalSoundManager.h"

#include "foundation/SoundManager.h"

using Game::Managers::SoundManager;

void LocalSoundManager::SetSoundVolume(float v) { SoundManager::instance().SetSoundValue(v); }
void LocalSoundManager::SetMusicVolume(float v) { SoundManager::instance().SetMusicValue(v); }

void LocalSoundManager::Start() {
    SoundManager& sound = SoundManager::instance();
    sound.SetSoundValue(sound.GetSoundValue());
    sound.SetMusicValue(sound.GetMusicValue());
}
