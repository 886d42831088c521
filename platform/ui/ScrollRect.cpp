/*
 * Places content through its anchored position: the drag and wheel handlers set it when events
 * arrive, and Tick supplies the motion between them, measures velocity during a drag and reports
 * changes. Edge limits come from Offset, which compares ContentBounds with ViewBounds in the
 * view's own space. Enabled scroll views sit in one shared list that Running() exposes. ScrollSnap
 * reads the velocity left at release, stops the glide and tweens the same anchored position, so
 * the two motions must not run together.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Maths.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {
std::vector<ScrollRect*>& RunningList() {
    static std::vector<ScrollRect*> list;
    return list;
}
// Does nothing when the pointer is absent, so disabling and then destroying may both call it.
void Remove(ScrollRect* s) {
    auto& l = RunningList();
    l.erase(std::remove(l.begin(), l.end(), s), l.end());
}
}  // namespace

ScrollRect::~ScrollRect() { Remove(this); }

const std::vector<ScrollRect*>& ScrollRect::Running() { return RunningList(); }

void ScrollRect::Internal_Enable() {
    // Enabling twice must not add a second entry, or a caller walking Running() would meet this
    // scroll view twice.
    if (std::find(RunningList().begin(), RunningList().end(), this) == RunningList().end()) RunningList().push_back(this);
}

void ScrollRect::Internal_Disable() {
    Remove(this);
    dragging_ = false;
    velocity_ = Vector2::zero();
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransformOf(gameObject());
}

Bounds ScrollRect::ViewBounds() const {
    Rect r = viewRect()->rect();
    Bounds b;
    b.SetMinMax(Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f));
    return b;
}

// Converting all four world corners and taking their min and max keeps the result right when the
// content is scaled or rotated relative to the view. Without content the view's own bounds are
// returned, which leaves nothing to scroll.
Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    Bounds view = ViewBounds();
    if (!c) return view;
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    RectTransform* v = viewRect();
    Vector3 mn = v->InverseTransformPoint(corners[0]), mx = mn;
    for (int i = 1; i < 4; ++i) {
        Vector3 p = v->InverseTransformPoint(corners[i]);
        mn = Vector3::Min(mn, p);
        mx = Vector3::Max(mx, p);
    }
    mn.z = mx.z = 0.0f;
    // Content smaller than the view counts as view-sized, grown around the content's pivot.
    Vector3 size = mx - mn, vs = view.size();
    Vector2 pv = c->pivot();
    // Example for y: the view spans 0 to 100, the content 40 to 100 with pivot 1. It grows by 40,
    // all of it downwards, giving 0 to 100, so top-pivoted short content rests at the top. With
    // pivot 0.5 the growth would be 20 on each side.
    for (int i = 0; i < 2; ++i)
        if (size[i] < vs[i]) {
            float grow = vs[i] - size[i];
            mn[i] -= grow * pv[i];
            mx[i] += grow * (1.0f - pv[i]);
        }
    Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}

// Returns the correction that, added to a move of delta, brings the content back to cover the
// view. With view 0 to 100 and content 0 to 300, a delta of 20 leaves a gap at the low edge and
// gives -20; a delta of -230 puts the high edge at 70 and gives 30. Locked axes give 0.
Vector2 ScrollRect::Offset(const Vector2& delta) const {
    Vector2 off;
    if (movementType == MovementType::Unrestricted) return off;
    Bounds cb = ContentBounds(), vb = ViewBounds();
    Vector3 mn = cb.min(), mx = cb.max();
    for (int i = 0; i < 2; ++i) {
        if ((i == 0 && !horizontal) || (i == 1 && !vertical)) continue;
        float lo = mn[i] + delta[i], hi = mx[i] + delta[i];
        // ContentBounds is at least as large as the view, so both edges can't be bare at once and
        // one correction is enough. The 0.001 margin keeps rounding noise from counting as a gap.
        if (lo > vb.min()[i] + 0.001f) off[i] = vb.min()[i] - lo;
        else if (hi < vb.max()[i] - 0.001f) off[i] = vb.max()[i] - hi;
    }
    return off;
}

float ScrollRect::RubberDelta(float over, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    float s = over < 0.0f ? -1.0f : 1.0f;
    // Resistance grows with distance and the result stays below viewSize. For over 100 and
    // viewSize 200: 1 - 1 / 1.275 is about 0.216, so the content shows about 43 past the edge.
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * s;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    c->set_anchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    // A press catches gliding content at once, before any drag begins.
    if (e.button == PointerEventData::InputButton::Left) velocity_ = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsRunning() || !content) return;
    // From where the press began, so the content stays under the finger past the drag threshold.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.pressPosition, e.pressEventCamera(), pointerStart_);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !IsRunning() || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), local)) return;
    // Measured from the start of the drag, not added up event by event, so the stretch applied
    // below doesn't build up from one event to the next.
    Vector2 pos = contentStart_ + (local - pointerStart_);
    Vector2 off = Offset(pos - content->anchoredPosition());
    // This puts the content exactly on the edge, which is all Clamped needs. Elastic then gives
    // part of the overshoot back: with off -100 in a view of 200, the content ends about 43 past
    // the edge instead of 100.
    pos += off;
    if (movementType == MovementType::Elastic) {
        Vector3 vs = ViewBounds().size();
        for (int i = 0; i < 2; ++i)
            if (off[i] != 0.0f) pos[i] -= RubberDelta(off[i], vs[i]);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    // The velocity stays as it is; Tick turns it into the glide.
    if (e.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsRunning() || !content) return;
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // the wheel rolled forward shows what is above
    // With one axis enabled, the stronger wheel component drives it, so a sideways wheel still
    // scrolls a vertical list: (3, 1) becomes (0, 3).
    if (vertical && !horizontal) {
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0.0f;
    }
    Vector2 pos = content->anchoredPosition() + d * scrollSensitivity;
    // Elastic content may be pushed past the edge here; Tick springs it back.
    if (movementType == MovementType::Clamped) pos += Offset(pos - content->anchoredPosition());
    SetContentPosition(pos);
}

void ScrollRect::Tick(float dt) {
    RectTransform* c = content.get();
    // A zero dt must stop here, since the drag velocity below is divided by it.
    if (!c || dt <= 0.0f) return;
    Vector2 off = Offset(Vector2::zero());
    if (!dragging_ && (off != Vector2::zero() || velocity_ != Vector2::zero())) {
        Vector2 pos = c->anchoredPosition();
        for (int i = 0; i < 2; ++i) {
            if (movementType == MovementType::Elastic && off[i] != 0.0f) {
                float v = velocity_[i];
                float smooth = elasticity > 0.0001f ? elasticity : 0.0001f;
                // SmoothDamp keeps its state in v, so the glide's speed carries over into the
                // spring without a jolt.
                pos[i] = Maths::SmoothDamp(pos[i], pos[i] + off[i], v, smooth, Maths::Infinity, dt);
                if (std::fabs(v) < 1.0f) v = 0.0f;
                velocity_[i] = v;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135,
                // one step of 0.5 s leaves about 0.367 of the speed, and so do two steps of 0.25
                // s. Speeds under 1 are cut to zero so that the glide ends.
                velocity_[i] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[i]) < 1.0f) velocity_[i] = 0.0f;
                pos[i] += velocity_[i] * dt;
            } else {
                velocity_[i] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) pos += Offset(pos - c->anchoredPosition());
        SetContentPosition(pos);
    }
    // While dragging, velocity follows the content's measured speed, blended in by dt * 10 (0.2
    // for a 0.02 s frame), so one uneven frame doesn't decide the throw. hasPrev_ skips the first
    // Tick, when there is no earlier position to compare.
    if (dragging_ && inertia && hasPrev_) {
        Vector2 now = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, now, std::min(dt * 10.0f, 1.0f));
    }
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
    Vector2 n = normalizedPosition();
    // Comparing on each Tick also catches moves made elsewhere, such as a snap tween or a direct
    // write to the content.
    if (n != lastReported_) {
        lastReported_ = n;
        onValueChanged.Invoke(n);
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds cb = ContentBounds(), vb = ViewBounds();
    Vector2 out;
    for (int i = 0; i < 2; ++i) {
        float range = cb.size()[i] - vb.size()[i];
        // Content -50 to 250 in a view 0 to 100 has range 200 and gives 50 / 200 = 0.25. Content
        // pulled past an edge gives values below 0 or above 1. With no range to divide by, the
        // answer is just 0 or 1.
        out[i] = range <= 0.001f ? (vb.min()[i] > cb.min()[i] ? 1.0f : 0.0f) : (vb.min()[i] - cb.min()[i]) / range;
    }
    return out;
}

void ScrollRect::set_normalizedPosition(const Vector2& p) {
    SetNormalized(0, p.x);
    SetNormalized(1, p.y);
}

void ScrollRect::SetNormalized(int axis, float v) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds cb = ContentBounds(), vb = ViewBounds();
    float range = cb.size()[axis] - vb.size()[axis];
    // The inverse of normalizedPosition: v 0.25 with range 200 wants the content's low edge 50
    // below the view's. v isn't clamped, and the horizontal and vertical switches aren't
    // consulted.
    float wantMin = vb.min()[axis] - v * range;
    float delta = wantMin - cb.min()[axis];
    if (std::fabs(delta) < 0.001f) return;
    Vector2 ap = c->anchoredPosition();
    ap[axis] += delta;
    c->set_anchoredPosition(ap);
    velocity_[axis] = 0.0f;
}

// ---- snapping ---------------------------------------------------------------------------------

ScrollRect* ScrollSnap::Scroll() const {
    if (ScrollRect* s = scrollRect.get()) return s;
    return GetComponent<ScrollRect>();
}

int ScrollSnap::pageCount() const {
    ScrollRect* s = Scroll();
    RectTransform* c = s ? s->content.get() : nullptr;
    if (!c) return 0;
    int n = 0;
    for (Transform* t : c->children()) n += t->gameObject()->activeSelf() && t->IsRectTransform();
    return n;
}

RectTransform* ScrollSnap::PageRect(int page) const {
    ScrollRect* s = Scroll();
    RectTransform* c = s ? s->content.get() : nullptr;
    if (!c) return nullptr;
    int n = 0;
    // Must count children by the same test as pageCount, or page numbers and the count would
    // disagree. Deactivating a child shifts the numbers of the pages after it.
    for (Transform* t : c->children())
        if (t->gameObject()->activeSelf() && t->IsRectTransform()) {
            if (n == page) return static_cast<RectTransform*>(t);
            ++n;
        }
    return nullptr;
}

// The content's anchored position that puts the page's centre on the view's centre.
Vector2 ScrollSnap::ContentPositionFor(int page) const {
    // Needs a scroll view with content; NearestPage and GoToPage check both before calling.
    ScrollRect* s = Scroll();
    RectTransform* p = PageRect(page);
    Vector2 ap = s->content->anchoredPosition();
    if (!p) return ap;
    RectTransform* v = s->viewRect();
    Vector3 centre = v->InverseTransformPoint(p->TransformPoint(Vector3(p->rect().center().x, p->rect().center().y, 0.0f)));
    Vector2 viewCentre = v->rect().center();
    // A page centred at x 350 in a view centred at 50 gives -300: the content moves left by that
    // much.
    Vector2 shift(viewCentre.x - centre.x, viewCentre.y - centre.y);
    if (s->horizontal) ap.x += shift.x;
    if (s->vertical) ap.y += shift.y;
    return ap;
}

int ScrollSnap::NearestPage() const {
    ScrollRect* s = Scroll();
    if (!s || !s->content) return 0;
    int best = 0;
    float bestD = 1e30f;
    Vector2 now = s->content->anchoredPosition();
    for (int i = 0, n = pageCount(); i < n; ++i) {
        // The distance is how far the content would have to travel. On a tie the lower page wins,
        // and with no pages the result is 0.
        float d = (ContentPositionFor(i) - now).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void ScrollSnap::GoToPage(int page, bool instant) {
    ScrollRect* s = Scroll();
    int n = pageCount();
    if (!s || !s->content || n == 0) return;
    // Keeps NextPage on the last page and PreviousPage on the first. The check for n == 0 must
    // come before it, as clamp needs an upper bound no lower than the lower one.
    page = std::clamp(page, 0, n - 1);
    Vector2 target = ContentPositionFor(page);
    // Leftover velocity would make Tick push against the tween, and an older tween would overwrite
    // even an instant move.
    s->StopMovement();
    move_.Kill();
    if (instant || snapDuration <= 0.0f) s->content->set_anchoredPosition(target);
    else move_ = Tweens::MoveAnchored(s->content.get(), target, snapDuration).SetEase(Ease::OutCubic).SetUpdate(true);
    if (page != page_) {
        // Stored before the event, so a handler reads the new page from currentPage().
        page_ = page;
        onPageChanged.Invoke(page);
    }
}

// Otherwise a running snap would pull the content away from the finger.
void ScrollSnap::OnBeginDrag(PointerEventData&) { move_.Kill(); }

void ScrollSnap::OnEndDrag(PointerEventData& e) {
    ScrollRect* s = Scroll();
    if (!s || !IsRunning()) return;
    int target = NearestPage();
    // A quick flick turns at least one page that way.
    Vector2 v = s->velocity();
    float speed = s->horizontal ? v.x : v.y;
    int dir = s->horizontal ? -1 : 1;  // content moving left shows later pages; moving up shows later ones in a column
    // On page 1 of a row, a release at -600 with flickSpeed 400 goes to page 2. If the drag has
    // already brought another page nearest, the flick adds nothing.
    if (std::fabs(speed) > flickSpeed && target == page_) target = page_ + (speed > 0.0f ? dir : -dir);
    GoToPage(target);
}

}  // namespace platform
