/*
 * Checks how pointer input finds its target and which events the target receives. Some tests feed
 * samples straight to the event system, others raise mouse or touch input and run frames, and both
 * ways end in a handler that records the events in order. The raycast tests look at the hit list
 * itself, topmost first. A gesture is a series of samples with one pointer id, from press to
 * release, so the order of the calls is part of each test. The last test repeats the hit check on
 * a canvas placed in front of a camera.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Records every pointer event it gets, with the deltas of drags.
class Recorder : public Behaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public ScrollHandler {
public:
    std::vector<std::string> events;
    std::vector<Vector2> dragDeltas;
    std::vector<int> pointerIds;
    // Holds on to the event record after the callback has returned, so a test can later see
    // whether it still follows its pointer.
    std::shared_ptr<PointerEventData> kept;
    void Note(const char* what, PointerEventData& e) {
        events.push_back(what);
        pointerIds.push_back(e.pointerId);
    }
    void OnPointerDown(PointerEventData& e) override {
        Note("down", e);
        kept = e.Keep();
    }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override {
        Note("drag", e);
        // The delta is copied at the time of the event, because the record goes on changing as the
        // pointer moves.
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }
    void OnScroll(PointerEventData& e) override { Note("scroll", e); }
    int Count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
};

class PointerEventsTest : public ui_test::UiTest {
protected:
    // The two flags of a sample are press and release. A tap is one sample of each at the same
    // place, with no move between.
    void Tap(EventSystem& es, int id, Vector2 p) {
        es.Process({id, p, true, false});
        es.Process({id, p, false, true});
    }
};

// Keeps the order of the hits, so comparing the names also checks which object is on top.
std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject->name());
    return out;
}

TEST_F(PointerEventsTest, RaycastListsTopmostFirstAcrossSiblingsChildrenAndCanvases) {
    Canvas* back = MakeCanvas("back");
    Canvas* front = MakeCanvas("front");
    front->sortingOrder = 5;
    auto* panel = MakeGraphic("panel", back->transform(), {0, 0}, {300, 300});
    auto* icon = MakeGraphic("icon", panel->transform(), {0, 0}, {50, 50});
    MakeGraphic("later sibling", back->transform(), {0, 0}, {100, 100});
    MakeGraphic("other canvas", front->transform(), {0, 0}, {20, 20});
    MakeGraphic("elsewhere", back->transform(), {300, 200}, {20, 20});
    std::vector<RaycastResult> hits;
    EventSystem::current().RaycastAll(At({0, 0}), hits);
    // The higher sorting order puts the front canvas first. Within the back canvas a later sibling
    // covers the whole subtree of an earlier one, and a child covers its parent. The graphic at
    // 300, 200 is too far away to be hit.
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"other canvas", "later sibling", "icon", "panel"}));
    // Moving the sort order moves the whole canvas.
    front->sortingOrder = -1;
    EventSystem::current().RaycastAll(At({0, 0}), hits);
    EXPECT_EQ(Names(hits).back(), "other canvas");
    icon->transform()->SetAsFirstSibling();
    // 40 px from the centre is beyond the icon, which reaches 25, but still on the later sibling,
    // which reaches 50. The vector is reused, so the call has to replace the hits of the previous
    // one.
    EventSystem::current().RaycastAll(At({40, 0}), hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"later sibling", "panel"}));
}

TEST_F(PointerEventsTest, RaycastHonoursTargetsGroupsAndRunningState) {
    Canvas* canvas = MakeCanvas();
    auto* under = MakeGraphic("under", canvas->transform(), {0, 0}, {200, 200});
    auto* over = MakeGraphic("over", canvas->transform(), {0, 0}, {200, 200});
    auto* group = over->gameObject()->AddComponent<CanvasGroup>();
    std::vector<RaycastResult> hits;
    // Casts anew on each call, so a changed setting has to count at once, with no frame run in
    // between. An empty string stands for no hit.
    auto top = [&] {
        EventSystem::current().RaycastAll(At({0, 0}), hits);
        return hits.empty() ? std::string() : hits.front().gameObject->name();
    };
    group->set_alpha(0.0f);  // invisible yet still in the way
    EXPECT_EQ(top(), "over");
    group->blocksRaycasts = false;
    EXPECT_EQ(top(), "under");
    group->blocksRaycasts = true;
    over->raycastTarget = false;
    EXPECT_EQ(top(), "under");
    over->raycastTarget = true;
    over->gameObject()->SetActive(false);
    EXPECT_EQ(top(), "under");
    // With over inactive and under disabled nothing is left to hit. under stays disabled to the
    // end of the test, so from here an empty name means that neither over nor its child was hit.
    under->set_enabled(false);
    EXPECT_EQ(top(), "");
    // A group that ignores its parents lets a child block again.
    over->gameObject()->SetActive(true);
    group->blocksRaycasts = false;
    auto* child = MakeGraphic("child", over->transform(), {0, 0}, {10, 10});
    // The child has no group of its own yet, so the parent's group, which lets rays through,
    // decides for it too.
    EXPECT_EQ(top(), "");
    child->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_EQ(top(), "child");
}

TEST_F(PointerEventsTest, AClickIsAPressAndAReleaseOnTheSameObject) {
    Canvas* canvas = MakeCanvas();
    auto* a = MakeGraphic("a", canvas->transform(), {-100, 0}, {100, 100})->gameObject()->AddComponent<Recorder>();
    auto* b = MakeGraphic("b", canvas->transform(), {100, 0}, {100, 100})->gameObject()->AddComponent<Recorder>();
    EventSystem& es = EventSystem::current();
    Tap(es, 3, At({-100, 0}));
    // The exit comes from the release, as the touch ends there and the pointer never moved off the
    // object.
    EXPECT_EQ(a->events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
    a->events.clear();
    // Pressed on a, released on b: a hears the release but nobody clicks.
    es.Process({3, At({-100, 0}), true, false});
    es.Process({3, At({100, 0}), false, true});
    EXPECT_EQ(a->Count("click") + b->Count("click"), 0);
    // The release goes to the object that took the press, wherever the pointer is by then.
    EXPECT_EQ(a->Count("up"), 1);
    EXPECT_EQ(b->Count("down"), 0);
}

TEST_F(PointerEventsTest, EventsGoToTheFirstHandlerUpTheHierarchy) {
    Canvas* canvas = MakeCanvas();
    auto* buttonImage = MakeGraphic("button", canvas->transform(), {0, 0}, {100, 40});
    auto* button = buttonImage->gameObject()->AddComponent<Button>();
    // The label lies on top and is what the ray hits, but it has no Button, so the click has to
    // climb to its parent.
    auto* label = MakeGraphic<Image>("label", buttonImage->transform(), {0, 0}, {80, 20});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Tap(EventSystem::current(), 0, At({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(label->gameObject()->GetComponent<Button>(), nullptr);
    // Not interactable: the button still takes the press, so nothing under it reacts, but it does not click.
    button->set_interactable(false);
    Tap(EventSystem::current(), 0, At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, DragDeltasAddUpToTheWholeMotion) {
    Canvas* canvas = MakeCanvas();
    auto* r = MakeGraphic("pad", canvas->transform(), {0, 0}, {400, 400})->gameObject()->AddComponent<Recorder>();
    EventSystem& es = EventSystem::current();
    Vector2 start = At({-50, -50});
    // After two steps the pointer is only 7, 3 from the start, still under the drag threshold. The
    // third step takes it to 27, -4 and starts the drag, and the zero step is no motion, so steps
    // three, five and six are the ones that drag.
    const Vector2 path[] = {{3, 2}, {4, 1}, {20, -7}, {0, 0}, {-6, 30}, {15, 15}};
    es.Process({7, start, true, false});
    Vector2 p = start;
    for (Vector2 step : path) {
        p += step;
        es.Process({7, p, false, false});
    }
    es.Process({7, p, false, true});
    Vector2 sum;
    for (Vector2 d : r->dragDeltas) sum += d;
    // The whole motion is 36, 41. This holds only if the first drag also carries the 7, 3 held
    // back under the threshold, so a widget that adds up deltas does not lag behind the finger.
    EXPECT_EQ(sum, p - start);
    EXPECT_EQ(r->Count("begin"), 1);
    EXPECT_EQ(r->Count("end"), 1);
    // The small first moves stay under the threshold, so there are fewer drags than moves.
    EXPECT_EQ(r->dragDeltas.size(), 3u);
    // Pressed and dragged on one object: the release there still clicks it.
    EXPECT_EQ(r->Count("click"), 1);
}

TEST_F(PointerEventsTest, TwoPointersAtOnceReachTwoWidgets) {
    Canvas* canvas = MakeCanvas();
    auto* stick = MakeGraphic("stick", canvas->transform(), {-250, -150}, {200, 200})->gameObject()->AddComponent<Recorder>();
    auto* look = MakeGraphic("look", canvas->transform(), {200, 0}, {300, 500})->gameObject()->AddComponent<Recorder>();
    // Both fingers go down through input, the stick is held still while the look area drags.
    InputEvents::TouchDown(1, At({-250, -150}));
    InputEvents::TouchDown(2, At({200, 0}));
    Frame();
    for (int i = 1; i <= 5; ++i) {
        // Five drags in five frames need the first step of 10 to pass the drag threshold already.
        // The look area spans x 50 to 350, so the finger stays on it throughout.
        InputEvents::TouchMove(2, At({200.0f + 10.0f * i, 0}));
        Frame();
    }
    EXPECT_EQ(stick->Count("down"), 1);
    EXPECT_EQ(look->Count("down"), 1);
    EXPECT_EQ(look->Count("drag"), 5);
    EXPECT_EQ(stick->Count("drag"), 0);
    // Stops the test on failure, because the lines below dereference both records.
    ASSERT_TRUE(stick->kept && look->kept);
    EXPECT_EQ(stick->kept->pointerId, 1);
    EXPECT_EQ(look->kept->pointerId, 2);
    // The kept records are the live ones: the look finger's position follows it.
    EXPECT_EQ(look->kept->position, At({250, 0}));
    EXPECT_EQ(stick->kept->position, At({-250, -150}));
    InputEvents::TouchUp(2, At({250, 0}));
    Frame();
    EXPECT_EQ(look->Count("up"), 1);
    // Lifting one finger must not end the press of the other, which is still down.
    EXPECT_EQ(stick->Count("up"), 0);
    InputEvents::TouchUp(1, At({-250, -150}));
    Frame();
    EXPECT_EQ(stick->Count("click"), 1);
}

TEST_F(PointerEventsTest, TheMouseIsOnePointerAndNotAlsoATouch) {
    Canvas* canvas = MakeCanvas();
    auto* r = MakeGraphic("button", canvas->transform(), {0, 0}, {100, 100})->gameObject()->AddComponent<Recorder>();
    // Starts away from the button, so the next move is a real entry.
    InputEvents::MouseMove(At({300, 250}));
    Frame();
    InputEvents::MouseMove(At({0, 0}));
    Frame();
    EXPECT_EQ(r->events, (std::vector<std::string>{"enter"}));
    InputEvents::MouseButtonDown(0);
    Frame();
    InputEvents::MouseButtonUp(0);
    Frame();
    InputEvents::Scroll({0, 1});
    Frame();
    InputEvents::MouseMove(At({300, 250}));
    Frame();
    EXPECT_EQ(r->events, (std::vector<std::string>{"enter", "down", "up", "click", "scroll", "exit"}));
    // The mouse has the id -1. Any other id here would mean that the same mouse was also handled
    // as a touch.
    for (int id : r->pointerIds) EXPECT_EQ(id, -1);
    // The mouse now rests at 300, 250, well outside the button, which reaches 50 from the centre.
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject(-1));
}

TEST_F(PointerEventsTest, EnterAndExitReachEveryObjectBetweenTheOldAndNewTarget) {
    Canvas* canvas = MakeCanvas();
    auto* panelImg = MakeGraphic("panel", canvas->transform(), {0, 0}, {400, 400});
    auto* panel = panelImg->gameObject()->AddComponent<Recorder>();
    auto* a = MakeGraphic("a", panelImg->transform(), {-100, 0}, {50, 50})->gameObject()->AddComponent<Recorder>();
    auto* b = MakeGraphic("b", panelImg->transform(), {100, 0}, {50, 50})->gameObject()->AddComponent<Recorder>();
    EventSystem& es = EventSystem::current();
    // Samples without flags are plain moves, so entering and leaving need no press.
    es.Process({-1, At({-100, 0})});
    es.Process({-1, At({100, 0})});
    es.Process({-1, At({300, 250})});
    // Going from a to b stays inside their common parent, so the panel is neither left nor entered
    // again. Only the last point, beyond its reach of 200, makes it exit.
    EXPECT_EQ(panel->events, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(a->events, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(b->events, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(PointerEventsTest, AHandlerDestroyedMidGestureIsSkipped) {
    Canvas* canvas = MakeCanvas();
    auto* img = MakeGraphic("pad", canvas->transform(), {0, 0}, {200, 200});
    img->gameObject()->AddComponent<Recorder>();
    EventSystem& es = EventSystem::current();
    es.Process({4, At({0, 0}), true, false});
    // 30 px is enough to begin the drag, so the object is destroyed while it is both pressed and
    // dragged.
    es.Process({4, At({30, 0})});
    Object::Destroy(img->gameObject());
    // Gives the destruction a frame to take effect before the gesture goes on.
    Frame();
    es.Process({4, At({60, 0})});
    es.Process({4, At({60, 0}), false, true});
    // The release drops the pointer's record even though its target is gone. The samples before it
    // also have to get through without calling the destroyed handler.
    EXPECT_EQ(es.PointerData(4), nullptr);
}

}  // namespace

namespace {

class CameraCanvasTest : public ui_test::UiTest {};

TEST_F(CameraCanvasTest, ACanvasInFrontOfACameraFillsItsViewAndTakesPointers) {
    auto* camGo = GameObject::Create("cam");
    camGo->transform()->set_position({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    auto* canvasGo = GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 5;
    Canvas::ForceUpdateCanvases();
    // The canvas's corners land on the screen's corners.
    Vector3 c[4];
    canvas->rectTransform()->GetWorldCorners(c);
    // Corners 0 and 2 are opposite each other, so together they fix the position and size of the
    // canvas on the 800 by 600 screen.
    Vector3 bl = cam->WorldToScreenPoint(c[0]), tr = cam->WorldToScreenPoint(c[2]);
    EXPECT_NEAR(bl.x, 0, 0.5f);
    EXPECT_NEAR(bl.y, 0, 0.5f);
    EXPECT_NEAR(tr.x, 800, 0.5f);
    EXPECT_NEAR(tr.y, 600, 0.5f);
    // The camera stands at z -10 and the canvas plane is 5 ahead of it, hence z -5.
    EXPECT_NEAR(c[0].z, -5, 1e-3f);
    // A button in the top-left quarter is hit there and not elsewhere.
    auto* img = MakeGraphic("button", canvas->transform(), {-200, 150}, {200, 150});
    std::vector<RaycastResult> hits;
    // The screen centre 400, 300 plus the button's offset of -200, 150 gives 200, 450. The second
    // cast, at 600, 150, is the same point mirrored through the centre.
    EventSystem::current().RaycastAll(Vector2(200, 450), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject.get(), img->gameObject());
    EXPECT_NEAR(hits[0].worldPosition.z, -5.0f, 1e-3f);
    // The distance runs from the camera to the hit point, so away from the centre it is longer
    // than the plane distance of 5.
    EXPECT_NEAR(hits[0].distance, (hits[0].worldPosition - Vector3(0, 0, -10)).magnitude(), 1e-3f);
    EventSystem::current().RaycastAll(Vector2(600, 150), hits);
    EXPECT_TRUE(hits.empty());
}

}  // namespace
