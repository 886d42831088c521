#pragma once
// The weapon choice panel of the game screen: opened from the HUD's weapon button, it pauses the game
// while the player picks a slot.
#include "platform/scene/GameBehaviour.h"

class ChooseWeaponPanel : public platform::GameBehaviour {
public:
    // Nothing while the player sits in a vehicle or lies as a ragdoll.
    void OpenPanel();
    void ClosePanel();
};
