/*
 * Draws a stat's value as a slider, a text or a bar in the world. The base class keeps the maximum
 * and the clamped current value, and SetCurrent ends in UpdateDisplayValue, where each kind of
 * display does its drawing. SetMax alone redraws nothing, so a new maximum has to be set before
 * the value. StatBar also blinks on a change and puts the blink off while it is inactive.
 */
#include "player/CharacterStatDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

namespace Game::Character::Stats {

namespace {
constexpr std::string_view kBlinkTrigger = "Blink";
}  // namespace

std::string FormatNoDecimals(float value) {
    // Rounds halves away from zero before printing, so 2.5 becomes "3"; printf alone would usually
    // round it to the even "2".
    double r = std::round(static_cast<double>(value));
    if (r == 0.0) r = 0.0;  // no "-0"
    // Large enough for any float, whose whole part has at most 39 digits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

void CharacterStatDisplay::Awake() {
    if (DoSlowUpdate) StartRoutine(SlowUpdateLoop());
}

Routine CharacterStatDisplay::SlowUpdateLoop() {
    while (true) {
        // SlowUpdateRate is a period in seconds, not a frequency, and the first SlowUpdate comes
        // only after one full period.
        co_await WaitForSeconds(SlowUpdateRate);
        SlowUpdate();
    }
}

void CharacterStatDisplay::Setup(float newMax, float newCurrent) {
    if (newMax > 0.0f) max = newMax;
    SetCurrent(newCurrent);
}

void CharacterStatDisplay::SetCurrent(float value) {
    // Without a positive maximum there is no range to clamp to, so the value is kept as it is.
    current = max > 0.0f ? std::clamp(value, 0.0f, max) : value;
    UpdateDisplayValue();
}

void CharacterStatDisplay::SetMax(float value) {
    if (value > 0.0f) max = value;
}

// ---- StatBar

Slider* StatBar::GetSlider() {
    // Looks the slider up once and keeps it. On failure the component is disabled and null
    // returned, so callers must check.
    if (!slider) {
        slider = GetComponent<Slider>();
        if (!slider) {
            Debug::LogError("Can't find Slider");
            set_enabled(false);
        }
    }
    return slider.get();
}

void StatBar::Awake() {
    if (DoSetColor) {
        Slider* s = GetSlider();
        if (!s || !s->fillRect) {
            Debug::LogError("Can't set the color because fillRect is null");
        } else if (Image* fill = s->fillRect->GetComponent<Image>()) {
            fill->set_color(BarColor);
        } else {
            Debug::LogError("Can't set the color because can't find Image");
        }
    }
    if (!BlinkingAnimator) BlinkingAnimator = GetComponentInChildren<Animator>();
    if (!BlinkingAnimator) {
        Debug::LogError("Can't find blinkingAnimator");
    } else {
        blinkingImage = BlinkingAnimator->GetComponent<Image>();
        if (!blinkingImage) Debug::LogError("Can't find blinkingImage");
        // The trigger's slot is made with the bar, so the first hit of the game blinks it without heap.
        BlinkingAnimator->ResetTrigger(kBlinkTrigger);
    }
    // Comes last so that the slow update loop starts with the animator and image already looked
    // up.
    CharacterStatDisplay::Awake();
}

void StatBar::OnEnable() {
    if (delayedBlink && blinkingImage) {
        // Cleared before the call because Blink raises it again if the bar is still not active.
        delayedBlink = false;
        Blink(blinkingImage->color());
    }
}

void StatBar::UpdateDisplayValue() {
    // 30 of 120 gives 0.25, which a fillAmountPercent of 100 turns into a slider value of 25. A
    // zero maximum gives an empty bar instead of a division by zero.
    dx = max != 0.0f ? std::clamp(current / max, 0.0f, 1.0f) : 0.0f;
    if (Slider* s = GetSlider()) s->set_value(fillAmountPercent * dx);
}

// The amount is ignored, so gains and losses blink alike.
void StatBar::OnChanged(float) {
    if (DoBlink) Blink(BarColor);
}

void StatBar::Blink(const Color& color) {
    if (!BlinkingAnimator || !blinkingImage) return;
    if (DoSetColor) blinkingImage->set_color(Color(color.r, color.g, color.b, 0.0f));
    if (isActiveAndEnabled())
        BlinkingAnimator->SetTrigger(kBlinkTrigger);
    else
        delayedBlink = true;
}

// ---- StatText

void StatText::UpdateDisplayValue() {
    if (!text) {
        text = GetComponent<Text>();
        if (!text) {
            Debug::LogError("Can't find Text");
            set_enabled(false);
            return;
        }
    }
    text->set_text(FormatNoDecimals(current));
}

// ---- WorldStatBar

void WorldStatBar::Start() {
    if (!CamTrf)
        if (GameObject* cam = GameObject::FindWithTag("MainCamera")) CamTrf = cam->transform();
    if (!textMesh) textMesh = GetComponentInChildren<TextMesh>();
    // A list that was already filled is kept; otherwise the direct children are taken.
    if (Children.empty())
        for (Transform* child : transform()->children()) Children.emplace_back(child->gameObject());
}

void WorldStatBar::UpdateDisplayValue() {
    // The bar shows only strictly between empty and full: 100 of 100 and 0 of 100 hide it, while
    // 25 of 100 gives a front scale of 0.25. Past this test max is above zero, so the division
    // below is valid.
    if (!(current > 0.0f && current < max)) {
        SetStatBarActive(false);
        return;
    }
    SetStatBarActive(true);
    percentage = current / max;
    if (SpriteFrontTrf) {
        Vector3 s = SpriteFrontTrf->localScale();
        SpriteFrontTrf->set_localScale(Vector3(percentage, s.y, s.z));
    }
    if (textMesh) textMesh->set_text(FormatNoDecimals(percentage * 100.0f) + ofHundredString);
    // Taking the camera's rotation keeps the bar flat to the view, but only as of the last value
    // update.
    if (CamTrf) transform()->set_rotation(CamTrf->rotation());
}

void WorldStatBar::SetStatBarActive(bool on) {
    if (on == isSetActive) return;
    isSetActive = on;
    // The children are switched rather than this object, which itself stays active.
    for (auto& child : Children)
        if (child) child->SetActive(on);
}

}  // namespace Game::Character::Stats
