/*
 * Turns queued window events into the keys, touches and axes that game code reads for one frame.
 * The InputEvents functions that report input only append to a queue; OnFrameStart clears the last
 * frame's edges, applies the queue in order, then derives the mouse's finger, the touch list and
 * the smoothed axes. That order matters: the mouse finger needs the button edges, and the touch
 * list needs the mouse finger. Input and Cursor read and write the one shared InputSystem, made on
 * first use.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/math/Maths.h"
#include "platform/scene/Engine.h"

namespace platform {
namespace {

enum class EventType { KeyDown, KeyUp, MouseMove, MouseDelta, Scroll, TouchDown, TouchMove, TouchUp, Focus, Pause, Text };

// One shape for all kinds: code holds a key code or a finger id, v a position or a movement, flag
// the focus or pause state, and text is used by Text alone.
struct InputEvent {
    EventType type;
    int code = 0;
    Vector2 v;
    bool flag = false;
    std::string text;
};

// One contact over several frames: began lasts one frame, upPending carries a lift that came in
// the landing frame, and ended marks the last frame in which the finger is listed.
struct Finger {
    Vector2 position, lastPosition;
    int tapCount = 1;
    bool began = false, ended = false, upPending = false, moved = false;
};

struct KeyAxis {
    KeyCode negative, positive, altNegative, altPositive;
    float value = 0.0f;
};

// Engine defaults for key axes: gravity 3, sensitivity 3, snap; mouse axes scale movement by 0.1.
constexpr float kAxisGravity = 3.0f, kAxisSensitivity = 3.0f, kAxisDead = 0.001f, kMouseSensitivity = 0.1f;
// Taps closer than this in time and space count as one multi-tap.
constexpr float kTapTime = 0.5f, kTapDistance = 30.0f;

class InputSystem final : public EngineSystem {
public:
    std::vector<InputEvent> queue;
    std::bitset<kKeyCodeCount> held, down, up;
    // Keys released in the frame they went down: they stay held through that frame and go up at
    // the start of the next, so a click shorter than a slow frame still reads as held.
    std::bitset<kKeyCodeCount> upNextFrame;
    Vector2 mousePos, mouseDelta, scroll;
    std::string inputString;
    std::map<int, Finger> fingers;
    // Kept apart from the fingers map so that a real finger with id 0 can exist beside it; its
    // contents count only while mouseFingerActive is set.
    Finger mouseFinger;
    bool mouseFingerActive = false;
    std::vector<Touch> touches;
    bool mouseTouchFirst = false;
    KeyAxis horizontal{KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D};
    KeyAxis vertical{KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W};
    // Far enough back that a first tap at time 0 comes 10 seconds later and counts as 1.
    float lastTapTime = -10.0f;
    Vector2 lastTapPos;
    int lastTapCount = 0;
    InputEvents::Pump pump = nullptr;
    CursorLockMode lockMode = CursorLockMode::None;
    bool cursorVisible = true;
    Cursor::Hook cursorHook = nullptr;

    static InputSystem& Get() {
        static InputSystem* s = [] {
            auto* sys = new InputSystem();
            Engine::Instance().AddSystem(sys);
            return sys;
        }();
        return *s;
    }

    int Order() const override { return -100; }

    void OnFrameStart() override {
        down.reset();
        up.reset();
        // Late releases go up before new events are read, so a key pressed again in this frame
        // counts as a fresh press: held is already clear when Press tests it.
        if (upNextFrame.any()) {
            up = upNextFrame;
            held &= ~upNextFrame;
            upNextFrame.reset();
        }
        mouseDelta = Vector2(0.0f, 0.0f);
        scroll = Vector2(0.0f, 0.0f);
        inputString.clear();
        for (auto it = fingers.begin(); it != fingers.end();) {
            Finger& f = it->second;
            if (f.ended) {
                it = fingers.erase(it);
                continue;
            }
            f.began = f.moved = false;
            f.lastPosition = f.position;
            if (f.upPending) {
                f.upPending = false;
                f.ended = true;
            }
            ++it;
        }
        // The pump runs before the swap so that what it queues takes effect in this frame.
        if (pump) pump();
        std::vector<InputEvent> events;
        // Events queued while these are applied, say by a focus handler, land in the emptied queue
        // and wait for the next frame; the vector being looped over does not change.
        events.swap(queue);
        for (const InputEvent& e : events) Apply(e);
        UpdateMouseFinger();
        BuildTouches();
        float dt = Time::unscaledDeltaTime();
        UpdateAxis(horizontal, dt);
        UpdateAxis(vertical, dt);
    }

    // Returns to the start-up state but keeps the pump and the cursor hook, and calls the hook so
    // that the window can follow the restored cursor. The public touch switches go back to true as
    // well.
    void OnReset() override {
        queue.clear();
        held.reset();
        down.reset();
        up.reset();
        upNextFrame.reset();
        mousePos = mouseDelta = scroll = Vector2(0.0f, 0.0f);
        inputString.clear();
        fingers.clear();
        mouseFingerActive = false;
        touches.clear();
        mouseTouchFirst = false;
        horizontal.value = vertical.value = 0.0f;
        lastTapTime = -10.0f;
        lastTapCount = 0;
        Input::simulateTouchWithMouse = true;
        Input::multiTouchEnabled = true;
        lockMode = CursorLockMode::None;
        cursorVisible = true;
        if (cursorHook) cursorHook(lockMode, cursorVisible);
    }

    bool Held(KeyCode k) const { return Index(k) >= 0 && held[static_cast<size_t>(Index(k))]; }
    // Maps None and anything outside the enum to -1, which callers read as not pressed; this lets
    // None fill an unused slot in a binding.
    static int Index(KeyCode k) {
        int i = static_cast<int>(k);
        return i > 0 && i < kKeyCodeCount ? i : -1;
    }

private:
    void Press(int i) {
        if (i <= 0 || i >= kKeyCodeCount) return;
        const size_t k = static_cast<size_t>(i);
        // Pressed again before its short press went up: one press, still held.
        if (upNextFrame[k]) {
            upNextFrame.reset(k);
            return;
        }
        if (held[k]) return;
        held.set(k);
        down.set(k);
    }
    // A release with no press behind it is ignored. Press and release both in frame 10 leave held
    // and down set for 10, with up following in 11; pressed in 10 and released in 12, held clears
    // and up is set in 12.
    void Release(int i) {
        if (i <= 0 || i >= kKeyCodeCount || !held[static_cast<size_t>(i)]) return;
        const size_t k = static_cast<size_t>(i);
        if (down[k]) {
            upNextFrame.set(k);
            return;
        }
        held.reset(k);
        up.set(k);
    }

    // Touches and the mouse share one last tap, and each tap is compared with the one just before.
    // At the same spot, taps at 1.0, 1.3 and 1.9 seconds count 1, 2, 1, as the last gap of 0.6 is
    // over the limit.
    int TapCount(const Vector2& pos) {
        float now = Time::unscaledTime();
        int count = (now - lastTapTime <= kTapTime && (pos - lastTapPos).magnitude() <= kTapDistance) ? lastTapCount + 1 : 1;
        lastTapTime = now;
        lastTapPos = pos;
        lastTapCount = count;
        return count;
    }

    void FingerDown(Finger& f, const Vector2& pos) {
        f = Finger();
        f.position = f.lastPosition = pos;
        f.began = true;
        f.tapCount = TapCount(pos);
    }
    void FingerUp(Finger& f, const Vector2& pos) {
        if (f.ended) return;
        f.moved = f.moved || !(pos == f.position);
        f.position = pos;
        // A finger that lands and lifts in one frame is seen as began, then ended next frame.
        if (f.began) f.upPending = true;
        else f.ended = true;
    }

    void Apply(const InputEvent& e) {
        switch (e.type) {
            case EventType::KeyDown:
                Press(e.code);
                // Added for every key down event, not just for new presses, so a repeating
                // Backspace adds several '\b' while GetKeyDown sees one press.
                if (e.code == static_cast<int>(KeyCode::Backspace)) inputString += '\b';
                if (e.code == static_cast<int>(KeyCode::Return) || e.code == static_cast<int>(KeyCode::KeypadEnter)) inputString += '\n';
                break;
            case EventType::Text: inputString += e.text; break;
            case EventType::KeyUp: Release(e.code); break;
            case EventType::MouseMove:
                // Measured from the last position, then summed: moves from x 10 to 14 to 20 in one
                // frame give 10.
                mouseDelta += e.v - mousePos;
                mousePos = e.v;
                if (mouseFingerActive) {
                    mouseFinger.moved = true;
                    mouseFinger.position = e.v;
                }
                break;
            case EventType::MouseDelta: mouseDelta += e.v; break;
            case EventType::Scroll: scroll += e.v; break;
            // Indexing creates the finger; moves and lifts use find instead, so an unknown id is
            // ignored and leaves no entry.
            case EventType::TouchDown: FingerDown(fingers[e.code], e.v); break;
            case EventType::TouchMove: {
                auto it = fingers.find(e.code);
                if (it != fingers.end() && !it->second.ended) {
                    it->second.moved = true;
                    it->second.position = e.v;
                }
                break;
            }
            case EventType::TouchUp: {
                auto it = fingers.find(e.code);
                if (it != fingers.end()) FingerUp(it->second, e.v);
                break;
            }
            case EventType::Focus:
                Application::SetFocused(e.flag);
                Engine::Instance().SendApplicationFocus(e.flag);
                break;
            case EventType::Pause: Engine::Instance().SendApplicationPause(e.flag); break;
        }
    }

    // Plays the mouse as a finger from the edges of the left button, so it must run after the
    // events are applied. A finger marked ended stays active for that frame's touch list, and the
    // next call retires it.
    void UpdateMouseFinger() {
        size_t left = static_cast<size_t>(KeyCode::Mouse0);
        if (mouseFingerActive) {
            if (mouseFinger.ended) mouseFingerActive = false;
            else {
                mouseFinger.began = false;
                if (mouseFinger.upPending) {
                    mouseFinger.upPending = false;
                    mouseFinger.ended = true;
                }
            }
        }
        if (down[left]) {
            mouseFingerActive = true;
            FingerDown(mouseFinger, mousePos);
        }
        if (mouseFingerActive && up[left]) FingerUp(mouseFinger, mousePos);
        if (mouseFingerActive) mouseFinger.position = mousePos;
    }

    // Began wins over ended, and ended over moved. The delta is zero in the landing frame; after
    // that, a finger going from (100, 50) to (104, 50) gives (4, 0).
    static Touch MakeTouch(int id, const Finger& f, float dt) {
        Touch t;
        t.fingerId = id;
        t.position = t.rawPosition = f.position;
        t.deltaPosition = f.began ? Vector2(0.0f, 0.0f) : f.position - f.lastPosition;
        t.deltaTime = dt;
        t.tapCount = f.tapCount;
        t.phase = f.began ? TouchPhase::Began
                          : (f.ended ? TouchPhase::Ended : (f.moved ? TouchPhase::Moved : TouchPhase::Stationary));
        return t;
    }

    void BuildTouches() {
        touches.clear();
        mouseTouchFirst = false;
        float dt = Time::unscaledDeltaTime();
        for (auto& [id, f] : fingers) touches.push_back(MakeTouch(id, f, dt));
        // A real finger with id 0 takes precedence, since two touches would otherwise share that
        // id.
        if (Input::simulateTouchWithMouse && mouseFingerActive && !fingers.count(0)) {
            Finger f = mouseFinger;
            // Works back from the summed movement, so the delta also counts motion without a
            // position change: at (100, 50) with movement (5, 0), the previous point is (95, 50).
            f.lastPosition = mousePos - mouseDelta;
            f.moved = !(mouseDelta == Vector2(0.0f, 0.0f));
            // Put first, so it has index 0, which Internal_IsMouseTouch relies on and which
            // survives the cut to one touch below.
            touches.insert(touches.begin(), MakeTouch(0, f, dt));
            mouseTouchFirst = true;
        }
        if (!Input::multiTouchEnabled && touches.size() > 1) touches.resize(1);
    }

    // Approaches the raw value at 3 per second: with frames of 0.1 seconds, holding right gives
    // 0.3, 0.6, 0.9, then 1. With both directions held raw is 0, so the axis falls back to the
    // centre at the same rate.
    void UpdateAxis(KeyAxis& a, float dt) {
        float raw = Raw(a);
        if (raw != 0.0f) {
            // At 0.6 with only left now held, the product is negative, so a 0.1 second frame ends
            // at -0.3 rather than 0.3.
            if (a.value * raw < 0.0f) a.value = 0.0f;  // snap: reversing starts from the centre
            a.value = Maths::MoveTowards(a.value, raw, kAxisSensitivity * dt);
        } else {
            a.value = Maths::MoveTowards(a.value, 0.0f, kAxisGravity * dt);
        }
    }

public:
    float Raw(const KeyAxis& a) const {
        float v = 0.0f;
        if (Held(a.positive) || Held(a.altPositive)) v += 1.0f;
        if (Held(a.negative) || Held(a.altNegative)) v -= 1.0f;
        return v;
    }
};

InputSystem& Sys() { return InputSystem::Get(); }

void Push(EventType t, int code, const Vector2& v = Vector2(0.0f, 0.0f), bool flag = false) {
    Sys().queue.push_back({t, code, v, flag, std::string()});
}

struct ButtonKeys {
    KeyCode a, b;
};
const ButtonKeys* FindButton(std::string_view n) {
    static const std::map<std::string_view, ButtonKeys> table = {
        {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0}}, {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1}},
        {"Fire3", {KeyCode::LeftShift, KeyCode::Mouse2}},   {"Jump", {KeyCode::Space, KeyCode::None}},
        {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}}, {"Cancel", {KeyCode::Escape, KeyCode::None}},
    };
    auto it = table.find(n);
    return it == table.end() ? nullptr : &it->second;
}

// Being noreturn, these let GetAxisRaw end without a return and let the button readers use the
// lookup's pointer after their null test.
[[noreturn]] void UnknownAxis(std::string_view n) { throw ArgumentException("Input Axis " + std::string(n) + " is not setup."); }
[[noreturn]] void UnknownButton(std::string_view n) {
    throw ArgumentException("Input Button " + std::string(n) + " is not setup.");
}

bool Bit(const std::bitset<kKeyCodeCount>& b, KeyCode k) {
    int i = InputSystem::Index(k);
    return i >= 0 && b[static_cast<size_t>(i)];
}

}  // namespace

bool Input::multiTouchEnabled = true;
bool Input::simulateTouchWithMouse = true;

bool Input::GetKey(KeyCode key) { return Bit(Sys().held, key); }
bool Input::GetKeyDown(KeyCode key) { return Bit(Sys().down, key); }
bool Input::GetKeyUp(KeyCode key) { return Bit(Sys().up, key); }
bool Input::anyKey() { return Sys().held.any(); }
bool Input::anyKeyDown() { return Sys().down.any(); }

// Relies on Mouse0 to Mouse6 being consecutive in KeyCode: button 2 gives Mouse2. Other numbers
// give None, which reads as not pressed and is ignored as an event.
static KeyCode MouseKey(int button) {
    return button >= 0 && button <= 6 ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button) : KeyCode::None;
}
bool Input::GetMouseButton(int b) { return GetKey(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return GetKeyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return GetKeyUp(MouseKey(b)); }
Vector3 Input::mousePosition() { return Vector3(Sys().mousePos.x, Sys().mousePos.y, 0.0f); }
Vector2 Input::mouseScrollDelta() { return Sys().scroll; }

int Input::touchCount() { return static_cast<int>(Sys().touches.size()); }
Touch Input::GetTouch(int index) {
    const auto& t = Sys().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) throw ArgumentOutOfRangeException("Index out of bounds.");
    return t[static_cast<size_t>(index)];
}
// The list behind this reference is rebuilt at each frame start; copy it to keep one frame's
// touches.
const std::vector<Touch>& Input::touches() { return Sys().touches; }
const std::string& Input::inputString() { return Sys().inputString; }
bool Input::Internal_IsMouseTouch(int index) { return index == 0 && Sys().mouseTouchFirst; }

// Only the two key axes are smoothed; other names go to GetAxisRaw, which also throws for unknown
// ones. Values under 0.001 in size read as 0.
float Input::GetAxis(std::string_view n) {
    InputSystem& s = Sys();
    float v;
    if (n == "Horizontal") v = s.horizontal.value;
    else if (n == "Vertical") v = s.vertical.value;
    else return GetAxisRaw(n);
    return std::fabs(v) < kAxisDead ? 0.0f : v;
}
float Input::GetAxisRaw(std::string_view n) {
    InputSystem& s = Sys();
    if (n == "Horizontal") return s.Raw(s.horizontal);
    if (n == "Vertical") return s.Raw(s.vertical);
    // Movement is scaled but not limited to [-1, 1]: 50 pixels to the right read as about 5.
    if (n == "Mouse X") return s.mouseDelta.x * kMouseSensitivity;
    if (n == "Mouse Y") return s.mouseDelta.y * kMouseSensitivity;
    if (n == "Mouse ScrollWheel") return s.scroll.y * kMouseSensitivity;
    UnknownAxis(n);
}
// Must list the same names as GetAxisRaw: VirtualInput asks here first to avoid the exception.
bool Input::HasAxis(std::string_view n) {
    return n == "Horizontal" || n == "Vertical" || n == "Mouse X" || n == "Mouse Y" || n == "Mouse ScrollWheel";
}
bool Input::GetButton(std::string_view n) {
    const ButtonKeys* b = FindButton(n);
    if (!b) UnknownButton(n);
    return GetKey(b->a) || GetKey(b->b);
}
bool Input::GetButtonDown(std::string_view n) {
    const ButtonKeys* b = FindButton(n);
    if (!b) UnknownButton(n);
    return GetKeyDown(b->a) || GetKeyDown(b->b);
}
bool Input::GetButtonUp(std::string_view n) {
    const ButtonKeys* b = FindButton(n);
    if (!b) UnknownButton(n);
    return GetKeyUp(b->a) || GetKeyUp(b->b);
}
// Held keys stay held, so a key axis starts climbing from 0 again at the next frame.
void Input::ResetInputAxes() {
    InputSystem& s = Sys();
    s.horizontal.value = s.vertical.value = 0.0f;
    s.mouseDelta = s.scroll = Vector2(0.0f, 0.0f);
}

CursorLockMode Cursor::lockState() { return Sys().lockMode; }
void Cursor::set_lockState(CursorLockMode m) {
    Sys().lockMode = m;
    // A locked cursor is hidden.
    if (Sys().cursorHook) Sys().cursorHook(m, Sys().cursorVisible);
}
bool Cursor::visible() { return Sys().cursorVisible; }
void Cursor::set_visible(bool on) {
    Sys().cursorVisible = on;
    if (Sys().cursorHook) Sys().cursorHook(Sys().lockMode, on);
}
// Stores the hook without calling it; the hook first hears of the state at the next cursor change
// or reset.
void Cursor::Internal_SetHook(Hook hook) { Sys().cursorHook = hook; }

void InputEvents::KeyDown(KeyCode key) { Push(EventType::KeyDown, static_cast<int>(key)); }
void InputEvents::KeyUp(KeyCode key) { Push(EventType::KeyUp, static_cast<int>(key)); }
void InputEvents::MouseButtonDown(int b) { KeyDown(MouseKey(b)); }
void InputEvents::MouseButtonUp(int b) { KeyUp(MouseKey(b)); }
void InputEvents::MouseMove(const Vector2& p) { Push(EventType::MouseMove, 0, p); }
void InputEvents::MouseDelta(const Vector2& d) { Push(EventType::MouseDelta, 0, d); }
void InputEvents::Scroll(const Vector2& d) { Push(EventType::Scroll, 0, d); }
void InputEvents::TouchDown(int id, const Vector2& p) { Push(EventType::TouchDown, id, p); }
void InputEvents::TouchMove(int id, const Vector2& p) { Push(EventType::TouchMove, id, p); }
void InputEvents::TouchUp(int id, const Vector2& p) { Push(EventType::TouchUp, id, p); }
void InputEvents::Focus(bool f) { Push(EventType::Focus, 0, Vector2(0.0f, 0.0f), f); }
void InputEvents::Pause(bool p) { Push(EventType::Pause, 0, Vector2(0.0f, 0.0f), p); }
void InputEvents::Text(const std::string& utf8) {
    InputEvent e{EventType::Text, 0, Vector2(0.0f, 0.0f), false, utf8};
    Sys().queue.push_back(std::move(e));
}
// Takes effect at once, unlike the queued events, and drops whatever is still queued.
void InputEvents::Reset() { Sys().OnReset(); }
void InputEvents::SetPump(Pump pump) { Sys().pump = pump; }

}  // namespace platform
