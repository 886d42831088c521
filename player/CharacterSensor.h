#pragma once
// The player's proximity sensor: a trigger volume on the body that reports the vehicles around it
// to the interactions manager, which picks the one to offer.
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"

class CharacterSensor : public platform::GameBehaviour {
public:
    void OnTriggerStay(platform::Collider* other) override;
};

// Marks the player character's collider that mission vehicle points react to (the seat's, at the wheel).
class CharacterSource : public platform::GameBehaviour {};
