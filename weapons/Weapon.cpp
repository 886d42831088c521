/*
 * Shared groundwork for weapons: the cooldown test, defaults for unset numbers, the owner lookup
 * and one-shot sounds.
 */
#include "weapons/Weapon.h"

#include "camera/CameraManager.h"
#include "foundation/PointSoundManager.h"
#include "npc/BodyPartDamageReciever.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "player/HitEntity.h"
#include "weapons/WeaponFarClip.h"

using namespace platform;

float WeaponFarClip() {
    if (CameraManager* cm = CameraManager::Instance())
        if (Camera* c = cm->ViewCamera.get()) return c->farClipPlane();
    if (Camera* c = Camera::main()) return c->farClipPlane();
    return DefaultFarClip;
}

// With lastAttackTime 10 and AttackDelay 0.5 the weapon is on cooldown at 10.4 and ready at 10.5;
// the initial -1e9 lets the first attack through.
bool Weapon::IsOnCooldown() const { return Time::time() - lastAttackTime < AttackDelay; }

void Weapon::SetUp() {
    // Zero or less counts as unset. AttackDelay must end up positive because ShootingAssistant
    // divides by it.
    if (AttackDistance <= 0.0f) AttackDistance = Archetype == WeaponArchetype::Melee ? 1.0f : WeaponFarClip();
    if (Damage <= 0.0f) Damage = 1.0f;
    if (AttackDelay <= 0.0f) AttackDelay = 1.0f;
}

void Weapon::Init() {
    EnsureSetUp();
    HitEntity* owner = GetComponentInParent<HitEntity>();
    // A weapon mounted under a body part belongs to the entity that part reroutes to, not to the
    // part.
    if (auto* part = dynamic_cast<BodyPartDamageReciever*>(owner)) owner = part->RerouteEntity.get();
    weaponOwner = owner;
}

void Weapon::PlaySound(AudioSource* source, const std::shared_ptr<AudioClip>& clip) const {
    if (source && clip) source->PlayOneShot(clip);
}

void Weapon::PlayHitSound(const Vector3& position) const {
    if (!SoundHit) return;
    if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->Play3DSoundOnPoint(position, SoundHit);
}
