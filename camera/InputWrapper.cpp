/*
 * Answers axis, button and mouse queries from one of two sources, chosen afresh on each call: the
 * registered touch source while Mobile is set, otherwise the platform input. The three button
 * queries share one helper and differ only in the edge they ask for. The mouse button queries look
 * at Mobile alone, so on a device they are false even when no touch source is registered.
 */
#include "camera/InputWrapper.h"

#include "platform/input/Input.h"

using platform::Input;
using platform::KeyCode;

bool InputWrapper::Mobile = false;
const InputWrapper::TouchSource* InputWrapper::touch_ = nullptr;

namespace {

struct Binding {
    std::string_view name;
    KeyCode key;
};

// The desktop keys of the framework's button names.
constexpr Binding kButtons[] = {
    {"Fire", KeyCode::Mouse0},      {"Aim", KeyCode::Mouse1},         {"Crouch", KeyCode::C},
    {"Walk", KeyCode::LeftAlt},     {"Jump", KeyCode::Space},         {"Sprint", KeyCode::LeftShift},
    {"Reset", KeyCode::R},          {"RotatePan", KeyCode::Mouse1},   {"RotateLeft", KeyCode::Q},
    {"RotateRight", KeyCode::E},    {"ZoomIn", KeyCode::Equals},      {"ZoomOut", KeyCode::Minus},
    {"Waypoint", KeyCode::Mouse0},  {"Pan", KeyCode::Mouse2},         {"Up", KeyCode::E},
    {"Down", KeyCode::Q},
};

KeyCode KeyOf(std::string_view name) {
    // Names may share a key: Fire and Waypoint both sit on Mouse0, so one click answers to both.
    for (const Binding& b : kButtons)
        if (b.name == name) return b.key;
    return KeyCode::None;
}

enum class Edge { Held, Down, Up };

bool Button(std::string_view name, Edge edge, const InputWrapper::TouchSource* touch) {
    // Once a touch source is in use its answer is final: a name it does not know reads as not
    // pressed and never reaches the key table. With Mobile set but no source, the keys still
    // answer.
    if (InputWrapper::Mobile && touch) {
        bool held = false, down = false, up = false;
        if (touch->Button(name, held, down, up)) return edge == Edge::Held ? held : edge == Edge::Down ? down : up;
        return false;
    }
    KeyCode key = KeyOf(name);
    if (key == KeyCode::None) return false;
    switch (edge) {
        case Edge::Held: return Input::GetKey(key);
        case Edge::Down: return Input::GetKeyDown(key);
        case Edge::Up: return Input::GetKeyUp(key);
    }
    return false;
}

}  // namespace

float InputWrapper::GetAxis(std::string_view name) {
    if (Mobile && touch_) {
        float v = 0.0f;
        return touch_->Axis(name, v) ? v : 0.0f;
    }
    // An axis the platform does not define reads as 0, the same as one at rest.
    return Input::HasAxis(name) ? Input::GetAxis(name) : 0.0f;
}

bool InputWrapper::GetButton(std::string_view name) { return Button(name, Edge::Held, touch_); }
bool InputWrapper::GetButtonDown(std::string_view name) { return Button(name, Edge::Down, touch_); }
bool InputWrapper::GetButtonUp(std::string_view name) { return Button(name, Edge::Up, touch_); }

bool InputWrapper::GetTouchAxis2(std::string_view name, platform::Vector2& out) {
    // A gesture in progress wins; the plain two-axis control is asked only when the gesture
    // reports false.
    return Mobile && touch_ && (touch_->Gesture(name, out) || touch_->Axis2(name, out));
}

bool InputWrapper::GetTouchAxis(std::string_view name, float& out) {
    if (!Mobile || !touch_) return false;
    platform::Vector2 g;
    // Only x of the gesture carries the one-axis value; y is dropped.
    if (touch_->Gesture(name, g)) return out = g.x, true;
    return touch_->Axis(name, out);
}

bool InputWrapper::MousePresent() { return !Mobile && Input::mousePresent(); }
// Unlike its neighbours this is not gated by Mobile, so it reports the platform's position on a
// device too.
platform::Vector3 InputWrapper::MousePosition() { return Input::mousePosition(); }
bool InputWrapper::GetMouseButton(int button) { return !Mobile && Input::GetMouseButton(button); }
bool InputWrapper::GetMouseButtonDown(int button) { return !Mobile && Input::GetMouseButtonDown(button); }
bool InputWrapper::GetMouseButtonUp(int button) { return !Mobile && Input::GetMouseButtonUp(button); }
