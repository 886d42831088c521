#pragma once
// A settings-panel button that chooses one graphics quality level; it shows its on-state object
// while that level is the stored one.
#include "frontend/QualityManager.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent::Quality {

class QualityButton : public platform::GameBehaviour {
public:
    bool ApplyNow = false;  // apply to the engine at once, else only store
    QualityLvls QualityLvl = QualityLvls::Low;
    platform::Ref<platform::GameObject> OnStateObject;
    platform::Ref<platform::GameObject> OffStateObject;

    // The button's action.
    void SetQualityLvl();
    void UpdateButtonState();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace Game::GlobalComponent::Quality
