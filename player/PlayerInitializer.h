#pragma once
// Initialises a player body's parts in their fixed order: motor, weapon controller, the player
// itself, then the water sensor.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/SurfaceSensor.h"
#include "weapons/WeaponController.h"

class PlayerInitializer : public platform::GameBehaviour {
public:
    platform::Ref<Game::Character::CharacterController::AnimationController> PlayerAm;
    platform::Ref<WeaponController> PlayerWc;
    platform::Ref<Player> PlayerStatus;
    platform::Ref<SurfaceSensor> WaterSensor;

    void Initialaize();
};
