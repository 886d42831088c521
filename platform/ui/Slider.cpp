/*
 * Keeps a slider's value inside its limits and reports changes. The setters go through Set, which
 * clamps first and compares afterwards, so listeners hear only of a value that really moved.
 */
#include "platform/ui/Selectable.h"

#include <cmath>

namespace platform {

float Slider::Clamp(float v) const {
    // The limits may come in reverse order: with minimum 10 and maximum 0, a value of 12 becomes
    // 10, and normalizedValue reads 2.5 as 0.75.
    float lo = minValue_ < maxValue_ ? minValue_ : maxValue_;
    float hi = minValue_ < maxValue_ ? maxValue_ : minValue_;
    v = v < lo ? lo : (v > hi ? hi : v);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float nv = Clamp(v);
    if (nv == value_) return;
    value_ = nv;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::set_minValue(float v) {
    if (v == minValue_) return;
    minValue_ = v;
    Set(value_, true);
}

void Slider::set_maxValue(float v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
}

void Slider::set_wholeNumbers(bool on) {
    if (on == wholeNumbers_) return;
    wholeNumbers_ = on;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0.0f;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::set_normalizedValue(float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    set_value(minValue_ + (maxValue_ - minValue_) * t);
}

}  // namespace platform
