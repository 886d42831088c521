#pragma once
// Counts the water volumes its holder is inside. The holder carries a trigger (or solid) collider;
// water volumes are triggers on the "Water" layer.
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

struct SurfaceStatePack {
    bool AboveGround = false;
    bool AboveWater = false;
    bool InWater = false;

    SurfaceStatePack() = default;
    SurfaceStatePack(bool aboveGround, bool aboveWater, bool inWater) { SetTypePack(aboveGround, aboveWater, inWater); }
    void SetTypePack(bool aboveGround, bool aboveWater, bool inWater) {
        AboveGround = aboveGround;
        AboveWater = aboveWater;
        InWater = inWater;
    }
};

class WaterSensor : public platform::GameBehaviour {
public:
    static constexpr float defaultSurfaceHeight = -1000.0f;
    // -1 until the first sensor wakes.
    static int WaterLayerNumber;

    bool DebugLog = false;
    platform::Ref<platform::Collider> sensorCollider;

    bool AboveWater() const { return currSurfaceStatePack.AboveWater; }
    bool InWater() const { return currSurfaceStatePack.InWater; }
    float CurrWaterSurfaceHeight() const { return waterHeight; }
    int WaterTriggersCount() const { return waterTriggersCount; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

    virtual void Init();
    // For a pooled holder taken again: no volumes, no flags, no surface.
    virtual void Reset();
    virtual void CheckSurface();
    void CheckWaterTriggers() {}

protected:
    // The height a water volume stands for: the top of its box (its object sits at the volume's centre).
    static float SurfaceOf(platform::Collider* water);

    float waterHeight = defaultSurfaceHeight;
    SurfaceStatePack currSurfaceStatePack;
    int waterTriggersCount = 0;
    platform::Ref<platform::Collider> lastEnteredTrigger;
    bool gameIsStarted = false;
};
