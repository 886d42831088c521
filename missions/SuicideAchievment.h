#pragma once
#include <cstdint>

// The achievement for the ways the player can die; its cause enumeration is what the mission hub
// hears at the end of every death screen.
class SuicideAchievment {
public:
    enum class DethType : int32_t { None = 0, Drowing = 1, Falling = 2, Explosion = 3, CarAccident = 4, Shooting = 5 };
};
