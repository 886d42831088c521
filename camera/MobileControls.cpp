/*
 * Turns touches, or the left mouse button, into named axes, buttons and gestures through on-screen
 * controls loaded from a layout file. Each Update scans the touches into fixed slots, lets the
 * controls update in priority order over a shared list of claimed slots, then draws them. Controls
 * hold slot indexes between frames, so the scan has to run before they update. While a control
 * operates it keeps one input group disabled, and ending or resetting it turns the group back on.
 * Readers ask the layer by name, and it passes the question to its controls.
 */
#include "camera/MobileControls.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraInstance.h"
#include "camera/InputManager.h"
#include "foundation/VerdanSerializier.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/math/Maths.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using PInput = platform::Input;
using platform::Rect;
using platform::Touch;
using platform::TouchPhase;
using platform::Vector2;

// ---- touches ----

TouchProcessor::TouchProcessor(int maxTouches)
    : touches_(static_cast<size_t>(std::max(1, maxTouches))), startTimes_(touches_.size(), 0.0f) {}

// A finger still counts in the frame it ends, because its slot is freed only by the next Feed.
int TouchProcessor::GetActiveTouchCount() const {
    int n = 0;
    for (const SimTouch& t : touches_)
        if (t.Status != TouchStatus::Invalid) ++n;
    return n;
}

// Real touches win over the mouse. A lone touch that is only the mouse in disguise goes down the
// mouse path. Dropping mouseDown_ lets a button still held begin afresh once the touches are gone.
void TouchProcessor::ScanInput() {
    const float now = platform::Time::unscaledTime();
    if (PInput::touchCount() > 0 && !(PInput::touchCount() == 1 && PInput::Internal_IsMouseTouch(0))) {
        mouseDown_ = false;
        Feed(PInput::touches(), now);
        return;
    }
    // The left mouse button plays one finger.
    std::vector<Touch> mouse;
    const Vector2 at(PInput::mousePosition().x, PInput::mousePosition().y);
    Touch t;
    t.fingerId = 0;
    t.position = at;
    // A held button without a recorded press also begins one. With a timeout of 0.3 s, a press 0.2
    // s after the last one adds one to the count, and a press 0.8 s after it starts again at 1.
    if (PInput::GetMouseButtonDown(0) || (PInput::GetMouseButton(0) && !mouseDown_)) {
        clicks_ = now - lastClick_ <= InputManager::DoubleClickTimeout ? clicks_ + 1 : 1;
        lastClick_ = now;
        mouseDown_ = true;
        t.phase = TouchPhase::Began;
        mouse.push_back(t);
    } else if (mouseDown_ && PInput::GetMouseButton(0)) {
        t.phase = (at - mouseLast_).sqrMagnitude() > 0.0f ? TouchPhase::Moved : TouchPhase::Stationary;
        t.deltaPosition = at - mouseLast_;
        mouse.push_back(t);
    } else if (mouseDown_) {
        mouseDown_ = false;
        t.phase = TouchPhase::Ended;
        mouse.push_back(t);
    }
    t.tapCount = clicks_;
    if (!mouse.empty()) mouse.back().tapCount = clicks_;
    mouseLast_ = at;
    Feed(mouse, now);
}

// Matches the reported fingers to slots by finger id. A slot stays End for one frame before it is
// freed, which lets a control holding its index see the end before another finger moves in.
void TouchProcessor::Feed(const std::vector<Touch>& touches, float now) {
    // Fingers that ended last frame free their slot; the others wait to be seen again.
    for (SimTouch& s : touches_)
        if (s.Status == TouchStatus::End) s = SimTouch();
    std::vector<bool> seen(touches_.size(), false);
    for (const Touch& t : touches) {
        size_t slot = touches_.size();
        for (size_t i = 0; i < touches_.size(); ++i)
            if (touches_[i].Status != TouchStatus::Invalid && touches_[i].FingerId == t.fingerId) slot = i;
        if (slot == touches_.size()) {
            // A finger first seen as it ends gets no slot. One that finds no free slot is tried
            // again next frame and starts then, at the place it has reached.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
            for (size_t i = 0; i < touches_.size() && slot == touches_.size(); ++i)
                if (touches_[i].Status == TouchStatus::Invalid) slot = i;
            if (slot == touches_.size()) continue;  // more fingers than slots
            touches_[slot] = SimTouch();
            touches_[slot].FingerId = t.fingerId;
            touches_[slot].StartPosition = t.position;
            touches_[slot].Position = t.position;
            touches_[slot].Status = TouchStatus::Start;
            startTimes_[slot] = now;
        } else {
            SimTouch& s = touches_[slot];
            // The step is measured from the slot's last position and decides between Moving and
            // Stationary; the reported phase matters only for ending. From x 100 to 104 gives a
            // step of 4 and Moving, and 104 again gives 0 and Stationary.
            s.DeltaPosition = t.position - s.Position;
            s.Position = t.position;
            s.Status = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled ? TouchStatus::End
                       : s.DeltaPosition.sqrMagnitude() > 0.0f                           ? TouchStatus::Moving
                                                                                         : TouchStatus::Stationary;
        }
        SimTouch& s = touches_[slot];
        s.TapCount = std::max(1, t.tapCount);
        s.PressTime = now - startTimes_[slot];
        seen[slot] = true;
    }
    // A finger that vanished without an end ends now.
    for (size_t i = 0; i < touches_.size(); ++i)
        if (!seen[i] && touches_[i].Status != TouchStatus::Invalid) touches_[i].Status = TouchStatus::End;
}

// ---- controls ----

namespace {

float ScreenHeight() { return static_cast<float>(std::max(1, platform::Screen::height())); }

InputManager* Manager() { return InputManager::Existing(); }

bool Ends(const SimTouch& t) { return t.Status == TouchStatus::End || t.Status == TouchStatus::Invalid; }

}  // namespace

// Position and Size are fractions of the screen. With the ratio kept, the box shrinks to a square
// about its centre: on 2000 by 1000, position (0.8, 0.1) and size (0.2, 0.2) give 400 by 200
// pixels at (1600, 100), then 200 by 200 at (1700, 100).
Rect BaseControl::ScreenRect() const {
    const float w = static_cast<float>(platform::Screen::width()), h = ScreenHeight();
    Rect r(Position.x * w, Position.y * h, Size.x * w, Size.y * h);
    if (PreserveTextureRatio) {
        const float side = std::min(r.width, r.height);
        const Vector2 c = r.center();
        r = Rect(c.x - side * 0.5f, c.y - side * 0.5f, side, side);
    }
    return r;
}

bool BaseControl::Contains(const Vector2& p) const { return ScreenRect().Contains(p); }

// The exact middle belongs to the right: on a screen 1000 wide, x 499 is left and x 500 is right.
bool BaseControl::SideAllows(const Vector2& p) const {
    const float half = static_cast<float>(platform::Screen::width()) * 0.5f;
    switch (Side) {
        case ControlSide::Left: return p.x < half;
        case ControlSide::Right: return p.x >= half;
        default: return true;
    }
}

// Finds a finger in its first frame only, so one that slides in from elsewhere is not picked up.
// Slots claimed earlier in this frame are passed over; -1 means none.
int BaseControl::StartingTouch(const TouchProcessor& touches, const std::vector<bool>& claimed) const {
    for (int i = 0; i < touches.MaxTouches(); ++i) {
        const SimTouch& t = touches.GetTouch(i);
        if (t.Status == TouchStatus::Start && !claimed[static_cast<size_t>(i)] && Contains(t.Position) && SideAllows(t.Position)) return i;
    }
    return -1;
}

// May be called on each frame of a hold: only the first call counts the operation, restarts the
// timer and disables the input group.
void BaseControl::BeginOperating() {
    if (!Operating) {
        Operating = true;
        ++Operations;
        OperationTimer = 0.0f;
        if (InputManager* m = Manager()) m->EnableInputGroup(DisableInputGroup, false);
    }
}

// Enables the group only if this control was operating, so the two calls stay paired.
// DisableInputGroup has to stay the same in between, or the wrong group is turned back on. The
// touch indexes are dropped in either case.
void BaseControl::EndOperating() {
    if (Operating) {
        Operating = false;
        if (InputManager* m = Manager()) m->EnableInputGroup(DisableInputGroup, true);
    }
    TouchIndex = TouchIndexAux = -1;
}

void BaseControl::ResetControl() { EndOperating(); }

// A control switched off in mid-press would otherwise leave its input group disabled.
void BaseControl::OnDisable() { ResetControl(); }

// Once taken, the finger is followed wherever it goes, even off the control, until it ends.
void Stick::UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) {
    if (TouchIndex < 0) {
        TouchIndex = StartingTouch(touches, claimed);
        if (TouchIndex < 0) return;
        BeginOperating();
    }
    const SimTouch& t = touches.GetTouch(TouchIndex);
    claimed[static_cast<size_t>(TouchIndex)] = true;
    if (Ends(t)) {
        ResetControl();
        return;
    }
    OperationTimer += platform::Time::unscaledDeltaTime();
    const Rect r = ScreenRect();
    const float radius = std::max(1.0f, std::min(r.width, r.height) * 0.5f);
    // Offset from the centre in radii, held inside the unit circle. With a radius of 100, (60, 80)
    // gives (0.6, 0.8), while (150, 0) gives 1.5 and is cut to (1, 0).
    Value = (t.Position - r.center()) / radius;
    if (Value.magnitude() > 1.0f) Value = Value.normalized();
}

void Stick::ResetControl() {
    Value = Vector2::zero();
    BaseControl::ResetControl();
}

bool Stick::Axis(std::string_view name, float& out) const {
    if (!InputKey0.empty() && name == InputKey0) return out = Value.x, true;
    if (!InputKey1.empty() && name == InputKey1) return out = Value.y, true;
    return false;
}

void CameraPanel::UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) {
    Vector2 step;
    // Two fingers are a gesture: the panel lets go of its finger.
    if (touches.GetActiveTouchCount() >= 2) {
        // The filter is emptied as well, so motion from before the gesture does not leak into the
        // next swipe. A finger left over is not taken again, as StartingTouch wants a new one.
        EndOperating();
        filter_.Reset(Vector2::zero());
        Delta = Vector2::zero();
        return;
    }
    if (TouchIndex < 0) TouchIndex = StartingTouch(touches, claimed);
    if (TouchIndex >= 0) {
        const SimTouch& t = touches.GetTouch(TouchIndex);
        claimed[static_cast<size_t>(TouchIndex)] = true;
        if (Ends(t)) {
            EndOperating();
        } else {
            BeginOperating();
            // Both axes are divided by the screen height, so a swipe of the same length counts the
            // same either way: 54 pixels on a height of 1080 with a Sensitivity of 2 gives 0.1.
            if (t.Status == TouchStatus::Moving) step = t.DeltaPosition / ScreenHeight() * Sensitivity;
        }
    }
    // Frames without movement add a zero sample, so the smoothed value can fall off while the
    // finger rests.
    filter_.AddSample(step);
    Delta = Operating ? filter_.GetValue() : Vector2::zero();
}

void CameraPanel::ResetControl() {
    Delta = Vector2::zero();
    filter_.Reset(Vector2::zero());
    BaseControl::ResetControl();
}

bool CameraPanel::Axis(std::string_view name, float& out) const {
    if (!InputKey0.empty() && name == InputKey0) return out = Delta.x, true;
    if (!InputKey1.empty() && name == InputKey1) return out = Delta.y, true;
    return false;
}

// A toggle flips on each new touch and keeps its state after release; a plain button is pressed
// only while it has its finger. Taking and letting go happen in separate updates, so even a short
// tap is seen as pressed once.
void Button::UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) {
    const bool wasPressed = Pressed;
    if (TouchIndex < 0) {
        TouchIndex = StartingTouch(touches, claimed);
        // A finger sliding onto a drag button takes it too.
        for (int i = 0; TouchIndex < 0 && Drag && i < touches.MaxTouches(); ++i) {
            const SimTouch& t = touches.GetTouch(i);
            // Unlike StartingTouch, this takes a finger in any live state and does not ask
            // SideAllows.
            if (!Ends(t) && !claimed[static_cast<size_t>(i)] && Contains(t.Position)) TouchIndex = i;
        }
        if (TouchIndex >= 0) {
            BeginOperating();
            Pressed = Toggle ? !Pressed : true;
        }
    } else {
        const SimTouch& t = touches.GetTouch(TouchIndex);
        claimed[static_cast<size_t>(TouchIndex)] = true;
        const bool off = !Hold && !Contains(t.Position);
        if (Ends(t) || off) {
            EndOperating();
            if (!Toggle) Pressed = false;
        }
    }
    // Covers the update in which the finger was just taken, which the branch above does not claim.
    if (TouchIndex >= 0) claimed[static_cast<size_t>(TouchIndex)] = true;
    // Edges come from comparing with the state on entry: a press lasting three updates and then
    // released reads Begin, Pressed, Pressed, End, None.
    State = Pressed && !wasPressed ? ButtonState::Begin : !Pressed && wasPressed ? ButtonState::End : Pressed ? ButtonState::Pressed : ButtonState::None;
}

// A press cut short here still reports End, so readers see it go up. That stands until the next
// UpdateControl works the state out again.
void Button::ResetControl() {
    const bool was = Pressed;
    Pressed = false;
    State = was ? ButtonState::End : ButtonState::None;
    BaseControl::ResetControl();
}

bool Button::ButtonOf(std::string_view name, bool& held, bool& down, bool& up) const {
    if ((InputKey0.empty() || name != InputKey0) && (InputKey1.empty() || name != InputKey1)) return false;
    held = Pressed;
    down = State == ButtonState::Begin;
    up = State == ButtonState::End;
    return true;
}

namespace {

// Two free fingers on the control, or the ones it holds; false when it has not two.
bool TwoFingers(BaseControl& c, const TouchProcessor& touches, const std::vector<bool>& claimed) {
    // The claims are only read here, not added to, so a pinch, a twist and a pan can all work from
    // the same two fingers.
    auto usable = [&](int i) {
        const SimTouch& t = touches.GetTouch(i);
        return !Ends(t) && !claimed[static_cast<size_t>(i)];
    };
    if (c.TouchIndex >= 0 && c.TouchIndexAux >= 0 && usable(c.TouchIndex) && usable(c.TouchIndexAux)) return true;
    // Losing either finger drops the pair and looks for a new one. Where a finger started decides,
    // not where it is now, so a second finger may join long after the first, and one that has left
    // the box still counts.
    c.TouchIndex = c.TouchIndexAux = -1;
    for (int i = 0; i < touches.MaxTouches(); ++i) {
        const SimTouch& t = touches.GetTouch(i);
        if (!usable(i) || !c.Contains(t.StartPosition) || !c.SideAllows(t.StartPosition)) continue;
        if (c.TouchIndex < 0) c.TouchIndex = i;
        else if (c.TouchIndexAux < 0) c.TouchIndexAux = i;
    }
    if (c.TouchIndexAux >= 0) return true;
    c.TouchIndex = c.TouchIndexAux = -1;
    return false;
}

// The two fingers' positions now and a frame ago.
void Pair(const TouchProcessor& touches, const BaseControl& c, Vector2& a, Vector2& b, Vector2& a0, Vector2& b0) {
    const SimTouch& ta = touches.GetTouch(c.TouchIndex);
    const SimTouch& tb = touches.GetTouch(c.TouchIndexAux);
    a = ta.Position;
    b = tb.Position;
    // A finger in its first frame has no earlier place, so it counts as having stood still and
    // causes no jump.
    a0 = ta.Status == TouchStatus::Start ? a : a - ta.DeltaPosition;
    b0 = tb.Status == TouchStatus::Start ? b : b - tb.DeltaPosition;
}

// With the pan first, two fingers moving the same way pan and neither pinch nor twist.
bool PanWins(const TouchProcessor& touches, const BaseControl& c) {
    auto* mc = c.GetComponent<MobileControls>();
    if (!mc || mc->GesturePriority != ControlPriority::Pan) return false;
    const Vector2 da = touches.GetTouch(c.TouchIndex).DeltaPosition, db = touches.GetTouch(c.TouchIndexAux).DeltaPosition;
    // Steps (5, 0) and (3, 1) give 15, a pan; (5, 0) and (-5, 0) give -25, a pinch. With one
    // finger still the product is 0 and the pan does not win.
    return Vector2::Dot(da, db) > 0.0f;
}

}  // namespace

// Shared opening of the pinch and the twist. False has two meanings: without a pair the control
// stops operating, but when the pan wins it goes on operating with no change to report. The
// positions are filled in only on true.
bool BaseControl::TwoFingerFrame(const TouchProcessor& touches, const std::vector<bool>& claimed, Vector2& a, Vector2& b, Vector2& a0,
                                 Vector2& b0) {
    if (!TwoFingers(*this, touches, claimed)) {
        EndOperating();
        return false;
    }
    BeginOperating();
    if (PanWins(touches, *this)) return false;
    Pair(touches, *this, a, b, a0, b0);
    return true;
}

void Zoom::UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) {
    ZoomDelta = 0.0f;
    Vector2 a, b, a0, b0;
    if (!TwoFingerFrame(touches, claimed, a, b, a0, b0)) return;
    // Positive when the fingers part: from 200 to 308 pixels on a height of 1080 with a
    // Sensitivity of 1 gives 0.1.
    ZoomDelta = (Vector2::Distance(a, b) - Vector2::Distance(a0, b0)) / ScreenHeight() * Sensitivity;
}

void Zoom::ResetControl() {
    ZoomDelta = 0.0f;
    BaseControl::ResetControl();
}

// Answers while the control operates, even when the delta is 0, so a reader can tell a resting
// gesture from none.
bool Zoom::Gesture(std::string_view name, Vector2& out) const {
    if (!Operating || name != InputKey0) return false;
    out = Vector2(ZoomDelta, 0.0f);
    return true;
}

void Rotate::UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) {
    RotateDelta = 0.0f;
    Vector2 a, b, a0, b0;
    if (!TwoFingerFrame(touches, claimed, a, b, a0, b0)) return;
    const Vector2 now = b - a, before = b0 - a0;
    // Fingers almost on one point give no usable direction, so the twist stays 0 for that frame.
    if (now.sqrMagnitude() < 1e-6f || before.sqrMagnitude() < 1e-6f) return;
    RotateDelta = Vector2::SignedAngle(before, now) * Sensitivity;
}

void Rotate::ResetControl() {
    RotateDelta = 0.0f;
    BaseControl::ResetControl();
}

bool Rotate::Gesture(std::string_view name, Vector2& out) const {
    if (!Operating || name != InputKey0) return false;
    out = Vector2(RotateDelta, 0.0f);
    return true;
}

void Pan::UpdateControl(const TouchProcessor& touches, std::vector<bool>& claimed) {
    PanDelta = Vector2::zero();
    Vector2 move;
    if (TwoFingers(*this, touches, claimed)) {
        auto* mc = GetComponent<MobileControls>();
        const Vector2 da = touches.GetTouch(TouchIndex).DeltaPosition, db = touches.GetTouch(TouchIndexAux).DeltaPosition;
        // With the pinch and twist first, only fingers moving the same way pan.
        if (mc && mc->GesturePriority == ControlPriority::ZoomRotate && Vector2::Dot(da, db) <= 0.0f) {
            // No pan this frame, but the control goes on operating and its input group stays
            // disabled.
            BeginOperating();
            return;
        }
        // The mean of the two steps: (10, 0) and (6, 2) move by (8, 1).
        move = (da + db) * 0.5f;
    } else if (SingleTouch && touches.GetActiveTouchCount() < 2) {
        if (TouchIndex < 0) TouchIndex = StartingTouch(touches, claimed);
        if (TouchIndex < 0 || Ends(touches.GetTouch(TouchIndex))) {
            EndOperating();
            return;
        }
        claimed[static_cast<size_t>(TouchIndex)] = true;
        const SimTouch& t = touches.GetTouch(TouchIndex);
        if (t.Status == TouchStatus::Moving) move = t.DeltaPosition;
    } else {
        EndOperating();
        return;
    }
    BeginOperating();
    PanDelta = move / ScreenHeight() * Sensitivity;
}

void Pan::ResetControl() {
    PanDelta = Vector2::zero();
    BaseControl::ResetControl();
}

bool Pan::Gesture(std::string_view name, Vector2& out) const {
    if (!Operating || name != InputKey0) return false;
    out = PanDelta;
    return true;
}

// ---- the layer ----

platform::Ref<MobileControls> MobileControls::instance;

MobileControls* MobileControls::Instance() {
    if (instance) return instance.get();
    return CameraInstance::CreateInstance<MobileControls>("MobileControls");
}

void MobileControls::Awake() {
    if (!instance) instance = this;
}

void MobileControls::OnEnable() {
    InputWrapper::SetTouchSource(this);
    for (Look& l : looks_)
        if (l.frame) l.frame->gameObject()->SetActive(true);
}

void MobileControls::OnDisable() {
    // Lets go only if this layer is still the source, so another one registered since is not cut
    // off.
    if (InputWrapper::GetTouchSource() == this) InputWrapper::SetTouchSource(nullptr);
    if (canvas_) canvas_->SetActive(false);
}

void MobileControls::OnDestroy() {
    if (InputWrapper::GetTouchSource() == this) InputWrapper::SetTouchSource(nullptr);
    if (instance.get() == this) instance = nullptr;
}

// The names are indexed by the enum's value, so a new layout needs its name in the matching place.
// Value 1 gives Config/MobileLayouts/FPSLayout; a value out of range, negative included, falls
// back to Empty.
std::string MobileControls::LayoutResource(Layout layout) {
    static constexpr const char* names[] = {"Empty", "FPS", "Orbit", "RPG", "RTS", "ThirdPerson"};
    const auto i = static_cast<size_t>(layout);
    return std::string("Config/MobileLayouts/") + (i < std::size(names) ? names[i] : "Empty") + "Layout";
}

std::vector<BaseControl*> MobileControls::Controls() const { return gameObject()->GetComponents<BaseControl>(); }

// Replaces the controls on this object with those of the layout file. The old ones go first, so a
// file that fails to load leaves no controls, with CurrentLayout already set to the new value.
bool MobileControls::SetLayout(Layout layout) {
    // Removed at once, because the new controls go onto the same object and Controls() would
    // otherwise list both.
    for (BaseControl* c : Controls()) platform::Object::DestroyImmediate(c);
    for (Look& l : looks_)
        if (l.frame) platform::Object::Destroy(l.frame->gameObject());
    looks_.clear();
    CurrentLayout = layout;
    if (layout == Layout::Empty) return true;
    const std::string file = LayoutResource(layout) + ".json";
    std::string text, problem;
    if (!platform::Application::ReadDataFile(file, text, problem)) {
        platform::Debug::LogError("Mobile layout " + file + ": " + problem);
        return false;
    }
    std::vector<ControlRecord> records;
    try {
        records = VerdanSerializier::JSONDeserialize<std::vector<ControlRecord>>(text);
    } catch (const std::exception& e) {
        platform::Debug::LogError("Mobile layout " + file + ": " + e.what());
        return false;
    }
    for (const ControlRecord& r : records) {
        BaseControl* c = nullptr;
        switch (static_cast<ControlType>(r.Type)) {
            case ControlType::Stick: c = gameObject()->AddComponent<Stick>(); break;
            case ControlType::CameraPanel: c = gameObject()->AddComponent<CameraPanel>(); break;
            case ControlType::Button: {
                auto* b = gameObject()->AddComponent<::Button>();
                b->Toggle = r.Toggle;
                b->Hold = r.Hold;
                b->Drag = r.Drag;
                c = b;
                break;
            }
            case ControlType::Zoom: c = gameObject()->AddComponent<Zoom>(); break;
            case ControlType::Rotate: c = gameObject()->AddComponent<Rotate>(); break;
            case ControlType::Pan: c = gameObject()->AddComponent<Pan>(); break;
            default: platform::Debug::LogWarning("Mobile layout " + file + ": a control without a known type"); continue;
        }
        c->Position = r.Position;
        c->Size = r.Size;
        c->PreserveTextureRatio = r.PreserveTextureRatio;
        // Numbers from the file are clamped before the cast: a Side of 7 becomes 2, and -1 becomes
        // 0.
        c->Side = static_cast<ControlSide>(std::clamp(r.Side, 0, 2));
        c->DisableInputGroup = static_cast<InputGroup>(std::clamp(r.DisableInputGroup, 0, 3));
        c->InputKey0 = r.InputKey0;
        c->InputKey1 = r.InputKey1;
        c->HideGUI = r.HideGUI;
        c->Priority = r.Priority;
        if (auto* p = dynamic_cast<CameraPanel*>(c)) p->Sensitivity = r.Sensitivity;
        if (auto* z = dynamic_cast<Zoom*>(c)) z->Sensitivity = r.Sensitivity;
        if (auto* ro = dynamic_cast<Rotate*>(c)) ro->Sensitivity = r.Sensitivity;
        if (auto* pa = dynamic_cast<Pan*>(c)) {
            pa->Sensitivity = r.Sensitivity;
            pa->SingleTouch = r.SingleTouch;
        }
    }
    return true;
}

void MobileControls::UpdateControls() {
    std::vector<BaseControl*> controls = Controls();
    // Higher priority first takes the touches it wants.
    std::stable_sort(controls.begin(), controls.end(), [](BaseControl* a, BaseControl* b) { return a->Priority > b->Priority; });
    // One flag per slot, fresh each frame. The sort is stable, so controls of equal priority keep
    // their component order and the earlier one gets the finger.
    std::vector<bool> claimed(static_cast<size_t>(touches_.MaxTouches()), false);
    for (BaseControl* c : controls)
        if (c->Active && c->isActiveAndEnabled()) c->UpdateControl(touches_, claimed);
}

void MobileControls::Update() {
    touches_.ScanInput();
    UpdateControls();
    Draw();
}

// The first active control with the name answers, even when it rests at 0, and hides later ones of
// the same name.
bool MobileControls::Axis(std::string_view name, float& out) const {
    for (BaseControl* c : Controls())
        if (c->Active && (c->Type() == ControlType::Stick || c->Type() == ControlType::CameraPanel) && c->Axis(name, out)) return true;
    return false;
}

bool MobileControls::Axis2(std::string_view name, Vector2& out) const {
    // A stick or camera panel named by its first key gives both of its values.
    for (BaseControl* c : Controls()) {
        if (!c->Active || (c->Type() != ControlType::Stick && c->Type() != ControlType::CameraPanel) || c->InputKey0 != name) continue;
        float x = 0.0f, y = 0.0f;
        c->Axis(c->InputKey0, x);
        if (!c->InputKey1.empty()) c->Axis(c->InputKey1, y);
        out = Vector2(x, y);
        return true;
    }
    return false;
}

// An idle gesture control returns false, so a later one with the same name can still answer.
bool MobileControls::Gesture(std::string_view name, Vector2& out) const {
    for (BaseControl* c : Controls())
        if (c->Active && c->Gesture(name, out)) return true;
    return false;
}

// Here a released button answers too, so of two with one name only the first active one is heard.
bool MobileControls::Button(std::string_view name, bool& held, bool& down, bool& up) const {
    for (BaseControl* c : Controls())
        if (c->Active && c->ButtonOf(name, held, down, up)) return true;
    return false;
}

// ---- drawing ----

MobileControls::Look MobileControls::MakeLook(BaseControl* control) {
    if (!canvas_) {
        platform::GameObject* go = platform::GameObject::Create("MobileControlsCanvas");
        go->transform()->SetParent(transform(), false);
        go->AddComponent<platform::Canvas>()->sortingOrder = 50;
        canvas_ = go;
    }
    Look l;
    l.control = control;
    platform::GameObject* frame = platform::GameObject::Create("Control");
    auto* rt = frame->AddComponent<platform::RectTransform>();
    rt->SetParent(canvas_->transform(), false);
    // Anchored and pivoted at the bottom left, so that Draw can use the x and y of ScreenRect as
    // they are.
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(0.0f, 0.0f));
    rt->set_pivot(Vector2(0.0f, 0.0f));
    l.frame = rt;
    auto* img = frame->AddComponent<platform::Image>();
    // Input comes from the touch slots, so the picture must not catch pointer events meant for the
    // UI.
    img->raycastTarget = false;
    const bool round = control->Type() == ControlType::Stick || control->Type() == ControlType::Button;
    if (round)
        img->set_sprite(platform::TextureAssets::LoadSprite(control->Type() == ControlType::Stick ? "UI/Controls/ring.png" : "UI/Controls/button.png"));
    l.image = img;
    if (control->Type() == ControlType::Button) {
        // The name it answers to, across it.
        platform::GameObject* text = platform::GameObject::Create("Label");
        auto* trt = text->AddComponent<platform::RectTransform>();
        trt->SetParent(rt, false);
        trt->set_anchorMin(Vector2(0.0f, 0.0f));
        trt->set_anchorMax(Vector2(1.0f, 1.0f));
        trt->set_sizeDelta(Vector2(0.0f, 0.0f));
        auto* t = text->AddComponent<platform::Text>();
        t->set_text(control->InputKey0);
        t->fontSize = 20;
        t->alignment = platform::TextAnchor::MiddleCenter;
        t->set_color(platform::Color(0.1f, 0.1f, 0.12f, 1.0f));
        t->raycastTarget = false;
        l.label = t;
    }
    if (control->Type() == ControlType::Stick) {
        platform::GameObject* knob = platform::GameObject::Create("Knob");
        auto* krt = knob->AddComponent<platform::RectTransform>();
        krt->SetParent(rt, false);
        krt->set_anchorMin(Vector2(0.5f, 0.5f));
        krt->set_anchorMax(Vector2(0.5f, 0.5f));
        l.knob = krt;
        auto* kimg = knob->AddComponent<platform::Image>();
        kimg->raycastTarget = false;
        kimg->set_sprite(platform::TextureAssets::LoadSprite("UI/Controls/knob.png"));
        l.knobImage = kimg;
    }
    return l;
}

void MobileControls::Draw() {
    std::vector<BaseControl*> controls = Controls();
    // A look for every control, in the controls' order.
    looks_.erase(std::remove_if(looks_.begin(), looks_.end(),
                                [](const Look& l) {
                                    // The frame is an object apart from its control, so it has to
                                    // be destroyed here once the control is gone.
                                    if (l.control) return false;
                                    if (l.frame) platform::Object::Destroy(l.frame->gameObject());
                                    return true;
                                }),
                 looks_.end());
    for (BaseControl* c : controls)
        if (std::none_of(looks_.begin(), looks_.end(), [c](const Look& l) { return l.control.get() == c; })) looks_.push_back(MakeLook(c));
    if (canvas_ && !canvas_->activeSelf()) canvas_->SetActive(true);
    for (Look& l : looks_) {
        BaseControl* c = l.control.get();
        if (!c || !l.frame) continue;
        const bool shown = c->Active && c->isActiveAndEnabled() && !c->HideGUI;
        if (l.frame->gameObject()->activeSelf() != shown) l.frame->gameObject()->SetActive(shown);
        if (!shown) continue;
        const Rect r = c->ScreenRect();
        l.frame->set_anchoredPosition(Vector2(r.x, r.y));
        l.frame->set_sizeDelta(Vector2(r.width, r.height));
        const float a = c->Operating ? 0.75f : 0.4f;
        if (l.image) {
            const bool round = c->Type() == ControlType::Stick || c->Type() == ControlType::Button;
            auto* b = dynamic_cast<::Button*>(c);
            // A pressed button is at its brightest, and a toggle left on stays so with no finger
            // on it.
            l.image->set_color(round ? platform::Color(1.0f, 1.0f, 1.0f, b && b->Pressed ? 0.85f : a) : platform::Color(1.0f, 1.0f, 1.0f, c->Operating ? 0.12f : 0.05f));
        }
        if (auto* s = dynamic_cast<Stick*>(c); s && l.knob) {
            const float radius = std::min(r.width, r.height) * 0.5f;
            l.knob->set_sizeDelta(Vector2(radius, radius));
            // Value lies within the unit circle, so the knob's centre stays on or inside the ring:
            // (0.6, 0.8) with a radius of 100 puts it at (60, 80).
            l.knob->set_anchoredPosition(s->Value * radius);
            if (l.knobImage) l.knobImage->set_color(platform::Color(1.0f, 1.0f, 1.0f, a + 0.2f));
        }
    }
}

// Binds ControlRecord members to name strings. Renaming a member leaves its described name as it
// was, and a newly added one stays undescribed until it gets its own Field call.
platform::TypeInfo& DescribeType(platform::TypeTag<MobileControls::ControlRecord>) {
    using R = MobileControls::ControlRecord;
    return platform::TypeBuilder<R>("MobileControls+ControlRecord")
        .Field("Type", &R::Type)
        .Field("Position", &R::Position)
        .Field("Size", &R::Size)
        .Field("PreserveTextureRatio", &R::PreserveTextureRatio)
        .Field("Side", &R::Side)
        .Field("DisableInputGroup", &R::DisableInputGroup)
        .Field("InputKey0", &R::InputKey0)
        .Field("InputKey1", &R::InputKey1)
        .Field("HideGUI", &R::HideGUI)
        .Field("Priority", &R::Priority)
        .Field("Sensitivity", &R::Sensitivity)
        .Field("Toggle", &R::Toggle)
        .Field("Hold", &R::Hold)
        .Field("Drag", &R::Drag)
        .Field("SingleTouch", &R::SingleTouch)
        .Info();
}
