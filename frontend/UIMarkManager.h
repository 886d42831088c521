#pragma once
// Screen marks over world objects: the static mark over the marked mission's target, with its
// distance, and dynamic marks over what a task asks for (cars to steal, people to stop). Marks
// follow their targets inside a central viewing rectangle and are pinned to its border in the
// target's direction outside it or behind the camera; they hide while a dialog shows, when the
// target is near the player or when it is inactive. A target search keeps a fixed number of
// dynamic marks on the nearest suitable pooled objects.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "player/PlayerInteractionsManager.h"

// One style of mark.
struct MarkDetails {
    std::string markType;
    std::shared_ptr<platform::Sprite> icon;
    platform::Color color = platform::Color::white();
    platform::Vector3 scale{1.0f, 1.0f, 1.0f};
    // World-space offset of the marked point, in x and y.
    platform::Vector2 offset;
    // Nearer than this the mark hides; 0 or less never hides.
    float hideDistance = 0.0f;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<MarkDetails>);
};

// The styles, as the designer lists them.
class MarkListBase {
public:
    std::vector<MarkDetails> m_Details;
    const MarkDetails& operator[](int index) const { return m_Details.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(m_Details.size()); }
    // The first index whose type is exactly this one; -1 for none.
    int GetIndexByType(const std::string& type) const;
    // Raises an error naming the type when the list has none of it.
    const MarkDetails& GetMarkByType(const std::string& type) const;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<MarkListBase>);
};

class UIMarkViewBase : public platform::GameBehaviour {
public:
    platform::Ref<platform::RectTransform> m_Rect;
    platform::Ref<platform::Image> m_Image;
    platform::Ref<platform::CanvasGroup> m_CanvasGroup;

    platform::RectTransform* Rect();
    // Alpha 0 when hiding, 1 otherwise.
    void Hide(bool hide);
    bool Hidden() const;
    platform::Color IconColor() const;
    void set_IconColor(const platform::Color& c);
    void SetIconSprite(const std::shared_ptr<platform::Sprite>& sprite);
};

// A view with a distance label and a colour pulse that runs during pauses too.
class UIMarkView : public UIMarkViewBase {
public:
    platform::Ref<platform::Text> m_DistanceLabel;
    platform::Color m_ColorA = platform::Color::white();
    platform::Color m_ColorB = platform::Color::white();
    platform::AnimationCurve m_Curve;
    int lastDistance = -1;

    void Update() override;
    // "N M" of the whole metres; written only when the whole number changes.
    void UpdateDistanceLabel(float dist);
};

class MarkContainer {
public:
    platform::Ref<UIMarkViewBase> mark;
    platform::Ref<platform::Transform> target;
    float MinDistanceView = 3.0f;
    platform::Vector3 offset;

    MarkContainer() = default;
    MarkContainer(UIMarkViewBase* view, platform::Transform* target, const MarkDetails& details);
    platform::Transform* Target() const { return target.get(); }
    void set_Target(platform::Transform* t) { target = t; }
    void SetupMark(const MarkDetails& details);
    void FreeResources();
};

struct FastMath {
    static bool PointInRect(const platform::Vector3& p, const platform::Rect& rect);
    // Scaled to the length; a vector of length 0.00001 or less gives zero.
    static platform::Vector3 SetVectorLength(const platform::Vector3& v, float size);
    static bool Intersects(const platform::Vector3& a1, const platform::Vector3& a2, const platform::Vector3& b1, const platform::Vector3& b2,
                           platform::Vector3& intersection);
    // The first crossing of the segment with the right, left, top, then bottom edge; zero for none.
    static platform::Vector3 LineIntersectionRect(const platform::Vector3& start, const platform::Vector3& end, const platform::Rect& rect);
};

class UIMarkManager : public platform::GameBehaviour {
public:
    static UIMarkManager* Instance() { return instance.get(); }
    static bool InstanceExist() { return static_cast<bool>(instance); }

    platform::Ref<platform::Camera> m_Camera;
    std::shared_ptr<MarkContainer> m_StaticMark = std::make_shared<MarkContainer>();
    // The static mark's view (part of the HUD), kept in the scene data.
    platform::Ref<UIMarkViewBase> m_StaticMarkView;
    std::vector<std::shared_ptr<MarkContainer>> m_DinamicMarks;
    platform::Rect m_RectView{0.1f, 0.1f, 0.8f, 0.8f};
    platform::Vector3 CenterViewPort{0.5f, 0.5f, 0.0f};
    platform::Vector3 viewportPos;
    platform::Ref<platform::GameObject> m_DialogWindow;
    MarkListBase m_MarksData;
    platform::Ref<platform::Transform> m_MarkParent;
    platform::Ref<UIMarkViewBase> m_UIMarkSimplePrefab;

    UIMarkManager() = default;
    UIMarkManager(const UIMarkManager& other);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    bool IsCanViewMark() const;
    platform::Transform* TargetStaticMark() const { return m_StaticMark->Target(); }
    void set_TargetStaticMark(platform::Transform* t) { m_StaticMark->set_Target(t); }
    void ActivateStaticMark(bool value);
    bool StaticMarkActive() const;
    // A mark of that style over the target (which may be none); none for a style the list lacks.
    std::shared_ptr<MarkContainer> AddDinamicMark(platform::Transform* target, const std::string& typeMark);
    void RemoveDinamicMarks(const std::shared_ptr<MarkContainer>& mark);
    void HideMark(MarkContainer& container, bool hide);
    void UpdateMarkDistanceLabel(MarkContainer& container, float dist);
    float GetDistance(const MarkContainer& container) const;
    void UpdateMarkPosition(MarkContainer& container);
    // The viewport point the mark of this world point is drawn at (z 0), pinned to the rectangle.
    platform::Vector3 PinnedViewportPoint(const platform::Vector3& world, const platform::Vector3& offset) const;

private:
    void UpdateDinamicMark(MarkContainer& mark);
    static platform::Ref<UIMarkManager> instance;
};

// The search a task runs: Initialize, then Processing every 0.3 s, then Release.
class ISeachProcess {
public:
    virtual ~ISeachProcess() = default;
    virtual void Initialize() = 0;
    virtual void Processing() = 0;
    virtual void Release() = 0;
};

template <class T>
class DistanceComparer {
public:
    platform::Vector3 playerPosition;
    bool operator()(const T* a, const T* b) const {
        return (a->transform()->position() - playerPosition).sqrMagnitude() < (b->transform()->position() - playerPosition).sqrMagnitude();
    }
};

// Keeps countMarks dynamic marks on the nearest pooled T in use that meet the condition.
template <class T>
class SearchProcess : public ISeachProcess {
public:
    static constexpr int C_ARRAY_SIZE = 200;
    std::vector<T*> m_Founded;
    std::vector<std::shared_ptr<MarkContainer>> containersMarks;
    int countMarks = 10;
    std::string markType = "Kill";
    std::function<bool(T*)> Condition = [](T*) { return true; };
    DistanceComparer<T> comparer;

    void Initialize() override {
        comparer = DistanceComparer<T>();
        m_Founded.assign(C_ARRAY_SIZE, nullptr);
        containersMarks.clear();
        UIMarkManager* marks = UIMarkManager::Instance();
        if (!marks) return;
        for (int i = 0; i < countMarks; ++i)
            if (auto mark = marks->AddDinamicMark(nullptr, markType)) containersMarks.push_back(mark);
    }
    void Processing() override {
        PoolManager* pool = PoolManager::InstanceOrNull();
        const int count = pool ? pool->GetItemInUse(std::span<T*>(m_Founded)) : 0;
        size_t next = 0;
        if (count > 0) {
            PlayerInteractionsManager* player = PlayerInteractionsManager::Instance();
            comparer.playerPosition = player ? player->GetPlayerPosition() : platform::Vector3::zero();
            std::sort(m_Founded.begin(), m_Founded.begin() + count, comparer);
            for (int i = 0; i < count && next < containersMarks.size(); ++i)
                if (m_Founded[static_cast<size_t>(i)] && Condition(m_Founded[static_cast<size_t>(i)]))
                    containersMarks[next++]->set_Target(m_Founded[static_cast<size_t>(i)]->transform());
        }
        // The marks left over this pass lose their targets at once.
        for (; next < containersMarks.size(); ++next) containersMarks[next]->set_Target(nullptr);
    }
    void Release() override {
        if (UIMarkManager* marks = UIMarkManager::Instance())
            for (const auto& mark : containersMarks) marks->RemoveDinamicMarks(mark);
        containersMarks.clear();
    }
};

class SearchProcessing : public platform::GameBehaviour {
public:
    std::shared_ptr<ISeachProcess> process;
    SlowUpdateProc updateProcess;
    bool isInit = false;

    SearchProcessing();
    void Init();
    void FixedUpdate() override;
    void OnDestroy() override;
};
