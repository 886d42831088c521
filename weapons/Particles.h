#pragma once
// Small particle helpers of the effect templates.
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Particles {

// Hides its object `Delay` seconds after each enabling.
class DelayedDisableObject : public platform::GameBehaviour {
public:
    float Delay = 0.0f;
    float delayTimer = 0.0f;
    void OnEnable() override { delayTimer = Delay; }
    void Update() override;
};

// Plays its own particle system while enabled.
class EmitOnEnable : public platform::GameBehaviour {
public:
    platform::Ref<platform::ParticleSystem> emitter;
    void Awake() override { emitter = GetComponent<platform::ParticleSystem>(); }
    void OnEnable() override;
    void OnDisable() override;
};

// Plays its own system for about `DelayBeforeFade` + `StartedFadeProgress` seconds after each enabling.
class FadeOutParticles : public platform::GameBehaviour {
public:
    float DelayBeforeFade = 0.0f;
    float StartedFadeProgress = 1.0f;
    platform::Ref<platform::ParticleSystem> emitter;
    float minEmission = 0.0f, maxEmission = 0.0f;
    float delayTimer = 0.0f;
    float fadeOutProgress = 0.0f;
    void Awake() override { emitter = GetComponent<platform::ParticleSystem>(); }
    void OnEnable() override;
    void Update() override;
};

}  // namespace Game::Particles
