#pragma once
// The persisted sound-effect and music volumes (0..1) and the three mute switches. Change events pass
// the volume to apply and run before the new value is stored.
#include <memory>

#include "platform/core/Delegate.h"
#include "platform/math/Vector3.h"

namespace platform {
class AudioClip;
}

namespace Game {
namespace Managers {

class SoundManager {
public:
    enum class SoundType { Sound = 0, Music = 1, GameSound = 2 };
    using ValueChanged = platform::Delegate<void(float)>;

    // Created on first use; reads both stored volumes once.
    static SoundManager& instance();

    platform::Event<float> SoundChanged;
    platform::Event<float> GameSoundChanged;
    platform::Event<float> MusicChanged;

    bool SoundMuted() const { return _soundMuted; }
    void set_SoundMuted(bool value);
    bool GameSoundMuted() const { return _gameSoundMuted; }
    void set_GameSoundMuted(bool value);
    bool MusicMuted() const { return _musicMuted; }
    void set_MusicMuted(bool value);

    void SetSoundValue(float value);
    void SetMusicValue(float value);
    float GetSoundValue() const { return _soundValue; }
    float GetMusicValue() const { return _musicValue; }
    float GetValueByType(SoundType type) const;
    void SetValueByType(float value, SoundType type);
    // Subscribes by type (another value subscribes nowhere); returns the sound list whatever the type.
    platform::Event<float>& AddValueChangeByType(SoundType type, ValueChanged listener);

    // A one-shot clip at a world point at the stored volume of its type (mute switches do not apply).
    static void PlaySoundAtPosition(const std::shared_ptr<platform::AudioClip>& clip, const platform::Vector3& position, SoundType type);

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

private:
    SoundManager();

    bool _soundMuted = false;
    bool _gameSoundMuted = false;
    bool _musicMuted = false;
    float _soundValue = -1.0f;
    float _musicValue = -1.0f;
};

}  // namespace Managers
}  // namespace Game
