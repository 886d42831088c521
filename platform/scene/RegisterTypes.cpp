// The engine's component bases, so that scene files can set their switches.
#include "platform/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"

namespace platform {

void RegisterPlatformSceneTypes() {
    TypeBuilder<Component>("Platform.Component");
    TypeBuilder<Behaviour>("Platform.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::set_enabled, MemberFlags::SerializeField);
    TypeBuilder<GameBehaviour>("Platform.GameBehaviour").Base<Behaviour>();
}

}  // namespace platform
