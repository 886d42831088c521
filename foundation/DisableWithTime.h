#pragma once
// An object that hides itself a while after each enabling, going back under its owner first when
// it carries a `BackToParent` (a thrown or dropped part returns to its holder).
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class BackToParent : public platform::GameBehaviour {
public:
    platform::Ref<platform::Transform> parentTran;
    // Under `parentTran` at local position zero.
    void SetParent();
};

class DisableWithTime : public platform::GameBehaviour {
public:
    float time = 0.0f;
    void OnEnable() override;
    void Delay();
};
