#pragma once
// A robot parked in its car form: the player who gets in becomes the robot, sitting in this car as
// its car form, and from then on transforms with the action key. The robot is its body's character
// changer (given with the car), so it lasts the changer's time and then the hero is back.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class ParkedTransformer : public platform::GameBehaviour {
public:
    // The player body of the robot.
    platform::Ref<platform::GameObject> PlayerPrefab;
    // Seconds the player sits in the car before the robot takes his place.
    float TakeOverDelay = 0.5f;

    static void Describe();

protected:
    void OnEnable() override {
        seatedFor = 0.0f;
        refused = false;
    }
    void Update() override;

private:
    float seatedFor = 0.0f;
    // The changer had no time for this ride: the hero drives the car as it is.
    bool refused = false;
};

}  // namespace Game::Vehicle
