#pragma once
// How the player sees and steers missions: the mission panel lists the active missions with their
// current task, marks one (the arrow and the marks follow it) and cancels one; a toggle switches
// the on-screen marks to the marked mission's target; a 3D arrow over the hero points at it.
#include <memory>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace Game::GlobalComponent::Qwest {

class Qwest;

// One line of the panel; record 0 is the line shown when no mission is active.
class QwestUIRecord : public platform::GameBehaviour {
public:
    std::shared_ptr<Game::GlobalComponent::Qwest::Qwest> Qwest;
    // Marks the mission shown (the images change at the next opening).
    void RecordClick();
    // Fails the mission shown, ending the countdown first when it is the timed one.
    void CancelQwest();
};

class QwestPanelManager : public platform::GameBehaviour {
public:
    std::shared_ptr<platform::Sprite> markSprite;
    std::shared_ptr<platform::Sprite> defaultSprite;
    std::vector<platform::Ref<QwestUIRecord>> Records;

    void OnEnable() override;
    void OnDisable() override;
    void OnPanelOpen();
    void ReloadRecords();
    void ReviewRecords();
};

// The desktop's way to the panel: the key opens it over the game and closes it again.
class QwestPanelKey : public platform::GameBehaviour {
public:
    platform::KeyCode Key = platform::KeyCode::J;
    platform::Ref<platform::GameObject> Panel;
    void Update() override;
    void Toggle();
};

// The switch of the way-marks: its check shows the stored setting; a click flips it.
class QwestArrowToggle : public platform::GameBehaviour {
public:
    platform::Ref<platform::Image> Check;
    void OnEnable() override;
    void Toggle(bool isChecked);
    void Flip();
};

// Bobs over the hero (or the car) and looks at the marked mission's target.
class DirectionArrow : public platform::GameBehaviour {
public:
    static constexpr float AmpValue = 0.3f;
    // The arrow in the scene, or none.
    static DirectionArrow* Instance() { return instance.get(); }

    platform::Vector3 Shift;
    float AnimSpeed = 0.4f;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void FixedUpdate() override;
    void RefreshShift(const platform::Vector3& offset) { currShift = Shift + offset; }

private:
    static platform::Ref<DirectionArrow> instance;
    float animValue = 0.0f;
    platform::Vector3 currShift;
};

}  // namespace Game::GlobalComponent::Qwest
