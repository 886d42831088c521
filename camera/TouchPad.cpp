/*
 * Turns a finger drag into values on two virtual axes. OnEnable registers the axes, a press starts
 * the drag, Update writes the movement while it lasts, and release sets the axes back to zero.
 */
#include "camera/TouchPad.h"

#include <algorithm>

#include "camera/WidgetUtil.h"
#include "platform/render/Screen.h"

using platform::Vector3;

void TouchPad::OnEnable() {
    useX_ = AxesToUse == AxisOption::Both || AxesToUse == AxisOption::OnlyHorizontal;
    useY_ = AxesToUse == AxisOption::Both || AxesToUse == AxisOption::OnlyVertical;
    horizontalVirtualAxis_ = widgets::Register(useX_, HorizontalAxisName);
    verticalVirtualAxis_ = widgets::Register(useY_, VerticalAxisName);
    maxScreenSide_ = static_cast<float>(std::max(platform::Screen::width(), platform::Screen::height()));
}

void TouchPad::OnDisable() {
    widgets::Unregister(horizontalVirtualAxis_);
    widgets::Unregister(verticalVirtualAxis_);
}

void TouchPad::OnPointerDown(platform::PointerEventData& e) {
    dragging_ = true;
    pointerData_ = e.Keep();
    // Absolute keeps its existing reference point instead of taking the touch point.
    if (ControlType != ControlStyle::Absolute) onDownPosition_ = previousTouchPos_ = widgets::OnScreen(e.position);
}

void TouchPad::OnPointerUp(platform::PointerEventData&) {
    dragging_ = false;
    pointerData_.reset();
    // Without this the axes would keep the last drag value.
    UpdateVirtualAxes(Vector3(0.0f, 0.0f, 0.0f));
}

Vector3 TouchPad::GetInputPosition() {
    if (pointerData_) lastInput_ = widgets::OnScreen(pointerData_->position);
    return lastInput_;
}

void TouchPad::Update() {
    if (!dragging_) return;
    Vector3 p = GetInputPosition();
    Vector3 delta;
    switch (ControlType) {
        case ControlStyle::Look:
            onDownPosition_ = previousTouchPos_;
            // Movement since the last update as a share of the longer screen side: 96 pixels of
            // 1920 give 0.05, and a resting finger gives 0.
            delta = (p - onDownPosition_) / maxScreenSide_;
            break;
        case ControlStyle::Swipe:
            onDownPosition_ = previousTouchPos_;
            delta = widgets::UnitOrZero(p - onDownPosition_);
            break;
        default: delta = widgets::UnitOrZero(p - onDownPosition_); break;
    }
    pointerDelta_ = delta;
    // Has to follow the switch, which still needs the previous position.
    previousTouchPos_ = p;
    UpdateVirtualAxes(delta * Sensitivity);
}

void TouchPad::UpdateVirtualAxes(const Vector3& value) {
    if (useX_) widgets::Write(horizontalVirtualAxis_, value.x);
    if (useY_) widgets::Write(verticalVirtualAxis_, value.y);
}
