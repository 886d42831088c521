#include "weapons/AmmoHud.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "weapons/RangedWeapon.h"
#include "weapons/WeaponController.h"

using platform::Vector2;

namespace AmmoHud {

platform::Text* Build(platform::RectTransform* gameUi, WeaponController* controller) {
    // Under a template (the scene generator's interface) the text is a template too, written into
    // the scene with its controller's link.
    const bool asTemplate = gameUi->gameObject()->isTemplate();
    auto* go = asTemplate ? platform::GameObject::CreateTemplate(TextName) : platform::GameObject::Create(TextName);
    auto* rt = go->AddComponent<platform::RectTransform>();
    rt->SetParent(gameUi, false);
    rt->set_anchorMin(Vector2(1.0f, 1.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_pivot(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(360.0f, 64.0f));
    // Under the weapon button (the wanted stars hold the top right corner).
    rt->set_anchoredPosition(Vector2(-40.0f, -226.0f));
    auto* text = go->AddComponent<platform::Text>();
    text->fontSize = 44;
    text->alignment = platform::TextAnchor::UpperRight;
    text->raycastTarget = false;
    // Shown only while a gun that counts rounds is current.
    text->set_enabled(false);

    if (asTemplate) {
        if (controller) controller->AmmoText = text;
        return text;
    }
    if (!controller)
        if (PlayerManager* pm = PlayerManager::Instance()) controller = pm->DefaultWeaponController.get();
    if (!controller)
        if (Player* p = platform::FindObjectOfType<Player>()) controller = p->GetComponent<WeaponController>();
    if (controller) {
        controller->AmmoText = text;
        auto* gun = dynamic_cast<RangedWeapon*>(controller->CurrentWeapon());
        text->set_enabled(gun && gun->EnergyCost == 0.0f);
        controller->UpdateAmmoText();
    }
    return text;
}

}  // namespace AmmoHud
