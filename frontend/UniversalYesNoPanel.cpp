/*
 * Fills, shows and closes the shared yes/no box. Each display call sets the texts and restyles the
 * buttons, stores the caller's actions and pauses the game if it is running. A click runs the
 * matching action and then HidePanel, which undoes the pause and drops both actions. The button
 * positions recorded in Start are the reference for every later layout.
 */
#include "frontend/UniversalYesNoPanel.h"

#include "foundation/GameplayUtils.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using platform::Vector2;
using platform::Vector3;

namespace {
// Gives zero for a missing button or one whose transform is not a RectTransform.
Vector3 AnchoredOf(platform::Button* b) {
    auto* rt = b ? dynamic_cast<platform::RectTransform*>(b->transform()) : nullptr;
    return rt ? Vector3(rt->anchoredPosition().x, rt->anchoredPosition().y, 0.0f) : Vector3::zero();
}
}  // namespace

void UniversalYesNoPanel::Awake() { instance = this; }

void UniversalYesNoPanel::OnDestroy() {
    // Only the registered panel clears the reference, so destroying a duplicate leaves the current
    // one in place.
    if (instance.get() == this) instance = nullptr;
}

void UniversalYesNoPanel::Start() {
    // Recorded before any restyling, because Styled moves the buttons and a later reading could
    // find them swapped.
    YesButtonPos = AnchoredOf(YesButton.get());
    NoButtonPos = AnchoredOf(NoButton.get());
}

void UniversalYesNoPanel::Styled(platform::Button* button, const std::shared_ptr<platform::Sprite>& sprite, const Vector3& at) {
    if (!button) return;
    // Without a sprite the button keeps its present image but is still moved.
    if (sprite)
        if (auto* img = button->GetComponent<platform::Image>()) img->set_sprite(sprite);
    if (auto* rt = dynamic_cast<platform::RectTransform*>(button->transform())) rt->set_anchoredPosition(Vector2(at.x, at.y));
}

void UniversalYesNoPanel::PauseIfRunning() {
    // A pause already in force belongs to someone else, or to this box when it is refilled while
    // open. Leaving the flag untouched keeps both cases right when it closes.
    if (GameplayUtils::OnPause()) return;
    GameplayUtils::PauseGame();
    timeWasFrozen = true;
}

void UniversalYesNoPanel::DisplayOffer(const std::string* header, const std::string& message, Action onYesAction, Action onNoAction,
                                       bool disableYesBitton, bool IsNOtWatchAdPopup) {
    if (Content) Content->SetActive(true);
    // A null header leaves the previous title text in place.
    if (header && HeaderText) HeaderText->set_text(*header);
    if (YesButton) YesButton->gameObject()->SetActive(true);
    if (NoButton) NoButton->gameObject()->SetActive(true);
    if (CrossButton) CrossButton->SetActive(false);
    // The highlighted button is No in a normal popup, Yes (in No's place) in a watch-ad offer.
    if (IsNOtWatchAdPopup) {
        Styled(YesButton.get(), dullSprite, YesButtonPos);
        Styled(NoButton.get(), HiglightSprite, NoButtonPos);
        if (watchAdIcon) watchAdIcon->SetActive(false);
    } else {
        // With Yes recorded at x -100 and No at x 100, this puts Yes at 100 and No at -100; the
        // other branch restores them.
        Styled(YesButton.get(), HiglightSprite, NoButtonPos);
        Styled(NoButton.get(), dullSprite, YesButtonPos);
        if (watchAdIcon) watchAdIcon->SetActive(true);
    }
    if (MessageText) MessageText->set_text(message);
    currentYesAction = std::move(onYesAction);
    currentNoAction = std::move(onNoAction);
    if (YesButton) YesButton->set_interactable(!disableYesBitton);
    PauseIfRunning();
}

void UniversalYesNoPanel::DisplayMessage(const std::string& header, const std::string& message, Action onYesAction) {
    if (Content) Content->SetActive(true);
    if (HeaderText) HeaderText->set_text(header);
    Styled(YesButton.get(), HiglightSprite, Vector3(0.0f, YesButtonPos.y, 0.0f));
    if (YesButton) YesButton->gameObject()->SetActive(false);
    if (NoButton) NoButton->gameObject()->SetActive(false);
    if (CrossButton) CrossButton->SetActive(true);
    if (watchAdIcon) watchAdIcon->SetActive(false);
    if (MessageText) MessageText->set_text(message);
    currentYesAction = std::move(onYesAction);
    PauseIfRunning();
}

void UniversalYesNoPanel::YesClick() {
    // The action runs before HidePanel, which clears it, and so while the box is still open.
    if (currentYesAction) currentYesAction();
    HidePanel();
}

void UniversalYesNoPanel::NoClick() {
    if (currentNoAction) currentNoAction();
    HidePanel();
}

void UniversalYesNoPanel::HidePanel() {
    // Resumes only a pause this box made; a game paused beforehand stays paused.
    if (timeWasFrozen) GameplayUtils::ResumeGame();
    if (Content) Content->SetActive(false);
    currentYesAction = nullptr;
    currentNoAction = nullptr;
    timeWasFrozen = false;
}
