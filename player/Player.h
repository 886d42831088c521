#pragma once
// The player's body: a humanoid with the player step on top (to come).
#include "player/Human.h"

class Player : public Human {};
