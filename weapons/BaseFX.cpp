/*
 * Runs a stop timer for effect visuals and lets each kind decide what starting and stopping shows.
 * StartEffect sets the stop time, FixedUpdate polls it, and on expiry the virtual StopEffect runs,
 * so a kind's own switch-off happens as well. The particle and object kinds route both through
 * ActivateFX and DeactivateFX, which their subclasses extend. The area kind instead rescales its
 * particle systems at each fixed step while it is active.
 */
#include "weapons/BaseFX.h"

#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using platform::Time;

void BaseFX::StartTimer() {
    effectIsActive = true;
    float t = timeToStop == 0.0f ? Time::time() : timeToStop;
    if (!StackableDuration) t = Time::time();
    timeToStop = t + EffectDuration;
}

bool BaseFX::AutoStop() {
    // A zero duration or a zero stop time means there is nothing to wait for, so the effect runs
    // until it is stopped by hand.
    if (!effectIsActive || EffectDuration == 0.0f || timeToStop == 0.0f || Time::time() < timeToStop) return false;
    StopEffect();
    return true;
}

void BaseFX::FixedUpdate() { AutoStop(); }

void BaseFX::StartEffect() { StartTimer(); }

void BaseFX::StopEffect() {
    effectIsActive = false;
    timeToStop = 0.0f;
}

void BaseParticlesVFX::StartEffect() {
    StartTimer();
    ActivateFX();
}

void BaseParticlesVFX::StopEffect() {
    BaseFX::StopEffect();
    DeactivateFX();
}

void BaseParticlesVFX::ActivateFX() {
    for (const auto& p : ParticleEffects)
        if (p) p->Play();
}

void BaseParticlesVFX::DeactivateFX() {
    for (const auto& p : ParticleEffects)
        if (p) p->Stop();
}

void BaseComboVFX::ActivateFX() {
    BaseParticlesVFX::ActivateFX();
    for (const auto& p : OneshotParticles)
        if (p) p->Emit(1);
}

void TrailedComboVFX::ActivateFX() {
    BaseComboVFX::ActivateFX();
    for (const auto& t : Trails)
        if (t) t->gameObject()->SetActive(true);
}

// The one-shot systems get no Stop here, since the combo kind adds no switch-off of its own.
void TrailedComboVFX::DeactivateFX() {
    BaseParticlesVFX::DeactivateFX();
    for (const auto& t : Trails)
        if (t) t->gameObject()->SetActive(false);
}

void BaseGameObjectsVFX::StartEffect() {
    ActivateFX();
    StartTimer();
}

void BaseGameObjectsVFX::StopEffect() {
    DeactivateFX();
    BaseFX::StopEffect();
}

void BaseGameObjectsVFX::ActivateFX() {
    for (const auto& o : GameObjects)
        if (o) o->SetActive(true);
}

void BaseGameObjectsVFX::DeactivateFX() {
    for (const auto& o : GameObjects)
        if (o) o->SetActive(false);
}

void AreaVFX::Start() {
    float r = SampleCollider ? SampleCollider->radius() : (StartFromMin ? MinRadius : MaxRadius);
    defaultRadius = currRadius = r;
    // Emptied first so that a repeated Start does not list a system twice.
    particleSystems.clear();
    particleSystems.reserve(10);
    for (const auto& o : GameObjects)
        if (o)
            if (auto* p = o->GetComponent<platform::ParticleSystem>()) particleSystems.emplace_back(p);
    if (DebugLog_AreaVFX && Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("AreaVFX " + gameObject()->name() + " started");
    // Must follow the gathering above, because only gathered systems are scaled.
    SetAreaRadius(r);
    // Active without a stop time: the radius updates run at once, and the automatic stop waits for
    // a StartEffect.
    effectIsActive = true;
}

void AreaVFX::SetAreaRadius(float radius) {
    currRadius = radius;
    // A zero multiplier keeps that axis at its unit scale.
    auto axis = [radius](float m) { return m == 0.0f ? 1.0f : m * radius; };
    // At radius 4, multipliers of 0.5, 0 and 1 give a scale of 2, 1 and 4.
    const platform::Vector3 scale(axis(ScaleMultiplier.x), axis(ScaleMultiplier.y), axis(ScaleMultiplier.z));
    for (const auto& p : particleSystems)
        if (p) p->transform()->set_localScale(scale);
}

void AreaVFX::FixedUpdate() {
    if (!effectIsActive || AutoStop()) return;
    // A sample collider's radius wins over growth. Growth tests the range before stepping, so with
    // a maximum of 3 and a step of 0.04, 2.99 becomes 3.03 and then stays there.
    float r = currRadius;
    if (SampleCollider) r = SampleCollider->radius();
    else if (GrowPerSecond != 0.0f && MinRadius <= currRadius && currRadius <= MaxRadius) r = currRadius + GrowPerSecond * Time::deltaTime();
    else return;
    SetAreaRadius(r);
}

void AreaVFX::ActivateFX() { SetAreaRadius(defaultRadius); }

void AreaVFX::DeactivateFX() {
    for (const auto& p : particleSystems)
        if (p) p->Stop();
}

void AreaVFX::ClearParticles() {
    // Stopping comes first because it walks the list that the next line empties.
    DeactivateFX();
    particleSystems.clear();
}
