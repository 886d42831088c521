/*
 * Turns one finger's drag into values on up to two virtual axes. Pointer-down puts thumb and ring
 * under the finger and keeps the event; Update then reads that event's position every frame, moves
 * the parts and writes the axes. Pointer-up, disabling and a focus change all end in ResetJoyPad,
 * which restores the parts and writes zero. The axes are chosen and registered in OnEnable, so a
 * change to AxesToUse or the axis names takes effect at the next enable.
 */
#include "camera/JoyPad.h"

#include <algorithm>
#include <cmath>

#include "camera/WidgetUtil.h"
#include "platform/math/Maths.h"
#include "platform/render/Screen.h"

using platform::Vector3;

void JoyPad::FindParts() {
    // Once both parts are found the rest positions are fixed; reading them again after a drag
    // would make the dragged place the new rest position.
    if (startsStored_) return;
    if (Thumb) thumbRect_ = platform::RectTransformOf(Thumb.get());
    if (Base) baseRect_ = platform::RectTransformOf(Base.get());
    if (thumbRect_) thumbStartPosition_ = thumbRect_->anchoredPosition3D();
    if (baseRect_) baseStartPosition_ = baseRect_->anchoredPosition3D();
    // Fields set after creation are picked up at the next call.
    startsStored_ = thumbRect_ && baseRect_;
}

void JoyPad::Awake() { FindParts(); }

void JoyPad::OnEnable() {
    useX_ = AxesToUse == AxisOption::Both || AxesToUse == AxisOption::OnlyHorizontal;
    useY_ = AxesToUse == AxisOption::Both || AxesToUse == AxisOption::OnlyVertical;
    horizontalVirtualAxis_ = widgets::Register(useX_, HorizontalAxisName);
    verticalVirtualAxis_ = widgets::Register(useY_, VerticalAxisName);
    maxScreenSide_ = static_cast<float>(std::max(platform::Screen::width(), platform::Screen::height()));
}

void JoyPad::Start() {
    // Absolute style never takes its origin from the press, so it measures from the thumb's
    // position stored here.
    if (widgets::IsExactlyZero(onDownPosition_) && thumbRect_) {
        onDownPosition_ = previousTouchPos_ = thumbRect_->position();
    }
}

void JoyPad::OnDisable() {
    // The reset comes first so that zero is written before the axes are given up, and no reader is
    // left with the last deflection.
    ResetJoyPad();
    widgets::Unregister(horizontalVirtualAxis_);
    widgets::Unregister(verticalVirtualAxis_);
}

void JoyPad::OnApplicationFocus(bool) { ResetJoyPad(); }

void JoyPad::OnPointerDown(platform::PointerEventData& e) {
    dragging_ = true;
    pointerData_ = e.Keep();
    Vector3 p = widgets::OnScreen(e.position);
    if (thumbRect_) thumbRect_->set_position(p);
    if (baseRect_) baseRect_->set_position(p);
    if (PadControlStyle != ControlStyle::Absolute) onDownPosition_ = previousTouchPos_ = p;
}

void JoyPad::OnPointerUp(platform::PointerEventData&) { ResetJoyPad(); }

void JoyPad::ResetJoypadPosition() {
    FindParts();
    if (thumbRect_) thumbRect_->set_anchoredPosition3D(thumbStartPosition_);
    if (baseRect_) baseRect_->set_anchoredPosition3D(baseStartPosition_);
}

void JoyPad::ResetJoyPad() {
    ResetJoypadPosition();
    dragging_ = false;
    pointerData_.reset();
    UpdateVirtualAxes(Vector3(0.0f, 0.0f, 0.0f));
}

void JoyPad::Update() {
    if (!dragging_ || !(UseJoy || UsePad)) return;
    Vector3 p = pointerData_ ? widgets::OnScreen(pointerData_->position) : Vector3(0.0f, 0.0f, 0.0f);
    Vector3 d;
    if (thumbRect_ && baseRect_) {
        Vector3 base = baseRect_->position();
        // An unused axis takes the ring's own coordinate, so the thumb cannot leave the ring in
        // that direction.
        thumbRect_->set_position(Vector3(useX_ ? p.x : base.x, useY_ ? p.y : base.y, 0.0f));
        d = thumbRect_->localPosition() - baseRect_->localPosition();
        float range = static_cast<float>(MovementRange);
        // With a range of 100 and the thumb 150 to the right of the ring, the offset is cut to 100
        // and the ring follows by 50.
        Vector3 shortened = d.magnitude() > range ? d.normalized() * range : d;
        // The pad's parent sits at the right-hand screen edge: keep the ring a range away from the edges.
        Vector3 b = thumbRect_->localPosition() - shortened;
        float w = static_cast<float>(platform::Screen::width()), h = static_cast<float>(platform::Screen::height());
        // On a screen 1000 wide with a range of 100, x stays within -900 to -100. The offset d was
        // taken before the ring moved, so it may exceed the range; ClampTwoSided limits it later.
        b.x = platform::Maths::Clamp(b.x, -(w - range), -range);
        b.y = platform::Maths::Clamp(b.y, range, h - range);
        baseRect_->set_localPosition(b);
    }
    if (UsePad) {
        Vector3 delta;
        switch (PadControlStyle) {
            case ControlStyle::Look:
                onDownPosition_ = previousTouchPos_;
                // Look keeps the speed of the movement: 96 pixels in a frame on a 1920 pixel side
                // give 0.05. The other styles pass only a direction.
                delta = (p - previousTouchPos_) / maxScreenSide_;
                break;
            case ControlStyle::Swipe:
                onDownPosition_ = previousTouchPos_;
                delta = widgets::UnitOrZero(p - onDownPosition_);
                break;
            // Absolute and Relative keep their origin for the whole touch, so a finger resting
            // away from it still gives a direction.
            default: delta = widgets::UnitOrZero(p - onDownPosition_); break;
        }
        pointerDelta_ = delta;
        previousTouchPos_ = p;
        // A resting finger falls through to the stick only if UseJoy is on; otherwise the zero is
        // written here, or the axes would keep the last movement.
        if (!UseJoy || !widgets::IsExactlyZero(delta)) {
            UpdateVirtualAxes(delta * Multipler);
            return;
        }
    }
    pointerDelta_ = GetJoyValue(d) * JoySensitivity;
    UpdateVirtualAxes(pointerDelta_ * Multipler);
}

float JoyPad::ClampTwoSided(float subject, float maxVal, float minLimit) {
    float sign = subject < 0.0f ? -1.0f : (subject > 0.0f ? 1.0f : 0.0f);
    // With maxVal 100 and minLimit 0.2, a subject of 60 leaves 40 past the dead zone, and 40 / 0.8
    // / 100 gives 0.5.
    float v = platform::Maths::Clamp(std::fabs(subject) - minLimit * maxVal, 0.0f, (1.0f - minLimit) * maxVal);
    return sign * v / (1.0f - minLimit) / maxVal;
}

Vector3 JoyPad::GetJoyValue(const Vector3& d) const {
    float range = static_cast<float>(MovementRange), limit = JoySensitivityLimit;
    // A limit of 1 or a range of 0 would make ClampTwoSided divide by zero, so such settings read
    // as a centred stick.
    if (limit < 0.0f || limit >= 1.0f || range <= 0.0f) return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(ClampTwoSided(d.x, range, limit), ClampTwoSided(d.y, range, limit), 0.0f);
}

void JoyPad::UpdateVirtualAxes(const Vector3& value) {
    if (useX_) widgets::Write(horizontalVirtualAxis_, value.x);
    if (useY_) widgets::Write(verticalVirtualAxis_, value.y);
}
