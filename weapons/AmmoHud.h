#pragma once
// The HUD's ammunition count: a text at the top right of the game interface, which the player's
// weapon controller fills with the current gun's cartridge and reserve.
namespace platform {
class RectTransform;
class Text;
}  // namespace platform
class WeaponController;

namespace AmmoHud {

constexpr const char* TextName = "AmmoText";

// Adds the text under the game interface and hands it to the controller given, else (in a live
// scene) to the player's when one exists.
platform::Text* Build(platform::RectTransform* gameUi, WeaponController* controller = nullptr);

}  // namespace AmmoHud
