/*
 * Shows a waiting panel, then runs the caller's work after two end-of-frame waits, so the panel
 * can be drawn before heavy work begins. LateUpdate hides the panel by frame count, independently
 * of the callback.
 */
#include "frontend/WaitingPanelController.h"

#include <utility>

#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"

namespace Game::GlobalComponent::Quality {

WaitingPanelController* WaitingPanelController::Instance() {
    if (!instance) instance = platform::FindObjectOfType<WaitingPanelController>();
    return instance.get();
}

void WaitingPanelController::Awake() { instance = this; }

void WaitingPanelController::StartWaiting(std::function<void()> callback) {
    if (PanelWaiting) PanelWaiting->SetActive(true);
    // Started at frame 100, the panel hides in LateUpdate at frame 110; 0 means no wait is
    // pending.
    timer = static_cast<float>(platform::Time::frameCount() + 10);
    StartRoutine(CallAfterTwoFrames(std::move(callback)));
}

platform::Routine WaitingPanelController::CallAfterTwoFrames(std::function<void()> callback) {
    co_await platform::WaitForEndOfFrame();
    co_await platform::WaitForEndOfFrame();
    if (callback) callback();
}

void WaitingPanelController::LateUpdate() {
    if (timer != 0.0f && timer <= static_cast<float>(platform::Time::frameCount())) {
        if (PanelWaiting) PanelWaiting->SetActive(false);
        timer = 0.0f;
    }
}

}  // namespace Game::GlobalComponent::Quality
