#pragma once
// Controls the player presses: buttons, toggles and sliders. A click only counts while the control
// is interactable and running, as with the engine's pointer handling.
#include <string>

#include "platform/core/Delegate.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Selectable : public Behaviour {
public:
    bool interactable() const { return interactable_; }
    void set_interactable(bool on) { interactable_ = on; }
    bool IsInteractable() const { return interactable_ && IsRunning(); }
    // The graphic that shows the control's state (usually its background image).
    Ref<Graphic> targetGraphic;

private:
    bool interactable_ = true;
};

class Button : public Selectable {
public:
    Button() = default;
    // A copy starts without the original's listeners: they were added to the original at run time.
    Button(const Button& o) : Selectable(o) {}
    Event<> onClick;
    // A press from the pointer system (or a test): raises onClick when the button takes input.
    bool Click() {
        if (!IsInteractable()) return false;
        onClick.Invoke();
        return true;
    }
};

class Toggle : public Selectable {
public:
    Toggle() = default;
    Toggle(const Toggle& o) : Selectable(o), graphic(o.graphic), isOn_(o.isOn_) {}
    bool isOn() const { return isOn_; }
    // Tells listeners only when the state changes.
    void set_isOn(bool on) {
        if (on == isOn_) return;
        isOn_ = on;
        onValueChanged.Invoke(on);
    }
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    bool Click() {
        if (!IsInteractable()) return false;
        set_isOn(!isOn_);
        return true;
    }
    Event<bool> onValueChanged;
    Ref<Graphic> graphic;

private:
    bool isOn_ = true;
};

class Slider : public Selectable {
public:
    Slider() = default;
    Slider(const Slider& o)
        : Selectable(o), fillRect(o.fillRect), handleRect(o.handleRect), minValue_(o.minValue_),
          maxValue_(o.maxValue_), wholeNumbers_(o.wholeNumbers_), value_(o.value_) {}
    float minValue() const { return minValue_; }
    void set_minValue(float v);
    float maxValue() const { return maxValue_; }
    void set_maxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void set_wholeNumbers(bool on);
    float value() const { return value_; }
    // Kept in [minValue, maxValue] (rounded with whole numbers); listeners hear of real changes.
    void set_value(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void set_normalizedValue(float t);

    Event<float> onValueChanged;
    // The part drawn from the minimum up to the value; its object usually carries an Image.
    Ref<Transform> fillRect;
    Ref<Transform> handleRect;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace platform
