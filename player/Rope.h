#pragma once
// The visible rope of the rope power: a line from the hand's hook point to the target that first
// shoots out as a thin tapering helix, straightens, then holds on to its target or retracts. The
// motor is its only client; it never touches physics.
#include <memory>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace RopeNamespace {

enum class State : int32_t { disabled = 0, increasing = 1, straightening = 2, decreasing = 3, dragDecreasing = 4, fail = 5 };

// A point in cylinder coordinates around the line's forward axis.
class CPoint {
public:
    float r = 0.0f;
    float phi = 0.0f;

    CPoint() = default;
    CPoint(float radius, float angle, float along) : phi(angle), z_(along) { SetR(radius); }

    float z() const { return z_; }
    void set_z(float v) { z_ = v; }
    float x() const;
    float y() const;
    platform::Vector3 ToVector3() const { return {x(), y(), z_}; }
    void SetR(float radius) { r = radius > 0.0f ? radius : 0.0f; }
    // The same point pulled towards the axis by `progress` (1 lies on the axis).
    CPoint decreaseR(float progress) const { return CPoint(r * (1.0f - progress), phi, z_); }

private:
    float z_ = 0.0f;
};

// Builds the helix the rope shoots out along: one turn per unit of length, narrowing to the axis.
class RopePointsMaker {
public:
    std::vector<CPoint> list;
    float distance = 0.0f;
    float phiSpeed = 0.0f;
    float maxR = 0.0f;
    float maxL = 0.0f;
    float dz = 0.0f;
    float curR = 0.0f, curPhi = 0.0f, curZ = 0.0f;
    std::vector<platform::Vector3> points;

    RopePointsMaker(float phiSpeed, float maxR, float maxL, float dz) : phiSpeed(phiSpeed), maxR(maxR), maxL(maxL), dz(dz) {}

    const std::vector<platform::Vector3>& CreateCurve(float distance);
    // The stored curve with every radius scaled by (1 - progress).
    std::vector<platform::Vector3> straighteningPoints(float progress) const;
};

class Rope : public platform::GameBehaviour {
public:
    static constexpr const char* ProgressProperty = "_Progress";

    platform::Ref<platform::Transform> HookPlaceholder;
    State state = State::disabled;
    float StartDelay = 0.0f;
    float increasingTime = 0.5f;
    float straighteningTime = 0.5f;
    float dragDecreasingTime = 0.1f;
    float startTime = 0.0f;
    bool failShoot = false;
    platform::Vector3 staticTarget;
    platform::Ref<platform::Transform> movingTarget;
    platform::Vector3 offset;
    std::shared_ptr<platform::Material> mat;
    platform::Ref<platform::LineRenderer> lr;
    std::unique_ptr<RopePointsMaker> maker;
    float t = 0.0f;

    Rope() = default;
    // A copy starts without a builder and finds its own line at its scene start.
    Rope(const Rope& o);

    bool RopeEnabled() const;
    platform::Vector3 Target() const;

    // `useDelay` is accepted and changes nothing.
    void ShootTarget(const platform::Vector3& target, float incTime, float strTime, bool useDelay);
    void ShootMovingTarget(platform::Transform* target, const platform::Vector3& offset, float incTime, float strTime, bool useDelay);
    void ShootFail(const platform::Vector3& direction, float maxDistance, float incTime, float strTime, bool useDelay);
    void Decrease();
    void Disable();
    void SetRopeExpandProgress(float n);

    void Start() override;
    void Update() override;

private:
    // Finds the line and makes the builder once, so a shot before the scene start still works.
    void SetUp();
    void PlaceAtHook();
    void BeginShot(float incTime, float strTime, float distance);
    bool setUp = false;
};

}  // namespace RopeNamespace
