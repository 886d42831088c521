/*
 * Draws markers on the screen for targets in the world: one static mark that can be retargeted,
 * and a list of dynamic marks made from a prefab. On each update the manager measures the distance
 * to a target, hides the mark when it is too near or a dialog is open, and otherwise projects the
 * target into the viewport, pins it to a rectangle's edge if it falls outside, and moves the view
 * there. Containers tie a view to its target and style; FastMath does the edge geometry. Awake
 * must run first, because it creates the static mark's container. A small search driver at the end
 * forwards timed updates to its process.
 */
#include "frontend/UIMarkManager.h"

#include <cmath>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/ui/UiAssets.h"

using platform::Rect;
using platform::Vector3;

platform::TypeInfo& DescribeType(platform::TypeTag<MarkDetails>) {
    // The texts name the fields in the type's description; a field added to MarkDetails has to be
    // listed here to be part of it.
    return platform::TypeBuilder<MarkDetails>("MarkDetails")
        .Field("markType", &MarkDetails::markType)
        .Field("icon", &MarkDetails::icon)
        .Field("color", &MarkDetails::color)
        .Field("scale", &MarkDetails::scale)
        .Field("offset", &MarkDetails::offset)
        .Field("hideDistance", &MarkDetails::hideDistance)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<MarkListBase>) {
    return platform::TypeBuilder<MarkListBase>("MarkListBase").Field("m_Details", &MarkListBase::m_Details).Info();
}

int MarkListBase::GetIndexByType(const std::string& type) const {
    // The match is exact and case-sensitive, and the first entry wins when a type occurs twice.
    for (size_t i = 0; i < m_Details.size(); ++i)
        if (m_Details[i].markType == type) return static_cast<int>(i);
    return -1;
}

const MarkDetails& MarkListBase::GetMarkByType(const std::string& type) const {
    const int i = GetIndexByType(type);
    // Unlike GetIndexByType, which answers -1, this treats an unknown type as an error. The
    // returned reference points into m_Details and is valid only while that list is not changed.
    if (i < 0) throw platform::Exception("Mark type \"" + type + "\" not found");
    return m_Details[static_cast<size_t>(i)];
}

// ---- Views ----

platform::RectTransform* UIMarkViewBase::Rect() {
    // Looked up on first use and kept for later calls.
    if (!m_Rect) m_Rect = GetComponent<platform::RectTransform>();
    return m_Rect.get();
}

void UIMarkViewBase::Hide(bool hide) {
    if (m_CanvasGroup) m_CanvasGroup->set_alpha(hide ? 0.0f : 1.0f);
}

// The exact comparison works because Hide writes exactly 0 or 1. A view without a canvas group
// cannot be hidden and reports false.
bool UIMarkViewBase::Hidden() const { return m_CanvasGroup && m_CanvasGroup->alpha() == 0.0f; }

platform::Color UIMarkViewBase::IconColor() const { return m_Image ? m_Image->color() : platform::Color::white(); }

void UIMarkViewBase::set_IconColor(const platform::Color& c) {
    if (m_Image) m_Image->set_color(c);
}

void UIMarkViewBase::SetIconSprite(const std::shared_ptr<platform::Sprite>& sprite) {
    if (m_Image) m_Image->set_sprite(sprite);
}

void UIMarkView::Update() {
    // The pulse loops over the curve's length.
    const int n = m_Curve.length();
    // The last key's time counts as the curve's length. With a length of 2 s, an unscaled time of
    // 5.5 s samples the curve at 1.5 s. An empty curve or one ending at 0 skips the modulo, which
    // would divide by zero. Unscaled time keeps the pulse going while the game is paused.
    const float length = n > 0 ? m_Curve[n - 1].time : 0.0f;
    const float t = length > 0.0f ? std::fmod(platform::Time::unscaledTime(), length) : platform::Time::unscaledTime();
    const float k = std::clamp(m_Curve.Evaluate(t), 0.0f, 1.0f);
    set_IconColor(platform::Color::Lerp(m_ColorA, m_ColorB, k));
}

void UIMarkView::UpdateDistanceLabel(float dist) {
    // Metres are cut, not rounded: 12.9 shows "12 M". The text is rebuilt only when the whole
    // number changes.
    const int n = static_cast<int>(dist);
    if (n == lastDistance) return;
    lastDistance = n;
    if (m_DistanceLabel) m_DistanceLabel->set_text(std::to_string(n) + " M");
}

// ---- Containers ----

MarkContainer::MarkContainer(UIMarkViewBase* view, platform::Transform* t, const MarkDetails& details) : mark(view), target(t) {
    SetupMark(details);
}

void MarkContainer::SetupMark(const MarkDetails& details) {
    UIMarkViewBase* view = mark.get();
    if (!view) return;
    view->SetIconSprite(details.icon);
    view->set_IconColor(details.color);
    view->transform()->set_localScale(details.scale);
    MinDistanceView = details.hideDistance;
    offset = Vector3(details.offset.x, details.offset.y, 0.0f);
}

// Destroys the view's whole object, not just the component. Both references are cleared because
// callers may still hold this shared container.
void MarkContainer::FreeResources() {
    target = nullptr;
    if (UIMarkViewBase* view = mark.get()) platform::Object::Destroy(view->gameObject());
    mark = nullptr;
}

// ---- Geometry ----

bool FastMath::PointInRect(const Vector3& p, const Rect& rect) {
    return p.x >= rect.xMin() && p.x <= rect.xMax() && p.y >= rect.yMin() && p.y <= rect.yMax();
}

Vector3 FastMath::SetVectorLength(const Vector3& v, float size) {
    const float m = v.magnitude();
    // A vector this short has no usable direction, and dividing by its length could blow up.
    // Otherwise (3, 4, 0) with size 20 is scaled by 4 to (12, 16, 0).
    if (m <= 0.00001f) return Vector3::zero();
    return v * (size / m);
}

bool FastMath::Intersects(const Vector3& a1, const Vector3& a2, const Vector3& b1, const Vector3& b2, Vector3& intersection) {
    intersection = Vector3::zero();
    const Vector3 a = a2 - a1, b = b2 - b1;
    // The 2D cross product of both directions; 0 means parallel segments, and these count as not
    // crossing even when they overlap.
    const float c = a.x * b.y - a.y * b.x;
    if (c == 0.0f) return false;
    const Vector3 d = b1 - a1;
    // t and u are the positions of the crossing along the first and second segment, and both must
    // lie in 0 to 1. For (0,0)-(2,0) against (1,-1)-(1,1), c is 4 and t and u are both 0.5, giving
    // the point (1, 0).
    const float t = (d.x * b.y - d.y * b.x) / c;
    if (t < 0.0f || t > 1.0f) return false;
    const float u = (a.y * d.x - a.x * d.y) / c;
    if (u < 0.0f || u > 1.0f) return false;
    intersection = Vector3(a1.x + a.x * t, a1.y + a.y * t, a1.z + (a2.z - a1.z) * t);
    return true;
}

Vector3 FastMath::LineIntersectionRect(const Vector3& start, const Vector3& end, const Rect& rect) {
    const float x0 = rect.xMin(), x1 = rect.xMax(), y0 = rect.yMin(), y1 = rect.yMax();
    // Tried in the order right, left, top, bottom. A segment starting inside the rectangle leaves
    // through one edge, or through a corner shared by two, so the first hit is enough. With no hit
    // the result is zero.
    const Vector3 edges[4][2] = {{{x1, y0, 0}, {x1, y1, 0}}, {{x0, y0, 0}, {x0, y1, 0}}, {{x0, y1, 0}, {x1, y1, 0}}, {{x0, y0, 0}, {x1, y0, 0}}};
    Vector3 hit;
    for (const auto& e : edges)
        if (Intersects(start, end, e[0], e[1], hit)) return hit;
    return Vector3::zero();
}

// ---- The manager ----

platform::Ref<UIMarkManager> UIMarkManager::instance;

// Copies the settings but not the static mark's container or the dynamic list, so a copy never
// shares live marks with its source. A new setting must be added here by hand.
UIMarkManager::UIMarkManager(const UIMarkManager& other)
    : platform::GameBehaviour(other), m_Camera(other.m_Camera), m_StaticMarkView(other.m_StaticMarkView), m_RectView(other.m_RectView),
      CenterViewPort(other.CenterViewPort), m_DialogWindow(other.m_DialogWindow), m_MarksData(other.m_MarksData),
      m_MarkParent(other.m_MarkParent), m_UIMarkSimplePrefab(other.m_UIMarkSimplePrefab) {}

void UIMarkManager::Awake() {
    instance = this;
    m_StaticMark = std::make_shared<MarkContainer>();
    m_StaticMark->mark = m_StaticMarkView;
    // The static mark's style is its view's own; it hides close up like every mark.
    if (!m_Camera) m_Camera = platform::Camera::main();
}

void UIMarkManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
    // Callers may still hold the containers AddDinamicMark gave them, so their targets are cleared
    // before the list lets go.
    for (auto& mark : m_DinamicMarks)
        if (mark) mark->target = nullptr;
    m_DinamicMarks.clear();
}

bool UIMarkManager::IsCanViewMark() const {
    platform::GameObject* dialog = m_DialogWindow.get();
    return !(dialog && dialog->activeSelf());
}

void UIMarkManager::ActivateStaticMark(bool value) {
    UIMarkViewBase* view = m_StaticMark->mark.get();
    if (view && view->gameObject()->activeSelf() != value) view->gameObject()->SetActive(value);
}

bool UIMarkManager::StaticMarkActive() const {
    UIMarkViewBase* view = m_StaticMark->mark.get();
    return view && view->gameObject()->activeSelf();
}

std::shared_ptr<MarkContainer> UIMarkManager::AddDinamicMark(platform::Transform* target, const std::string& typeMark) {
    // Type and prefab are checked before anything is instantiated, so a failed call leaves no
    // stray view behind and returns null.
    const int index = m_MarksData.GetIndexByType(typeMark);
    UIMarkViewBase* prefab = m_UIMarkSimplePrefab.get();
    if (index < 0 || !prefab) {
        platform::Debug::LogError("UIMarkManager: no mark of the type \"" + typeMark + "\"");
        return nullptr;
    }
    platform::GameObject* copy = platform::Instantiate(prefab->gameObject(), m_MarkParent.get(), false);
    auto mark = std::make_shared<MarkContainer>(copy->GetComponent<UIMarkViewBase>(), target, m_MarksData[index]);
    m_DinamicMarks.push_back(mark);
    return mark;
}

void UIMarkManager::RemoveDinamicMarks(const std::shared_ptr<MarkContainer>& mark) {
    if (!mark) return;
    for (auto& entry : m_DinamicMarks) {
        if (entry != mark) continue;
        entry->FreeResources();
        // The slot is emptied rather than erased, which keeps the list's iterators valid if a mark
        // is removed during Update's loop; Update erases the empty slots afterwards.
        entry = nullptr;
    }
}

void UIMarkManager::HideMark(MarkContainer& container, bool hide) {
    // Hiding changes only the view's alpha, so its object stays active and can be shown again
    // without reactivation.
    if (UIMarkViewBase* view = container.mark.get()) view->Hide(hide);
}

void UIMarkManager::UpdateMarkDistanceLabel(MarkContainer& container, float dist) {
    if (auto* view = dynamic_cast<UIMarkView*>(container.mark.get())) view->UpdateDistanceLabel(dist);
}

float UIMarkManager::GetDistance(const MarkContainer& container) const {
    platform::Transform* target = container.Target();
    if (!target) return 0.0f;
    Vector3 from;
    // Measured from the player when there is one, otherwise from a point in the middle of the
    // camera's view.
    if (PlayerInteractionsManager* player = PlayerInteractionsManager::Instance()) from = player->GetPlayerPosition();
    else if (platform::Camera* camera = m_Camera.get()) from = camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 0.5f));
    return (target->position() - from).magnitude();
}

Vector3 UIMarkManager::PinnedViewportPoint(const Vector3& world, const Vector3& markOffset) const {
    platform::Camera* camera = m_Camera.get();
    if (!camera) return Vector3::zero();
    Vector3 p = camera->WorldToViewportPoint(world + markOffset);
    // A point inside the rectangle and in front of the camera is kept as it is; others move to the
    // edge on the line from the centre. With a centre of (0.5, 0.5) and a rectangle from 0.1 to
    // 0.9, a point at (1.5, 0.5) lands on (0.9, 0.5).
    if (!(FastMath::PointInRect(p, m_RectView) && p.z >= 0.0f)) {
        Vector3 end = p;
        if (p.z < 0.0f) {
            // Behind the camera the projection is mirrored: the mark goes to the other side.
            const Vector3 q = camera->WorldToViewportPoint(world);
            const Vector3 away(CenterViewPort.x - q.x, CenterViewPort.y - q.y, CenterViewPort.z);
            // The length of 20 is far larger than a viewport about 1 wide, so the line reaches an
            // edge however close to the centre the target projects. In the same rectangle, a
            // target behind at (0.7, 0.5) gives an end of (-19.5, 0.5) and is pinned at (0.1,
            // 0.5).
            end = CenterViewPort + FastMath::SetVectorLength(away, 20.0f);
        }
        const Vector3 edge = FastMath::LineIntersectionRect(CenterViewPort, end, m_RectView);
        p.x = edge.x;
        p.y = edge.y;
    }
    p.z = 0.0f;
    return p;
}

void UIMarkManager::UpdateMarkPosition(MarkContainer& container) {
    platform::Transform* target = container.Target();
    UIMarkViewBase* view = container.mark.get();
    platform::Camera* camera = m_Camera.get();
    if (!target || !view || !camera) return;
    const Vector3 screen = camera->ViewportToScreenPoint(PinnedViewportPoint(target->position(), container.offset));
    view->transform()->set_position(Vector3(screen.x, screen.y, 0.0f));
}

void UIMarkManager::UpdateDinamicMark(MarkContainer& mark) {
    platform::Transform* target = mark.Target();
    const float d = GetDistance(mark);
    // A limit of 0 or less switches off hiding by distance. With a limit of 5, a target 4.9 away
    // hides its mark and one exactly 5 away shows it.
    const bool near = mark.MinDistanceView > 0.0f && d < mark.MinDistanceView;
    if (IsCanViewMark() && target && target->gameObject()->activeInHierarchy() && !near) {
        HideMark(mark, false);
        UpdateMarkPosition(mark);
    } else {
        HideMark(mark, true);
    }
}

void UIMarkManager::Update() {
    // Picks up the main camera again when the previous one is gone, for example after it was
    // destroyed.
    if (!m_Camera) m_Camera = platform::Camera::main();
    MarkContainer& fixed = *m_StaticMark;
    if (IsCanViewMark() && fixed.Target()) {
        const float d = GetDistance(fixed);
        if (fixed.MinDistanceView > 0.0f && d < fixed.MinDistanceView) {
            HideMark(fixed, true);
        } else {
            HideMark(fixed, false);
            UpdateMarkPosition(fixed);
            UpdateMarkDistanceLabel(fixed, d);
        }
    } else {
        // A target destroyed under the mark only hides it until it is retargeted.
        HideMark(fixed, true);
    }
    for (const auto& mark : m_DinamicMarks)
        if (mark) UpdateDinamicMark(*mark);
    // Done after the loop, since erasing inside it would break the iteration.
    std::erase(m_DinamicMarks, nullptr);
}

// ---- The search ----

SearchProcessing::SearchProcessing()
    : updateProcess([this] {
          // The process is looked up at each call, so it may be assigned or cleared after
          // construction.
          if (process) process->Processing();
      }, 0.3f) {}

void SearchProcessing::Init() {
    isInit = true;
    if (process) process->Initialize();
}

void SearchProcessing::FixedUpdate() {
    // Nothing is processed before Init or after OnDestroy.
    if (isInit) updateProcess.ProceedOnFixedUpdate();
}

void SearchProcessing::OnDestroy() {
    // Release is paired with Initialize: it is skipped when Init never ran, and clearing the flag
    // prevents a second release.
    if (isInit && process) process->Release();
    isInit = false;
}
