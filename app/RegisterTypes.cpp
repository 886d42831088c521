#include "app/RegisterTypes.h"

#include "platform/RegisterTypes.h"
#include "platform/core/Serializer.h"

void RegisterGameTypes() {
    static const bool done = [] {
        platform::RegisterPlatformTypes();
        // Bases before the types derived from them, folder by folder in layer order.
        RegisterFoundationTypes();
        RegisterCameraTypes();
        RegisterPlayerTypes();
        RegisterWeaponsTypes();
        RegisterVehiclesTypes();
        RegisterNpcTypes();
        RegisterTrafficTypes();
        RegisterMissionsTypes();
        RegisterEconomyTypes();
        RegisterFrontendTypes();
        return true;
    }();
    (void)done;
}
