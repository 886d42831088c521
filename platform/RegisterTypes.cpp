/*
 * Registers the named types of each engine folder in one call; the static initialiser runs once,
 * so later calls register nothing again.
 */
#include "platform/RegisterTypes.h"

namespace platform {

void RegisterPlatformTypes() {
    static const bool done = [] {
        RegisterPlatformCoreTypes();
        RegisterPlatformSceneTypes();
        RegisterPlatformRenderTypes();
        RegisterPlatformPhysicsTypes();
        RegisterPlatformAnimTypes();
        RegisterPlatformAudioTypes();
        RegisterPlatformUiTypes();
        RegisterPlatformNavTypes();
        return true;
    }();
    (void)done;
}

}  // namespace platform
