/*
 * Keeps a single audio source playing music across scenes. FixedUpdate polls the source and calls
 * PlayOther when it falls silent, so stopping it is how the other methods ask for a new clip. The
 * timed mission takes over the same source with a looping clip and blocks the radio until
 * StopTimeQuestClip releases both.
 */
#include "foundation/BackgroundMusic.h"

#include "foundation/BaseProfile.h"
#include "foundation/RadioManager.h"
#include "foundation/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"

using Game::Managers::SoundManager;

platform::Ref<BackgroundMusic> BackgroundMusic::instance;

void BackgroundMusic::Awake() {
    HasPlayClips();
    // A second player arriving with a later scene leaves here, before it subscribes to the volume
    // or replaces the registered instance.
    if (instance && instance.get() != this) {
        platform::Object::Destroy(gameObject());
        return;
    }
    platform::Object::KeepAcrossLoads(gameObject());
    _thisAudio = GetComponent<platform::AudioSource>();
    if (platform::AudioSource* s = _thisAudio.get()) s->set_volume(MusicVolumeFactor * SoundManager::instance().GetMusicValue());
    // The manager never drops listeners: this one does nothing once the player is gone.
    platform::Ref<BackgroundMusic> self(this);
    SoundManager::instance().MusicChanged.Add([self](float v) {
        if (BackgroundMusic* m = self.get())
            if (platform::AudioSource* s = m->_thisAudio.get()) s->set_volume(m->MusicVolumeFactor * v);
    });
    instance = this;
}

bool BackgroundMusic::HasPlayClips() {
    // Not stored yet: the first-run test has not concluded (false, and nothing written).
    playClips = BaseProfile::HasKey("PerformanceDetected") && BaseProfile::ResolveValueWitoutDefault<bool>("PerformanceDetected");
    return playClips;
}

void BackgroundMusic::OnEnable() {
    platform::SceneManager::sceneLoaded.Add(
        platform::Event<platform::Scene, platform::LoadSceneMode>::Handler::Bind(this, &BackgroundMusic::OnSceneLoaded));
}

void BackgroundMusic::OnDisable() {
    platform::SceneManager::sceneLoaded.Remove(
        platform::Event<platform::Scene, platform::LoadSceneMode>::Handler::Bind(this, &BackgroundMusic::OnSceneLoaded));
}

void BackgroundMusic::OnSceneLoaded(platform::Scene, platform::LoadSceneMode) {
    // Read again on each load because the flag may have been stored since the last scene. The stop
    // below lets the next physics step choose a clip that suits the new scene.
    HasPlayClips();
    if (platform::AudioSource* s = _thisAudio.get()) s->Stop();
}

void BackgroundMusic::FixedUpdate() {
    platform::AudioSource* s = _thisAudio.get();
    if (playClips && s && !s->isPlaying()) PlayOther();
}

void BackgroundMusic::PlayOther() {
    platform::AudioSource* s = _thisAudio.get();
    if (!s) return;
    if (platform::SceneManager::GetActiveScene().name() == "GamePlay") {
        s->set_clip(gameplayBGSound);
    } else {
        if (Clips.empty()) {
            // Nothing to play; said once rather than every physics step.
            if (!loggedNoClips_) platform::Debug::LogWarning("BackgroundMusic has no clips for this scene");
            loggedNoClips_ = true;
            return;
        }
        size_t index = static_cast<size_t>(platform::Random::Range(0, static_cast<int>(Clips.size())));
        // Avoids an immediate repeat by moving to the next clip, wrapping at the end: with 3
        // clips, drawing 2 while it plays gives 0. A list of one clip simply repeats.
        if (s->clip() && Clips[index] == s->clip()) index = (index + 1) % Clips.size();
        s->set_clip(Clips[index]);
    }
    s->Play();
}

void BackgroundMusic::PlayTimeQuestClip() {
    if (RadioManager* radio = RadioManager::Instance()) {
        radio->DisableRadio();
        radio->BlockRadio = true;
    }
    platform::AudioSource* s = _thisAudio.get();
    if (!s) return;
    s->set_clip(TimeQuestClip);
    // Looping also keeps isPlaying true, so FixedUpdate does not replace the mission clip when it
    // reaches its end.
    s->set_loop(true);
    if (!s->isPlaying()) s->Play();
}

void BackgroundMusic::StopTimeQuestClip() {
    RadioManager* radio = RadioManager::Instance();
    if (radio) radio->BlockRadio = false;
    if (platform::AudioSource* s = _thisAudio.get()) {
        s->Stop();
        // If looping stayed on, the next playlist clip would never end and the list would not
        // advance.
        s->set_loop(false);
    }
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    // The radio comes back only for a player still in a vehicle whose model has one; the block was
    // lifted above, before this request.
    if (!radio || !pim || !pim->inVehicle) return;
    DrivableVehicle* vehicle = pim->LastDrivableVehicle.get();
    Game::Vehicle::VehicleSpecific* model = vehicle ? vehicle->VehicleSpecificPrefab.get() : nullptr;
    if (model && model->HasRadio) radio->EnableRadio();
}
