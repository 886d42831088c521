#pragma once
// The component on every armed character that owns its weapons. So far only the release of the
// current weapon; slots, attacks and damage come with the weapons.
#include "platform/scene/GameBehaviour.h"

class WeaponController : public platform::GameBehaviour {
public:
    // DeInit of the current weapon (none is held yet).
    virtual void Deinitialization() {}
};
