/*
 * Declares the box and the state that lasts from a display call to its closing. Callers reach it
 * through a static reference that Awake sets and OnDestroy clears, then call a display method; the
 * shorter offer forms forward to the full one. The stored actions and the pause flag belong to the
 * current showing and are reset by HidePanel.
 */
#pragma once
// The game's one modal confirmation and message box. It pauses the game while open, unless the
// game was paused already, and resumes it as it closes.
#include <functional>
#include <memory>
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

class UniversalYesNoPanel : public platform::GameBehaviour {
public:
    using Action = std::function<void()>;

    // Null before the panel's Awake and after its destruction, so callers must check it.
    static UniversalYesNoPanel* Instance() { return instance.get(); }

    platform::Ref<platform::GameObject> Content;
    platform::Ref<platform::GameObject> HeaderContent;
    platform::Ref<platform::Text> HeaderText;
    platform::Ref<platform::Text> MessageText;
    platform::Ref<platform::Button> YesButton;
    platform::Ref<platform::Button> NoButton;
    platform::Ref<platform::GameObject> watchAdIcon;
    platform::Ref<platform::GameObject> CrossButton;
    std::shared_ptr<platform::Sprite> HiglightSprite;
    std::shared_ptr<platform::Sprite> dullSprite;

    // The anchored positions from the scene layout, read once in Start; offers place the buttons
    // from these, not from where they stand.
    platform::Vector3 YesButtonPos, NoButtonPos;
    Action currentYesAction, currentNoAction;
    // True only while a pause made by this box is in force; it decides whether closing resumes the
    // game.
    bool timeWasFrozen = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void DisplayOffer(const std::string* header, const std::string& message, Action onYesAction, Action onNoAction,
                      bool disableYesBitton, bool IsNOtWatchAdPopup);
    void DisplayOffer(const std::string& header, const std::string& message, Action onYesAction, Action onNoAction,
                      bool disableYesBitton, bool IsNOtWatchAdPopup) {
        DisplayOffer(&header, message, std::move(onYesAction), std::move(onNoAction), disableYesBitton, IsNOtWatchAdPopup);
    }
    // Passes a null header, so the title stays as it was, with no action for No and the normal
    // layout.
    void DisplayOffer(const std::string& message, Action onYesAction) {
        DisplayOffer(nullptr, message, std::move(onYesAction), nullptr, false, true);
    }
    void DisplayMessage(const std::string& header, const std::string& message, Action onYesAction);
    void YesClick();
    void NoClick();
    void HidePanel();
    // Looks at the content object's own active flag, not at whether its parents are active.
    bool IsOpen() const { return Content && Content->activeSelf(); }

private:
    void Styled(platform::Button* button, const std::shared_ptr<platform::Sprite>& sprite, const platform::Vector3& at);
    void PauseIfRunning();
    static inline platform::Ref<UniversalYesNoPanel> instance;
};
