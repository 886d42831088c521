/*
 * Draws a separate icon object on the map plane and keeps it above the mark's ground position
 * every frame. LateUpdate measures the distance from the map's target and decides whether the icon
 * or an arrow at the edge of the view is active. Hiding works through the colour's alpha and the
 * drawing flag, which also stops the icon following and the arrow switching. The station variant
 * adds a collider and a button to its icon, and a tap on it reaches MarckOnClick.
 */
#include "frontend/MarkForMiniMap.h"

#include "foundation/MetroManager.h"
#include "frontend/MiniMap.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

using platform::Quaternion;
using platform::Vector3;

void MarkForMiniMap::Awake() {
    miniMap = MiniMap::Instance();
    MiniMap* map = miniMap.get();
    // The arrow sits a little inside the view: a size of 120, also assumed when there is no map,
    // gives a range of 107.
    visibleRange = (map ? map->MiniMapOrthographicSize : 120.0f) - MarkVisibleOffset;
    float worldY = map && map->WorldSpace ? map->WorldSpace->transform()->position().y : 0.0f;
    // Worked out once, and needed by DrawIcon below; the icon and arrow keep this height whatever
    // the height of the marked object.
    iconY = SortLayer + worldY + 1.0f;
    DrawIcon();
}

void MarkForMiniMap::DrawIcon() {
    // Repeated calls do nothing while the icon exists, which lets RotateIcon call this freely.
    if (drawedIcon) return;
    Vector3 p = transform()->position();
    platform::GameObject* icon = platform::GameObject::Create("MapIcon");
    icon->transform()->set_position(Vector3(p.x, iconY, p.z));
    icon->transform()->set_rotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
    icon->transform()->set_localScale(Vector3::one() * IconScale);
    icon->set_layer(MMLayer);
    MiniMap* map = miniMap.get();
    // The position is set before parenting, and the true argument keeps it in world terms under
    // the new parent.
    if (map && map->WorldSpace) icon->transform()->SetParent(map->WorldSpace->transform(), true);
    auto* sprite = icon->AddComponent<platform::SpriteRenderer>();
    sprite->set_sprite(IconImage);
    sprite->color = Color;
    sprite->sortingOrder = 1;
    drawedIcon = icon;
    drawedIconSprite = sprite;
    drawing = true;
}

void MarkForMiniMap::OnEnable() { ShowIcon(); }

void MarkForMiniMap::OnDisable() { HideIcon(); }

void MarkForMiniMap::OnDestroy() {
    // The icon and arrow are not children of this object, so they would outlive it unless
    // destroyed here.
    if (platform::GameObject* icon = drawedIcon.get()) platform::Object::Destroy(icon);
    if (platform::GameObject* arrow = drawedArrow.get()) platform::Object::Destroy(arrow);
}

void MarkForMiniMap::SetIconColor(const platform::Color& c) {
    if (platform::SpriteRenderer* s = drawedIconSprite.get()) s->color = c;
    if (platform::SpriteRenderer* s = drawedArrowSprite.get()) s->color = c;
}

// Puts back the mark's own colour at full alpha, so a tint set by selection is lost.
void MarkForMiniMap::ShowIcon() {
    drawing = true;
    SetIconColor(platform::Color(Color.r, Color.g, Color.b, 1.0f));
}

void MarkForMiniMap::HideIcon() {
    drawing = false;
    SetIconColor(platform::Color(Color.r, Color.g, Color.b, 0.0f));
}

void MarkForMiniMap::RotateIcon(const Vector3& eulerRotation) {
    if (!drawedIcon) DrawIcon();
    // The map's world space lies level here (not a rect turned onto the ground), so the icon is
    // laid flat and turned about the vertical by the heading.
    drawedIcon->transform()->set_rotation(Quaternion::Euler(90.0f, eulerRotation.y, 0.0f));
}

void MarkForMiniMap::Update() {
    platform::GameObject* icon = drawedIcon.get();
    if (!icon) return;
    if (drawing) {
        Vector3 p = transform()->position();
        icon->transform()->set_position(Vector3(p.x, iconY, p.z));
    }
    MiniMap* map = miniMap.get();
    // On the full map icons grow with the camera's size: at 400 the growth is 400 / 8 = 50, so a
    // base scale of 20 becomes 70 before the pulse.
    const float grow = map && map->IsFullScreen ? map->CameraSize() / ScaleCounterReduction : 0.0f;
    icon->transform()->set_localScale(Vector3::one() * ((IconScale + grow) * pulse));
}

void MarkForMiniMap::LateUpdate() {
    if (!ArrowImage) return;
    MiniMap* map = miniMap.get();
    platform::GameObject* target = map ? map->Target.get() : nullptr;
    if (!target) return;
    const Vector3 t = target->transform()->position();
    const Vector3 p = transform()->position();
    // Both points are put at the same height, so only distance along the ground counts.
    const Vector3 from(t.x, iconY, t.z), to(p.x, iconY, p.z);
    const float d2 = (to - from).sqrMagnitude();
    // With a range of 107, an object 150 away needs an arrow and one 100 away does not. When
    // FullMapArrow is off, it must also be nearer than NotFullMapVisibleRange, so 200 there allows
    // arrows only between 107 and 200, and 0 allows none.
    const bool needed = d2 > visibleRange * visibleRange && !map->IsFullScreen &&
                        (FullMapArrow || d2 < NotFullMapVisibleRange * NotFullMapVisibleRange);
    if (needed)
        DrawArrow(from + (to - from).normalized() * visibleRange, true);
    else
        DrawArrow(Vector3::zero(), false);
}

// The position is read only when draw is true. The arrow object is made on the first call that
// finds the mark drawing, even if it is then switched off.
void MarkForMiniMap::DrawArrow(const Vector3& position, bool draw) {
    if (!drawing) return;
    if (!drawedArrow) {
        platform::GameObject* arrow = platform::GameObject::Create("ArrowIcon");
        arrow->transform()->set_rotation(Quaternion::Euler(-90.0f, 0.0f, 0.0f));
        arrow->transform()->set_localScale(Vector3::one() * ArrowScale);
        arrow->set_layer(MMLayer);
        MiniMap* map = miniMap.get();
        if (map && map->WorldSpace) arrow->transform()->SetParent(map->WorldSpace->transform(), true);
        auto* sprite = arrow->AddComponent<platform::SpriteRenderer>();
        sprite->set_sprite(ArrowImage);
        sprite->color = Color;
        sprite->sortingOrder = 1;
        drawedArrow = arrow;
        drawedArrowSprite = sprite;
    }
    platform::GameObject* arrow = drawedArrow.get();
    if (draw) {
        arrow->transform()->set_position(Vector3(position.x, iconY, position.z));
        Vector3 angles = arrow->transform()->eulerAngles();
        if (RotateArrow) {
            const Vector3 p = transform()->position();
            // Looking at a point of equal height leaves only a heading, which the rotation below
            // reuses. The arrow must already be in place, since the heading is taken from there.
            arrow->transform()->LookAt(Vector3(p.x, iconY, p.z));
            angles = arrow->transform()->eulerAngles();
        }
        // Laid flat on the map, the sprite's up along the way it looks.
        arrow->transform()->set_rotation(Quaternion::Euler(90.0f, angles.y, angles.z));
    }
    if (arrow->activeSelf() != draw) arrow->SetActive(draw);
    // Icon and arrow trade places: showing one switches the other off.
    if (platform::GameObject* icon = drawedIcon.get(); icon && icon->activeSelf() == draw) icon->SetActive(!draw);
}

// ---- Stations ----

void MetroMarkForMiniMap::DrawIcon() {
    // Remembers whether the icon existed, so a repeated call does not add a second collider and
    // button.
    const bool had = static_cast<bool>(drawedIcon);
    MarkForMiniMap::DrawIcon();
    if (had || !drawedIcon) return;
    auto* box = drawedIcon->AddComponent<platform::BoxCollider>();
    platform::Vector2 size = drawedIconSprite ? drawedIconSprite->size() : platform::Vector2(1.0f, 1.0f);
    // The tap area is twice the sprite's width and height; the 1 by 1 fallback gives 2 by 2,
    // before the icon's own scale.
    box->set_size(Vector3(size.x * ColliderScaleRate, size.y * ColliderScaleRate, 0.01f));
    box->set_isTrigger(true);
    drawedIcon->AddComponent<MarkButton>()->Init(this);
}

void MetroMarkForMiniMap::MarckOnClick() {
    using Game::GlobalComponent::MetroManager;
    if (!MetroManager::InstanceExists()) return;
    MetroManager* manager = MetroManager::Instance();
    if (!manager->InMetro) return;
    // The first tap makes this station the destination; a tap on the station already chosen starts
    // the ride.
    if (manager->TerminusMetro && manager->TerminusMetro.get() == MainMetro.get())
        manager->TakeTheSubway();
    else
        manager->SetTerminus(MainMetro.get());
    if (auto* panel = Game::GlobalComponent::MetroPanel::Instance()) panel->CheckSelected();
}

void MetroMarkForMiniMap::SetNormalSprite(const std::shared_ptr<platform::Sprite>&) {
    if (platform::SpriteRenderer* s = drawedIconSprite.get()) s->set_sprite(IconImage);
    if (platform::GameObject* icon = drawedIcon.get()) icon->transform()->set_localScale(Vector3::one() * IconScale);
    // Update multiplies the scale by the pulse every frame, so resetting the scale alone would not
    // last.
    pulse = 1.0f;
    DisableSelected();
}

void MetroMarkForMiniMap::SetMetroSprite(const std::shared_ptr<platform::Sprite>& sprite) {
    if (platform::SpriteRenderer* s = drawedIconSprite.get()) s->set_sprite(sprite);
}

platform::Color MetroMarkForMiniMap::IconColor() const {
    platform::SpriteRenderer* s = drawedIconSprite.get();
    return s ? s->color : Color;
}
