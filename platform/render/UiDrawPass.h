#pragma once
// Draws interface canvases with OpenGL (internal to the render folder: the GL renderer owns one per
// context). Canvases in front of a camera and in the world are drawn inside that camera's pass,
// depth-tested; overlays over the finished frame, after image effects.
#include <memory>

#include "platform/math/Matrix4x4.h"

namespace platform {

class Camera;

class UiDrawPass {
public:
    // Needs the current OpenGL context.
    UiDrawPass();
    ~UiDrawPass();
    UiDrawPass(const UiDrawPass&) = delete;
    UiDrawPass& operator=(const UiDrawPass&) = delete;

    void DrawInCamera(const Camera* camera, const Matrix4x4& viewProjection);
    // Over framebuffer `fbo` of w x h pixels (the screen may be drawn larger for captures).
    void DrawOverlays(unsigned fbo, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
