#pragma once
// Desktop input read by game code: keys, mouse, touches (the mouse stands in for one finger),
// named axes and buttons. Events arrive from the window or from the injection API below and take
// effect at the start of the next frame. A key or button pressed and released between two frames is
// down and held in the next frame and up in the one after, like a press that lasted one frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 rawPosition;
    Vector2 deltaPosition;
    float deltaTime = 0.0f;
    int tapCount = 0;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels from the bottom left of the screen.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool mousePresent() { return true; }

    static int touchCount();
    // Throws ArgumentOutOfRangeException outside [0, touchCount).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return false; }
    static bool multiTouchEnabled;
    // The left mouse button plays one finger (id 0) in the touch list.
    static bool simulateTouchWithMouse;
    // Whether the touch at `index` is the one the mouse plays (pointer events read the mouse apart).
    static bool Internal_IsMouseTouch(int index);

    // Smoothed named axes in [-1, 1] ("Horizontal", "Vertical"); mouse axes are movement. Unknown names
    // throw ArgumentException.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    // Whether GetAxis knows the name (it throws for the others).
    static bool HasAxis(std::string_view axisName);
    // "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel".
    static bool GetButton(std::string_view buttonName);
    static bool GetButtonDown(std::string_view buttonName);
    static bool GetButtonUp(std::string_view buttonName);
    static void ResetInputAxes();
    // Text typed this frame (UTF-8); a backspace reads as '\b', Return and Enter as '\n'.
    static const std::string& inputString();
};

enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };

class Cursor {
public:
    static CursorLockMode lockState();
    static void set_lockState(CursorLockMode mode);
    static bool visible();
    static void set_visible(bool on);
    // Set by the window to apply lock and visibility.
    using Hook = void (*)(CursorLockMode mode, bool visible);
    static void Internal_SetHook(Hook hook);
};

// The events a window delivers; tests and headless runs call the same. Positions are screen pixels
// from the bottom left.
class InputEvents {
public:
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void MouseButtonDown(int button);
    static void MouseButtonUp(int button);
    static void MouseMove(const Vector2& position);
    // Movement without a position change (a locked cursor).
    static void MouseDelta(const Vector2& delta);
    static void Scroll(const Vector2& delta);
    // Characters typed (the window's text input, UTF-8).
    static void Text(const std::string& utf8);
    static void TouchDown(int fingerId, const Vector2& position);
    static void TouchMove(int fingerId, const Vector2& position);
    static void TouchUp(int fingerId, const Vector2& position);
    // Application focus and pause, sent on to behaviours at the next frame.
    static void Focus(bool focused);
    static void Pause(bool paused);
    // Everything released and forgotten.
    static void Reset();
    // Reads the platform's pending events into the queue (the window installs one).
    using Pump = void (*)();
    static void SetPump(Pump pump);
};

}  // namespace platform
