#pragma once
// What a player template says about itself to the set-up: its parts, its camera and which power
// controls and transformation panels it uses.
#include <string>
#include <vector>

#include "camera/ControlsType.h"
#include "camera/Modes.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInitializer.h"
#include "weapons/WeaponController.h"

class PlayerSetuperHelper : public platform::GameBehaviour {
public:
    platform::Ref<Player> PlayerScript;
    platform::Ref<::WeaponController> WeaponController;
    platform::Ref<Game::Character::CharacterController::AnimationController> AnimationController;
    platform::Ref<PlayerInitializer> Initializer;
    Modes::Type CameraModeType = Modes::Type::ThirdPerson;
    std::string CollisionConfigName = "Default";
    bool Rope = false;
    bool SuperFly = false;
    bool SuperKick = false;
    std::vector<ControlsType> TransformationControlsPanels;

    // Empty links are filled from the body this helper sits on.
    void FillFromBody();
};
