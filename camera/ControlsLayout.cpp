/*
 * Builds the touch controls and the rest of the gameplay interface in code, with one panel object
 * per control type under a single root. Small helpers make the pictures, buttons, sticks and pads;
 * Build combines them into panels and hands the panels the widgets they have to reach. Gameplay
 * code knows the widgets by axis and button names, so a string changed here must change in its
 * readers too. Build works on an inactive root and wakes it at the end, after which the visibility
 * component shows or hides the whole group.
 */
#include "camera/ControlsLayout.h"

#include <string>
#include <vector>

#include "camera/ButtonHandler.h"
#include "camera/CharacterControlPanel.h"
#include "camera/ControlButtonManager.h"
#include "camera/ControlsPanelManager.h"
#include "camera/HoldButton.h"
#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/LookControlsSwitcher.h"
#include "camera/TouchPad.h"
#include "camera/VehicleControlPanels.h"
#include "vehicles/HelicopterControlPanel.h"
#include "camera/Wheel.h"
#include "frontend/HudLayout.h"
#include "frontend/InterfaceRects.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/MissionScreens.h"
#include "frontend/ScreenLayouts.h"
#include "frontend/UIGame.h"
#include "player/Player.h"
#include "weapons/AmmoHud.h"
#include "weapons/CrosshairHud.h"
#include "weapons/WeaponPanelLayout.h"
#include "weapons/WeaponController.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

const Color kArea(1.0f, 1.0f, 1.0f, 0.0f);  // touch areas take touches but draw nothing
const Color kRing(1.0f, 1.0f, 1.0f, 0.25f);
const Color kKnob(1.0f, 1.0f, 1.0f, 0.55f);
const Color kButton(0.1f, 0.12f, 0.16f, 0.55f);
const Color kFire(0.85f, 0.2f, 0.15f, 0.55f);

const Vector2 kBottomLeft(0.0f, 0.0f), kBottomRight(1.0f, 0.0f), kTopRight(1.0f, 1.0f), kTopLeft(0.0f, 1.0f);

using Game::UI::PlaceRect;

// A ring or knob: anchored at `corner`, its centre `pos` from it (widgets move images by their centres).
RectTransform* Centred(Transform* parent, const std::string& name, Vector2 corner, Vector2 pos, Vector2 size) {
    // The position is set last so that it is measured to the new pivot, the centre: a ring 240
    // wide placed at (0, -50) reaches 120 to each side of that point.
    RectTransform* rt = PlaceRect(parent, name, corner, Vector2(0.0f, 0.0f), size);
    rt->set_pivot(Vector2(0.5f, 0.5f));
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return rt;
}

// The icons the build draws (tools/controlicons), loaded once per layout.
struct Icons {
    std::shared_ptr<Sprite> ring, knob, button, wheel;
};
// Points at a local of Build, set before the first widget is made and cleared before Build
// returns. The helpers below read it without a check, so they can be called only in between.
Icons* g_icons = nullptr;

// Areas and buttons pass `target` true; rings, knobs and the wheel and reload pictures pass false,
// so a finger on them reaches the area behind. Without a sprite the image gets only its colour.
Image* Picture(RectTransform* rt, const Color& c, bool target, const std::shared_ptr<Sprite>& sprite = nullptr) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(c);
    img->raycastTarget = target;
    if (sprite) img->set_sprite(sprite);
    return img;
}

void Label(RectTransform* on, const std::string& text) {
    RectTransform* rt = PlaceRect(on, "Label", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), on->rect().size());
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->set_text(text);
    t->fontSize = 24;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
}

// `name` serves twice: for "Jump" the object becomes "JumpButton" and the widget is named "Jump".
// Handler, Name and kind are set after the component is added, which works because Build keeps the
// root inactive until the end.
HoldButton* Press(Transform* parent, ButtonHandler* handler, const std::string& name, const std::string& label,
                  Vector2 corner, Vector2 pos, float size = 140.0f, HoldButton::Kind kind = HoldButton::Kind::Button,
                  const Color& c = kButton) {
    RectTransform* rt = PlaceRect(parent, name + "Button", corner, pos, Vector2(size, size));
    Picture(rt, c, true, g_icons->button);
    Label(rt, label);
    auto* b = rt->gameObject()->AddComponent<HoldButton>();
    b->Handler = handler;
    b->Name = name;
    b->kind = kind;
    return b;
}

template <class P>
P* Panel(Transform* parent, const std::string& name, ControlsType type, bool active) {
    RectTransform* rt = PlaceRect(parent, name, kBottomLeft, Vector2(0.0f, 0.0f), Vector2(1920.0f, 1080.0f));
    // With the anchors at opposite corners sizeDelta is added to the parent's size, so the 1920 x
    // 1080 from PlaceRect has to be cleared or the panel would be that much larger than the
    // controls.
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));  // stretched over the controls
    rt->gameObject()->AddComponent<Animator>();
    auto* p = rt->gameObject()->AddComponent<P>();
    p->ControlsType = type;
    rt->gameObject()->SetActive(active);
    return p;
}

// The floating move stick over the lower left of the screen.
Joystick* MoveStick(Transform* panel, bool enabled, Joystick::AxisOption axes = Joystick::AxisOption::Both,
                    const std::string& vertical = "Vertical", Vector2 corner = kBottomLeft, Vector2 pos = Vector2(0.0f, 0.0f)) {
    // At 1920 wide an area in the left corner ends at x = 760 and the look pad starts at 1920 -
    // 1100 = 820, so the two thumbs do not share ground. The helicopter's second stick goes in the
    // right corner instead.
    RectTransform* area = PlaceRect(panel, "MoveArea", corner, pos, Vector2(760.0f, 700.0f));
    Picture(area, kArea, true);
    const Vector2 middle(0.5f, 0.5f);
    RectTransform* base = Centred(area, "Base", middle, Vector2(0.0f, -50.0f), Vector2(240.0f, 240.0f));
    Picture(base, kRing, false, g_icons->ring);
    RectTransform* thumb = Centred(area, "Thumb", middle, Vector2(0.0f, -50.0f), Vector2(110.0f, 110.0f));
    Picture(thumb, kKnob, false, g_icons->knob);
    auto* stick = area->gameObject()->AddComponent<Joystick>();
    stick->Thumb = thumb->gameObject();
    stick->Base = base->gameObject();
    stick->axesToUse = axes;
    stick->verticalAxisName = vertical;
    stick->set_enabled(enabled);
    return stick;
}

// The look pad over the right of the screen, and inside it the fire area that aims while touched.
struct Look {
    TouchPad* pad = nullptr;
    JoyPad* aim = nullptr;
    RectTransform* area = nullptr;
};
Look LookArea(Transform* panel, bool withFire) {
    Look l;
    RectTransform* padArea = PlaceRect(panel, "LookPad", kBottomRight, Vector2(0.0f, 0.0f), Vector2(1100.0f, 1080.0f));
    Picture(padArea, kArea, true);
    l.area = padArea;
    l.pad = padArea->gameObject()->AddComponent<TouchPad>();
    l.pad->HorizontalAxisName = "Horizontal_R";
    l.pad->VerticalAxisName = "Vertical_R";
    // Without fire `aim` stays null; the tank and the helicopter ask for this and do not read it.
    if (!withFire) return l;
    RectTransform* fire = PlaceRect(padArea, "FireArea", kBottomRight, Vector2(-90.0f, 260.0f), Vector2(260.0f, 260.0f));
    Picture(fire, kFire, true, g_icons->button);
    Label(fire, "FIRE");
    // The ring and knob sit under the pad, whose origin is the screen's bottom-right corner.
    RectTransform* base = Centred(padArea, "AimBase", kBottomRight, Vector2(-220.0f, 390.0f), Vector2(200.0f, 200.0f));
    // The centre follows from the fire area: its corner is 90 in and 260 up and half its side is
    // 130, giving -90 - 130 = -220 and 260 + 130 = 390. When one moves, the other must follow.
    Picture(base, kRing, false, g_icons->ring);
    RectTransform* thumb = Centred(padArea, "AimThumb", kBottomRight, Vector2(-220.0f, 390.0f), Vector2(110.0f, 110.0f));
    Picture(thumb, kKnob, false, g_icons->knob);
    fire->gameObject()->AddComponent<ButtonHandler>();
    l.aim = fire->gameObject()->AddComponent<JoyPad>();
    l.aim->Thumb = thumb->gameObject();
    l.aim->Base = base->gameObject();
    l.aim->HorizontalAxisName = "Horizontal_R";
    l.aim->VerticalAxisName = "Vertical_R";
    // Pad and aim stick use the same two axis names, so only the pad starts enabled; the switcher
    // beside the stick is given the pad.
    l.aim->set_enabled(false);
    auto* sw = fire->gameObject()->AddComponent<LookControlsSwitcher>();
    sw->TouchPad = l.pad;
    return l;
}

// The "Action" button under its own name: the player set-up shows the get-out or the transformation
// one by these names, so only one of them holds the button name at a time.
GameObject* ActionButton(Transform* parent, ButtonHandler* h, const char* objectName, const char* label, Vector2 corner,
                         Vector2 pos, bool shown) {
    HoldButton* b = Press(parent, h, "Action", label, corner, pos, 130.0f);
    // Only the object is renamed; the widget keeps the name "Action", so gameplay code reads one
    // button whichever variant is shown.
    b->gameObject()->set_name(objectName);
    b->gameObject()->SetActive(shown);
    return b->gameObject();
}

// The robot's car form transforms with the "Action" button where the others get out.
void TransformButton(Transform* panel, ButtonHandler* h) {
    ActionButton(panel, h, "Transformation", "ROBOT", kTopRight, Vector2(-40.0f, -40.0f), false);
}

// Both buttons are made hidden on the same spot. Only the exit one is returned, for the panel's
// GetOutButton; the other has to be found by its object name.
GameObject* GetOut(Transform* panel, ButtonHandler* h) {
    TransformButton(panel, h);
    return ActionButton(panel, h, "GetOutButton", "EXIT", kTopRight, Vector2(-40.0f, -40.0f), false);
}

Image* Reload(Transform* panel) {
    RectTransform* rt = PlaceRect(panel, "Reload", kBottomRight, Vector2(-110.0f, 560.0f), Vector2(120.0f, 120.0f));
    Image* img = Picture(rt, kKnob, false, g_icons->knob);
    img->type = Image::Type::Filled;
    return img;
}

struct Pedals {
    ControlButtonManager* axis = nullptr;
};
Pedals AddPedals(Transform* panel, ButtonHandler* h, bool enabled) {
    Pedals p;
    RectTransform* holder = PlaceRect(panel, "Pedals", kBottomRight, Vector2(-60.0f, 60.0f), Vector2(360.0f, 200.0f));
    p.axis = holder->gameObject()->AddComponent<ControlButtonManager>();
    p.axis->set_enabled(enabled);
    // Both pedals feed the one axis "Vertical", told apart by kind, and both objects are called
    // "VerticalButton". Widths of 180 and 160 in the 360 holder leave 20 between them.
    Press(holder, h, "Vertical", "GO", kBottomRight, Vector2(0.0f, 0.0f), 180.0f, HoldButton::Kind::AxisPositive);
    Press(holder, h, "Vertical", "BRAKE", kBottomLeft, Vector2(0.0f, 0.0f), 160.0f, HoldButton::Kind::AxisNegative);
    return p;
}

// On foot and in flight: move, look, fire, and the moves of each state.
SubCharacterPanel* CharacterSub(Transform* parent, const std::string& name, ControlsType type, bool active,
                                const std::vector<std::pair<std::string, std::string>>& moves) {
    auto* p = Panel<SubCharacterPanel>(parent, name, type, active);
    auto* h = p->gameObject()->AddComponent<ButtonHandler>();
    p->widgets.MoveJoystick = MoveStick(p->transform(), true);
    Look look = LookArea(p->transform(), true);
    p->widgets.RotatePad = look.pad;
    p->widgets.AimJoystick = look.aim;
    // Main moves in an arc left of the fire area, powers along the top right.
    const Vector2 arc[] = {Vector2(-380.0f, 60.0f), Vector2(-400.0f, 230.0f), Vector2(-340.0f, 400.0f),
                           Vector2(-200.0f, 540.0f), Vector2(-40.0f, 580.0f), Vector2(-560.0f, 60.0f)};
    for (size_t i = 0; i < moves.size(); ++i) {
        // The order of `moves` decides the places. Entries 0 to 5 take the arc, the rest a row
        // leftwards in steps of 160: entry 6 sits at -40, entry 7 at -200. The unsigned difference
        // is computed only from 6 on, so it cannot wrap.
        Vector2 pos = i < std::size(arc) ? arc[i] : Vector2(-40.0f - 160.0f * static_cast<float>(i - std::size(arc)), -70.0f);
        Vector2 corner = i < std::size(arc) ? kBottomRight : kTopRight;
        // "Action" has to be among the first six entries, since its place is measured from the
        // bottom right; on foot it is entry 4, at (-40, 580). The panel and the pad share that
        // corner, so the position holds under either parent.
        if (moves[i].first != "Action") {
            Press(look.area, h, moves[i].first, moves[i].second, corner, pos, 130.0f);
            continue;
        }
        // On the ground the use button (get in, take, metro) and, for the robot, the transform
        // button in its place, directly under the panel where the player set-up finds them.
        ActionButton(p->transform(), h, "GetInButton", moves[i].second.c_str(), kBottomRight, pos, true);
        if (type == ControlsType::OnFoot) ActionButton(p->transform(), h, "Transformation", "CAR", kBottomRight, pos, false);
    }
    return p;
}

}  // namespace

GameObject* ControlsLayout::Build(Transform* game) {
    RectTransform* controls = PlaceRect(game, "Controls", kBottomLeft, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
    controls->set_anchorMax(Vector2(1.0f, 1.0f));
    controls->set_sizeDelta(Vector2(0.0f, 0.0f));
    Icons icons{TextureAssets::LoadSprite("UI/Controls/ring.png"), TextureAssets::LoadSprite("UI/Controls/knob.png"),
                TextureAssets::LoadSprite("UI/Controls/button.png"), TextureAssets::LoadSprite("UI/Controls/wheel.png")};
    g_icons = &icons;
    GameObject* go = controls->gameObject();
    // Woken once whole, so every widget registers the names it was given.
    go->SetActive(false);
    go->AddComponent<CanvasGroup>();
    go->AddComponent<TouchControlsVisibility>();
    auto* mpm = go->AddComponent<MenuPanelManager>();

    // The character: on foot (shown first) and in flight.
    auto* character = Panel<SubPanelsController>(controls, "Character", ControlsType::Character, true);
    auto* onFoot = CharacterSub(character->transform(), "OnGroundControls", ControlsType::OnFoot, true,
                                {{"Jump", "JUMP"}, {"Jab", "JAB"}, {"Cross", "KICK"}, {"Sprint", "RUN"}, {"Action", "USE"},
                                 {"Crouch", "CROUCH"}, {"ShootRope", "ROPE"}, {"Fly", "FLY"}, {"SuperKick", "SUPER"},
                                 {"Laser", "LASER"}, {"Flame", "FLAME"}, {"Webthrow", "WEB"}, {"Ballonthrow", "BALL"},
                                 {"Bubblethrow", "BUBBLE"}});
    auto* onFly = CharacterSub(character->transform(), "OnFly", ControlsType::OnFly, false,
                               {{"Fly", "LAND"}, {"Sprint", "BOOST"}, {"ShootRope", "ROPE"}, {"Laser", "LASER"},
                                {"Flame", "FLAME"}, {"Webthrow", "WEB"}, {"Ballonthrow", "BALL"},
                                {"Bubblethrow", "BUBBLE"}});
    // These positions are the indices given to SetControlsSubPanel: 0 on foot, 1 in flight. The
    // one built active has to be at 0, where the controller's current index starts, or the first
    // switch would hide the wrong object.
    character->ControlPanels = {onFoot->gameObject(), onFly->gameObject()};
    // The panel manager finds its first active panel through this animator and throws when it is
    // not set, so it must be in place before the root wakes.
    mpm->FirstOpen = character->panelAnimator();

    // Car: the wheel and pedals.
    {
        auto* car = Panel<CarControlPanel>(controls, "Car", ControlsType::Car, false);
        auto* h = car->gameObject()->AddComponent<ButtonHandler>();
        // The touch area is 420 wide and the picture 360, so a finger may miss the rim by 30 on
        // each side and still land on the wheel's area.
        RectTransform* area = PlaceRect(car->transform(), "Wheel", kBottomLeft, Vector2(80.0f, 80.0f), Vector2(420.0f, 420.0f));
        Picture(area, kArea, true);
        RectTransform* image = PlaceRect(area, "WheelImage", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), Vector2(360.0f, 360.0f));
        Picture(image, kKnob, false, g_icons->wheel);
        area->gameObject()->AddComponent<Wheel>()->WheelImage = image->gameObject();
        AddPedals(car->transform(), h, true);
        TransformButton(car->transform(), h);
        ActionButton(car->transform(), h, "GetOutButton", "EXIT", kTopRight, Vector2(-40.0f, -40.0f), true);
    }
    // Motorbike and bicycle: steer with a sideways stick.
    for (auto [name, type] : {std::pair{"Moto", ControlsType::Moto}, std::pair{"Bike", ControlsType::Bike}}) {
        auto* bike = Panel<BikeControlPanel>(controls, name, type, false);
        auto* h = bike->gameObject()->AddComponent<ButtonHandler>();
        // Steering alone, as "Vertical" belongs to the pedals below. Stick and pedals both start
        // disabled and are handed to the panel.
        bike->Joysticks = {MoveStick(bike->transform(), false, Joystick::AxisOption::OnlyHorizontal)};
        bike->ButtonManager = AddPedals(bike->transform(), h, false).axis;
        Press(bike->transform(), h, "Jump", "JUMP", kBottomRight, Vector2(-440.0f, 60.0f), 130.0f);
        bike->GetOutButton = GetOut(bike->transform(), h);
        bike->GetInAnimationLength = 1.0f;
    }
    // Tank: drive with the stick, turn the turret on the look pad, fire.
    {
        auto* tank = Panel<TankControlPanel>(controls, "Tank", ControlsType::Tank, false);
        auto* h = tank->gameObject()->AddComponent<ButtonHandler>();
        tank->Joysticks = {MoveStick(tank->transform(), false)};
        Look look = LookArea(tank->transform(), false);
        Press(look.area, h, "Fire", "FIRE", kBottomRight, Vector2(-90.0f, 260.0f), 220.0f, HoldButton::Kind::Button, kFire);
        tank->ReloadIndicator = Reload(tank->transform());
        tank->GetOutButton = GetOut(tank->transform(), h);
        tank->GetInAnimationLength = 1.0f;
    }
    // Helicopter: fly with the left stick, climb with the right one, look (and so turn the nose)
    // on the pad; the get-out button comes 5 s after getting in and only while it stands.
    {
        auto* copter = Panel<HelicopterControlPanel>(controls, "Copter", ControlsType::Copter, false);
        auto* h = copter->gameObject()->AddComponent<ButtonHandler>();
        // The pad is made before the sticks because the climb stick's 760 x 700 area covers part
        // of its 1100 x 1080: later siblings lie on top, so touches there go to the stick. The pad
        // keeps a strip 340 wide on the left and 380 high above.
        Look look = LookArea(copter->transform(), false);
        copter->RotatePad = look.pad;
        copter->MoveJoystick = MoveStick(copter->transform(), false);
        copter->ClimbJoystick = MoveStick(copter->transform(), false, Joystick::AxisOption::OnlyVertical, "Vertical_Heli", kBottomRight);
        // Starts 800 in from the right, 40 past the climb area's edge at 760.
        Press(copter->transform(), h, "Fire2", "FIRE", kBottomRight, Vector2(-800.0f, 60.0f), 160.0f,
              HoldButton::Kind::Button, kFire);
        copter->ReloadIndicator = Reload(copter->transform());
        copter->GetOutButton = GetOut(copter->transform(), h);
    }
    // Mech: walks like the character, turns on the spot when it is the big-foot kind.
    {
        auto* mech = Panel<MechControlPanel>(controls, "Mech", ControlsType::Mech, false);
        auto* h = mech->gameObject()->AddComponent<ButtonHandler>();
        mech->MoveJoystick = MoveStick(mech->transform(), false);
        Look look = LookArea(mech->transform(), true);
        mech->RotatePad = look.pad;
        mech->AimJoystick = look.aim;
        mech->ReloadIndicator = Reload(mech->transform());
        mech->GetOutButton = GetOut(mech->transform(), h);
        // The pair spans 800 to 940 and 960 to 1100, clear of the move area's 760 but over the
        // look pad, which begins at 820 on a 1920 screen; being made later, they lie above it.
        mech->RotateLeft = Press(mech->transform(), h, "TurnLeft", "LEFT", kBottomLeft, Vector2(800.0f, 60.0f))->gameObject();
        mech->RotateRight = Press(mech->transform(), h, "TurnRight", "RIGHT", kBottomLeft, Vector2(960.0f, 60.0f))->gameObject();
        mech->RotateLeft->SetActive(false);
        mech->RotateRight->SetActive(false);
        mech->GetInAnimationLength = 1.0f;
    }

    // On waking it lists the panels below and throws when two share a ControlsType, so a panel
    // added above needs a type of its own.
    go->AddComponent<ControlsPanelManager>();
    g_icons = nullptr;
    go->SetActive(true);
    return go;
}

GameObject* ControlsLayout::BuildInterface(bool asTemplate, GameObject* playerBody) {
    auto make = [asTemplate](const char* name) { return asTemplate ? GameObject::CreateTemplate(name) : GameObject::Create(name); };
    GameObject* ui = make("UI");
    // The in-game screen: the root searched for the interface's elements.
    ui->AddComponent<Game::UI::UIGame>();
    // The names "UI", "Canvas" and "Game" with Build's "Controls" form ControlsPanelManager::Path,
    // by which the manager is found while none is registered; renaming one breaks that lookup.
    GameObject* canvasObject = make("Canvas");
    canvasObject->transform()->SetParent(ui->transform(), false);
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* gameUi = make("Game");
    auto* gameRect = gameUi->AddComponent<RectTransform>();
    gameRect->SetParent(canvasObject->transform(), false);
    gameRect->set_anchorMin(Vector2(0.0f, 0.0f));
    gameRect->set_anchorMax(Vector2(1.0f, 1.0f));
    gameRect->set_sizeDelta(Vector2(0.0f, 0.0f));
    Build(gameRect);
    CrosshairHud::Build(gameRect);
    WeaponPanelLayout::Build(gameRect);
    // With no body the displays are still built, with null links.
    AmmoHud::Build(gameRect, playerBody ? playerBody->GetComponent<WeaponController>() : nullptr);
    RectTransform* hud = HudLayout::Build(canvasObject->transform(), playerBody ? playerBody->GetComponent<::Player>() : nullptr);
    // Needs the UIGame added at the start, and the mission screens need the HUD's rect, so both
    // come last.
    Game::UI::ScreenLayouts::BuildGame(canvasObject->transform(), ui->GetComponent<Game::UI::UIGame>());
    Game::UI::MissionScreens::Build(canvasObject->transform(), hud);
    return ui;
}

void TouchControlsVisibility::Start() { Show(Input::touchSupported()); }

void TouchControlsVisibility::Update() {
    // Showing is one-way: after the first finger nothing here hides the controls again.
    if (shown_) return;
    for (int i = 0; i < Input::touchCount(); ++i) {
        // A mouse can appear in the touch list; skipping it keeps a desktop click from bringing up
        // the controls.
        if (!Input::Internal_IsMouseTouch(i)) {
            Show(true);
            return;
        }
    }
}

void TouchControlsVisibility::Show(bool on) {
    shown_ = on;
    // Alpha alone would leave unseen widgets catching clicks, so the group also stops taking them.
    // The object stays active, because Update on it has to keep running to notice the first
    // finger.
    if (auto* g = GetComponent<CanvasGroup>()) {
        g->set_alpha(on ? 1.0f : 0.0f);
        g->blocksRaycasts = on;
        g->interactable = on;
    }
}
