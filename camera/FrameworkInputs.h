#pragma once
// The camera framework's other input presets, for scenes that use its other camera modes. They read
// through the input wrapper (the touch layer on a device, keys and mouse on a desktop); the custom
// preset writes nothing itself and is fed from outside.
#include "camera/InputManager.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class FPSInput : public GameInput {
public:
    InputPreset PresetType() const override { return InputPreset::FPS; }
    void UpdateInput(InputArray& inputs) override;
};

class OrbitInput : public GameInput {
public:
    InputPreset PresetType() const override { return InputPreset::Orbit; }
    void UpdateInput(InputArray& inputs) override;

    // A second click within the double-click window resets the camera.
    bool DoubleClicked(bool clicked, float now);

private:
    float lastClick_ = -1.0f;
};

class RPGInput : public GameInput {
public:
    InputPreset PresetType() const override { return InputPreset::RPG; }
    void UpdateInput(InputArray& inputs) override;

    // The ground point under a screen position: the first hit of the ray from the main camera, else
    // where it meets the ground plane; false when it meets neither.
    static bool GroundPointUnder(const platform::Vector3& screen, platform::Vector3& point);
};

class RTSInput : public RPGInput {
public:
    InputPreset PresetType() const override { return InputPreset::RTS; }
    void UpdateInput(InputArray& inputs) override;
};

class CustomInput : public GameInput {
public:
    InputPreset PresetType() const override { return InputPreset::Custom; }
    void UpdateInput(InputArray&) override {}

    static void OnPan(const platform::Vector2& v) { Write(InputType::Pan, v); }
    static void OnZoom(float v) { Write(InputType::Zoom, v); }
    static void OnRotate(const platform::Vector2& v) { Write(InputType::Rotate, v); }
    static void OnMove(const platform::Vector2& v) { Write(InputType::Move, v); }
    static void OnAim(bool v) { Write(InputType::Aim, v); }
    static void OnFire(bool v) { Write(InputType::Fire, v); }
    static void OnCrouch(bool v) { Write(InputType::Crouch, v); }
    static void OnWalk(bool v) { Write(InputType::Walk, v); }
    static void OnSprint(bool v) { Write(InputType::Sprint, v); }
    static void OnJump(bool v) { Write(InputType::Jump, v); }
    static void OnDie(bool v) { Write(InputType::Die, v); }
    static void OnLaser(bool v) { Write(InputType::Laser, v); }
    static void OnFlame(bool v) { Write(InputType::Flame, v); }
    static void OnWaypoint(const platform::Vector3& v) { Write(InputType::WaypointPos, v); }

private:
    static void Write(InputType type, const InputValue& value);
};
