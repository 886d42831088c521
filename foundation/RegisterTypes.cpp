#include "app/RegisterTypes.h"
#include "foundation/AmbientSoundPoint.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/BaseSoundController.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "foundation/GameManager.h"
#include "foundation/MainThreadExecuter.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "foundation/SystemSettingsList.h"
#include "platform/core/Serializer.h"

void RegisterFoundationTypes() {
    platform::TypeBuilder<Game::Managers::GameManager>("Game.Managers.GameManager");
    platform::TypeBuilder<MainThreadExecuter>("MainThreadExecuter");
    platform::TypeBuilder<ObjectRespawner>("ObjectRespawner");
    platform::TypeBuilder<ControlableObjectRespawner>("ControlableObjectRespawner").Base<ObjectRespawner>();
    platform::TypeBuilder<PoolManager>("PoolManager");
    platform::TypeBuilder<SectorManager>("SectorManager");
    platform::TypeBuilder<StashManager>("StashManager");
    platform::TypeBuilder<StashHelper>("StashHelper").Op("UpdateObjects", &StashHelper::UpdateObjects);
    platform::TypeOf<SystemSettingsList>();
    platform::TypeOf<Game::GlobalComponent::TypeOfSound>();
    platform::TypeBuilder<BaseSoundController>("BaseSoundController")
        .Field("VolumeEffect", &BaseSoundController::VolumeEffect)
        .Field("IsInGameSound", &BaseSoundController::IsInGameSound)
        .Field("IsMusicPlayer", &BaseSoundController::IsMusicPlayer);
    platform::TypeBuilder<PointSoundManager>("PointSoundManager");
    platform::TypeBuilder<PlaySoundOnAnimation>("PlaySoundOnAnimation").Base<platform::StateMachineBehaviour>();
    platform::TypeBuilder<AmbientSoundPoint>("AmbientSoundPoint");
    platform::TypeBuilder<ActivateOnTriggerStayHack>("ActivateOnTriggerStayHack");
    platform::TypeBuilder<RadioManager>("RadioManager");
    platform::TypeBuilder<BackgroundMusic>("BackgroundMusic");
}
