// The engine's component bases, so that scene files can set their switches.
#include "platform/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Transform.h"

namespace platform {

void RegisterPlatformSceneTypes() {
    TypeBuilder<Component>("Platform.Component");
    TypeBuilder<Behaviour>("Platform.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::set_enabled, MemberFlags::SerializeField);
    TypeBuilder<GameBehaviour>("Platform.GameBehaviour").Base<Behaviour>();
    // Position, rotation and scale are an object's own keys in scene files; the type is the base of
    // the transform kinds a file may name.
    TypeBuilder<Transform>("Platform.Transform").Base<Component>();
}

}  // namespace platform
