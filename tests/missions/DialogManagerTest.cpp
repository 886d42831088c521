// Dialogs: typing a character a frame, continuing, the queue, portraits by actor, and the game
// paused while a dialog shows and running again after it.
#include <gtest/gtest.h>

#include "frontend/MenuPanelManager.h"
#include "missions/DialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "tests/missions/MissionFixture.h"

namespace missions_test {
namespace {

using Game::DialogSystem::Dialog;
using Game::DialogSystem::DialogManager;
using platform::InputEvents;
using platform::KeyCode;

// Each pair is an actor and the text he says, kept in the order given. An empty list is allowed
// and makes a dialog without lines, which one of the tests below needs.
std::shared_ptr<Dialog> MakeDialog(const std::string& name, std::vector<std::pair<std::string, std::string>> lines) {
    auto d = std::make_shared<Dialog>();
    d->DialogName = name;
    for (auto& [actor, text] : lines) d->Replics.push_back({actor, text});
    return d;
}

// Builds a menu with two panels and a dialog manager wired to them. The HUD is the panel open at
// first, so a test can tell that a closing dialog brings back what was there before.
class DialogTest : public MissionTest {
public:
    void SetUp() override {
        MissionTest::SetUp();
        GameObject* screen = GameObject::Create("Screen");
        menu = screen->AddComponent<MenuPanelManager>();
        hudPanel = Child(screen, "Hud")->AddComponent<platform::Animator>();
        dialogPanel = Child(screen, "Dialog")->AddComponent<platform::Animator>();
        dialogPanel->gameObject()->SetActive(false);
        menu->FirstOpen = hudPanel;
        GameObject* go = GameObject::Create("Dialogs");
        // The manager's object stays inactive until its menu, texts and sprites are set, so that
        // nothing it does on activation meets a half-filled component. A new field of the manager
        // belongs before the activation below.
        go->SetActive(false);
        dialogs = go->AddComponent<DialogManager>();
        dialogs->MenuManager = menu;
        dialogs->DialogPanel = dialogPanel;
        dialogs->DialogText = Child(go, "Text")->AddComponent<platform::Text>();
        dialogs->DialogName = Child(go, "Name")->AddComponent<platform::Text>();
        dialogs->ActorText = Child(go, "Actor")->AddComponent<platform::Text>();
        dialogs->ActorImage = Child(go, "Portrait")->AddComponent<platform::Image>();
        dialogs->Talvia = platform::Sprite::Create("Talvia");
        dialogs->TeoBrannik = platform::Sprite::Create("TeoBrannik");
        dialogs->Corvath = platform::Sprite::Create("Corvath");
        go->SetActive(true);
        Frame();
    }
    void TearDown() override {
        // The time scale is global and some tests end with a dialog still on screen, so the pause
        // is lifted here before it can reach the next test.
        platform::Time::set_timeScale(1.0f);
        MissionTest::TearDown();
    }
    // Returns the live text by reference, so a value kept across a frame changes with the typing;
    // read it afresh for each check.
    const std::string& Typed() const { return dialogs->DialogText->text(); }
    // One frame sees the key go down and a second sees it released. Without the second, two
    // presses in a row would look like one long hold.
    void Press(KeyCode key) {
        InputEvents::KeyDown(key);
        Frame();
        InputEvents::KeyUp(key);
        Frame();
    }

    MenuPanelManager* menu = nullptr;
    platform::Animator* hudPanel = nullptr;
    platform::Animator* dialogPanel = nullptr;
    DialogManager* dialogs = nullptr;
};

TEST_F(DialogTest, ALineOfFortyCharactersTakesFortyFramesAndContinueFinishesItThenMovesOn) {
    const std::string line(40, 'x');
    dialogs->StartDialog(MakeDialog("Intro", {{"TEO BRANNIK", line}, {"Corvath", "Second line"}}));
    EXPECT_EQ(platform::Time::timeScale(), 0.0f) << "the game pauses";
    EXPECT_EQ(menu->GetCurrentPanel(), dialogPanel);
    EXPECT_EQ(dialogs->DialogName->text(), "Intro");
    EXPECT_EQ(dialogs->ActorText->text(), "TEO BRANNIK");
    EXPECT_EQ(Typed().size(), 1u) << "the first character comes at once";
    // StartDialog has typed the first character, and this loop runs frames 2 to 39, which is 38
    // more: 1 + 38 = 39. The single frame after it types the fortieth.
    for (int frame = 2; frame < 40; ++frame) Frame();
    EXPECT_EQ(Typed().size(), 39u);
    EXPECT_FALSE(dialogs->replicaFinished);
    Frame();
    EXPECT_EQ(Typed(), line) << "typed whole in the fortieth frame";
    EXPECT_TRUE(dialogs->replicaFinished);

    // The next line: continue once during typing shows it whole, a second press moves on.
    dialogs->Continue();
    Frame();
    Frame();
    EXPECT_EQ(dialogs->indexLeprica, 1);
    EXPECT_EQ(dialogs->ActorText->text(), "Corvath");
    // "Second line" has 11 characters, too many for the two frames above, so the next Continue
    // arrives in the middle of typing and has something to skip.
    EXPECT_LT(Typed().size(), std::string("Second line").size());
    dialogs->Continue();
    Frame();
    EXPECT_EQ(Typed(), "Second line");
    // The line is whole and no other follows it, so this time Continue closes the dialog.
    dialogs->Continue();
    Frame();
    EXPECT_FALSE(dialogs->IsShowing());
    EXPECT_EQ(menu->GetCurrentPanel(), hudPanel) << "the panel open before comes back";
    EXPECT_EQ(platform::Time::timeScale(), 1.0f) << "and the game runs again";
}

TEST_F(DialogTest, SpaceEnterAndAClickContinue) {
    for (KeyCode key : {KeyCode::Space, KeyCode::Return}) {
        // The text has 38 characters and a press lasts two frames, so typing alone could not
        // finish it. The second key gets a fresh dialog because the first key has closed its own.
        dialogs->StartDialog(MakeDialog("Keys", {{"A", "A long line that takes a while to type"}}));
        Press(key);
        EXPECT_TRUE(dialogs->replicaFinished) << "the first press finishes the line";
        Press(key);
        EXPECT_FALSE(dialogs->IsShowing()) << "the second closes the dialog";
    }
    dialogs->StartDialog(MakeDialog("Click", {{"A", "A long line that takes a while to type"}}));
    InputEvents::MouseButtonDown(0);
    Frame();
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_EQ(Typed(), "A long line that takes a while to type") << "a click skips to the line's end";
}

TEST_F(DialogTest, ADialogArrivingMeanwhileFollowsAndOneWithAQueuedNameIsDropped) {
    dialogs->StartDialog(MakeDialog("First", {{"A", "a"}}));
    dialogs->StartDialog(MakeDialog("Second", {{"B", "b"}}));
    dialogs->StartDialog(MakeDialog("First", {{"C", "c"}}));
    dialogs->StartDialog(MakeDialog("Second", {{"D", "d"}}));
    // The dialog on screen keeps its place in the queue. "First" and "Second" fill it, and the
    // last two are dropped because their names are already there, though their actors and lines
    // differ.
    ASSERT_EQ(dialogs->dialogsStash.size(), 2u);
    Frame();
    dialogs->Continue();
    Frame();
    ASSERT_TRUE(dialogs->IsShowing());
    EXPECT_EQ(dialogs->DialogName->text(), "Second");
    EXPECT_EQ(dialogs->ActorText->text(), "B");
    EXPECT_EQ(platform::Time::timeScale(), 0.0f) << "still paused between the two";
    dialogs->Continue();
    Frame();
    // Nothing follows "Second": had the dropped "First" from actor C been kept, it would be
    // showing now.
    EXPECT_FALSE(dialogs->IsShowing());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
}

TEST_F(DialogTest, PortraitsFollowTheActorsName) {
    struct Case {
        const char* actor;
        DialogManager::Portrait portrait;
    };
    // The match is exact and depends on case: "TEO BRANNIK" gets its own portrait, while "Teo
    // Brannik" and "talvia" fall through to Corvath, as does the unknown "Verir".
    for (const Case& c : {Case{"--", DialogManager::Portrait::Talvia}, Case{"AGENT TALVIA", DialogManager::Portrait::Talvia},
                          Case{"TEO BRANNIK", DialogManager::Portrait::TeoBrannik}, Case{"Teo Brannik", DialogManager::Portrait::Corvath},
                          Case{"talvia", DialogManager::Portrait::Corvath}, Case{"Verir", DialogManager::Portrait::Corvath}})
        EXPECT_EQ(DialogManager::PortraitOf(c.actor), c.portrait) << c.actor;
    // The table above checks just the choice of portrait; this checks that a shown dialog puts the
    // chosen sprite into its image.
    dialogs->StartDialog(MakeDialog("P", {{"--", "x"}}));
    EXPECT_EQ(dialogs->ActorImage->sprite(), dialogs->Talvia);
}

TEST_F(DialogTest, EmptyDialogsBadTextsAndIndexesPastTheListLeaveTheGameRunning) {
    dialogs->StartDialog(MakeDialog("Empty", {}));
    Frame();
    EXPECT_FALSE(dialogs->IsShowing()) << "a dialog without lines closes at once";
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);

    dialogs->StartDialog(MakeDialog("Blank", {{"A", ""}}));
    EXPECT_TRUE(dialogs->replicaFinished) << "an empty line is typed at once";
    dialogs->Continue();
    Frame();
    EXPECT_FALSE(dialogs->IsShowing());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);

    // Text that cannot be read as a dialog is passed over without an exception, a shown panel or a
    // pause.
    dialogs->StartDialog(std::string("not a dialog"));
    dialogs->Dialogs.push_back(MakeDialog("Listed", {{"A", "x"}}));
    // With one dialog listed, 1 is the first index past the end and -1 lies before the start. Both
    // are ignored, and 0 then proves that the list itself works.
    dialogs->StartDialog(1);
    dialogs->StartDialog(-1);
    EXPECT_FALSE(dialogs->IsShowing());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    dialogs->StartDialog(0);
    EXPECT_TRUE(dialogs->IsShowing());
}

TEST_F(DialogTest, MissionsStartTheirDialogTextsLongerThanTwoCharacters) {
    const std::string record =
        R"({"DialogName":"--","SaveDialog":false,"Replics":[{"Actor":"Verir","Replica":"- 3...2...1...GO!"}],"$type":"Game.DialogSystem.Dialog"})";
    // Two characters is the longest text still taken as no dialog at all; the full record after it
    // goes through the parser and is shown.
    Qwest::StartSelectedDialog("ab");
    EXPECT_FALSE(dialogs->IsShowing());
    Qwest::StartSelectedDialog(record);
    ASSERT_TRUE(dialogs->IsShowing());
    EXPECT_EQ(dialogs->ActorText->text(), "Verir");

    // Without a manager a mission's dialog names what is missing.
    platform::Object::DestroyImmediate(dialogs->gameObject());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f) << "a manager going with a dialog shown leaves the game running";
    EXPECT_THROW(Qwest::StartSelectedDialog(record), platform::Exception);
    // The short text is turned away before a manager is looked for, so it does not throw even now
    // that there is none.
    Qwest::StartSelectedDialog("ab");
}

TEST_F(DialogTest, TheGameResumedUnderADialogStaysPausedUntilTheDialogCloses) {
    dialogs->StartDialog(MakeDialog("Hold", {{"A", "long enough line"}}));
    // Stands for other code resuming the game while the 16-character line is still being typed;
    // one frame later the pause must be back.
    platform::Time::set_timeScale(1.0f);
    Frame();
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
}

}  // namespace
}  // namespace missions_test
