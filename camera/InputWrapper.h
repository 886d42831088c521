#pragma once
// Where the camera framework's own input presets read their controls: on a touch device the
// framework's touch layer, on a desktop the engine's named axes and a table of keys and mouse
// buttons for the framework's button names. The game's preset reads the virtual input instead.
#include <string_view>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class InputWrapper {
public:
    // What a touch layer answers; each returns false for a name it has no control for.
    class TouchSource {
    public:
        virtual ~TouchSource() = default;
        virtual bool Axis(std::string_view name, float& out) const = 0;
        virtual bool Axis2(std::string_view name, platform::Vector2& out) const = 0;
        virtual bool Button(std::string_view name, bool& held, bool& down, bool& up) const = 0;
        // A gesture control ("Zoom", "Rotate", "Pan") while it operates; false otherwise.
        virtual bool Gesture(std::string_view name, platform::Vector2& out) const {
            (void)name, (void)out;
            return false;
        }
    };

    // Set every frame by the input manager from its device flag.
    static bool Mobile;

    // The touch layer in use on a device (none until one is enabled; the framework's touch
    // controls register themselves while enabled).
    static void SetTouchSource(const TouchSource* source) { touch_ = source; }
    static const TouchSource* GetTouchSource() { return touch_; }

    static float GetAxis(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // A two-axis touch control ("Pan", "Rotate") on a device; false on a desktop or without one.
    static bool GetTouchAxis2(std::string_view name, platform::Vector2& out);
    // A one-axis touch control ("Zoom") on a device; false on a desktop or without one.
    static bool GetTouchAxis(std::string_view name, float& out);

    static bool MousePresent();
    static platform::Vector3 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

private:
    static const TouchSource* touch_;
};
