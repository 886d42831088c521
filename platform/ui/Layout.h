#pragma once
// Automatic layout. Each frame, before drawing (and on Canvas::ForceUpdateCanvases), every root
// canvas marked as changed is walked from the top: an object's fitters size it, then its layout group
// places and sizes its children, then its children are laid out in turn. Sizes that groups and fitters ask of a child
// come from its LayoutElement when set, else from a layout group on it, else from its graphic (the
// sprite's or the text's natural size).
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// Overrides what layouts read of one child; -1 leaves a value to the child's content.
class LayoutElement : public Behaviour, public UiSettings {
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;
    float flexibleWidth = -1.0f, flexibleHeight = -1.0f;
    // Changes with any of the values above.
    std::uint64_t LayoutKey() const;
    std::uint64_t SettingsKey() const override { return LayoutKey(); }

protected:
    void Internal_Enable() override { StartSettings(this); }
    void Internal_Disable() override { StopSettings(); }

private:
    UiPartMark partMark_;
};

class LayoutGroup : public Behaviour, public UiSettings {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The sizes this group asks for along an axis (0 horizontal, 1 vertical).
    virtual float MinSize(int axis) const = 0;
    virtual float PreferredSize(int axis) const = 0;
    virtual float FlexibleSize(int axis) const { return 0.0f; }
    // Places and sizes the children in this object's rectangle.
    virtual void SetLayout() = 0;
    // Changes with any of the group's settings (padding, alignment and those of each kind).
    virtual std::uint64_t LayoutKey() const;
    std::uint64_t SettingsKey() const override { return LayoutKey(); }

protected:
    void Internal_Enable() override { StartSettings(this); }
    void Internal_Disable() override { StopSettings(); }
    RectTransform* rect() const;
    // Where content of `required` size (padding excluded) starts along an axis, by the alignment.
    float StartOffset(int axis, float required) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    static void SetChildPositionAlongAxis(RectTransform* child, int axis, float pos);

private:
    UiPartMark partMark_;
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = true, childControlHeight = true;
    bool reverseArrangement = false;

    float MinSize(int axis) const override { return Totals(axis).min; }
    float PreferredSize(int axis) const override { return Totals(axis).preferred; }
    float FlexibleSize(int axis) const override { return Totals(axis).flexible; }
    void SetLayout() override;
    std::uint64_t LayoutKey() const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Sizes {
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    };
    Sizes Totals(int axis) const;
    Sizes ChildSizes(RectTransform* child, int axis) const;
    void SetAlongAxis(int axis);
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in cells of one size, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    float MinSize(int axis) const override;
    float PreferredSize(int axis) const override;
    void SetLayout() override;
    std::uint64_t LayoutKey() const override;

private:
    // Columns and rows the children take in the current rectangle.
    void Cells(int count, int& columns, int& rows) const;
};

// Sizes its own rectangle to its content's minimum or preferred size.
class ContentSizeFitter : public Behaviour, public UiSettings {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayout();
    std::uint64_t LayoutKey() const { return static_cast<std::uint64_t>(horizontalFit) * 3u + static_cast<std::uint64_t>(verticalFit); }
    std::uint64_t SettingsKey() const override { return LayoutKey(); }

protected:
    void Internal_Enable() override { StartSettings(this); }
    void Internal_Disable() override { StopSettings(); }

private:
    UiPartMark partMark_;
};

// Keeps its rectangle at a width-to-height ratio.
class AspectRatioFitter : public Behaviour, public UiSettings {
public:
    enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.0f;
    void SetLayout();
    std::uint64_t LayoutKey() const;
    std::uint64_t SettingsKey() const override { return LayoutKey(); }

protected:
    void Internal_Enable() override { StartSettings(this); }
    void Internal_Disable() override { StopSettings(); }

private:
    UiPartMark partMark_;
};

class LayoutUtility {
public:
    static float GetMinSize(RectTransform* rt, int axis);
    static float GetPreferredSize(RectTransform* rt, int axis);
    static float GetFlexibleSize(RectTransform* rt, int axis);
    static float GetMinWidth(RectTransform* rt) { return GetMinSize(rt, 0); }
    static float GetPreferredWidth(RectTransform* rt) { return GetPreferredSize(rt, 0); }
    static float GetPreferredHeight(RectTransform* rt) { return GetPreferredSize(rt, 1); }
};

class LayoutRebuilder {
public:
    // Root canvases where the last RebuildAll laid something out, and those left as they were
    // (unmarked, or nothing in them that a layout reads had changed).
    static int LaidOutLastTime();
    static int SkippedLastTime();
    // Lays out the tree under `root` now (fitters, then groups, from the top).
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    // Every running root canvas marked since its last layout: each subtree a layout group or fitter
    // heads is laid out again when what it reads changed; the rest is not visited.
    static void RebuildAll();
};

}  // namespace platform
