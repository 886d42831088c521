/*
 * Times small effects by frame time: one helper switches its object off after a delay, one ties
 * playback to enabling, and one stops its system after two countdowns.
 */
#include "weapons/Particles.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace Game::Particles {

using platform::Time;

void DelayedDisableObject::Update() {
    if (delayTimer > 0.0f) delayTimer -= Time::deltaTime();
    if (delayTimer <= 0.0f) gameObject()->SetActive(false);
}

void EmitOnEnable::OnEnable() {
    if (emitter) emitter->Play();
}

void EmitOnEnable::OnDisable() {
    if (emitter) emitter->Stop();
}

void FadeOutParticles::OnEnable() {
    delayTimer = DelayBeforeFade;
    fadeOutProgress = StartedFadeProgress;
    if (emitter) emitter->Play();
}

void FadeOutParticles::Update() {
    platform::ParticleSystem* e = emitter.get();
    if (!e || !e->isPlaying()) return;
    // A frame feeds only one countdown, so they run in turn: 0.5 and 1.0 seconds stop the system
    // after about 1.5.
    if (delayTimer > 0.0f) delayTimer -= Time::deltaTime();
    else if (fadeOutProgress > 0.0f) fadeOutProgress -= Time::deltaTime();
    else e->Stop();
}

}  // namespace Game::Particles
