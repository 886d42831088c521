#pragma once
// The floating move stick: it comes up under the finger (unless placed statically), the knob stays
// within MovementRange of the ring, and the deflection passes through a response curve.
#include <memory>
#include <optional>
#include <string>

#include "platform/input/VirtualInput.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

class Joystick : public platform::GameBehaviour,
                 public platform::PointerDownHandler,
                 public platform::DragHandler,
                 public platform::PointerUpHandler {
public:
    enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

    // Logs the raw and the curved output while the game's diagnostics are on.
    bool DebugLog = false;
    int MovementRange = 100;  // pixels
    platform::Ref<platform::GameObject> Thumb, Base;
    bool StaticPosition = false;
    // Deflection fraction to axis value; empty passes the fraction through.
    std::optional<platform::AnimationCurve> InputModefaer = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal", verticalAxisName = "Vertical";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    void ResetJoyStick();
    // Moves the knob after the pointer and returns the deflection, each axis clamped to the range.
    platform::Vector3 CalcInput(const platform::PointerEventData& e);
    void UpdateVirtualAxes(const platform::Vector3& value);

private:
    void FindParts();
    void ResetPositions();

    bool useX_ = false, useY_ = false;
    std::shared_ptr<platform::VirtualAxis> horizontalVirtualAxis_, verticalVirtualAxis_;
    platform::Ref<platform::RectTransform> thumbRect_, baseRect_;
    platform::Vector3 thumbStartPosition_, baseStartPosition_;
    bool startsStored_ = false;
};
