#pragma once
// The wheel model follows its wheel collider's pose; an airborne wheel grows by up to half its
// radius (so landings catch the ground) and shrinks back once it touches down.
#include <memory>

#include "foundation/SlowUpdateProc.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class SimpleWheelController : public platform::GameBehaviour {
public:
    platform::Ref<platform::WheelCollider> Wheel;
    platform::Ref<platform::Transform> WheelModel;
    platform::Ref<platform::Transform> WheelPoint;
    bool IsBikeWheel = false;
    float maxWheelRadius = 0.0f;
    float startWheelRadius = 0.0f;

    SimpleWheelController();
    SimpleWheelController(const SimpleWheelController& other);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void ResetWheelCollider();
    // The radius update, every 0.1 s.
    void UpdateRadius();

private:
    std::unique_ptr<SlowUpdateProc> slowUpdate;
};

}  // namespace Game::Vehicle
