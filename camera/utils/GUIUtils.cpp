/*
 * Draws the editor rows by passing values by reference to the developer GUI and reporting whether
 * they changed. Scalars, switches and text go straight to a DevGui control, while vectors are
 * split into one text field per component. No state is kept between calls, so the caller's
 * variable is the only copy of the value.
 */
#include "camera/utils/GUIUtils.h"

#include <cmath>
#include <cstdlib>

#include "platform/render/DevGui.h"

namespace CameraFramework {

using platform::DevGui;

namespace {
// One text field per component; a change counts when it is larger than 1e-10.
bool Component(const std::string& id, float& value) {
    std::string text = std::to_string(value);
    if (!DevGui::TextField(id, text)) return false;
    char* end = nullptr;
    float parsed = std::strtof(text.c_str(), &end);
    // Rejects text that does not start with a number, as well as infinities and NaN, leaving value
    // untouched. Trailing characters are ignored, so "1.5x" is read as 1.5.
    if (end == text.c_str() || !std::isfinite(parsed) || std::fabs(parsed - value) <= 1e-10f) return false;
    value = parsed;
    return true;
}
}  // namespace

bool GUIUtils::SliderEdit(const std::string& label, float min, float max, float& value) {
    return DevGui::Slider(label, value, min, max);
}

bool GUIUtils::Toggle(const std::string& label, bool& value) { return DevGui::Toggle(label, value); }

bool GUIUtils::String(const std::string& label, std::string& text) { return DevGui::TextField(label, text); }

bool GUIUtils::Vector2(const std::string& label, platform::Vector2& v) {
    DevGui::Label(label);
    bool changed = Component(label + " x", v.x);
    // The non-short-circuit |= keeps this field drawn even when x has just changed.
    changed |= Component(label + " y", v.y);
    return changed;
}

bool GUIUtils::Vector3(const std::string& label, platform::Vector3& v) {
    DevGui::Label(label);
    bool changed = Component(label + " x", v.x);
    changed |= Component(label + " y", v.y);
    changed |= Component(label + " z", v.z);
    return changed;
}

bool GUIUtils::Selection(const std::string&, const std::vector<std::string>&, int&) { return false; }

void GUIUtils::Separator(const std::string& label, float) {
    DevGui::Separator();
    DevGui::Label(label);
}

}  // namespace CameraFramework
