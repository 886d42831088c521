#pragma once
// Makes its body drown once the water closes over its head (checked four times a second).
#include "foundation/SlowUpdateProc.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Ref.h"
#include "player/WaterSensor.h"

class HitEntity;

class CharacterWaterSensor : public WaterSensor {
public:
    static constexpr float slowUpdateTime = 0.25f;

    CharacterWaterSensor();
    CharacterWaterSensor(const CharacterWaterSensor& other);

    bool CWS_DebugLog = false;
    platform::Ref<platform::ParticleSystem> WaterEffect;
    float DepthForDrowning = 1.6f;
    int DrowningDamageMult = 1;

    void Awake() override;
    void FixedUpdate() override;

    // The body that drowns (NPCs, their ragdolls and the player).
    void Init(HitEntity* entity);
    using WaterSensor::Init;
    void WaterEffects() {}
    HitEntity* CurrentHitEntity() const { return currentHitEntity.get(); }

private:
    void SlowUpdate();

    SlowUpdateProc slowUpdateProc;
    platform::Ref<HitEntity> currentHitEntity;
};
