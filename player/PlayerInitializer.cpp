#include "player/PlayerInitializer.h"

#include "platform/scene/GameObject.h"
#include "player/AnimationController.h"
#include "player/CharacterWaterSensor.h"
#include "player/Player.h"
#include "player/SurfaceSensor.h"
#include "weapons/WeaponController.h"

void PlayerInitializer::Initialaize() {
    if (!PlayerAm) PlayerAm = GetComponent<Game::Character::CharacterController::AnimationController>();
    if (!PlayerWc) PlayerWc = GetComponent<WeaponController>();
    if (!PlayerStatus) PlayerStatus = GetComponent<Player>();
    if (!WaterSensor) WaterSensor = GetComponentInChildren<SurfaceSensor>();
    // The motor first (the player reads its animator and sensor), then the weapons (the player's
    // stats reach the current weapon), the player before the sensor.
    if (PlayerAm) PlayerAm->Initialization();
    if (PlayerWc) PlayerWc->Initialization();
    if (PlayerStatus) PlayerStatus->Initialization(true);
    if (WaterSensor) WaterSensor->Init();
    // The body drowns once the water closes over its head, like everyone else's.
    if (PlayerStatus)
        if (auto* drowning = GetComponentInChildren<CharacterWaterSensor>()) drowning->Init(PlayerStatus.get());
}
