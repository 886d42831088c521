#pragma once
// The gun of a tank an autopilot drives: the same turret and barrel as the player's tank gun, aimed at
// the player by itself while the police are hostile to him; it fires only when the player is close
// (under 15 m) and within 35 degrees of the gun's forward axis.
#include "vehicles/TankGunController.h"

namespace Game::Vehicle {

class Autopilot;

class AutoPilotGunController : public TankGunBase {
public:
    static constexpr float FireDistance = 15.0f;
    static constexpr float FireAngle = 35.0f;

    // Designer-set. The player's standing with the police is read from the scene's factions manager.
    platform::Ref<Autopilot> m_AutoPilot;
    bool isInit = false;

    // The autopilot's start notification (template wiring): arms the gun once per life.
    void Setup();
    // The autopilot's end notification.
    void DeInit() override;
    void FixedUpdate() override;
    // Whether the gun at `weapon`, facing `forward`, fires at `target`.
    static bool InFiringCone(const platform::Vector3& weapon, const platform::Vector3& forward, const platform::Vector3& target);
};

}  // namespace Game::Vehicle
