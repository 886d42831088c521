#pragma once
// The vehicle panels. The bike, tank and mech panels show their get-out button only once the get-in
// animation has had time to play.
#include <vector>

#include "camera/CharacterControlPanel.h"
#include "camera/ControlPanel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "camera/ControlButtonManager.h"
#include "platform/ui/Image.h"

class JoyPad;
class TouchPad;
class Joystick;

// Enables every stick and joy pad under the panel (inactive ones too) when open.
class CarControlPanel : public ControlPanel {
public:
    void OnOpen() override { SetWidgets(true); }
    void OnClose() override { SetWidgets(false); }

private:
    void SetWidgets(bool on);
};

// The get-out button shown after a delay; the delay is dropped when the panel closes first, so a panel
// closed and shown again never brings the button up early.
class DelayedGetOut : public ControlPanel {
public:
    platform::Ref<platform::GameObject> GetOutButton;
    float GetInAnimationLength = 0.0f;

    void Update() override;
    bool GetOutPending() const { return getOutIn_ >= 0.0f; }

protected:
    void ScheduleGetOut() { getOutIn_ = GetInAnimationLength; }
    void CancelGetOut();

private:
    float getOutIn_ = -1.0f;  // seconds left; negative when nothing is pending
};

class BikeControlPanel : public DelayedGetOut {
public:
    std::vector<platform::Ref<Joystick>> Joysticks;
    platform::Ref<ControlButtonManager> ButtonManager;

    void OnOpen() override;
    void OnClose() override;
};

class TankControlPanel : public BikeControlPanel {
public:
    platform::Ref<platform::Image> ReloadIndicator;

    // Throws "TankControlPanel is not initialized" when no tank panel was created.
    static TankControlPanel* Instance();
    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<TankControlPanel> instance;
};

class MechControlPanel : public DelayedGetOut {
public:
    platform::Ref<JoyPad> AimJoystick;
    platform::Ref<TouchPad> RotatePad;
    platform::Ref<Joystick> MoveJoystick;
    platform::Ref<platform::Image> ReloadIndicator;
    platform::Ref<platform::GameObject> RotateRight, RotateLeft;
    bool isBigFoot = false;

    // Throws "MechControlPanel is not initialized" when no mech panel was created.
    static MechControlPanel* Instance();
    void Awake() override;
    void OnDestroy() override;
    void OnOpen() override;
    void OnClose() override;
    // The big-foot mech turns on the spot with these two buttons.
    void EnableToSideRotationButtons();

private:
    CharacterWidgets Widgets() const { return {AimJoystick, RotatePad, MoveJoystick}; }
    static platform::Ref<MechControlPanel> instance;
};
