// The game's screens: the pause in the city on Escape and back, the exit to the menu after its
// confirmation, the menu's screens and the way back to the city; the yes/no box, the back key's
// order, the free-gold offer without an ad network, and the play time counted.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/GameScenes.h"
#include "camera/CursorLocking.h"
#include "economy/AdMob_Wend.h"
#include "economy/AnalyticsController.h"
#include "economy/BraneController.h"
#include "foundation/BaseProfile.h"
#include "foundation/GameplayUtils.h"
#include "foundation/SoundManager.h"
#include "frontend/BackButton.h"
#include "frontend/DangerIndicator.h"
#include "frontend/LevelSelect.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/ScreenLayouts.h"
#include "frontend/UIGame.h"
#include "frontend/UIMenu.h"
#include "frontend/UniversalYesNoPanel.h"
#include "missions/Achievement.h"
#include "missions/AchievementViews.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "platform/services/DesktopHost.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "player/EntityManager.h"
#include "player/PlayerInfoManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"
#include "weapons/AmmoManager.h"
#include "weapons/WeaponController.h"
#include "weapons/RangedWeapon.h"
#include "player/PlayerManager.h"
#include "player/Player.h"

using namespace platform;
using Game::UI::ScreenType;
using Game::UI::UIGame;
using Game::UI::UIMenu;

namespace {

// The cast is on a reference, so a host of another type throws std::bad_cast here instead of
// handing a null pointer to the tests.
DesktopHost& Desktop() { return dynamic_cast<DesktopHost&>(Services::Host()); }

// Fixture for the screen tests. Much of what the screens use is static or a singleton (store,
// network flag, time scale, mute, offer timer), so SetUp puts it in a known state and TearDown
// undoes what a test may leave behind. GoogleTest makes a new fixture object per test, so the exit
// count starts at 0 each time.
class ScreensTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The store is switched to memory before anything is deleted or written, so the wipe and
        // the values stored by the tests stay out of a saved profile.
        SettingsStore::OpenInMemory();
        SettingsStore::DeleteAll();
        EntityManager::Instance().Clear();
        Desktop().ForceInternetReachable(1);
        UIGame::ExitHoldMilliseconds = 0;
        LoadSceneController::HoldMilliseconds = 0;
        // The offer's timer is static and outlives a test. Zeroing it makes the 40 s before the
        // free-gold offer count from here, whatever ran earlier.
        AdMob_Wend::OneMinuteTime = 0.0f;
        // A measured device: the menu would otherwise send it to the performance test first.
        BaseProfile::StoreValue(true, "PerformanceDetected");
    }
    // GoogleTest runs this even after a failed ASSERT in the test body. A test that stops in the
    // paused city leaves the time scale at 0 and the sounds muted, which would freeze and silence
    // the next one. The base class goes last, in the reverse of SetUp.
    void TearDown() override {
        InputEvents::Reset();
        Desktop().ForceInternetReachable(-1);
        Time::set_timeScale(1.0f);
        Game::Managers::SoundManager::instance().set_GameSoundMuted(false);
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    // One frame is played with the key down and one with it up. Without the second, the next Tap
    // of the same key would look like one long press and not a new one.
    void Tap(KeyCode key) {
        InputEvents::KeyDown(key);
        Frame();
        InputEvents::KeyUp(key);
        Frame();
    }
    // Returns null both when no object has the name and when the object has no Button, so a failed
    // check on the result can mean either.
    static Button* ButtonNamed(const char* name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<Button>() : nullptr;
    }
    // "GamePlay" loaded and `seconds` of it played; `screen` is its game screen.
    void InTheCity(float seconds = 1.0f) {
        // An ASSERT that fails inside a helper returns from that helper only. The macro checks for
        // it and stops the caller too, so nobody goes on with a null screen; the tests wrap their
        // calls to this helper in the same way.
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(seconds);
        screen = UIGame::Instance();
        ASSERT_NE(screen, nullptr);
    }
    // The city, 1 s in, paused on Escape; `exits` counts its exits to the menu.
    void PausedCountingExits() {
        ASSERT_NO_FATAL_FAILURE(InTheCity());
        // Subscribed before the pause, so an exit raised by the Escape itself would also be
        // counted and break the later check for 0.
        screen->OnExitInMenu.Add([this] { ++exits; });
        Tap(KeyCode::Escape);
    }
    static bool Muted() { return Game::Managers::SoundManager::instance().GameSoundMuted(); }
    // Frames until the active scene is `name`; false after `seconds` of them.
    bool Reaches(const char* name, float seconds = 10.0f) {
        // The time is only a bound on the number of frames: 10 s at 0.02 a turn is about 500
        // frames, 5 s about 250. The name is tested before the frame, so a scene that is already
        // active costs none.
        for (float t = 0.0f; t < seconds; t += 0.02f) {
            if (SceneManager::GetActiveScene().name() == name) return true;
            Frame();
        }
        // The last frame of the loop may be the one that changed the scene, so the name is read
        // once more.
        return SceneManager::GetActiveScene().name() == name;
    }
    UIGame* screen = nullptr;
    int exits = 0;
};

TEST_F(ScreensTest, EscapePausesTheCityAndEscapeAgainResumesIt) {
    ASSERT_NO_FATAL_FAILURE(InTheCity());
    ASSERT_TRUE(screen->pausePanel);
    int opened = 0;
    // Added after the city has loaded and before the first Escape, so the count covers this pause
    // alone. It must be exactly 1 although Tap plays two frames.
    screen->OnPausePanelOpen.Add([&opened] { ++opened; });
    Tap(KeyCode::Escape);
    EXPECT_TRUE(screen->pausePanel->activeSelf()) << "the pause panel shows";
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the game stops";
    EXPECT_TRUE(Muted()) << "its sounds are muted";
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(CursorLocking::IsLocked()) << "the cursor is free";
    // A full left click, pressed for one frame and released for another, must not lock the cursor
    // again while the pause is up.
    InputEvents::MouseButtonDown(0);
    Frame();
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_FALSE(CursorLocking::IsLocked()) << "and stays free for the pause's buttons";
    Tap(KeyCode::Escape);
    EXPECT_FALSE(screen->pausePanel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Muted());
    // The panel, time scale and sound are checked straight after the Tap; the cursor lock is given
    // one more frame.
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked()) << "play takes the mouse back for the camera, with no click";
}

// RESUME clicked with the mouse ends the pause Escape began, and the mouse turns the camera again
// without another click (which would fire the gun in hand).
TEST_F(ScreensTest, ResumeClickedAfterAnEscapePauseGivesTheMouseBackToTheCamera) {
    ASSERT_NO_FATAL_FAILURE(PausedCountingExits());
    ASSERT_FALSE(CursorLocking::IsLocked());
    GameObject* resume = GameObject::Find("Resume");
    ASSERT_NE(resume, nullptr);
    testing_support::ClickOn(resume->transform());
    EXPECT_FALSE(screen->pausePanel->activeSelf());
    // As after an Escape, one frame passes before the lock is read. No further mouse press is
    // sent, so the lock cannot come from a click made in play.
    Frame();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(CursorLocking::IsLocked());
}

// Walks the whole round trip: pause, exit button, No, exit button again, Yes, menu, Play, city.
// The buttons are clicked through their own Click(), so this covers the flow, while the next test
// covers the mouse.
TEST_F(ScreensTest, ExitToTheMenuAsksFirstThenTheMenuLeadsBackToTheCity) {
    ASSERT_NO_FATAL_FAILURE(PausedCountingExits());
    Button* exit = ButtonNamed("ExitToMenu");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(exit->Click());
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->HeaderText->text(), "Exit game");
    EXPECT_EQ(box->MessageText->text(), "ARE YOU SURE YOU WANT TO QUIT THE GAME?");
    // No keeps the player in the paused city.
    box->NoClick();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the box opened over the pause leaves it paused";
    // The same exit button has to work a second time after a No, and the box fetched earlier is
    // the one that answers again.
    ASSERT_TRUE(exit->Click());
    box->YesClick();
    EXPECT_EQ(exits, 1);
    ASSERT_TRUE(Reaches("Menu"));
    // Half a second lets the new scene settle before its objects are searched. From here on the
    // test looks everything up afresh and uses no pointer taken in the city.
    Run(0.5f);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the menu runs";
    auto* menu = FindObjectOfType<UIMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentScreen, ScreenType::Main);
    Button* play = ButtonNamed("Play");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->Click());
    ASSERT_TRUE(Reaches("GamePlay"));
}

// The mouse, not only the code: a click on the box's YES where it is drawn leaves for the menu.
TEST_F(ScreensTest, AMouseClickOnTheExitBoxsYesLeavesForTheMenu) {
    ASSERT_NO_FATAL_FAILURE(PausedCountingExits());
    Button* exit = ButtonNamed("ExitToMenu");
    ASSERT_NE(exit, nullptr);
    // Unlike a direct Click(), this goes through the mouse, so it depends on the button being
    // reachable at the place where it is drawn.
    testing_support::ClickOn(exit->transform());
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsOpen()) << "the click on EXIT TO MENU opens the box";
    ASSERT_NE(box->YesButton.get(), nullptr);
    testing_support::ClickOn(box->YesButton->transform());
    // The test ends at the raised event; the arrival in the menu is checked by the test before.
    EXPECT_EQ(exits, 1) << "the click on YES confirms";
}

TEST_F(ScreensTest, TheMenusBackKeyWalksItsScreensAndANewGameIsConfirmedFirst) {
    Game::UI::ScreenLayouts::BuildMenu(false);
    Frame();
    auto* menu = FindObjectOfType<UIMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->currentScreen, ScreenType::Main);
    EXPECT_FALSE(menu->backBtn->activeSelf()) << "the main screen has no back button";
    EXPECT_TRUE(menu->exitBtn->activeSelf());
    // Where the back button leads from each screen. Main and Exit form a loop: back on Main opens
    // Exit, and back on Exit returns to Main.
    struct Case {
        ScreenType from, to;
    } cases[] = {{ScreenType::Settings, ScreenType::Main}, {ScreenType::Store, ScreenType::Main}, {ScreenType::Main, ScreenType::Exit},
                 {ScreenType::Exit, ScreenType::Main}};
    for (const Case& c : cases) {
        // The starting screen is set anew for each case, so a wrong result in one does not carry
        // over into the next; the number printed on failure is the starting screen.
        menu->SetScreen(c.from);
        menu->OnBackButton();
        EXPECT_EQ(menu->currentScreen, c.to) << static_cast<int>(c.from);
    }
    // The cases above call the handler directly; this one goes through the key. The frame between
    // lets the settings screen come up before the press.
    menu->OnSettingsScreen();
    Frame();
    Tap(KeyCode::Escape);
    EXPECT_EQ(menu->currentScreen, ScreenType::Main) << "Escape is the back button";

    // Ten gems give the profile some progress to lose before a new game is asked for.
    PlayerInfoManager::set_Gems(10);
    menu->StartNewGame();
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->HeaderText->text(), "START A NEW GAME?");
    EXPECT_EQ(box->MessageText->text(), "All progress will be lost.");
    Tap(KeyCode::Escape);
    EXPECT_FALSE(box->IsOpen()) << "Escape answers the box first: No";
    // If the same press had also reached the menu, Main would have turned into Exit, as in the
    // cases above. Still being on Main shows that the box used the key up.
    EXPECT_EQ(menu->currentScreen, ScreenType::Main) << "and only the box";
}

TEST_F(ScreensTest, TheYesNoBoxPausesARunningGameOnlyAndStylesAWatchAdOffer) {
    Game::UI::ScreenLayouts::BuildMenu(false);
    Frame();
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    ASSERT_NE(box, nullptr);
    int yes = 0;
    // The game is running here, so the box itself has to stop it. The time scale is read right
    // after the call, with no frame in between.
    box->DisplayOffer("Offer", "Watch?", [&yes] { ++yes; }, nullptr, false, false);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // A watch-ad offer moves Yes into No's place (and No into Yes's).
    auto at = [](Button* b) { return static_cast<RectTransform*>(b->transform())->anchoredPosition(); };
    // If both buttons had the same x, the two swap checks below would pass without any swap.
    EXPECT_NE(box->YesButtonPos.x, box->NoButtonPos.x);
    EXPECT_FLOAT_EQ(at(box->YesButton.get()).x, box->NoButtonPos.x);
    EXPECT_FLOAT_EQ(at(box->NoButton.get()).x, box->YesButtonPos.x);
    box->YesClick();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the box resumes the game it paused";
    // Now the pause comes from outside the box. The box has to remember that it did not start it
    // and leave the time scale at 0 when it closes.
    GameplayUtils::PauseGame();
    box->DisplayOffer("Exit?", [] {});
    box->NoClick();
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a game paused before stays paused";
    // Ends the pause this test began itself, as the box rightly did not.
    GameplayUtils::ResumeGame();
}

TEST_F(ScreensTest, TheBackKeyClicksOnlyTheLatestEnabledBackButton) {
    // Makes an object whose Button counts into the caller's variable. The counter is captured by
    // reference, so it has to live as long as the button can be clicked. The Button is added
    // before the BackButton that is to click it.
    auto make = [](const char* name, int& clicks) {
        GameObject* go = GameObject::Create(name);
        auto* b = go->AddComponent<Button>();
        b->onClick.Add([&clicks] { ++clicks; });
        go->AddComponent<BackButton>();
        return go;
    };
    int screenClicks = 0, dialogClicks = 0;
    make("Screen", screenClicks);
    // The order of creation matters: the dialog is made second, which makes it the latest enabled
    // and the first to get the key.
    GameObject* dialog = make("Dialog", dialogClicks);
    Frame();
    Tap(KeyCode::Escape);
    EXPECT_EQ(dialogClicks, 1);
    EXPECT_EQ(screenClicks, 0);
    // With the dialog switched off, the key falls back to the screen made before it.
    dialog->SetActive(false);
    Tap(KeyCode::Escape);
    EXPECT_EQ(screenClicks, 1);
    BackButton::ChangeBackButtonsStatus(false);
    Tap(KeyCode::Escape);
    // Switched on again before the check, since the status is static and would otherwise stay off
    // for the tests that follow. The press in between must leave the count at 1.
    BackButton::ChangeBackButtonsStatus(true);
    EXPECT_EQ(screenClicks, 1) << "switched off, the back key does nothing";
}

TEST_F(ScreensTest, WithoutAnAdNetworkTheFreeGoldOfferNeverPays) {
    ASSERT_NO_FATAL_FAILURE(InTheCity());
    ASSERT_NE(Brane::Controller::Instance(), nullptr) << "the ad holder is in the scene";
    EXPECT_FALSE(screen->FreeGoldPanel->activeSelf());
    // With the 1 s already played by InTheCity this makes 42 s, just past the 40 s the offer waits
    // for.
    Run(41.0f, 0.1f);
    ASSERT_TRUE(screen->FreeGoldPanel->activeSelf()) << "offered after 40 s of play";
    const int gems = PlayerInfoManager::Gems();
    // The offer is accepted. The 2 s that follow leave room for a payment that must not come.
    screen->OnFreeGoldButtons(true);
    Run(2.0f);
    EXPECT_FALSE(screen->FreeGoldPanel->activeSelf());
    EXPECT_EQ(PlayerInfoManager::Gems(), gems) << "no video, no gems";
    // The answer restarted the timer, so after the 2 s run it is still small; without the restart
    // it would be above 40.
    EXPECT_LT(AdMob_Wend::OneMinuteTime, 5.0f) << "the next offer waits another 40 s";
    // A video that does pay reaches the waiting callback once.
    Brane::Controller::Instance()->ActionVideo(true);
    EXPECT_EQ(PlayerInfoManager::Gems(), gems + UIGame::FreeGoldGems);
}

// The offer comes up while the mouse looks around: the play goes on with the cursor held; Escape
// frees it, a click on the offer's NO answers it, and the next Escape resumes.
TEST_F(ScreensTest, TheFreeGoldOfferLeavesTheMouseLookingAndAnswersAClickAfterEscape) {
    ASSERT_NO_FATAL_FAILURE(InTheCity());
    ASSERT_TRUE(CursorLocking::IsLocked()) << "play holds the cursor";
    Run(41.0f, 0.1f);
    ASSERT_TRUE(screen->FreeGoldPanel->activeSelf());
    EXPECT_TRUE(CursorLocking::IsLocked()) << "the offer leaves the mouse to the camera";
    EXPECT_GT(Time::timeScale(), 0.0f) << "and the play going on";
    Tap(KeyCode::Escape);
    ASSERT_TRUE(screen->pausePanel->activeSelf());
    EXPECT_FALSE(CursorLocking::IsLocked()) << "Escape frees the cursor";
    ASSERT_TRUE(screen->FreeGoldPanel->activeSelf()) << "the offer waits over the pause";
    // Looked up below the offer's own panel, so that another object named No, wherever it is,
    // cannot be clicked by mistake.
    Transform* no = screen->FreeGoldPanel->transform()->Find("No");
    ASSERT_NE(no, nullptr);
    testing_support::ClickOn(no);
    EXPECT_FALSE(screen->FreeGoldPanel->activeSelf()) << "the click answers the offer";
    // The answer restarts the timer, and the game is paused, so it stays close to 0.
    EXPECT_LT(AdMob_Wend::OneMinuteTime, 1.0f);
    Tap(KeyCode::Escape);
    EXPECT_FALSE(screen->pausePanel->activeSelf()) << "Escape again resumes";
    // Thirty seconds is less than the 40 s wait. Had the click not restarted the timer, it would
    // stand at over 70 s and the offer would be back.
    Run(30.0f, 0.1f);
    EXPECT_FALSE(screen->FreeGoldPanel->activeSelf()) << "the next offer waits another 40 s of play";
}

// The free-gold offer waits at the top of the screen for minutes; the pulsing danger warning (too
// high in flight, a sinking car) still shows beside it, not hidden under it.
TEST_F(ScreensTest, TheDangerWarningIsNotHiddenUnderTheFreeGoldOffer) {
    ASSERT_NO_FATAL_FAILURE(InTheCity());
    Run(41.0f, 0.1f);
    ASSERT_TRUE(screen->FreeGoldPanel->activeSelf()) << "offered after 40 s of play";
    DangerIndicator* danger = DangerIndicator::Instance();
    ASSERT_NE(danger, nullptr);
    // The hero's next step takes the warning down again, as he is not too high: no frame between.
    danger->Activate("You are too hight. Сome down!");
    // activeInHierarchy also takes the parents into account, so a panel switched on under a hidden
    // parent does not pass.
    ASSERT_TRUE(danger->Panel && danger->Panel->activeInHierarchy());
    auto* warning = dynamic_cast<RectTransform*>(danger->Panel->transform());
    auto* offer = dynamic_cast<RectTransform*>(screen->FreeGoldPanel->transform());
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(offer, nullptr);
    Vector3 w[4], o[4];
    warning->GetWorldCorners(w);
    offer->GetWorldCorners(o);
    // Corner 0 is the low corner and corner 2 the high one on both axes. The sizes are checked
    // first, because an empty rectangle could pass the test below without proving anything.
    ASSERT_GT(w[2].x - w[0].x, 10.0f) << "the warning has a size on screen";
    ASSERT_GT(o[2].y - o[0].y, 10.0f) << "the offer has a size on screen";
    // Two upright rectangles are apart when, on at least one axis, one ends before the other
    // begins; touching edges count as apart. For example, a warning at y 700..880 and an offer at
    // y 900..1000 are apart because 880 <= 900, even if their x ranges overlap.
    const bool apart = w[2].x <= o[0].x || o[2].x <= w[0].x || w[2].y <= o[0].y || o[2].y <= w[0].y;
    EXPECT_TRUE(apart) << "warning y " << w[0].y << ".." << w[2].y << ", offer y " << o[0].y << ".." << o[2].y;
    // The lower edge of the warning is compared, so the whole of it lies above the middle: on a
    // screen 720 high it must start above 360.
    EXPECT_GT(w[0].y, Screen::height() * 0.5f) << "in the top half, clear of the crosshair";
}

TEST_F(ScreensTest, OfflineTheNoticeShowsAndStaysUntilTheNetworkIsBack) {
    ASSERT_NO_FATAL_FAILURE(InTheCity(0.5f));
    EXPECT_FALSE(screen->NoInternetPanel->activeSelf());
    Desktop().ForceInternetReachable(0);
    Frame();
    EXPECT_TRUE(screen->NoInternetPanel->activeSelf());
    // OK pressed while still offline must not close the notice. The same call closes it below once
    // the network is back, at once and without a frame.
    screen->OnOkInternetConnectionPanel();
    EXPECT_TRUE(screen->NoInternetPanel->activeSelf());
    Desktop().ForceInternetReachable(1);
    screen->OnOkInternetConnectionPanel();
    EXPECT_FALSE(screen->NoInternetPanel->activeSelf());
}

TEST_F(ScreensTest, EachMinuteOfPlayAddsToTheLifetimePlayTime) {
    // No city is loaded here: these two components on bare objects are enough for the play time to
    // be counted.
    GameObject::Create("Info")->AddComponent<PlayerInfoManager>();
    GameObject::Create("Analytics")->AddComponent<Common::Analytics::AnalyticsController>();
    const int before = PlayerInfoManager::TotalTimeInGame();
    // Played time runs 59 s, 61.5 s and 122.5 s, so the total grows by 0, 1 and 2 minutes. Each
    // stop lies at least a second away from a full minute, which keeps the rounding of the frame
    // steps from deciding the result.
    Run(59.0f, 0.1f);
    EXPECT_EQ(PlayerInfoManager::TotalTimeInGame(), before);
    Run(2.5f, 0.1f);
    EXPECT_EQ(PlayerInfoManager::TotalTimeInGame(), before + 1);
    Run(61.0f, 0.1f);
    EXPECT_EQ(PlayerInfoManager::TotalTimeInGame(), before + 2);
}

}  // namespace

namespace {

// The menu with two achievements on its list's template: a kill count saved at 3 of 100, a death
// count never saved.
struct MenuWithAchievements {
    UIMenu* menu = nullptr;
    GameObject* hub = nullptr;
};

MenuWithAchievements BuildMenuWithAchievements() {
    using namespace Game::GlobalComponent::Qwest;
    MenuWithAchievements m;
    // The order in which the children are attached is the order of the rows on the screen: Killer
    // first, then Never Give Up. The test reads the rows by index and relies on it.
    m.hub = GameObject::CreateTemplate("Achievements");
    GameObject* kills = GameObject::CreateTemplate("Killer");
    kills->transform()->SetParent(m.hub->transform(), false);
    auto* kill = kills->AddComponent<KillAchievement>();
    kill->achievementName = "Killer";
    kill->achievementDiscription = "Take down 100 people.";
    kill->Rewards.MoneyReward = 2000;
    GameObject* deaths = GameObject::CreateTemplate("Never Give Up");
    deaths->transform()->SetParent(m.hub->transform(), false);
    auto* die = deaths->AddComponent<DieAchievment>();
    die->achievementName = "Never Give Up";
    die->achievementDiscription = "Come back from 10 deaths.";
    die->Rewards.MoneyReward = 20;
    die->Rewards.RewardInGems = true;
    // The key is the achievement's name, and the values are the done flag, the count so far and
    // the target. Nothing is stored for Never Give Up, which is what makes its row show no
    // progress.
    BaseProfile::StoreValue(Achievement::SaveLoadAchievmentStruct{false, 3, 100}, "Killer");
    Game::UI::ScreenLayouts::BuildMenu(false, m.hub);
    m.menu = FindObjectOfType<UIMenu>();
    return m;
}

}  // namespace

// The main screen reaches every screen, and each answers with its content and a way back.
TEST_F(ScreensTest, TheMenusScreensShowTheirContentAndLeadBack) {
    MenuWithAchievements m = BuildMenuWithAchievements();
    ASSERT_NE(m.menu, nullptr);
    Frame();
    UIMenu* menu = m.menu;
    ASSERT_TRUE(ButtonNamed("Achievements")->Click());
    EXPECT_EQ(menu->currentScreen, ScreenType::Achievment);
    Frame();
    auto* view = FindObjectOfType<Game::GlobalComponent::Qwest::AchievmentsViewController>();
    ASSERT_NE(view, nullptr);
    auto rows = view->achievHolder->gameObject()->GetComponentsInChildren<Game::GlobalComponent::Qwest::AchievementPanelItem>();
    ASSERT_EQ(rows.size(), 2u) << "a row per achievement";
    EXPECT_EQ(rows[0]->AchievName->text(), "Killer");
    EXPECT_EQ(rows[0]->StatusText->text(), "3 / 100") << "the stored progress";
    EXPECT_TRUE(rows[0]->StatusSlider->gameObject()->activeSelf());
    // The slider holds the count itself, 3, and not the share 0.03.
    EXPECT_FLOAT_EQ(rows[0]->StatusSlider->value(), 3.0f);
    EXPECT_TRUE(rows[0]->NotDoneContainer->gameObject()->activeSelf());
    EXPECT_FALSE(rows[0]->DoneContrainer->gameObject()->activeSelf());
    EXPECT_EQ(rows[0]->RewardText->text(), "GET 2000 CASH");
    EXPECT_EQ(rows[1]->AchievName->text(), "Never Give Up");
    EXPECT_EQ(rows[1]->AchievDescription->text(), "Come back from 10 deaths.");
    EXPECT_FALSE(rows[1]->StatusSlider->gameObject()->activeSelf()) << "never saved: name and description only";
    EXPECT_FALSE(rows[1]->NotDoneContainer->gameObject()->activeSelf());
    Tap(KeyCode::Escape);
    EXPECT_EQ(menu->currentScreen, ScreenType::Main) << "back";
    // Shown again, the list reads the store afresh and does not pile up rows.
    BaseProfile::StoreValue(Game::GlobalComponent::Qwest::Achievement::SaveLoadAchievmentStruct{true, 100, 100}, "Killer");
    menu->OnAchievmentScreen();
    Frame();
    // The rows are collected again instead of reusing the old pointers, as the list may have
    // rebuilt them. A list that only appended would give 4.
    rows = view->achievHolder->gameObject()->GetComponentsInChildren<Game::GlobalComponent::Qwest::AchievementPanelItem>();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->DoneContrainer->gameObject()->activeSelf());
    menu->OnBackButton();

    ASSERT_TRUE(ButtonNamed("Mode")->Click());
    EXPECT_EQ(menu->currentScreen, ScreenType::Mode);
    ASSERT_NE(ButtonNamed("FreeRoam"), nullptr);
    ASSERT_TRUE(ButtonNamed("Levels")->Click());
    auto* panels = FindObjectOfType<MenuPanelManager>();
    ASSERT_NE(panels, nullptr);
    GameObject* levels = GameObject::Find("LevelsPanel");
    ASSERT_NE(levels, nullptr);
    // The manager tells its panels apart by their Animator, so that component is compared and not
    // the object.
    EXPECT_EQ(panels->GetCurrentPanel(), levels->GetComponent<Animator>()) << "the levels panel replaces the menu";
    EXPECT_FALSE(panels->FirstOpen->gameObject()->activeSelf());
    Frame();
    Tap(KeyCode::Escape);
    EXPECT_EQ(panels->GetCurrentPanel(), panels->FirstOpen.get()) << "Escape goes back to the menu panel";
    EXPECT_FALSE(levels->activeSelf());
}

// First start: level 1 is open with no stars and the others locked; stars stored beyond the
// button's three show three; choosing an open level loads the city half a second later.
TEST_F(ScreensTest, TheLevelsPanelOpensLevelOneShowsStarsAndLoadsTheChosenLevel) {
    using Game::UI::LevelButtonController;
    using Game::UI::LevelsProfile;
    // Stored before the menu is loaded, so the list finds it when it fills its buttons: level 2,
    // five stars, open.
    LevelsProfile::SetLevelInfo(2, {5, true});
    std::vector<SceneProblem> problems;
    // The menu is loaded here as a real scene and not built by the layout alone, because the
    // chosen level has to lead on to another scene. The scenes must be registered before one can
    // be loaded by name.
    ASSERT_TRUE(SceneFile::LoadTagsAndLayers(&problems));
    game_app::RegisterScenes();
    SceneManager::LoadScene("Menu");
    ASSERT_TRUE(Reaches("Menu"));
    Frame();
    auto* menu = FindObjectOfType<UIMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ButtonNamed("Mode")->Click());
    ASSERT_TRUE(ButtonNamed("Levels")->Click());
    Frame();
    EXPECT_TRUE(LevelsProfile::GetLevelInfo(1).IsAvailable) << "stored by the list";
    std::vector<LevelButtonController*> buttons;
    GameObject* levels = GameObject::Find("LevelsPanel");
    ASSERT_NE(levels, nullptr);
    // The flag includes inactive children, so buttons that are not showing are collected too.
    // Index 0 is level 1, so level n is at n - 1.
    levels->GetComponentsInChildren(buttons, true);
    ASSERT_EQ(buttons.size(), 12u);
    auto starsShown = [](LevelButtonController* b) {
        int n = 0;
        for (const auto& s : b->Stars) n += s->activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(buttons[0]->LevelText->text(), "1");
    EXPECT_TRUE(buttons[0]->Button->interactable());
    EXPECT_EQ(starsShown(buttons[0]), 0);
    EXPECT_TRUE(buttons[1]->Button->interactable());
    // Five stars are stored and the button has three star objects, so all three show and the
    // surplus is dropped.
    EXPECT_EQ(starsShown(buttons[1]), 3) << "no more stars than the button has";
    for (size_t i = 2; i < buttons.size(); ++i) EXPECT_FALSE(buttons[i]->Button->interactable()) << i + 1;

    ASSERT_TRUE(buttons[1]->Button->Click());
    // The level is set by the click itself, before the city starts loading.
    EXPECT_EQ(MApplication::CurrentLevel, 2);
    EXPECT_TRUE(menu->LoadingPanel->gameObject()->activeSelf()) << "the loading panel shows";
    // Of the half second before the load only 0.3 s has passed, so the menu must still be the
    // active scene.
    Run(0.3f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu") << "not before half a second";
    ASSERT_TRUE(Reaches("GamePlay", 5.0f));
    // The level is static, so it is put back for the tests that follow.
    MApplication::CurrentLevel = 1;
}

namespace {

// What the player fired is gone and what is left comes back with him from the menu, as often as he goes.
TEST_F(ScreensTest, TheAmmunitionLeftAfterFiringComesBackFromTheMenu) {
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Run(1.0f);
    // Reads the rockets into index 0 and the rifle rounds into index 1. A missing container is
    // skipped and would shift the indexes, which is why the size is checked before they are used.
    // The manager is fetched on each call, since the city is loaded again between calls. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    auto counts = [] {
        std::vector<int> n;
        AmmoManager* ammo = AmmoManager::Instance();
        EXPECT_NE(ammo, nullptr);
        for (AmmoTypes t : {AmmoTypes::Rocket, AmmoTypes::NATO556mm})
            if (JointAmmoContainer* c = ammo ? ammo->GetContainer(t) : nullptr) n.push_back(c->AmmoCount());
        return n;
    };
    const std::vector<int> start = counts();
    ASSERT_EQ(start.size(), 2u);
    // More than one, so that a rocket can be fired and some are still left to bring back.
    ASSERT_GT(start[0], 1) << "a new profile has rockets";
    ::WeaponController* wc = PlayerManager::Instance()->Player->WeaponController();
    ASSERT_NE(wc, nullptr);
    for (RangedWeaponType kind : {RangedWeaponType::AssaultRifle, RangedWeaponType::RocketLauncher}) {
        bool found = false;
        // Chooses the filled slots one after another until the weapon in hand is of the wanted
        // kind. The cast gives null for a weapon that is not ranged, and the search goes on.
        for (int slot = 0; slot < 6 && !found; ++slot) {
            if (wc->WeaponSlotIsEmpty(slot)) continue;
            wc->ChooseSlot(slot);
            auto* gun = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
            found = gun && gun->RangedWeaponType == kind;
        }
        ASSERT_TRUE(found) << static_cast<int>(kind);
        Run(0.3f);
        InputEvents::MouseButtonDown(0);
        // The trigger is held for 0.4 s, in which a rifle may fire several rounds. The checks
        // therefore ask only for fewer than before, not for an exact number.
        Run(0.4f);
        InputEvents::MouseButtonUp(0);
        Run(0.6f);
    }
    const std::vector<int> fired = counts();
    EXPECT_LT(fired[0], start[0]) << "a rocket left";
    EXPECT_LT(fired[1], start[1]) << "the rifle fired";
    EXPECT_GT(fired[1], 0);
    // Two trips, both compared with the counts taken after firing: a refill or a loss that shows
    // only on the second return would be missed by a single one.
    for (int trip = 0; trip < 2; ++trip) {
        Tap(KeyCode::Escape);
        ASSERT_TRUE(ButtonNamed("ExitToMenu")->Click());
        UniversalYesNoPanel::Instance()->YesClick();
        ASSERT_TRUE(Reaches("Menu"));
        Run(0.5f);
        ASSERT_TRUE(ButtonNamed("Play")->Click());
        ASSERT_TRUE(Reaches("GamePlay"));
        Run(1.0f);
        EXPECT_EQ(counts(), fired) << "after trip " << trip + 1;
    }
}

}  // namespace
