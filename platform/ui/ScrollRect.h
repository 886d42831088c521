#pragma once
// A scroll view: dragging or the wheel moves its content inside the viewport. Past the edges the
// content stretches back (elastic), stops (clamped) or roams (unrestricted); let go, it glides on
// with its velocity and slows down (inertia). A snapping scroll settles on one page at a time.
#include "platform/core/Delegate.h"
#include "platform/math/Bounds.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"

namespace platform {

class RectTransform;

class ScrollRect : public Behaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o)
        : Behaviour(o), content(o.content), viewport(o.viewport), horizontal(o.horizontal), vertical(o.vertical),
          movementType(o.movementType), elasticity(o.elasticity), inertia(o.inertia), decelerationRate(o.decelerationRate),
          scrollSensitivity(o.scrollSensitivity) {}
    ~ScrollRect() override;

    Ref<RectTransform> content;
    // Null: this object's own rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds to spring back from past an edge.
    float elasticity = 0.1f;
    bool inertia = true;
    // The share of velocity left after one second.
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    // Content positions (0 to 1 across the scrollable range) as they change.
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void set_velocity(const Vector2& v) { velocity_ = v; }
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity_ = Vector2::zero(); }

    // 0 shows the left (bottom) end of the content, 1 the right (top) end.
    Vector2 normalizedPosition() const;
    void set_normalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void set_horizontalNormalizedPosition(float v) { SetNormalized(0, v); }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void set_verticalNormalizedPosition(float v) { SetNormalized(1, v); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    // Springs, glides and reports changes; the frame calls it after Update with real time.
    void Tick(float unscaledDeltaTime);
    // Running scroll views.
    static const std::vector<ScrollRect*>& Running();

    RectTransform* viewRect() const;
    // The content's and the view's extent in the view's space.
    Bounds ContentBounds() const;
    Bounds ViewBounds() const;

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    Vector2 Offset(const Vector2& delta) const;
    void SetContentPosition(Vector2 p);
    void SetNormalized(int axis, float v);
    static float RubberDelta(float over, float viewSize);

    Vector2 velocity_;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 prevPosition_;
    bool dragging_ = false;
    bool hasPrev_ = false;
    Vector2 lastReported_{-1.0f, -1.0f};
};

// Settles a scroll view's content on one child ("page") after each drag: the nearest one, or the
// next one in the direction of a quick flick.
class ScrollSnap : public Behaviour, public BeginDragHandler, public EndDragHandler {
public:
    Ref<ScrollRect> scrollRect;  // null: the one on this object
    float snapDuration = 0.25f;
    // A release faster than this (view pixels per second) turns the page.
    float flickSpeed = 400.0f;
    Event<int> onPageChanged;

    int currentPage() const { return page_; }
    int pageCount() const;
    void GoToPage(int page, bool instant = false);
    void NextPage() { GoToPage(page_ + 1); }
    void PreviousPage() { GoToPage(page_ - 1); }
    // The page whose centre is nearest the view's centre now.
    int NearestPage() const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    ScrollRect* Scroll() const;
    RectTransform* PageRect(int page) const;
    Vector2 ContentPositionFor(int page) const;
    int page_ = 0;
    Tween move_;
};

}  // namespace platform
