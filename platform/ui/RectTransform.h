#pragma once
// A transform with a rectangle placed inside its parent's rectangle by anchors and a pivot.
//
// The anchors are fractions of the parent's rectangle; the pivot is a fraction of this rectangle.
// `anchoredPosition` is the pivot's offset from the anchor point (the anchors blended by the pivot),
// `sizeDelta` what the rectangle adds to the span between the anchors. When a parent's rectangle
// changes, its children keep their anchored positions and size deltas, so stretched children grow
// with it and fixed ones keep their size.
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Transform.h"

namespace platform {

class Camera;
class Canvas;
class CanvasGroup;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask2D;

// The interface components on one object, found once and kept until components change (layout and
// drawing visit every object every frame).
struct UiParts {
    Graphic* graphic = nullptr;
    LayoutGroup* group = nullptr;
    LayoutElement* element = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    RectMask2D* mask = nullptr;
    bool fitters = false;
    bool effects = false;
};

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;
    RectTransform(const RectTransform& o);

    bool IsRectTransform() const override { return true; }

    Vector2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(const Vector2& v);
    Vector2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(const Vector2& v);
    Vector2 pivot() const { return pivot_; }
    void set_pivot(const Vector2& v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(const Vector2& v);
    Vector2 anchoredPosition() const;
    void set_anchoredPosition(const Vector2& v);
    Vector3 anchoredPosition3D() const;
    void set_anchoredPosition3D(const Vector3& v);
    // The lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void set_offsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void set_offsetMax(const Vector2& v);

    // The rectangle in this transform's own space (the pivot at the origin).
    Rect rect() const;
    // Corners in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 out[4]) const;
    void GetLocalCorners(Vector3 out[4]) const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors at one parent edge, `inset` from it, `size` long along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Changed whenever the rectangle or its placement in the parent changes (layout and drawing compare it).
    unsigned rectVersion() const { return rectVersion_; }

    const UiParts& Parts() const;
    // Interface components call it when made or destroyed.
    static void Internal_PartsChanged();

    // How many times a layout pass visited this rectangle (a clean canvas is not visited at all).
    unsigned Internal_LayoutPasses() const { return layoutPasses_; }
    void Internal_CountLayoutPass() { ++layoutPasses_; }
    // What the layout under this rectangle read when it was last laid out (the layout pass compares it).
    std::uint64_t Internal_LayoutSeen() const { return layoutSeen_; }
    void Internal_SetLayoutSeen(std::uint64_t k) { layoutSeen_ = k; }
    // Whether its local position, rotation or scale differ from when last asked (a transform set to
    // the value it had is on the moved list all the same); remembers them. A parent's move shows in
    // the parent's own answer.
    bool Internal_PoseChangedSinceAsked();
    // The root canvas this rectangle was last marked in (to tell it when the rectangle leaves).
    Canvas* Internal_LastRoot() const { return lastRoot_; }
    void Internal_SetLastRoot(Canvas* c) const { lastRoot_ = c; }

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_BeforeParentChange() override;
    void Internal_AfterParentChange(bool worldPositionStays) override;
    void Internal_AfterAdopted() override;
    void Internal_AfterSiblingChange() override;
    void Internal_AfterActiveChange() override;

private:
    Rect ParentRect() const;
    static Rect RectIn(const Rect& parent, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 sizeDelta);
    Vector2 AnchorPoint(const Rect& parent) const;
    // Applies a change of this rectangle; children keep their layout values.
    template <class F>
    void ChangeRect(F&& change);
    void ReplaceChildren(const Rect& oldRect, const Rect& newRect);

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    unsigned rectVersion_ = 1;
    // Held across a change of parent.
    Vector2 keptAnchored_;
    Vector2 keptSize_;
    // A copy keeps its original's anchored position until it is first given a parent.
    Vector2 copiedAnchored_;
    bool hasCopiedAnchored_ = false;
    mutable UiParts parts_;
    mutable unsigned partsEpoch_ = 0;
    mutable int partsCount_ = -1;
    // Watched for the interface's moved list: any move here or above marks the canvas.
    void WatchMoves();
    bool watchingMoves_ = false;
    unsigned layoutPasses_ = 0;
    Vector3 askedPosition_, askedScale_;
    Quaternion askedRotation_;
    bool asked_ = false;
    std::uint64_t layoutSeen_ = 0;
    mutable Canvas* lastRoot_ = nullptr;
};

// A member of every interface component: its making and ending tell the part caches.
struct UiPartMark {
    UiPartMark() { RectTransform::Internal_PartsChanged(); }
    UiPartMark(const UiPartMark&) : UiPartMark() {}
    UiPartMark& operator=(const UiPartMark&) { return *this; }
    ~UiPartMark() { RectTransform::Internal_PartsChanged(); }
};

// Screen and world conversions for rect transforms. A null camera means a screen-space overlay
// (world units are screen pixels).
class RectTransformUtility {
public:
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& outLocal);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector3& outWorld);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* camera = nullptr);
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& world);
};

}  // namespace platform

namespace platform {
class GameObject;
// The object's rect transform; a plain transform is turned into one (interface components call it).
RectTransform* RectTransformOf(GameObject* go);
}  // namespace platform
