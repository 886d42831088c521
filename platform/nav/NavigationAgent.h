#pragma once
// An agent that walks the navigation mesh: given a destination it finds the way, and every frame the
// world's one crowd steers it along that way around the other agents. It either moves its object
// itself or, with `movesObject` off, only answers (its desired velocity and next steering point)
// while something else (a motor, a vehicle's wheels) moves the object and the agent follows it.
// Without a mesh, or away from it, the agent is inert: no path, zero velocity.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/scene/Component.h"

namespace platform {

namespace nav_detail {
class NavWorld;
}

// A position sampled along an agent's path.
struct PathSample {
    Vector3 position;
    int area = -1;          // the area at `position`
    float distance = 0.0f;  // along the path from the agent
    // The walk ended short of its distance because the way ahead leaves the mask's areas (or there
    // is no way to sample); reaching the path's end is not stopping early.
    bool stoppedEarly = false;
};

class NavigationAgent : public Behaviour {
public:
    NavigationAgent() = default;
    NavigationAgent(const NavigationAgent& other) : Behaviour(other), settings_(other.settings_) {}
    ~NavigationAgent() override;

    // ---- settings (what a copy takes over) ----
    float speed() const { return settings_.speed; }
    void set_speed(float v);
    // Degrees per second the object turns towards its motion (moving agents with `turnsObject`).
    float angularSpeed() const { return settings_.angularSpeed; }
    void set_angularSpeed(float v) { settings_.angularSpeed = v < 0.0f ? 0.0f : v; }
    float acceleration() const { return settings_.acceleration; }
    void set_acceleration(float v);
    // The agent counts as arrived, and brakes to a stop, this far from the end of its path.
    float stoppingDistance() const { return settings_.stoppingDistance; }
    void set_stoppingDistance(float v) { settings_.stoppingDistance = v < 0.0f ? 0.0f : v; }
    float radius() const { return settings_.radius; }
    void set_radius(float v);
    float height() const { return settings_.height; }
    void set_height(float v);
    int areaMask() const { return settings_.areaMask; }
    void set_areaMask(int mask);
    // The agent's own cost of crossing each area, by area number, in place of the world's (an entry
    // that is missing or not above 0 takes the world's): a car that may cross a pavement to reach
    // someone, but keeps to the road while there is one, pays more for "Ground".
    const std::vector<float>& areaCosts() const { return settings_.areaCosts; }
    void set_areaCosts(const std::vector<float>& costs);
    // The cost the agent pays for `area`.
    float AreaCost(int area) const;
    bool movesObject() const { return settings_.movesObject; }
    void set_movesObject(bool on) { settings_.movesObject = on; }
    bool turnsObject() const { return settings_.turnsObject; }
    void set_turnsObject(bool on) { settings_.turnsObject = on; }

    // ---- the way ----
    // Asks for a way to the mesh point nearest `target`; false without a mesh, off the mesh, or when
    // no mesh lies near the target. The way is found over the next frames (`pathPending`).
    bool SetDestination(const Vector3& target);
    // Where the way leads: the mesh point nearest the target asked for (which may lie off the mesh,
    // or in an area the mask leaves out); the target itself until a way is asked for.
    Vector3 destination() const;
    bool hasPath() const;
    bool pathPending() const;
    bool isOnMesh() const;
    // Forgets the destination and the way.
    void ClearPath();
    // Brakes to a stop and stays, keeping the way; `Resume` walks on.
    void Stop();
    void Resume();
    bool stopped() const { return stopped_; }
    // Puts the agent (and its object) at the mesh point nearest `position`, without a way.
    bool Warp(const Vector3& position);

    // ---- answers ----
    // The velocity the crowd wants for the agent this frame (avoiding the others), zero when inert.
    Vector3 desiredVelocity() const;
    // The velocity the agent moves at (its desired velocity reached under its acceleration).
    Vector3 velocity() const;
    // The next corner of the way, or the destination when it is in sight; the agent's own position
    // without a way.
    Vector3 steeringTarget() const;
    // The agent's position on the mesh.
    Vector3 nextPosition() const;
    // Every corner of the way from the agent to its end.
    std::vector<Vector3> PathCorners() const;
    // The next few corners the crowd steers by (at most 4, the last may be the end), into `out`
    // without allocating; how many.
    int SteeringCorners(Vector3* out, int max) const;
    // Along the way to its end; 0 without a way.
    float remainingDistance() const;
    // Walks the way up to `maxDistance`, stopping early where it would enter an area outside `areaMask`.
    bool SamplePath(float maxDistance, int areaMask, PathSample& outSample) const;

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    friend class nav_detail::NavWorld;
    struct Settings {
        float speed = 3.5f;
        float angularSpeed = 120.0f;
        float acceleration = 8.0f;
        float stoppingDistance = 0.0f;
        float radius = 0.5f;
        float height = 2.0f;
        int areaMask = NavigationMesh::kAllAreas;
        std::vector<float> areaCosts;
        bool movesObject = true;
        bool turnsObject = true;
    } settings_;

    // World state (never copied).
    int crowdIndex_ = -1;
    bool joined_ = false;
    bool paramsDirty_ = true;
    bool hasDestination_ = false;
    bool stopped_ = false;
    bool arrived_ = false;
    Vector3 destination_;
    Vector3 written_;        // where the agent last put its object
    bool wroteObject_ = false;
    double nextPlaceTry_ = 0.0;
};

}  // namespace platform
