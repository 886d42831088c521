/*
 * Turns axes, buttons, mouse and touch into the values of the input table that the camera modes
 * read. A preset's UpdateInput fills the slots for one style of control, and the strategy preset
 * builds on the top-down one. Slots such as Rotate are written on each call, while Pan and
 * WaypointPos are written only when there is something to report. CustomInput instead lets other
 * code write a single slot directly.
 */
#include "camera/FrameworkInputs.h"

#include <cmath>
#include <limits>

#include "camera/InputWrapper.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using platform::Vector2;
using platform::Vector3;

namespace {

// Nothing positive is smaller than denorm_min, so only a squared length of exactly zero counts as
// still; there is no dead zone here.
bool Still(const Vector2& v) { return v.sqrMagnitude() < std::numeric_limits<float>::denorm_min(); }

Vector2 Axes(const char* x, const char* y) { return Vector2(InputWrapper::GetAxis(x), InputWrapper::GetAxis(y)); }

Vector2 MouseDelta() { return Axes("Mouse X", "Mouse Y"); }

// The smoothed move stick, keys on a desktop.
void WriteMove(GameInput& preset, InputArray& inputs) {
    // The filter keeps its samples in the preset, so this should run once per update; a second
    // call would count the same axes twice.
    preset.padFilter.AddSample(Axes("Horizontal", "Vertical"));
    GameInput::SetInput(inputs, InputType::Move, preset.padFilter.value);
}

}  // namespace

void FPSInput::UpdateInput(InputArray& inputs) {
    Vector2 rotate = Axes("Horizontal_R", "Vertical_R");
    // The stick wins, and the mouse counts only while the stick is at rest.
    if (Still(rotate)) rotate = MouseDelta();
    SetInput(inputs, InputType::Rotate, rotate);
    WriteMove(*this, inputs);
    SetInput(inputs, InputType::Aim, InputWrapper::GetButton("Aim"));
    SetInput(inputs, InputType::Fire, InputWrapper::GetButton("Fire"));
    SetInput(inputs, InputType::Crouch, InputWrapper::GetButton("Crouch") || platform::Input::GetKey(platform::KeyCode::C));
    SetInput(inputs, InputType::Walk, InputWrapper::GetButton("Walk"));
    SetInput(inputs, InputType::Jump, InputWrapper::GetButton("Jump"));
    SetInput(inputs, InputType::Sprint, InputWrapper::GetButton("Sprint"));
}

// A negative lastClick_ means no click is waiting for its partner. With a timeout of 0.3, clicks
// at 1.0 and 1.2 make a pair and clear it, so a third at 1.3 starts a new pair instead of counting
// as another double click.
bool OrbitInput::DoubleClicked(bool clicked, float now) {
    if (!clicked) return false;
    const bool twice = lastClick_ >= 0.0f && now - lastClick_ <= InputManager::DoubleClickTimeout;
    lastClick_ = twice ? -1.0f : now;
    return twice;
}

void OrbitInput::UpdateInput(InputArray& inputs) {
    Vector2 pan;
    if (InputWrapper::GetTouchAxis2("Pan", pan) || InputWrapper::GetMouseButton(2) || InputWrapper::GetButton("Pan")) {
        // Off mobile, the mouse movement replaces whatever the touch axis delivered.
        if (!InputWrapper::Mobile) pan = MouseDelta();
        SetInput(inputs, InputType::Pan, pan);
    }
    float zoom = 0.0f;
    if (!InputWrapper::GetTouchAxis("Zoom", zoom)) zoom = InputWrapper::GetAxis("Mouse ScrollWheel");
    SetInput(inputs, InputType::Zoom, zoom);
    Vector2 rotate;
    if (!InputWrapper::GetTouchAxis2("Rotate", rotate)) {
        rotate = Axes("Horizontal_R", "Vertical_R");
        // Unlike the first-person preset, the mouse turns the view only while its left button is
        // held.
        if (Still(rotate) && InputWrapper::GetMouseButton(0)) rotate = MouseDelta();
    }
    SetInput(inputs, InputType::Rotate, rotate);
    const bool reset = InputWrapper::GetButton("Reset") ||
                       DoubleClicked(InputWrapper::GetMouseButtonDown(0), platform::Time::unscaledTime());
    SetInput(inputs, InputType::Reset, reset);
    WriteMove(*this, inputs);
}

// Takes the first collider within 1000 units, otherwise the point where the ray meets the plane at
// height 0. From height 10 with a direction y of -0.5, t is 20. A ray level with the plane or
// pointing away from it gives false and leaves the point unchanged.
bool RPGInput::GroundPointUnder(const Vector3& screen, Vector3& point) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return false;
    platform::Ray ray = cam->ScreenPointToRay(screen);
    platform::RaycastHit hit;
    if (platform::Physics::Raycast(ray.origin, ray.direction, hit, 1000.0f)) {
        point = hit.point();
        return true;
    }
    if (std::fabs(ray.direction.y) < 1e-6f) return false;
    float t = -ray.origin.y / ray.direction.y;
    if (t < 0.0f) return false;
    point = ray.origin + ray.direction * t;
    return true;
}

void RPGInput::UpdateInput(InputArray& inputs) {
    Vector2 rotate;
    if (InputWrapper::GetButton("RotatePan")) rotate = MouseDelta();
    if (Still(rotate)) rotate = Axes("Horizontal_R", "Vertical_R");
    // The buttons add to the mouse or stick value, and holding both cancels out.
    if (InputWrapper::GetButton("RotateLeft")) rotate.x -= 1.0f;
    if (InputWrapper::GetButton("RotateRight")) rotate.x += 1.0f;
    SetInput(inputs, InputType::Rotate, rotate);
    float zoom = InputWrapper::GetAxis("Mouse ScrollWheel");
    if (InputWrapper::GetButton("ZoomIn")) zoom += 0.1f;
    if (InputWrapper::GetButton("ZoomOut")) zoom -= 0.1f;
    float touchZoom = 0.0f;
    if (InputWrapper::GetTouchAxis("Zoom", touchZoom)) zoom += touchZoom;
    SetInput(inputs, InputType::Zoom, zoom);
    SetInput(inputs, InputType::Reset, InputWrapper::GetButton("Reset"));
    SetInput(inputs, InputType::Jump, InputWrapper::GetButton("Jump"));
    WriteMove(*this, inputs);
    Vector3 point;
    // The button is tested first, so the ray is cast only on the frame of the press.
    if (InputWrapper::GetButtonDown("Waypoint") && GroundPointUnder(InputWrapper::MousePosition(), point))
        SetInput(inputs, InputType::WaypointPos, point);
}

void RTSInput::UpdateInput(InputArray& inputs) {
    RPGInput::UpdateInput(inputs);
    Vector2 pan;
    // With neither touch nor button, Pan stays unwritten. RTSCameraMode tells a drag from coasting
    // by that slot's Valid flag, so writing a zero here would disturb its momentum.
    if (InputWrapper::GetTouchAxis2("Pan", pan))
        SetInput(inputs, InputType::Pan, pan);
    else if (InputWrapper::GetButton("Pan"))
        SetInput(inputs, InputType::Pan, MouseDelta());
}

void CustomInput::Write(InputType type, const InputValue& value) {
    // Without a manager the value is dropped silently.
    if (InputManager* manager = InputManager::Instance()) SetInput(manager->GetInputArray(), type, value);
}
