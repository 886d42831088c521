#pragma once
// The reach of a weapon or cast left at 0: the view camera's far clip distance.

// Used when the scene has no camera yet (tests, headless set-up).
inline constexpr float DefaultFarClip = 1000.0f;

float WeaponFarClip();
