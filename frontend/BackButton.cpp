#include "frontend/BackButton.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/Time.h"

void BackButton::Awake() { button = GetComponent<platform::Button>(); }

void BackButton::OnEnable() {
    if (!button) button = GetComponent<platform::Button>();
    if (!button) return;
    // Buttons of objects gone meanwhile are dropped on the way.
    std::erase_if(s_Buttons, [](const platform::Ref<platform::Button>& b) { return !b; });
    if (std::none_of(s_Buttons.begin(), s_Buttons.end(), [this](const auto& b) { return b.get() == button.get(); }))
        s_Buttons.emplace_back(button.get());
}

void BackButton::OnDisable() {
    std::erase_if(s_Buttons, [this](const platform::Ref<platform::Button>& b) { return !b || b.get() == button.get(); });
}

void BackButton::Update() {
    if (!platform::Input::GetKeyDown(platform::KeyCode::Escape)) {
        // Forgotten once the press is over: a frame count can come round again (an engine reset).
        clickedFrame = -1;
        return;
    }
    if (!BackButtonsActive || !button) return;
    if (s_Buttons.empty() || s_Buttons.back().get() != button.get()) return;
    // One press, one click: the click may enable the next back button within this frame.
    if (clickedFrame == platform::Time::frameCount()) return;
    clickedFrame = platform::Time::frameCount();
    button->Click();
}
