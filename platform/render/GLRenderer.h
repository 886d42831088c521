#pragma once
// The OpenGL 3.3 drawing backend (internal to the render folder: the window creates it).
#include <memory>

#include "platform/render/RenderSystem.h"

namespace platform {

class GLRenderer : public RenderBackend {
public:
    // Needs a current OpenGL 3.3 core context. `present` shows the finished frame (swaps buffers).
    static std::unique_ptr<GLRenderer> Create(void (*present)(void*), void* presentArg,
                                              void (*drawableSize)(void*, int&, int&));
    ~GLRenderer() override = default;
};

}  // namespace platform
