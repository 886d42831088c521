#pragma once
// A trigger volume round a two-wheeler's rider: anything solid it touches throws the rider off
// (the player himself and other sensors aside).
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class VehicleController;

class BikeTrigger : public platform::GameBehaviour {
public:
    platform::Ref<VehicleController> controller;

    static int collisionSensorLayerNumber();
    // Takes the controller of the vehicle above it.
    void Init();
    void OnTriggerEnter(platform::Collider* other) override;

private:
    static int sensorLayer_;
};

}  // namespace Game::Vehicle
