#pragma once
// Small helpers the touch widgets share. Control panels live on a screen-overlay canvas, where world
// units are screen pixels, so a pointer's screen position is a world position with z = 0.
#include <memory>
#include <string>

#include "platform/input/VirtualInput.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace widgets {

inline platform::Vector3 OnScreen(const platform::Vector2& p) { return platform::Vector3(p.x, p.y, 0.0f); }

// The unit vector of v; zero when v is not longer than 0.00001.
inline platform::Vector3 UnitOrZero(const platform::Vector3& v) {
    float m = v.magnitude();
    return m > 0.00001f ? v / m : platform::Vector3(0.0f, 0.0f, 0.0f);
}

inline bool IsExactlyZero(const platform::Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Registers an axis when the widget uses that direction.
inline std::shared_ptr<platform::VirtualAxis> Register(bool used, const std::string& name) {
    return used ? platform::VirtualInput::RegisterAxis(name) : nullptr;
}

inline void Unregister(std::shared_ptr<platform::VirtualAxis>& axis) {
    if (!axis) return;
    platform::VirtualInput::UnregisterAxis(axis->name());
    axis.reset();
}

inline void Write(const std::shared_ptr<platform::VirtualAxis>& axis, float v) {
    if (axis) axis->Update(v);
}

}  // namespace widgets
