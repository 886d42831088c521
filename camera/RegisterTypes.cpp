#include "app/RegisterTypes.h"
#include "camera/Configs.h"
#include "platform/core/Collections.h"
#include "platform/core/Serializer.h"

void RegisterCameraTypes() {
    // Parameter files hold typed maps and arrays of any value.
    platform::TypeOf<platform::Dictionary<std::string, platform::Box>>();
    platform::TypeOf<platform::Dictionary<std::string, float>>();
    platform::TypeOf<std::vector<platform::Box>>();
    platform::TypeBuilder<Config>("Config");
    platform::TypeBuilder<ThirdPersonConfig>("ThirdPersonConfig").Base<Config>();
    platform::TypeBuilder<ThirdPersonConfigBIG>("ThirdPersonConfigBIG").Base<Config>();
    platform::TypeBuilder<FlyConfig>("FlyConfig").Base<Config>();
    platform::TypeBuilder<CarConfig>("CarConfig").Base<Config>();
    platform::TypeBuilder<CollisionConfig>("CollisionConfig").Base<Config>();
    platform::TypeBuilder<DeadConfig>("DeadConfig").Base<Config>();
    platform::TypeBuilder<DebugConfig>("DebugConfig").Base<Config>();
    platform::TypeBuilder<EmptyConfig>("EmptyConfig").Base<Config>();
    platform::TypeBuilder<FPSConfig>("FPSConfig").Base<Config>();
    platform::TypeBuilder<LookAtConfig>("LookAtConfig").Base<Config>();
    platform::TypeBuilder<OrbitConfig>("OrbitConfig").Base<Config>();
    platform::TypeBuilder<RPGConfig>("RPGConfig").Base<Config>();
    platform::TypeBuilder<RTSConfig>("RTSConfig").Base<Config>();
}
