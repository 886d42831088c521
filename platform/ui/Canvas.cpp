#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {
std::vector<Canvas*>& RunningList() {
    static std::vector<Canvas*> list;
    return list;
}
unsigned g_epoch = 1;
void Remove(Canvas* c) {
    ++g_epoch;
    auto& l = RunningList();
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
}
void SetScale(Transform* t, float s) {
    Vector3 v(s, s, s);
    Vector3 cur = t->localScale();
    if (cur.x != v.x || cur.y != v.y || cur.z != v.z) t->set_localScale(v);
}
}  // namespace

Canvas::~Canvas() { Remove(this); }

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
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->IsRunning())
            c->set_scaleFactor(scaler->ScaleFor(Vector2(static_cast<float>(w), static_cast<float>(h)), Screen::dpi()));
        c->PlaceOnScreen(w, h);
    }
    LayoutRebuilder::RebuildAll();
}

const std::vector<Canvas*>& Canvas::Running() { return RunningList(); }
unsigned Canvas::Epoch() { return g_epoch; }

void Canvas::Internal_Awake() { rectTransform(); }

void Canvas::Internal_Enable() {
    ++g_epoch;
    EventSystem::current();  // the frame's user-interface pass starts with the first canvas
    if (std::find(RunningList().begin(), RunningList().end(), this) == RunningList().end()) RunningList().push_back(this);
    // A screen canvas covers the screen from the start, so what is placed on it lands where meant.
    if (renderMode != RenderMode::WorldSpace && isRootCanvas()) PlaceOnScreen(Screen::width(), Screen::height());
}

void Canvas::Internal_Disable() { Remove(this); }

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
