/*
 * Drives the view camera for the strategy, top-down, orbit, first-person, look-at and developer
 * modes. A mode fetches its parameter set in Init, and its PostUpdate turns input into a yaw, a
 * pitch and usually a distance, works out the look point and then writes the camera transform. The
 * orbiting and following modes put the camera at the look point minus the view direction times the
 * distance, so the point stays in the middle of the picture. Each PostUpdate also leaves its
 * result in cameraTarget and targetDistance. The look-at mode reads no input and instead plays a
 * timed turn that Begin starts.
 */
#include "camera/FrameworkCameraModes.h"

#include <algorithm>
#include <cmath>

#include "camera/Configs.h"
#include "camera/InputManager.h"
#include "camera/InputWrapper.h"
#include "camera/utils/CameraMath.h"
#include "platform/input/Input.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using CameraFramework::Math;
using platform::Maths;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {

float Dt() { return platform::Time::deltaTime(); }

// Without an input manager the fallback comes back, so a mode still places its camera, just
// without reacting to input.
template <class T>
T Slot(const ::InputManager* input, InputType type, T fallback) {
    return input ? input->GetInput<T>(type, fallback) : fallback;
}

// The view direction of a yaw and a pitch looking down, degrees.
Vector3 DownwardDirection(float yawDeg, float pitchDeg) {
    Vector3 dir;
    // The pitch is negated because ToCartesian takes an elevation that is positive upwards. A
    // pitch of 50 becomes an elevation of -50, and stepping back along that direction lifts the
    // camera above the point.
    Math::ToCartesian(yawDeg * Maths::Deg2Rad, -pitchDeg * Maths::Deg2Rad, dir);
    return dir;
}

// Zoom as a share of the range: 0 fully in, 1 fully out.
float ZoomShare(const Config& c, float distance) {
    // With a range of 5 to 25, a distance of 10 gives (10 - 5) / 20 = 0.25. An empty or reversed
    // range counts as fully out, which also avoids dividing by zero.
    float lo = c.GetFloat("DistanceMin"), hi = c.GetFloat("DistanceMax");
    return hi > lo ? Maths::Clamp01((distance - lo) / (hi - lo)) : 1.0f;
}

// Positive zoom moves in, by a step that grows with the distance so that zooming feels even: at
// distance 20 with speed 1, a zoom of 0.1 takes off 2 and leaves 18. Below distance 1 the step
// stops shrinking. With zoom disabled the distance comes back unclamped.
float ApplyZoom(const Config& c, float distance, float zoom) {
    if (!c.GetBool("EnableZoom")) return distance;
    distance -= zoom * c.GetFloat("ZoomSpeed") * std::max(distance, 1.0f);
    return Maths::Clamp(distance, c.GetFloat("DistanceMin"), c.GetFloat("DistanceMax"));
}

// Moving an orthographic camera back does not change the size of what it shows, so the zoom share
// has to drive its size as well. Perspective cameras are left alone.
void SetOrthoSize(platform::Camera* cam, const Config& c, float share) {
    if (cam && cam->orthographic())
        cam->set_orthographicSize(Maths::Lerp(c.GetFloat("OrthoMin"), c.GetFloat("OrthoMax"), share));
}

}  // namespace

// --- strategy map ---

void RTSCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<RTSConfig>();
    if (!config) return;
    angleX = config->GetFloat("DefaultAngleX");
    distance = config->GetFloat("Distance");
    groundPoint = Target ? Target->position() : cameraTarget;
    dragVelocity = Vector3::zero();
}

void RTSCameraMode::OnActivate() {
    if (config) config->SetCameraMode(DefaultConfiguration);
}

void RTSCameraMode::Reset() {
    if (!config) return;
    angleX = config->GetFloat("DefaultAngleX");
    distance = config->GetFloat("Distance");
    // Without a target the ground point stays where the player moved it; only yaw, distance and
    // momentum go back.
    if (Target) groundPoint = Target->position();
    dragVelocity = Vector3::zero();
}

// With "AngleZoomMin" 30 and "AngleY" 60, a zoom share of 0.25 gives a pitch of 37.5 degrees.
float RTSCameraMode::CurrentAngleY() const {
    if (!config) return 0.0f;
    return Maths::Lerp(config->GetFloat("AngleZoomMin"), config->GetFloat("AngleY"), ZoomShare(*config, distance));
}

Vector3 RTSCameraMode::ClampToMap(const Vector3& point, float dt) const {
    if (!config) return point;
    // "MapCenter" and "MapSize" are flat map values: their y is the world's z. The height of the
    // point passes through untouched.
    Vector2 center = config->GetVector2("MapCenter"), half = config->GetVector2("MapSize") * 0.5f;
    float soft = config->GetFloat("SoftBorder");
    Vector3 p = point;
    auto axis = [&](float v, float c, float h) {
        float lo = c - h, hi = c + h;
        // Hard edge at the map's border; inside the soft band the point eases back towards the inner edge.
        v = Maths::Clamp(v, lo, hi);
        // For a centre of 0, a half size of 50 and a soft border of 10, the inner edge is at 40. A
        // point at 60 is first cut to 50, and with dt 0.02 it then moves a tenth of the way in, to
        // 49.
        float innerLo = lo + soft, innerHi = hi - soft;
        float k = Maths::Clamp01(dt * 5.0f);
        // A soft border wider than half the map makes the inner edges cross; then only the hard
        // edge applies.
        if (innerLo < innerHi) {
            if (v < innerLo) v += (innerLo - v) * k;
            else if (v > innerHi) v += (innerHi - v) * k;
        }
        return v;
    };
    p.x = axis(p.x, center.x, half.x);
    p.z = axis(p.z, center.y, half.y);
    return p;
}

void RTSCameraMode::UpdateZoom(float) {
    if (config->GetBool("EnableRotation")) {
        Vector2 rotate = Slot(InputManager.get(), InputType::Rotate, Vector2::zero());
        angleX += rotate.x * config->GetFloat("RotationSpeed");
    }
    distance = ApplyZoom(*config, distance, Slot(InputManager.get(), InputType::Zoom, 0.0f));
}

void RTSCameraMode::UpdateMove(float dt) {
    // The direction is taken at pitch 0 so that movement stays level and its speed does not depend
    // on how steeply the camera looks down.
    Vector3 forward = Math::VectorXZ(DownwardDirection(angleX, 0.0f));
    Vector3 right = Vector3::Cross(Vector3::up(), forward);
    // Movement grows with the distance, so the ground crosses the screen at a similar rate at each
    // zoom level; the floor of 1 keeps it from stalling close up.
    float scale = std::max(distance, 1.0f);
    auto along = [&](const Vector2& v) {
        float x = config->GetBool("DisableHorizontal") ? 0.0f : v.x;
        float y = config->GetBool("DisableVertical") ? 0.0f : v.y;
        return right * x + forward * y;
    };
    const Input* pan = InputManager ? &InputManager->GetInput(InputType::Pan) : nullptr;
    // The slot's Valid flag tells a drag in progress from a released one, which a zero fallback
    // could not. The Pan slot has to hold a Vector2, or std::get throws.
    if (config->GetBool("DraggingMove") && pan && pan->Valid) {
        // The drag moves the map under the pointer: the ground goes the opposite way of the pointer.
        Vector3 step = along(std::get<Vector2>(pan->Value)) * (-scale * 0.1f);
        groundPoint += step;
        // A drag is already a displacement, so dt only turns it into a speed for coasting. At
        // distance 10, a pan of 0.5 moves the ground 0.5 units, and with dt 0.02 that stores 25
        // units a second. A zero dt stores no speed instead of dividing by it.
        dragVelocity = dt > 0.0f ? step / dt : Vector3::zero();
    } else {
        // Momentum: the last drag coasts on, dying out faster with less "DragMomentum".
        float momentum = config->GetFloat("DragMomentum");
        groundPoint += dragVelocity * dt;
        // With "DragMomentum" 1 and dt 0.02 the speed loses 8 percent this frame. With 0 it is
        // cleared at once, though the line above has already applied it for one frame.
        float decay = momentum > 0.0f ? Maths::Clamp01(dt * 4.0f / momentum) : 1.0f;
        dragVelocity = dragVelocity * (1.0f - decay);
    }
    if (config->GetBool("KeyMove")) {
        Vector2 move = Slot(InputManager.get(), InputType::Move, Vector2::zero());
        // Keys are held down, so unlike the drag their movement is scaled by dt.
        groundPoint += along(move) * (config->GetFloat("MoveSpeed") * scale * dt);
    }
    if (config->GetBool("ScreenBorderMove") && InputWrapper::MousePresent()) {
        Vector3 mouse = InputWrapper::MousePosition();
        float edge = config->GetFloat("ScreenBorderOffset");
        float w = static_cast<float>(platform::Screen::width()), h = static_cast<float>(platform::Screen::height());
        Vector2 dir;
        // A pointer outside the screen (or none yet, at the origin) pushes nothing.
        if (w > 0.0f && h > 0.0f && mouse.x > 0.0f && mouse.y > 0.0f && mouse.x < w && mouse.y < h) {
            if (mouse.x < edge) dir.x = -1.0f;
            else if (mouse.x > w - edge) dir.x = 1.0f;
            if (mouse.y < edge) dir.y = -1.0f;
            else if (mouse.y > h - edge) dir.y = 1.0f;
        }
        groundPoint += along(dir) * (config->GetFloat("ScreenBorderSpeed") * scale * dt);
    }
    // The height is set after the moves and replaces whatever the ground point had.
    if (config->GetBool("FollowTargetY") && Target) groundPoint.y = Target->position().y + config->GetFloat("GroundOffset");
    // The clamp comes last so that drag, coasting, keys and screen border are all held inside the
    // map.
    groundPoint = ClampToMap(groundPoint, dt);
}

// Expects UpdateZoom and UpdateMove to have run this frame, since yaw, distance and ground point
// are used as they stand.
void RTSCameraMode::Place() {
    Vector3 dir = DownwardDirection(angleX, CurrentAngleY());
    cameraTarget = groundPoint;
    targetDistance = distance;
    platform::Transform* cam = ViewCamera->transform();
    cam->set_position(groundPoint - dir * distance);
    cam->set_forward(dir);
    SetOrthoSize(ViewCamera.get(), *config, ZoomShare(*config, distance));
}

void RTSCameraMode::PostUpdate() {
    if (!config || !ViewCamera) {
        ReportOnce("RTS camera: no parameter set or camera");
        return;
    }
    const float dt = Dt();
    ViewCamera->set_fieldOfView(config->GetFloat("FOV"));
    // Reset goes first so that this frame's input acts on the default view. Zoom and rotation then
    // come before the move, which takes its directions and scale from the new yaw and distance.
    if (Slot(InputManager.get(), InputType::Reset, false)) Reset();
    UpdateZoom(dt);
    UpdateMove(dt);
    Place();
}

// --- top-down follow ---

void RPGCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<RPGConfig>();
    if (!config) return;
    angleX = config->GetFloat("DefaultAngleX");
    distance = config->GetFloat("Distance");
    targetPos = Target ? Target->position() : cameraTarget;
    springVelocity = Vector3::zero();
    // A share of 1 means no blend is running, so PostUpdate leaves the distance to the zoom.
    transitionT = 1.0f;
}

void RPGCameraMode::OnActivate() {
    if (!config) return;
    config->SetCameraMode(DefaultConfiguration);
    // The flag keeps a repeated activation from adding the handlers twice. They are bound to this
    // object, so OnDeactivate has to take them off again.
    if (!subscribed_) {
        config->TransitionStartCallback.Add(
            platform::Event<const std::string&, const std::string&>::Handler::Bind(this, &RPGCameraMode::OnTransitionStart));
        config->TransitCallback.Add(platform::Event<const std::string&, float>::Handler::Bind(this, &RPGCameraMode::OnTransit));
        subscribed_ = true;
    }
}

void RPGCameraMode::OnDeactivate() {
    if (!config || !subscribed_) return;
    // Removal builds the delegate anew and relies on it comparing equal to the one added, so
    // object and method must match those in OnActivate.
    config->TransitionStartCallback.Remove(
        platform::Event<const std::string&, const std::string&>::Handler::Bind(this, &RPGCameraMode::OnTransitionStart));
    config->TransitCallback.Remove(platform::Event<const std::string&, float>::Handler::Bind(this, &RPGCameraMode::OnTransit));
    subscribed_ = false;
}

void RPGCameraMode::Reset() {
    if (!config) return;
    angleX = config->GetFloat("DefaultAngleX");
    distance = config->GetFloat("Distance");
}

void RPGCameraMode::OnTransitionStart(const std::string&, const std::string&) {
    // The blend starts from the distance in use, including any zoom by the player, so the switch
    // causes no jump.
    transitionFrom = distance;
    transitionT = 0.0f;
}

void RPGCameraMode::OnTransit(const std::string&, float t) { transitionT = Maths::Clamp01(t); }

float RPGCameraMode::CurrentAngleY() const {
    if (!config) return 0.0f;
    return Maths::Lerp(config->GetFloat("AngleZoomMin"), config->GetFloat("AngleY"), ZoomShare(*config, distance));
}

void RPGCameraMode::FollowTarget(float dt) {
    if (!Target) return;
    Vector3 goal = Target->position();
    Vector2 dead = config->GetVector2("DeadZone");
    // With a dead zone of 2 and the target 5 units away on the ground, the goal lies 3 units
    // ahead, so the followed point trails by 2. Height is kept out of the test and is always
    // followed.
    Vector3 d = goal - targetPos;
    Vector3 flat(d.x, 0.0f, d.z);
    // Inside the dead zone the followed point holds; beyond it, only the excess is followed.
    if (dead.x > 0.0f && flat.magnitude() <= dead.x) goal = Vector3(targetPos.x, goal.y, targetPos.z);
    else if (dead.x > 0.0f) goal = goal - flat.normalized() * dead.x;
    float spring = config->GetFloat("Spring");
    // springVelocity carries the spring's speed from frame to frame. A spring of 0 or less puts
    // the point on the goal at once.
    targetPos = spring > 0.0f ? Math::SmoothDamp(targetPos, goal, springVelocity, spring, Maths::Infinity, dt) : goal;
}

void RPGCameraMode::PostUpdate() {
    if (!config || !ViewCamera) {
        ReportOnce("RPG camera: no parameter set or camera");
        return;
    }
    const float dt = Dt();
    ViewCamera->set_fieldOfView(config->GetFloat("FOV"));
    if (Slot(InputManager.get(), InputType::Reset, false)) Reset();
    if (config->GetBool("EnableRotation"))
        angleX += Slot(InputManager.get(), InputType::Rotate, Vector2::zero()).x * config->GetFloat("RotationSpeed");
    distance = ApplyZoom(*config, distance, Slot(InputManager.get(), InputType::Zoom, 0.0f));
    // Coming after the zoom, the blend overrides it while it runs. From 10 to a set distance of
    // 20, a share of 0.25 gives 12.5.
    if (transitionT < 1.0f) distance = Maths::Lerp(transitionFrom, config->GetFloat("Distance"), transitionT);
    FollowTarget(dt);
    Vector3 o = config->GetVector3("TargetOffset");
    cameraTarget = targetPos + o;
    targetDistance = distance;
    Vector3 dir = DownwardDirection(angleX, CurrentAngleY());
    platform::Transform* cam = ViewCamera->transform();
    cam->set_position(cameraTarget - dir * distance);
    cam->set_forward(dir);
    SetOrthoSize(ViewCamera.get(), *config, ZoomShare(*config, distance));
}

// --- orbit ---

void OrbitCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<OrbitConfig>();
    if (ViewCamera) {
        // Angles and distance are taken from the current view so that the orbit carries on from
        // it. The floor of 1 keeps the camera from starting on top of its centre.
        Math::ToSpherical(ViewCamera->transform()->forward(), rotX, rotY);
        distance = std::max(targetDistance, 1.0f);
    }
    orbitCenter = Target ? Target->position() : cameraTarget;
    panOffset = Vector3::zero();
}

void OrbitCameraMode::OnActivate() {
    if (config) config->SetCameraMode(DefaultConfiguration);
}

void OrbitCameraMode::Reset() { panOffset = Vector3::zero(); }

void OrbitCameraMode::SetCameraTarget(platform::Transform* target) {
    // The centre keeps where it was and moves to the new target by interpolation.
    Target = target;
}

// Each limit is a pair with the minimum in x and the maximum in y, measured from the orbit centre
// along the world axes, not the camera's.
Vector3 OrbitCameraMode::LimitPan(const Vector3& offset) const {
    if (!config || !config->GetBool("DragLimits")) return offset;
    Vector2 x = config->GetVector2("DragLimitX"), y = config->GetVector2("DragLimitY"), z = config->GetVector2("DragLimitZ");
    return Vector3(Maths::Clamp(offset.x, x.x, x.y), Maths::Clamp(offset.y, y.x, y.y), Maths::Clamp(offset.z, z.x, z.y));
}

void OrbitCameraMode::PostUpdate() {
    if (!config || !ViewCamera) {
        ReportOnce("Orbit camera: no parameter set or camera");
        return;
    }
    ViewCamera->set_fieldOfView(config->GetFloat("FOV"));
    if (Slot(InputManager.get(), InputType::Reset, false)) Reset();
    if (!config->GetBool("DisableRotation")) {
        Vector2 r = Slot(InputManager.get(), InputType::Rotate, Vector2::zero());
        rotX += r.x * config->GetFloat("RotationSpeedX") * Maths::Deg2Rad;
        rotY += r.y * config->GetFloat("RotationSpeedY") * Maths::Deg2Rad;
        rotY = Maths::Clamp(rotY, config->GetFloat("RotationYMin") * Maths::Deg2Rad, config->GetFloat("RotationYMax") * Maths::Deg2Rad);
    }
    if (!config->GetBool("DisableZoom")) {
        float zoom = Slot(InputManager.get(), InputType::Zoom, 0.0f);
        // One unit of zoom at speed 1 changes the distance by a tenth, so 10 becomes 9. The floor
        // of 0.5 keeps the camera from reaching or passing the centre.
        distance = std::max(0.5f, distance - zoom * config->GetFloat("ZoomSpeed") * std::max(distance, 1.0f) * 0.1f);
    }
    Vector3 dir;
    Math::ToCartesian(rotX, rotY, dir);
    if (!config->GetBool("DisablePan")) {
        Vector2 pan = Slot(InputManager.get(), InputType::Pan, Vector2::zero());
        // This cross product vanishes when looking straight up or down, so panning needs pitch
        // limits that stay short of 90 degrees.
        Vector3 right = Vector3::Cross(Vector3::up(), dir).normalized();
        Vector3 up = Vector3::Cross(dir, right);
        // The offset moves against the pointer, so the scene appears to be dragged along with it.
        // Scaling by the distance keeps that drag similar at each zoom.
        panOffset = LimitPan(panOffset - (right * pan.x + up * pan.y) * (config->GetFloat("PanSpeed") * 0.1f * distance));
    }
    if (Target) {
        float k = config->GetFloat("TargetInterpolation");
        Vector3 goal = Target->position();
        // A factor of 0.5 with dt 0.02 covers a tenth of the remaining gap each frame. Factors of
        // 1 or more, and of 0 or less, put the centre on the target at once.
        orbitCenter = k >= 1.0f ? goal : Vector3::Lerp(orbitCenter, goal, Maths::Clamp01(k > 0.0f ? Dt() * 10.0f * k : 1.0f));
    }
    cameraTarget = orbitCenter + panOffset;
    targetDistance = distance;
    platform::Transform* cam = ViewCamera->transform();
    cam->set_position(cameraTarget - dir * distance);
    cam->set_forward(dir);
}

// --- first person ---

void FPSCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<FPSConfig>();
    // The view starts along the target's heading but level, whatever pitch the target itself has.
    if (Target) Math::ToSpherical(Target->forward(), rotX, rotY);
    rotY = 0.0f;
}

void FPSCameraMode::OnActivate() {
    if (!config) return;
    config->SetCameraMode(DefaultConfiguration);
    // Read after SetCameraMode because the flag belongs to the set just chosen.
    HideTarget(config->GetBool("HideTarget"));
}

void FPSCameraMode::OnDeactivate() { HideTarget(false); }

// Disabling the component must also give the renderers back, or the target could stay invisible.
void FPSCameraMode::OnDisable() { HideTarget(false); }

// hidden_ lists just the renderers this mode switched off. Showing them again therefore leaves
// alone those that were already disabled before.
void FPSCameraMode::HideTarget(bool hide) {
    if (!hide) {
        for (auto& r : hidden_)
            if (platform::Renderer* renderer = r.get()) renderer->set_enabled(true);
        hidden_.clear();
        return;
    }
    if (!Target || !hidden_.empty()) return;
    for (platform::Renderer* r : Target->gameObject()->GetComponentsInChildren<platform::Renderer>()) {
        if (!r->enabled()) continue;
        r->set_enabled(false);
        hidden_.push_back(r);
    }
}

void FPSCameraMode::PostUpdate() {
    if (!config || !ViewCamera || !Target) {
        ReportOnce("FPS camera: no target, parameter set or camera");
        return;
    }
    ViewCamera->set_fieldOfView(config->GetFloat("FOV"));
    Vector2 r = Slot(InputManager.get(), InputType::Rotate, Vector2::zero());
    rotX += r.x * config->GetFloat("RotationSpeedX") * Maths::Deg2Rad;
    rotY += r.y * config->GetFloat("RotationSpeedY") * Maths::Deg2Rad;
    rotY = Maths::Clamp(rotY, config->GetFloat("RotationYMin") * Maths::Deg2Rad, config->GetFloat("RotationYMax") * Maths::Deg2Rad);
    // Checked each frame so that a change of "HideTarget" while the mode is active takes effect.
    if (hidden_.empty() && config->GetBool("HideTarget")) HideTarget(true);
    else if (!hidden_.empty() && !config->GetBool("HideTarget")) HideTarget(false);
    Vector3 dir;
    Math::ToCartesian(rotX, rotY, dir);
    cameraTarget = Target->position() + config->GetVector3("TargetOffset");
    targetDistance = 0.0f;
    platform::Transform* cam = ViewCamera->transform();
    cam->set_position(cameraTarget);
    cam->set_forward(dir);
}

// --- look at ---

void LookAtCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<LookAtConfig>();
    looking_ = false;
}

// Records the pose to turn from. A call during a running turn starts over from wherever the camera
// is by then, without a jump. If no camera can be found, nothing is started.
void LookAtCameraMode::Begin(float time) {
    if (!ViewCamera) ViewCamera = platform::Camera::main();
    if (!ViewCamera) return;
    startPos_ = ViewCamera->transform()->position();
    startRot_ = ViewCamera->transform()->rotation();
    time_ = time;
    elapsed_ = 0.0f;
    looking_ = true;
}

void LookAtCameraMode::LookAt(const Vector3& point, float time) {
    lookTarget_ = nullptr;
    lookPoint_ = point;
    hasFrom_ = false;
    Begin(time);
}

void LookAtCameraMode::LookAt(platform::Transform* target, float time) {
    lookTarget_ = target;
    // The position is stored as well, so the turn has a point to end on if the target goes away. A
    // null target keeps the previous look point.
    if (target) lookPoint_ = target->position();
    hasFrom_ = false;
    Begin(time);
}

void LookAtCameraMode::LookFrom(const Vector3& from, const Vector3& point, float time) {
    lookTarget_ = nullptr;
    lookPoint_ = point;
    from_ = from;
    hasFrom_ = true;
    Begin(time);
}

void LookAtCameraMode::PostUpdate() {
    if (!ViewCamera) return;
    if (config) ViewCamera->set_fieldOfView(config->GetFloat("FOV"));
    if (!looking_) return;
    // A moving target is tracked for as long as the turn lasts; once it has finished, the camera
    // is no longer turned.
    if (platform::Transform* t = lookTarget_.get()) lookPoint_ = t->position();
    platform::Transform* cam = ViewCamera->transform();
    const bool smooth = !config || config->GetBool("InterpolateTarget");
    elapsed_ += Dt();
    // No smoothing or a time of 0 finishes the turn in this one frame. Without a parameter set the
    // turn is smooth.
    float t = (!smooth || time_ <= 0.0f) ? 1.0f : Maths::Clamp01(elapsed_ / time_);
    // The step eases in and out: a quarter of the time gives about 0.16 of the turn, half the time
    // gives 0.5.
    float s = Maths::SmoothStep(0.0f, 1.0f, t);
    // Without a given position the camera's current one is used, so this mode only turns it.
    Vector3 pos = hasFrom_ ? Vector3::Lerp(startPos_, from_, s) : cam->position();
    cam->set_position(pos);
    Vector3 dir = lookPoint_ - pos;
    // With the camera practically on the look point there is no direction to turn to, so the
    // rotation is left as it is.
    if (dir.sqrMagnitude() > 1e-8f) cam->set_rotation(Quaternion::Slerp(startRot_, Quaternion::LookRotation(dir), s));
    cameraTarget = lookPoint_;
    targetDistance = Vector3::Distance(pos, lookPoint_);
    if (t >= 1.0f) {
        // Cleared before the callbacks run, so that one of them can start the next turn without it
        // being cancelled here.
        looking_ = false;
        finished_.Invoke();
    }
}

// --- developer ---

void DebugCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<DebugConfig>();
    if (ViewCamera) Math::ToSpherical(ViewCamera->transform()->forward(), rotX, rotY);
}

void DebugCameraMode::PostUpdate() {
    if (!config || !ViewCamera) {
        ReportOnce("Debug camera: no parameter set or camera");
        return;
    }
    ViewCamera->set_fieldOfView(config->GetFloat("FOV"));
    rotX += InputWrapper::GetAxis("Mouse X") * config->GetFloat("RotationSpeedX") * Maths::Deg2Rad;
    rotY += InputWrapper::GetAxis("Mouse Y") * config->GetFloat("RotationSpeedY") * Maths::Deg2Rad;
    // Stopping at 89 degrees keeps the view off the vertical, where the cross product below would
    // give no right direction.
    rotY = Maths::Clamp(rotY, -89.0f * Maths::Deg2Rad, 89.0f * Maths::Deg2Rad);
    Vector3 dir;
    Math::ToCartesian(rotX, rotY, dir);
    platform::Transform* cam = ViewCamera->transform();
    cam->set_forward(dir);
    Vector3 right = Vector3::Cross(Vector3::up(), dir).normalized();
    float up = (InputWrapper::GetButton("Up") ? 1.0f : 0.0f) - (InputWrapper::GetButton("Down") ? 1.0f : 0.0f);
    // "MoveSpeed" is in units per frame at 60 frames a second.
    float speed = config->GetFloat("MoveSpeed") * 60.0f * Dt();
    cam->set_position(cam->position() +
                      (dir * InputWrapper::GetAxis("Vertical") + right * InputWrapper::GetAxis("Horizontal") + Vector3::up() * up) * speed);
    // The free camera has no real look point, so one is put a unit ahead, matching the distance of
    // 1.
    cameraTarget = cam->position() + dir;
    targetDistance = 1.0f;
}

// --- still ---

void EmptyCameraMode::Init() {
    CameraMode::Init();
    config = GetComponent<EmptyConfig>();
}
