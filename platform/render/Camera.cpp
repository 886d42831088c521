/*
 * Converts points between world, viewport (0 to 1 across the camera's rectangle) and screen
 * pixels, and turns a camera's matrices into frustum planes for culling boxes. Matrices, rectangle
 * and aspect are worked out afresh on every call from the camera's fields, its transform and the
 * screen size. Screen conversions go through viewport space, whose z is the distance in front of
 * the camera, not a normalised depth. Enabled cameras sit in the render system's registry, which
 * the main and all-camera lookups read.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {
Camera* g_current = nullptr;
}

// Keeps the half angle strictly between 0 and 90 degrees, so its tangent stays positive and
// finite.
void Camera::set_fieldOfView(float v) { fieldOfView_ = std::clamp(v, 0.00001f, 179.0f); }

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Clamps the edges, not the size, so an overhanging rectangle is cut off: x 0.75 with width
    // 0.5 on a 1000 pixel screen gives 750 to 1000, 250 wide.
    float x0 = std::clamp(rect_.x, 0.0f, 1.0f), y0 = std::clamp(rect_.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect_.x + rect_.width, 0.0f, 1.0f), y1 = std::clamp(rect_.y + rect_.height, 0.0f, 1.0f);
    return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::aspect() const {
    // A positive stored value overrides the rectangle's own shape.
    if (aspect_ > 0.0f) return aspect_;
    Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Position and rotation only: a scaled camera object does not scale the view.
    Transform* t = transform();
    Matrix4x4 world = t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) : Matrix4x4::identity();
    // The transform looks along +Z but the projection expects -Z ahead, so z is flipped after the
    // inverse: a point 5 in front gets view z -5.
    return Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic_) {
        // orthoSize_ is half the height: size 5 at aspect 2 shows 20 by 10 units.
        float h = orthoSize_, w = orthoSize_ * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
    }
    return Matrix4x4::Perspective(fieldOfView_, aspect(), near_, far_);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(p);
    Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    float w = clip.w;
    // In perspective, w is 0 for a point level with the eye; a tiny value avoids the division by
    // zero. Behind the eye w is negative and x and y come out mirrored, so callers must check that
    // z is positive.
    if (w == 0.0f) w = 1e-20f;
    return Vector3((clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}
Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    return Vector3(r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z);
}
Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    float hx, hy;
    if (orthographic_) {
        hy = orthoSize_;
        hx = orthoSize_ * aspect();
    } else {
        // Half the view's height at depth v.z: a 90 degree field at depth 10 gives 10. At depth 0
        // every viewport point falls on the eye.
        float t = std::tan(fieldOfView_ * Maths::Deg2Rad * 0.5f) * v.z;
        hy = t;
        hx = t * aspect();
    }
    // Camera space of the engine's transform: +Z forward.
    Vector3 local(nx * hx, ny * hy, v.z);
    // Scale is left out here too, so this stays the inverse of WorldToViewportPoint.
    Transform* t = transform();
    return t ? t->position() + t->rotation() * local : local;
}
Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    // The ray starts on the near plane, not at the eye. In perspective near_ must not be 0, or the
    // direction below has no length.
    Vector3 nearPoint = ViewportToWorldPoint(Vector3(v.x, v.y, near_));
    Transform* t = transform();
    if (orthographic_) return Ray(nearPoint, t ? t->forward() : Vector3::forward());
    Vector3 eye = t ? t->position() : Vector3::zero();
    return Ray(nearPoint, nearPoint - eye);
}
Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

Camera* Camera::main() {
    Camera* best = nullptr;
    // The engine picks among tagged cameras; the highest depth wins here so the choice is stable.
    for (Camera* c : RenderSystem::Instance().cameras.items())
        if (c->CompareTag("MainCamera") && (!best || c->depth_ > best->depth_)) best = c;
    return best;
}
std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, leaving the registry's own order alone.
    std::vector<Camera*> out = RenderSystem::Instance().cameras.items();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth_ < b->depth_; });
    return out;
}
int Camera::allCamerasCount() { return static_cast<int>(RenderSystem::Instance().cameras.size()); }
Camera* Camera::current() { return g_current; }
void Camera::SetCurrent(Camera* c) { g_current = c; }

void Camera::Internal_Enable() { RenderSystem::Instance().cameras.Add(this, slot_); }
void Camera::Internal_Disable() {
    RenderSystem::Instance().cameras.Remove(slot_, [](Camera* c) -> RegistrySlot& { return c->slot_; });
    // Otherwise current() would go on returning a camera that has left the registry.
    if (g_current == this) g_current = nullptr;
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the last row plus
    // or minus another, with its normal pointing inwards. The planes are in whatever space the
    // matrix maps from.
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    auto make = [](const Vector4& v) {
        Vector3 n(v.x, v.y, v.z);
        float len = n.magnitude();
        Plane p;
        // Dividing by the length makes plane distances true lengths, which the box test relies on.
        if (len > 0.0f) {
            p.normal = n / len;
            p.distance = v.w / len;
        }
        return p;
    };
    return {make(r3 + r0), make(r3 - r0), make(r3 + r1), make(r3 - r1), make(r3 + r2), make(r3 - r2)};
}
std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera* camera) {
    return CalculateFrustumPlanes(camera->projectionMatrix() * camera->worldToCameraMatrix());
}
void GeometryUtility::CalculateFrustumPlanes(const Camera* camera, Plane* out6) {
    // out6 must have room for six planes.
    auto p = CalculateFrustumPlanes(camera);
    std::copy(p.begin(), p.end(), out6);
}
bool GeometryUtility::TestPlanesAABB(const Plane* planes, int count, const Bounds& b) {
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        // The corner furthest along the normal decides.
        float r = b.extents.x * std::fabs(p.normal.x) + b.extents.y * std::fabs(p.normal.y) + b.extents.z * std::fabs(p.normal.z);
        // With the centre 3 behind a plane, a reach of 2 gives -1 and rejects the box, while a
        // reach of 4 keeps it. A box outside the frustum near a corner can still pass, as no
        // single plane excludes it.
        if (p.GetDistanceToPoint(b.center) + r < 0.0f) return false;
    }
    return true;
}

}  // namespace platform
