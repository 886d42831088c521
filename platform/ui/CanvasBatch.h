#pragma once
// What drawing a canvas takes: its graphics' quads in world space (screen pixels for overlays) with
// colours already tinted and faded, grouped into batches that share a picture and a clip rectangle.
// Built without any graphics library, so the batching runs (and is measured) headless.
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Camera;
class Canvas;
class Texture2D;

struct UiBatch {
    const Texture2D* texture = nullptr;  // null: plain colour
    bool clipped = false;
    Rect clip;  // screen pixels
    std::uint32_t first = 0, count = 0;  // vertices (four per quad)
};

struct UiDrawList {
    std::vector<UiDrawVertex> vertices;
    std::vector<UiBatch> batches;
    void Clear() {
        vertices.clear();
        batches.clear();
    }
};

class CanvasBatcher {
public:
    CanvasBatcher();
    // What root overlays (and camera canvases without a camera) draw, lowest sort order first. Each
    // keeps the batch it built and is built again only when something under it changed; the list is
    // kept as it was while no overlay came, went, moved in the order or was built again.
    const UiDrawList& BuildOverlays();
    // Overlays the last BuildOverlays built anew (the others were reused as they were).
    int RebuiltLastTime() const { return rebuilt_; }
    // Overlays whose batch the last BuildOverlays copied into its list (none while it was kept).
    int CopiedLastTime() const { return copied_; }
    // Whether the last BuildOverlays gave the same list as the one before (same overlays in the
    // same order, none built again), so what was uploaded of it can be drawn as it is.
    bool OverlaysSameAsBefore() const { return overlaysSame_; }
    // Canvases placed in front of `camera` and world canvases on layers it sees.
    void BuildForCamera(const Camera* camera, UiDrawList& out);
    // One canvas tree; `camera` turns clip rectangles into screen pixels (null: world is pixels).
    void BuildCanvas(const Canvas* canvas, const Camera* camera, UiDrawList& out);

private:
    void Walk(const Transform* t, float alpha, bool clipped, const Rect& clip, const Camera* camera, UiDrawList& out);
    void Emit(const Graphic* g, float alpha, bool clipped, const Rect& clip, UiDrawList& out);
    // Adds a built canvas, joining its first batch to the last one when they draw alike.
    static void Append(const UiDrawList& from, UiDrawList& out);
    // Puts canvases_ in draw order: by sort order, then in the order they started.
    void SortCanvases();
    UiMesh scratch_;
    // Marks the quads this batcher left on graphics (another batcher's are made anew).
    std::uint64_t id_ = 0;
    int rebuilt_ = 0, copied_ = 0;
    bool animating_ = false;  // a graphic of the canvas being built is fading
    std::vector<const Canvas*> canvases_;
    // The overlays last built and the build each one's batch came from.
    struct Drawn {
        const Canvas* canvas;
        std::uint64_t built;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn_, drawnBefore_;
    bool overlaysSame_ = false;
    UiDrawList overlays_;
};

}  // namespace platform
