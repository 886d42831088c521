#pragma once
// A water sensor that also looks straight down: the ground and the water surface below its holder.
#include <array>

#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "player/WaterSensor.h"

class SurfaceSensor : public WaterSensor {
public:
    static constexpr int MaxHits = 10;

    bool PSS_DebugLog = false;
    // Layers that count as surface (ground and water); designer data.
    int SurfaceLayerMask = ~0;
    platform::Vector3 TransformPositionOffset;
    float CheckingRayLenght = 3.0f;

    float CurrGroundSurfaceHeight() const { return groundHeight; }
    SurfaceStatePack CurrSurfaceStatePack() const { return currSurfaceStatePack; }
    bool AboveGround() const { return currSurfaceStatePack.AboveGround; }
    void set_AboveGround(bool v) { currSurfaceStatePack.AboveGround = v; }

    void Awake() override;
    void CheckSurface() override;

protected:
    int hitCount = 0;
    std::array<platform::RaycastHit, MaxHits> hits{};
    float groundHeight = defaultSurfaceHeight;
};
