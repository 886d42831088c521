#include "player/CharacterWaterSensor.h"

#include "platform/render/ParticleSystem.h"
#include "player/HitEntity.h"

CharacterWaterSensor::CharacterWaterSensor() : slowUpdateProc([this] { SlowUpdate(); }, slowUpdateTime) {}

// The throttle calls back into its own sensor, so a copy gets its own.
CharacterWaterSensor::CharacterWaterSensor(const CharacterWaterSensor& o)
    : WaterSensor(o),
      CWS_DebugLog(o.CWS_DebugLog),
      WaterEffect(o.WaterEffect),
      DepthForDrowning(o.DepthForDrowning),
      DrowningDamageMult(o.DrowningDamageMult),
      slowUpdateProc([this] { SlowUpdate(); }, slowUpdateTime),
      currentHitEntity(o.currentHitEntity) {}

void CharacterWaterSensor::Awake() {
    WaterSensor::Awake();
    if (WaterEffect) WaterEffect->Play();
}

void CharacterWaterSensor::FixedUpdate() {
    WaterSensor::FixedUpdate();
    slowUpdateProc.ProceedOnFixedUpdate();
}

void CharacterWaterSensor::Init(HitEntity* entity) {
    Init();
    currentHitEntity = entity;
}

void CharacterWaterSensor::SlowUpdate() {
    HitEntity* body = currentHitEntity.get();
    if (!body) return;
    // The last surface height is kept after leaving the water; only a body still inside a volume can drown.
    if (InWater() && waterHeight >= body->transform()->position().y + DepthForDrowning)
        body->Drowning(waterHeight - DepthForDrowning, 1.0f);
    else
        body->IsInWater = false;
}
