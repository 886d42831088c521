/*
 * Checks the touch controls and the interface that ControlsLayout builds, from panel switching and
 * finger input to the text form and the screen positions. The fixture runs each of its tests
 * twice, once on controls built directly in code and once on the interface written to scene text
 * and read back, so both routes have to give the same behaviour. Its tests then work through the
 * live scene, using Controls, the touch events and the virtual axes. The two tests at the end
 * stand outside the fixture and reset the engine themselves, before and after.
 */
#include <gtest/gtest.h>

#include "camera/ControlsLayout.h"
#include "camera/Controls.h"
#include "camera/ControlsPanelManager.h"
#include "camera/VehicleControlPanels.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/CharacterStatDisplay.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerSetuper.h"
#include "player/PlayerSetuperHelper.h"
#include "tests/TestSupport.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

// The gameplay scene's controls under UI/Canvas/Game: built in code, and read back from the text the
// scene generator writes for them (the gameplay scene holds that text).
class ControlsLayoutTest : public testing_support::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter chooses the route. True builds the interface, writes it to text and lets the
    // scene builder read it; false leaves the text empty, and the builder then makes the canvas
    // and the controls in code.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1920, 1080, false);
        InputEvents::Reset();
        std::string text;
        if (GetParam()) {
            GameObject* layout = ControlsLayout::BuildInterface(true);
            std::vector<SceneProblem> problems;
            text = SceneFile::Write({layout}, false, &problems);
            // ADD_FAILURE does not end the set-up, so every problem found while writing is
            // reported, not just the first.
            for (auto& p : problems) ADD_FAILURE() << p.Text();
            // The original has to go before the scene is loaded. Otherwise two objects named
            // Controls would exist, and the search by name could return the one that was not read
            // from text.
            Object::DestroyImmediate(layout);
        }
        // The builder runs at LoadScene, not here, so it takes its own copy of the text.
        SceneManager::RegisterScene("Controls layout", [this, text] {
            if (!text.empty()) {
                SceneLoad load = SceneFile::Read(text, "interface.json");
                for (auto& p : load.problems) ADD_FAILURE() << p.Text();
                controls = GameObject::Find("Controls");
                return;
            }
            GameObject* ui = GameObject::Create("UI");
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->transform()->SetParent(ui->transform(), false);
            canvas->AddComponent<Canvas>();
            GameObject* game = GameObject::Create("Game");
            auto* rt = game->AddComponent<RectTransform>();
            rt->SetParent(canvas->transform(), false);
            // Anchors at 0 and 1 with no extra size stretch Game over the whole canvas, so the
            // controls are laid out against the full 1920 by 1080 screen.
            rt->set_anchorMin(Vector2(0.0f, 0.0f));
            rt->set_anchorMax(Vector2(1.0f, 1.0f));
            rt->set_sizeDelta(Vector2(0.0f, 0.0f));
            controls = ControlsLayout::Build(rt);
        });
        SceneManager::LoadScene("Controls layout");
        // One frame is run before any test looks at the controls. The builder sets the pointer
        // checked below, and every test relies on it.
        Frame();
        ASSERT_NE(controls, nullptr);
    }
    // The resolution is global and outlives the fixture, so it is put back for the tests that
    // follow.
    void TearDown() override {
        InputEvents::Reset();
        EngineTest::TearDown();
        Screen::SetResolution(1280, 720, false);
    }
    GameObject* controls = nullptr;
};

// Bool gives false and true, and the function turns them into readable test name endings instead
// of numbers.
INSTANTIATE_TEST_SUITE_P(BuiltOrRead, ControlsLayoutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ReadFromSceneText" : "BuiltInCode"; });

TEST_P(ControlsLayoutTest, EveryControlTypeOfTheGameHasItsPanel) {
    ControlsPanelManager* m = ControlsPanelManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->activePanel()->ControlsType, ControlsType::Character);
    // Character is already up at the start, so it comes last: reaching it then takes a real switch
    // back from the mech panel.
    for (ControlsType t : {ControlsType::Car, ControlsType::Moto, ControlsType::Bike, ControlsType::Tank,
                           ControlsType::Copter, ControlsType::Mech, ControlsType::Character}) {
        Controls::SetControlsByType(t);
        ASSERT_EQ(m->activePanel()->ControlsType, t) << ControlsTypeName(t);
        EXPECT_TRUE(m->activePanel()->gameObject()->activeInHierarchy()) << ControlsTypeName(t);
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    // These calls throw as long as no such panel has been created, so returning normally proves
    // that the layout contains both.
    EXPECT_NO_THROW(TankControlPanel::Instance());
    EXPECT_NO_THROW(MechControlPanel::Instance());
}

TEST_P(ControlsLayoutTest, RingsKnobsAndButtonsShowTheDrawnIcons) {
    Transform* foot = controls->transform()->Find("Character/OnGroundControls");
    ASSERT_NE(foot, nullptr);
    // The paths are relative to OnGroundControls and must match the object names that the layout
    // gives. Renaming a part there means changing it here too.
    for (const char* path : {"MoveArea/Base", "MoveArea/Thumb", "LookPad/FireArea", "LookPad/JumpButton", "GetInButton", "Transformation"}) {
        Transform* t = foot->Find(path);
        // Each lookup is asserted before it is used, because the next line would otherwise go
        // through a null pointer.
        ASSERT_NE(t, nullptr) << path;
        auto* img = t->GetComponent<Image>();
        ASSERT_NE(img, nullptr) << path;
        EXPECT_NE(img->sprite(), nullptr) << path;
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_P(ControlsLayoutTest, OnlyTheShownPanelFeedsTheLookAndMoveAxes) {
    // On foot: the move stick and the look pad hold their names once each.
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal"));
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal_R"));
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    Controls::SetControlsByType(ControlsType::Car);
    // The look pad belongs to the character panel, so its axis has to disappear with that panel.
    // Horizontal and Vertical do exist in the car, but other controls now supply them.
    EXPECT_FALSE(VirtualInput::AxisExists("Horizontal_R"));
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal"));  // the wheel
    EXPECT_TRUE(VirtualInput::AxisExists("Vertical"));    // the pedals
    Controls::SetControlsByType(ControlsType::Copter);
    EXPECT_TRUE(VirtualInput::AxisExists("Vertical_Heli"));
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_P(ControlsLayoutTest, HiddenOnADesktopUntilARealTouch) {
    auto* group = controls->GetComponent<CanvasGroup>();
    auto* vis = controls->GetComponent<TouchControlsVisibility>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(vis->shown());
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    // Invisible controls must also let clicks through. With alpha at 0 alone they would still
    // catch input meant for what lies under them.
    EXPECT_FALSE(group->blocksRaycasts);
    // The mouse stands in for a finger, but it is no touch screen.
    InputEvents::MouseMove(Vector2(300.0f, 300.0f));
    InputEvents::MouseButtonDown(0);
    Frame();
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_FALSE(vis->shown());
    // Same place as the mouse click above, so the only difference is that this is a touch. It
    // switches on both the alpha and the blocking of raycasts.
    InputEvents::TouchDown(3, Vector2(300.0f, 300.0f));
    Frame();
    EXPECT_TRUE(vis->shown());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);
}

TEST_P(ControlsLayoutTest, AFingerOnTheShownStickMovesThePlayer) {
    // Away from the buttons (the pause button sits at the top centre): the touch only reveals the controls.
    InputEvents::TouchDown(1, Vector2(1500.0f, 600.0f));
    Frame();
    // The finger is lifted so that the same finger id can begin a new touch, this time on controls
    // that are already shown.
    InputEvents::TouchUp(1, Vector2(1500.0f, 600.0f));
    Frame();
    Frame();
    InputEvents::TouchDown(1, Vector2(300.0f, 300.0f));
    Frame();
    // The finger moves 60 pixels to the right with its height unchanged, which must give a
    // positive Horizontal. Only the sign is checked, so the stick's range can change without
    // breaking the test.
    InputEvents::TouchMove(1, Vector2(360.0f, 300.0f));
    Frame();
    EXPECT_GT(VirtualInput::GetAxis("Horizontal"), 0.0f);
    InputEvents::TouchUp(1, Vector2(360.0f, 300.0f));
    Frame();
    // Lifting the finger has to bring the axis back to exactly 0, or the player would keep
    // walking.
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
}

// The interface templates the scene generator writes (with the scene's player body beside them, as
// in the gameplay scene) read back to the same text, links to the body included.
// The player set-up finds its buttons by the paths of our layout: the robot gets its transform
// buttons (and the HUD's desktop prompt) where the hero has get in and get out.
TEST_P(ControlsLayoutTest, TheRobotsSetUpShowsItsTransformButtonsInPlaceOfGettingInAndOut) {
    GameObject* ui = GameObject::Find("UI");
    ASSERT_NE(ui, nullptr);
    ControlsPanelManager* panels = ControlsPanelManager::Instance();
    ASSERT_NE(panels, nullptr);
    Transform* car = panels->GetControlPanel(ControlsType::Car);
    Transform* mech = panels->GetControlPanel(ControlsType::Mech);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(mech, nullptr);
    auto* robot = GameObject::Create("Robot")->AddComponent<PlayerSetuperHelper>();
    // Lists the car as the only vehicle panel that gets a transform button for the robot. The mech
    // panel is left out on purpose, and the hero's own list stays empty.
    robot->TransformationControlsPanels = {ControlsType::Car};
    auto* hero = GameObject::Create("Hero")->AddComponent<PlayerSetuperHelper>();
    // A path that is not found counts as a failure and then returns false, so a renamed object is
    // reported by its path instead of crashing the test.
    auto shown = [](Transform* under, const std::string& path) {
        Transform* t = under->Find(path);
        EXPECT_NE(t, nullptr) << path << " is not in the layout";
        return t && t->gameObject()->activeSelf();
    };
    const std::string onGround = "Canvas/Game/Controls/Character/OnGroundControls/";
    // Both passes work on the same interface, robot first. The hero's pass therefore also proves
    // that the set-up undoes what the robot's pass switched on and off.
    for (bool isRobot : {true, false}) {
        PlayerSetuper::SetUpUI(isRobot ? robot : hero, hero, ui);
        const char* who = isRobot ? "the robot" : "the hero";
        EXPECT_EQ(shown(ui->transform(), onGround + "Transformation"), isRobot) << who;
        EXPECT_EQ(shown(ui->transform(), onGround + "GetInButton"), !isRobot) << who;
        EXPECT_EQ(shown(car, "Transformation"), isRobot) << who;
        EXPECT_EQ(shown(car, "GetOutButton"), !isRobot) << who;
        EXPECT_FALSE(shown(mech, "Transformation")) << who << ": the robot's list names only the car";
        // The HUD comes with the whole interface only.
        if (GetParam()) {
            EXPECT_EQ(shown(ui->transform(), "Canvas/Hud/HudPanel/Transformation"), isRobot) << who;
        }
    }
}

// Writes the body and the interface, reads them back and writes them again. Equal text shows that
// reading lost nothing that the text contains.
TEST(InterfaceText, TheInterfaceAndThePlayerBodyReadBackToTheSameText) {
    Engine::Instance().Reset();
    std::string text;
    {
        GameObject* body = GameObject::CreateTemplate("Player");
        body->AddComponent<Player>();
        body->AddComponent<WeaponController>();
        // The body is handed over so that the interface and the body's components can be linked to
        // each other.
        GameObject* ui = ControlsLayout::BuildInterface(true, body);
        std::vector<SceneProblem> problems;
        // The body is written first and the interface second. The reading below depends on this
        // order: roots[0] is the body and roots[1] the interface.
        text = SceneFile::Write({body, ui}, false, &problems);
        for (const auto& p : problems) ADD_FAILURE() << p.Text();
        // With the originals destroyed, the links checked below can only lead to objects made from
        // the text.
        Object::DestroyImmediate(body);
        Object::DestroyImmediate(ui);
    }
    SceneLoad load = SceneFile::Read(text, "interface.json", true);
    for (const auto& p : load.problems) ADD_FAILURE() << p.Text();
    ASSERT_EQ(load.roots.size(), 2u);
    EXPECT_EQ(SceneFile::Write(load.roots, false), text);

    // What the generator linked is in the text: the body's displays and count, the death screen's parts.
    Transform* ui = load.roots[1]->transform();
    // Equal text cannot reveal a link that was never written, since it would be absent both times.
    // The links are therefore followed one by one and compared with the objects found by path.
    auto* player = load.roots[0]->GetComponent<Player>();
    auto* controller = load.roots[0]->GetComponent<WeaponController>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(controller, nullptr);
    Transform* health = ui->Find("Canvas/Hud/HudPanel/HealthBar");
    Transform* stamina = ui->Find("Canvas/Hud/HudPanel/StaminaBar");
    Transform* ammo = ui->Find("Canvas/Game/AmmoText");
    Transform* hud = ui->Find("Canvas/Hud");
    ASSERT_TRUE(health && stamina && ammo && hud);
    EXPECT_EQ(player->Health.StatDisplay.get(), health->gameObject()->GetComponent<Game::Character::Stats::StatBar>());
    EXPECT_EQ(player->stats.stamina.StatDisplay.get(), stamina->gameObject()->GetComponent<Game::Character::Stats::StatBar>());
    EXPECT_EQ(controller->AmmoText.get(), ammo->gameObject()->GetComponent<Text>());
    auto* die = hud->gameObject()->GetComponent<PlayerDieManager>();
    ASSERT_NE(die, nullptr);
    // Both links of the death screen are asserted before use, because the comparisons that follow
    // go through them to reach their objects.
    ASSERT_NE(die->Links.DeadPanel.get(), nullptr);
    EXPECT_EQ(die->Links.DeadPanel->gameObject(), hud->Find("DeadPanel")->gameObject());
    ASSERT_NE(die->Links.DeadMessageText.get(), nullptr);
    EXPECT_EQ(die->Links.DeadMessageText->gameObject(), hud->Find("DeadPanel/DeadMessageText")->gameObject());
    Engine::Instance().Reset();
}

// The top right of the screen holds the wanted stars, the current weapon's button and the ammunition
// count: each stands clear of the others, so a count never covers a star.
TEST(InterfaceLayout, TheStarsTheWeaponButtonAndTheAmmunitionCountStandApart) {
    Engine::Instance().Reset();
    // Set explicitly because the positions compared below depend on the screen size.
    Screen::SetResolution(1280, 720, false);
    GameObject* ui = ControlsLayout::BuildInterface(false);
    // One step of a sixtieth of a second lets the layout take its place before the corners are
    // read.
    Engine::Instance().StepFrame(1.0f / 60.0f);
    const char* paths[] = {"Canvas/Game/AmmoText", "Canvas/Game/WeaponButton", "Canvas/Hud/HudPanel/WantedStars"};
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const char* path : paths) {
        // The cast gives null both when the path is missing and when the object has no
        // RectTransform, so a single check covers the two.
        auto* rt = dynamic_cast<RectTransform*>(ui->transform()->Find(path));
        ASSERT_NE(rt, nullptr) << path;
        Vector3 c[4];
        rt->GetWorldCorners(c);
        // Corner 0 is the bottom left and corner 2 the top right, which together are enough to
        // describe an upright rectangle.
        boxes.push_back({c[0].x, c[0].y, c[2].x, c[2].y});
        // A collapsed box would hardly overlap anything and would pass the check below without
        // meaning, so each one must be wider than 10.
        EXPECT_GT(c[2].x - c[0].x, 10.0f) << path;
    }
    // Starting j after i compares each pair once: with three boxes these are 0 and 1, 0 and 2, and
    // 1 and 2.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // Two boxes are apart if one ends before the other begins on either axis. Touching
            // edges count as apart: a box ending at x = 100 and one starting at x = 100 pass.
            const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
            EXPECT_TRUE(apart) << paths[i] << " covers " << paths[j];
        }
    Engine::Instance().Reset();
}

}  // namespace
