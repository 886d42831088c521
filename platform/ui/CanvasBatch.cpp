/*
 * Turns the running root canvases into flat vertex lists cut into batches that share a texture and
 * a clip. Overlay canvases each keep their own built list, which is joined into one list when
 * something in it changed, while canvases seen through a camera are built straight into the
 * caller's list on every call. Both paths walk the transform tree depth first, carrying group
 * alpha and the mask rectangle down, and hand each graphic that may show to Emit. Emit keeps a
 * graphic's finished quads on the graphic and copies them while their inputs stay the same. The
 * canvas list and scratch mesh are members reused by both paths.
 */
#include "platform/ui/CanvasBatch.h"

#include <algorithm>
#include <cassert>

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/detail/Key.h"

namespace platform {
namespace {

// A camera canvas with no camera counts as an overlay, as in Canvas::EffectiveSortOrder.
// BuildOverlays and BuildForCamera split on this test, so a root canvas is never taken by both.
bool IsOverlay(const Canvas* c) {
    return c->renderMode == RenderMode::ScreenSpaceOverlay ||
           (c->renderMode == RenderMode::ScreenSpaceCamera && !c->worldCamera.get());
}

// The screen rectangle a rect transform covers.
Rect ScreenRect(const RectTransform* rt, const Camera* camera) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The inverted start values let the first corner set all four bounds. A rotated rectangle
    // gives its upright bounding box, so it clips more loosely than its own shape.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& w : c) {
        Vector2 s = RectTransformUtility::WorldToScreenPoint(camera, w);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Rectangles that do not meet give zero size, never a negative one: x ranges 0 to 10 and 20 to 30
// give 20 to 20, which Emit then skips.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Rounds to nearest and clamps, so a tint above 1 saturates instead of wrapping: 255 at 0.5 is
// 127.5 and becomes 128.
std::uint8_t Mul(std::uint8_t a, float f) {
    float v = a * f;
    return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v + 0.5f));
}

void SampleAt(UiDrawList& out, std::uint32_t first, std::uint32_t count, const Vector2& uv) {
    for (std::uint32_t i = first; i < first + count; ++i) {
        out.vertices[i].u = uv.x;
        out.vertices[i].v = uv.y;
    }
}

// Puts `count` vertices from `first` (the end of the list's last batch) in a batch: the last one
// when they draw alike, else a new one. Plain colour joins a text batch through the atlas's white
// block, either way round (a plain batch becomes a text one).
void AddToBatch(UiDrawList& out, std::uint32_t first, std::uint32_t count, const Texture2D* texture, bool clipped, const Rect& clip) {
    UiBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
    // Batches cover the vertex array end to end, which is why joining only has to raise a count.
    // Callers append the vertices first, then call this in vertex order.
    assert((last ? last->first + last->count : 0u) == first && "vertices outside any batch");
    // Only the last batch is a candidate, since joining an earlier one would change what draws
    // over what. The clip rectangles matter only when both are clipped.
    if (last && last->clipped == clipped && (!clipped || last->clip == clip)) {
        bool join = last->texture == texture;
        if (!join && !texture && Font::HasWhiteBlock(last->texture)) {
            SampleAt(out, first, count, Font::WhiteUv(last->texture));
            join = true;
        } else if (!join && !last->texture && Font::HasWhiteBlock(texture)) {
            // A batch without a texture holds only plain-colour vertices, so all of its texture
            // coordinates can be overwritten.
            SampleAt(out, last->first, last->count, Font::WhiteUv(texture));
            last->texture = texture;
            join = true;
        }
        if (join) {
            last->count += count;
            return;
        }
    }
    UiBatch b;
    b.texture = texture;
    b.clipped = clipped;
    b.clip = clip;
    b.first = first;
    b.count = count;
    out.batches.push_back(b);
}

}  // namespace

CanvasBatcher::CanvasBatcher() {
    static std::uint64_t count = 0;
    // Marks the kept quads this batcher made, so another batcher drawing the same graphic makes
    // its own.
    id_ = ++count;
    scratch_.vertices.reserve(2048);  // one graphic's quads: a long message fits
    drawn_.reserve(64);
    drawnBefore_.reserve(64);
    // Room for a full interface, so a menu or message shown for the first time in play finds it.
    overlays_.vertices.reserve(8192);
    overlays_.batches.reserve(256);
}

void CanvasBatcher::SortCanvases() {
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        // The running list has no fixed order, so equal sort orders need the start number to keep
        // the same canvas on top from frame to frame.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->Internal_StartNumber() < b->Internal_StartNumber();
    });
}

const UiDrawList& CanvasBatcher::BuildOverlays() {
    // A canvas built in two attempts counts twice in rebuilt_; copied_ stays zero when the joined
    // list is reused.
    rebuilt_ = copied_ = 0;
    canvases_.clear();
    for (const Canvas* c : Canvas::Running())
        if (c->isRootCanvas() && IsOverlay(c)) canvases_.push_back(c);
    SortCanvases();
    // Each keeps what it built while nothing under it changed, and is built again when a text's new
    // glyph moved the glyphs of texts built before (their places in the atlas would be stale).
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read before building, so a canvas built while the atlas changed carries the old number.
        // If the number goes from 5 to 6 during the second of two builds, both are stamped 5 and
        // the next attempt builds both again.
        const std::uint64_t generation = Font::AnyAtlasGeneration();
        for (const Canvas* c : canvases_) {
            auto* canvas = const_cast<Canvas*>(c);
            if (!canvas->Internal_BatchDirty() && canvas->Internal_BuiltAtlas() == generation) continue;
            UiDrawList& built = canvas->Internal_Built();
            built.Clear();
            // Cleared for each canvas, because it becomes that canvas's dirty flag: one with a
            // running fade is built again next time without keeping the others dirty.
            animating_ = false;
            BuildCanvas(c, nullptr, built);
            ++rebuilt_;
            canvas->Internal_SetBuilt(generation, animating_);
        }
        if (generation == Font::AnyAtlasGeneration()) break;
    }
    std::swap(drawn_, drawnBefore_);
    drawn_.clear();
    // Build numbers are never shared, so equal lists mean the same canvases with the same contents
    // in the same order, even if a new canvas took a deleted one's address.
    for (const Canvas* c : canvases_) drawn_.push_back({c, c->Internal_BuiltNumber()});
    overlaysSame_ = drawn_ == drawnBefore_;
    if (overlaysSame_) return overlays_;
    overlays_.Clear();
    for (const Canvas* c : canvases_) {
        Append(const_cast<Canvas*>(c)->Internal_Built(), overlays_);
        ++copied_;
    }
    return overlays_;
}

void CanvasBatcher::BuildForCamera(const Camera* camera, UiDrawList& out) {
    canvases_.clear();
    for (const Canvas* c : Canvas::Running()) {
        if (!c->isRootCanvas() || IsOverlay(c)) continue;
        if (c->renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera.get() != camera) continue;
        if (c->renderMode == RenderMode::WorldSpace) {
            int layer = c->gameObject()->layer();
            // A layer outside 0 to 31 has no bit in the mask, so it is not tested and the canvas
            // is kept.
            if (layer >= 0 && layer < 32 && (camera->cullingMask() & (1 << layer)) == 0) continue;
        }
        canvases_.push_back(c);
    }
    SortCanvases();
    // Clip rectangles of canvases seen through a camera follow the camera, so these are built every
    // time; again when a text's new glyph moved the glyphs of texts already emitted.
    const size_t vertices = out.vertices.size(), batches = out.batches.size();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint64_t generation = Font::AnyAtlasGeneration();
        out.vertices.resize(vertices);
        out.batches.resize(batches);
        for (const Canvas* c : canvases_) BuildCanvas(c, camera, out);
        if (generation == Font::AnyAtlasGeneration()) return;
    }
}

void CanvasBatcher::Append(const UiDrawList& from, UiDrawList& out) {
    if (from.vertices.empty()) return;
    // Batch starts in `from` count from its own first vertex: with 100 vertices already in `out`,
    // a batch starting at 8 starts at 108.
    const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), from.vertices.begin(), from.vertices.end());
    for (const UiBatch& b : from.batches) AddToBatch(out, base + b.first, b.count, b.texture, b.clipped, b.clip);
}

void CanvasBatcher::BuildCanvas(const Canvas* canvas, const Camera* camera, UiDrawList& out) {
    if (!canvas || !canvas->IsRunning()) return;
    // The walk starts at the canvas itself, so groups and masks above it have no effect.
    Walk(canvas->transform(), 1.0f, false, Rect(), camera, out);
}

void CanvasBatcher::Walk(const Transform* t, float alpha, bool clipped, const Rect& clip, const Camera* camera,
                         UiDrawList& out) {
    GameObject* go = t->gameObject();
    // The object's own flag is enough, as an inactive parent ends the walk before its children.
    if (!go->activeSelf()) return;
    const Graphic* graphic = nullptr;
    bool hideGraphic = false;
    Rect ownClip = clip;
    bool ownClipped = clipped;
    if (t->IsRectTransform()) {
        const UiParts& parts = static_cast<const RectTransform*>(t)->Parts();
        // Alpha multiplies down the tree: a 0.5 group inside a 0.5 group gives 0.25, or 0.5 if it
        // ignores its parents.
        if (const CanvasGroup* g = parts.canvasGroup; g && g->IsRunning())
            alpha = g->ignoreParentGroups ? g->alpha() : alpha * g->alpha();
        if (const RectMask2D* m = parts.mask; m && m->IsRunning()) {
            Rect r = ScreenRect(static_cast<const RectTransform*>(t), camera);
            ownClip = ownClipped ? Intersect(ownClip, r) : r;
            ownClipped = true;
            // Hides only the mask's own picture; its children are still walked and clipped.
            if (auto* mk = dynamic_cast<const Mask*>(m); mk && !mk->showMaskGraphic) hideGraphic = true;
        }
        if (parts.graphic && parts.graphic->IsRunning()) graphic = parts.graphic;
    }
    if (alpha <= 0.0f) return;  // nothing below a fully faded group shows
    // A mask's own graphic is clipped by the masks above it, not by itself.
    if (graphic && !hideGraphic && t->IsRectTransform()) Emit(graphic, alpha, clipped, clip, out);
    for (const Transform* child : t->children()) Walk(child, alpha, ownClipped, ownClip, camera, out);
}

void CanvasBatcher::Emit(const Graphic* g, float alpha, bool clipped, const Rect& clip, UiDrawList& out) {
    // Set before the returns below, so a graphic fading in from zero alpha still gets its canvas
    // built again.
    if (g->IsFading()) animating_ = true;
    Color tint = g->tint();
    float a = alpha * tint.a;
    if (a <= 0.0f) return;
    if (clipped && (clip.width <= 0.0f || clip.height <= 0.0f)) return;
    const RectTransform* rt = g->rectTransform();
    const bool effects = rt->Parts().effects;
    // Fields written directly may not raise the graphic's version, so the settings key is compared
    // too. Effects add their keys and running state, so switching one on or off remakes the quads.
    std::uint64_t settings = g->SettingsKey();
    if (effects) {
        GameObject* go = g->gameObject();
        for (int i = 0; i < go->componentCount(); ++i)
            if (auto* e = dynamic_cast<const MeshEffect*>(go->GetComponentAtIndex(i)))
                settings = (detail::Key{settings} << e->SettingsKey() << e->IsRunning()).k;
    }
    UiKeptQuads& k = g->Internal_Kept();
    const std::uint64_t atlas = Font::AnyAtlasGeneration();
    const std::uint64_t tv = rt->version(), rv = rt->rectVersion();
    // Vertices are kept in world space with the tint applied, so a move or a tint change remakes
    // them. The clip is left out because it belongs to the batch: a mask sliding over a still
    // graphic costs no new mesh.
    if (!(k.owner == id_ && k.version == g->version() && k.settings == settings && k.atlas == atlas && k.transformVersion == tv &&
          k.rectVersion == rv && k.alpha == a && k.tint.r == tint.r && k.tint.g == tint.g && k.tint.b == tint.b &&
          k.tint.a == tint.a)) {
        k.owner = id_;
        k.version = g->version();
        k.settings = settings;
        k.atlas = atlas;  // as it was before the text asked for its glyphs
        k.transformVersion = tv;
        k.rectVersion = rv;
        k.alpha = a;
        k.tint = tint;
        k.vertices.clear();
        scratch_.Clear();
        g->PopulateMesh(scratch_);
        if (effects) {
            GameObject* go = g->gameObject();
            // Effects run in component order, each working on the mesh the one before left.
            for (int i = 0; i < go->componentCount(); ++i)
                if (auto* e = dynamic_cast<const MeshEffect*>(go->GetComponentAtIndex(i)); e && e->IsRunning()) e->ModifyMesh(scratch_);
        }
        k.texture = g->mainTexture();
        Matrix4x4 m = g->transform()->localToWorldMatrix();
        k.vertices.reserve(scratch_.vertices.size());
        for (const UiVertex& v : scratch_.vertices) {
            Vector3 p = m.MultiplyPoint3x4(v.position);
            // Group alpha scales only the alpha channel: 200 with group 0.5 and tint alpha 0.5
            // becomes 50.
            Color32 c(Mul(v.color.r, tint.r), Mul(v.color.g, tint.g), Mul(v.color.b, tint.b), Mul(v.color.a, a));
            k.vertices.push_back({p.x, p.y, p.z, v.uv.x, v.uv.y, c});
        }
    }
    if (k.vertices.empty()) return;
    const std::uint32_t first = static_cast<std::uint32_t>(out.vertices.size());
    // AddToBatch may rewrite texture coordinates in `out`, so it works on this copy and the kept
    // quads stay as made.
    out.vertices.insert(out.vertices.end(), k.vertices.begin(), k.vertices.end());
    AddToBatch(out, first, static_cast<std::uint32_t>(k.vertices.size()), k.texture, clipped, clip);
}

}  // namespace platform
