/*
 * Draws a shot in the rope object's own space: the curve runs along local z and the object is
 * turned to face the target. A Shoot call makes sure SetUp has run, places the object, builds the
 * curve for the distance and starts the clock. Update then advances the state by the time since
 * that start, first revealing the curve through the material, then flattening it, then tracking
 * the target or hiding the line. Decrease and Disable can end a shot from any state.
 */
#include "player/Rope.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Maths.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace RopeNamespace {

using platform::Time;
using platform::Vector3;

float CPoint::x() const { return r * std::cos(phi); }
float CPoint::y() const { return r * std::sin(phi); }

const std::vector<Vector3>& RopePointsMaker::CreateCurve(float d) {
    distance = d;
    const float L = std::min(d, maxL);
    // The slope is fixed by the full reach, so a shorter rope also starts thinner: with maxR 0.1
    // and maxL 20 the radius begins near 0.1 at a length of 20 but near 0.05 at 10.
    const float s = std::tan(maxR / maxL);
    curR = curPhi = curZ = 0.0f;
    list.clear();
    list.emplace_back(0.0f, 0.0f, 0.0f);
    // A zero or negative length gives no helix steps and leaves just the start and end points.
    const int count = L > 0.0f ? static_cast<int>(L / dz) : 0;
    for (int i = 0; i < count; ++i) {
        curPhi += phiSpeed;
        curZ += dz;
        curR = s * (L - curZ);
        list.emplace_back(curR, curPhi, curZ);
    }
    // Past the helix's reach the line runs straight on to the target.
    list.emplace_back(0.0f, 0.0f, d);
    points.clear();
    points.reserve(list.size());
    for (const CPoint& p : list) points.push_back(p.ToVector3());
    return points;
}

// Reads the stored radii without changing them, so progress counts from the full curve and not
// from the previous call: 0.5 halves each radius however often it is asked.
std::vector<Vector3> RopePointsMaker::straighteningPoints(float progress) const {
    std::vector<Vector3> out;
    out.reserve(list.size());
    for (const CPoint& p : list) out.push_back(p.decreaseR(progress).ToVector3());
    return out;
}

// State, targets and clock stay at their defaults, so copying a rope in mid-shot gives a disabled
// one.
Rope::Rope(const Rope& o)
    : GameBehaviour(o),
      HookPlaceholder(o.HookPlaceholder),
      StartDelay(o.StartDelay),
      increasingTime(o.increasingTime),
      straighteningTime(o.straighteningTime),
      dragDecreasingTime(o.dragDecreasingTime) {}

void Rope::SetUp() {
    if (setUp) return;
    setUp = true;
    lr = GetComponent<platform::LineRenderer>();
    // One turn per unit of length, 0.1 wide at the hand, over at most 20 units.
    maker = std::make_unique<RopePointsMaker>(2.0f * platform::Maths::PI / 10.0f, 0.1f, 20.0f, 0.1f);
    if (lr) {
        mat = lr->sharedMaterial();
        lr->useWorldSpace = false;
        lr->set_enabled(false);
    }
}

void Rope::Start() {
    // Start can come after the first shot; without this check it would hide a rope already in
    // flight.
    const bool shotAlready = setUp && state != State::disabled;
    SetUp();
    if (shotAlready) return;
    state = State::disabled;
    if (lr) lr->set_enabled(false);
}

bool Rope::RopeEnabled() const { return lr && lr->enabled(); }

Vector3 Rope::Target() const { return movingTarget ? movingTarget->position() + offset : staticTarget; }

void Rope::PlaceAtHook() {
    platform::Transform* self = transform();
    if (HookPlaceholder) self->set_position(HookPlaceholder->position());
    const Vector3 target = Target();
    // A target almost on the hook gives no direction to look in, so the old rotation stays.
    if ((target - self->position()).sqrMagnitude() > 1e-10f) self->LookAt(target);
}

void Rope::BeginShot(float incTime, float strTime, float distance) {
    increasingTime = incTime;
    straighteningTime = strTime;
    const std::vector<Vector3>& curve = maker->CreateCurve(distance);
    if (lr) {
        lr->SetPositions(curve);
        lr->set_enabled(true);
    }
    startTime = Time::time();
    state = State::increasing;
    SetRopeExpandProgress(0.0f);
}

void Rope::ShootTarget(const Vector3& target, float incTime, float strTime, bool) {
    SetUp();
    movingTarget = nullptr;
    const Vector3 from = HookPlaceholder ? HookPlaceholder->position() : transform()->position();
    // A target at the hand leaves nothing to draw.
    if (Vector3::Distance(from, target) <= 1.0f) return;
    staticTarget = target;
    failShoot = false;
    // Moves the object to the hook first, because the length below is measured from it.
    PlaceAtHook();
    BeginShot(incTime, strTime, Vector3::Distance(transform()->position(), target));
}

void Rope::ShootMovingTarget(platform::Transform* target, const Vector3& off, float incTime, float strTime, bool) {
    SetUp();
    movingTarget = target;
    offset = off;
    failShoot = false;
    PlaceAtHook();
    BeginShot(incTime, strTime, Vector3::Distance(transform()->position(), Target()));
}

void Rope::ShootFail(const Vector3& direction, float maxDistance, float incTime, float strTime, bool) {
    SetUp();
    failShoot = true;
    platform::Transform* self = transform();
    if (HookPlaceholder) self->set_position(HookPlaceholder->position());
    if (direction.sqrMagnitude() > 1e-10f) self->set_rotation(platform::Quaternion::LookRotation(direction));
    // The miss keeps pointing ahead of the hand: the target rides on the rope object itself.
    movingTarget = self;
    offset = direction * maxDistance;
    BeginShot(incTime, strTime, maxDistance);
}

void Rope::Decrease() {
    SetUp();
    startTime = Time::time();
    state = State::dragDecreasing;
}

void Rope::Disable() {
    SetUp();
    state = State::disabled;
    if (lr) lr->set_enabled(false);
}

void Rope::SetRopeExpandProgress(float n) {
    if (mat) mat->SetFloat(ProgressProperty, n);
}

void Rope::Update() {
    if (!setUp || state == State::disabled) return;
    PlaceAtHook();
    const float now = Time::time();
    switch (state) {
        case State::increasing:
            t = platform::Maths::Clamp01(increasingTime > 0.0f ? (now - startTime) / increasingTime : 1.0f);
            SetRopeExpandProgress(t);
            if (t >= 1.0f) state = State::straightening;
            break;
        case State::straightening:
            // Still counted from the shot's start: with both times at 0.5, 0.75 seconds in gives
            // 0.25 / 0.5 = 0.5, half the radius. A zero time finishes the phase at once instead of
            // dividing by zero.
            t = platform::Maths::Clamp01(straighteningTime > 0.0f ? (now - startTime - increasingTime) / straighteningTime : 1.0f);
            if (lr) lr->SetPositions(maker->straighteningPoints(t));
            if (t >= 1.0f) {
                if (lr) {
                    lr->set_positionCount(2);
                    lr->SetPosition(0, Vector3::zero());
                }
                state = failShoot ? State::dragDecreasing : State::decreasing;
            }
            break;
        case State::decreasing:
            // The line holds local points, so the world target is converted again each frame as
            // either end moves.
            if (lr && lr->positionCount() >= 2) lr->SetPosition(1, transform()->InverseTransformPoint(Target()));
            break;
        case State::dragDecreasing:
            t = platform::Maths::Clamp01(dragDecreasingTime > 0.0f ? (now - startTime) / dragDecreasingTime : 1.0f);
            SetRopeExpandProgress(1.0f - t);
            if (t >= 1.0f) Disable();
            break;
        default:
            break;
    }
}

}  // namespace RopeNamespace
