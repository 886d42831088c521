#pragma once
// The seated driver of a traffic or police car: a posed model in the seat and a hit target at its
// hips; the real NPC comes from the pool only when the driver leaves. Here: the exit notification
// the police siren listens to.
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"

namespace Game::Vehicle {

class DummyDriver : public platform::GameBehaviour {
public:
    using DummyEvent = platform::Event<>;

    // Told once when the driver has left.
    DummyEvent DummyExitEvent;
};

}  // namespace Game::Vehicle
