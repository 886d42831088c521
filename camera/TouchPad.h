#pragma once
// The camera pad of the look area. In the Look style it reports the finger's travel per frame divided
// by the larger screen side, so turning speed does not depend on the screen size.
#include <memory>
#include <string>

#include "platform/input/VirtualInput.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/ui/EventSystem.h"

class TouchPad : public platform::GameBehaviour, public platform::PointerDownHandler, public platform::PointerUpHandler {
public:
    enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };
    enum class ControlStyle { Absolute = 0, Relative = 1, Swipe = 2, Look = 3 };

    AxisOption AxesToUse = AxisOption::Both;
    float Sensitivity = 1.0f;
    ControlStyle ControlType = ControlStyle::Look;
    std::string HorizontalAxisName = "Horizontal", VerticalAxisName = "Vertical";

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    // The pointer's position, or the last one seen once the event is gone.
    platform::Vector3 GetInputPosition();
    void UpdateVirtualAxes(const platform::Vector3& value);

    bool dragging() const { return dragging_; }
    platform::Vector3 pointerDelta() const { return pointerDelta_; }

private:
    bool useX_ = false, useY_ = false;
    std::shared_ptr<platform::VirtualAxis> horizontalVirtualAxis_, verticalVirtualAxis_;
    bool dragging_ = false;
    std::shared_ptr<platform::PointerEventData> pointerData_;
    platform::Vector3 onDownPosition_, previousTouchPos_, pointerDelta_, lastInput_;
    float maxScreenSide_ = 1.0f;
};
