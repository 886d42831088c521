/*
 * Passes a behaviour's life-cycle calls on to its Awake, OnEnable, OnDisable and OnDestroy, and
 * hands its coroutines and timed invokes to the engine. Nothing about them is stored in this code.
 */
#include "platform/scene/MonoBehaviour.h"

#include "platform/scene/Engine.h"

namespace platform {

MonoBehaviour::~MonoBehaviour() = default;

void MonoBehaviour::Internal_Awake() { Awake(); }

void MonoBehaviour::Internal_Enable() {
    // The engine is told before OnEnable runs, so it has already been notified when that code
    // starts; disabling keeps the same order.
    Engine::Instance().OnBehaviourEnabled(this);
    OnEnable();
}

void MonoBehaviour::Internal_Disable() {
    Engine::Instance().OnBehaviourDisabled(this);
    OnDisable();
}

void MonoBehaviour::Internal_Destroy() { OnDestroy(); }

Coroutine MonoBehaviour::StartCoroutine(IEnumerator routine) { return Engine::Instance().Start(this, std::move(routine)); }
void MonoBehaviour::StopCoroutine(const Coroutine& routine) { Engine::Instance().Stop(routine); }
void MonoBehaviour::StopAllCoroutines() { Engine::Instance().StopAll(this); }

void MonoBehaviour::Invoke(std::string_view operation, float time) {
    // The name is copied into a string, so the caller's view need not outlive the call. A single
    // invoke passes 0 where InvokeRepeating passes its rate.
    Engine::Instance().AddInvoke(this, std::string(operation), time, 0.0f);
}
void MonoBehaviour::InvokeRepeating(std::string_view operation, float time, float repeatRate) {
    Engine::Instance().AddInvoke(this, std::string(operation), time, repeatRate);
}
void MonoBehaviour::CancelInvoke() { Engine::Instance().CancelInvoke(this, {}, true); }
void MonoBehaviour::CancelInvoke(std::string_view operation) { Engine::Instance().CancelInvoke(this, operation, false); }
bool MonoBehaviour::IsInvoking() const { return Engine::Instance().IsInvoking(this, {}, true); }
bool MonoBehaviour::IsInvoking(std::string_view operation) const {
    return Engine::Instance().IsInvoking(this, operation, false);
}

}  // namespace platform
