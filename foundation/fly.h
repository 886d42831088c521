#pragma once
// A trivial mover of the city's decorations: slides its object 0.4 units along its own backward
// axis every frame.
#include "platform/scene/GameBehaviour.h"

class fly : public platform::GameBehaviour {
public:
    void Update() override;
};
