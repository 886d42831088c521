#pragma once
// A trigger volume inside a building: the player who gets in (through a wall, a bad landing) is put
// back outside on the nearest open ground found by random probes around him.
#include "platform/scene/GameBehaviour.h"

namespace platform {
class Collider;
}

class DontGoTrowBuilding : public platform::GameBehaviour {
public:
    static constexpr int Tries = 131;
    // The layer of walkable outdoor ground.
    static constexpr int GroundLayer = 8;

    void OnTriggerEnter(platform::Collider* other) override;
};
