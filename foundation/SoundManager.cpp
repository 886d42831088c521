#include "foundation/SoundManager.h"

#include <string>
#include <utility>

#if __has_include("foundation/BaseProfile.h")
#include "foundation/BaseProfile.h"
namespace {
// The sound volume is kept as a double, the music volume as a float.
float ReadSoundVolume() { return static_cast<float>(BaseProfile::ResolveValue<double>("SoundVolume", 1.0)); }
void StoreSoundVolume(float v) { BaseProfile::StoreValue<double>(static_cast<double>(v), "SoundVolume"); }
float ReadMusicVolume() { return BaseProfile::ResolveValue<float>("MusicVolume", 1.0f); }
void StoreMusicVolume(float v) { BaseProfile::StoreValue<float>(v, "MusicVolume"); }
}  // namespace
#else
// Until the profile store lands: the same prefixed keys as plain settings, committed at once.
#include "platform/store/PlayerPrefs.h"
namespace {
float Resolve(const std::string& name) {
    const std::string key = "v1_3_" + name;
    if (!platform::PlayerPrefs::HasKey(key)) {
        platform::PlayerPrefs::SetFloat(key, 1.0f);
        platform::PlayerPrefs::Save();
    }
    return platform::PlayerPrefs::GetFloat(key, 1.0f);
}
void Store(const std::string& name, float v) {
    platform::PlayerPrefs::SetFloat("v1_3_" + name, v);
    platform::PlayerPrefs::Save();
}
float ReadSoundVolume() { return Resolve("SoundVolume"); }
void StoreSoundVolume(float v) { Store("SoundVolume", v); }
float ReadMusicVolume() { return Resolve("MusicVolume"); }
void StoreMusicVolume(float v) { Store("MusicVolume", v); }
}  // namespace
#endif

namespace Game {
namespace Managers {

SoundManager& SoundManager::instance() {
    static SoundManager manager;
    return manager;
}

SoundManager::SoundManager() {
    _soundValue = ReadSoundVolume();
    _musicValue = ReadMusicVolume();
}

void SoundManager::set_SoundMuted(bool value) {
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
    GameSoundChanged.Invoke(_gameSoundMuted ? 0.0f : value);
    _soundValue = value;
    StoreSoundVolume(value);
}

void SoundManager::SetMusicValue(float value) {
    MusicChanged.Invoke(_musicMuted ? 0.0f : value);
    _musicValue = value;
    StoreMusicVolume(value);
}

float SoundManager::GetValueByType(SoundType type) const {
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

}  // namespace Managers
}  // namespace Game
