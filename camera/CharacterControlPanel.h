#pragma once
// The character's panels: the move stick, the look pad and the aim pad the look area switches to.
#include "camera/ControlPanel.h"
#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/TouchPad.h"
#include "platform/scene/Ref.h"

// Open: the look pad and the move stick on, the aim pad off until a finger is on the look area.
// Close: all three off.
struct CharacterWidgets {
    platform::Ref<JoyPad> AimJoystick;
    platform::Ref<TouchPad> RotatePad;
    platform::Ref<Joystick> MoveJoystick;
    void Open();
    void Close();
};

class CharacterControlPanel : public ControlPanel {
public:
    CharacterWidgets widgets;
    void OnOpen() override { widgets.Open(); }
    void OnClose() override { widgets.Close(); }
};

class CharacterFlyControlPanel : public ControlPanel {
public:
    CharacterWidgets widgets;
    void OnOpen() override { widgets.Open(); }
    void OnClose() override { widgets.Close(); }
};

// The on-foot and flight sub-panels of the character's panel.
class SubCharacterPanel : public SubPanel {
public:
    CharacterWidgets widgets;
    void OnOpen() override { widgets.Open(); }
    void OnClose() override { widgets.Close(); }
};
