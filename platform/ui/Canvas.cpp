#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/IndexedList.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasBatch.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/detail/Key.h"

namespace platform {
namespace {
std::vector<Canvas*>& RunningList() {
    static std::vector<Canvas*> list;
    return list;
}
unsigned g_epoch = 1;
// Set while a layout pass moves things: those moves are the pass's own.
bool g_holdMarks = false;
std::vector<Transform*> g_moved;
std::vector<UiSettings*>& SettingsList() {
    static std::vector<UiSettings*> list;
    return list;
}
// By address alone: the canvas a rect transform was last under may be gone.
bool IsRunningCanvas(const Canvas* c) {
    const auto& l = RunningList();
    return std::find(l.begin(), l.end(), c) != l.end();
}
void SetScale(Transform* t, float s) {
    Vector3 v(s, s, s);
    Vector3 cur = t->localScale();
    if (cur.x != v.x || cur.y != v.y || cur.z != v.z) t->set_localScale(v);
}
}  // namespace

Canvas::Canvas() = default;

Canvas::Canvas(const Canvas& o)
    : Behaviour(o), UiSettings(o), renderMode(o.renderMode), worldCamera(o.worldCamera), planeDistance(o.planeDistance),
      sortingOrder(o.sortingOrder), overrideSorting(o.overrideSorting), referencePixelsPerUnit(o.referencePixelsPerUnit),
      scaleFactor_(o.scaleFactor_) {}

Canvas::~Canvas() { StopRunning(); }

void Canvas::StopRunning() {
    ++g_epoch;
    RemoveIndexed(RunningList(), this, &Canvas::runningIndex_);
    startNumber_ = 0;
}

std::uint64_t Canvas::NextBuiltNumber() {
    static std::uint64_t count = 0;
    return ++count;
}

UiDrawList& Canvas::Internal_Built() {
    if (!built_) {
        built_ = std::make_unique<UiDrawList>();
        built_->vertices.reserve(1024);
        built_->batches.reserve(32);
    }
    return *built_;
}

std::uint64_t Canvas::SettingsKey() const {
    detail::Key k;
    k << sortingOrder << renderMode << overrideSorting << planeDistance << worldCamera.get();
    return k.k;
}

Canvas* Canvas::RootAbove(const Transform* t) {
    Canvas* root = nullptr;
    for (; t; t = t->parent())
        if (t->IsRectTransform())
            if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->IsRunning()) root = c;
    return root;
}

void Canvas::MarkChanged(const Transform* t, bool layout) {
    if (g_holdMarks || !t || !t->gameObject()) return;
    Canvas* root = RootAbove(t);
    if (t->IsRectTransform()) {
        // What left a canvas (a plain transform above it changed parent) is gone from there too.
        auto* rt = static_cast<const RectTransform*>(t);
        Canvas* before = rt->Internal_LastRoot();
        if (before && before != root && IsRunningCanvas(before)) {
            before->layoutDirty_ = true;
            before->batchDirty_ = true;
        }
        rt->Internal_SetLastRoot(root);
    }
    if (!root) return;
    if (layout) root->layoutDirty_ = true;
    root->batchDirty_ = true;
}

namespace {
// A moved rect transform whose own pose is as it was moved only with its parent (or was set to the
// value it had); a rect parent that moved is on the list itself, so only what sits under another
// kind of transform is taken as moved for its parent's sake.
bool ReallyMoved(Transform* t) {
    if (!t->IsRectTransform()) return true;
    auto* rt = static_cast<RectTransform*>(t);
    const bool own = rt->Internal_PoseChangedSinceAsked();
    return own || (t->parent() && !t->parent()->IsRectTransform());
}
}  // namespace

void Canvas::CollectChanges() {
    Transform::TakeMoved(g_moved, Transform::WatchChannel::Interface);
    for (Transform* t : g_moved)
        if (t && ReallyMoved(t)) MarkChanged(t, true);
    UiSettings::CheckAll();
}

// Components leave running before they end; this only keeps the list clean.
UiSettings::~UiSettings() { StopSettings(false); }

void UiSettings::StartSettings(const Component* self) {
    owner_ = self;
    AddIndexed(SettingsList(), this, &UiSettings::index_);
    seen_ = SettingsKey();
    Canvas::MarkChanged(self->transform(), true);
}

void UiSettings::StopSettings(bool mark) {
    if (!RemoveIndexed(SettingsList(), this, &UiSettings::index_)) return;
    if (mark && owner_ && owner_->gameObject()) Canvas::MarkChanged(owner_->transform(), true);
}

void UiSettings::CheckAll() {
    for (UiSettings* s : SettingsList()) {
        std::uint64_t k = s->SettingsKey();
        if (k == s->seen_) continue;
        s->seen_ = k;
        Canvas::MarkChanged(s->owner_->transform(), true);
    }
}

RectTransform* Canvas::rectTransform() const { return RectTransformOf(gameObject()); }

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->IsRunning()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->IsRunning()) root = c;
    return root;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera.get();
        case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

int Canvas::EffectiveSortOrder() const {
    const Canvas* root = rootCanvas();
    const Canvas* sorter = (overrideSorting || root == this) ? this : root;
    bool overlay = root->renderMode == RenderMode::ScreenSpaceOverlay ||
                   (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera);
    // Overlays always sit above camera and world canvases.
    return (overlay ? (1 << 24) : 0) + sorter->sortingOrder;
}

void Canvas::PlaceOnScreen(int width, int height) {
    RectTransform* rt = rectTransform();
    float s = scaleFactor_;
    rt->set_anchorMin(Vector2::zero());
    rt->set_anchorMax(Vector2::zero());
    rt->set_pivot(Vector2(0.5f, 0.5f));
    rt->set_sizeDelta(Vector2(static_cast<float>(width) / s, static_cast<float>(height) / s));
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    Vector3 pos;
    Quaternion rot = Quaternion::identity();
    float scale = s;
    if (cam) {
        // A plane `planeDistance` in front of the camera that exactly fills its view.
        float d = planeDistance;
        float worldHeight = cam->orthographic() ? 2.0f * cam->orthographicSize()
                                                : 2.0f * d * std::tan(cam->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
        scale = worldHeight / static_cast<float>(height > 0 ? height : 1) * s;
        Transform* ct = cam->transform();
        pos = ct->position() + ct->forward() * d;
        rot = ct->rotation();
    } else {
        pos = Vector3(width * 0.5f, height * 0.5f, 0.0f);
    }
    SetScale(rt, scale);
    Quaternion cur = rt->rotation();
    if (!(cur == rot)) rt->set_rotation(rot);
    Vector3 p = rt->position();
    if (p.x != pos.x || p.y != pos.y || p.z != pos.z) rt->set_position(pos);
}

void Canvas::ForceUpdateCanvases() {
    int w = Screen::width(), h = Screen::height();
    for (Canvas* c : RunningList()) {
        if (c->renderMode == RenderMode::WorldSpace || !c->isRootCanvas()) continue;
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->IsRunning()) {
            float before = c->scaleFactor_;
            c->set_scaleFactor(scaler->ScaleFor(Vector2(static_cast<float>(w), static_cast<float>(h)), Screen::dpi()));
            // Texts are drawn at the pixel size the scale gives.
            if (c->scaleFactor_ != before) c->layoutDirty_ = c->batchDirty_ = true;
        }
        c->PlaceOnScreen(w, h);
    }
    CollectChanges();
    g_holdMarks = true;
    LayoutRebuilder::RebuildAll();
    g_holdMarks = false;
    // What the layout moved is drawn anew, and it is no reason to lay out again.
    Transform::TakeMoved(g_moved, Transform::WatchChannel::Interface);
    for (Transform* t : g_moved)
        if (t && ReallyMoved(t))
            if (Canvas* root = RootAbove(t)) root->batchDirty_ = true;
}

const std::vector<Canvas*>& Canvas::Running() { return RunningList(); }
unsigned Canvas::Epoch() { return g_epoch; }

void Canvas::Internal_Awake() { rectTransform(); }

void Canvas::Internal_Enable() {
    ++g_epoch;
    layoutDirty_ = batchDirty_ = true;
    StartSettings(this);
    EventSystem::current();  // the frame's user-interface pass starts with the first canvas
    static std::uint64_t started = 0;
    if (AddIndexed(RunningList(), this, &Canvas::runningIndex_)) startNumber_ = ++started;
    // A screen canvas covers the screen from the start, so what is placed on it lands where meant.
    if (renderMode != RenderMode::WorldSpace && isRootCanvas()) PlaceOnScreen(Screen::width(), Screen::height());
}

void Canvas::Internal_Disable() {
    StopRunning();
    StopSettings();
    // A nested canvas going leaves its root to draw what it held.
    MarkChanged(transform(), true);
}

float CanvasScaler::ScaleFor(const Vector2& screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: return (dpi > 0.0f ? dpi : fallbackScreenDPI) / defaultSpriteDPI;
        case ScaleMode::ScaleWithScreenSize: break;
    }
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rw, rh);
        case ScreenMatchMode::Shrink: return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blending on a log scale keeps halving and doubling symmetric.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float lw = std::log2(rw), lh = std::log2(rh);
    return std::pow(2.0f, lw + (lh - lw) * m);
}

}  // namespace platform
