#pragma once
// The HUD's crosshair: its rest point at the screen centre and the image the aiming service moves
// and tints.
namespace platform {
class RectTransform;
}
class TargetManager;

namespace CrosshairHud {

constexpr float CrosshairSize = 48.0f;  // reference pixels of the 1920 x 1080 layout

// Adds "CrosshairStart" and "Crosshair" under the game interface and hands them to the scene's
// aiming service, made here when there is none.
TargetManager* Build(platform::RectTransform* gameUi);

}  // namespace CrosshairHud
