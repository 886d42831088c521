/*
 * Builds the weapon button and the choice panel in code, connects them to the scene and handles
 * their keyboard shortcuts. Build creates the objects and stores the click calls, and Link then
 * searches the scene's roots for the finished pieces by name and component and hands them to the
 * player's controller and the weapon manager. Build must therefore run before Link, and the object
 * names are the contract between the two. At run time WeaponPanelKeys opens or closes the panel
 * and forwards number keys to the same buttons that the pointer presses.
 */
#include "weapons/WeaponPanelLayout.h"

#include <functional>
#include <string>

#include "frontend/ChooseWeaponPanel.h"
#include "frontend/InterfaceRects.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "weapons/UIWeaponHelper.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponManager.h"

using namespace platform;

namespace WeaponPanelLayout {

namespace {

const Color kBack(0.05f, 0.06f, 0.08f, 0.55f);
const Color kSlot(0.16f, 0.18f, 0.22f, 0.9f);

using Game::UI::PlaceRect;

// The target flag decides whether the image catches the pointer: backgrounds of buttons and the
// panel do, icons lying on top do not, so a click on an icon reaches the button.
Image* Picture(RectTransform* rt, const Color& c, bool target, std::shared_ptr<Sprite> sprite = nullptr) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(c);
    img->raycastTarget = target;
    if (sprite) img->set_sprite(std::move(sprite));
    return img;
}

Text* Caption(RectTransform* on, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos, Vector2 size, int fontSize) {
    RectTransform* rt = PlaceRect(on, name, anchor, pos, size);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->set_text(text);
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    // Text lies over the buttons and must let clicks through to them.
    t->raycastTarget = false;
    return t;
}

// Visits the parent before its children and does not test whether an object is active, which Link
// relies on because Build leaves the panel hidden.
void Walk(GameObject* go, const std::function<void(GameObject*)>& visit) {
    visit(go);
    for (Transform* c : go->transform()->children()) Walk(c->gameObject(), visit);
}

}  // namespace

ChooseWeaponPanel* Build(RectTransform* gameUi) {
    const Vector2 topRight(1.0f, 1.0f), centre(0.5f, 0.5f);
    // Below the ammunition count in the top right corner.
    RectTransform* button = PlaceRect(gameUi, ButtonName, topRight, Vector2(-40.0f, -116.0f), Vector2(200.0f, 100.0f));
    Picture(button, kBack, true);
    RectTransform* icon = PlaceRect(button, "WeaponImage", centre, Vector2(0.0f, 0.0f), Vector2(96.0f, 96.0f));
    icon->set_pivot(centre);
    Picture(icon, Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    auto* opener = button->gameObject()->AddComponent<Button>();

    // The panel covers the screen; the slots stand in one row across its middle.
    RectTransform* panelRect = PlaceRect(gameUi, PanelName, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
    // Anchored from corner to corner with zero extra size, the panel follows the size of its
    // parent.
    panelRect->set_anchorMax(Vector2(1.0f, 1.0f));
    Picture(panelRect, Color(0.0f, 0.0f, 0.0f, 0.6f), true);
    auto* panel = panelRect->gameObject()->AddComponent<ChooseWeaponPanel>();
    // The call is stored as an object and a method name, so the string must match the method's
    // name. It is added only here because the panel has to exist first.
    opener->onClickCalls.push_back({panelRect->gameObject(), "OpenPanel"});
    Caption(panelRect, "Title", "CHOOSE A WEAPON", centre, Vector2(0.0f, 200.0f), Vector2(900.0f, 80.0f), 48);

    auto empty = TextureAssets::LoadSprite("UI/Weapons/EmptySlot.png");
    // The keys sit on the button, not on the panel: the panel is inactive while closed and could
    // not react to the Tab that opens it.
    auto* keys = button->gameObject()->AddComponent<WeaponPanelKeys>();
    keys->Panel = panel;
    const float width = 220.0f, gap = 30.0f;
    // Centres the row on the panel: with six slots and a step of 250 the first lies at -625 and
    // the last at 625.
    const float first = -(SlotCount - 1) * (width + gap) * 0.5f;
    for (int i = 0; i < SlotCount; ++i) {
        RectTransform* slot = PlaceRect(panelRect, "Slot" + std::to_string(i), centre, Vector2(first + i * (width + gap), 0.0f),
                                    Vector2(width, width));
        slot->set_pivot(centre);
        Picture(slot, kSlot, true);
        auto* b = slot->gameObject()->AddComponent<Button>();
        RectTransform* weaponIcon = PlaceRect(slot, "WeaponIcon", centre, Vector2(0.0f, 10.0f), Vector2(180.0f, 180.0f));
        weaponIcon->set_pivot(centre);
        Image* weaponImage = Picture(weaponIcon, Color(1.0f, 1.0f, 1.0f, 1.0f), false);
        Text* waterMark = Caption(slot, "WaterMark", "EMPTY", centre, Vector2(0.0f, -70.0f), Vector2(width, 40.0f), 26);
        Text* adText = Caption(slot, "AdTxt", "LOCKED", centre, Vector2(0.0f, 70.0f), Vector2(width, 40.0f), 26);
        Caption(slot, "Key", std::to_string(i + 1), Vector2(0.0f, 1.0f), Vector2(12.0f, -8.0f), Vector2(40.0f, 40.0f), 26);
        auto* helper = slot->gameObject()->AddComponent<UIWeaponHelper>();
        // The helper's slot index, its place in the key list and the printed digit all come from
        // the same i, so slot 0 shows 1 and answers to key 1. Keep them in step when reordering.
        helper->RelatedSlotIndex = i;
        helper->Button = b;
        // This is the slot's own background, not the weapon picture, which goes into WeaponIcon
        // below.
        helper->ButtonIcon = slot->gameObject()->GetComponent<Image>();
        helper->WeaponIcon = weaponImage;
        helper->EmptySlotIcon = empty;
        helper->WaterMark = waterMark->gameObject();
        helper->AdTxt = adText;
        b->onClickCalls.push_back({slot->gameObject(), "OnClick"});
        keys->Slots.push_back(helper);
    }
    RectTransform* close = PlaceRect(panelRect, "Close", centre, Vector2(0.0f, -220.0f), Vector2(260.0f, 80.0f));
    close->set_pivot(centre);
    Picture(close, kSlot, true);
    Caption(close, "Label", "CLOSE", centre, Vector2(0.0f, 0.0f), Vector2(260.0f, 80.0f), 32)->rectTransform()->set_pivot(centre);
    close->gameObject()->AddComponent<Button>()->onClickCalls.push_back({panelRect->gameObject(), "ClosePanel"});
    panelRect->gameObject()->SetActive(false);
    return panel;
}

// Later matches overwrite earlier ones, so with several candidates the last one visited wins. A
// pair with a missing half is skipped, and the field concerned keeps its value.
void Link(const std::vector<GameObject*>& roots) {
    Image* icon = nullptr;
    GameObject* panel = nullptr;
    WeaponController* player = nullptr;
    WeaponManager* manager = nullptr;
    for (GameObject* root : roots)
        Walk(root, [&](GameObject* go) {
            // The parent's name is checked too, so an object called WeaponImage elsewhere is not
            // taken for the button's icon.
            if (go->name() == "WeaponImage" && go->transform()->parent() &&
                go->transform()->parent()->gameObject()->name() == ButtonName)
                icon = go->GetComponent<Image>();
            if (go->name() == PanelName) panel = go;
            // Other characters may carry a weapon controller as well; the Player component on the
            // same object singles out the right one.
            if (auto* wc = go->GetComponent<WeaponController>(); wc && go->GetComponent<Player>()) player = wc;
            if (auto* wm = go->GetComponent<WeaponManager>()) manager = wm;
        });
    if (player && icon) player->WeaponImage = icon;
    if (manager && panel) manager->chooseWeaponPanel = panel;
}

}  // namespace WeaponPanelLayout

void WeaponPanelKeys::Update() {
    ChooseWeaponPanel* panel = Panel.get();
    if (!panel) return;
    if (Input::GetKeyDown(KeyCode::Tab)) {
        if (panel->gameObject()->activeSelf()) panel->ClosePanel();
        else panel->OpenPanel();
        // Tab uses up the frame, so a number key pressed together with it does not choose a
        // weapon.
        return;
    }
    if (!panel->gameObject()->activeSelf()) return;
    // Stops at nine because the key is found by counting up from Alpha1, and a tenth slot would
    // run past the digit 9. Index 2, for example, gives the key for 3.
    for (size_t i = 0; i < Slots.size() && i < 9; ++i) {
        UIWeaponHelper* slot = Slots[i].get();
        if (!slot || !Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + static_cast<int>(i)))) continue;
        // A click that is not accepted lets the loop go on, so another number key pressed in the
        // same frame still gets its turn; the first accepted one ends it.
        if (slot->Button && slot->Button->Click()) return;
    }
}
