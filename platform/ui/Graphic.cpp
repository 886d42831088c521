/*
 * Holds the state of a drawn element and answers where it sits, how it is tinted and whether a
 * point hits it. A change of looks takes a fresh version number and marks the canvas, while
 * enabling and disabling move the graphic in and out of one running list. Placed caches the canvas
 * and world corners against version counters, and Raycast tests those corners on an overlay before
 * asking the filters on the object and its parents. CanvasGroup marks the canvas in the same way,
 * and EffectOn folds the groups from an object upward into one effect.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/IndexedList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Counting starts at 1, so no graphic carries the version 0 that fresh UiKeptQuads begin with.
std::uint64_t Graphic::NextVersion() {
    static std::uint64_t count = 0;
    return ++count;
}

namespace {
std::vector<Graphic*>& RunningList() {
    static std::vector<Graphic*> list;
    return list;
}
}  // namespace

// Asking can change the object, since a plain transform is replaced here. A null object gives
// null.
RectTransform* RectTransformOf(GameObject* go) {
    if (!go) return nullptr;
    if (go->transform()->IsRectTransform()) return static_cast<RectTransform*>(go->transform());
    return go->AddComponent<RectTransform>();
}

void UiMesh::AddQuad(const Vector2& min, const Vector2& max, const Vector2& uvMin, const Vector2& uvMax, Color32 c) {
    vertices.push_back({Vector3(min.x, min.y, 0.0f), uvMin, c});
    vertices.push_back({Vector3(min.x, max.y, 0.0f), Vector2(uvMin.x, uvMax.y), c});
    vertices.push_back({Vector3(max.x, max.y, 0.0f), uvMax, c});
    vertices.push_back({Vector3(max.x, min.y, 0.0f), Vector2(uvMax.x, uvMin.y), c});
}

void UiMesh::AddQuad(const Vector2 p[4], const Vector2 uv[4], Color32 c) {
    for (int i = 0; i < 4; ++i) vertices.push_back({Vector3(p[i].x, p[i].y, 0.0f), uv[i], c});
}

// The derived part is already gone, so this runs Graphic's own Internal_Disable, which takes the
// pointer out of the running list if it is still there.
Graphic::~Graphic() {
    StopSettings(false);
    Internal_Disable();
}

// The version moves even for a graphic without an object; the canvas is marked only when there is
// a transform to find it from.
void Graphic::SetVerticesDirty() {
    version_ = NextVersion();
    if (gameObject()) Canvas::MarkChanged(transform(), false);
}

void Graphic::SetAllDirty() {
    version_ = NextVersion();
    if (gameObject()) Canvas::MarkChanged(transform(), true);
}

bool Graphic::IsFading() const {
    if (tintDuration_ <= 0.0f) return false;
    double now = tintUnscaled_ ? Time::unscaledTime() : Time::timeAsDouble();
    return now - tintStart_ < tintDuration_;
}

RectTransform* Graphic::rectTransform() const { return RectTransformOf(gameObject()); }

// Recomputes only when one of the three counters differs from the kept ones. They are read after
// rectTransform(), which may itself replace the transform.
const Graphic::Placement& Graphic::Placed() const {
    RectTransform* rt = rectTransform();
    unsigned tv = rt->version(), rv = rt->rectVersion(), ep = Canvas::Epoch();
    Placement& p = placement_;
    if (p.valid && p.transformVersion == tv && p.rectVersion == rv && p.canvasEpoch == ep) return p;
    p.valid = true;
    p.transformVersion = tv;
    p.rectVersion = rv;
    p.canvasEpoch = ep;
    p.canvas = nullptr;
    // A canvas that is not running is passed over, and the search goes on to the next one above.
    for (const Transform* t = transform(); t && !p.canvas; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->IsRunning()) p.canvas = c;
    Vector3 w[4];
    rt->GetWorldCorners(w);
    for (int i = 0; i < 4; ++i) p.corners[i] = Vector2(w[i].x, w[i].y);
    return p;
}

Canvas* Graphic::canvas() const { return Placed().canvas; }

// A fade needs no step to finish it: from its end on, the target is returned. With start 10.0,
// duration 0.2 and now 10.05, t is 0.25, a quarter of the way. The first test also keeps a zero
// duration out of the division.
Color Graphic::tint() const {
    if (tintDuration_ <= 0.0f) return tintTo_;
    double now = tintUnscaled_ ? Time::unscaledTime() : Time::timeAsDouble();
    // The subtraction is done in double and narrowed afterwards, so short fades stay smooth when
    // the clock has grown large.
    float t = static_cast<float>((now - tintStart_) / tintDuration_);
    if (t >= 1.0f) return tintTo_;
    return Color::Lerp(tintFrom_, tintTo_, t);
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Must be read before the fields below are overwritten, because tint() uses them. Starting
    // from the present tint lets a new fade take over a running one without a jump.
    Color from = tint();
    // Without useAlpha the alpha holds its present value: an alpha fade caught at 0.4 stays at
    // 0.4.
    Color to = useAlpha ? target : Color(target.r, target.g, target.b, from.a);
    tintFrom_ = from;
    tintTo_ = to;
    tintUnscaled_ = ignoreTimeScale;
    tintStart_ = ignoreTimeScale ? Time::unscaledTime() : Time::timeAsDouble();
    tintDuration_ = duration > 0.0f ? duration : 0.0f;
    SetVerticesDirty();
}

// The other channels aim at their present values, so a colour fade under way stops where it is.
void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color from = tint();
    CrossFadeColor(Color(from.r, from.g, from.b, alpha), duration, ignoreTimeScale, true);
}

namespace {
// Inside (or on the edge of) a convex quad given in order around it.
bool InQuad(const Vector2 q[4], const Vector2& p) {
    // A rectangle without area covers nothing.
    float area = (q[1].x - q[0].x) * (q[3].y - q[0].y) - (q[1].y - q[0].y) * (q[3].x - q[0].x);
    if (area > -1e-6f && area < 1e-6f) return false;
    // A point inside lies on the same side of all four edges, whichever way the corners wind; a
    // cross product of zero, on an edge, counts for neither side. For a square from (0, 0) to (2,
    // 2) taken clockwise, (1, 1) gives -2 four times, while (3, 1) gives -6 on the left edge and
    // +2 on the right, so it is outside.
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        const Vector2& a = q[i];
        const Vector2& b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        pos = pos || cross > 0.0f;
        neg = neg || cross < 0.0f;
    }
    return !(pos && neg);
}
}  // namespace

bool Graphic::Raycast(const Vector2& screenPoint, const Camera* eventCamera) const {
    if (!eventCamera) {
        // On an overlay the world is the screen: test the kept corners.
        if (!InQuad(Placed().corners, screenPoint)) return false;
    } else if (!RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera)) {
        return false;
    }
    // Masks and other filters on this object and above may refuse the point.
    for (const Transform* t = transform(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (int i = 0; i < go->componentCount(); ++i) {
            Component* c = go->GetComponentAtIndex(i);
            // Filters are a separate base from Component, hence the cast across. One that is not
            // running has no say.
            if (auto* f = dynamic_cast<const RaycastFilter*>(c); f && c->IsRunning())
                if (!f->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
    }
    return true;
}

void Graphic::PopulateMesh(UiMesh& out) const {
    Rect r = rectTransform()->rect();
    out.AddQuad(r.min(), r.max(), Vector2::zero(), Vector2::one(), Color32(color_));
}

const std::vector<Graphic*>& Graphic::Running() { return RunningList(); }

// Turns a plain transform into a rect transform early, before layout or drawing asks for it.
void Graphic::Internal_Awake() { rectTransform(); }

void Graphic::Internal_Enable() {
    // Settings start only when the list took the graphic, and Internal_Disable mirrors this with
    // removal.
    if (!AddIndexed(RunningList(), this, &Graphic::runningIndex_)) return;
    SetAllDirty();
    StartSettings(this);
}

void Graphic::Internal_Disable() {
    if (!RemoveIndexed(RunningList(), this, &Graphic::runningIndex_)) return;
    StopSettings();
}

void CanvasGroup::set_alpha(float a) {
    // Clamped before comparing, so setting 1.5 on a group already at 1 does not mark the canvas.
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    if (a == alpha_) return;
    alpha_ = a;
    if (gameObject()) Canvas::MarkChanged(transform(), false);
}

void CanvasGroup::Internal_Enable() { Canvas::MarkChanged(transform(), false); }
void CanvasGroup::Internal_Disable() { Canvas::MarkChanged(transform(), false); }

// Alphas multiply, so 0.5 under 0.5 shows at 0.25, while one group that refuses interaction or
// raycasts refuses for everything below it.
CanvasGroup::Effect CanvasGroup::EffectOn(const Transform* t) {
    Effect e;
    for (; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (int i = 0; i < go->componentCount(); ++i) {
            auto* g = dynamic_cast<CanvasGroup*>(go->GetComponentAtIndex(i));
            if (!g || !g->IsRunning()) continue;
            e.alpha *= g->alpha();
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            // The group counts itself first, then cuts off whatever lies further up.
            if (g->ignoreParentGroups) return e;
        }
    }
    return e;
}

}  // namespace platform
