#pragma once
// The one way gameplay code reads the on-screen controls: virtual axes and buttons by name.
#include <string_view>

class Controls {
public:
    static float GetAxis(std::string_view axeName);
    // Held now.
    static bool GetButton(std::string_view btnName);
    // Pressed or released this frame.
    static bool GetButtonDown(std::string_view btnName);
    static bool GetButtonUp(std::string_view btnName);
};
