#include "frontend/ScreenLayouts.h"

#include <string>

#include "economy/AdCallers.h"
#include "frontend/BackButton.h"
#include "frontend/InterfaceRects.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/UIGame.h"
#include "frontend/UIMenu.h"
#include "frontend/UniversalYesNoPanel.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace Game::UI {
namespace {

const Vector2 kCentre(0.5f, 0.5f);
const Color kDim(0.0f, 0.0f, 0.0f, 0.6f);
const Color kBox(0.1f, 0.12f, 0.16f, 0.95f);
const Color kButton(0.2f, 0.24f, 0.3f, 1.0f);
const Color kHighlight(0.85f, 0.55f, 0.12f, 1.0f);

RectTransform* Stretched(Transform* parent, const std::string& name) {
    RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));
    rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
    return rt;
}

RectTransform* Centred(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    RectTransform* rt = PlaceRect(parent, name, kCentre, pos, size);
    rt->set_pivot(kCentre);
    return rt;
}

Image* Fill(RectTransform* rt, const Color& c, bool target) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(c);
    img->raycastTarget = target;
    return img;
}

Text* Label(RectTransform* on, const std::string& name, const std::string& text, Vector2 pos, Vector2 size, int fontSize) {
    auto* t = Centred(on, name, pos, size)->gameObject()->AddComponent<Text>();
    t->set_text(text);
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// A labelled button sending `operation` to `target` when clicked.
Button* MakeButton(RectTransform* on, const std::string& name, const std::string& text, Vector2 pos, Vector2 size, GameObject* target,
                   const char* operation, const Color& colour = kButton) {
    RectTransform* rt = Centred(on, name, pos, size);
    Fill(rt, colour, true);
    Label(rt, "Label", text, Vector2(0.0f, 0.0f), size, 40);
    auto* b = rt->gameObject()->AddComponent<Button>();
    if (target) b->onClickCalls.push_back({target, operation});
    return b;
}

// A modal box: a dim cover over the screen and a box in its middle, with a title.
RectTransform* Modal(Transform* parent, const std::string& name, const std::string& title, Vector2 size) {
    RectTransform* cover = Stretched(parent, name);
    Fill(cover, kDim, true);
    RectTransform* box = Centred(cover, "Box", Vector2(0.0f, 0.0f), size);
    Fill(box, kBox, true);
    Label(box, "Title", title, Vector2(0.0f, size.y * 0.5f - 70.0f), Vector2(size.x - 40.0f, 80.0f), 56);
    return box;
}

UniversalYesNoPanel* YesNo(Transform* parent) {
    RectTransform* root = Stretched(parent, ScreenLayouts::YesNoPanelName);
    auto* panel = root->gameObject()->AddComponent<UniversalYesNoPanel>();
    RectTransform* box = Modal(root, "Content", "", Vector2(1000.0f, 520.0f));
    GameObject* content = box->parent()->gameObject();
    panel->Content = content;
    panel->HeaderText = box->transform()->Find("Title")->gameObject()->GetComponent<Text>();
    panel->MessageText = Label(box, "Message", "", Vector2(0.0f, 30.0f), Vector2(900.0f, 200.0f), 40);
    GameObject* self = root->gameObject();
    panel->YesButton = MakeButton(box, "Yes", "YES", Vector2(-220.0f, -170.0f), Vector2(340.0f, 110.0f), self, "YesClick");
    panel->NoButton = MakeButton(box, "No", "NO", Vector2(220.0f, -170.0f), Vector2(340.0f, 110.0f), self, "NoClick", kHighlight);
    panel->NoButton->gameObject()->AddComponent<BackButton>();
    Button* cross = MakeButton(box, "Close", "X", Vector2(440.0f, 200.0f), Vector2(90.0f, 90.0f), self, "HidePanel");
    cross->gameObject()->AddComponent<BackButton>();
    panel->CrossButton = cross->gameObject();
    cross->gameObject()->SetActive(false);
    content->SetActive(false);
    return panel;
}

}  // namespace

void ScreenLayouts::BuildGame(Transform* canvas, UIGame* screen) {
    GameObject* ui = screen->gameObject();
    // Escape (the back key) presses the pause button while nothing over it has a back button.
    Button* pause = MakeButton(PlaceRect(canvas, "PauseArea", Vector2(0.5f, 1.0f), Vector2(0.0f, -20.0f), Vector2(120.0f, 90.0f)),
                               PauseButtonName, "II", Vector2(0.0f, 0.0f), Vector2(120.0f, 90.0f), ui, "OpenPause");
    pause->gameObject()->AddComponent<BackButton>();

    RectTransform* pausePanel = Stretched(canvas, PausePanelName);
    Fill(pausePanel, kDim, true);
    RectTransform* box = Centred(pausePanel, "Box", Vector2(0.0f, 0.0f), Vector2(760.0f, 560.0f));
    Fill(box, kBox, true);
    Label(box, "Title", "PAUSED", Vector2(0.0f, 190.0f), Vector2(700.0f, 100.0f), 72);
    Button* resume = MakeButton(box, "Resume", "RESUME", Vector2(0.0f, 30.0f), Vector2(520.0f, 120.0f), ui, "ClosePause", kHighlight);
    resume->gameObject()->AddComponent<BackButton>();
    MakeButton(box, "ExitToMenu", "EXIT TO MENU", Vector2(0.0f, -140.0f), Vector2(520.0f, 120.0f), ui, "ExitInMenu");
    pausePanel->gameObject()->SetActive(false);
    screen->pausePanel = pausePanel->gameObject();

    // The free-gold offer: a strip at the top that does not stop the play.
    RectTransform* gold = PlaceRect(canvas, "FreeGoldPanel", Vector2(0.5f, 1.0f), Vector2(0.0f, -130.0f), Vector2(900.0f, 130.0f));
    Fill(gold, kBox, true);
    Label(gold, "Offer", "500 GEMS FOR A VIDEO?", Vector2(-170.0f, 0.0f), Vector2(540.0f, 110.0f), 36);
    MakeButton(gold, "Yes", "YES", Vector2(200.0f, 0.0f), Vector2(160.0f, 90.0f), ui, "FreeGoldYes", kHighlight);
    MakeButton(gold, "No", "NO", Vector2(370.0f, 0.0f), Vector2(160.0f, 90.0f), ui, "FreeGoldNo");
    gold->gameObject()->SetActive(false);
    screen->FreeGoldPanel = gold->gameObject();

    RectTransform* offline = PlaceRect(canvas, "NoInternetPanel", Vector2(0.5f, 0.0f), Vector2(0.0f, 20.0f), Vector2(900.0f, 110.0f));
    Fill(offline, kBox, true);
    Label(offline, "Notice", "NO INTERNET CONNECTION", Vector2(-110.0f, 0.0f), Vector2(640.0f, 100.0f), 36);
    MakeButton(offline, "Ok", "OK", Vector2(350.0f, 0.0f), Vector2(160.0f, 80.0f), ui, "OnOkInternetConnectionPanel");
    offline->gameObject()->SetActive(false);
    screen->NoInternetPanel = offline->gameObject();

    // The pause's interstitial and the two banner holders.
    RectTransform* ads = NewRect(canvas, "Interstitialads");
    ads->gameObject()->AddComponent<Adscaller_Kelvora>();
    ads->gameObject()->SetActive(false);
    screen->Interstitialads = ads->gameObject();
    RectTransform* top = NewRect(canvas, "TopBanner");
    top->gameObject()->AddComponent<BannerAds_Caller>();
    top->gameObject()->SetActive(false);
    screen->TopBanner = top->gameObject();
    screen->AdaptiveBanner = NewRect(canvas, "AdaptiveBanner")->gameObject();

    YesNo(canvas);
}

GameObject* ScreenLayouts::BuildMenu(bool asTemplate) {
    GameObject* ui = asTemplate ? GameObject::CreateTemplate("UI") : GameObject::Create("UI");
    GameObject* canvasObject = asTemplate ? GameObject::CreateTemplate("Canvas") : GameObject::Create("Canvas");
    canvasObject->transform()->SetParent(ui->transform(), false);
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
    scaler->matchWidthOrHeight = 0.5f;
    Transform* canvas = canvasObject->transform();
    RectTransform* root = Stretched(canvas, "Menu");
    auto* panels = root->gameObject()->AddComponent<MenuPanelManager>();
    auto* menu = root->gameObject()->AddComponent<UIMenu>();
    auto* presetter = root->gameObject()->AddComponent<MenuPreSetter>();
    presetter->MenuPanelManager = panels;
    GameObject* self = root->gameObject();
    menu->PanelManager = panels;

    // The menu panel holds the screens, the top bar and the back and exit buttons.
    RectTransform* main = Stretched(root, "MenuPanel");
    panels->FirstOpen = main->gameObject()->AddComponent<Animator>();
    RectTransform* background = Stretched(main, "Background");
    Fill(background, Color(0.08f, 0.1f, 0.16f, 1.0f), false);
    menu->Background1 = background->gameObject();
    RectTransform* bar = PlaceRect(main, "TopBar", Vector2(0.5f, 1.0f), Vector2(0.0f, 0.0f), Vector2(1920.0f, 140.0f));
    Fill(bar, kBox, false);
    menu->topBar = bar->gameObject();
    menu->ScreenTitleText = Label(bar, "Title", "", Vector2(0.0f, 0.0f), Vector2(1000.0f, 120.0f), 60);
    Button* back = MakeButton(bar, "Back", "BACK", Vector2(-800.0f, 0.0f), Vector2(240.0f, 100.0f), self, "OnBackButton");
    back->gameObject()->AddComponent<BackButton>();
    menu->backBtn = back->gameObject();
    Button* exit = MakeButton(bar, "Exit", "EXIT", Vector2(-800.0f, 0.0f), Vector2(240.0f, 100.0f), self, "CloseApplication");
    exit->gameObject()->AddComponent<BackButton>();
    menu->exitBtn = exit->gameObject();

    auto screen = [&](const char* name, ScreenType type, const char* title, bool topbar) {
        RectTransform* rt = Stretched(main, name);
        rt->set_sizeDelta(Vector2(0.0f, -140.0f));
        rt->set_anchoredPosition(Vector2(0.0f, -70.0f));
        rt->gameObject()->SetActive(false);
        menu->Screens.push_back({title, type, topbar, rt->gameObject()});
        return rt;
    };
    RectTransform* home = screen("MainScreen", ScreenType::Main, "HERO CITY", true);
    Label(home, "Logo", "HERO CITY", Vector2(0.0f, 300.0f), Vector2(1400.0f, 200.0f), 140);
    MakeButton(home, "Play", "PLAY", Vector2(0.0f, 60.0f), Vector2(600.0f, 140.0f), self, "Play", kHighlight);
    MakeButton(home, "NewGame", "NEW GAME", Vector2(0.0f, -110.0f), Vector2(600.0f, 120.0f), self, "StartNewGame");
    MakeButton(home, "Settings", "SETTINGS", Vector2(0.0f, -260.0f), Vector2(600.0f, 120.0f), self, "OnSettingsScreen");
    RectTransform* exitScreen = screen("ExitScreen", ScreenType::Exit, "", true);
    Label(exitScreen, "Hint", "PRESS PLAY TO GO TO THE CITY", Vector2(0.0f, 200.0f), Vector2(1400.0f, 100.0f), 48);
    MakeButton(exitScreen, "Play", "PLAY", Vector2(0.0f, 0.0f), Vector2(600.0f, 140.0f), self, "OnMainScreen", kHighlight);
    MakeButton(exitScreen, "Quit", "QUIT", Vector2(0.0f, -180.0f), Vector2(600.0f, 120.0f), self, "CloseApplication");
    RectTransform* settings = screen("SettingsScreen", ScreenType::Settings, "SETTINGS", true);
    Label(settings, "Info", "Sound, music and graphics follow the stored settings.", Vector2(0.0f, 100.0f), Vector2(1400.0f, 100.0f), 40);
    screen("StoreScreen", ScreenType::Store, "STORE", true);
    menu->storeScreen = menu->Screens.back()._Object;

    // The loading panel and the loader that takes the player to the city.
    RectTransform* loading = Stretched(root, "LoadingPanel");
    Fill(loading, Color(0.0f, 0.0f, 0.0f, 1.0f), true);
    Label(loading, "Text", "LOADING...", Vector2(0.0f, 0.0f), Vector2(1000.0f, 120.0f), 64);
    menu->LoadingPanel = loading->gameObject()->AddComponent<Animator>();
    loading->gameObject()->SetActive(false);
    auto* loader = root->gameObject()->AddComponent<LoadSceneController>();
    loader->SceneToLoad = Constants::Scenes::GamePlay;
    menu->SceneController = loader;

    RectTransform* ads = NewRect(canvas, "StoreAdsCaller");
    ads->gameObject()->AddComponent<Adscaller_Kelvora>();
    ads->gameObject()->SetActive(false);
    menu->AdsCaller = ads->gameObject();
    menu->TopBanner = NewRect(canvas, "TopBanner")->gameObject();
    YesNo(canvas);
    return ui;
}

void MenuLayout::Awake() { ScreenLayouts::BuildMenu(false); }

}  // namespace Game::UI
