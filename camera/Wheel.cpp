#include "camera/Wheel.h"

#include <cmath>

#include "camera/WidgetUtil.h"
#include "platform/math/Maths.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

using platform::Maths;
using platform::Vector3;

void Wheel::FindImage() {
    if (wheelTransform_ || !WheelImage) return;
    wheelTransform_ = platform::RectTransformOf(WheelImage.get());
    startPos_ = wheelStartPos_ = wheelTransform_->position();
    // Half the image's height in world units: the local-to-world scale is how far (1, 1, 1) reaches.
    Vector3 one(1.0f, 1.0f, 1.0f);
    float scale = wheelTransform_->TransformVector(one).magnitude() / one.magnitude();
    wheelRadius_ = wheelTransform_->rect().height * 0.5f * scale;
}

void Wheel::Start() { FindImage(); }

void Wheel::OnEnable() {
    horizontalVirtualAxis_ = platform::VirtualInput::RegisterAxis(horizontalAxisName);
    isSteering_ = false;
}

void Wheel::OnDisable() { widgets::Unregister(horizontalVirtualAxis_); }

void Wheel::OnPointerDown(platform::PointerEventData& e) {
    FindImage();
    Vector3 p = widgets::OnScreen(e.position);
    Vector3 u = widgets::UnitOrZero(p - startPos_);
    // The wheel comes under the finger so that the touch lands on its rim.
    tempWheelPos_ = p - u * wheelRadius_;
    tempWheelPos_.z = 0.0f;
    if (wheelTransform_) wheelTransform_->set_position(tempWheelPos_);
    OnDrag(e);
}

void Wheel::OnDrag(platform::PointerEventData& e) {
    Vector3 v = widgets::UnitOrZero(widgets::OnScreen(e.position) - tempWheelPos_);
    // A finger on the centre itself has no direction: the angle stays (the arctangent would give NaN).
    if (widgets::IsExactlyZero(v)) return;
    float a = std::atan(v.y / v.x) * Maths::Rad2Deg;  // -90..90; v.x == 0 gives +-90
    if (!isSteering_) {
        isSteering_ = true;
        angleOld_ = angleNew_ = a;
    }
    angleOld_ = angleNew_;
    angleNew_ = a;
    float step = a - angleOld_;
    // The arctangent jumps by half a turn where the finger crosses the vertical.
    if (std::fabs(step) > 90.0f) step = 0.0f;
    currWheelAngle_ = Maths::Clamp(currWheelAngle_ + step, -MaxMinRotationAngle, MaxMinRotationAngle);
    widgets::Write(horizontalVirtualAxis_, currWheelAngle_ / MaxMinRotationAngle);
}

void Wheel::OnPointerUp(platform::PointerEventData&) {
    isSteering_ = false;
    transform()->set_position(startPos_);
    if (wheelTransform_) wheelTransform_->set_position(wheelStartPos_);
}

void Wheel::TurnWheel() {
    if (!isSteering_ && currWheelAngle_ != 0.0f) {
        currWheelAngle_ = Maths::Lerp(currWheelAngle_, 0.0f, Maths::Clamp01(platform::Time::deltaTime() * WheelMoveSmoothness));
        widgets::Write(horizontalVirtualAxis_, currWheelAngle_ / MaxMinRotationAngle);
    }
    if (wheelTransform_) wheelTransform_->set_localRotation(platform::Quaternion::Euler(0.0f, 0.0f, currWheelAngle_));
}

void Wheel::UpdateVirtualAxes(float value) { widgets::Write(horizontalVirtualAxis_, value / MaxMinRotationAngle); }
