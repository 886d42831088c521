#pragma once
// Timers that remove their object a while after its scene starts (left-overs of effects and props).
#include <cstdint>

#include "platform/scene/GameBehaviour.h"

class DestroyMe : public platform::GameBehaviour {
public:
    int32_t DestroyTime = 0;
    void Start() override;
};

class DestroyObject : public platform::GameBehaviour {
public:
    float time = 3.0f;
    void Start() override;
};
