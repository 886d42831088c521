#include "weapons/CrosshairHud.h"

#include "platform/physics/Physics.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "frontend/InterfaceRects.h"
#include "platform/ui/RectTransform.h"
#include "weapons/TargetManager.h"

using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

namespace CrosshairHud {

namespace {
RectTransform* Centred(RectTransform* parent, const char* name, Vector2 size) {
    return Game::UI::PlaceRect(parent, name, Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), size);
}
}  // namespace

TargetManager* Build(RectTransform* gameUi) {
    RectTransform* start = Centred(gameUi, "CrosshairStart", Vector2(0.0f, 0.0f));
    RectTransform* mark = Centred(gameUi, "Crosshair", Vector2(CrosshairSize, CrosshairSize));
    auto* image = mark->gameObject()->AddComponent<platform::Image>();
    image->set_sprite(platform::TextureAssets::LoadSprite("UI/HUD/crosshair.png"));
    // The mark never takes pointer events meant for the controls under it.
    image->raycastTarget = false;

    TargetManager* aiming = nullptr;
    if (gameUi->gameObject()->isTemplate()) {
        // Written into the scene with the interface, beside it under the interface's root.
        GameObject* go = GameObject::CreateTemplate("TargetManager");
        go->transform()->SetParent(gameUi->root(), false);
        aiming = go->AddComponent<TargetManager>();
    } else {
        aiming = TargetManager::Instance();
        if (!aiming) aiming = GameObject::Create("TargetManager")->AddComponent<TargetManager>();
    }
    // Shots go on into the sea: the water is a trigger volume for swimmers and sinking cars to sense,
    // not a surface that stops a bullet short of a swimmer.
    aiming->ShootingLayerMask = platform::Physics::DefaultRaycastLayers & ~(1 << platform::LayerNames::NameToLayer("Water"));
    aiming->CrosshairImage = image;
    aiming->CrosshairStart = start;
    return aiming;
}

}  // namespace CrosshairHud
