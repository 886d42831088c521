#pragma once
// The rendering facility in the frame: what is on show (cameras, renderers, lights, effects), the
// simulation of particles and trails, and a drawing backend when a window is open. Without a
// backend (headless runs and tests) the render pass does nothing at all.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/StaticBatches.h"
#include "platform/scene/Engine.h"

namespace platform {

class Camera;
class Renderer;
class Light;
class ParticleSystem;
class TrailRenderer;
class ImageEffect;
class Texture2D;

// Position of a component in one of the system's lists; a copied component is in none.
struct RegistrySlot {
    int index = -1;
    RegistrySlot() = default;
    RegistrySlot(const RegistrySlot&) {}
    RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

template <class T>
class ComponentList {
public:
    void Add(T* item, RegistrySlot& slot) {
        if (slot.index >= 0) return;
        slot.index = static_cast<int>(items_.size());
        items_.push_back(item);
    }
    template <class SlotOf>
    void Remove(RegistrySlot& slot, SlotOf slotOf) {
        if (slot.index < 0) return;
        size_t i = static_cast<size_t>(slot.index);
        if (i + 1 != items_.size()) {
            items_[i] = items_.back();
            slotOf(items_[i]).index = static_cast<int>(i);
        }
        items_.pop_back();
        slot.index = -1;
    }
    const std::vector<T*>& items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<T*> items_;
};

// What the last drawn frame cost the drawing backend: draw calls, instances and triangles sent
// (scene, shadow map and interface together), renderers looked at, and the main thread's time in it.
struct RenderStats {
    long draws = 0;
    long instances = 0;
    long triangles = 0;
    long shadowDraws = 0;
    long renderersVisited = 0;
    // Renderers and merged pieces in view left out because boxes of the merged city hide them.
    long occluded = 0;
    // Skinned bodies drawn (shadow map included) and their triangles, part of the figures above.
    long skinnedBodies = 0;
    long skinnedTriangles = 0;
    double cpuMs = 0.0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws every camera's view and shows it.
    virtual void RenderFrame() = 0;
    // Draws the current view at `superSize` times the screen size and reads it back as RGBA rows
    // from the top.
    virtual bool Capture(int superSize, int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
    // Levels of the picture's GPU copy, its full-size level included (0 while it has none).
    virtual int MipLevelsOf(const Texture2D& texture) = 0;
};

class RenderSystem final : public EngineSystem {
public:
    // Joins the engine's frame on first use.
    static RenderSystem& Instance();

    ComponentList<Camera> cameras;
    // Renderers drawn one by one; merged static ones are in `statics` instead.
    ComponentList<Renderer> renderers;
    StaticBatches statics;
    // Off: what is in view is drawn even where boxes of the merged city hide it (comparison
    // pictures, tests). On again at the engine's reset.
    bool occlusionCulling = true;
    // Off: every renderer and merged piece a camera's layers take is drawn, out of view or too
    // small to see (the picture culling must keep, for tests). On again at the engine's reset.
    bool viewCulling = true;
    ComponentList<Light> lights;
    ComponentList<ParticleSystem> particleSystems;
    ComponentList<TrailRenderer> trails;

    void SetBackend(RenderBackend* backend) { backend_ = backend; }
    RenderBackend* backend() const { return backend_; }
    bool hasBackend() const { return backend_ != nullptr; }
    // Frames actually drawn by a backend.
    long framesDrawn() const { return framesDrawn_; }
    // The last drawn frame's figures, and their sums over every drawn frame.
    const RenderStats& lastFrameStats() const { return lastStats_; }
    const RenderStats& totalStats() const { return totalStats_; }
    // The backend counts into this while it draws.
    RenderStats& Internal_Counting() { return counting_; }

    // A capture saved after this frame's drawing (at once when there is nothing to draw with).
    void RequestCapture(const std::string& path, int superSize);
    // Captures now; false when the file could not be written.
    bool CaptureNow(const std::string& path, int superSize);

    void OnFrameStart() override;
    void OnAfterUpdate() override;
    void OnRender() override;
    void OnReset() override;
    int Order() const override { return 100; }

private:
    std::vector<ParticleSystem*> particleScratch_;
    std::vector<TrailRenderer*> trailScratch_;
    RenderSystem();
    struct PendingCapture {
        std::string path;
        int superSize;
    };
    RenderBackend* backend_ = nullptr;
    std::vector<PendingCapture> captures_;
    long framesDrawn_ = 0;
    RenderStats counting_, lastStats_, totalStats_;
};

}  // namespace platform
