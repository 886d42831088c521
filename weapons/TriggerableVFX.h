#pragma once
// Particle systems switched by an outside event rather than a timer; the flight kind follows the
// default hero's super flight.
#include <vector>

#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/AnimationController.h"
#include "player/Player.h"

class TriggerableVFX : public platform::GameBehaviour {
public:
    bool ShowDebug = false;
    std::vector<platform::Ref<platform::ParticleSystem>> ParticleSystems;

    void Start() override;
    void OnDestroy() override;
    virtual void SetTriggerEvent() {}
    virtual void UnsetTriggerEvent() {}
    void StartVFX();
    void StopVFX();
};

class VFXTriggerableOnFly : public TriggerableVFX {
public:
    void Start() override;
    void SetTriggerEvent() override;
    void UnsetTriggerEvent() override;

private:
    platform::Ref<Game::Character::CharacterController::AnimationController> motor;
    platform::Ref<::Player> player;
};
