#pragma once
// The player's body: a humanoid with the player step on top (to come).
#include "player/Human.h"
#include "player/Stats.h"

class Player : public Human {
public:
    Game::Character::Stats::StatsManager stats;

    // Recomputes the values derived from the stats; the rest of the body's values come with it.
    virtual void UpdateStats(bool resetCurrent) { stats.UpdateStats(resetCurrent); }
};
