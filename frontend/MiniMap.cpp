/*
 * Runs the city map in its two modes and turns taps into clicks on map marks. Awake looks up the
 * map layer, sets the camera to the small view and builds the picture plane; Update then keeps the
 * map over the target or hands over to the pan and zoom code, depending on the flag that
 * ChangeMapSize sets. A tap goes from the touch pad through OffsetAt to MarkOnClick, which casts a
 * ray down from that point. The camera mask, the plane and the ray share one layer number.
 */
#include "frontend/MiniMap.h"

#include <algorithm>
#include <cmath>

#include "camera/Controls.h"
#include "frontend/MarkForMiniMap.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Instantiate.h"
#include "player/PlayerManager.h"
#include "player/Player.h"

using platform::Vector2;
using platform::Vector3;

int MiniMap::miniMapLayerNumber = -1;
platform::Ref<MiniMap> MiniMap::instance;

MiniMap* MiniMap::Instance() {
    // Looked up on demand, inactive maps included, so a caller may ask before Awake has run.
    if (!instance) instance = platform::FindObjectOfType<MiniMap>(true);
    return instance.get();
}

void MiniMap::Awake() {
    if (miniMapLayerNumber < 0) miniMapLayerNumber = platform::LayerNames::NameToLayer(MiniMapLayerName);
    if (!instance) instance = this;
    if (platform::Camera* cam = MiniMapCamera.get()) {
        cam->set_orthographicSize(MiniMapOrthographicSize);
        cam->set_rect(MiniMapRect);
        // The camera draws the map layer alone: layer 8, say, gives 1 << 8 = 256. The guard is
        // needed because shifting by a negative number is undefined.
        if (miniMapLayerNumber >= 0) cam->set_cullingMask(1 << miniMapLayerNumber);
    }
    if (MarkForMiniMap* mark = PlayerMark.get()) mark->gameObject()->SetActive(false);
    if (plane_) return;
    platform::GameObject* plane = platform::CreatePrimitive(platform::PrimitiveType::Plane, "MapPlane");
    // Removed at once, so the plane cannot stop the ray of MarkOnClick, which tests the layer
    // given to the plane below.
    if (auto* c = plane->GetComponent<platform::Collider>()) platform::Object::DestroyImmediate(c);
    plane->transform()->set_position(PlanePosition);
    plane->transform()->set_localScale(PlaneScale);
    if (miniMapLayerNumber >= 0) plane->set_layer(miniMapLayerNumber);
    auto material = std::make_shared<platform::Material>(platform::Shader::Find(MapPlaneShader));
    material->set_mainTexture(MapTexture);
    material->set_color(tintColor);
    material->SetColor(ShaderSpecularColorPropertyName, specularColor);
    material->SetColor(ShaderEmissionPropertyName, emessiveColor);
    plane->GetComponent<platform::MeshRenderer>()->set_sharedMaterial(material);
    plane_ = plane;
}

void MiniMap::OnDestroy() {
    // A second map going away must not clear the shared pointer to the first.
    if (instance.get() == this) instance = nullptr;
    if (platform::GameObject* p = plane_.get()) platform::Object::Destroy(p);
}

void MiniMap::ResetTarget() {
    PlayerManager* pm = PlayerManager::Instance();
    ::Player* p = pm ? pm->Player.get() : nullptr;
    Target = p ? p->gameObject() : nullptr;
}

float MiniMap::CameraSize() const { return MiniMapCamera ? MiniMapCamera->orthographicSize() : 0.0f; }

void MiniMap::Update() {
    // Retried each frame until there is a player; without a target the full map does not pan or
    // zoom either.
    if (!Target) ResetTarget();
    platform::GameObject* target = Target.get();
    if (!target) return;
    if (!IsFullScreen) {
        Vector3 p = target->transform()->position();
        transform()->set_position(Vector3(p.x, 0.0f, p.z));
        // The map camera looks straight down with north up, so a turn to the right (a larger
        // heading) turns the arrow clockwise on the screen, against the z angle's sense.
        if (platform::Image* icon = PlayerIcon.get())
            icon->rectTransform()->set_localRotation(
                platform::Quaternion::Euler(0.0f, 0.0f, -target->transform()->eulerAngles().y));
    } else {
        FullMapControll();
    }
}

void MiniMap::FullMapControll() {
    platform::Camera* cam = MiniMapCamera.get();
    if (!cam) return;
    // The on-screen map controls drag the map (it moves against them); on a desktop the move keys
    // move the view and the mouse wheel zooms.
    float h = -Controls::GetAxis(HorizontalScrollAxis) + platform::Input::GetAxis("Horizontal") * 0.02f;
    float v = -Controls::GetAxis(VerticalScrollAxis) + platform::Input::GetAxis("Vertical") * 0.02f;
    // A wheel step of 0.1 gives z = -0.1 * 10 = -1, which narrows the view; a positive z widens
    // it.
    float z = (Controls::GetAxis(ZoomAxis) - platform::Input::GetAxis("Mouse ScrollWheel")) * ZoomSpeed;
    const float s = cam->orthographicSize();
    Vector3 pos = transform()->position();
    // Faster when zoomed out.
    Vector3 proposed(pos.x + h * ScrollSpeed * s, 0.0f, pos.z + v * ScrollSpeed * s);
    const float width = WorldSpace ? WorldSpace->Size.x : 0.0f;
    // With the default width of 1000 the limit is 500 + 1000 = 1500. At size 550 the view may then
    // lie up to 950 from the centre, and less as the size grows.
    const float limit = width * 0.5f + AdditionalBorderSize;
    float size = s + z;
    if (size > limit) size = limit;
    if (size < MinOrthographicSize) size = MinOrthographicSize;
    Vector3 centre = WorldSpace ? WorldSpace->transform()->position() : Vector3::zero();
    centre.y = 0.0f;
    Vector2 d(proposed.x - centre.x, proposed.z - centre.z);
    if (d.magnitude() > limit - size) {
        proposed = pos;
        // Zooming out by z shrinks the permitted radius by z, so the view is drawn towards the
        // centre by the same amount. Otherwise the move is dropped while the new size still
        // applies.
        if (z > 0.0f && size != limit) proposed = Vector3::MoveTowards(Vector3(pos.x, 0.0f, pos.z), centre, z);
    }
    transform()->set_position(proposed);
    cam->set_orthographicSize(size);
}

void MiniMap::ChangeMapSize(bool fullScreen) {
    IsFullScreen = fullScreen;
    if (platform::Camera* cam = MiniMapCamera.get()) {
        cam->set_orthographicSize(fullScreen ? FullMapOrthographicSize : MiniMapOrthographicSize);
        cam->set_rect(fullScreen ? FullMapRect : MiniMapRect);
    }
    if (MarkForMiniMap* mark = PlayerMark.get()) {
        // Woken first, so the icon it draws knows the map.
        mark->gameObject()->SetActive(fullScreen);
        if (fullScreen)
            if (platform::GameObject* target = Target.get()) {
                // Placed once as the map opens; Update does not move the mark afterwards.
                mark->transform()->set_position(target->transform()->position());
                mark->RotateIcon(target->transform()->eulerAngles());
            }
    }
}

Vector3 MiniMap::OffsetAt(const Vector2& screenPosition) const {
    platform::Camera* cam = MiniMapCamera.get();
    if (!cam) return Vector3::zero();
    // The rays of an orthographic camera are parallel, so for a view straight down the near plane
    // gives the same x and z as the ground.
    Vector3 world = cam->ScreenToWorldPoint(Vector3(screenPosition.x, screenPosition.y, cam->nearClipPlane()));
    Vector3 d = world - cam->transform()->position();
    return Vector3(d.x, 0.0f, d.z);
}

void MiniMap::MarkOnClick(const Vector3& offset) {
    platform::Camera* cam = MiniMapCamera.get();
    if (!cam) return;
    platform::RaycastHit hit;
    const int mask = miniMapLayerNumber >= 0 ? 1 << miniMapLayerNumber : platform::Physics::AllLayers;
    if (!platform::Physics::Raycast(cam->transform()->position() + offset, Vector3::down(), hit, cam->farClipPlane(), mask,
                                    platform::QueryTriggerInteraction::Collide))
        return;
    // Just the nearest hit counts, and the button must sit on the same object as its collider.
    if (platform::Collider* c = hit.collider())
        if (auto* button = c->GetComponent<MarkButton>()) button->OnMarkClick();
}

void TouchPadForUserMark::Start() { miniMap = MiniMap::Instance(); }

void TouchPadForUserMark::OnPointerDown(platform::PointerEventData&) { isDrag = false; }

void TouchPadForUserMark::OnDrag(platform::PointerEventData&) { isDrag = true; }

void TouchPadForUserMark::OnPointerUp(platform::PointerEventData& e) {
    isDrag = false;
    if (MiniMap* map = miniMap.get()) map->MarkOnClick(map->OffsetAt(e.position));
}
