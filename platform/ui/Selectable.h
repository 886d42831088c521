#pragma once
// Controls the player presses: buttons, toggles and sliders. A control reacts only while it is
// interactable, running and not under a canvas group that switches interaction off. Its target
// graphic is tinted by its state (normal, highlighted, pressed, selected, disabled).
#include <string>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RectTransform;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
    static ColorBlock defaultColorBlock() { return ColorBlock(); }
};

class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    Selectable() = default;
    Selectable(const Selectable& o)
        : Behaviour(o), targetGraphic(o.targetGraphic), transition(o.transition), interactable_(o.interactable_),
          colors_(o.colors_) {}

    bool interactable() const { return interactable_; }
    void set_interactable(bool on);
    // Interactable, running, and every canvas group above allows interaction.
    bool IsInteractable() const;
    // The graphic that shows the control's state (usually its background image).
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    const ColorBlock& colors() const { return colors_; }
    void set_colors(const ColorBlock& c);
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return pointerDown_ && pointerInside_ && IsInteractable(); }
    bool IsHighlighted() const { return pointerInside_ && IsInteractable(); }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;
    // Shows the current state on the target graphic; `instant` skips the fade.
    void ApplyState(bool instant);

private:
    bool interactable_ = true;
    ColorBlock colors_;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

// A message a button sends to an object when clicked, set in data: the operation by its described name.
struct ButtonCall {
    Ref<GameObject> target;
    std::string operation;
};
TypeInfo& DescribeType(TypeTag<ButtonCall>);

class Button : public Selectable, public PointerClickHandler {
public:
    Button() = default;
    // A copy starts without the original's listeners: they were added to the original at run time.
    // The calls set in data are copied.
    Button(const Button& o) : Selectable(o), onClickCalls(o.onClickCalls) {}
    Event<> onClick;
    std::vector<ButtonCall> onClickCalls;
    // A press from the pointer system (or from code): raises onClick, then sends the data's calls,
    // when the button takes input.
    bool Click();
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    Toggle() = default;
    Toggle(const Toggle& o) : Selectable(o), graphic(o.graphic), group_(o.group_), isOn_(o.isOn_) {}
    ~Toggle() override;
    bool isOn() const { return isOn_; }
    // Tells listeners only when the state changes; turning on switches the group's others off.
    void set_isOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    bool Click() {
        if (!IsInteractable()) return false;
        set_isOn(!isOn_);
        return true;
    }
    void OnPointerClick(PointerEventData& e) override;
    Event<bool> onValueChanged;
    // Shown while on.
    Ref<Graphic> graphic;
    ToggleGroup* group() const;
    void set_group(ToggleGroup* g);

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    Ref<ToggleGroup> group_;
    bool isOn_ = true;
};

// At most one toggle of a group is on; with allowSwitchOff false one stays on.
class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns one on when none is and switching off is not allowed.
    void EnsureValidState();

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;
    Slider(const Slider& o)
        : Selectable(o), fillRect(o.fillRect), handleRect(o.handleRect), direction(o.direction), minValue_(o.minValue_),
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
    // The part drawn from the minimum up to the value; its object usually carries an Image. Its anchors
    // follow the value along the slider's axis; the handle's anchors sit at the value.
    Ref<Transform> fillRect;
    Ref<Transform> handleRect;
    Direction direction = Direction::LeftToRight;
    // Places fill and handle for the current value.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void Internal_Enable() override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    // Sets the value from a pointer over the handle's or fill's parent rectangle.
    void UpdateDrag(const PointerEventData& e);
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace platform
