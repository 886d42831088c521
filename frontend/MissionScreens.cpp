/*
 * Builds the mission interface in code: countdown, dialog panel, screen marks, mission list and
 * reward panel. Small helpers make the stretched rectangles, labels, fills and buttons; one
 * function per screen then lays out its parts and links them to the component that runs it. Build
 * calls these functions in order under a root that is kept inactive until the end, and passes the
 * dialog panel on to the marks. Buttons and events reach their components by an object and the
 * name of an operation. KeyClick lets the keyboard press the reward panel's OK button.
 */
#include "frontend/MissionScreens.h"

#include <string>

#include "frontend/InterfaceRects.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/UIMarkManager.h"
#include "missions/DialogManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/QwestPanel.h"
#include "missions/QwestTimerManager.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/anim/Animator.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace Game::UI {
namespace {

// The anchors sit in opposite corners of the parent, so a zero size delta means exactly the
// parent's size, and the rectangle follows when the parent is resized. Callers that want a margin
// change the offsets or the size delta afterwards.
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
    // Text must not catch the pointer, or a label lying on a button would be hit in place of the
    // button's image.
    t->raycastTarget = false;
    return t;
}

// The countdown under the pause button; the timer sits on the holder so hiding the text stops nothing.
void Countdown(RectTransform* root) {
    RectTransform* holder = PlaceRect(root, MissionScreens::TimerName, Vector2(0.5f, 1.0f), Vector2(0.0f, -120.0f), Vector2(320.0f, 90.0f));
    RectTransform* back = Stretched(holder, "TimerText");
    Text* text = Label(back, 72, TextAnchor::MiddleCenter);
    // The same numbers as kGold, which is declared further down; changing kGold does not change
    // the countdown.
    text->set_color(Color(1.0f, 0.85f, 0.3f, 1.0f));
    back->gameObject()->SetActive(false);
    // Woken only once it knows its text (a live build wakes components as they are added).
    holder->gameObject()->SetActive(false);
    holder->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestTimerManager>()->TimerText = text;
    holder->gameObject()->SetActive(true);
}

// A plain coloured rectangle that lets the pointer through. Callers that need it to stop clicks
// turn raycastTarget back on, and those that want a picture set a sprite on the result.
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
GameObject* Dialogs(RectTransform* root, RectTransform* hud) {
    RectTransform* panel = Stretched(hud, MissionScreens::DialogPanelName);
    // The panel manager knows its panels by their animators, so the panel needs one to be opened
    // at all.
    auto* animator = panel->gameObject()->AddComponent<Animator>();
    RectTransform* box = PlaceRect(panel, "Box", Vector2(0.5f, 0.0f), Vector2(0.0f, 40.0f), Vector2(1600.0f, 340.0f));
    Fill(box, kBox);
    RectTransform* portrait = PlaceRect(box, "Portrait", Vector2(0.0f, 0.5f), Vector2(40.0f, 0.0f), Vector2(128.0f, 128.0f));
    portrait->set_pivot(Vector2(0.0f, 0.5f));
    // Doubled, the 128 unit square is drawn 256 units wide. With the pivot at its left middle it
    // grows to the right, from 40 to 296, and stays clear of the text column placed at 340.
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
    // Hidden until the HUD's panel manager shows it, as OpenPanel does with the panel it is given.
    panel->gameObject()->SetActive(false);

    GameObject* holder = root->gameObject();
    // The root is still inactive here, so the manager can be added first and linked afterwards
    // without waking half set up.
    auto* manager = holder->AddComponent<Game::DialogSystem::DialogManager>();
    manager->DialogPanel = animator;
    // Looked up on the HUD object itself, so the panel manager must sit there and not on a child.
    manager->MenuManager = hud->gameObject()->GetComponent<MenuPanelManager>();
    manager->DialogText = lineText;
    manager->DialogName = nameText;
    manager->ActorText = actorText;
    manager->ActorImage = face;
    manager->Talvia = TextureAssets::LoadSprite("UI/Dialogs/Talvia.png");
    manager->TeoBrannik = TextureAssets::LoadSprite("UI/Dialogs/TeoBrannik.png");
    manager->Corvath = TextureAssets::LoadSprite("UI/Dialogs/Corvath.png");
    return panel->gameObject();
}

// A labelled button sending `operation` to `target` when clicked.
Button* MakeButton(RectTransform* rt, const std::string& text, int fontSize, GameObject* target, const char* operation, const Color& colour) {
    // Fill is not used here because it turns raycastTarget off, and a button needs its image to be
    // hit.
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->set_color(colour);
    Text* label = Label(Stretched(rt, "Label"), fontSize, TextAnchor::MiddleCenter);
    label->set_text(text);
    auto* b = rt->gameObject()->AddComponent<Button>();
    // The operation is a plain string, so the compiler does not notice a misspelt or renamed one.
    // Without a target the button is built but sends nothing.
    if (target) b->onClickCalls.push_back({target, operation});
    return b;
}

// The screen marks: the static mark's view (a ring with the distance) and the template the
// searched marks are copied from, under one parent that sits below the panels.
void Marks(RectTransform* root, GameObject* dialogPanel) {
    // Under everything else on the screen: the HUD, the panels and the pause draw over the marks.
    RectTransform* parent = Stretched(root->parent(), "Marks");
    parent->SetAsFirstSibling();
    // Builds one mark of 72 by 72 units. It is anchored to the lower left corner with its pivot in
    // the middle, so a position measured from that corner is where the mark's centre lies. With a
    // label it gets the fuller view type and a distance text; both kinds come back through the
    // base type.
    auto view = [&](const std::string& name, bool withLabel) -> UIMarkViewBase* {
        RectTransform* rt = PlaceRect(parent, name, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(72.0f, 72.0f));
        rt->set_pivot(Vector2(0.5f, 0.5f));
        auto* group = rt->gameObject()->AddComponent<CanvasGroup>();
        // The group takes the whole mark out of pointer handling, so a mark over the game or a
        // button never swallows a click.
        group->blocksRaycasts = false;
        group->interactable = false;
        RectTransform* iconRect = Stretched(rt, "Icon");
        Image* icon = Fill(iconRect, Color::white());
        UIMarkViewBase* v = nullptr;
        if (withLabel) {
            auto* full = rt->gameObject()->AddComponent<UIMarkView>();
            RectTransform* label = PlaceRect(rt, "Distance", Vector2(0.5f, 0.0f), Vector2(0.0f, -44.0f), Vector2(240.0f, 44.0f));
            label->set_pivot(Vector2(0.5f, 0.5f));
            full->m_DistanceLabel = Label(label, 32, TextAnchor::MiddleCenter);
            full->m_ColorA = kGold;
            full->m_ColorB = Color(1.0f, 1.0f, 1.0f, 1.0f);
            // Rises from 0 to 1 at 0.6 and falls back to 0 at 1.2; as both ends are equal, a
            // repeat would join without a jump.
            full->m_Curve = AnimationCurve({Keyframe(0.0f, 0.0f), Keyframe(0.6f, 1.0f), Keyframe(1.2f, 0.0f)});
            v = full;
        } else {
            v = rt->gameObject()->AddComponent<UIMarkViewBase>();
        }
        // These three links belong to the base type, so they are set once for both kinds of mark.
        v->m_Rect = rt;
        v->m_Image = icon;
        v->m_CanvasGroup = group;
        return v;
    };
    UIMarkViewBase* fixed = view("StaticMark", true);
    fixed->m_Image->set_sprite(TextureAssets::LoadSprite("UI/Missions/target.png"));
    fixed->gameObject()->SetActive(false);
    UIMarkViewBase* sample = view("MarkTemplate", false);
    // The template itself stays hidden; it is there to be copied.
    sample->gameObject()->SetActive(false);

    auto* marks = root->gameObject()->AddComponent<UIMarkManager>();
    marks->m_StaticMarkView = fixed;
    // Null when Build was given no HUD, as there is no dialog panel then.
    marks->m_DialogWindow = dialogPanel;
    marks->m_MarkParent = parent;
    marks->m_UIMarkSimplePrefab = sample;
    std::shared_ptr<Sprite> search = TextureAssets::LoadSprite("UI/Missions/search.png");
    // Adds one look for searched marks. The looks share icon, scale and offset and differ in
    // colour and hide distance, so a new kind of target needs one more call with its own type
    // name.
    auto style = [&](const char* type, const Color& c, float hide) {
        MarkDetails d;
        d.markType = type;
        d.icon = search;
        d.color = c;
        d.scale = Vector3(0.6f, 0.6f, 1.0f);
        d.offset = Vector2(0.0f, 1.8f);
        d.hideDistance = hide;
        marks->m_MarksData.m_Details.push_back(d);
    };
    style("Kill", Color(0.95f, 0.2f, 0.15f, 1.0f), 3.0f);
    style("Pickup", Color(0.3f, 0.9f, 0.35f, 1.0f), 3.0f);
    style("Car", Color(0.3f, 0.8f, 1.0f, 1.0f), 4.0f);
}

// The reward panel: the banner first, then the header, the lines, the experience bar and OK.
void CompletePanel(RectTransform* root) {
    RectTransform* panelRoot = Stretched(root, "QwestCompletePanel");
    auto* group = panelRoot->gameObject()->AddComponent<CanvasGroup>();
    // The banner's end event and the OK button both send to this object. The component that
    // answers them is added last, once the parts it links to exist.
    GameObject* self = panelRoot->gameObject();

    RectTransform* banner = PlaceRect(panelRoot, "MissionAccomplishPanel", Vector2(0.5f, 0.5f), Vector2(0.0f, 160.0f), Vector2(1200.0f, 170.0f));
    banner->set_pivot(Vector2(0.5f, 0.5f));
    Fill(banner, Color(0.0f, 0.0f, 0.0f, 0.7f));
    Text* bannerText = Label(Stretched(banner, "Text"), 96, TextAnchor::MiddleCenter);
    bannerText->set_text("MISSION ACCOMPLISHED");
    bannerText->set_color(kGold);
    // Hidden before the event component is added.
    banner->gameObject()->SetActive(false);
    auto* played = banner->gameObject()->AddComponent<Game::GlobalComponent::Qwest::AnimationEvent>();
    // This is the step from banner to reward box: when the banner's animation reports its end, the
    // panel is told to show the rest.
    played->OnComplete.push_back({self, "ShowMissionCompleteNow"});

    RectTransform* complete = Stretched(panelRoot, "MissionCompletePanel");
    // The dimmed backdrop covers the whole screen and takes the pointer, so buttons beneath it
    // cannot be clicked while the reward is shown.
    Fill(complete, Color(0.0f, 0.0f, 0.0f, 0.55f))->raycastTarget = true;
    RectTransform* box = PlaceRect(complete, "Box", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), Vector2(900.0f, 720.0f));
    box->set_pivot(Vector2(0.5f, 0.5f));
    Fill(box, kBox)->raycastTarget = true;
    Text* header = Label(PlaceRect(box, "Header", Vector2(0.5f, 1.0f), Vector2(0.0f, -30.0f), Vector2(820.0f, 90.0f)), 64, TextAnchor::MiddleCenter);
    header->rectTransform()->set_pivot(Vector2(0.5f, 1.0f));
    header->set_color(kGold);
    RectTransform* content = PlaceRect(box, "Content", Vector2(0.5f, 1.0f), Vector2(0.0f, -140.0f), Vector2(760.0f, 300.0f));
    content->set_pivot(Vector2(0.5f, 1.0f));
    // Makes a hidden sample line. The samples hang under the box and not under Content, so the
    // container starts empty. ImageSample is set just for the kind with a picture.
    auto line = [&](const char* name, bool withImage) {
        RectTransform* rt = PlaceRect(box, name, Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f), Vector2(760.0f, 60.0f));
        auto* lineContent = rt->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestCompleteLineContent>();
        if (withImage) {
            RectTransform* image = PlaceRect(rt, "Image", Vector2(0.0f, 0.5f), Vector2(0.0f, 0.0f), Vector2(56.0f, 56.0f));
            image->set_pivot(Vector2(0.0f, 0.5f));
            lineContent->ImageSample = Fill(image, Color::white());
        }
        RectTransform* textRect = Stretched(rt, "Text");
        // The picture is 56 units wide and the text starts at 70, which leaves a gap of 14.
        if (withImage) textRect->set_offsetMin(Vector2(70.0f, 0.0f));
        lineContent->TextSample = Label(textRect, 44, withImage ? TextAnchor::MiddleLeft : TextAnchor::MiddleCenter);
        rt->gameObject()->SetActive(false);
        return rt;
    };
    RectTransform* textLine = line("LineWithText", false);
    RectTransform* imageLine = line("LineWithImage", true);

    RectTransform* barRect = PlaceRect(box, "ExpBar", Vector2(0.5f, 0.0f), Vector2(0.0f, 190.0f), Vector2(700.0f, 30.0f));
    barRect->set_pivot(Vector2(0.5f, 0.5f));
    Fill(barRect, Color(0.05f, 0.06f, 0.08f, 1.0f));
    RectTransform* fill = Stretched(barRect, "Fill");
    Fill(fill, Color(0.35f, 0.75f, 1.0f, 1.0f));
    auto* slider = barRect->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    // The bar shows experience and is not a control, so the player must not be able to drag it.
    slider->set_interactable(false);
    Text* lvl = Label(PlaceRect(box, "Level", Vector2(0.5f, 0.0f), Vector2(-130.0f, 230.0f), Vector2(200.0f, 44.0f)), 32, TextAnchor::MiddleLeft);
    // Right-aligned, while MaxExp is left-aligned, so both numbers keep close to the slash however
    // many digits they have.
    Text* cur = Label(PlaceRect(box, "CurrentExp", Vector2(0.5f, 0.0f), Vector2(180.0f, 230.0f), Vector2(160.0f, 44.0f)), 32, TextAnchor::MiddleRight);
    Text* max = Label(PlaceRect(box, "MaxExp", Vector2(0.5f, 0.0f), Vector2(380.0f, 230.0f), Vector2(180.0f, 44.0f)), 32, TextAnchor::MiddleLeft);
    Label(PlaceRect(box, "Slash", Vector2(0.5f, 0.0f), Vector2(270.0f, 230.0f), Vector2(30.0f, 44.0f)), 32, TextAnchor::MiddleCenter)->set_text("/");
    Label(PlaceRect(box, "LevelCaption", Vector2(0.5f, 0.0f), Vector2(-310.0f, 230.0f), Vector2(140.0f, 44.0f)), 32, TextAnchor::MiddleRight)
        ->set_text("LEVEL");
    RectTransform* ok = PlaceRect(box, "Ok", Vector2(0.5f, 0.0f), Vector2(0.0f, 40.0f), Vector2(360.0f, 100.0f));
    ok->set_pivot(Vector2(0.5f, 0.0f));
    Button* okButton = MakeButton(ok, "OK", 48, self, "HideQwestInfo", Color(0.85f, 0.55f, 0.12f, 1.0f));
    // Must sit on the button's own object, because KeyClick looks for its button there.
    okButton->gameObject()->AddComponent<KeyClick>();
    // While this part is off KeyClick gets no updates, so Enter and Space press OK just when the
    // box is showing.
    complete->gameObject()->SetActive(false);

    auto* panel = self->AddComponent<Game::GlobalComponent::Qwest::QwestCompletePanel>();
    panel->CanvasGroup = group;
    panel->MissionCompletePanel = complete;
    panel->MissionAccomplishPanel = banner;
    panel->ContentContainer = content;
    panel->LineWithTextSample = textLine;
    panel->LineWithImageSample = imageLine;
    panel->HeaderText = header;
    panel->MaxExpForLvl = max;
    panel->CurrentExp = cur;
    panel->CurrentLvl = lvl;
    panel->expSlider = slider;
}

// The mission panel at the right: record 0 says there is nothing, records 1 to 6 show missions
// (a click marks one, X cancels it), and the toggle switches the way-marks.
void MissionPanel(RectTransform* root) {
    RectTransform* panel = PlaceRect(root, MissionScreens::MissionPanelName, Vector2(1.0f, 1.0f), Vector2(-20.0f, -200.0f), Vector2(560.0f, 640.0f));
    Fill(panel, kBox)->raycastTarget = true;
    Text* title = Label(PlaceRect(panel, "Title", Vector2(0.5f, 1.0f), Vector2(0.0f, -10.0f), Vector2(520.0f, 60.0f)), 40, TextAnchor::MiddleCenter);
    title->rectTransform()->set_pivot(Vector2(0.5f, 1.0f));
    title->set_text("MISSIONS  (J)");
    title->set_color(kGold);
    auto* manager = panel->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestPanelManager>();
    // Both sprites are loaded before the loop because each record takes its first picture from the
    // manager.
    manager->defaultSprite = TextureAssets::LoadSprite("UI/Missions/record.png");
    manager->markSprite = TextureAssets::LoadSprite("UI/Missions/record_marked.png");
    // Records are 62 high and 70 apart. Record 6 starts at 80 + 420 = 500 and ends at 562 below
    // the panel's top, while the toggle begins at 640 - 16 - 56 = 568. An eighth record would
    // start at 570 and cover the toggle, so the panel must grow first.
    for (int i = 0; i <= 6; ++i) {
        RectTransform* rt = PlaceRect(panel, "Record" + std::to_string(i), Vector2(0.5f, 1.0f), Vector2(0.0f, -80.0f - 70.0f * i),
                                      Vector2(520.0f, 62.0f));
        rt->set_pivot(Vector2(0.5f, 1.0f));
        auto* record = rt->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestUIRecord>();
        GameObject* self = rt->gameObject();
        auto* image = rt->gameObject()->AddComponent<Image>();
        image->set_sprite(manager->defaultSprite);
        // Slicing keeps the sprite's borders at their own size while the middle stretches to the
        // wide record.
        image->type = Image::Type::Sliced;
        image->set_color(i == 0 ? Color(1.0f, 1.0f, 1.0f, 0.25f) : Color::white());
        RectTransform* textRect = Stretched(rt, "Status");
        textRect->set_offsetMin(Vector2(16.0f, 0.0f));
        // The cancel button takes 6 + 56 = 62 units at the right, so the text stops at 70. Record
        // 0 has no such button and needs just the 16 unit margin.
        textRect->set_offsetMax(Vector2(i == 0 ? -16.0f : -70.0f, 0.0f));
        Text* status = Label(textRect, 24, TextAnchor::MiddleLeft);
        status->set_color(Color(0.08f, 0.09f, 0.12f, 1.0f));
        if (i == 0) {
            status->set_text("No active missions");
            status->set_color(kGrey);
        } else {
            auto* b = rt->gameObject()->AddComponent<Button>();
            // Record and cancel button both send to the record object. The X lies on top of the
            // record, so a click there goes to the cancel button and does not mark the mission
            // too.
            b->onClickCalls.push_back({self, "RecordClick"});
            RectTransform* cancel = PlaceRect(rt, "Cancel", Vector2(1.0f, 0.5f), Vector2(-6.0f, 0.0f), Vector2(56.0f, 50.0f));
            cancel->set_pivot(Vector2(1.0f, 0.5f));
            MakeButton(cancel, "X", 34, self, "CancelQwest", Color(0.75f, 0.15f, 0.12f, 1.0f));
        }
        // The order matters: the index in Records equals i, and index 0 has to stay the record
        // that says there is nothing.
        manager->Records.emplace_back(record);
    }
    RectTransform* toggleRect = PlaceRect(panel, "ArrowToggle", Vector2(0.5f, 0.0f), Vector2(0.0f, 16.0f), Vector2(520.0f, 56.0f));
    toggleRect->set_pivot(Vector2(0.5f, 0.0f));
    RectTransform* box = PlaceRect(toggleRect, "Box", Vector2(0.0f, 0.5f), Vector2(0.0f, 0.0f), Vector2(44.0f, 44.0f));
    box->set_pivot(Vector2(0.0f, 0.5f));
    // The box is the toggle's one part that takes the pointer; the click passes up to the button
    // on its parent.
    Fill(box, Color(0.2f, 0.24f, 0.3f, 1.0f))->raycastTarget = true;
    RectTransform* check = Stretched(box, "Check");
    // On a stretched rectangle the size delta is added to the parent's size: 44 - 14 = 30, a
    // margin of 7 on each side.
    check->set_sizeDelta(Vector2(-14.0f, -14.0f));
    Image* mark = Fill(check, kGold);
    RectTransform* caption = Stretched(toggleRect, "Label");
    caption->set_offsetMin(Vector2(60.0f, 0.0f));
    Label(caption, 30, TextAnchor::MiddleLeft)->set_text("Show the way to the target");
    auto* arrowToggle = toggleRect->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestArrowToggle>();
    arrowToggle->Check = mark;
    toggleRect->gameObject()->AddComponent<Button>()->onClickCalls.push_back({toggleRect->gameObject(), "Flip"});
    panel->gameObject()->SetActive(false);
    // The key reader sits on the root because the panel starts inactive, and a component on an
    // inactive object gets no updates and so could not see the key that should open it.
    root->gameObject()->AddComponent<Game::GlobalComponent::Qwest::QwestPanelKey>()->Panel = panel->gameObject();
}

}  // namespace

// Turns a full press of Enter, keypad Enter or Space into one click. With Space down, then Enter
// down, then Space up, the click waits until Enter is up as well, and there is still just one.
void KeyClick::Update() {
    constexpr KeyCode keys[] = {KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Space};
    bool held = false;
    for (KeyCode key : keys) {
        // Only a press that begins while this component is running counts, so a key already held
        // when the panel appears does not click it.
        if (Input::GetKeyDown(key)) pressed_ = true;
        held = held || Input::GetKey(key);
    }
    // The click comes as the key is let go: a panel that holds the game lets it go on at once, and
    // a Space still held then would make the hero jump.
    if (!pressed_ || held) return;
    // Cleared before the click, since the click may hide this very panel; one press can then never
    // click twice.
    pressed_ = false;
    if (Button* b = GetComponent<Button>()) b->Click();
}

// If the panel is hidden while a key is down, the remembered press would otherwise click the
// button as soon as the panel is shown again.
void KeyClick::OnDisable() { pressed_ = false; }

// Without a HUD the dialog panel and its manager are left out and the rest is built as usual. The
// marks' parent goes directly under the canvas and the dialog panel under the HUD, so destroying
// the returned root does not remove those two.
RectTransform* MissionScreens::Build(Transform* canvas, RectTransform* hud) {
    RectTransform* root = Stretched(canvas, RootName);
    // Woken only once its parts are linked (a live build wakes components as they are added).
    root->gameObject()->SetActive(false);
    Countdown(root);
    GameObject* dialogPanel = nullptr;
    // Has to come before Marks, which keeps a link to the dialog panel.
    if (hud) dialogPanel = Dialogs(root, hud);
    Marks(root, dialogPanel);
    MissionPanel(root);
    // Built last under the root, so the reward panel draws over the mission list and the
    // countdown.
    CompletePanel(root);
    root->gameObject()->SetActive(true);
    return root;
}

}  // namespace Game::UI
