#include "app/RegisterTypes.h"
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
}
