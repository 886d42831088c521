#include "vehicles/VehicleStatus.h"

#include "camera/Configs.h"
#include "camera/CameraCollision.h"
#include "platform/scene/GameObject.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

HitEntity* VehicleStatus::GetVehicleDriver() const {
    return rootDrivableVehicle ? rootDrivableVehicle->CurrentDriver.get() : nullptr;
}

void VehicleStatus::Initialization(bool setUpHealth) {
    HitEntity::Initialization(setUpHealth);
    if (setUpHealth) Health.Current = Health.Max;
    Dead = false;
    if (!MainCollider) MainCollider = GetComponent<platform::Collider>();
    if (!rootDrivableVehicle) rootDrivableVehicle = GetComponentInParent<DrivableVehicle>();
}

void VehicleStatus::SetCameraIgnoreCollision() {
    ignoreMarkers_.emplace_back(gameObject()->AddComponent<IgnoreCollision>());
    for (const auto& extra : AdditionalColliders)
        if (extra) ignoreMarkers_.emplace_back(extra->AddComponent<IgnoreCollision>());
    if (DrivableVehicle* body = rootDrivableVehicle.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) {
            platform::Ref<VehicleStatus> self(this);
            pool->AddBeforeReturnEvent(body->gameObject(), PoolEventProcessor::PoolEvent::WithTarget(this, &ignoreMarkers_, [self](platform::GameObject*) {
                if (VehicleStatus* s = self.get()) s->RemoveCameraIgnoreCollision();
            }));
        }
}

void VehicleStatus::RemoveCameraIgnoreCollision() {
    for (auto& marker : ignoreMarkers_)
        if (IgnoreCollision* m = marker.get()) platform::Object::Destroy(m);
    ignoreMarkers_.clear();
}

}  // namespace Game::Vehicle
