/*
 * A common base keeps a current and a maximum value and leaves the drawing to UpdateDisplayValue
 * and the reaction to a change to OnChanged, both of which a concrete display must define. StatBar
 * works with a slider and can blink in a given colour, while StatText and WorldStatBar have empty
 * OnChanged bodies. SlowUpdate goes through the same virtual redraw, so a periodic refresh and a
 * direct one draw alike.
 */
#pragma once
// What a stat pushes its value to: HUD bars, numbers and bars floating over NPCs and vehicles.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/math/Color.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace Game::Character::Stats {

class CharacterStatDisplay : public platform::GameBehaviour {
public:
    float current = 0.0f;
    float max = 100.0f;
    bool DoSlowUpdate = false;
    float SlowUpdateRate = 0.5f;

    void Awake() override;
    void Start() override {}
    void OnEnable() override {}
    virtual void UpdateDisplayValue() = 0;
    virtual void OnChanged(float amount) = 0;

    // The maximum comes first, although the fields stand the other way round; both are floats, so
    // swapped arguments still compile.
    void Setup(float max, float current);
    void SetCurrent(float value);
    void SetMax(float value);
    void SlowUpdate() { UpdateDisplayValue(); }

private:
    platform::Routine SlowUpdateLoop();
};

class StatBar : public CharacterStatDisplay {
public:
    bool DoSetColor = false;
    platform::Color BarColor = platform::Color::white();
    float fillAmountPercent = 1.0f;
    bool DoBlink = true;
    platform::Ref<platform::Animator> BlinkingAnimator;
    bool delayedBlink = false;
    float dx = 0.0f;

    // Replaces the base Awake, which runs for a bar only if this version calls it.
    void Awake() override;
    void OnEnable() override;
    void UpdateDisplayValue() override;
    void OnChanged(float amount) override;
    void Blink(const platform::Color& color);
    void BlinkRed() { Blink(platform::Color(1, 0, 0, 1)); }
    void BlinkGreen() { Blink(platform::Color(0, 1, 0, 1)); }

private:
    platform::Slider* GetSlider();
    platform::Ref<platform::Slider> slider;
    platform::Ref<platform::Image> blinkingImage;
};

class StatText : public CharacterStatDisplay {
public:
    void UpdateDisplayValue() override;
    // The base declares this pure virtual; without the empty body StatText would be abstract and
    // could not be created.
    void OnChanged(float) override {}

private:
    platform::Ref<platform::Text> text;
};

class WorldStatBar : public CharacterStatDisplay {
public:
    static constexpr const char* ofHundredString = "/100";

    platform::Ref<platform::Transform> CamTrf;
    platform::Ref<platform::Transform> SpriteFrontTrf;
    platform::Ref<platform::TextMesh> textMesh;
    float percentage = 0.0f;
    std::vector<platform::Ref<platform::GameObject>> Children;
    bool isSetActive = true;

    void Start() override;
    void UpdateDisplayValue() override;
    void OnChanged(float) override {}
    void SetStatBarActive(bool on);
};

// "F0": no decimals, halves away from zero.
std::string FormatNoDecimals(float value);

}  // namespace Game::Character::Stats
