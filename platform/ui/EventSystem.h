#pragma once
// Pointer events for the user interface. Each frame, after input is read, every pointer (the mouse
// buttons and each touch) is raycast against the running canvases; the topmost graphic that takes
// raycasts is the pointer's current object. Events go to the first object from there up through its
// parents that has a running component handling that event; every such component on that object
// receives it. A click is a press and a release on the same handler; dragging starts once the
// pointer moves past the drag threshold from where it was pressed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace platform {

class Camera;
class Canvas;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    float distance = 0.0f;
    Vector3 worldPosition;
    Vector2 screenPosition;
    int sortingOrder = 0;
    // Order within the canvas: higher draws over lower.
    int depth = 0;
    bool isValid() const { return gameObject.get() != nullptr; }
};

class PointerEventData : public std::enable_shared_from_this<PointerEventData> {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    // The mouse buttons are -1, -2, -3; touches use their finger id.
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position;
    // Movement since the last event of this pointer; for drag events, since the last drag event (or
    // the press), so the drags of one gesture add up to its whole movement.
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0.0f;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool used = false;

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;
    std::vector<Ref<GameObject>> hovered;

    GameObject* selectedObject() const { return pointerPress.get(); }
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    void Use() { used = true; }
    // A record to keep past this call: the live one the event system updates when it came from there,
    // else a copy.
    std::shared_ptr<PointerEventData> Keep();
};

// Handler kinds: a component takes an event by deriving from the kind.
class PointerDownHandler { public: virtual ~PointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class PointerUpHandler { public: virtual ~PointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class PointerClickHandler { public: virtual ~PointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class PointerEnterHandler { public: virtual ~PointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class PointerExitHandler { public: virtual ~PointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
// Told at the press when a drag handler is found, before any drag starts.
class InitializePotentialDragHandler { public: virtual ~InitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class BeginDragHandler { public: virtual ~BeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class DragHandler { public: virtual ~DragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class EndDragHandler { public: virtual ~EndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class DropHandler { public: virtual ~DropHandler() = default; virtual void OnDrop(PointerEventData& e) = 0; };
class ScrollHandler { public: virtual ~ScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };

// Sends one event by kind: `Execute` to one object, `ExecuteHierarchy` to the first handler from the
// object up. Both return the object that handled it (null when none did).
class ExecuteEvents {
public:
    template <class H>
    static bool CanHandle(const GameObject* go);
    template <class H>
    static GameObject* GetEventHandler(GameObject* go);
    template <class H, class Fn>
    static bool Execute(GameObject* go, Fn&& call);
    template <class H, class Fn>
    static GameObject* ExecuteHierarchy(GameObject* go, Fn&& call);

    static GameObject* PointerDown(GameObject* go, PointerEventData& e);
    static GameObject* PointerUp(GameObject* go, PointerEventData& e);
    static GameObject* PointerClick(GameObject* go, PointerEventData& e);
    static GameObject* BeginDrag(GameObject* go, PointerEventData& e);
    static GameObject* Drag(GameObject* go, PointerEventData& e);
    static GameObject* EndDrag(GameObject* go, PointerEventData& e);
    static GameObject* Scroll(GameObject* go, PointerEventData& e);
};

class EventSystem {
public:
    static EventSystem& current();

    // Topmost first: overlays over other canvases, then higher sort orders, then drawing order.
    void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out);
    void RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) { RaycastAll(e.position, out); }
    // Whether a pointer (-1 the mouse) is over an object that takes raycasts.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The object last pressed (text fields keep focus while it is theirs).
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go) { selected_ = go; }
    // The live record of a pointer, null when the system has none.
    std::shared_ptr<PointerEventData> PointerData(int pointerId) const;

    // Moves and presses past this distance (pixels) from the press start a drag.
    int pixelDragThreshold = 10;
    // Reads the mouse and touches from input; off leaves only injected pointers.
    bool readInput = true;
    bool mouseEnabled = true;
    bool touchesEnabled = true;
    // Within this time (unscaled seconds) a second click counts up clickCount.
    float multiClickTime = 0.3f;

    // One pointer's state this frame, for code that feeds pointers itself (and for tests).
    struct PointerInput {
        PointerInput() = default;
        PointerInput(int id_, Vector2 position_, bool pressed_ = false, bool released_ = false)
            : id(id_), position(position_), pressed(pressed_), released(released_) {}
        int id = -1;
        Vector2 position;
        bool pressed = false;   // went down this frame
        bool released = false;  // went up this frame
        Vector2 scroll;
        PointerEventData::InputButton button = PointerEventData::InputButton::Left;
    };
    void Process(const PointerInput& p);
    // Runs one round over the input (the frame calls it after reading input).
    void Update();
    void Reset();

private:
    EventSystem();
    struct Pointer;
    Pointer& Get(int id);
    void HandleEnterExit(PointerEventData& e, GameObject* target);
    void ProcessPress(PointerEventData& e, bool pressed, bool released);
    void ProcessDrag(PointerEventData& e);
    void Release(int id);

    std::vector<std::unique_ptr<Pointer>> pointers_;
    std::vector<RaycastResult> hits_;
    std::vector<Graphic*> candidates_;
    Ref<GameObject> selected_;
    friend class EventSystemAccess;
};

// ---- templates --------------------------------------------------------------------------------
namespace detail {
inline bool ShouldSend(Component* c) {
    return c->IsRunning();
}
}  // namespace detail

template <class H>
bool ExecuteEvents::CanHandle(const GameObject* go) {
    if (!go) return false;
    for (int i = 0; i < go->componentCount(); ++i) {
        Component* c = go->GetComponentAtIndex(i);
        if (dynamic_cast<H*>(c) && detail::ShouldSend(c)) return true;
    }
    return false;
}

template <class H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

template <class H, class Fn>
bool ExecuteEvents::Execute(GameObject* go, Fn&& call) {
    if (!go || !go->IsAlive()) return false;
    bool any = false;
    // Handlers may add or remove components: collect first.
    std::vector<H*> targets;
    for (int i = 0; i < go->componentCount(); ++i) {
        Component* c = go->GetComponentAtIndex(i);
        if (auto* h = dynamic_cast<H*>(c); h && detail::ShouldSend(c)) targets.push_back(h);
    }
    for (H* h : targets) {
        any = true;
        Engine::Guard("pointer event", [&] { call(*h); });
    }
    return any;
}

template <class H, class Fn>
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* go, Fn&& call) {
    GameObject* target = GetEventHandler<H>(go);
    if (target && Execute<H>(target, call)) return target;
    return nullptr;
}

}  // namespace platform
