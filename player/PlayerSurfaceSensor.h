#pragma once
// The player's surface sensor: besides ground and water below, it reports the water surface to the
// underwater effect and has the player check for drowning while seated in a vehicle.
#include "foundation/UnderwaterEffect.h"
#include "platform/scene/Ref.h"
#include "player/Player.h"
#include "player/SurfaceSensor.h"

class PlayerSurfaceSensor : public SurfaceSensor {
public:
    platform::Ref<Player> player;  // set on the player's template

    void Awake() override;
    void FixedUpdate() override;
    void Init() override;

private:
    platform::Ref<Game::GlobalComponent::UnderwaterEffect> underwaterEffect;
};
