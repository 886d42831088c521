/*
 * Keeps at most one text box focused and turns typed bytes into filtered text. UpdateFocused finds
 * the focused field through one shared reference and passes the typed string to Type, which edits
 * a copy of the text and hands it to SetText. SetText filters that copy, stores it, redraws
 * through Show and then tells listeners. Focus begins in ActivateInputField and ends in
 * DeactivateInputField, which also reports the end of editing.
 */
#include "platform/ui/InputField.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {

Ref<InputField>& FocusedRef() {
    static Ref<InputField> f;
    return f;
}

// Decodes UTF-8, one character at a time; bad bytes are skipped.
template <class F>
void EachChar(const std::string& s, F&& f) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string is skipped byte by byte, so the reads below
        // stay in range.
        if (n < 0 || i + static_cast<size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t cp = n == 0 ? c : c & (0x3F >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        size_t len = static_cast<size_t>(n) + 1;
        if (ok) f(cp, s.substr(i, len));
        // After a broken sequence only the lead byte is passed over, so a valid character right
        // behind it is still found.
        i += ok ? len : 1;
    }
}

size_t CharCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Drops continuation bytes until a lead or ASCII byte has gone, so Backspace removes a whole
// character.
void PopChar(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

InputField::~InputField() {
    if (FocusedRef().get() == this) FocusedRef() = nullptr;
}

InputField* InputField::Focused() { return FocusedRef().get(); }

// The sign and point rules depend on what was kept so far: "1-2" becomes "12" and "1.2.3" becomes
// "1.23".
bool InputField::Accepts(char32_t c, const std::string& sofar) const {
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::Alphanumeric: return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        case ContentType::IntegerNumber: return (c >= '0' && c <= '9') || (c == '-' && sofar.empty());
        case ContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || (c == '-' && sofar.empty()) || (c == '.' && sofar.find('.') == std::string::npos);
    }
    return false;
}

void InputField::SetText(const std::string& t, bool notify) {
    std::string kept;
    size_t count = 0;
    EachChar(t, [&](char32_t c, const std::string& bytes) {
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) return;
        if (!Accepts(c, kept)) return;
        kept += bytes;
        ++count;
    });
    // Input that filters down to the present text raises no event, but is still redrawn.
    if (kept == text_) {
        Show();
        return;
    }
    text_ = kept;
    Show();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::Show() {
    if (Text* t = textComponent.get()) {
        // One star per character, not per byte.
        std::string shown = contentType == ContentType::Password ? std::string(CharCount(text_), '*') : text_;
        // A caret at the end while focused, blinking twice a second.
        if (focused_ && static_cast<long>(Time::unscaledTime() * 2.0f) % 2 == 0) shown += '|';
        t->set_text(shown);
    }
    if (Graphic* p = placeholder.get()) p->set_enabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || focused_) return;
    // The old field ends first, so its onEndEdit runs before this one takes the focus.
    if (InputField* other = Focused(); other && other != this) other->DeactivateInputField();
    focused_ = true;
    FocusedRef() = this;
    // UpdateFocused drops a field that is not the selected object, so focus has to bring selection
    // with it.
    EventSystem::current().SetSelectedGameObject(gameObject());
    Show();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that calls this again returns at once and onEndEdit
    // fires once.
    focused_ = false;
    if (FocusedRef().get() == this) FocusedRef() = nullptr;
    Show();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left && !readOnly) ActivateInputField();
}

void InputField::Type(const std::string& typed) {
    if (!focused_ || readOnly) return;
    std::string next = text_;
    bool submit = false;
    // Bytes of a multi-byte character are joined again in next; decoding waits for SetText.
    for (char ch : typed) {
        if (ch == '\b') {
            PopChar(next);
        } else if (ch == '\n' || ch == '\r') {
            // Anything typed after Return in the same string is dropped.
            submit = true;
            break;
        } else {
            std::string one(1, ch);
            next += one;
        }
    }
    SetText(next, true);
    if (submit) {
        // Listeners hear onValueChanged first, if the text changed, then onSubmit, then onEndEdit.
        onSubmit.Invoke(text_);
        DeactivateInputField();
    }
}

void InputField::UpdateFocused() {
    InputField* f = Focused();
    if (!f) return;
    if (!f->IsRunning() || EventSystem::current().currentSelectedGameObject() != f->gameObject()) {
        f->DeactivateInputField();
        return;
    }
    // Escape keeps the text as edited and ignores whatever else was typed this frame.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        f->DeactivateInputField();
        return;
    }
    const std::string& typed = Input::inputString();
    if (!typed.empty()) f->Type(typed);
    else f->Show();  // the caret blinks
}

void InputField::Internal_Enable() {
    Selectable::Internal_Enable();
    Show();
}

void InputField::Internal_Disable() {
    // Ends editing while the field is still enabled, so a disabled field doesn't hold the focus.
    DeactivateInputField();
    Selectable::Internal_Disable();
}

}  // namespace platform
