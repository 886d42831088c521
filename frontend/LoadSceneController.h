#pragma once
// Scene changes by name: a delayed load, asynchronous behind a progress bar (AsyncSceneLoader) or
// synchronous after a short hold, with two loading pictures cross-fading meanwhile.
#include <string>

#include "frontend/Constants.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

class AsyncSceneLoader : public platform::GameBehaviour {
public:
    platform::Ref<platform::Slider> m_Slider;
    platform::Ref<platform::GameObject> m_Panel;
    float progress = 0.0f;
    bool loading = false;

    void LoadScene(const std::string& scene);

private:
    platform::Routine Loading(std::string scene);
};

class LoadSceneController : public platform::GameBehaviour {
public:
    Constants::Scenes SceneToLoad = Constants::Scenes::Menu;
    Constants::MenuState MenuState = Constants::MenuState::None;
    platform::Ref<AsyncSceneLoader> Loader;
    float Delay = 0.0f;
    platform::Ref<platform::Image> image1, image2;
    float fadeDuration = 1.0f;
    float delayDuration = 0.5f;

    void Start() override;
    // Loads SceneToLoad Delay seconds of game time later.
    void Load();
    // The hold before a synchronous load, in milliseconds (tests shorten it).
    static inline int HoldMilliseconds = 500;

private:
    platform::Routine Fading();
    platform::Routine DelayedLoad();
    void FadeTo(float alpha1, float alpha2);
};
