/*
 * Builds the user interface in code, as trees of rects, images, labels and buttons, for the city's
 * canvas and for the main menu. Small helpers place a rect and dress it, and larger ones join them
 * into modal boxes, slider rows, list templates and the settings screen. The two build functions
 * call these and store the results in fields of the screen components, which is how those
 * components reach their panels. A button holds a target object and an operation's name as text,
 * so an operation renamed elsewhere must be renamed here too. The live menu is kept inactive while
 * its parts are linked and is switched on at the end.
 */
#include "frontend/ScreenLayouts.h"

#include <string>
#include <tuple>

#include "economy/AdCallers.h"
#include "frontend/BackButton.h"
#include "frontend/InterfaceRects.h"
#include "frontend/LevelSelect.h"
#include "frontend/LoadSceneController.h"
#include "frontend/LocalSoundManager.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/QualityButton.h"
#include "frontend/QualityManager.h"
#include "frontend/QualitySlider.h"
#include "frontend/SoundButtonToggle.h"
#include "frontend/SoundSliderController.h"
#include "frontend/TrafficSlider.h"
#include "frontend/UIGame.h"
#include "frontend/UIMenu.h"
#include "frontend/UniversalYesNoPanel.h"
#include "missions/AchievementViews.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace Game::UI {
namespace {

// Centred uses this as both anchor and pivot, so a position given to it is the offset of the
// rect's middle from its parent's middle, with y growing upwards.
const Vector2 kCentre(0.5f, 0.5f);
// Colour parts run from 0 to 1 with opacity last, so this is black at 60 percent.
const Color kDim(0.0f, 0.0f, 0.0f, 0.6f);
const Color kBox(0.1f, 0.12f, 0.16f, 0.95f);
const Color kButton(0.2f, 0.24f, 0.3f, 1.0f);
// Marks the choice a panel puts forward, such as RESUME or PLAY, and also fills sliders and lit
// states.
const Color kHighlight(0.85f, 0.55f, 0.12f, 1.0f);

// Makes a child that covers its parent at whatever size the parent has: the anchors sit on
// opposite corners, and a zero size delta adds nothing to the span between them.
RectTransform* Stretched(Transform* parent, const std::string& name) {
    RectTransform* rt = NewRect(parent, name);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));
    rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
    return rt;
}

// Makes a child of fixed size placed from the parent's middle. The pivot is set as well as the
// anchor, so pos is the centre of the rect and not one of its corners.
RectTransform* Centred(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    RectTransform* rt = PlaceRect(parent, name, kCentre, pos, size);
    rt->set_pivot(kCentre);
    return rt;
}

// Gives the rect a plain coloured image. With target true the image catches clicks, which buttons
// need and which covers use to keep clicks from what lies beneath; with false, clicks pass through
// it.
Image* Fill(RectTransform* rt, const Color& c, bool target) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(c);
    img->raycastTarget = target;
    return img;
}

// Puts centred text on a child of its own. The text does not catch clicks, so a caption on a
// button leaves the press to the button's image. Callers that want another alignment change it on
// the returned text.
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
    // The caption takes the full size of the button and so stays centred in it.
    Label(rt, "Label", text, Vector2(0.0f, 0.0f), size, 40);
    auto* b = rt->gameObject()->AddComponent<Button>();
    // With a null target the button starts with no click call, and the caller adds its own. The
    // two buttons that switch between the menu and levels panels do this, because their target is
    // the button itself and does not exist until this returns.
    if (target) b->onClickCalls.push_back({target, operation});
    return b;
}

// A modal box: a dim cover over the screen and a box in its middle, with a title.
RectTransform* Modal(Transform* parent, const std::string& name, const std::string& title, Vector2 size) {
    RectTransform* cover = Stretched(parent, name);
    // The cover catches clicks, so nothing under the box can be pressed while it is open.
    Fill(cover, kDim, true);
    RectTransform* box = Centred(cover, "Box", Vector2(0.0f, 0.0f), size);
    Fill(box, kBox, true);
    // The title's centre sits 70 below the box's top edge. For a box 1000 by 520 that is y = 260 -
    // 70 = 190, with a width of 960.
    Label(box, "Title", title, Vector2(0.0f, size.y * 0.5f - 70.0f), Vector2(size.x - 40.0f, 80.0f), 56);
    // Callers get the box, to place their parts in it; the dim cover is its parent, and that is
    // the object to switch on and off.
    return box;
}

// Builds the yes/no question panel under parent, closed and with empty texts. The component sits
// on the root, which stays active, while the cover and box under it are what gets hidden; the
// buttons can therefore send their clicks to the root.
UniversalYesNoPanel* YesNo(Transform* parent) {
    RectTransform* root = Stretched(parent, ScreenLayouts::YesNoPanelName);
    auto* panel = root->gameObject()->AddComponent<UniversalYesNoPanel>();
    RectTransform* box = Modal(root, "Content", "", Vector2(1000.0f, 520.0f));
    // The cover, not the box, is the content: hiding the box alone would leave the dim cover
    // catching clicks.
    GameObject* content = box->parent()->gameObject();
    panel->Content = content;
    // Modal does not return its title, so it is looked up by the name Modal gives it. The two
    // names must stay the same, or the lookup finds nothing to read a Text from.
    panel->HeaderText = box->transform()->Find("Title")->gameObject()->GetComponent<Text>();
    panel->MessageText = Label(box, "Message", "", Vector2(0.0f, 30.0f), Vector2(900.0f, 200.0f), 40);
    GameObject* self = root->gameObject();
    panel->YesButton = MakeButton(box, "Yes", "YES", Vector2(-220.0f, -170.0f), Vector2(340.0f, 110.0f), self, "YesClick");
    panel->NoButton = MakeButton(box, "No", "NO", Vector2(220.0f, -170.0f), Vector2(340.0f, 110.0f), self, "NoClick", kHighlight);
    // The back key answers NO here, not YES.
    panel->NoButton->gameObject()->AddComponent<BackButton>();
    Button* cross = MakeButton(box, "Close", "X", Vector2(440.0f, 200.0f), Vector2(90.0f, 90.0f), self, "HidePanel");
    cross->gameObject()->AddComponent<BackButton>();
    panel->CrossButton = cross->gameObject();
    // The cross starts hidden, and the panel keeps a link to it so that it can be shown. It has a
    // back button of its own for when it is.
    cross->gameObject()->SetActive(false);
    content->SetActive(false);
    return panel;
}

const Color kGold(1.0f, 0.8f, 0.2f, 1.0f);

// A level's button: its number over up to three stars.
LevelButtonController* LevelButtonTemplate() {
    GameObject* go = GameObject::CreateTemplate("LevelButton");
    auto* rt = go->AddComponent<RectTransform>();
    // Matches the cell size of the level grid in BuildMenu; change the two together.
    rt->set_sizeDelta(Vector2(200.0f, 200.0f));
    Image* back = Fill(rt, kButton, true);
    auto* level = go->AddComponent<LevelButtonController>();
    level->LevelText = Label(rt, "Number", "", Vector2(0.0f, 25.0f), Vector2(200.0f, 120.0f), 84);
    for (int i = 0; i < 3; ++i) {
        // Star centres are 50 apart and so touch without overlapping: i = 0, 1, 2 gives x = -50,
        // 0, 50.
        Text* star = Label(rt, "Star" + std::to_string(i + 1), "\u2605", Vector2(-50.0f + 50.0f * static_cast<float>(i), -60.0f),
                           Vector2(50.0f, 50.0f), 44);
        star->set_color(kGold);
        // Stored from left to right, so the index in the list is the star's place in the row.
        level->Stars.emplace_back(star->gameObject());
    }
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = back;
    // The click goes to the button's own object, where the LevelButtonController sits.
    button->onClickCalls.push_back({go, "SelectLevel"});
    level->Button = button;
    return level;
}

// A row of the achievement list: name and description, the progress, and the reward or DONE.
Game::GlobalComponent::Qwest::AchievementPanelItem* AchievementRowTemplate() {
    GameObject* go = GameObject::CreateTemplate("AchievementRow");
    auto* rt = go->AddComponent<RectTransform>();
    // The parts share a width of 1500, from -750 to 750: texts from -730 to -50, the progress bar
    // from 50 to 410, and the reward or DONE from 460 to 720. A wider part needs its neighbours
    // moved.
    rt->set_sizeDelta(Vector2(1500.0f, 150.0f));
    Fill(rt, kBox, false);
    auto* row = go->AddComponent<Game::GlobalComponent::Qwest::AchievementPanelItem>();
    row->AchievName = Label(rt, "Name", "", Vector2(-390.0f, 30.0f), Vector2(680.0f, 60.0f), 46);
    row->AchievName->alignment = TextAnchor::MiddleLeft;
    row->AchievDescription = Label(rt, "Description", "", Vector2(-390.0f, -30.0f), Vector2(680.0f, 50.0f), 32);
    row->AchievDescription->alignment = TextAnchor::MiddleLeft;
    RectTransform* bar = Centred(rt, "Progress", Vector2(230.0f, 0.0f), Vector2(360.0f, 34.0f));
    // Neither the track nor its fill catches clicks, so this slider shows progress and cannot be
    // dragged, unlike those from MakeSlider.
    Fill(bar, Color(0.05f, 0.06f, 0.08f, 1.0f), false);
    RectTransform* fill = Stretched(bar, "Fill");
    Fill(fill, kHighlight, false);
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    row->StatusSlider = slider;
    row->StatusText = Label(rt, "Status", "", Vector2(230.0f, -45.0f), Vector2(360.0f, 44.0f), 30);
    RectTransform* done = Centred(rt, "Done", Vector2(590.0f, 0.0f), Vector2(260.0f, 110.0f));
    Fill(done, Color(0.2f, 0.6f, 0.25f, 1.0f), false);
    Label(done, "Label", "DONE", Vector2(0.0f, 0.0f), Vector2(260.0f, 110.0f), 40);
    row->DoneContrainer = done;
    // Takes the same place as the DONE box, so one of the two containers has to be hidden when a
    // row is shown. Both are left active here.
    RectTransform* open = Centred(rt, "NotDone", Vector2(590.0f, 0.0f), Vector2(260.0f, 110.0f));
    row->RewardText = Label(open, "Reward", "GET REWARD", Vector2(0.0f, 0.0f), Vector2(260.0f, 110.0f), 30);
    row->NotDoneContainer = open;
    return row;
}

// A slider over its dark track, filled from the left up to its value.
Slider* MakeSlider(RectTransform* on, const std::string& name, Vector2 pos, Vector2 size) {
    RectTransform* rt = Centred(on, name, pos, size);
    // The track catches the pointer so that the slider can be dragged; the fill over it lets the
    // pointer through.
    Fill(rt, Color(0.05f, 0.06f, 0.08f, 1.0f), true);
    RectTransform* fill = Stretched(rt, "Fill");
    Fill(fill, kHighlight, false);
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    return slider;
}

// A setting's row: its name on the left, the slider, and what its two ends mean.
Slider* SliderRow(RectTransform* on, const std::string& name, const std::string& title, float y, const std::string& low,
                  const std::string& high) {
    Text* label = Label(on, name + "Label", title, Vector2(-560.0f, y), Vector2(500.0f, 80.0f), 40);
    label->alignment = TextAnchor::MiddleLeft;
    // The slider spans x from -220 to 540. The two captions below it are 240 wide and aligned
    // outwards, so they start at -220 and end at 540, flush with its ends.
    Slider* slider = MakeSlider(on, name, Vector2(160.0f, y), Vector2(760.0f, 44.0f));
    Label(on, name + "Low", low, Vector2(-100.0f, y - 52.0f), Vector2(240.0f, 44.0f), 28)->alignment = TextAnchor::MiddleLeft;
    Label(on, name + "High", high, Vector2(420.0f, y - 52.0f), Vector2(240.0f, 44.0f), 28)->alignment = TextAnchor::MiddleRight;
    return slider;
}

// The settings screen: the four graphics levels, the draw distance and the traffic density. In the
// menu they are only stored; the city applies them when it starts.
void Settings(RectTransform* screen) {
    using namespace Game::GlobalComponent::Quality;
    Text* graphics = Label(screen, "GraphicsLabel", "GRAPHICS", Vector2(-560.0f, 330.0f), Vector2(500.0f, 80.0f), 40);
    graphics->alignment = TextAnchor::MiddleLeft;
    const std::pair<QualityLvls, const char*> levels[] = {
        {QualityLvls::Low, "LOW"}, {QualityLvls::Mid, "MID"}, {QualityLvls::High, "HIGH"}, {QualityLvls::Ultra, "ULTRA"}};
    // Centre of the first of four buttons. Each is 260 wide and the step is 290, which leaves gaps
    // of 30: the centres are -110, 180, 470 and 760.
    float x = -110.0f;
    for (const auto& [level, text] : levels) {
        RectTransform* rt = Centred(screen, std::string("Quality") + text, Vector2(x, 330.0f), Vector2(260.0f, 100.0f));
        x += 290.0f;
        // Fully transparent, but it catches the clicks: the two state images and the caption above
        // it let them through.
        Fill(rt, Color(0.0f, 0.0f, 0.0f, 0.0f), true);
        RectTransform* off = Stretched(rt, "Off");
        Fill(off, kButton, false);
        RectTransform* onState = Stretched(rt, "On");
        Fill(onState, kHighlight, false);
        Label(rt, "Label", text, Vector2(0.0f, 0.0f), Vector2(260.0f, 100.0f), 40);
        auto* button = rt->gameObject()->AddComponent<QualityButton>();
        button->QualityLvl = level;
        // The two state images cover the same area, and QualityButton is given both so that it can
        // show the one that fits the current level.
        button->OnStateObject = onState->gameObject();
        button->OffStateObject = off->gameObject();
        rt->gameObject()->AddComponent<Button>()->onClickCalls.push_back({rt->gameObject(), "SetQualityLvl"});
    }
    Label(screen, "GraphicsInfo", "Low draws no shadows and is the fastest; Ultra draws the most.", Vector2(160.0f, 250.0f),
          Vector2(1200.0f, 50.0f), 28);

    // No range is set here for this slider. The captions are plain text and must be kept in step
    // with the range it really has.
    Slider* distance = SliderRow(screen, "DrawDistance", "DRAW DISTANCE", 140.0f, "100 m", "650 m");
    distance->gameObject()->AddComponent<QualitySlider>();

    Slider* density = SliderRow(screen, "TrafficDensity", "TRAFFIC", 10.0f, "FEW", "MANY");
    // The range is in pedestrians and is set before TrafficSlider is added. Whole numbers keep the
    // value a count.
    density->set_minValue(static_cast<float>(QualityManager::MinCountPedestrians));
    density->set_maxValue(static_cast<float>(QualityManager::MaxCountPedestrians));
    density->set_wholeNumbers(true);
    density->gameObject()->AddComponent<Game::Traffic::TrafficSlider>();

    // The volumes apply at once.
    auto* sound = screen->gameObject()->AddComponent<LocalSoundManager>();
    using Type = Game::Managers::SoundManager::SoundType;
    // One entry per volume: the object name, the title, the sound type and the setter to call. The
    // object name also starts the name of the row's switch, so it must be unique on the screen.
    const std::tuple<const char*, const char*, Type, void (LocalSoundManager::*)(float)> volumes[] = {
        {"SoundVolume", "SOUND", Type::Sound, &LocalSoundManager::SetSoundVolume},
        {"MusicVolume", "MUSIC", Type::Music, &LocalSoundManager::SetMusicVolume}};
    float y = -120.0f;
    for (const auto& [name, title, type, set] : volumes) {
        Slider* volume = SliderRow(screen, name, title, y, "OFF", "FULL");
        // Already moves y to the next row, which is why the switch below adds 130 back. In the
        // first row the slider is at -120, y becomes -250, and the switch lands at -250 + 130 =
        // -120.
        y -= 130.0f;
        volume->gameObject()->AddComponent<SoundSliderController>()->SoundType = type;
        // Both sliders call the one LocalSoundManager on the screen, each through its own setter.
        volume->onValueChanged.Add(Delegate<void(float)>::Bind(sound, set));
        // The switch beside it: its knob stands left while the volume is on.
        RectTransform* track = Centred(screen, std::string(name) + "Switch", Vector2(740.0f, y + 130.0f), Vector2(240.0f, 72.0f));
        Fill(track, Color(0.05f, 0.06f, 0.08f, 1.0f), true);
        RectTransform* lit = Stretched(track, "On");
        Image* litImage = Fill(lit, kHighlight, false);
        // Placed at the "on" position to begin with; SoundButtonToggle gets the knob, the sound
        // type and the volume slider below.
        RectTransform* knob = Centred(track, "Knob", Vector2(SoundButtonToggle::kKnobOn, 0.0f), Vector2(90.0f, 60.0f));
        Fill(knob, Color(0.9f, 0.9f, 0.92f, 1.0f), false);
        auto* toggle = track->gameObject()->AddComponent<Toggle>();
        // The toggle's graphic is the lit image over the dark track, so the track looks dark when
        // the toggle is off.
        toggle->graphic = litImage;
        auto* onOff = track->gameObject()->AddComponent<SoundButtonToggle>();
        onOff->Type = type;
        onOff->Slider = knob->gameObject();
        onOff->ValueSlider = volume;
    }
    Label(screen, "Applies", "The city takes the graphics and traffic settings when it starts.", Vector2(0.0f, -390.0f),
          Vector2(1400.0f, 60.0f), 32);
}

}  // namespace

// Fills the city's canvas, which the caller has made, and links the panels to screen. Clicks go to
// the object that holds screen, so the operations named here must be found on that object.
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
    // Also takes the back key, so the key that opened the pause closes it again.
    resume->gameObject()->AddComponent<BackButton>();
    MakeButton(box, "ExitToMenu", "EXIT TO MENU", Vector2(0.0f, -140.0f), Vector2(520.0f, 120.0f), ui, "ExitInMenu");
    // Closed until the pause is opened. The UIGame link is to the whole cover, so hiding it also
    // frees the screen for clicks.
    pausePanel->gameObject()->SetActive(false);
    screen->pausePanel = pausePanel->gameObject();

    // The free-gold offer: a strip at the top that does not stop the play.
    RectTransform* gold = PlaceRect(canvas, "FreeGoldPanel", Vector2(0.5f, 1.0f), Vector2(0.0f, -130.0f), Vector2(900.0f, 130.0f));
    Fill(gold, kBox, true);
    Label(gold, "Offer", "500 GEMS FOR A VIDEO?", Vector2(-170.0f, 0.0f), Vector2(540.0f, 110.0f), 36);
    MakeButton(gold, "Yes", "YES", Vector2(200.0f, 0.0f), Vector2(160.0f, 90.0f), ui, "FreeGoldYes", kHighlight);
    // Neither answer has a back button, so the back key keeps working for the pause while the
    // offer is up.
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
    // Starts inactive and is handed to UIGame, as is the top banner below; the adaptive banner's
    // holder stays active.
    ads->gameObject()->SetActive(false);
    screen->Interstitialads = ads->gameObject();
    RectTransform* top = NewRect(canvas, "TopBanner");
    top->gameObject()->AddComponent<BannerAds_Caller>();
    top->gameObject()->SetActive(false);
    screen->TopBanner = top->gameObject();
    screen->AdaptiveBanner = NewRect(canvas, "AdaptiveBanner")->gameObject();

    YesNo(canvas);
}

// Builds the whole menu and returns its top object. With asTemplate the top objects are made as
// templates and the root is not switched off and on; otherwise a live menu is made, whose
// components wake when the root is switched on at the end. The achievements template is handed on
// to the achievements view.
GameObject* ScreenLayouts::BuildMenu(bool asTemplate, GameObject* achievementsTemplate) {
    GameObject* ui = asTemplate ? GameObject::CreateTemplate("UI") : GameObject::Create("UI");
    GameObject* canvasObject = asTemplate ? GameObject::CreateTemplate("Canvas") : GameObject::Create("Canvas");
    canvasObject->transform()->SetParent(ui->transform(), false);
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Positions and sizes in the menu are written for a canvas of 1920 by 1080; the scaler fits
    // them to the real screen, weighing width and height equally.
    scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
    scaler->matchWidthOrHeight = 0.5f;
    Transform* canvas = canvasObject->transform();
    RectTransform* root = Stretched(canvas, "Menu");
    // Its parts wake once all are linked: the panel manager, the menu and its set-up read links
    // when they wake.
    if (!asTemplate) root->gameObject()->SetActive(false);
    auto* panels = root->gameObject()->AddComponent<MenuPanelManager>();
    auto* menu = root->gameObject()->AddComponent<UIMenu>();
    auto* presetter = root->gameObject()->AddComponent<MenuPreSetter>();
    presetter->MenuPanelManager = panels;
    GameObject* self = root->gameObject();
    menu->PanelManager = panels;

    // The menu panel holds the screens, the top bar and the back and exit buttons.
    RectTransform* main = Stretched(root, "MenuPanel");
    // The menu panel is the first one to open, and it is also where the levels panel's back button
    // leads. This must be set before that button copies it further down.
    panels->FirstOpen = main->gameObject()->AddComponent<Animator>();
    // The menu scene's street shows through, dimmed under the buttons.
    RectTransform* background = Stretched(main, "Background");
    Fill(background, Color(0.08f, 0.1f, 0.16f, 0.55f), false);
    menu->Background1 = background->gameObject();
    RectTransform* bar = PlaceRect(main, "TopBar", Vector2(0.5f, 1.0f), Vector2(0.0f, 0.0f), Vector2(1920.0f, 140.0f));
    Fill(bar, kBox, false);
    menu->topBar = bar->gameObject();
    menu->ScreenTitleText = Label(bar, "Title", "", Vector2(0.0f, 0.0f), Vector2(1000.0f, 120.0f), 60);
    Button* back = MakeButton(bar, "Back", "BACK", Vector2(-800.0f, 0.0f), Vector2(240.0f, 100.0f), self, "OnBackButton");
    back->gameObject()->AddComponent<BackButton>();
    menu->backBtn = back->gameObject();
    // Stands in exactly the same place as the back button, so just one of the two should show at a
    // time. UIMenu holds both, and the back key presses the one that is showing.
    Button* exit = MakeButton(bar, "Exit", "EXIT", Vector2(-800.0f, 0.0f), Vector2(240.0f, 100.0f), self, "CloseApplication");
    exit->gameObject()->AddComponent<BackButton>();
    menu->exitBtn = exit->gameObject();

    // Makes one hidden screen under the menu panel and registers it with UIMenu under its type,
    // with its title and whether the top bar shows. It appends to Screens, so the order of the
    // calls is the order of the list.
    auto screen = [&](const char* name, ScreenType type, const char* title, bool topbar) {
        RectTransform* rt = Stretched(main, name);
        // Leaves room for the top bar, which is 140 high: the screen is made 140 shorter and its
        // centre moves down by half of that. On a height of 1080 it is 940 high and still reaches
        // the bottom edge.
        rt->set_sizeDelta(Vector2(0.0f, -140.0f));
        rt->set_anchoredPosition(Vector2(0.0f, -70.0f));
        rt->gameObject()->SetActive(false);
        menu->Screens.push_back({title, type, topbar, rt->gameObject()});
        return rt;
    };
    RectTransform* home = screen("MainScreen", ScreenType::Main, "HERO CITY", true);
    Label(home, "Logo", "HERO CITY", Vector2(0.0f, 330.0f), Vector2(1400.0f, 200.0f), 140);
    MakeButton(home, "Play", "PLAY", Vector2(0.0f, 160.0f), Vector2(600.0f, 130.0f), self, "Play", kHighlight);
    MakeButton(home, "Mode", "MODE", Vector2(-310.0f, 10.0f), Vector2(560.0f, 110.0f), self, "OnModeSelectionScreen");
    MakeButton(home, "Store", "STORE", Vector2(310.0f, 10.0f), Vector2(560.0f, 110.0f), self, "OnStoreScreen");
    MakeButton(home, "Achievements", "ACHIEVEMENTS", Vector2(-310.0f, -120.0f), Vector2(560.0f, 110.0f), self, "OnAchievmentScreen");
    MakeButton(home, "Settings", "SETTINGS", Vector2(310.0f, -120.0f), Vector2(560.0f, 110.0f), self, "OnSettingsScreen");
    MakeButton(home, "NewGame", "NEW GAME", Vector2(0.0f, -250.0f), Vector2(560.0f, 110.0f), self, "StartNewGame");
    RectTransform* exitScreen = screen("ExitScreen", ScreenType::Exit, "", true);
    Label(exitScreen, "Hint", "PRESS PLAY TO GO TO THE CITY", Vector2(0.0f, 200.0f), Vector2(1400.0f, 100.0f), 48);
    MakeButton(exitScreen, "Play", "PLAY", Vector2(0.0f, 0.0f), Vector2(600.0f, 140.0f), self, "OnMainScreen", kHighlight);
    MakeButton(exitScreen, "Quit", "QUIT", Vector2(0.0f, -180.0f), Vector2(600.0f, 120.0f), self, "CloseApplication");
    RectTransform* settings = screen("SettingsScreen", ScreenType::Settings, "SETTINGS", true);
    Settings(settings);

    // The levels panel replaces the menu panel; its back button brings the menu panel again.
    RectTransform* levels = Stretched(root, "LevelsPanel");
    // Closed until chosen; its list is made the first time it opens.
    levels->gameObject()->SetActive(false);
    Fill(levels, Color(0.08f, 0.1f, 0.16f, 1.0f), true);
    auto* levelsPanel = levels->gameObject()->AddComponent<Animator>();
    presetter->LevelsPanel = levelsPanel;
    RectTransform* levelsBar = PlaceRect(levels, "TopBar", Vector2(0.5f, 1.0f), Vector2(0.0f, 0.0f), Vector2(1920.0f, 140.0f));
    Fill(levelsBar, kBox, false);
    Label(levelsBar, "Title", "LEVELS", Vector2(0.0f, 0.0f), Vector2(1000.0f, 120.0f), 60);
    Button* levelsBack = MakeButton(levelsBar, "Back", "BACK", Vector2(-800.0f, 0.0f), Vector2(240.0f, 100.0f), nullptr, "");
    auto* toMenu = levelsBack->gameObject()->AddComponent<OpenPanelButton>();
    toMenu->Manager = panels;
    toMenu->Panel = panels->FirstOpen;
    // The click goes to the OpenPanelButton on the button itself, which asks for the menu panel
    // through the panel manager.
    levelsBack->onClickCalls.push_back({levelsBack->gameObject(), "Open"});
    levelsBack->gameObject()->AddComponent<BackButton>();
    RectTransform* list = Centred(levels, "LevelList", Vector2(0.0f, -60.0f), Vector2(1480.0f, 640.0f));
    auto* grid = list->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = Vector2(200.0f, 200.0f);
    grid->spacing = Vector2(56.0f, 56.0f);
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Six columns fill the list's width exactly: 6 * 200 + 5 * 56 = 1480. The twelve levels make
    // two rows, 2 * 200 + 56 = 456 high, within the 640 available.
    grid->constraintCount = 6;
    grid->childAlignment = TextAnchor::MiddleCenter;
    auto* chooser = list->gameObject()->AddComponent<LevelSelectManager>();
    chooser->MenuPanelManager = panels;
    chooser->LevelsCount = 12;
    // The chooser gets a template to make its buttons from, not a button that is already in the
    // grid.
    chooser->LevelButtonPrefab = LevelButtonTemplate();
    levels->gameObject()->SetActive(false);

    RectTransform* mode = screen("ModeScreen", ScreenType::Mode, "MODE", true);
    MakeButton(mode, "FreeRoam", "FREE ROAM", Vector2(0.0f, 110.0f), Vector2(640.0f, 130.0f), self, "Play", kHighlight);
    Label(mode, "FreeRoamInfo", "The whole city, its missions and its people.", Vector2(0.0f, 10.0f), Vector2(1400.0f, 60.0f), 34);
    Button* toLevels = MakeButton(mode, "Levels", "LEVELS", Vector2(0.0f, -130.0f), Vector2(640.0f, 130.0f), nullptr, "");
    auto* opensLevels = toLevels->gameObject()->AddComponent<OpenPanelButton>();
    opensLevels->Manager = panels;
    // This link is why the levels panel is built before the mode screen.
    opensLevels->Panel = levelsPanel;
    toLevels->onClickCalls.push_back({toLevels->gameObject(), "Open"});
    Label(mode, "LevelsInfo", "Numbered levels, up to three stars each.", Vector2(0.0f, -230.0f), Vector2(1400.0f, 60.0f), 34);

    RectTransform* achievements = screen("AchievementScreen", ScreenType::Achievment, "ACHIEVEMENTS", true);
    RectTransform* rows = Centred(achievements, "List", Vector2(0.0f, 0.0f), Vector2(1500.0f, 860.0f));
    auto* column = rows->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->spacing = 16.0f;
    column->childForceExpandHeight = false;
    // Rows keep the 150 height of their template. Five rows with gaps of 16 take 5 * 150 + 4 * 16
    // = 814 of the list's 860; a sixth would need 980.
    column->childControlHeight = false;
    column->childAlignment = TextAnchor::UpperCenter;
    auto* view = achievements->gameObject()->AddComponent<Game::GlobalComponent::Qwest::AchievmentsViewController>();
    view->achievHolder = rows;
    view->AchievPanelItem = AchievementRowTemplate();
    view->GameEventManagerPrefab = achievementsTemplate;

    screen("StoreScreen", ScreenType::Store, "STORE", true);
    // Reads the last registered screen, so this must directly follow the call that adds the store
    // screen. A screen added between the two would be taken for the store.
    menu->storeScreen = menu->Screens.back()._Object;

    // The loading panel and the loader that takes the player to the city.
    RectTransform* loading = Stretched(root, "LoadingPanel");
    Fill(loading, Color(0.0f, 0.0f, 0.0f, 1.0f), true);
    Label(loading, "Text", "LOADING...", Vector2(0.0f, 0.0f), Vector2(1000.0f, 120.0f), 64);
    menu->LoadingPanel = loading->gameObject()->AddComponent<Animator>();
    // The level chooser and the menu share one loading panel. The chooser was made earlier, so its
    // link is filled in here.
    chooser->LoadingPanel = menu->LoadingPanel;
    loading->gameObject()->SetActive(false);
    auto* loader = root->gameObject()->AddComponent<LoadSceneController>();
    // The scene that this loader takes the player to, for whoever starts it through the menu's
    // SceneController.
    loader->SceneToLoad = Constants::Scenes::GamePlay;
    menu->SceneController = loader;

    // This and the next two parts hang from the canvas and not from the root, so switching the
    // root off or on does not affect them.
    RectTransform* ads = NewRect(canvas, "StoreAdsCaller");
    ads->gameObject()->AddComponent<Adscaller_Kelvora>();
    ads->gameObject()->SetActive(false);
    menu->AdsCaller = ads->gameObject();
    menu->TopBanner = NewRect(canvas, "TopBanner")->gameObject();
    YesNo(canvas);
    // Must stay after the last link is set: components under the root wake here and read their
    // links. A part added to the root belongs above this line.
    if (!asTemplate) root->gameObject()->SetActive(true);
    return ui;
}

// Builds a live menu as soon as this component wakes, passing on the achievements template it
// holds. The returned object is not kept.
void MenuLayout::Awake() { ScreenLayouts::BuildMenu(false, Achievements.get()); }

}  // namespace Game::UI
