#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "player/CharacterWaterSensor.h"
#include "player/PlayerInfoManager.h"
#include "player/SurfaceSensor.h"
#include "player/WaterSensor.h"

void RegisterPlayerTypes() {
    platform::TypeBuilder<PlayerInfoManager>("PlayerInfoManager").Base<platform::GameBehaviour>();
    platform::TypeBuilder<WaterSensor>("WaterSensor")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &WaterSensor::DebugLog)
        .Field("sensorCollider", &WaterSensor::sensorCollider);
    platform::TypeBuilder<SurfaceSensor>("SurfaceSensor")
        .Base<WaterSensor>()
        .Field("PSS_DebugLog", &SurfaceSensor::PSS_DebugLog)
        .Field("SurfaceLayerMask", &SurfaceSensor::SurfaceLayerMask)
        .Field("TransformPositionOffset", &SurfaceSensor::TransformPositionOffset)
        .Field("CheckingRayLenght", &SurfaceSensor::CheckingRayLenght);
    platform::TypeBuilder<CharacterWaterSensor>("CharacterWaterSensor")
        .Base<WaterSensor>()
        .Field("CWS_DebugLog", &CharacterWaterSensor::CWS_DebugLog)
        .Field("WaterEffect", &CharacterWaterSensor::WaterEffect)
        .Field("DepthForDrowning", &CharacterWaterSensor::DepthForDrowning)
        .Field("DrowningDamageMult", &CharacterWaterSensor::DrowningDamageMult);
}
