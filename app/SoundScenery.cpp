/*
 * Creates the objects that play sound in the gameplay scene and the menu, and fills them with
 * clips loaded by path. The sound manager, radio, music player and ambience zone are each built
 * the same way: the object is switched off, its component added and its fields filled, and only
 * then is it switched on, so that nothing wakes half set up. Both public functions end in
 * AddMusicPlayer, so a run that starts in either scene has a music player.
 */
#include "app/SoundScenery.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/AmbientSoundPoint.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"

namespace game_app {

using Game::GlobalComponent::TypeOfSound;
using platform::AudioClip;
using platform::AudioClips;
using platform::AudioSource;
using platform::GameObject;
using platform::Vector3;

namespace {

std::shared_ptr<AudioClip> Sound(const std::string& file) { return AudioClips::Load("Sounds/" + file); }

// The music player: kept across scenes, so the first scene that builds it keeps it.
void AddMusicPlayer() {
    GameObject* go = GameObject::Create("BackgroundMusic");
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->set_playOnAwake(false);
    source->set_priority(0);
    source->set_ignoreListenerPause(true);
    auto* music = go->AddComponent<BackgroundMusic>();
    music->Clips = {AudioClips::Load("Music/menu_1.ogg"), AudioClips::Load("Music/menu_2.ogg")};
    music->gameplayBGSound = AudioClips::Load("Music/gameplay.ogg");
    music->TimeQuestClip = AudioClips::Load("Music/time_quest.ogg");
    go->SetActive(true);
}

// The point-sound templates are data (Templates/<name>.json), read once.
GameObject* PointSoundTemplate(const char* name) {
    // A template that cannot be read costs an error line and gives null, which the caller stores
    // as it is: the rest of the scene is still built, without that template.
    GameObject* t = platform::SceneFile::FindTemplate(name);
    if (!t) platform::Debug::LogError(std::string("No point sounds: the template ") + platform::SceneFile::TemplatePath(name) +
                                      " cannot be read");
    return t;
}

}  // namespace

void BuildGameplaySound() {
    GameObject* go = GameObject::Create("PointSoundManager");
    go->SetActive(false);
    auto* points = go->AddComponent<PointSoundManager>();
    points->pointSound = PointSoundTemplate("PointSound");
    points->SamplePointSound3D = PointSoundTemplate("PointSound3D");
    points->Volume = 1.0f;
    struct Entry {
        const char* name;
        TypeOfSound type;
        const char* file;
        float volume;
    };
    // A type may have several clips, as Explosion has two under different names; QwestFailed has
    // the type None, so only its name tells it apart. A new sound needs a row here and its file
    // under Sounds/.
    const Entry entries[] = {
        {"Explosion", TypeOfSound::Explosion, "explosion.wav", 1.0f},
        {"Explosion2", TypeOfSound::Explosion, "explosion_2.wav", 1.0f},
        {"Hit", TypeOfSound::hit, "hit.wav", 0.8f},
        {"CarHit", TypeOfSound::CarHit, "car_hit.wav", 0.9f},
        {"CarHitHuman", TypeOfSound::CarHitHuman, "car_hit_human.wav", 0.9f},
        {"CarHitCar", TypeOfSound::CarHitCar, "car_hit_car.wav", 0.9f},
        {"Klaxon", TypeOfSound::Klaxon, "klaxon.wav", 0.7f},
        {"StrongCarHit", TypeOfSound::StrongCarHit, "strong_car_hit.wav", 1.0f},
        {"KickHumen", TypeOfSound::KickHumen, "kick_human.wav", 0.9f},
        {"KickCar", TypeOfSound::KickCar, "kick_car.wav", 0.9f},
        {"KickObj", TypeOfSound::KickObj, "kick_obj.wav", 0.9f},
        {"NormalLanding", TypeOfSound::NormalLanding, "normal_landing.wav", 0.6f},
        {"HardLanding", TypeOfSound::HardLanding, "hard_landing.wav", 0.9f},
        {"RopeShoot", TypeOfSound::RopeShoot, "rope_shoot.wav", 0.7f},
        {"Mech", TypeOfSound::Mech, "mech.wav", 0.8f},
        {"TransformationMain", TypeOfSound::TransformationMain, "transformation.wav", 0.8f},
        {"GetAchievment", TypeOfSound::GetAchievment, "achievement.wav", 0.8f},
        {"GetCollectionItem", TypeOfSound::GetCollectionItem, "collection_item.wav", 0.8f},
        {"Fail", TypeOfSound::Fail, "fail.wav", 0.8f},
        {"EngineStart", TypeOfSound::EngineStart, "engine_start.wav", 0.8f},
        {"QwestFailed", TypeOfSound::None, "quest_failed.wav", 0.9f},
    };
    for (const Entry& e : entries) {
        PointSoundManager::AudioClipConfig c;
        c.name = e.name;
        c.type = e.type;
        // Each clip is requested while the scene is built, not when it is first played: the row
        // "Hit" becomes Sounds/hit.wav at volume 0.8.
        c.clip = Sound(e.file);
        c.volume = e.volume;
        points->AudioClips.push_back(c);
    }
    go->SetActive(true);

    // The car radio: three stations of two clips each; vehicles switch it on.
    GameObject* radioObject = GameObject::Create("Radio");
    radioObject->SetActive(false);
    auto* radioSource = radioObject->AddComponent<AudioSource>();
    radioSource->set_playOnAwake(false);
    auto* radio = radioObject->AddComponent<RadioManager>();
    // The radio gets the source on its own object, handed over before the object is switched on.
    radio->audioSource = radioSource;
    const char* stationNames[] = {"City FM", "Night Drive", "Easy Wave"};
    for (int st = 0; st < 3; ++st) {
        RadioManager::RadioStation s;
        s.Name = stationNames[st];
        // Stations count from 0 here but from 1 in the file names: st = 0 and c = 2 load
        // Radio/station_1_2.ogg, so three stations need six files.
        for (int c = 1; c <= 2; ++c)
            s.AudioClips.push_back(AudioClips::Load("Radio/station_" + std::to_string(st + 1) + "_" + std::to_string(c) + ".ogg"));
        radio->Stations.push_back(s);
    }
    radioObject->SetActive(true);

    // City ambience around the centre, its sources under the holder of ambience sources.
    GameObject* district = GameObject::Create("Ambience");
    // Made before CityCentre is switched on below, so the holder is there when the zone wakes.
    GameObject::Create("AudioSorses")->transform()->SetParent(district->transform(), false);
    // The source settings live on this template, which the zone gets as its prefab: looping, and
    // no start on waking.
    GameObject* ambientTemplate = GameObject::CreateTemplate("AmbientSource");
    auto* as = ambientTemplate->AddComponent<AudioSource>();
    as->set_playOnAwake(false);
    as->set_loop(true);
    as->set_spatialBlend(0.5f);
    GameObject* zoneObject = GameObject::Create("CityCentre");
    zoneObject->SetActive(false);
    // The zone keeps the local origin under a parent that is not moved either, so it sits at (0,
    // 0, 0), the middle of the block grid.
    zoneObject->transform()->SetParent(district->transform(), false);
    auto* zone = zoneObject->AddComponent<AmbientSoundPoint>();
    zone->SwitchingDistance = 120.0f;
    zone->AmbiantPointPrefab = ambientTemplate;
    AmbientSoundPoint::AmbientPoint hum;
    hum.Name = "Traffic";
    hum.AmbientSound = Sound("ambient_city.wav");
    hum.MinVolume = 0.1f;
    hum.MaxVolume = 0.6f;
    // The list gets a copy, so the point's fields must be filled before this line.
    zone->AmbientPoints.push_back(hum);
    zoneObject->SetActive(true);

    AddMusicPlayer();
}

void BuildMenuMusic() { AddMusicPlayer(); }

}  // namespace game_app
