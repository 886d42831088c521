#pragma once
// A one-line text box for the developer and cheat panels. A click focuses it; while focused it takes
// the text typed each frame (Backspace deletes, Return submits, Escape leaves); pressing anything
// else leaves it. What it shows goes to its text component; the placeholder shows while it is empty.
#include <string>

#include "platform/core/Delegate.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform {

class InputField : public Selectable, public PointerClickHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2, Alphanumeric = 3, Password = 4 };

    InputField() = default;
    InputField(const InputField& o)
        : Selectable(o), textComponent(o.textComponent), placeholder(o.placeholder), characterLimit(o.characterLimit),
          contentType(o.contentType), readOnly(o.readOnly), text_(o.text_) {}
    ~InputField() override;

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    // 0: no limit (characters, not bytes).
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;

    const std::string& text() const { return text_; }
    // Kept to the content type and limit; listeners hear of real changes.
    void set_text(const std::string& t) { SetText(t, true); }
    void SetTextWithoutNotify(const std::string& t) { SetText(t, false); }
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    Event<std::string> onValueChanged;
    // When editing ends (Return, Escape, pressing elsewhere).
    Event<std::string> onEndEdit;
    // Return pressed.
    Event<std::string> onSubmit;

    void OnPointerClick(PointerEventData& e) override;
    // Applies this frame's typing (the frame calls it for the focused field).
    void Type(const std::string& typed);
    static InputField* Focused();
    // The frame's step after pointer events: the focused field takes the typed text.
    static void UpdateFocused();

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    void SetText(const std::string& t, bool notify);
    bool Accepts(char32_t c, const std::string& sofar) const;
    void Show();
    std::string text_;
    bool focused_ = false;
};

}  // namespace platform
