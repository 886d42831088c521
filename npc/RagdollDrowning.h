/*
 * Holds the water height, the hips body and the flag that `FixedUpdate` needs set before it acts.
 */
#pragma once
// Keeps a drowned ragdoll afloat at the water's height.
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class RagdollDrowning : public platform::GameBehaviour {
public:
    static constexpr float FloatingForce = 1100.0f;
    static constexpr float ClampVelocity = 0.5f;

    void Init(platform::Transform* hipsTransform, float height);
    void FixedUpdate() override;
    // A disabled component must get `Init` again before it floats anything.
    void OnDisable() override { isInit = false; }

    float WaterHeight() const { return waterHight; }
    bool IsInit() const { return isInit; }

private:
    float waterHight = 0.0f;
    platform::Ref<platform::Rigidbody> hips;
    bool isInit = false;
};
