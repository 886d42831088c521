/*
 * Turns pointer events on a stick into two virtual axis values. A press moves the stick to the
 * pointer or, when it is static, counts as a drag. Each drag runs CalcInput, which moves the knob,
 * and then UpdateVirtualAxes, which scales and writes. OnEnable registers the axes, so it has to
 * come before any write. Release puts the parts back and writes zero.
 */
#include "camera/Joystick.h"

#include <cmath>
#include <string>

#include "camera/WidgetUtil.h"
#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"

using platform::Vector3;

void Joystick::FindParts() {
    // Start positions are kept once both parts are found; reading them again after a press would
    // store the moved place as home.
    if (startsStored_) return;
    if (Thumb) thumbRect_ = platform::RectTransformOf(Thumb.get());
    if (Base) baseRect_ = platform::RectTransformOf(Base.get());
    if (thumbRect_) thumbStartPosition_ = thumbRect_->anchoredPosition3D();
    if (baseRect_) baseStartPosition_ = baseRect_->anchoredPosition3D();
    // Fields set after creation are picked up at the next call.
    startsStored_ = thumbRect_ && baseRect_;
}

void Joystick::Awake() { FindParts(); }

void Joystick::ResetPositions() {
    FindParts();
    if (thumbRect_) thumbRect_->set_anchoredPosition3D(thumbStartPosition_);
    if (baseRect_) baseRect_->set_anchoredPosition3D(baseStartPosition_);
}

void Joystick::OnEnable() {
    useX_ = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    useY_ = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    horizontalVirtualAxis_ = widgets::Register(useX_, horizontalAxisName);
    verticalVirtualAxis_ = widgets::Register(useY_, verticalAxisName);
    ResetPositions();
}

void Joystick::OnDisable() {
    // Zero is written before the axes are unregistered, so the last deflection does not linger in
    // them.
    UpdateVirtualAxes(Vector3(0.0f, 0.0f, 0.0f));
    ResetPositions();
    widgets::Unregister(horizontalVirtualAxis_);
    widgets::Unregister(verticalVirtualAxis_);
}

void Joystick::OnPointerDown(platform::PointerEventData& e) {
    if (StaticPosition) {
        OnDrag(e);
        return;
    }
    Vector3 p = widgets::OnScreen(e.position);
    if (thumbRect_) thumbRect_->set_position(p);
    if (baseRect_) baseRect_->set_position(p);
}

void Joystick::OnDrag(platform::PointerEventData& e) { UpdateVirtualAxes(CalcInput(e)); }

void Joystick::OnPointerUp(platform::PointerEventData&) { ResetJoyStick(); }

void Joystick::ResetJoyStick() {
    ResetPositions();
    UpdateVirtualAxes(Vector3(0.0f, 0.0f, 0.0f));
}

Vector3 Joystick::CalcInput(const platform::PointerEventData& e) {
    if (!thumbRect_ || !baseRect_) return Vector3(0.0f, 0.0f, 0.0f);
    // Starting from the base keeps an unused axis level with the ring.
    Vector3 p = baseRect_->position();
    if (useX_) p.x = e.position.x;
    if (useY_) p.y = e.position.y;
    thumbRect_->set_position(Vector3(p.x, p.y, 0.0f));
    Vector3 d = thumbRect_->localPosition() - baseRect_->localPosition();
    float range = static_cast<float>(MovementRange);
    // The result is clamped per axis, the knob by distance. With a range of 100 and an offset of
    // (150, 30), the result is (100, 30) while the knob is drawn at about (98, 20).
    Vector3 result(platform::Maths::Clamp(d.x, -range, range), platform::Maths::Clamp(d.y, -range, range), 0.0f);
    if (d.magnitude() > range) {
        d = d.normalized() * range;
        thumbRect_->set_localPosition(baseRect_->localPosition() + d);
    }
    return result;
}

void Joystick::UpdateVirtualAxes(const Vector3& value) {
    float range = static_cast<float>(MovementRange);
    float x = value.x / range, y = value.y / range;
    float rawX = x, rawY = y;
    if (InputModefaer) {
        // The curve sees only the size of the deflection and the sign goes back on afterwards, so
        // one curve from 0 to 1 serves both directions.
        x = platform::Maths::Sign(x) * InputModefaer->Evaluate(std::fabs(x));
        y = platform::Maths::Sign(y) * InputModefaer->Evaluate(std::fabs(y));
    }
    if (DebugLog && Game::Managers::GameManager::ShowDebugs) {
        platform::Debug::Log("Joystick raw (" + std::to_string(rawX) + ", " + std::to_string(rawY) + ") curved (" +
                             std::to_string(x) + ", " + std::to_string(y) + ")");
    }
    if (useX_) widgets::Write(horizontalVirtualAxis_, x);
    if (useY_) widgets::Write(verticalVirtualAxis_, y);
}
