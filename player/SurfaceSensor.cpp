/*
 * Adds a downward ray to the water sensor and sorts its hits, at most MaxHits, into water and
 * ground by layer. The inherited FixedUpdate drives the check, and the inherited trigger count
 * decides InWater.
 */
#include "player/SurfaceSensor.h"

#include <span>

#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

void SurfaceSensor::Awake() {
    WaterSensor::Awake();
    groundHeight = defaultSurfaceHeight;
}

void SurfaceSensor::CheckSurface() {
    currSurfaceStatePack.InWater = waterTriggersCount > 0;
    const platform::Vector3 origin = transform()->position() + TransformPositionOffset;
    // Water volumes are triggers, so the ray must see triggers whatever the global switch says.
    hitCount = platform::Physics::RaycastNonAlloc(origin, platform::Vector3::down(), std::span(hits), CheckingRayLenght,
                                                  SurfaceLayerMask, platform::QueryTriggerInteraction::Collide);
    currSurfaceStatePack.AboveGround = false;
    currSurfaceStatePack.AboveWater = false;
    bool firstWater = true, firstGround = true;
    for (int i = 0; i < hitCount; ++i) {
        const platform::RaycastHit& hit = hits[static_cast<size_t>(i)];
        if (!hit.collider()) continue;
        const float y = hit.point().y;
        if (hit.collider()->gameObject()->layer() == WaterLayerNumber) {
            // In water, waterHeight belongs to the trigger callbacks of WaterSensor, so the ray
            // must not overwrite it.
            if (!currSurfaceStatePack.InWater) {
                waterHeight = firstWater || y > waterHeight ? y : waterHeight;
                firstWater = false;
            }
            currSurfaceStatePack.AboveWater = true;
        } else {
            // Hits are not assumed to be sorted: the first replaces the previous check's height
            // and later ones only raise it, so 2 and 5 give 5 in either order. With no ground hit
            // the old height stays.
            groundHeight = firstGround || y > groundHeight ? y : groundHeight;
            firstGround = false;
            currSurfaceStatePack.AboveGround = true;
        }
    }
    if (currSurfaceStatePack.InWater) currSurfaceStatePack.AboveWater = false;
}
