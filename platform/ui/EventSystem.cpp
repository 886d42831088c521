/*
 * Turns mouse and touch input into events on scene objects. Update makes one PointerInput for each
 * mouse button in use and each touch, and Process carries it through a fixed order: find the
 * pointer's record, raycast, hover, press or release, drag, scroll. The steps share one
 * PointerEventData per pointer, which lasts between rounds and remembers what was entered, pressed
 * and dragged. Handlers run in the middle of these steps and may change that record, so the code
 * often reads its references again after sending an event.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cstdint>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

// Null when the hit canvas is gone or nothing was hit, and also when the canvas has no event
// camera.
Camera* PointerEventData::enterEventCamera() const {
    Canvas* c = pointerCurrentRaycast.canvas.get();
    return c ? c->eventCamera() : nullptr;
}

// Uses the raycast copied at the press, so a drag keeps the camera of the canvas it began on while
// the pointer crosses others.
Camera* PointerEventData::pressEventCamera() const {
    Canvas* c = pointerPressRaycast.canvas.get();
    return c ? c->eventCamera() : nullptr;
}

// The weak reference locks only when a shared_ptr owns this record; for one on the stack the copy
// is returned, and later changes to the original do not reach it.
std::shared_ptr<PointerEventData> PointerEventData::Keep() {
    if (auto self = weak_from_this().lock()) return self;
    return std::make_shared<PointerEventData>(*this);
}

GameObject* ExecuteEvents::PointerDown(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<PointerDownHandler>(go, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}
GameObject* ExecuteEvents::PointerUp(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<PointerUpHandler>(go, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
}
GameObject* ExecuteEvents::PointerClick(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<PointerClickHandler>(go, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}
GameObject* ExecuteEvents::BeginDrag(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<BeginDragHandler>(go, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
}
GameObject* ExecuteEvents::Drag(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<DragHandler>(go, [&](DragHandler& h) { h.OnDrag(e); });
}
GameObject* ExecuteEvents::EndDrag(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<EndDragHandler>(go, [&](EndDragHandler& h) { h.OnEndDrag(e); });
}
GameObject* ExecuteEvents::Scroll(GameObject* go, PointerEventData& e) {
    return ExecuteHierarchy<ScrollHandler>(go, [&](ScrollHandler& h) { h.OnScroll(e); });
}

struct EventSystem::Pointer {
    std::shared_ptr<PointerEventData> data = std::make_shared<PointerEventData>();
    // Position up to which movement was already sent as drag events; it starts at the press
    // position.
    Vector2 dragOrigin;
    // True until the first Process, when there is no earlier position to measure a delta from.
    bool fresh = true;
    bool seen = false;  // touched by input this round
};

// Built on the first call and never deleted, so it stays usable while the program shuts down.
EventSystem& EventSystem::current() {
    static EventSystem* s = [] {
        auto* es = new EventSystem();
        UiSystem::Ensure();
        return es;
    }();
    return *s;
}

EventSystem::EventSystem() = default;

// Finds the pointer's record or adds one. The reference survives growth of the vector, since each
// Pointer is its own allocation, but not a Release or Reset of that pointer.
EventSystem::Pointer& EventSystem::Get(int id) {
    for (auto& p : pointers_)
        if (p->data->pointerId == id) return *p;
    pointers_.push_back(std::make_unique<Pointer>());
    pointers_.back()->data->pointerId = id;
    return *pointers_.back();
}

// Searches without adding a record, which lets Update ask whether a button has one.
std::shared_ptr<PointerEventData> EventSystem::PointerData(int pointerId) const {
    for (auto& p : pointers_)
        if (p->data->pointerId == pointerId) return p->data;
    return nullptr;
}

// Process sets pointerEnter for left-button input only, so the ids Update uses for the right and
// middle buttons (-2, -3) answer false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto d = PointerData(pointerId);
    return d && d->pointerEnter.get() != nullptr;
}

namespace {
// Ancestors from the root down to `t`.
void Chain(const Transform* t, std::vector<const Transform*>& out) {
    out.clear();
    for (; t; t = t->parent()) out.push_back(t);
    std::reverse(out.begin(), out.end());
}

// Whether `a` draws after (over) `b` within one tree: descendants after ancestors, later siblings after earlier.
bool DrawsAfter(const Transform* a, const Transform* b) {
    // Kept between calls because sorting compares many pairs and would otherwise allocate two
    // chains each time.
    static thread_local std::vector<const Transform*> ca, cb;
    Chain(a, ca);
    Chain(b, cb);
    size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size()) return false;  // a is b or an ancestor of b
    if (i == cb.size()) return true;   // a is below b
    if (i == 0) return false;          // different trees: callers order by canvas first
    // The first differing ancestors are siblings, and they decide. For root/A/B against root/C the
    // chains part at index 1, so A's sibling index is compared with C's.
    return ca[i]->GetSiblingIndex() > cb[i]->GetSiblingIndex();
}

// Canvases of one sort order draw in the order they started; one not running counts as last.
std::uint64_t CanvasRank(const Canvas* c) {
    const std::uint64_t n = c->Internal_StartNumber();
    return n ? n : UINT64_MAX;
}
}  // namespace

// Filters the running graphics, sorts the hits topmost first, then describes each one. Process
// takes the first result as the pointer's current object.
void EventSystem::RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out) {
    out.clear();
    candidates_.clear();
    // Graphics mostly share a few canvases: keep the last one's camera.
    Canvas* lastCanvas = nullptr;
    Camera* cam = nullptr;
    bool unreachable = false;
    for (Graphic* g : Graphic::Running()) {
        if (!g->raycastTarget) continue;
        Canvas* c = g->canvas();
        if (!c) continue;
        if (c != lastCanvas) {
            lastCanvas = c;
            cam = c->eventCamera();
            // A world canvas without any camera cannot be pointed at.
            unreachable = !cam && c->rootCanvas()->renderMode == RenderMode::WorldSpace;
        }
        if (unreachable || !g->Raycast(screenPoint, cam)) continue;
        // Group effects are looked up only for graphics the point really hits.
        if (!CanvasGroup::EffectOn(g->transform()).blocksRaycasts) continue;
        candidates_.push_back(g);
    }
    // The sort needs a strict order: equal graphics must compare false both ways, which DrawsAfter
    // ensures by returning false for the same transform. Nested canvases with one root and equal
    // sort order fall through to their order in the tree.
    std::sort(candidates_.begin(), candidates_.end(), [](Graphic* a, Graphic* b) {
        Canvas* ca = a->canvas();
        Canvas* cb = b->canvas();
        int sa = ca->EffectiveSortOrder(), sb = cb->EffectiveSortOrder();
        if (sa != sb) return sa > sb;
        Canvas* ra = ca->rootCanvas();
        Canvas* rb = cb->rootCanvas();
        if (ra != rb) return CanvasRank(ra) > CanvasRank(rb);
        return DrawsAfter(a->transform(), b->transform());
    });
    // Counts down over the whole hit list, across canvases: three hits get depths 3, 2 and 1.
    int depth = static_cast<int>(candidates_.size());
    for (Graphic* g : candidates_) {
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.graphic = g;
        Canvas* c = g->canvas();
        r.canvas = c;
        r.sortingOrder = c->EffectiveSortOrder();
        r.depth = depth--;
        r.screenPosition = screenPoint;
        Camera* cam = c->eventCamera();
        Vector3 world;
        // When the point has no place on the rectangle's plane, the hit is still reported with
        // default position and distance. Without a camera the distance stays 0.
        if (RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), screenPoint, cam, world)) {
            r.worldPosition = world;
            if (cam) r.distance = (world - cam->transform()->position()).magnitude();
        }
        out.push_back(std::move(r));
    }
}

namespace {
// Nearest object that is or contains both a and b; it may be a or b itself. Null for separate
// trees.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t = a->transform(); t; t = t->parent())
        for (Transform* u = b->transform(); u; u = u->parent())
            if (t == u) return t->gameObject();
    return nullptr;
}
}  // namespace

// Sends exits and enters only for the part of the hierarchy that changed. Moving from A to B, both
// under P, exits A and enters B while P hears nothing, because the pointer never left it.
void EventSystem::HandleEnterExit(PointerEventData& e, GameObject* target) {
    GameObject* entered = e.pointerEnter.get();
    // No entered object means a first hover or one destroyed since. In the second case its
    // surviving parents get their exit here, and the target's whole chain is then entered afresh
    // because there is no common object.
    if (!target || !entered) {
        // Leave everything hovered (objects destroyed meanwhile are skipped).
        for (auto& h : e.hovered)
            if (GameObject* go = h.get())
                ExecuteEvents::Execute<PointerExitHandler>(go, [&](PointerExitHandler& x) { x.OnPointerExit(e); });
        e.hovered.clear();
        if (!target) {
            e.pointerEnter = nullptr;
            return;
        }
    }
    if (entered == target && entered) return;
    GameObject* common = CommonRoot(e.pointerEnter.get(), target);
    if (GameObject* old = e.pointerEnter.get()) {
        for (Transform* t = old->transform(); t && t->gameObject() != common; t = t->parent()) {
            GameObject* go = t->gameObject();
            ExecuteEvents::Execute<PointerExitHandler>(go, [&](PointerExitHandler& x) { x.OnPointerExit(e); });
            // Also drops references to objects destroyed in the meantime.
            e.hovered.erase(std::remove_if(e.hovered.begin(), e.hovered.end(),
                                           [go](const Ref<GameObject>& r) { return r.get() == go || !r.get(); }),
                            e.hovered.end());
        }
    }
    // Set between the two walks: exit handlers still see the old object, enter handlers the new
    // one.
    e.pointerEnter = target;
    for (Transform* t = target->transform(); t && t->gameObject() != common; t = t->parent()) {
        GameObject* go = t->gameObject();
        ExecuteEvents::Execute<PointerEnterHandler>(go, [&](PointerEnterHandler& x) { x.OnPointerEnter(e); });
        e.hovered.emplace_back(go);
    }
}

// Press and release can both be set in one round; the press runs first, so a quick tap still gives
// a full click.
void EventSystem::ProcessPress(PointerEventData& e, bool pressed, bool released) {
    GameObject* current = e.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        e.eligibleForClick = true;
        e.delta = Vector2::zero();
        e.dragging = false;
        // Reset before any press handler runs, so a handler such as OnInitializePotentialDrag can
        // turn it off for this press.
        e.useDragThreshold = true;
        e.pressPosition = e.position;
        e.pointerPressRaycast = e.pointerCurrentRaycast;
        GameObject* newPressed = ExecuteEvents::PointerDown(current, e);
        // Lets an object that handles only clicks count as pressed; otherwise its click could
        // never match at the release.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<PointerClickHandler>(current);
        float now = Time::unscaledTime();
        // Compares press times, so it must run before clickTime is overwritten. With a limit of
        // 0.3, presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2 and 1, the last gap
        // being 0.4.
        if (newPressed && newPressed == e.lastPress.get() && now - e.clickTime < multiClickTime)
            ++e.clickCount;
        else
            e.clickCount = 1;
        e.clickTime = now;
        e.pointerPress = newPressed;
        e.rawPointerPress = current;
        // Pressing something else (or nothing) moves the selection; a click may select again.
        GameObject* selected = selected_.get();
        if (selected && selected != newPressed) selected_ = nullptr;
        // Chosen once at the press and kept for the gesture, so a drag stays with its handler when
        // the pointer leaves it. It may be a parent of the pressed object.
        e.pointerDrag = ExecuteEvents::GetEventHandler<DragHandler>(current);
        if (GameObject* d = e.pointerDrag.get())
            ExecuteEvents::Execute<InitializePotentialDragHandler>(
                d, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }
    if (released) {
        GameObject* press = e.pointerPress.get();
        if (press) ExecuteEvents::Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<PointerClickHandler>(current);
        // The click handler is looked up again under the release point: releasing elsewhere gives
        // no click. Only when no click is sent can a running drag end in a drop.
        if (press && press == clickHandler && e.eligibleForClick)
            ExecuteEvents::Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
        else if (e.pointerDrag.get() && e.dragging)
            ExecuteEvents::ExecuteHierarchy<DropHandler>(current, [&](DropHandler& h) { h.OnDrop(e); });
        e.eligibleForClick = false;
        // A press that a drag took over is null by now, so the next press starts counting at 1.
        e.lastPress = e.pointerPress;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
        // Read again because the up, click or drop handlers may have changed it. The dragging flag
        // stays true until OnEndDrag has run.
        if (GameObject* d = e.pointerDrag.get(); d && e.dragging)
            ExecuteEvents::Execute<EndDragHandler>(d, [&](EndDragHandler& h) { h.OnEndDrag(e); });
        e.dragging = false;
        e.pointerDrag = nullptr;
    }
}

void EventSystem::ProcessDrag(PointerEventData& e) {
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    Pointer& p = Get(e.pointerId);
    if (!e.dragging) {
        float t = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64
        // = 100 and just starts the drag.
        if (!e.useDragThreshold || (e.position - e.pressPosition).sqrMagnitude() >= t * t) {
            ExecuteEvents::Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
            e.dragging = true;
            // Starting from the press makes the first drag event include the distance spent
            // reaching the threshold.
            p.dragOrigin = e.pressPosition;
        }
    }
    if (!e.dragging) return;
    Vector2 moved = e.position - p.dragOrigin;
    if (moved.x == 0.0f && moved.y == 0.0f) return;
    // A drag taken by another object, such as a list around a pressed button, ends the press: the
    // button gets its pointer-up and can no longer be clicked. When the pressed object is itself
    // the drag handler, the press stays.
    if (e.pointerPress.get() != drag) {
        if (GameObject* press = e.pointerPress.get())
            ExecuteEvents::Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Replaces the per-round delta set by Process. Pressed at (0, 0) and moved to (6, 8), then (9,
    // 8), the drags carry (6, 8) and (3, 0).
    e.delta = moved;
    p.dragOrigin = e.position;
    if (GameObject* d = e.pointerDrag.get())
        ExecuteEvents::Execute<DragHandler>(d, [&](DragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Process(const PointerInput& in) {
    Pointer& p = Get(in.id);
    p.seen = true;
    // Keep the record alive even if a handler resets the system meanwhile.
    std::shared_ptr<PointerEventData> keep = p.data;
    PointerEventData& e = *keep;
    e.button = in.button;
    // Must come before position is overwritten. A press starts from zero, so a jump to the pressed
    // point does not count as movement.
    e.delta = (p.fresh || in.pressed) ? Vector2::zero() : in.position - e.position;
    e.position = in.position;
    e.scrollDelta = in.scroll;
    e.used = false;
    p.fresh = false;
    RaycastAll(in.position, hits_);
    e.pointerCurrentRaycast = hits_.empty() ? RaycastResult() : hits_.front();
    GameObject* current = e.pointerCurrentRaycast.gameObject.get();
    // Only the left button (and touches) hover; the others share the mouse's place.
    bool hovers = in.button == PointerEventData::InputButton::Left;
    if (hovers) HandleEnterExit(e, current);
    ProcessPress(e, in.pressed, in.released);
    // A release has already ended the drag in ProcessPress.
    if (!in.released) ProcessDrag(e);
    if (in.scroll.x != 0.0f || in.scroll.y != 0.0f) ExecuteEvents::Scroll(current, e);
    // Mouse ids are negative and keep their records, which carries lastPress, clickTime and
    // clickCount from one click to the next.
    if (in.released && in.id >= 0) {
        // A lifted finger leaves everything and is forgotten.
        HandleEnterExit(e, nullptr);
        Release(in.id);
    }
}

// Forgets the record here; code holding its shared_ptr can still read it.
void EventSystem::Release(int id) {
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [id](const std::unique_ptr<Pointer>& p) { return p->data->pointerId == id; }),
                    pointers_.end());
}

void EventSystem::Update() {
    if (!readInput) return;
    if (mouseEnabled) {
        Vector3 m = Input::mousePosition();
        Vector2 pos(m.x, m.y);
        for (int b = 0; b < 3; ++b) {
            bool down = Input::GetMouseButtonDown(b), up = Input::GetMouseButtonUp(b), held = Input::GetMouseButton(b);
            // Buttons 0, 1 and 2 become ids -1, -2 and -3, clear of the finger ids.
            int id = -1 - b;
            // The right and middle buttons only matter while they are used.
            if (b > 0 && !down && !up && !held && !PointerData(id)) continue;
            PointerInput in;
            in.id = id;
            in.position = pos;
            in.pressed = down;
            in.released = up;
            in.button = static_cast<PointerEventData::InputButton>(b);
            // The wheel goes with the left button alone, so one scroll is not sent three times.
            if (b == 0) in.scroll = Input::mouseScrollDelta();
            Process(in);
            // Without a record the test above skips this button until it is used again.
            if (b > 0 && up && !held) Release(id);
        }
    }
    if (touchesEnabled) {
        const auto& touches = Input::touches();
        for (size_t i = 0; i < touches.size(); ++i) {
            // Keeps a press of the mouse from being processed a second time as a touch; it applies
            // even with mouseEnabled off.
            if (Input::Internal_IsMouseTouch(static_cast<int>(i))) continue;
            const Touch& t = touches[i];
            PointerInput in;
            in.id = t.fingerId;
            in.position = t.position;
            in.pressed = t.phase == TouchPhase::Began;
            // A canceled touch takes the release path too, so a pressed object still gets its
            // pointer-up and the record is dropped.
            in.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            Process(in);
        }
    }
}

// Drops all pointer state without sending exit, up or end-drag events. The public settings keep
// their values.
void EventSystem::Reset() {
    pointers_.clear();
    selected_ = nullptr;
    hits_.clear();
    candidates_.clear();
}

}  // namespace platform
