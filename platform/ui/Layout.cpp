/*
 * Works out sizes for UI objects and places children in rows, columns and grids, redoing only what
 * changed. RebuildAll visits root canvases marked dirty, and LayChanged walks down to the topmost
 * object with a group or fitter on each branch. There Sign hashes what the layout reads; if the
 * hash differs from the stored one, Lay runs and the result is hashed again. Lay works from the
 * top down: fitters size an object, its group places the children, then each child does the same.
 * Groups ask LayoutUtility for child sizes, which may in turn ask nested groups.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/detail/Key.h"

namespace platform {
using detail::Key;

namespace {

// A component that isn't running counts as absent, so size queries fall through to the next
// source.
template <class T>
T* IfRunning(T* c) {
    return c && c->IsRunning() ? c : nullptr;
}
LayoutElement* ElementOf(const RectTransform* rt) { return IfRunning(rt->Parts().element); }
LayoutGroup* GroupOf(const RectTransform* rt) { return IfRunning(rt->Parts().group); }
Graphic* GraphicOf(const RectTransform* rt) { return IfRunning(rt->Parts().graphic); }

// A child that layouts place: active, a rect transform, not set to be ignored.
RectTransform* Part(Transform* t) {
    if (!t->IsRectTransform() || !t->gameObject()->activeSelf()) return nullptr;
    auto* rt = static_cast<RectTransform*>(t);
    // The ignore flag works only while its element is running.
    if (auto* le = ElementOf(rt); le && le->ignoreLayout) return nullptr;
    return rt;
}

// Uses the same filter as the placing loops, so grid counts agree with the cells handed out.
int PartCount(const Transform* t) {
    int n = 0;
    for (Transform* c : t->children()) n += Part(c) != nullptr;
    return n;
}

float Component2(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// ---- sizes ------------------------------------------------------------------------------------

float LayoutUtility::GetMinSize(RectTransform* rt, int axis) {
    // A negative element value means "not set" and falls through to the group. A graphic gives no
    // minimum.
    if (auto* le = ElementOf(rt)) {
        float v = axis == 0 ? le->minWidth : le->minHeight;
        if (v >= 0.0f) return v;
    }
    if (auto* g = GroupOf(rt)) return g->MinSize(axis);
    return 0.0f;
}

// Sources are tried in order: element, group, graphic. A group therefore hides the size of a
// graphic on the same object. The result is never below the minimum: minimum 100 with preferred 60
// gives 100.
float LayoutUtility::GetPreferredSize(RectTransform* rt, int axis) {
    float mn = GetMinSize(rt, axis);
    if (auto* le = ElementOf(rt)) {
        float v = axis == 0 ? le->preferredWidth : le->preferredHeight;
        if (v >= 0.0f) return std::max(mn, v);
    }
    if (auto* g = GroupOf(rt)) return std::max(mn, g->PreferredSize(axis));
    if (auto* gr = GraphicOf(rt)) return std::max(mn, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
    return mn;
}

float LayoutUtility::GetFlexibleSize(RectTransform* rt, int axis) {
    if (auto* le = ElementOf(rt)) {
        float v = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        // Zero is a real setting here: it stops the group's own flexibility from being used.
        if (v >= 0.0f) return v;
    }
    if (auto* g = GroupOf(rt)) return g->FlexibleSize(axis);
    return 0.0f;
}

// ---- keys ---------------------------------------------------------------------------------------

std::uint64_t LayoutElement::LayoutKey() const {
    // A field a layout reads has to be in its key, or changing it alone would not cause a new
    // layout.
    Key k;
    k << ignoreLayout << minWidth << minHeight << preferredWidth << preferredHeight << flexibleWidth << flexibleHeight;
    return k.k;
}

std::uint64_t LayoutGroup::LayoutKey() const {
    Key k;
    k << padding.left << padding.right << padding.top << padding.bottom << static_cast<int>(childAlignment);
    return k.k;
}

std::uint64_t HorizontalOrVerticalLayoutGroup::LayoutKey() const {
    Key k;
    // Starts from the base key, so padding and alignment changes are noticed too.
    k << LayoutGroup::LayoutKey() << spacing << childForceExpandWidth << childForceExpandHeight << childControlWidth << childControlHeight
      << reverseArrangement;
    return k.k;
}

std::uint64_t GridLayoutGroup::LayoutKey() const {
    Key k;
    k << LayoutGroup::LayoutKey() << cellSize.x << cellSize.y << spacing.x << spacing.y << static_cast<int>(startCorner)
      << static_cast<int>(startAxis) << static_cast<int>(constraint) << constraintCount;
    return k.k;
}

std::uint64_t AspectRatioFitter::LayoutKey() const {
    Key k;
    k << static_cast<int>(aspectMode) << aspectRatio;
    return k.k;
}

// ---- group base -------------------------------------------------------------------------------

RectTransform* LayoutGroup::rect() const { return RectTransformOf(gameObject()); }

// Returns where a block of the required size begins, measured from the left or top edge. The
// alignment number splits into a column (a % 3) and a row (a / 3), each giving 0, 0.5 or 1. With
// 200 available, 100 required, padding 10 on both sides and alignment 4, the surplus is 80 and the
// start is 10 + 40 = 50. A negative surplus moves the block the other way.
float LayoutGroup::StartOffset(int axis, float required) const {
    float withPadding = required + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Component2(rect()->rect().size(), axis);
    float surplus = available - withPadding;
    int a = static_cast<int>(childAlignment);
    float align = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * align;
}

// Positions run from the parent's left edge (x) and top edge (y, downwards).
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    Vector2 mn = child->anchorMin(), mx = child->anchorMax();
    // Both anchors go to one edge, so sizeDelta on this axis is the size itself and no longer
    // depends on the parent.
    mn[axis] = mx[axis] = axis == 0 ? 0.0f : 1.0f;
    child->set_anchorMin(mn);
    child->set_anchorMax(mx);
    Vector2 sd = child->sizeDelta();
    sd[axis] = size;
    child->set_sizeDelta(sd);
    // Comes last, because the position is worked out from the size just set.
    SetChildPositionAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildPositionAlongAxis(RectTransform* child, int axis, float pos) {
    Vector2 mn = child->anchorMin(), mx = child->anchorMax();
    mn[axis] = mx[axis] = axis == 0 ? 0.0f : 1.0f;
    child->set_anchorMin(mn);
    child->set_anchorMax(mx);
    // Read after the anchors meet, since a stretched child changes size when they do.
    float size = Component2(child->rect().size(), axis);
    Vector2 ap = child->anchoredPosition();
    Vector2 pv = child->pivot();
    // Moves from the child's near edge to its pivot. At pos 10, size 40 and pivot 0.5 this gives x
    // = 30, or y = -30 because y grows upwards.
    ap[axis] = axis == 0 ? pos + size * pv.x : -pos - size * (1.0f - pv.y);
    child->set_anchoredPosition(ap);
}

// ---- rows and columns -------------------------------------------------------------------------

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    Sizes s;
    // A controlled child is asked what it wants; otherwise its present size serves as both minimum
    // and preferred.
    if (control) {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        s.min = s.preferred = Component2(child->rect().size(), axis);
    }
    // Force expand gives a child a weight of at least 1, so it takes part in sharing spare room.
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

// Sums the children along the group's direction and takes the largest across it; padding is
// included in both. With preferred sizes 50 and 70, spacing 10 and total padding 20, the preferred
// total is 150 along and 90 across.
HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // True for the width of a column and the height of a row.
    bool across = vertical_ != (axis == 1);
    Sizes t{pad, pad, 0.0f};
    int n = 0;
    for (Transform* c : transform()->children()) {
        RectTransform* child = Part(c);
        if (!child) continue;
        Sizes s = ChildSizes(child, axis);
        if (across) {
            t.min = std::max(s.min + pad, t.min);
            t.preferred = std::max(s.preferred + pad, t.preferred);
            t.flexible = std::max(s.flexible, t.flexible);
        } else {
            t.min += s.min + spacing;
            t.preferred += s.preferred + spacing;
            t.flexible += s.flexible;
        }
        ++n;
    }
    // The loop adds a gap after each child, so the last one comes off. An empty group has none to
    // remove and keeps just its padding.
    if (!across && n > 0) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

void HorizontalOrVerticalLayoutGroup::SetAlongAxis(int axis) {
    float size = Component2(rect()->rect().size(), axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool across = vertical_ != (axis == 1);
    int a = static_cast<int>(childAlignment);
    float align = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
    const auto& kids = transform()->children();
    int count = static_cast<int>(kids.size());
    if (across) {
        float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (int k = 0; k < count; ++k) {
            RectTransform* child = Part(kids[static_cast<size_t>(k)]);
            if (!child) continue;
            Sizes s = ChildSizes(child, axis);
            // A flexible child may fill the inner space, others stop at their preferred size. With
            // 180 inside, minimum 50 and preferred 100, the first gets 180 and the second 100.
            float required = std::clamp(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
            float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // An uncontrolled child keeps its size and is aligned within its slot: 100 in a
                // slot of 180, centred, moves by 40.
                float offset = (required - Component2(child->rect().size(), axis)) * align;
                SetChildPositionAlongAxis(child, axis, start + offset);
            }
        }
        return;
    }
    Sizes t = Totals(axis);
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexMultiplier = 0.0f;
    float surplus = size - t.preferred;
    if (surplus > 0.0f) {
        // Spare room goes to flexible children by weight; if there are none, the whole block is
        // aligned instead. StartOffset adds the padding itself, so it is taken out of the total
        // here. With size 300, preferred 200 and total weight 2, each unit of weight gets 50.
        if (t.flexible == 0.0f) pos = StartOffset(axis, t.preferred - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
        else flexMultiplier = surplus / t.flexible;
    }
    float lerp = 0.0f;
    // How far the children can grow from minimum to preferred: size 150 between 100 and 200 gives
    // 0.5. Below the minimum it stays 0, so children keep their minimum and overflow. The test
    // avoids dividing by zero.
    if (t.min != t.preferred) lerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        // Reversing changes which child comes next, while positions still run from the left or
        // top.
        int k = reverseArrangement ? count - 1 - i : i;
        RectTransform* child = Part(kids[static_cast<size_t>(k)]);
        if (!child) continue;
        Sizes s = ChildSizes(child, axis);
        float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float offset = (childSize - Component2(child->rect().size(), axis)) * align;
            SetChildPositionAlongAxis(child, axis, pos + offset);
        }
        // Moves on by the slot, not by the child's own size, so uncontrolled children stay evenly
        // laid out.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    // Widths are settled first, so a height that depends on width is read from the new width.
    SetAlongAxis(0);
    SetAlongAxis(1);
}

// ---- grid -------------------------------------------------------------------------------------

void GridLayoutGroup::Cells(int count, int& columns, int& rows) const {
    if (count <= 0) {
        columns = rows = 0;
        return;
    }
    // At least 1, because it is used as a divisor below.
    int fixed = std::max(constraintCount, 1);
    if (constraint == Constraint::FixedColumnCount) {
        columns = std::min(fixed, count);
        // Rounds up: 7 children in 3 columns need 3 rows.
        rows = (count + fixed - 1) / fixed;
        return;
    }
    if (constraint == Constraint::FixedRowCount) {
        rows = std::min(fixed, count);
        columns = (count + fixed - 1) / fixed;
        return;
    }
    Vector2 size = rect()->rect().size();
    // One extra gap is added because n cells have n - 1 gaps; each cell can then be counted with a
    // gap of its own. An inner width of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3.
    float w = size.x - static_cast<float>(padding.horizontal()) + spacing.x;
    float h = size.y - static_cast<float>(padding.vertical()) + spacing.y;
    // The small addition stops float rounding from losing a cell that fits exactly. One cell is
    // used even when none fits, which keeps the divisions below valid.
    int fitX = std::max(1, static_cast<int>(std::floor((w + 0.001f) / (cellSize.x + spacing.x))));
    int fitY = std::max(1, static_cast<int>(std::floor((h + 0.001f) / (cellSize.y + spacing.y))));
    // The start axis fills up to what fits, and the other axis takes as many lines as the children
    // need.
    if (startAxis == Axis::Horizontal) {
        columns = std::min(fitX, count);
        rows = (count + columns - 1) / columns;
    } else {
        rows = std::min(fitY, count);
        columns = (count + rows - 1) / rows;
    }
}

float GridLayoutGroup::MinSize(int axis) const {
    int n = PartCount(transform());
    int fixed = std::max(constraintCount, 1);
    int cells;
    // Without a constraint the minimum is a single cell, or none if there are no children. With
    // one, the fixed axis is capped at the child count and the other is rounded up.
    if (axis == 0) cells = constraint == Constraint::FixedColumnCount ? std::min(fixed, n) : (constraint == Constraint::FixedRowCount ? (n + fixed - 1) / fixed : std::min(n, 1));
    else cells = constraint == Constraint::FixedRowCount ? std::min(fixed, n) : (constraint == Constraint::FixedColumnCount ? (n + fixed - 1) / fixed : std::min(n, 1));
    float cell = axis == 0 ? cellSize.x : cellSize.y, gap = axis == 0 ? spacing.x : spacing.y;
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    return pad + cells * cell + std::max(cells - 1, 0) * gap;
}

float GridLayoutGroup::PreferredSize(int axis) const {
    int n = PartCount(transform());
    // A fixed grid has just one size, so its minimum is also its preferred size.
    if (constraint != Constraint::Flexible) return MinSize(axis);
    int columns, rows;
    // A flexible grid counts cells from its present rectangle, so its preferred height follows its
    // current width.
    Cells(n, columns, rows);
    int cells = axis == 0 ? columns : rows;
    float cell = axis == 0 ? cellSize.x : cellSize.y, gap = axis == 0 ? spacing.x : spacing.y;
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    return pad + cells * cell + std::max(cells - 1, 0) * gap;
}

void GridLayoutGroup::SetLayout() {
    int n = PartCount(transform());
    int columns, rows;
    Cells(n, columns, rows);
    // Leaves before the index arithmetic, which would divide by zero columns or rows.
    if (n == 0) return;
    int corner = static_cast<int>(startCorner);
    // The corner number's low bit picks the right side and the next bit the bottom; 3 means both.
    bool fromRight = corner % 2 == 1, fromBottom = corner / 2 == 1;
    // The block actually used is aligned, not the full rectangle, so spare room ends up around the
    // grid.
    float usedW = columns * cellSize.x + (columns - 1) * spacing.x;
    float usedH = rows * cellSize.y + (rows - 1) * spacing.y;
    float startX = StartOffset(0, usedW), startY = StartOffset(1, usedH);
    int i = 0;
    for (Transform* c : transform()->children()) {
        RectTransform* child = Part(c);
        if (!child) continue;
        int col, row;
        // Turns the running index into a cell: with 3 columns, index 4 is column 1, row 1.
        if (startAxis == Axis::Horizontal) {
            col = i % columns;
            row = i / columns;
        } else {
            row = i % rows;
            col = i / rows;
        }
        // Mirrors the cell for the other corners: column 0 of 3 becomes column 2.
        if (fromRight) col = columns - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        SetChildAlongAxis(child, 0, startX + (cellSize.x + spacing.x) * col, cellSize.x);
        SetChildAlongAxis(child, 1, startY + (cellSize.y + spacing.y) * row, cellSize.y);
        ++i;
    }
}

// ---- fitters ----------------------------------------------------------------------------------

void ContentSizeFitter::SetLayout() {
    RectTransform* rt = RectTransformOf(gameObject());
    // Width is fitted before height, so the height query sees the new width.
    for (int axis = 0; axis < 2; ++axis) {
        FitMode m = axis == 0 ? horizontalFit : verticalFit;
        if (m == FitMode::Unconstrained) continue;
        float size = m == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
        rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
    }
}

void AspectRatioFitter::SetLayout() {
    // The ratio is width over height and is divided by below, so zero or less leaves the rectangle
    // alone.
    if (aspectRatio <= 0.0f) return;
    RectTransform* rt = RectTransformOf(gameObject());
    Rect r = rt->rect();
    switch (aspectMode) {
        case AspectMode::None: return;
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, r.width / aspectRatio);
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, r.height * aspectRatio);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: break;
    }
    // Fill the parent's rectangle in one direction, centred on it, at the ratio.
    Transform* p = rt->parent();
    if (!p || !p->IsRectTransform()) return;
    Vector2 ps = static_cast<RectTransform*>(p)->rect().size();
    // Begins with the parent's full width and derives the height from it.
    Vector2 size(ps.x, ps.x / aspectRatio);
    bool tooTall = size.y > ps.y;
    // Fitting switches to full height when the first try is too tall, enveloping when it is not.
    // In a 200 by 100 parent at ratio 1 the first try is 200 by 200: fitting changes it to 100 by
    // 100, enveloping keeps it.
    if ((aspectMode == AspectMode::FitInParent) == tooTall) size = Vector2(ps.y * aspectRatio, ps.y);
    rt->set_anchorMin(Vector2::zero());
    rt->set_anchorMax(Vector2::one());
    rt->set_anchoredPosition(Vector2::zero());
    // With anchors on the parent's corners, sizeDelta is the difference from the parent's size: a
    // width of 100 in 200 is stored as -100.
    rt->set_sizeDelta(size - ps);
}

// ---- rebuild ----------------------------------------------------------------------------------

namespace {
// Lays out a subtree without checking keys. An inactive object stops the walk for everything under
// it.
void Lay(Transform* t) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (t->IsRectTransform()) {
        auto* rt = static_cast<RectTransform*>(t);
        rt->Internal_CountLayoutPass();
        // Components are searched only on objects known to have fitters.
        if (rt->Parts().fitters)
            for (int i = 0; i < go->componentCount(); ++i) {
                Component* c = go->GetComponentAtIndex(i);
                if (!c->IsRunning()) continue;
                if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) f->SetLayout();
                else if (auto* a = dynamic_cast<AspectRatioFitter*>(c)) a->SetLayout();
            }
        // Follows the fitters, since the group divides up the rectangle they have just sized.
        if (auto* g = GroupOf(rt)) g->SetLayout();
    }
    // Children come after the group, because it may have changed the rectangles they work within.
    for (Transform* c : t->children()) Lay(c);
}

// Everything a layout of the tree reads: which objects are active, their rectangles and placement,
// and the settings of its groups, elements, fitters and graphics.
void Sign(Transform* t, Key& k) {
    GameObject* go = t->gameObject();
    // The child count is part of the key even when the object is inactive; nothing deeper is, as
    // Lay doesn't go there either.
    k << go->activeSelf() << static_cast<int>(t->children().size());
    if (!go->activeSelf()) return;
    if (t->IsRectTransform()) {
        auto* rt = static_cast<RectTransform*>(t);
        // The rectangle, and the place in it (a layout puts back what a script moved).
        const Vector3 lp = rt->localPosition();
        k << static_cast<std::uint64_t>(rt->rectVersion()) << lp.x << lp.y;
        const UiParts& parts = rt->Parts();
        LayoutGroup* group = IfRunning(parts.group);
        LayoutElement* element = IfRunning(parts.element);
        if (group) k << group->LayoutKey();
        if (element) k << element->LayoutKey();
        if (Graphic* gr = IfRunning(parts.graphic)) k << gr->LayoutKey();
        // Records whether a group and an element are running, so turning one on or off shows up in
        // the key.
        k << (group != nullptr) << (element != nullptr);
        if (parts.fitters)
            for (int i = 0; i < go->componentCount(); ++i) {
                Component* c = go->GetComponentAtIndex(i);
                if (!c->IsRunning()) continue;
                if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) k << f->LayoutKey();
                else if (auto* a = dynamic_cast<AspectRatioFitter*>(c)) k << a->LayoutKey();
            }
    }
    for (Transform* c : t->children()) Sign(c, k);
}

// Lays out again each subtree that a layout group or fitter heads (the topmost on its branch) when
// what it reads changed since its last layout; says whether any was. Branches without one are
// placed by hand and never laid out.
bool LayChanged(Transform* t, float scale) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return false;
    if (t->IsRectTransform()) {
        auto* rt = static_cast<RectTransform*>(t);
        const UiParts& parts = rt->Parts();
        if (parts.fitters || GroupOf(rt)) {
            Key before;
            // The canvas scale is mixed in, so a new scale lays out the subtree again even if
            // nothing else moved.
            before << scale;
            Sign(t, before);
            // The key covers the whole subtree, so a match lets the walk stop here without looking
            // at nested groups.
            if (before.k == rt->Internal_LayoutSeen()) return false;
            Lay(t);
            // Laying out changes rectangles that the key includes. Storing the earlier key would
            // make the next pass see a change that the layout itself had caused.
            Key after;
            after << scale;
            Sign(t, after);
            rt->Internal_SetLayoutSeen(after.k);
            return true;
        }
    }
    bool any = false;
    // The call stands before the "or", so later siblings are still visited once one has been laid
    // out.
    for (Transform* c : t->children()) any = LayChanged(c, scale) || any;
    return any;
}

int g_laidOut = 0, g_skipped = 0;
}  // namespace

// Runs at once, whatever the keys say, and leaves the stored keys alone, so a later RebuildAll may
// lay out the same tree again.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (root) Lay(root);
}

int LayoutRebuilder::LaidOutLastTime() { return g_laidOut; }
int LayoutRebuilder::SkippedLastTime() { return g_skipped; }

void LayoutRebuilder::RebuildAll() {
    // Both counts cover one call only and count root canvases, not objects.
    g_laidOut = g_skipped = 0;
    for (Canvas* c : Canvas::Running()) {
        if (!c->isRootCanvas()) continue;
        bool any = false;
        if (c->Internal_LayoutDirty()) {
            // Cleared before the work, so a mark set during layout is kept for the next call.
            c->Internal_ClearLayoutDirty();
            any = LayChanged(c->transform(), c->scaleFactor());
        }
        // A canvas that was not dirty, or was dirty with matching keys, counts as skipped.
        ++(any ? g_laidOut : g_skipped);
    }
}

}  // namespace platform
