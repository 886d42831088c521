/*
 * Runs scene loads as routines, so that a panel, a slider and fading pictures can keep moving
 * meanwhile. Load waits out the delay, then either hands the scene name to the AsyncSceneLoader
 * or, when none is set, holds the thread briefly and loads directly.
 */
#include "frontend/LoadSceneController.h"

#include <chrono>
#include <thread>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"

using namespace platform;

void AsyncSceneLoader::LoadScene(const std::string& scene) {
    loading = true;
    progress = 0.0f;
    if (m_Panel) m_Panel->SetActive(true);
    StartRoutine(Loading(scene));
}

Routine AsyncSceneLoader::Loading(std::string scene) {
    // Lets a frame pass with the panel already on before the load begins.
    co_await nullptr;
    AsyncOperation* op = SceneManager::LoadSceneAsync(scene);
    if (!op) co_return;
    op->allowSceneActivation = false;
    while (true) {
        // Tested at the top of the next pass, so loading turns false one frame after activation
        // was allowed.
        if (op->allowSceneActivation) {
            loading = false;
            co_return;
        }
        progress = op->progress();
        if (m_Slider) m_Slider->set_value(progress);
        // Activation is held back until the load has come this far.
        if (progress >= 0.9f) op->allowSceneActivation = true;
        co_await nullptr;
    }
}

void LoadSceneController::Start() {
    if (image1 || image2) StartRoutine(Fading());
}

void LoadSceneController::FadeTo(float alpha1, float alpha2) {
    if (image1) Tweens::Fade(image1.get(), alpha1, fadeDuration);
    if (image2) Tweens::Fade(image2.get(), alpha2, fadeDuration);
}

Routine LoadSceneController::Fading() {
    while (true) {
        FadeTo(1.0f, 0.0f);
        // With a fade of 1 second and a delay of 0.5, the pictures swap every 1.5 seconds.
        co_await WaitForSeconds(fadeDuration + delayDuration);
        FadeTo(0.0f, 1.0f);
        co_await WaitForSeconds(fadeDuration + delayDuration);
    }
}

void LoadSceneController::Load() { StartRoutine(DelayedLoad()); }

Routine LoadSceneController::DelayedLoad() {
    if (Delay > 0.0f) co_await WaitForSeconds(Delay);
    if (Loader) {
        if (image1 || image2) StartRoutine(Fading());
        Loader->LoadScene(Constants::SceneName(SceneToLoad));
        co_return;
    }
    // This blocks the thread, so no routine or fade advances during the hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(HoldMilliseconds));
    // None means leave the menu state as it is.
    if (MenuState != Constants::MenuState::None) MApplication::MenuState = MenuState;
    SceneManager::LoadScene(Constants::SceneName(SceneToLoad));
}
