#pragma once
// Cameras: projections between world, viewport and screen, and the frustum.
#include <array>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Component.h"

namespace platform {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    float fieldOfView() const { return fieldOfView_; }
    // Vertical angle in degrees, kept in [0.00001, 179].
    void set_fieldOfView(float v);
    float nearClipPlane() const { return near_; }
    void set_nearClipPlane(float v) { near_ = v; }
    float farClipPlane() const { return far_; }
    void set_farClipPlane(float v) { far_ = v; }
    bool orthographic() const { return orthographic_; }
    void set_orthographic(bool v) { orthographic_ = v; }
    // Half the vertical size of the view when orthographic.
    float orthographicSize() const { return orthoSize_; }
    void set_orthographicSize(float v) { orthoSize_ = v; }
    float depth() const { return depth_; }
    void set_depth(float v) { depth_ = v; }
    int cullingMask() const { return cullingMask_; }
    void set_cullingMask(int m) { cullingMask_ = m; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void set_clearFlags(CameraClearFlags f) { clearFlags_ = f; }
    Color backgroundColor() const { return background_; }
    void set_backgroundColor(const Color& c) { background_ = c; }
    // Normalised viewport rectangle on the screen.
    Rect rect() const { return rect_; }
    void set_rect(const Rect& r) { rect_ = r; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height; follows the screen unless set.
    float aspect() const;
    void set_aspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0.0f; }

    // World to camera space (right-handed: the camera looks down -Z).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    Matrix4x4 projectionMatrix() const;

    // Viewport: (0,0) bottom left to (1,1) top right; z is the distance in world units in front.
    Vector3 WorldToViewportPoint(const Vector3& p) const;
    Vector3 WorldToScreenPoint(const Vector3& p) const;
    Vector3 ViewportToWorldPoint(const Vector3& v) const;
    Vector3 ScreenToWorldPoint(const Vector3& s) const;
    Vector3 ScreenToViewportPoint(const Vector3& s) const;
    Vector3 ViewportToScreenPoint(const Vector3& v) const;
    // From the near plane through the point.
    Ray ViewportPointToRay(const Vector3& v) const;
    Ray ScreenPointToRay(const Vector3& s) const;

    // The enabled camera tagged "MainCamera" (the first found), or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();
    // The camera being drawn, null outside drawing.
    static Camera* current();
    static void SetCurrent(Camera* c);

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    friend class RenderSystem;
    float fieldOfView_ = 60.0f, near_ = 0.3f, far_ = 1000.0f, orthoSize_ = 5.0f, depth_ = 0.0f, aspect_ = 0.0f;
    bool orthographic_ = false;
    int cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_ = Color(0.19215687f, 0.3019608f, 0.4745098f, 0.0f);
    Rect rect_ = Rect(0.0f, 0.0f, 1.0f, 1.0f);

public:
    RegistrySlot slot_;
};

class GeometryUtility {
public:
    // Left, right, bottom, top, near, far; normals point into the frustum.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Camera* camera);
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
    static void CalculateFrustumPlanes(const Camera* camera, Plane* out6);
    // True when the box is inside or crosses the planes (no plane has it wholly behind).
    static bool TestPlanesAABB(const Plane* planes, int count, const Bounds& bounds);
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
        return TestPlanesAABB(planes.data(), 6, bounds);
    }
};

}  // namespace platform
