/*
 * Holds the sound and music volumes, loaded from the profile on first use, and sends every change
 * through one setter per volume. Each setter tells the listeners first, then updates the field,
 * then writes the profile. The mute switches go through the same setters with the unchanged
 * volume, so muting alters what listeners receive and not what is stored.
 */
#include "foundation/SoundManager.h"

#include <utility>

#include "foundation/BaseProfile.h"
#include "platform/audio/AudioSource.h"

namespace Game {
namespace Managers {

SoundManager& SoundManager::instance() {
    static SoundManager manager;
    return manager;
}

SoundManager::SoundManager() {
    _soundValue = BaseProfile::SoundVolume();
    _musicValue = BaseProfile::MusicVolume();
}

void SoundManager::set_SoundMuted(bool value) {
    // The flag must change before the setter runs, because the setter reads it. At volume 0.8,
    // muting sends listeners 0 and unmuting sends 0.8, while the stored value stays 0.8
    // throughout.
    _soundMuted = value;
    SetSoundValue(_soundValue);
}

void SoundManager::set_GameSoundMuted(bool value) {
    _gameSoundMuted = value;
    SetSoundValue(_soundValue);
}

void SoundManager::set_MusicMuted(bool value) {
    _musicMuted = value;
    SetMusicValue(_musicValue);
}

void SoundManager::SetSoundValue(float value) {
    // Listeners run while the stored value is still the old one; they use the value given.
    SoundChanged.Invoke(_soundMuted ? 0.0f : value);
    // Both sound lists share one volume, but each is silenced by its own switch.
    GameSoundChanged.Invoke(_gameSoundMuted ? 0.0f : value);
    _soundValue = value;
    BaseProfile::SetSoundVolume(value);
}

void SoundManager::SetMusicValue(float value) {
    MusicChanged.Invoke(_musicMuted ? 0.0f : value);
    _musicValue = value;
    BaseProfile::SetMusicVolume(value);
}

float SoundManager::GetValueByType(SoundType type) const {
    // GameSound has no volume of its own and reads the one used by Sound.
    return type == SoundType::Music ? _musicValue : _soundValue;
}

void SoundManager::SetValueByType(float value, SoundType type) {
    if (type == SoundType::Music)
        SetMusicValue(value);
    else
        SetSoundValue(value);
}

platform::Event<float>& SoundManager::AddValueChangeByType(SoundType type, ValueChanged listener) {
    switch (type) {
        case SoundType::GameSound: GameSoundChanged.Add(std::move(listener)); break;
        case SoundType::Music: MusicChanged.Add(std::move(listener)); break;
        case SoundType::Sound: SoundChanged.Add(std::move(listener)); break;
    }
    return SoundChanged;
}

void SoundManager::PlaySoundAtPosition(const std::shared_ptr<platform::AudioClip>& clip, const platform::Vector3& position,
                                       SoundType type) {
    platform::AudioSource::PlayClipAtPoint(clip, position, instance().GetValueByType(type));
}

}  // namespace Managers
}  // namespace Game
