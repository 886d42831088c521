#pragma once
// A ragdoll that can still get up, and the component that ends or stands it up.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class RagdollWakeUper : public platform::GameBehaviour {
public:
    // Ends the ragdoll: dead or alive, with or without the body's death notice, at once or not.
    virtual void DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly) {}
};

class RagdollStatus : public HitEntity {
public:
    platform::Ref<RagdollWakeUper> wakeUper;
};
