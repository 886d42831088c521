/*
 * Names the controls that feed the third-person input slots. UpdateInput looks each control up by
 * these strings, so a control has to be registered under exactly the same spelling.
 */
#pragma once
// The game's preset: the virtual axes and buttons of the on-screen controls, with keys as a desktop
// fallback for the buttons and the desktop move axes added to the stick.
#include "camera/InputManager.h"

class ThirdPersonInput : public GameInput {
public:
    static constexpr const char* ResetName = "Reset";
    static constexpr const char* HorizontalRName = "Horizontal_R";
    static constexpr const char* VerticalRName = "Vertical_R";
    static constexpr const char* MouseXName = "Mouse X";
    static constexpr const char* MouseYName = "Mouse Y";
    // The desktop axes are read through separate literals of the same spelling in UpdateInput, so
    // changing these two constants affects the on-screen stick alone.
    static constexpr const char* HorizontalName = "Horizontal";
    static constexpr const char* VerticalName = "Vertical";
    static constexpr const char* AimName = "Aim";
    static constexpr const char* FireName = "Fire";
    static constexpr const char* CrouchName = "Crouch";
    static constexpr const char* WalkName = "Walk";
    static constexpr const char* JumpName = "Jump";
    static constexpr const char* SprintName = "Sprint";
    // Jab fills the MeleeArm slot and Cross the MeleeFoot slot; the names differ from the slots
    // they serve.
    static constexpr const char* JabName = "Jab";
    static constexpr const char* CrossName = "Cross";
    static constexpr const char* ShootRopeName = "ShootRope";
    static constexpr const char* FlyName = "Fly";
    static constexpr const char* ActionName = "Action";
    static constexpr const char* LaserName = "Laser";
    static constexpr const char* FlameName = "Flame";
    static constexpr const char* WebthrowName = "Webthrow";
    static constexpr const char* BallonthrowName = "Ballonthrow";
    static constexpr const char* BubblethrowName = "Bubblethrow";

    // Must stay in step with what UpdateInput writes, as it tells callers which preset this object
    // is.
    InputPreset PresetType() const override { return InputPreset::ThirdPerson; }
    void UpdateInput(InputArray& inputs) override;
};
