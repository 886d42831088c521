#pragma once
// The short "please wait" panel shown while a costly quality switch is applied: on screen for ten
// frames, the switch made two frames in, while it is visible.
#include <functional>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent::Quality {

class WaitingPanelController : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> PanelWaiting;
    float timer = 0.0f;  // the frame number the panel hides at; 0 when idle

    // The controller of the scene, looked up on first use; null when the scene has none.
    static WaitingPanelController* Instance();
    void StartWaiting(std::function<void()> callback);

    void Awake() override;
    void LateUpdate() override;

private:
    platform::Routine CallAfterTwoFrames(std::function<void()> callback);
    static inline platform::Ref<WaitingPanelController> instance;
};

}  // namespace Game::GlobalComponent::Quality
