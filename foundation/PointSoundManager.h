#pragma once
// One-shot sounds at world points: a pooled point-sound object is placed, given a clip and a
// volume, played, and returned to the pool after the clip's length. Clips come directly, at random
// among a kind's, or by name from the designer list. Volumes follow the in-game sound volume, so
// the game's pause silences new point sounds.
#include <memory>
#include <string>
#include <vector>

#include "foundation/TypeOfSound.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/TypeInfo.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class PointSoundManager : public platform::GameBehaviour {
public:
    struct AudioClipConfig {
        std::string name;
        platform::Ref<platform::GameObject> specificPointSound;  // none: the default template
        std::shared_ptr<platform::AudioClip> clip;
        float volume = 0.0f;
        Game::GlobalComponent::TypeOfSound type = Game::GlobalComponent::TypeOfSound::None;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<AudioClipConfig>);
    };

    // The registered manager; logs an error and gives null when there is none.
    static PointSoundManager* Instance();

    platform::Ref<platform::GameObject> pointSound;
    platform::Ref<platform::GameObject> SamplePointSound3D;
    float Volume = 0.0f;
    std::vector<AudioClipConfig> AudioClips;
    float currentVolume = 0.0f;
    std::vector<platform::Ref<platform::AudioSource>> playingClips;

    void PlaySound(const std::shared_ptr<platform::AudioClip>& clip, const platform::Vector3& position, float volume,
                   platform::GameObject* specificPointSound);
    void PlaySoundAtPoint(const platform::Vector3& position, Game::GlobalComponent::TypeOfSound type);
    void PlaySoundAtPoint(const platform::Vector3& position, const std::string& soundName);
    void PlaySoundAtPoint(const platform::Vector3& position, const std::shared_ptr<platform::AudioClip>& clip, float soundVolume);
    void PlayCustomClipAtPoint(const platform::Vector3& position, const std::shared_ptr<platform::AudioClip>& clip,
                               platform::GameObject* specificPointSound = nullptr);
    void Play3DSoundOnPoint(const platform::Vector3& position, const std::shared_ptr<platform::AudioClip>& clip);

    void Awake() override;

private:
    static platform::Ref<PointSoundManager> instance;
};

// On an animation state: plays its clip at the animated object when the state is entered.
class PlaySoundOnAnimation : public platform::StateBehaviour {
public:
    std::shared_ptr<platform::AudioClip> sound;
    void OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};
