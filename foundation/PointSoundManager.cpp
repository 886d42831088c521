/*
 * Plays short sounds from pooled objects. The public calls differ only in how they choose clip,
 * template and volume; all of them end in PlaySound, which borrows an object and books its return.
 * They scale by currentVolume, kept up to date by a listener on the sound settings, whereas
 * PlaySound itself takes a final volume.
 */
#include "foundation/PointSoundManager.h"

#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using Game::GlobalComponent::TypeOfSound;
using Game::Managers::SoundManager;
using platform::AudioClip;
using platform::GameObject;
using platform::Vector3;

namespace Game::GlobalComponent {
// Pairs each enumerator with its name as text; the spellings follow the enumerators, unusual ones
// included.
platform::TypeInfo& DescribeType(platform::TypeTag<TypeOfSound>) {
    using E = TypeOfSound;
    return platform::TypeBuilder<E>("Game.GlobalComponent.TypeOfSound")
        .Value("None", E::None)
        .Value("Explosion", E::Explosion)
        .Value("hit", E::hit)
        .Value("CarHit", E::CarHit)
        .Value("CarHitHuman", E::CarHitHuman)
        .Value("CarHitCar", E::CarHitCar)
        .Value("Klaxon", E::Klaxon)
        .Value("StrongCarHit", E::StrongCarHit)
        .Value("KickHumen", E::KickHumen)
        .Value("KickCar", E::KickCar)
        .Value("KickObj", E::KickObj)
        .Value("NormalLanding", E::NormalLanding)
        .Value("HardLanding", E::HardLanding)
        .Value("RopeShoot", E::RopeShoot)
        .Value("Mech", E::Mech)
        .Value("TransformationMain", E::TransformationMain)
        .Value("GetAchievment", E::GetAchievment)
        .Value("GetCollectionItem", E::GetCollectionItem)
        .Value("Fail", E::Fail)
        .Value("EngineStart", E::EngineStart)
        .Info();
}
}  // namespace Game::GlobalComponent

platform::Ref<PointSoundManager> PointSoundManager::instance;

PointSoundManager* PointSoundManager::Instance() {
    if (!instance) platform::Debug::LogError("PointSoundManager is no initialized");
    return instance.get();
}

void PointSoundManager::Awake() {
    // The first manager keeps the registration; a later one takes it only if that link has become
    // empty.
    if (!instance) instance = this;
    // Read once here because the listener below reports only changes. A sound value of 0.5 with
    // Volume 0.8 gives 0.4. A later edit of Volume counts from the next change on.
    currentVolume = SoundManager::instance().GetSoundValue() * Volume;
    // The manager never drops listeners: this one does nothing once its manager is gone.
    platform::Ref<PointSoundManager> self(this);
    SoundManager::instance().GameSoundChanged.Add([self](float v) {
        if (PointSoundManager* m = self.get()) m->currentVolume = m->Volume * v;
    });
}

// The volume is used as given, so callers must already have applied currentVolume. A missing clip
// is silently ignored.
void PointSoundManager::PlaySound(const std::shared_ptr<AudioClip>& clip, const Vector3& position, float volume,
                                  GameObject* specificPointSound) {
    if (!clip) return;
    GameObject* templ = specificPointSound ? specificPointSound : pointSound.get();
    PoolManager* pool = PoolManager::Instance();
    GameObject* copy = pool->GetFromPool(templ, position, platform::Quaternion::identity());
    // A template without an audio source plays nothing, but its copy still goes back to the pool
    // below.
    if (auto* source = copy->GetComponent<platform::AudioSource>()) {
        source->set_clip(clip);
        source->set_volume(volume);
        source->Play();
    }
    // The copy is held for the clip's length, so the pool does not hand it out again in the middle
    // of the sound.
    pool->ReturnToPoolWithDelay(copy, clip->length());
}

// Plays a random entry of the given kind, each listed entry being one lot in the draw. A kind with
// no entries logs an error and plays nothing.
void PointSoundManager::PlaySoundAtPoint(const Vector3& position, TypeOfSound type) {
    // Counted, then the drawn one found by its place among them: no list made per sound.
    int matching = 0;
    for (const AudioClipConfig& c : AudioClips) matching += c.type == type;
    if (matching == 0) {
        platform::Debug::LogError("Wrong type");
        return;
    }
    // The draw has to stay below the number of matches, or the search would end with nothing
    // chosen.
    int index = platform::Random::Range(0, matching);
    const AudioClipConfig* chosen = nullptr;
    for (const AudioClipConfig& c : AudioClips)
        if (c.type == type && index-- == 0) {
            chosen = &c;
            break;
        }
    const AudioClipConfig& pick = *chosen;
    // The entry's own volume scales the current one: 0.4 times 0.5 plays at 0.2. An entry's volume
    // starts at 0, so it is silent until set.
    PlaySound(pick.clip, position, currentVolume * pick.volume, pick.specificPointSound.get());
}

// The whole list is walked, so a later entry replaces an earlier one of the same name. If that
// last entry has no clip, the earlier one is not used instead: the error is logged and nothing
// plays.
void PointSoundManager::PlaySoundAtPoint(const Vector3& position, const std::string& soundName) {
    const AudioClipConfig* found = nullptr;
    for (const AudioClipConfig& c : AudioClips)
        if (c.name == soundName) found = &c;  // the last of that name wins
    if (!found || !found->clip) {
        platform::Debug::LogError("Wrong sound name");
        return;
    }
    PlaySound(found->clip, position, currentVolume * found->volume, found->specificPointSound.get());
}

// For clips outside the list: the caller supplies the scale that an entry would have carried, and
// the default template is used.
void PointSoundManager::PlaySoundAtPoint(const Vector3& position, const std::shared_ptr<AudioClip>& clip, float soundVolume) {
    PlaySound(clip, position, currentVolume * soundVolume, nullptr);
}

// Plays at the plain current volume; a null template means the default one.
void PointSoundManager::PlayCustomClipAtPoint(const Vector3& position, const std::shared_ptr<AudioClip>& clip,
                                              GameObject* specificPointSound) {
    PlaySound(clip, position, currentVolume, specificPointSound);
}

// If SamplePointSound3D is not set, PlaySound falls back to the default template.
void PointSoundManager::Play3DSoundOnPoint(const Vector3& position, const std::shared_ptr<AudioClip>& clip) {
    PlaySound(clip, position, currentVolume, SamplePointSound3D.get());
}

// The position is read once on entering the state, so the sound stays there even if the animated
// object moves on.
void PlaySoundOnAnimation::OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot&, int) {
    if (!animator) return;
    if (PointSoundManager* m = PointSoundManager::Instance())
        m->PlayCustomClipAtPoint(animator->transform()->position(), sound, nullptr);
}
