#pragma once
// The robot's car form, entered and left by the transformer without animation: it keeps the health
// copied from the robot and hurts a player driver who sinks too deep.
#include "vehicles/DrivableCar.h"

namespace Game::Vehicle {

class DrivableCarForTransformer : public DrivableCar {
public:
    static constexpr float DamagePerDrow = 10.0f;
    static constexpr float waterDepthLimit = -14.0f;

    bool HasEnterAnimation() override { return false; }
    bool HasExitAnimation() override { return false; }
    bool IsControlsPlayerAnimations() override { return true; }
    bool IsAbleToEnter() override { return true; }
    void Init() override;
    void BodyStep() override;
};

}  // namespace Game::Vehicle
