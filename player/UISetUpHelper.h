#pragma once
// On the in-game interface root: the upgrade panels a new player body's upgrade screen is bound to.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "player/UpgradeManager.h"

class UISetUpHelper : public platform::GameBehaviour {
public:
    std::vector<UpgradePanel> Panels;
};
