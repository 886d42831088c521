#include "app/RegisterTypes.h"
#include "foundation/AmbientSoundPoint.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/BaseSoundController.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "platform/anim/AnimatorController.h"  // describes StateMachineBehaviour, the base named below
#include "platform/audio/AudioAssets.h"
#include "foundation/GameManager.h"
#include "foundation/MainThreadExecuter.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "foundation/SystemSettingsList.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"

platform::TypeInfo& DescribeType(platform::TypeTag<RespawnedObjectType>) {
    return platform::TypeBuilder<RespawnedObjectType>("RespawnedObjectType")
        .Value("None", RespawnedObjectType::None)
        .Value("Entity", RespawnedObjectType::Entity)
        .Value("Pickup", RespawnedObjectType::Pickup)
        .Value("CollectionItem", RespawnedObjectType::CollectionItem)
        .Info();
}

void RegisterFoundationTypes() {
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    // Designer-set members, so that scene and template files can set them.
    TypeBuilder<Game::Managers::GameManager>("Game.Managers.GameManager")
        .Base<GameBehaviour>()
        .Field("IsTransformersGame", &Game::Managers::GameManager::IsTransformersGame);
    TypeBuilder<MainThreadExecuter>("MainThreadExecuter").Base<GameBehaviour>().Field("RunsPerFrame", &MainThreadExecuter::RunsPerFrame);
    TypeBuilder<ObjectRespawner>("ObjectRespawner")
        .Base<GameBehaviour>()
        .Field("ObjectPrefab", &ObjectRespawner::ObjectPrefab)
        .Field("ObjectType", &ObjectRespawner::ObjectType)
        .Field("RespawnTime", &ObjectRespawner::RespawnTime)
        .Field("SpawnGuardNpc", &ObjectRespawner::SpawnGuardNpc)
        .Field("SpawnManiacNpc", &ObjectRespawner::SpawnManiacNpc)
        .Field("isTaken", &ObjectRespawner::isTaken)
        .Field("DebugVal", &ObjectRespawner::DebugVal);
    TypeBuilder<ControlableObjectRespawner>("ControlableObjectRespawner").Base<ObjectRespawner>();
    TypeBuilder<PoolManager>("PoolManager").Base<GameBehaviour>().Field("IsDebug", &PoolManager::IsDebug);
    TypeBuilder<SectorManager>("SectorManager")
        .Base<GameBehaviour>()
        .Field("SectorUpdateTime", &SectorManager::SectorUpdateTime)
        .Field("SectorUpdateTimeSpeedFactor", &SectorManager::SectorUpdateTimeSpeedFactor)
        .Field("SectorSize", &SectorManager::SectorSize)
        .Field("SectorLineCount", &SectorManager::SectorLineCount)
        .Field("IsDebug", &SectorManager::IsDebug);
    TypeBuilder<StashManager>("StashManager")
        .Base<GameBehaviour>()
        .Field("RootCity", &StashManager::RootCity)
        .Field("ObjectsToManage", &StashManager::ObjectsToManage);
    TypeBuilder<StashHelper>("StashHelper").Base<GameBehaviour>().Op("UpdateObjects", &StashHelper::UpdateObjects);
    platform::TypeOf<SystemSettingsList>();
    platform::TypeOf<Game::GlobalComponent::TypeOfSound>();
    platform::TypeBuilder<BaseSoundController>("BaseSoundController")
        .Field("VolumeEffect", &BaseSoundController::VolumeEffect)
        .Field("IsInGameSound", &BaseSoundController::IsInGameSound)
        .Field("IsMusicPlayer", &BaseSoundController::IsMusicPlayer);
    platform::TypeBuilder<PointSoundManager>("PointSoundManager");
    platform::TypeBuilder<PlaySoundOnAnimation>("PlaySoundOnAnimation")
        .Base<platform::StateMachineBehaviour>()
        .Field("sound", &PlaySoundOnAnimation::sound);
    platform::TypeBuilder<AmbientSoundPoint>("AmbientSoundPoint");
    platform::TypeBuilder<ActivateOnTriggerStayHack>("ActivateOnTriggerStayHack");
    platform::TypeBuilder<RadioManager>("RadioManager");
    platform::TypeBuilder<BackgroundMusic>("BackgroundMusic");
}
