/*
 * Works out rectangles on demand and keeps children in place when one changes. Neither the
 * rectangle nor the anchored position is stored: the first comes from the parent's rectangle, the
 * anchors, the pivot and the size delta, the second from the local position. A change to those
 * inputs therefore has to restore the local position and pass the new rectangle down the tree,
 * which ChangeRect and ReplaceChildren do before the canvas is marked. The utility functions at
 * the end turn screen points into points on a rectangle's plane.
 */
#include "platform/ui/RectTransform.h"

#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"

namespace platform {
namespace {
// Shared by every rect transform, so one interface component made or destroyed anywhere makes all
// part caches stale. It starts at 1 because a new cache holds 0.
unsigned g_partsEpoch = 1;
// Compares exactly, with no tolerance, so even a tiny difference counts as a change.
bool Same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
Vector2 Blend(const Vector2& a, const Vector2& b, const Vector2& t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

// The original's anchored position is worked out now, while it can still be measured against the
// original's parent. The part cache is not copied, since its pointers belong to the original's
// object.
RectTransform::RectTransform(const RectTransform& o)
    : Transform(o), anchorMin_(o.anchorMin_), anchorMax_(o.anchorMax_), pivot_(o.pivot_), sizeDelta_(o.sizeDelta_),
      copiedAnchored_(o.anchoredPosition()), hasCopiedAnchored_(true) {}

void RectTransform::Internal_PartsChanged() { ++g_partsEpoch; }

// Reached from both waking and adoption; the flag keeps the transform from being watched twice.
void RectTransform::WatchMoves() {
    if (watchingMoves_) return;
    watchingMoves_ = true;
    Watch(WatchChannel::Interface);
}

void RectTransform::Internal_Awake() { WatchMoves(); }

// The first call returns true, as nothing has been remembered yet. Each call also replaces the
// remembered pose, so a second call without a move in between returns false: two callers would
// take each other's answers.
bool RectTransform::Internal_PoseChangedSinceAsked() {
    const Vector3 p = localPosition(), sc = localScale();
    const Quaternion r = localRotation();
    const bool same = asked_ && p.x == askedPosition_.x && p.y == askedPosition_.y && p.z == askedPosition_.z &&
                      sc.x == askedScale_.x && sc.y == askedScale_.y && sc.z == askedScale_.z && r.x == askedRotation_.x &&
                      r.y == askedRotation_.y && r.z == askedRotation_.z && r.w == askedRotation_.w;
    asked_ = true;
    askedPosition_ = p;
    askedScale_ = sc;
    askedRotation_ = r;
    return !same;
}
void RectTransform::Internal_Enable() { Canvas::MarkChanged(this); }
void RectTransform::Internal_Disable() { Canvas::MarkChanged(this); }
void RectTransform::Internal_AfterSiblingChange() { Canvas::MarkChanged(this); }
void RectTransform::Internal_AfterActiveChange() { Canvas::MarkChanged(this); }

const UiParts& RectTransform::Parts() const {
    GameObject* go = gameObject();
    int count = go ? go->componentCount() : 0;
    // The epoch catches interface components swapped while the count stays equal; the count
    // catches a change in the object's components that did not raise the epoch.
    if (partsEpoch_ == g_partsEpoch && partsCount_ == count) return parts_;
    partsEpoch_ = g_partsEpoch;
    partsCount_ = count;
    parts_ = UiParts();
    for (int i = 0; i < count; ++i) {
        Component* c = go->GetComponentAtIndex(i);
        // The first component of each kind, in component order, wins; later ones are ignored. A
        // Mask is found as a RectMask2D because it derives from it.
        if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(c);
        if (!parts_.group) parts_.group = dynamic_cast<LayoutGroup*>(c);
        if (!parts_.element) parts_.element = dynamic_cast<LayoutElement*>(c);
        if (!parts_.canvasGroup) parts_.canvasGroup = dynamic_cast<CanvasGroup*>(c);
        if (!parts_.mask) parts_.mask = dynamic_cast<RectMask2D*>(c);
        parts_.fitters = parts_.fitters || dynamic_cast<ContentSizeFitter*>(c) || dynamic_cast<AspectRatioFitter*>(c);
        parts_.effects = parts_.effects || dynamic_cast<MeshEffect*>(c);
    }
    return parts_;
}

// Without a rect transform as parent this is an empty rectangle at the origin, so the size is then
// the size delta alone and the anchors have no effect. Each call climbs the chain of rect parents,
// since every parent's rectangle is derived in turn.
Rect RectTransform::ParentRect() const {
    auto* p = parent() && parent()->IsRectTransform() ? static_cast<const RectTransform*>(parent()) : nullptr;
    return p ? p->rect() : Rect();
}

Rect RectTransform::RectIn(const Rect& parent, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 sizeDelta) {
    Vector2 size = parent.size() * (aMax - aMin) + sizeDelta;
    return Rect(-pivot * size, size);
}

// Given in the parent's own space, where its pivot is the origin. A parent 800 wide with a centred
// pivot starts at -400, so anchors 0 and 1 blended by a pivot of 0.25 give -400 + 800 * 0.25 =
// -200.
Vector2 RectTransform::AnchorPoint(const Rect& parent) const {
    return parent.min() + parent.size() * Blend(anchorMin_, anchorMax_, pivot_);
}

Rect RectTransform::rect() const { return RectIn(ParentRect(), anchorMin_, anchorMax_, pivot_, sizeDelta_); }

Vector2 RectTransform::anchoredPosition() const {
    Vector3 lp = localPosition();
    return Vector2(lp.x, lp.y) - AnchorPoint(ParentRect());
}

void RectTransform::set_anchoredPosition(const Vector2& v) {
    Vector2 p = AnchorPoint(ParentRect()) + v;
    Vector3 lp = localPosition();
    // Setting an equal position would still put the transform on the moved list, so it is left
    // alone.
    if (lp.x == p.x && lp.y == p.y) return;
    set_localPosition(Vector3(p.x, p.y, lp.z));
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return Vector3(a.x, a.y, localPosition().z);
}

void RectTransform::set_anchoredPosition3D(const Vector3& v) {
    Vector2 p = AnchorPoint(ParentRect()) + Vector2(v.x, v.y);
    set_localPosition(Vector3(p.x, p.y, v.z));
}

template <class F>
void RectTransform::ChangeRect(F&& change) {
    // Has to be read before the change, because it is measured from the anchor point that the
    // change may move. Setting it again afterwards gives the local position that fits the new
    // anchors and pivot.
    Vector2 ap = anchoredPosition();
    Rect before = rect();
    change();
    set_anchoredPosition(ap);
    Rect after = rect();
    // If the rectangle in its own space is the same, the children need no new places and the
    // version stays.
    if (!Same(before, after)) {
        ++rectVersion_;
        ReplaceChildren(before, after);
        Canvas::MarkChanged(this);
    }
}

// Reads each child's anchored position against the old rectangle and applies it against the new
// one. A centred parent growing from 100 to 200 wide moves a child anchored at its left edge with
// offset 10 from -50 + 10 = -40 to -100 + 10 = -90. The old rectangle must be passed in, as rect()
// already gives the new one.
void RectTransform::ReplaceChildren(const Rect& oldRect, const Rect& newRect) {
    for (Transform* t : children()) {
        // Nothing below a plain transform depends on this rectangle, since rect children there
        // measure against an empty one.
        if (!t->IsRectTransform()) continue;
        auto* c = static_cast<RectTransform*>(t);
        Vector3 lp = c->localPosition();
        Vector2 ap = Vector2(lp.x, lp.y) - c->AnchorPoint(oldRect);
        Vector2 p = c->AnchorPoint(newRect) + ap;
        c->set_localPosition(Vector3(p.x, p.y, lp.z));
        Rect co = RectIn(oldRect, c->anchorMin_, c->anchorMax_, c->pivot_, c->sizeDelta_);
        Rect cn = RectIn(newRect, c->anchorMin_, c->anchorMax_, c->pivot_, c->sizeDelta_);
        // Goes deeper only where the child's own rectangle changed, so a child of fixed size ends
        // the walk. Marking the canvas is left to the callers, once for the whole tree.
        if (!Same(co, cn)) {
            ++c->rectVersion_;
            c->ReplaceChildren(co, cn);
        }
    }
}

void RectTransform::set_anchorMin(const Vector2& v) {
    if (v.x == anchorMin_.x && v.y == anchorMin_.y) return;
    ChangeRect([&] { anchorMin_ = v; });
}
void RectTransform::set_anchorMax(const Vector2& v) {
    if (v.x == anchorMax_.x && v.y == anchorMax_.y) return;
    ChangeRect([&] { anchorMax_ = v; });
}
// The anchored position is kept, so the rectangle shifts around it: with both anchors at one point
// and a width of 100, going from pivot 0.5 to 0 makes it run from 0 to 100 instead of -50 to 50.
void RectTransform::set_pivot(const Vector2& v) {
    if (v.x == pivot_.x && v.y == pivot_.y) return;
    ChangeRect([&] { pivot_ = v; });
}
void RectTransform::set_sizeDelta(const Vector2& v) {
    if (v.x == sizeDelta_.x && v.y == sizeDelta_.y) return;
    ChangeRect([&] { sizeDelta_ = v; });
}

// Stretched over the parent with a size delta of -20, a pivot of 0.5 and anchored position 0, the
// offsets are 10 and -10: a margin of 10 on each side.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2::one() - pivot_); }

// Moves the lower-left corner and keeps the upper-right one. From the margins of 10 above, setting
// 30 gives d = 20, a size delta of -40 and an anchored position of 10, so offsetMax is still 10 -
// 20 = -10.
void RectTransform::set_offsetMin(const Vector2& v) {
    Vector2 d = v - offsetMin();
    Vector2 ap = anchoredPosition() + d * (Vector2::one() - pivot_);
    set_sizeDelta(sizeDelta_ - d);
    set_anchoredPosition(ap);
}

// The mirror case: the size grows by d and the pivot moves by its own share of d, which leaves
// offsetMin where it was.
void RectTransform::set_offsetMax(const Vector2& v) {
    Vector2 d = v - offsetMax();
    Vector2 ap = anchoredPosition() + d * pivot_;
    set_sizeDelta(sizeDelta_ + d);
    set_anchoredPosition(ap);
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = Vector3(r.xMin(), r.yMin(), 0.0f);
    out[1] = Vector3(r.xMin(), r.yMax(), 0.0f);
    out[2] = Vector3(r.xMax(), r.yMax(), 0.0f);
    out[3] = Vector3(r.xMax(), r.yMin(), 0.0f);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    GetLocalCorners(out);
    Matrix4x4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 sd = sizeDelta_;
    // Solves the size formula of RectIn for the size delta: 300 wide in a parent of 800 with
    // anchors at 0.25 and 0.75 needs 300 - 400 = -100.
    sd[i] = size - ParentRect().size()[i] * (anchorMax_[i] - anchorMin_[i]);
    set_sizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool far = edge == Edge::Top || edge == Edge::Right;
    float a = far ? 1.0f : 0.0f;
    Vector2 aMin = anchorMin_, aMax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition();
    aMin[i] = a;
    aMax[i] = a;
    sd[i] = size;
    // Distances from the far edges run inward and are negative. For the right edge, inset 10, size
    // 100 and pivot 0.5 give -10 - 50 = -60, so the rectangle spans -110 to -10 from that edge.
    ap[i] = far ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    // Changes all three values in one step, so the children are placed once and not for half-made
    // rectangles. ChangeRect puts the old anchored position back, hence the new one is set after
    // it.
    ChangeRect([&] {
        anchorMin_ = aMin;
        anchorMax_ = aMax;
        sizeDelta_ = sd;
    });
    set_anchoredPosition(ap);
}

void RectTransform::Internal_BeforeParentChange() {
    Canvas::MarkChanged(this);  // the canvas it leaves
    // A copy not yet under a parent uses the position taken from its original, as its own would be
    // measured against no rectangle. This happens once; the flag is then cleared.
    keptAnchored_ = hasCopiedAnchored_ && !parent() ? copiedAnchored_ : anchoredPosition();
    hasCopiedAnchored_ = false;
    keptSize_ = rect().size();
}

void RectTransform::Internal_AfterParentChange(bool worldPositionStays) {
    // The old rectangle is rebuilt from the kept size, because rect() already measures against the
    // new parent.
    Rect before(-pivot_ * keptSize_, keptSize_);
    if (worldPositionStays) {
        // Same rectangle in the new parent: the size delta absorbs the new parent's span.
        sizeDelta_ = keptSize_ - ParentRect().size() * (anchorMax_ - anchorMin_);
    } else {
        // The size delta is untouched here, so a stretched rectangle takes on the new parent's
        // span.
        set_anchoredPosition(keptAnchored_);
    }
    Rect after = rect();
    ++rectVersion_;
    if (!Same(before, after)) ReplaceChildren(before, after);
    Canvas::MarkChanged(this);
}

void RectTransform::Internal_AfterAdopted() {
    // Rect children placed under the plain transform this one replaces measured their anchored
    // positions against no rectangle (a point at the origin): they keep them against this one.
    ReplaceChildren(Rect(), rect());
    WatchMoves();
    Canvas::MarkChanged(this);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Camera* camera, Vector3& outWorld) {
    outWorld = Vector3::zero();
    if (!rect) return false;
    Ray ray = camera ? camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f))
                     : Ray(Vector3(screenPoint.x, screenPoint.y, -1.0e6f), Vector3::forward());
    // The plane has no bounds: a point outside the rectangle still succeeds, and
    // RectangleContainsScreenPoint checks the edges itself. Without a camera the ray starts far
    // back on z and runs straight forward, so x and y stay those of the screen point.
    Plane plane(rect->rotation() * Vector3::back(), rect->position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter)) return false;
    outWorld = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              const Camera* camera, Vector2& outLocal) {
    outLocal = Vector2::zero();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    // Going into the rectangle's own space takes out its rotation and scale, so the result
    // compares directly with rect().
    Vector3 l = rect->InverseTransformPoint(world);
    outLocal = Vector2(l.x, l.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    Rect r = rect->rect();
    // Edges inclusive on both sides, so a point on a shared border hits both neighbours.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& world) {
    if (!camera) return Vector2(world.x, world.y);
    Vector3 s = camera->WorldToScreenPoint(world);
    return Vector2(s.x, s.y);
}

}  // namespace platform
