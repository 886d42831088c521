#pragma once
// The player's body: a humanoid with the player step on top (to come).
#include <cstdint>

#include "player/Human.h"
#include "player/Stats.h"

class Player : public Human {
public:
    enum class MoveState : int32_t { Default = 0, Aim = 1, Crouch = 2, Sprint = 3, Fly = 4, FlySprint = 5, FlyAim = 6 };

    Game::Character::Stats::StatsManager stats;
    // The base move state: Default on foot, Fly in flight; the motor's flight follows it.
    MoveState defMoveState = MoveState::Default;
    // Walking itself to a chosen vehicle.
    bool MoveToCar = false;

    bool IsFlying() const { return defMoveState == MoveState::Fly; }
    // Fire held in a state that can shoot; the powers' beams go out while it is set.
    bool isShooting = false;

    // Recomputes the values derived from the stats; the rest of the body's values come with it.
    virtual void UpdateStats(bool resetCurrent) { stats.UpdateStats(resetCurrent); }
};
