#pragma once
// The one music player kept across scene loads: a random playlist in the menus, one background clip
// in the gameplay scene, and a looping clip during a timed mission (which keeps the radio off).
// Music plays by itself only once the first-run performance test has concluded.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

class BackgroundMusic : public platform::GameBehaviour {
public:
    static BackgroundMusic* Instance() { return instance.get(); }

    std::vector<std::shared_ptr<platform::AudioClip>> Clips;
    std::shared_ptr<platform::AudioClip> TimeQuestClip;
    std::shared_ptr<platform::AudioClip> gameplayBGSound;
    float MusicVolumeFactor = 0.5f;
    bool PlayBackgroundInGameScene = false;  // designer data, not read

    void PlayTimeQuestClip();
    void StopTimeQuestClip();
    platform::AudioSource* GetAudioSource() const { return _thisAudio.get(); }
    bool HasPlayClips();
    void PlayOther();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void OnSceneLoaded(platform::Scene scene, platform::LoadSceneMode mode);
    static platform::Ref<BackgroundMusic> instance;
    platform::Ref<platform::AudioSource> _thisAudio;
    bool playClips = false;
    bool loggedNoClips_ = false;
};
