#pragma once
// Rows of the camera framework's live parameter editor on the developer GUI. Each returns whether
// the value changed.
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace CameraFramework {

class GUIUtils {
public:
    static constexpr float LabelWidth = 130.0f;
    static bool SliderEdit(const std::string& label, float min, float max, float& value);
    static bool Toggle(const std::string& label, bool& value);
    static bool String(const std::string& label, std::string& text);
    static bool Vector2(const std::string& label, platform::Vector2& v);
    static bool Vector3(const std::string& label, platform::Vector3& v);
    // Draws nothing and never reports a change.
    static bool Selection(const std::string& label, const std::vector<std::string>& options, int& index);
    static void Separator(const std::string& label, float height);
};

}  // namespace CameraFramework
