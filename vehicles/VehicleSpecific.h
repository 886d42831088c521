#pragma once
// The pooled per-model attachment of a vehicle: seat data, dimensions and whether the model has a
// radio. The rider skeletons and the kinds (car, motorcycle, helicopter) come with the vehicles.
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"

namespace Game::Vehicle {

class VehicleSpecific : public platform::GameBehaviour {
public:
    platform::Vector3 DriverStatusPosition;
    platform::Vector3 DriverStatusRotation;
    platform::Vector3 PlayerDriverStatusPosition;
    platform::Vector3 PlayerDriverStatusRotation;
    bool ShowDriverStatusesPoint = false;
    float MaxLength = 3.0f;
    float MaxHeight = 2.0f;
    float MaxWidth = 2.5f;
    // The radio plays while the player sits inside.
    bool HasRadio = true;
    float forceGetOutAnimationLength = 3.0f;
    int PullForce = 300000;
    int EngineTorque = 10000;
    int RotateForce = 10000;
    float BrakeTorque = 50.0f;
    int SteerMaxAngle = 60;
    platform::Vector3 ArrowPosOffset;
};

}  // namespace Game::Vehicle
