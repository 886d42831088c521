#pragma once
// A map mark: an icon on the map plane at its object's position (mission points, stations, the
// player in full-map mode). A station's mark can be tapped on the full map to choose a destination
// and, tapped again, to ride there.
#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Sprite.h"

class MiniMap;
namespace Game::GlobalComponent {
class Metro;
}

class MarkForMiniMap : public platform::GameBehaviour {
public:
    static constexpr int MMLayer = 21;
    static constexpr float MarkVisibleOffset = 13.0f;
    static constexpr float ScaleCounterReduction = 8.0f;

    std::shared_ptr<platform::Sprite> IconImage;
    // Without an arrow picture no edge arrow is ever shown.
    std::shared_ptr<platform::Sprite> ArrowImage;
    bool RotateArrow = true;
    bool FullMapArrow = true;
    float NotFullMapVisibleRange = 0.0f;
    platform::Color Color = platform::Color(1.0f, 1.0f, 1.0f, 1.0f);
    float IconScale = 20.0f;
    float ArrowScale = 90.0f;
    float SortLayer = 0.0f;
    bool highLight = false;

    platform::Ref<platform::GameObject> drawedIcon;
    platform::Ref<platform::SpriteRenderer> drawedIconSprite;
    platform::Ref<platform::GameObject> drawedArrow;
    platform::Ref<platform::SpriteRenderer> drawedArrowSprite;
    bool drawing = false;
    float iconY = 0.0f;
    float visibleRange = 0.0f;
    // The station panel's pulse, as a share of the resting scale.
    float pulse = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    // The edge arrow: an object off the mini-map's view is shown by an arrow at the view's edge.
    void LateUpdate() override;

    void ShowIcon();
    void HideIcon();
    void RotateIcon(const platform::Vector3& eulerRotation);
    virtual void DrawIcon();
    virtual void MarckOnClick() {}

protected:
    platform::Ref<MiniMap> miniMap;
    void SetIconColor(const platform::Color& c);
    void DrawArrow(const platform::Vector3& position, bool draw);
};

class MetroMarkForMiniMap : public MarkForMiniMap {
public:
    static constexpr float ColliderScaleRate = 2.0f;
    platform::Ref<Game::GlobalComponent::Metro> MainMetro;

    void DrawIcon() override;
    void MarckOnClick() override;
    void Select() { SetIconColor(platform::Color(0.0f, 1.0f, 0.0f, 1.0f)); }
    void SetCurrent() { SetIconColor(platform::Color(2.0f, 0.92156863f, 0.015686275f, 2.0f)); }
    void DisableSelected() { SetIconColor(platform::Color(1.0f, 1.0f, 1.0f, 1.0f)); }
    void SetNormalSprite(const std::shared_ptr<platform::Sprite>& sprite);
    void SetMetroSprite(const std::shared_ptr<platform::Sprite>& sprite);
    // The drawn icon's tint and scale (the panel pulses the chosen one).
    platform::Color IconColor() const;
    void SetIconColorDirect(const platform::Color& c) { SetIconColor(c); }
};

// On a clickable icon: the map's tap finds it.
class MarkButton : public platform::GameBehaviour {
public:
    platform::Ref<MarkForMiniMap> mark;
    void Init(MarkForMiniMap* m) { mark = m; }
    void OnMarkClick() {
        if (MarkForMiniMap* m = mark.get()) m->MarckOnClick();
    }
};
