#pragma once
// A volume that gives the walkable ground inside it a named area when the mesh is baked (the
// streets are "Road", so cars can be kept to them while people walk everywhere). It has no shape of
// its own and nothing at run time reads it; the bake collects it like a collider. An upright box
// (turned about the vertical only) marks its own footprint; a tilted one marks the box around it.
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

class NavigationArea : public Component {
public:
    // The area's name ("Road", "Water", "Ground"); an unknown name marks nothing.
    const std::string& area() const { return area_; }
    void set_area(const std::string& a) { area_ = a; }
    // Local centre and full size, scaled by the object's scale.
    Vector3 center() const { return center_; }
    void set_center(const Vector3& c) { center_ = c; }
    Vector3 size() const { return size_; }
    void set_size(const Vector3& s) { size_ = s; }

private:
    std::string area_ = "Ground";
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

}  // namespace platform
