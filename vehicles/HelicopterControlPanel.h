#pragma once
// The helicopter's own panel: the flight stick and the climb stick, the look pad that turns the
// view (and with it the nose), the gun's reload mark and the get-out button, shown 5 s after
// getting in (the flown helicopter then shows it only while it stands on the ground).
#include "camera/VehicleControlPanels.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"

class JoyPad;
class TouchPad;
class Joystick;

class HelicopterControlPanel : public DelayedGetOut {
public:
    static constexpr float kGetInAnimationLength = 5.0f;

    platform::Ref<JoyPad> AimJoystick;
    platform::Ref<TouchPad> RotatePad;
    platform::Ref<Joystick> MoveJoystick;
    platform::Ref<Joystick> ClimbJoystick;
    platform::Ref<platform::Image> ReloadIndicator;

    HelicopterControlPanel() { GetInAnimationLength = kGetInAnimationLength; }
    // The registered panel, or none.
    static HelicopterControlPanel* Instance() { return instance.get(); }
    void Awake() override { instance = this; }
    void OnDestroy() override;
    void OnOpen() override;
    void OnClose() override;

private:
    static platform::Ref<HelicopterControlPanel> instance;
};
