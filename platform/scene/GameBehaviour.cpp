/*
 * Bridges a behaviour and the single Engine: the internal life-cycle hooks become the virtual
 * messages game code overrides, and requests for routines and delayed calls go to the engine with
 * this behaviour as owner, except that stopping one routine needs only its handle.
 */
#include "platform/scene/GameBehaviour.h"

#include <cassert>

#include "platform/scene/Engine.h"

namespace platform {

// The check covers the message lists only, not `startSlot_`, and vanishes when NDEBUG is defined,
// which is why `slot` may be unused.
GameBehaviour::~GameBehaviour() {
    // Freed only after it stopped running, so no message list still points at it.
    for ([[maybe_unused]] int32_t slot : listSlots_) assert(slot < 0 && "freed while in a message list");
}

void GameBehaviour::Internal_Awake() { Awake(); }

void GameBehaviour::Internal_Enable() {
    // The engine is told first, so code in OnEnable runs after the engine's own handling of the
    // change.
    Engine::Instance().OnBehaviourEnabled(this);
    OnEnable();
}

void GameBehaviour::Internal_Disable() {
    // Same order as enabling, not the reverse: OnDisable runs after the engine's handling.
    Engine::Instance().OnBehaviourDisabled(this);
    OnDisable();
}

void GameBehaviour::Internal_Destroy() { OnDestroy(); }

RoutineHandle GameBehaviour::StartRoutine(Routine routine) { return Engine::Instance().Start(this, std::move(routine)); }
void GameBehaviour::StopRoutine(const RoutineHandle& routine) { Engine::Instance().Stop(routine); }
void GameBehaviour::StopAllRoutines() { Engine::Instance().StopAll(this); }

void GameBehaviour::Invoke(std::string_view operation, float time) {
    // The name is copied into a string, so the caller's view need not outlive this call.
    Engine::Instance().AddInvoke(this, std::string(operation), time, 0.0f);
}
void GameBehaviour::InvokeRepeating(std::string_view operation, float time, float repeatRate) {
    // A `repeatRate` of 0 gives the engine the same arguments as Invoke: ("Fire", 2, 0) equals
    // Invoke("Fire", 2).
    Engine::Instance().AddInvoke(this, std::string(operation), time, repeatRate);
}
void GameBehaviour::CancelInvoke() { Engine::Instance().CancelInvoke(this, {}, true); }
void GameBehaviour::CancelInvoke(std::string_view operation) { Engine::Instance().CancelInvoke(this, operation, false); }
bool GameBehaviour::IsInvoking() const { return Engine::Instance().IsInvoking(this, {}, true); }
bool GameBehaviour::IsInvoking(std::string_view operation) const {
    return Engine::Instance().IsInvoking(this, operation, false);
}

}  // namespace platform
