#pragma once
// The camera framework's own touch controls: a few on-screen controls (stick, camera panel, button,
// pinch zoom, twist, pan) fed by up to two touches, read by the framework's input presets through
// the input wrapper on a device. The mouse stands in for a touch, so the controls work with a mouse
// too. Positions and sizes are fractions of the screen from its bottom left corner.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camera/InputFilter.h"
#include "camera/InputType.h"
#include "camera/InputWrapper.h"
#include "platform/core/TypeInfo.h"
#include "platform/input/Input.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace platform {
class Image;
class Text;
class RectTransform;
class Sprite;
}  // namespace platform

enum class TouchStatus : int32_t { Invalid = 0, Start = 1, Stationary = 2, Moving = 3, End = 4 };

// One finger as the controls see it.
struct SimTouch {
    int FingerId = -1;
    platform::Vector2 Position, StartPosition, DeltaPosition;
    TouchStatus Status = TouchStatus::Invalid;
    int TapCount = 0;
    float PressTime = 0.0f;  // seconds since it began
};

// Up to `maxTouches` fingers, from the device's touches or else the left mouse button.
class TouchProcessor {
public:
    explicit TouchProcessor(int maxTouches = 2);
    // Reads this frame's touches; a finger that ended last frame frees its slot.
    void ScanInput();
    // As ScanInput, from a given list (tests, and the mouse's stand-in).
    void Feed(const std::vector<platform::Touch>& touches, float now);
    int GetActiveTouchCount() const;
    const SimTouch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
    int MaxTouches() const { return static_cast<int>(touches_.size()); }

private:
    std::vector<SimTouch> touches_;
    std::vector<float> startTimes_;
    // The mouse's stand-in finger.
    bool mouseDown_ = false;
    platform::Vector2 mouseLast_;
    float lastClick_ = -10.0f;
    int clicks_ = 0;
};

enum class ControlType : int32_t { None = 0, Stick = 1, CameraPanel = 2, Button = 3, Zoom = 4, Rotate = 5, Pan = 6 };
enum class ControlSide : int32_t { Left = 0, Right = 1, Arbitrary = 2 };
enum class ControlPriority : int32_t { Pan = 0, ZoomRotate = 1 };
enum class ButtonState : int32_t { Pressed = 0, Begin = 1, End = 2, None = 3 };

class BaseControl : public platform::GameBehaviour {
public:
    platform::Vector2 Position, Size;
    bool PreserveTextureRatio = true;
    ControlSide Side = ControlSide::Arbitrary;
    // The input group switched off in the input manager while a touch is on the control.
    InputGroup DisableInputGroup = InputGroup::None;
    int TouchIndex = -1, TouchIndexAux = -1;
    std::string InputKey0, InputKey1;
    bool HideGUI = false;
    int Priority = 0;
    float OperationTimer = 0.0f;
    bool Active = true;
    bool Operating = false;
    int Operations = 0;

    virtual ControlType Type() const = 0;
    // One frame of touches; `claimed` marks the touches another control holds.
    virtual void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) = 0;
    virtual void ResetControl();
    // The control's screen rectangle in pixels (square around its centre when the ratio is kept).
    platform::Rect ScreenRect() const;
    bool Contains(const platform::Vector2& p) const;
    // Whether a touch starting at p may take this control (its side of the screen).
    bool SideAllows(const platform::Vector2& p) const;

    // What the control reports; false for a name it does not answer.
    virtual bool Axis(std::string_view, float&) const { return false; }
    virtual bool Gesture(std::string_view, platform::Vector2&) const { return false; }
    virtual bool ButtonOf(std::string_view, bool&, bool&, bool&) const { return false; }

    void OnDisable() override;

protected:
    // A free touch that starts on the control this frame; -1 when none.
    int StartingTouch(const TouchProcessor& touches, const std::vector<bool>& claimed) const;
    void BeginOperating();
    void EndOperating();
    // A pinch or twist frame: the two fingers now and a frame ago; false when there are not two on
    // the control, or the pan takes this move.
    bool TwoFingerFrame(const TouchProcessor& touches, const std::vector<bool>& claimed, platform::Vector2& a, platform::Vector2& b,
                        platform::Vector2& a0, platform::Vector2& b0);
};

class Stick : public BaseControl {
public:
    platform::Vector2 Value;  // within the unit circle
    ControlType Type() const override { return ControlType::Stick; }
    void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) override;
    void ResetControl() override;
    bool Axis(std::string_view name, float& out) const override;
};

class CameraPanel : public BaseControl {
public:
    float Sensitivity = 1.0f;
    platform::Vector2 Delta;  // filtered movement per frame, in screen heights
    ControlType Type() const override { return ControlType::CameraPanel; }
    void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) override;
    void ResetControl() override;
    bool Axis(std::string_view name, float& out) const override;

private:
    InputFilter filter_{10, 0.5f};
};

class Button : public BaseControl {
public:
    bool Toggle = false;  // each tap flips it
    bool Hold = false;    // stays pressed while the finger slides off
    bool Drag = false;    // a finger sliding onto it presses it
    ButtonState State = ButtonState::None;
    bool Pressed = false;
    ControlType Type() const override { return ControlType::Button; }
    void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) override;
    void ResetControl() override;
    bool ButtonOf(std::string_view name, bool& held, bool& down, bool& up) const override;
};

// Two-finger controls; one finger does nothing.
class Zoom : public BaseControl {
public:
    float Sensitivity = 1.0f;
    float ZoomDelta = 0.0f;  // change of the fingers' distance this frame, in screen heights
    ControlType Type() const override { return ControlType::Zoom; }
    void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) override;
    void ResetControl() override;
    bool Gesture(std::string_view name, platform::Vector2& out) const override;
};

class Rotate : public BaseControl {
public:
    float Sensitivity = 1.0f;
    float RotateDelta = 0.0f;  // degrees the fingers turned this frame
    ControlType Type() const override { return ControlType::Rotate; }
    void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) override;
    void ResetControl() override;
    bool Gesture(std::string_view name, platform::Vector2& out) const override;
};

class Pan : public BaseControl {
public:
    float Sensitivity = 1.0f;
    bool SingleTouch = true;  // one finger pans too
    platform::Vector2 PanDelta;  // in screen heights
    ControlType Type() const override { return ControlType::Pan; }
    void UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) override;
    void ResetControl() override;
    bool Gesture(std::string_view name, platform::Vector2& out) const override;
};

class MobileControls : public platform::GameBehaviour, public InputWrapper::TouchSource {
public:
    enum class Layout : int32_t { Empty = 0, FPS = 1, Orbit = 2, RPG = 3, RTS = 4, ThirdPerson = 5 };

    // One control of a layout file.
    struct ControlRecord {
        // The enumerations' values, as numbers.
        int32_t Type = 0;
        platform::Vector2 Position, Size;
        bool PreserveTextureRatio = true;
        int32_t Side = static_cast<int32_t>(ControlSide::Arbitrary);
        int32_t DisableInputGroup = static_cast<int32_t>(InputGroup::None);
        std::string InputKey0, InputKey1;
        bool HideGUI = false;
        int Priority = 0;
        float Sensitivity = 1.0f;
        bool Toggle = false, Hold = false, Drag = false;
        bool SingleTouch = true;  // a pan control's: one finger pans too
        friend platform::TypeInfo& DescribeType(platform::TypeTag<ControlRecord>);
    };

    // The registered one, else the one under the camera root, else a new "MobileControls" there.
    static MobileControls* Instance();

    Layout CurrentLayout = Layout::Empty;
    // Which two-finger gesture wins when the fingers both pan and pinch.
    ControlPriority GesturePriority = ControlPriority::ZoomRotate;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Replaces the controls by those of "Config/MobileLayouts/<name>Layout"; false (with an error
    // line) when the file does not read; the Empty layout has none.
    bool SetLayout(Layout layout);
    static std::string LayoutResource(Layout layout);
    // The controls on this object, in order.
    std::vector<BaseControl*> Controls() const;
    TouchProcessor& Touches() { return touches_; }
    // One frame of the controls from the touch processor as it stands (Update scans first).
    void UpdateControls();

    // A button name finds the first control answering to it; axes come from sticks and camera
    // panels; gestures from the zoom, rotate and pan controls while they operate.
    bool Axis(std::string_view name, float& out) const override;
    bool Axis2(std::string_view name, platform::Vector2& out) const override;
    bool Gesture(std::string_view name, platform::Vector2& out) const override;
    bool Button(std::string_view name, bool& held, bool& down, bool& up) const override;

private:
    static platform::Ref<MobileControls> instance;
    TouchProcessor touches_{2};
    // The drawing: one picture per control on an overlay canvas of its own.
    struct Look {
        platform::Ref<BaseControl> control;
        platform::Ref<platform::RectTransform> frame, knob;
        platform::Ref<platform::Image> image, knobImage;
        platform::Ref<platform::Text> label;
    };
    std::vector<Look> looks_;
    platform::Ref<platform::GameObject> canvas_;
    void Draw();
    Look MakeLook(BaseControl* control);
};
