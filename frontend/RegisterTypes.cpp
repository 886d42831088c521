#include "app/RegisterTypes.h"
#include "frontend/InGameLogManager.h"
#include "frontend/MenuPanelManager.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"

void RegisterFrontendTypes() {
    platform::TypeBuilder<MenuPanelManager>("MenuPanelManager")
        .Base<platform::GameBehaviour>()
        .Field("FirstOpen", &MenuPanelManager::FirstOpen);
    platform::TypeBuilder<InGameLogManager>("InGameLogManager")
        .Base<platform::GameBehaviour>()
        .Field("TextSample", &InGameLogManager::TextSample)
        .Field("InGameLogPanel", &InGameLogManager::InGameLogPanel)
        .Field("StartTextPosition", &InGameLogManager::StartTextPosition)
        .Field("MaxMessageCount", &InGameLogManager::MaxMessageCount)
        .Field("StartedShowTime", &InGameLogManager::StartedShowTime)
        .Field("MessageLifeTime", &InGameLogManager::MessageLifeTime);
}
