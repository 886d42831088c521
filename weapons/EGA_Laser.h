#pragma once
// The laser beam power: a line from the effect object along its forward axis to what it hits,
// with a hit effect at the end; it hurts what it rests on every frame it exists.
#include <vector>

#include "platform/math/Vector4.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Ref.h"
#include "player/DamageType.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "weapons/Weapon.h"


class EGA_Laser : public Weapon {
public:
    platform::Ref<platform::GameObject> HitEffect;
    float HitOffset = 0.0f;
    float MaxLength = 100.0f;
    platform::Ref<platform::LineRenderer> Laser;
    float MainTextureLength = 1.0f;
    float NoiseTextureLength = 1.0f;
    // x, y: tiling of "_MainTex"; z, w: tiling of "_Noise".
    platform::Vector4 Length{1.0f, 1.0f, 1.0f, 1.0f};
    // The beam was switched on once.
    bool LaserSaver = false;
    // The beam is being switched off: no more updates.
    bool UpdateSaver = false;
    int layer = ~0;
    std::vector<platform::Ref<platform::ParticleSystem>> Effects;
    std::vector<platform::Ref<platform::ParticleSystem>> Hit;
    DamageType HitDamageType = DamageType::Energy;
    platform::Ref<HitEntity> currentOwner;
    float ProjectileDamage = 0.0f;
    float DefenceIgnorance = 0.0f;
    platform::Ref<::Player> player;

    void Attack(HitEntity* owner) override;
    void Attack(HitEntity* owner, const platform::Vector3& direction) override;
    void Attack(HitEntity* owner, HitEntity* victim) override;
    void InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                            const platform::Vector3& hitVector, float defenceReduction);
    void PowerHit(HitEntity* victim, const platform::Vector3& at);
    // Switches the beam off.
    void DisablePrepare();

    void SetUp() override;
    void Update() override;
};
