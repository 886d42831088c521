#pragma once
// The base of every weapon (the player's, a fighting NPC's, a vehicle's gun). A weapon decides whether
// it may attack and where it hits; it never applies damage itself: it reports each hit through its
// damage notification and whoever armed it applies the damage.
#include <memory>
#include <string>
#include <vector>

#include "economy/WeaponNameList.h"
#include "platform/core/Delegate.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/DamageType.h"
#include "player/HitEntity.h"
#include "weapons/AmmoTypes.h"
#include "weapons/WeaponTypes.h"

namespace platform {
class AudioClip;
class AudioSource;
struct Sprite;
}  // namespace platform

class Weapon : public platform::GameBehaviour {
public:
    // One handler each: the arming code assigns it, so the last controller to arm a weapon owns them.
    using AttackEvent = platform::Delegate<void(Weapon*)>;
    using DamageEvent = platform::Delegate<void(Weapon*, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                                                const platform::Vector3& hitVector, float defenceReduction)>;

    bool DebugLog = false;
    WeaponArchetype Archetype = WeaponArchetype::Ranged;
    WeaponTypes Type = WeaponTypes::None;
    AmmoTypes AmmoType = AmmoTypes::None;
    Game::Shop::WeaponNameList WeaponNameInList = Game::Shop::WeaponNameList::None;
    std::string Name;
    float AttackDistance = 0.0f;
    float Damage = 0.0f;
    DamageType WeaponDamageType = DamageType::Bullet;
    float DefenceIgnorence = 0.0f;
    float AttackDelay = 0.0f;
    std::shared_ptr<platform::AudioClip> SoundAttack;
    std::shared_ptr<platform::AudioClip> SoundHit;
    std::shared_ptr<platform::Sprite> image;
    std::vector<platform::Ref<platform::GameObject>> WeaponObjects;
    platform::Vector2 AimOffset;
    float lastAttackTime = -1e9f;

    AttackEvent PerformAttackEvent;
    DamageEvent InflictDamageEvent;

    HitEntity* WeaponOwner() const { return weaponOwner.get(); }
    void SetWeaponOwner(HitEntity* owner) { weaponOwner = owner; }

    bool IsOnCooldown() const;

    // Once, before the weapon's first frame; a controller that arms the weapon earlier runs it from
    // the first Init, so the defaults hold before the first attack either way.
    virtual void SetUp();
    virtual void Init();
    virtual void DeInit() {}
    virtual void Attack(HitEntity* owner) = 0;
    virtual void Attack(HitEntity* owner, const platform::Vector3& direction) = 0;
    virtual void Attack(HitEntity* owner, HitEntity* victim) = 0;

    void PlaySound(platform::AudioSource* source, const std::shared_ptr<platform::AudioClip>& clip) const;
    void PlayAttackSound(platform::AudioSource* source) const { PlaySound(source, SoundAttack); }
    void PlayHitSound(const platform::Vector3& position) const;

    bool IsSetUp() const { return setUpDone; }
    void Start() override { EnsureSetUp(); }

protected:
    void EnsureSetUp() {
        if (!setUpDone) {
            setUpDone = true;
            SetUp();
        }
    }
    platform::Ref<HitEntity> weaponOwner;

private:
    bool setUpDone = false;
};
