#pragma once
// A floating stick and swipe pad in one (the aim stick of the look area, vehicle sticks). While the
// finger moves it reports the pad direction; when the finger rests it falls back to the stick's
// deflection from the ring, which is dragged along behind the finger.
#include <memory>
#include <string>

#include "platform/input/VirtualInput.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

class JoyPad : public platform::GameBehaviour, public platform::PointerDownHandler, public platform::PointerUpHandler {
public:
    enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };
    enum class ControlStyle { Absolute = 0, Relative = 1, Swipe = 2, Look = 3 };

    int MovementRange = 100;  // pixels
    platform::Ref<platform::GameObject> Thumb, Base;
    AxisOption AxesToUse = AxisOption::Both;
    std::string HorizontalAxisName = "Horizontal", VerticalAxisName = "Vertical";
    ControlStyle PadControlStyle = ControlStyle::Swipe;
    bool UseJoy = true;
    float JoySensitivity = 1.0f;
    // Dead zone as a fraction of MovementRange.
    float JoySensitivityLimit = 0.0f;
    float Multipler = 1.0f;
    bool UsePad = true;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    void ResetJoyPad();
    void ResetJoypadPosition();
    platform::Vector3 GetJoyValue(const platform::Vector3& localOffset) const;
    // The dead zone on one axis: 0 up to minLimit * maxVal, then linear up to +-1 at maxVal.
    static float ClampTwoSided(float subject, float maxVal, float minLimit);
    void UpdateVirtualAxes(const platform::Vector3& value);

    bool dragging() const { return dragging_; }
    platform::Vector3 pointerDelta() const { return pointerDelta_; }

private:
    void FindParts();

    bool useX_ = false, useY_ = false;
    std::shared_ptr<platform::VirtualAxis> horizontalVirtualAxis_, verticalVirtualAxis_;
    platform::Ref<platform::RectTransform> thumbRect_, baseRect_;
    platform::Vector3 thumbStartPosition_, baseStartPosition_;
    bool startsStored_ = false;
    platform::Vector3 onDownPosition_, pointerDelta_, previousTouchPos_;
    bool dragging_ = false;
    std::shared_ptr<platform::PointerEventData> pointerData_;
    float maxScreenSide_ = 1.0f;
};
