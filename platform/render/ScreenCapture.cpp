/*
 * Passes path and scale on to the render system as a capture request.
 */
#include "platform/render/ScreenCapture.h"

#include "platform/render/RenderSystem.h"

namespace platform {

void ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
    RenderSystem::Instance().RequestCapture(path, superSize);
}

}  // namespace platform
