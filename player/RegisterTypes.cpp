#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "player/PlayerInfoManager.h"

void RegisterPlayerTypes() {
    platform::TypeBuilder<PlayerInfoManager>("PlayerInfoManager").Base<platform::GameBehaviour>();
}
