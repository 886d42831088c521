#pragma once
// The steering wheel: the finger turns it about its centre, up to MaxMinRotationAngle either way, and
// it eases back to straight once let go. Feeds the "Horizontal" axis with angle / MaxMinRotationAngle.
#include <memory>
#include <string>

#include "platform/input/VirtualInput.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

class Wheel : public platform::GameBehaviour,
              public platform::PointerDownHandler,
              public platform::DragHandler,
              public platform::PointerUpHandler {
public:
    int MovementRange = 100;  // not read by the wheel
    platform::Ref<platform::GameObject> WheelImage;
    float MaxMinRotationAngle = 540.0f;  // degrees
    float WheelMoveSmoothness = 1.0f;    // self-centring rate
    std::string horizontalAxisName = "Horizontal";

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override { TurnWheel(); }
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    void TurnWheel();
    void UpdateVirtualAxes(float value);

    float currWheelAngle() const { return currWheelAngle_; }
    bool isSteering() const { return isSteering_; }

private:
    void FindImage();

    platform::Vector3 startPos_, tempWheelPos_, wheelStartPos_;
    std::shared_ptr<platform::VirtualAxis> horizontalVirtualAxis_;
    float wheelRadius_ = 0.0f;
    bool isSteering_ = false;
    float currWheelAngle_ = 0.0f, angleOld_ = 0.0f, angleNew_ = 0.0f;
    platform::Ref<platform::RectTransform> wheelTransform_;
};
