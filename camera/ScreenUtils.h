#pragma once
// The reference resolution the control panels are laid out for, and two screen-scale measures.
#include "platform/render/Screen.h"

class ScreenUtils {
public:
    static constexpr int EthalonWidth = 1920;
    static constexpr int EthalonHeight = 1080;

    static float ScaleRatio() {
        return static_cast<float>(platform::Screen::height() + platform::Screen::width()) / 3000.0f;
    }
    static float DpxRatio() {
        float dpi = platform::Screen::dpi();
        return dpi == 0.0f ? 1.0f : dpi / 160.0f;
    }
};
