#pragma once
// What drawing a canvas takes: its graphics' quads in world space (screen pixels for overlays) with
// colours already tinted and faded, grouped into batches that share a picture and a clip rectangle.
// Built without any graphics library, so the batching runs (and is measured) headless.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Camera;
class Canvas;
class Texture2D;

struct UiDrawVertex {
    float x, y, z;
    float u, v;
    Color32 color;
};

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
    CanvasBatcher() {
        scratch_.vertices.reserve(2048);  // one graphic's quads: a long message fits
        kept_.reserve(1024);
    }
    // Root overlays (and camera canvases without a camera), lowest sort order first. Each keeps the
    // batch it built and is built again only when something under it changed.
    void BuildOverlays(UiDrawList& out);
    // Overlays the last BuildOverlays built anew (the others were reused as they were).
    int RebuiltLastTime() const { return rebuilt_; }
    // Canvases placed in front of `camera` and world canvases on layers it sees.
    void BuildForCamera(const Camera* camera, UiDrawList& out);
    // One canvas tree; `camera` turns clip rectangles into screen pixels (null: world is pixels).
    void BuildCanvas(const Canvas* canvas, const Camera* camera, UiDrawList& out);

private:
    void Walk(const Transform* t, float alpha, bool clipped, const Rect& clip, const Camera* camera, UiDrawList& out);
    void Emit(const Graphic* g, float alpha, bool clipped, const Rect& clip, UiDrawList& out);
    // Adds a built canvas, joining its first batch to the last one when they draw alike.
    static void Append(const UiDrawList& from, UiDrawList& out);
    UiMesh scratch_;
    // Each graphic's quads in world space as last emitted, and what they were made from: a canvas
    // built again for one change copies the others' quads instead of making them anew.
    struct Kept {
        std::uint64_t version = 0, settings = 0, atlas = 0;
        std::uint64_t transformVersion = 0, rectVersion = 0;
        float alpha = -1.0f;
        Color tint;
        const Texture2D* texture = nullptr;
        long used = 0;
        std::vector<UiDrawVertex> vertices;
    };
    std::unordered_map<const Graphic*, Kept> kept_;
    long frame_ = 0;
    // Kept quads of graphics not drawn for a while go (their graphics may be gone).
    void Purge();
    int rebuilt_ = 0;
    bool animating_ = false;  // a graphic of the canvas being built is fading
    std::vector<const Canvas*> canvases_;
    // Builds the sorted canvases_ into `out`, again when a text's new glyph moved the glyphs of
    // texts already emitted (their coordinates in the atlas would be stale this frame).
    void BuildSorted(const Camera* camera, UiDrawList& out);
};

}  // namespace platform
