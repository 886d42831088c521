#include "app/RegisterTypes.h"

#include "app/StreetWalker.h"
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
        RegisterMissionsTypes();
        RegisterEconomyTypes();
        RegisterFrontendTypes();
        // The app's own stand-ins.
        platform::TypeBuilder<StreetWalker>("StreetWalker")
            .Base<platform::GameBehaviour>()
            .Field("from", &StreetWalker::from)
            .Field("to", &StreetWalker::to)
            .Field("speed", &StreetWalker::speed);
        return true;
    }();
    (void)done;
}
