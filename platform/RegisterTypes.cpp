#include "platform/RegisterTypes.h"

namespace platform {

void RegisterPlatformTypes() {
    static const bool done = [] {
        RegisterPlatformCoreTypes();
        return true;
    }();
    (void)done;
}

}  // namespace platform
