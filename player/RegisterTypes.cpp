#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "player/AnimationController.h"
#include "npc/RagdollStatus.h"
#include "player/CharacterWaterSensor.h"
#include "player/Human.h"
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
    using Motor = Game::Character::CharacterController::AnimationController;
    platform::TypeBuilder<Motor>("Game.Character.CharacterController.AnimationController")
        .Base<platform::GameBehaviour>()
        .Field("jumpPower", &Motor::jumpPower)
        .Field("airSpeed", &Motor::airSpeed)
        .Field("airControl", &Motor::airControl)
        .Field("gravityMultiplier", &Motor::gravityMultiplier)
        .Field("moveToSprintMultiplier", &Motor::moveToSprintMultiplier)
        .Field("moveSpeedMultiplier", &Motor::moveSpeedMultiplier)
        .Field("animSpeedMultiplier", &Motor::animSpeedMultiplier)
        .Field("ObstaclesLayerMask", &Motor::ObstaclesLayerMask)
        .Field("SurfaceSensor", &Motor::SurfaceSensor)
        .Field("MainAnimator", &Motor::MainAnimator)
        .Field("useIKLook", &Motor::useIKLook)
        .Field("DebugLog", &Motor::DebugLog)
        .Field("SmashPrefab", &Motor::SmashPrefab)
        .Field("SmashOffset", &Motor::SmashOffset)
        .Field("sprintEffect", &Motor::sprintEffect)
        .Field("useGravityMults", &Motor::useGravityMults)
        .Field("jumpGravityMultiplier", &Motor::jumpGravityMultiplier)
        .Field("fallGravityMultiplier", &Motor::fallGravityMultiplier)
        .Field("MaxFallSpeed", &Motor::MaxFallSpeed)
        .Field("jumpToFallSpeed", &Motor::jumpToFallSpeed)
        .Field("fallToGlideSpeed", &Motor::fallToGlideSpeed)
        .Op("Smash", &Motor::Smash)
        .Op("SprintEffectFalseDelay", &Motor::SprintEffectFalseDelay);
    platform::TypeBuilder<Human>("Human")
        .Base<platform::GameBehaviour>()
        .Field("SwimOffset", &Human::SwimOffset)
        .Field("SwimLerpMult", &Human::SwimLerpMult)
        .Field("DamagePerDrow", &Human::DamagePerDrow)
        .Field("Ragdoll", &Human::Ragdoll)
        .Field("RagdollWakeUper", &Human::RagdollWakeUper)
        .Field("DestroyTime", &Human::DestroyTime)
        .Field("LayerNumber", &Human::LayerNumber)
        .Field("rootModel", &Human::rootModel)
        .Field("IsTransformer", &Human::IsTransformer)
        .Field("OnCollisionKnockingTreshold", &Human::OnCollisionKnockingTreshold);
}
