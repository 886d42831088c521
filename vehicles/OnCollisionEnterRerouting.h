#pragma once
// On a child collider: hands its contacts to the body's contact handler. The engine already tells
// the body about contacts of colliders that belong to its own rigid body, so those are not passed on
// a second time; only a child with a body of its own needs the forwarding.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class DrivableVehicle;

class OnCollisionEnterRerouting : public platform::GameBehaviour {
public:
    platform::Ref<DrivableVehicle> Reciever;

    void OnCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace Game::Vehicle
