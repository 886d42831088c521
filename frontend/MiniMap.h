#pragma once
// The map: a top-down orthographic camera over a plane that carries the city's map picture, with the
// map marks' icons lying on it. As the mini-map it follows the player in a corner of the screen; as
// the full map (in the metro) it fills the screen, shows the player's own mark, pans and zooms with
// the map controls (the move keys and the mouse wheel on a desktop) and lets station icons be tapped.
#include <memory>
#include <string>

#include "frontend/MarkForMiniMap.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"


// Marks the mapped rectangle of the world (its size in world units, x by z); the map icons hang under it.
class WorldSpaceForMiniMap : public platform::GameBehaviour {
public:
    platform::Vector2 Size = platform::Vector2(1000.0f, 1000.0f);
};

class MiniMap : public platform::GameBehaviour {
public:
    static constexpr float AdditionalBorderSize = 1000.0f;
    static constexpr const char* MiniMapLayerName = "MiniMap";
    static constexpr const char* ShaderSpecularColorPropertyName = "_SpecColor";
    static constexpr const char* ShaderEmissionPropertyName = "_Emission";
    static constexpr const char* HorizontalScrollAxis = "Horizontal_Map";
    static constexpr const char* VerticalScrollAxis = "Vertical_Map";
    static constexpr const char* ZoomAxis = "MapZoom";

    platform::Ref<platform::GameObject> Target;
    platform::Ref<platform::Camera> MiniMapCamera;
    platform::Ref<WorldSpaceForMiniMap> WorldSpace;
    platform::Ref<platform::Image> PlayerIcon;
    std::string MapPlaneShader = "Unlit";
    std::shared_ptr<platform::Texture2D> MapTexture;
    float MiniMapOrthographicSize = 120.0f;
    float FullMapOrthographicSize = 550.0f;
    float ScrollSpeed = 2.0f;
    float ZoomSpeed = 10.0f;
    float MinOrthographicSize = 250.0f;
    platform::Ref<platform::GameObject> UserMark;
    platform::Ref<MarkForMiniMap> PlayerMark;
    bool IsFullScreen = false;
    platform::Color tintColor = platform::Color(1.0f, 1.0f, 1.0f, 0.9f);
    platform::Color specularColor = platform::Color(1.0f, 1.0f, 1.0f, 0.9f);
    platform::Color emessiveColor = platform::Color(0.0f, 0.0f, 0.0f, 0.9f);
    // Where the plane lies and how it is scaled (a plane is 10 x 10 units at scale 1): the picture's
    // numbers, so designer data with the picture.
    platform::Vector3 PlanePosition = platform::Vector3(-347.9685f, -30.0f, -635.7054f);
    platform::Vector3 PlaneScale = platform::Vector3(191.0789f, 0.1f, 107.2231f);
    // The map camera's part of the screen in each mode.
    platform::Rect MiniMapRect = platform::Rect(0.8f, 0.04f, 0.18f, 0.32f);
    platform::Rect FullMapRect = platform::Rect(0.0f, 0.0f, 1.0f, 1.0f);

    static int miniMapLayerNumber;

    static MiniMap* Instance();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void ResetTarget();
    void SetTarget(platform::GameObject* newTarget) { Target = newTarget; }
    void ChangeMapSize(bool fullScreen);
    // A tap on the map: `offset` from the map camera in world units (x, 0, z); a station icon
    // under it reacts.
    void MarkOnClick(const platform::Vector3& offset);
    // The offset from the map camera of the ground point under a screen position.
    platform::Vector3 OffsetAt(const platform::Vector2& screenPosition) const;
    float CameraSize() const;
    platform::GameObject* Plane() const { return plane_.get(); }

private:
    void FullMapControll();
    platform::Ref<platform::GameObject> plane_;
    static platform::Ref<MiniMap> instance;
};

// Over the full map's area: a tap (lifted without a drag or with one) is a tap on the map.
class TouchPadForUserMark : public platform::GameBehaviour,
                            public platform::PointerDownHandler,
                            public platform::PointerUpHandler,
                            public platform::DragHandler {
public:
    platform::Ref<MiniMap> miniMap;
    bool isDrag = false;

    void Start() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
};
