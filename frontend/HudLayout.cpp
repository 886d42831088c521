#include "frontend/HudLayout.h"

#include <string>
#include <vector>

#include "frontend/CurrentRelationsView.h"
#include "frontend/DangerIndicator.h"
#include "frontend/InGameLogManager.h"
#include "foundation/MetroManager.h"
#include "frontend/InterfaceRects.h"
#include "frontend/MiniMap.h"
#include "missions/CutsceneManager.h"
#include "npc/FactionsManager.h"
#include "npc/GameEvent.h"
#include "frontend/MenuPanelManager.h"
#include "platform/anim/Animator.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/CharacterStatDisplay.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "weapons/ComboEffects.h"
#include "weapons/ComboManager.h"
#include "weapons/SpecialWeaponComboController.h"

using namespace platform;

namespace {

const Vector2 kTopLeft(0.0f, 1.0f);
const Color kHealth(0.86f, 0.16f, 0.14f, 1.0f);
const Color kStamina(0.95f, 0.78f, 0.16f, 1.0f);
const Color kBarBack(0.05f, 0.06f, 0.08f, 0.6f);

using Game::UI::NewRect;

// Covers its parent.
RectTransform* Stretched(Transform* parent, const std::string& name) {
    RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));
    rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
    return rt;
}

RectTransform* AtTopLeft(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(kTopLeft);
    rt->set_anchorMax(kTopLeft);
    rt->set_pivot(kTopLeft);
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return rt;
}

Image* Fill(RectTransform* rt, const Color& c) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(c);
    img->raycastTarget = false;
    return img;
}

// A bar a stat drives: a dark back, the fill the slider stretches, and the blink overlay.
Game::Character::Stats::StatBar* Bar(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, const Color& colour) {
    RectTransform* rt = AtTopLeft(parent, name, pos, size);
    Fill(rt, kBarBack);
    RectTransform* area = Stretched(rt, "Fill Area");
    area->set_sizeDelta(Vector2(-6.0f, -6.0f));
    RectTransform* fill = Stretched(area, "Fill");
    Fill(fill, colour);
    RectTransform* blink = Stretched(rt, "Blink");
    Fill(blink, Color(colour.r, colour.g, colour.b, 0.0f));
    blink->gameObject()->AddComponent<Animator>();
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->set_interactable(false);
    slider->set_minValue(0.0f);
    slider->set_maxValue(1.0f);
    slider->SetValueWithoutNotify(1.0f);
    auto* bar = rt->gameObject()->AddComponent<Game::Character::Stats::StatBar>();
    bar->DoSetColor = true;
    bar->BarColor = colour;
    return bar;
}

// The combo meter at the top right (count and weapon over the time left to the next kill), the
// scene's combo counter on the HUD root, and the combo rewards that count every kill.
void BuildComboMeter(RectTransform* root, RectTransform* game) {
    RectTransform* panel = NewRect(game, HudLayout::ComboMeterName);
    panel->set_anchorMin(Vector2(1.0f, 1.0f));
    panel->set_anchorMax(Vector2(1.0f, 1.0f));
    panel->set_pivot(Vector2(1.0f, 1.0f));
    panel->set_sizeDelta(Vector2(520.0f, 96.0f));
    panel->set_anchoredPosition(Vector2(-40.0f, -150.0f));
    Fill(panel, kBarBack);
    RectTransform* label = AtTopLeft(panel, "ComboText", Vector2(16.0f, -6.0f), Vector2(488.0f, 56.0f));
    auto* text = label->gameObject()->AddComponent<Text>();
    text->fontSize = 40;
    text->set_color(Color(1.0f, 0.84f, 0.25f, 1.0f));
    text->alignment = TextAnchor::MiddleRight;
    text->raycastTarget = false;
    RectTransform* bar = AtTopLeft(panel, "ComboTime", Vector2(16.0f, -68.0f), Vector2(488.0f, 14.0f));
    Fill(bar, Color(0.0f, 0.0f, 0.0f, 0.5f));
    RectTransform* area = Stretched(bar, "Fill Area");
    RectTransform* fill = Stretched(area, "Fill");
    Fill(fill, Color(1.0f, 0.84f, 0.25f, 1.0f));
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->set_interactable(false);
    slider->set_minValue(0.0f);
    slider->set_maxValue(1.0f);
    slider->SetValueWithoutNotify(1.0f);

    auto* manager = root->gameObject()->AddComponent<ComboManager>();
    manager->ComboPanel = panel->gameObject();
    manager->ComboMeterText = text;
    manager->ComboMeterSlider = slider;

    // Every kill in a row counts: three bring an experience bonus, five a health bonus.
    RectTransform* combos = NewRect(root, "Combos");
    auto* experience = combos->gameObject()->AddComponent<ExperienceBurstCombo>();
    auto* health = combos->gameObject()->AddComponent<HPRegenCombo>();
    auto* controller = combos->gameObject()->AddComponent<SpecialWeaponComboController>();
    controller->WeaponDependent = false;
    SpecialWeaponComboController::ComboEffectTrigger three, five;
    three.ComboTriggerMultiplier = 3;
    three.ComboEffects.push_back(experience);
    five.ComboTriggerMultiplier = 5;
    five.ComboEffects.push_back(health);
    controller->comboEffectTriggers = {three, five};
}

// The police's attention as wanted stars at the top right: dim stars behind, the half star on the
// way over them, the whole stars in front. The relations raise the panel's event after every change
// of a standing (linked by `HudLayout::Link`), and its listener has the view read the standing again.
void BuildWantedStars(RectTransform* game) {
    constexpr float kStar = 56.0f;
    constexpr float kIconPixels = 128.0f;  // the icon tool draws 128-pixel pictures
    std::shared_ptr<Sprite> star = TextureAssets::LoadSprite("UI/HUD/star.png");
    RectTransform* panel = NewRect(game, HudLayout::WantedStarsName);
    panel->set_anchorMin(Vector2(1.0f, 1.0f));
    panel->set_anchorMax(Vector2(1.0f, 1.0f));
    panel->set_pivot(Vector2(1.0f, 1.0f));
    panel->set_sizeDelta(Vector2(kStar * CurrentRelationsView::MaxStars, kStar));
    panel->set_anchoredPosition(Vector2(-40.0f, -24.0f));
    // A row of stars, whole ones from the left, the last one cut where the rectangle ends.
    auto stars = [&](RectTransform* rt, const Color& colour) {
        Image* img = Fill(rt, colour);
        img->set_sprite(star);
        img->type = Image::Type::Tiled;
        img->pixelsPerUnitMultiplier = kIconPixels / kStar;
    };
    stars(Stretched(panel, "Back"), Color(0.05f, 0.06f, 0.08f, 0.45f));
    auto bar = [&](const char* name, const Color& colour) {
        RectTransform* rt = Stretched(panel, name);
        RectTransform* fill = Stretched(Stretched(rt, "Fill Area"), "Fill");
        stars(fill, colour);
        auto* slider = rt->gameObject()->AddComponent<Slider>();
        slider->fillRect = fill;
        slider->set_interactable(false);
        slider->SetValueWithoutNotify(0.0f);
        return slider;
    };
    Slider* sub = bar("HalfStars", Color(1.0f, 0.62f, 0.18f, 0.6f));
    Slider* whole = bar("Stars", Color(1.0f, 0.86f, 0.22f, 1.0f));
    // Woken once it knows its bars (a live build wakes components as they are added).
    panel->gameObject()->SetActive(false);
    auto* view = panel->gameObject()->AddComponent<CurrentRelationsView>();
    view->RelationSlider = whole;
    view->RelationSubSlider = sub;
    auto* changed = panel->gameObject()->AddComponent<Game::Events::GameEvent>();
    auto* listener = panel->gameObject()->AddComponent<Game::Events::GameEventListener>();
    listener->Event = changed;
    listener->Response.push_back(ButtonCall{panel->gameObject(), "UpdateValues"});
    panel->gameObject()->SetActive(true);
}

// Every object under `root`, depth first.
template <class F>
void Walk(GameObject* root, F&& visit) {
    visit(root);
    for (int i = 0; i < root->transform()->childCount(); ++i) Walk(root->transform()->GetChild(i)->gameObject(), visit);
}

}  // namespace

void HudLayout::Link(const std::vector<GameObject*>& roots) {
    Game::Factions::FactionsManager* factions = nullptr;
    Game::Events::GameEvent* changed = nullptr;
    for (GameObject* root : roots)
        Walk(root, [&](GameObject* go) {
            if (auto* f = go->GetComponent<Game::Factions::FactionsManager>()) factions = f;
            if (go->name() == WantedStarsName)
                if (auto* e = go->GetComponent<Game::Events::GameEvent>()) changed = e;
        });
    if (factions && changed && !factions->m_RelationChangeEvent) factions->m_RelationChangeEvent = changed;
    MiniMap* map = nullptr;
    Image* arrow = nullptr;
    for (GameObject* root : roots)
        Walk(root, [&](GameObject* go) {
            if (auto* m = go->GetComponent<MiniMap>()) map = m;
            if (go->name() == MiniMapPlayerIconName)
                if (auto* img = go->GetComponent<Image>()) arrow = img;
        });
    if (!map || !arrow) return;
    if (!map->PlayerIcon) map->PlayerIcon = arrow;
    // The map's camera draws into a part of the screen given in screen fractions, as anchors are.
    const Vector2 middle = map->MiniMapRect.center();
    arrow->rectTransform()->set_anchorMin(middle);
    arrow->rectTransform()->set_anchorMax(middle);
    arrow->rectTransform()->set_anchoredPosition(Vector2(0.0f, 0.0f));
}

RectTransform* HudLayout::Build(Transform* canvas, ::Player* player) {
    RectTransform* root = Stretched(canvas, RootName);
    auto* panels = root->gameObject()->AddComponent<MenuPanelManager>();

    // The playing HUD: shown unless the death screen is.
    RectTransform* game = Stretched(root, "HudPanel");
    auto* gamePanel = game->gameObject()->AddComponent<Animator>();
    auto* healthBar = Bar(game, HealthBarName, Vector2(40.0f, -36.0f), Vector2(420.0f, 30.0f), kHealth);
    auto* staminaBar = Bar(game, StaminaBarName, Vector2(40.0f, -74.0f), Vector2(320.0f, 18.0f), kStamina);
    if (player) {
        // A live body shows its values at once; a template body does when it is set up.
        const bool live = !player->gameObject()->isTemplate();
        if (!player->Health.StatDisplay) {
            player->Health.StatDisplay = healthBar;
            if (live) player->Health.Setup(player->Health.Current, player->Health.Max);
        }
        if (!player->stats.stamina.StatDisplay) {
            player->stats.stamina.StatDisplay = staminaBar;
            if (live) player->stats.stamina.Setup(player->stats.stamina.Current, player->stats.stamina.Max);
        }
    }

    RectTransform* logPanel = AtTopLeft(game, "InGameLog", Vector2(40.0f, -120.0f), Vector2(600.0f, 200.0f));
    // The shown lines stack down from the top, oldest first, instead of drawing over each other;
    // the start mark and the waiting (inactive) lines take no place.
    auto* stack = logPanel->gameObject()->AddComponent<VerticalLayoutGroup>();
    stack->childControlWidth = stack->childControlHeight = false;
    stack->childForceExpandWidth = stack->childForceExpandHeight = false;
    RectTransform* start = AtTopLeft(logPanel, "LogStart", Vector2(0.0f, 0.0f), Vector2(600.0f, 40.0f));
    start->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    RectTransform* line = AtTopLeft(logPanel, "LogLine", Vector2(0.0f, 0.0f), Vector2(600.0f, 40.0f));
    auto* lineText = line->gameObject()->AddComponent<Text>();
    lineText->fontSize = 30;
    lineText->raycastTarget = false;
    line->gameObject()->SetActive(false);
    auto* log = logPanel->gameObject()->AddComponent<InGameLogManager>();
    log->TextSample = lineText;
    log->InGameLogPanel = logPanel->gameObject();
    log->StartTextPosition = start;

    // Vehicles and the metro: the get-in and get-out prompts the vehicle manager shows, the metro
    // prompt at a station's door; the pick-ups' take button, the super kick's prompt and the robot's
    // transform prompt (in the get-in prompt's place, which a robot never shows).
    for (const char* name : {GetInVehicleName, GetOutVehicleName, TakePickUpName, GetInMetroName, SuperKickName, TransformName}) {
        RectTransform* prompt = NewRect(game, name);
        prompt->set_anchorMin(Vector2(0.5f, 0.0f));
        prompt->set_anchorMax(Vector2(0.5f, 0.0f));
        prompt->set_sizeDelta(Vector2(420.0f, 64.0f));
        prompt->set_anchoredPosition(Vector2(0.0f, name == TakePickUpName ? 300.0f : name == SuperKickName ? 380.0f : 220.0f));
        Fill(prompt, kBarBack);
        auto* label = Stretched(prompt, "Label")->gameObject()->AddComponent<Text>();
        label->set_text(name == GetInVehicleName    ? "F  Get in"
                        : name == GetOutVehicleName ? "F  Get out"
                        : name == GetInMetroName    ? "F  Metro"
                        : name == TakePickUpName    ? "F  Take"
                        : name == TransformName     ? "F  Transform"
                                                    : "G  Super kick");
        label->fontSize = 36;
        label->alignment = TextAnchor::MiddleCenter;
        label->raycastTarget = false;
        prompt->gameObject()->SetActive(false);
    }
    // The pulsing warning at the top centre, hidden until something is dangerous; below the strip of
    // the free-gold offer, which waits up there for minutes and would hide it.
    RectTransform* dangerRoot = Stretched(game, "DangerIndicator");
    RectTransform* danger = NewRect(dangerRoot, "DangerPanel");
    danger->set_anchorMin(Vector2(0.5f, 1.0f));
    danger->set_anchorMax(Vector2(0.5f, 1.0f));
    danger->set_pivot(Vector2(0.5f, 1.0f));
    danger->set_sizeDelta(Vector2(900.0f, 70.0f));
    danger->set_anchoredPosition(Vector2(0.0f, -280.0f));
    Fill(danger, Color(0.75f, 0.05f, 0.05f, 0.7f));
    auto* dangerText = Stretched(danger, "DangerText")->gameObject()->AddComponent<Text>();
    dangerText->fontSize = 40;
    dangerText->alignment = TextAnchor::MiddleCenter;
    dangerText->raycastTarget = false;
    // Woken only once it knows its panel (a live build wakes components as they are added).
    dangerRoot->gameObject()->SetActive(false);
    auto* indicator = dangerRoot->gameObject()->AddComponent<DangerIndicator>();
    indicator->Panel = danger->gameObject();
    indicator->Text = dangerText;
    danger->gameObject()->SetActive(false);
    dangerRoot->gameObject()->SetActive(true);

    BuildComboMeter(root, game);
    BuildWantedStars(game);
    // Placed over the mini-map when the map is linked; part of the playing HUD, so the full map of
    // the metro, which shows the hero's own mark instead, puts it away with the rest.
    RectTransform* arrow = NewRect(game, MiniMapPlayerIconName);
    arrow->set_sizeDelta(Vector2(56.0f, 56.0f));
    // Red, against the map's sand, green and grey.
    Image* arrowImage = Fill(arrow, Color(0.95f, 0.15f, 0.1f, 1.0f));
    arrowImage->set_sprite(TextureAssets::LoadSprite("UI/HUD/arrow.png"));

    // Cutscenes: a cover over the whole screen whose colour the cutscene fades.
    RectTransform* cutscene = Stretched(root, "CutscenePanel");
    auto* cutscenePanel = cutscene->gameObject()->AddComponent<Animator>();
    Fill(Stretched(cutscene, "Cover"), Color(0.0f, 0.0f, 0.0f, 0.0f));
    cutscene->gameObject()->SetActive(false);
    auto* cutscenes = root->gameObject()->AddComponent<CutscenePanel>();
    cutscenes->CutsceneAnimator = cutscenePanel;
    cutscenes->mainAnimator = gamePanel;
    cutscenes->MenuManager = panels;

    // The station map: over the full map, a tap on a station chooses it and a second tap rides there.
    RectTransform* metro = Stretched(root, "MetroPanel");
    auto* metroPanel = metro->gameObject()->AddComponent<Animator>();
    RectTransform* taps = Stretched(metro, "MapArea");
    Image* tapArea = Fill(taps, Color(0.0f, 0.0f, 0.0f, 0.0f));
    tapArea->raycastTarget = true;
    taps->gameObject()->AddComponent<TouchPadForUserMark>();
    RectTransform* banner = NewRect(metro, "Title");
    banner->set_anchorMin(Vector2(0.5f, 1.0f));
    banner->set_anchorMax(Vector2(0.5f, 1.0f));
    banner->set_pivot(Vector2(0.5f, 1.0f));
    banner->set_sizeDelta(Vector2(1100.0f, 80.0f));
    banner->set_anchoredPosition(Vector2(0.0f, -130.0f));
    Fill(banner, kBarBack);
    auto* title = Stretched(banner, "Label")->gameObject()->AddComponent<Text>();
    title->set_text(MetroTitle);
    title->fontSize = 36;
    title->alignment = TextAnchor::MiddleCenter;
    title->raycastTarget = false;
    metro->gameObject()->SetActive(false);
    auto* stations = metro->gameObject()->AddComponent<Game::GlobalComponent::MetroPanel>();
    stations->MetroPaneleAnimator = metroPanel;
    // The stations keep their ring on the open map, drawn larger.
    stations->MenuMapSprite = platform::TextureAssets::LoadSprite("UI/Controls/ring.png");
    stations->MetroMapSprite = stations->MenuMapSprite;
    stations->NormalScale = 30.0f;
    stations->MenuManager = panels;

    // The death screen: a black cover the death manager fades, and its message.
    RectTransform* dead = Stretched(root, "DeadPanel");
    auto* deadPanel = dead->gameObject()->AddComponent<Animator>();
    Image* black = Fill(Stretched(dead, "BlackScreen"), Color(0.0f, 0.0f, 0.0f, 0.0f));
    auto* message = Stretched(dead, "DeadMessageText")->gameObject()->AddComponent<Text>();
    message->fontSize = 72;
    message->alignment = TextAnchor::MiddleCenter;
    message->raycastTarget = false;
    dead->gameObject()->SetActive(false);

    panels->FirstOpen = gamePanel;
    auto* die = root->gameObject()->AddComponent<PlayerDieManager>();
    die->Links.MenuManager = panels;
    die->Links.DeadPanel = deadPanel;
    die->Links.BlackScreen = black;
    die->Links.DeadMessageText = message;
    die->BlackScreenLevel = 1.0f;
    die->DeadMessage = DeathMessage;
    return root;
}
