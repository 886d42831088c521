#pragma once
// Hides its models while the player sits in a vehicle and shows them again afterwards.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

class HideMe : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<platform::GameObject>> Models;
    bool isHiden = false;

    void Update() override;
};
