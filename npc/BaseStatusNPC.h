#pragma once
// The hit entity of an NPC: its side, how it behaves when trouble starts, and its alarm entry.
#include "player/HitEntity.h"

class BaseStatusNPC : public HitEntity {
public:
    // How the NPC reacts to a fight near it (the NPC's links carry it in the designer data).
    enum class SmartActionType { Coward = 0, Neutral = 1, Agressive = 2 };
    SmartActionType SmartActionType = SmartActionType::Neutral;

    // Someone disturbed this NPC; the NPC's controller takes it from here.
    virtual void OnStatusAlarm(HitEntity* disturber) {}
};
