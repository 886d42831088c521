/*
 * Turns pointer events and the interactable flags into a visual state, and builds buttons, toggles
 * and sliders on top of that. The handlers only set flags and call ApplyState, which works the
 * state out afresh each time. Toggle::Set and its group call each other: the toggle reports that
 * it is on, and the group switches the rest off through the same Set, so the new value has to be
 * stored before the group is asked. Slider::Set clamps, stores and redraws before it raises its
 * event.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// ---- Selectable ---------------------------------------------------------------------------------

void Selectable::set_interactable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    ApplyState(false);
}

bool Selectable::IsInteractable() const {
    return interactable_ && IsRunning() && CanvasGroup::EffectOn(transform()).interactable;
}

void Selectable::set_colors(const ColorBlock& c) {
    colors_ = c;
    ApplyState(false);
}

// The order of tests matters: disabled wins over any pointer state. A held press shows as Pressed
// only while the pointer is inside; sliding off returns to Normal, and sliding back in shows
// Pressed again.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyState(bool instant) {
    Graphic* g = targetGraphic.get();
    if (transition != Transition::ColorTint || !g) return;
    Color c;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors_.normalColor; break;
        case SelectionState::Highlighted: c = colors_.highlightedColor; break;
        case SelectionState::Pressed: c = colors_.pressedColor; break;
        case SelectionState::Selected: c = colors_.selectedColor; break;
        case SelectionState::Disabled: c = colors_.disabledColor; break;
    }
    g->CrossFadeColor(c * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = true;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
    ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState(false);
}

void Selectable::Internal_Awake() {
    RectTransformOf(gameObject());
    // A graphic assigned beforehand is kept; the one on this object is only a fallback.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::Internal_Enable() { ApplyState(true); }

void Selectable::Internal_Disable() {
    // Pointer flags left set here would make the control come back highlighted or pressed when it
    // is enabled again.
    pointerDown_ = pointerInside_ = false;
    ApplyState(true);
}

// ---- Button -------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) Click();
}

// ---- Toggle -------------------------------------------------------------------------------------

Toggle::~Toggle() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::set_group(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = g;
    // A toggle that isn't running only remembers the group; Internal_Enable registers it later.
    // One that joins while on switches the other members off.
    if (g && IsRunning()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    bool was = isOn_;
    // Stored first, so that AnyTogglesOn below sees this toggle in its new state.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && g->IsRunning() && IsRunning()) {
        // Switching off the only toggle that is on, in a group without allowSwitchOff, is undone
        // here; isOn_ then equals was and no event goes out. If A is on and B is switched on, the
        // group calls A.Set(false), which holds because B already counts as on. A's event
        // therefore comes before B's.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    ShowGraphic();
    if (notify && isOn_ != was) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0.0f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) Click();
}

void Toggle::Internal_Enable() {
    Selectable::Internal_Enable();
    // Only registers: an on toggle doesn't switch its siblings off at this point.
    if (ToggleGroup* g = group_.get()) g->RegisterToggle(this);
    ShowGraphic();
}

void Toggle::Internal_Disable() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::Internal_Disable();
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

// In order of registration. The pointers are plain and own nothing, so they are good only while
// the toggles live.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Without this, Set would turn the last remaining toggle back on. The previous setting is
    // restored after the loop.
    allowSwitchOff = true;
    for (auto& t : std::vector<Ref<Toggle>>(toggles_))
        if (Toggle* x = t.get()) x->Set(false, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
    // Walks a copy, because a callback run by Set may register or unregister toggles and so change
    // toggles_ during the loop. Members already off return from Set at once.
    for (auto& t : std::vector<Ref<Toggle>>(toggles_))
        if (Toggle* x = t.get(); x && x != on) x->Set(false, sendCallback);
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also drops entries whose toggle no longer exists.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [t](const Ref<Toggle>& r) { return !r.get() || r.get() == t; }),
                   toggles_.end());
}

// First makes sure something is on where the group demands it, then keeps only the first on toggle
// in registration order. For on, off, on, the third is switched off without an event.
void ToggleGroup::EnsureValidState() {
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty())
        if (Toggle* t = toggles_.front().get()) t->set_isOn(true);
    bool seen = false;
    for (auto& r : std::vector<Ref<Toggle>>(toggles_)) {
        Toggle* t = r.get();
        if (!t || !t->isOn()) continue;
        if (seen) t->SetIsOnWithoutNotify(false);
        seen = true;
    }
}

// ---- Slider -------------------------------------------------------------------------------------

float Slider::Clamp(float v) const {
    // The range may run backwards: minValue 10 with maxValue 0 still clamps to 0 to 10.
    float lo = minValue_ < maxValue_ ? minValue_ : maxValue_;
    float hi = minValue_ < maxValue_ ? maxValue_ : minValue_;
    v = v < lo ? lo : (v > hi ? hi : v);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float nv = Clamp(v);
    // An unchanged value neither redraws nor raises the event, so setting the same value from
    // inside a handler doesn't loop.
    if (nv == value_) return;
    value_ = nv;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::set_minValue(float v) {
    if (v == minValue_) return;
    minValue_ = v;
    Set(value_, true);
    // Needed even though Set redraws, because Set returns early when the value itself stays the
    // same. With value 5, raising the maximum from 10 to 20 moves the handle from 0.5 to 0.25; a
    // new minimum shifts it likewise.
    UpdateVisuals();
}

void Slider::set_maxValue(float v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool on) {
    if (on == wholeNumbers_) return;
    wholeNumbers_ = on;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A backward one works as it is: value 7.5 between 10 and
    // 0 gives -2.5 / -10 = 0.25.
    if (minValue_ == maxValue_) return 0.0f;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::set_normalizedValue(float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    set_value(minValue_ + (maxValue_ - minValue_) * t);
}

namespace {
// The result indexes vector components: 0 for x, 1 for y.
int AxisOf(Slider::Direction d) {
    return (d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft) ? 0 : 1;
}
bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
RectTransform* AsRect(Transform* t) {
    return t && t->IsRectTransform() ? static_cast<RectTransform*>(t) : nullptr;
}
}  // namespace

void Slider::UpdateVisuals() {
    int axis = AxisOf(direction);
    bool rev = Reversed(direction);
    float nv = normalizedValue();
    if (Transform* ft = fillRect.get()) {
        Image* img = ft->GetComponent<Image>();
        // A filled image shows the value through its fill amount, and its anchors are left alone.
        // Any other fill is stretched by its anchors along the slide axis: at 0.25 it covers 0 to
        // 0.25, or 0.75 to 1 when reversed.
        if (img && img->type == Image::Type::Filled) {
            img->set_fillAmount(nv);
        } else if (RectTransform* r = AsRect(ft)) {
            Vector2 mn = r->anchorMin(), mx = r->anchorMax();
            mn[axis] = rev ? 1.0f - nv : 0.0f;
            mx[axis] = rev ? 1.0f : nv;
            r->set_anchorMin(mn);
            r->set_anchorMax(mx);
        }
    }
    if (RectTransform* h = AsRect(handleRect.get())) {
        Vector2 mn = h->anchorMin(), mx = h->anchorMax();
        // Both anchors meet at one point, so the handle moves along the track without being
        // stretched on that axis.
        mn[axis] = mx[axis] = rev ? 1.0f - nv : nv;
        h->set_anchorMin(mn);
        h->set_anchorMax(mx);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // Measures against the parent of the handle or fill, since those two move with the value and
    // would shift the scale during the drag. This object's own rectangle is the last resort.
    Transform* area = handleRect ? handleRect->parent() : (fillRect ? fillRect->parent() : nullptr);
    RectTransform* r = AsRect(area);
    if (!r) r = RectTransformOf(gameObject());
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(r, e.position, e.pressEventCamera(), local)) return;
    int axis = AxisOf(direction);
    Rect rc = r->rect();
    float size = rc.size()[axis];
    if (size <= 0.0f) return;
    // A track 200 wide starting at -100 with the pointer at 50 gives 150 / 200 = 0.75, or 0.25
    // when reversed. A pointer beyond either end is held at 0 or 1.
    float t = (local[axis] - rc.min()[axis]) / size;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    set_normalizedValue(Reversed(direction) ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // A press alone moves the value to the pointer, before any drag.
    if (IsInteractable() && e.button == PointerEventData::InputButton::Left) UpdateDrag(e);
}

// The handle should follow from the first movement, without waiting for the drag threshold.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable() && e.button == PointerEventData::InputButton::Left) UpdateDrag(e);
}

void Slider::Internal_Enable() {
    Selectable::Internal_Enable();
    UpdateVisuals();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    // A copy: a call may change the list (or destroy the button).
    std::vector<ButtonCall> calls = onClickCalls;
    // Each target is looked up just before its call, so one that is gone by then, perhaps through
    // an earlier call, is skipped.
    for (const ButtonCall& c : calls)
        if (GameObject* go = c.target.get()) go->SendMessage(c.operation, SendMessageOptions::RequireReceiver);
    // True means the click was accepted, even if nothing was listening.
    return true;
}

}  // namespace platform
