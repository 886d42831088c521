/*
 * Carries rendering through the phases of a frame: debug lines are cleared at the start, particles
 * and trails are stepped after the update, then the backend draws and waiting captures are saved.
 * The lists it walks are filled by components as they are enabled. The backend counts its work
 * into a shared record, which becomes the last frame's figures and is added to the totals.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugLines.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

namespace platform {

RenderSystem& RenderSystem::Instance() {
    // Created on the first call, from whichever static initialiser comes first, and never deleted,
    // so the pointer given to the engine stays valid until the process ends.
    static RenderSystem* s = [] {
        auto* r = new RenderSystem();
        Engine::Instance().AddSystem(r);
        return r;
    }();
    return *s;
}

RenderSystem::RenderSystem() = default;

namespace {
// Joins the frame at start-up, so per-frame state (debug lines, settings on reset) is kept even
// before anything asks for the renderer.
const bool kJoined = (RenderSystem::Instance(), true);
}  // namespace

void RenderSystem::OnFrameStart() { DebugLines::Clear(); }

void RenderSystem::OnAfterUpdate() {
    if (!particleSystems.size() && !trails.size()) return;
    float dt = Time::deltaTime(), udt = Time::unscaledDeltaTime();
    // Copies (their buffers kept): a system may destroy or disable others while stepping.
    particleScratch_.assign(particleSystems.items().begin(), particleSystems.items().end());
    // The copy still holds an entry removed earlier in this loop; Remove set its index to -1,
    // which skips it here. One added meanwhile waits for the next frame.
    for (ParticleSystem* ps : particleScratch_)
        if (ps->slot_.index >= 0) ps->Advance(ps->useUnscaledTime ? udt : dt);
    float now = Time::time();
    trailScratch_.assign(trails.items().begin(), trails.items().end());
    for (TrailRenderer* t : trailScratch_)
        if (t->trailSlot_.index >= 0) t->Simulate(now);
}

void RenderSystem::OnRender() {
    if (!backend_) {
        // Nothing is drawn; captures still produce their file.
        for (const PendingCapture& c : captures_) CaptureNow(c.path, c.superSize);
        captures_.clear();
        return;
    }
    // Zeroed before drawing because the backend only adds to it through Internal_Counting.
    counting_ = RenderStats{};
    timespec t0{}, t1{};
    // Processor time of this thread, so time spent blocked, for example waiting for the display,
    // is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    backend_->RenderFrame();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    // The nanosecond difference may be negative: from 1 s 999,000,000 ns to 2 s 1,000,000 ns gives
    // 1000 - 998 = 2 ms.
    counting_.cpuMs = static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e3 + static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-6;
    lastStats_ = counting_;
    totalStats_.draws += counting_.draws;
    totalStats_.instances += counting_.instances;
    totalStats_.triangles += counting_.triangles;
    totalStats_.shadowDraws += counting_.shadowDraws;
    totalStats_.renderersVisited += counting_.renderersVisited;
    totalStats_.occluded += counting_.occluded;
    totalStats_.skinnedBodies += counting_.skinnedBodies;
    totalStats_.skinnedTriangles += counting_.skinnedTriangles;
    totalStats_.cpuMs += counting_.cpuMs;
    ++framesDrawn_;
    std::vector<PendingCapture> pending;
    // Swapped out first, so a request made while saving lands in the emptied list instead of
    // growing the one being walked. The figures are already copied, so drawing done for captures
    // stays out of them.
    pending.swap(captures_);
    for (const PendingCapture& c : pending) CaptureNow(c.path, c.superSize);
}

void RenderSystem::RequestCapture(const std::string& path, int superSize) {
    if (!backend_ || !Engine::Instance().InFrame()) {
        CaptureNow(path, superSize);
        return;
    }
    captures_.push_back({path, superSize});
}

bool RenderSystem::CaptureNow(const std::string& path, int superSize) {
    // Larger factors would allocate gigabytes for one picture.
    superSize = std::clamp(superSize, 1, 8);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!backend_ || !backend_->Capture(superSize, w, h, rgba)) {
        // Without a picture from the backend, an opaque black one of the expected size is written,
        // so the caller still gets a file.
        w = Screen::width() * superSize;
        h = Screen::height() * superSize;
        rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    // The user's data folder may not exist yet on a fresh machine.
    std::error_code ec;
    // A failure to create the folder only fills ec; it shows up as a failed WritePng below.
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (!WritePng(path, w, h, rgba)) {
        Debug::LogError("Cannot write screenshot " + path);
        return false;
    }
    return true;
}

// The backend, the component lists and the drawing figures survive a reset.
void RenderSystem::OnReset() {
    captures_.clear();
    statics.ForgetEmpty();
    occlusionCulling = true;
    viewCulling = true;
    DebugLines::Clear();
    RenderSettings::ResetToDefaults();
    Camera::SetCurrent(nullptr);
}

}  // namespace platform
