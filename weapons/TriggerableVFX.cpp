/*
 * Plays and stops a list of particle systems when outside events say so. Start stops the systems
 * before it subscribes, and OnDestroy stops them before it unsubscribes; the base hooks are empty,
 * so a derived class decides which events count. The flight kind stores the motor and player it
 * subscribed to, so the handlers are later removed from those same two objects even if the manager
 * has since changed its defaults.
 */
#include "weapons/TriggerableVFX.h"

#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

using Game::Managers::GameManager;

void TriggerableVFX::Start() {
    StopVFX();
    SetTriggerEvent();
}

void TriggerableVFX::OnDestroy() {
    StopVFX();
    UnsetTriggerEvent();
}

void TriggerableVFX::StartVFX() {
    if (ShowDebug && GameManager::ShowDebugs) platform::Debug::Log("We are starting..");
    for (const auto& p : ParticleSystems)
        if (p) p->Play();
}

void TriggerableVFX::StopVFX() {
    if (ShowDebug && GameManager::ShowDebugs) platform::Debug::Log("Stop this shit!");
    for (const auto& p : ParticleSystems)
        if (p) p->Stop();
}

void VFXTriggerableOnFly::Start() {
    // The hero may already be flying, in which case the start event has passed, so the current
    // state is read once here.
    StopVFX();
    PlayerManager* pm = PlayerManager::Instance();
    if (pm && pm->DefaulPlayer && pm->DefaulPlayer->IsFlying()) StartVFX();
    SetTriggerEvent();
}

void VFXTriggerableOnFly::SetTriggerEvent() {
    PlayerManager* pm = PlayerManager::Instance();
    if (!pm) return;
    motor = pm->DefaulAnimationController.get();
    player = pm->DefaulPlayer.get();
    using Handler = platform::Delegate<void()>;
    if (auto* m = motor.get()) {
        m->StartSuperFlyEvent.Add(Handler::Bind(this, &TriggerableVFX::StartVFX));
        m->StopSuperFlyEvent.Add(Handler::Bind(this, &TriggerableVFX::StopVFX));
    }
    if (::Player* p = player.get()) {
        // Both events stop the effect: a player enabled again shows nothing until the next
        // StartSuperFlyEvent.
        p->PlayerDisableEvent.Add(Handler::Bind(this, &TriggerableVFX::StopVFX));
        p->PlayerEnableEvent.Add(Handler::Bind(this, &TriggerableVFX::StopVFX));
    }
}

void VFXTriggerableOnFly::UnsetTriggerEvent() {
    using Handler = platform::Delegate<void()>;
    if (auto* m = motor.get()) {
        m->StartSuperFlyEvent.Remove(Handler::Bind(this, &TriggerableVFX::StartVFX));
        m->StopSuperFlyEvent.Remove(Handler::Bind(this, &TriggerableVFX::StopVFX));
    }
    if (::Player* p = player.get()) {
        p->PlayerDisableEvent.Remove(Handler::Bind(this, &TriggerableVFX::StopVFX));
        p->PlayerEnableEvent.Remove(Handler::Bind(this, &TriggerableVFX::StopVFX));
    }
}
