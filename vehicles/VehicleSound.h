#pragma once
// A vehicle's sound set: the gear-shift click and one engine clip per gear.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/GameBehaviour.h"

namespace Game::Vehicle {

class VehicleSound : public platform::GameBehaviour {
public:
    std::shared_ptr<platform::AudioClip> GearShiftSound;
    std::vector<std::shared_ptr<platform::AudioClip>> EngineSounds;
};

}  // namespace Game::Vehicle
