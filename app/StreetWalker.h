#pragma once
// Until the player joins the scene, the camera follows this stand-in walking between two points of
// a street and back, turning to face the way it goes.
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"

class StreetWalker : public platform::GameBehaviour {
public:
    platform::Vector3 from{-10.0f, 1.0f, -380.0f}, to{-10.0f, 1.0f, 380.0f};
    float speed = 6.0f;
    void Update() override;

private:
    bool forward_ = true;
};
