#pragma once
// An obstacle that cuts itself out of the navigation mesh (the tile cache rebuilds the tiles it
// covers, a few per frame), so agents find their ways around it. It carves while it moves, or only
// once it has stood still for `timeToStationary` seconds; moving more than `moveThreshold` (or
// turning) carves it again at its new place.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

namespace nav_detail {
class NavWorld;
}

class NavigationObstacle : public Behaviour {
public:
    enum class Shape { Box = 0, Capsule = 1 };

    NavigationObstacle() = default;
    NavigationObstacle(const NavigationObstacle& other) : Behaviour(other), settings_(other.settings_) {}
    ~NavigationObstacle() override;

    Shape shape() const { return settings_.shape; }
    void set_shape(Shape s) { settings_.shape = s; }
    // Local centre and (box) full size, scaled by the object's scale.
    Vector3 center() const { return settings_.center; }
    void set_center(const Vector3& c) { settings_.center = c; }
    Vector3 size() const { return settings_.size; }
    void set_size(const Vector3& s) { settings_.size = s; }
    // Capsule: radius and full height, upright.
    float radius() const { return settings_.radius; }
    void set_radius(float r) { settings_.radius = r < 0.0f ? 0.0f : r; }
    float height() const { return settings_.height; }
    void set_height(float h) { settings_.height = h < 0.0f ? 0.0f : h; }
    bool carveOnlyStationary() const { return settings_.carveOnlyStationary; }
    void set_carveOnlyStationary(bool on) { settings_.carveOnlyStationary = on; }
    float moveThreshold() const { return settings_.moveThreshold; }
    void set_moveThreshold(float v) { settings_.moveThreshold = v < 0.0f ? 0.0f : v; }
    float timeToStationary() const { return settings_.timeToStationary; }
    void set_timeToStationary(float v) { settings_.timeToStationary = v < 0.0f ? 0.0f : v; }

    // Whether the mesh has its cut (every tile it covers rebuilt).
    bool carved() const;

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    friend class nav_detail::NavWorld;
    struct Settings {
        Shape shape = Shape::Box;
        Vector3 center;
        Vector3 size = Vector3::one();
        float radius = 0.5f;
        float height = 2.0f;
        bool carveOnlyStationary = true;
        float moveThreshold = 0.1f;
        float timeToStationary = 0.5f;
    } settings_;

    // World state (never copied).
    bool joined_ = false;
    int slot_ = -1;  // the world's record of this obstacle
};

}  // namespace platform
