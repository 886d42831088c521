#pragma once
// The humanoid hit entity. So far only what the entity registry reads: whether the body is
// steered from elsewhere. The body itself (ragdolls, swimming, knock-downs) comes with its own work.
#include "player/AttackState.h"
#include "player/HitEntity.h"

class Human : public HitEntity {
public:
    // Steered remotely: never the local player.
    bool Remote = false;
    AttackState attackState;
};
