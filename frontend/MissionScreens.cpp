#include "frontend/MissionScreens.h"

#include <string>

#include "frontend/InterfaceRects.h"
#include "frontend/MenuPanelManager.h"
#include "missions/DialogManager.h"
#include "missions/QwestTimerManager.h"
#include "platform/anim/Animator.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace Game::UI {
namespace {

RectTransform* Stretched(Transform* parent, const std::string& name) {
    RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));
    rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
    return rt;
}

Text* Label(RectTransform* rt, int fontSize, TextAnchor alignment) {
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->raycastTarget = false;
    return t;
}

// The countdown under the pause button; the timer sits on the holder so hiding the text stops nothing.
void Countdown(RectTransform* root) {
    RectTransform* holder = PlaceRect(root, MissionScreens::TimerName, Vector2(0.5f, 1.0f), Vector2(0.0f, -120.0f), Vector2(320.0f, 90.0f));
    RectTransform* back = Stretched(holder, "TimerText");
    Text* text = Label(back, 72, TextAnchor::MiddleCenter);
    text->set_color(Color(1.0f, 0.85f, 0.3f, 1.0f));
    back->gameObject()->SetActive(false);
    // Woken only once it knows its text (a live build wakes components as they are added).
    holder->gameObject()->SetActive(false);
    holder->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestTimerManager>()->TimerText = text;
    holder->gameObject()->SetActive(true);
}

Image* Fill(RectTransform* rt, const Color& c) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(c);
    img->raycastTarget = false;
    return img;
}

const Color kBox(0.06f, 0.07f, 0.1f, 0.92f);
const Color kGold(1.0f, 0.85f, 0.3f, 1.0f);
const Color kGrey(0.7f, 0.72f, 0.76f, 1.0f);

// The dialog panel: one of the HUD's panels, so opening it puts the bars and the log away; the
// manager sits on the missions' root, which stays active, and reads the continue keys there.
void Dialogs(RectTransform* root, RectTransform* hud) {
    RectTransform* panel = Stretched(hud, MissionScreens::DialogPanelName);
    auto* animator = panel->gameObject()->AddComponent<Animator>();
    RectTransform* box = PlaceRect(panel, "Box", Vector2(0.5f, 0.0f), Vector2(0.0f, 40.0f), Vector2(1600.0f, 340.0f));
    Fill(box, kBox);
    RectTransform* portrait = PlaceRect(box, "Portrait", Vector2(0.0f, 0.5f), Vector2(40.0f, 0.0f), Vector2(128.0f, 128.0f));
    portrait->set_pivot(Vector2(0.0f, 0.5f));
    portrait->set_localScale(Vector3(2.0f, 2.0f, 1.0f));
    Image* face = Fill(portrait, Color::white());
    RectTransform* actor = PlaceRect(box, "Actor", Vector2(0.0f, 1.0f), Vector2(340.0f, -24.0f), Vector2(800.0f, 56.0f));
    Text* actorText = Label(actor, 44, TextAnchor::MiddleLeft);
    actorText->set_color(kGold);
    RectTransform* name = PlaceRect(box, "DialogName", Vector2(1.0f, 1.0f), Vector2(-30.0f, -24.0f), Vector2(420.0f, 50.0f));
    Text* nameText = Label(name, 30, TextAnchor::MiddleRight);
    nameText->set_color(kGrey);
    RectTransform* line = PlaceRect(box, "DialogText", Vector2(0.0f, 1.0f), Vector2(340.0f, -90.0f), Vector2(1220.0f, 190.0f));
    Text* lineText = Label(line, 40, TextAnchor::UpperLeft);
    RectTransform* hint = PlaceRect(box, "Hint", Vector2(1.0f, 0.0f), Vector2(-30.0f, 16.0f), Vector2(600.0f, 40.0f));
    Text* hintText = Label(hint, 26, TextAnchor::MiddleRight);
    hintText->set_text("SPACE or click: continue");
    hintText->set_color(kGrey);
    panel->gameObject()->SetActive(false);

    GameObject* holder = root->gameObject();
    auto* manager = holder->AddComponent<Game::DialogSystem::DialogManager>();
    manager->DialogPanel = animator;
    manager->MenuManager = hud->gameObject()->GetComponent<MenuPanelManager>();
    manager->DialogText = lineText;
    manager->DialogName = nameText;
    manager->ActorText = actorText;
    manager->ActorImage = face;
    manager->Talvia = TextureAssets::LoadSprite("UI/Dialogs/Talvia.png");
    manager->TeoBrannik = TextureAssets::LoadSprite("UI/Dialogs/TeoBrannik.png");
    manager->Corvath = TextureAssets::LoadSprite("UI/Dialogs/Corvath.png");
}

}  // namespace

RectTransform* MissionScreens::Build(Transform* canvas, RectTransform* hud) {
    RectTransform* root = Stretched(canvas, RootName);
    // Woken only once its parts are linked (a live build wakes components as they are added).
    root->gameObject()->SetActive(false);
    Countdown(root);
    if (hud) Dialogs(root, hud);
    root->gameObject()->SetActive(true);
    return root;
}

}  // namespace Game::UI
