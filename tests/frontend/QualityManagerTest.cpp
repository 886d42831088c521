// The stored quality settings: defaults on a fresh profile, the levels' draw distances and traffic
// limits, out-of-range levels, the clamped limits, fog that is only ever turned off, a manager in a
// scene re-applying what is stored, and the settings panels' controls over them.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "foundation/BaseProfile.h"
#include "foundation/SoundManager.h"
#include "frontend/QualityButton.h"
#include "frontend/QualityManager.h"
#include "frontend/QualitySlider.h"
#include "frontend/ScreenLayouts.h"
#include "frontend/SoundSliderController.h"
#include "frontend/TrafficSlider.h"
#include "frontend/WaitingPanelController.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Selectable.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"

using namespace platform;
using namespace Game::GlobalComponent::Quality;
using Game::Traffic::TrafficSlider;

namespace {

// Checks quality settings at three depths: the static calls that store and read them, a scene
// whose manager and traffic take them up, and the panel controls a player moves. Values travel
// from a call or control into the profile store and from there to the camera, the engine's quality
// level and the traffic limits; controls also follow changes made elsewhere. The profile store,
// the engine's level, the fog flag and the sound volumes are global, so they are reset or put back
// around the tests. Order matters throughout: what is stored before an object wakes or starts
// tests the reading, what changes afterwards tests the following.
class QualityManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An empty store for each test, so that a level or limit stored by one test cannot stand
        // in for a default in the next.
        SettingsStore::OpenInMemory();
        // The engine's level is global and not part of the store, so a fresh store does not reset
        // it; it is remembered here and put back in TearDown.
        level_ = QualitySettings::GetQualityLevel();
    }
    void TearDown() override {
        QualitySettings::SetQualityLevel(level_);
        RenderSettings::fog = false;
        EngineTest::TearDown();
        // Comes after the base teardown, so values stored up to that point are dropped as well.
        SettingsStore::OpenInMemory();
    }
    // SetUp overwrites the 7 before a test body runs. The button test also compares against this
    // value to show that the engine's level did not move.
    int level_ = 7;
};

TEST_F(QualityManagerTest, AFreshProfileReadsLowWithItsDefaultsAndStoresThem) {
    // Must come before the first read: reading a missing setting stores its default, so the key
    // would already exist after the next line.
    EXPECT_FALSE(BaseProfile::HasKey("QualityLevel"));
    EXPECT_EQ(QualityManager::QualityLevel(), 6);
    // The default distance is a value of its own. Choosing Low stores 200, so 300 tells a profile
    // where no level was chosen from one where Low was.
    EXPECT_EQ(QualityManager::FarClipPlane(), 300);
    EXPECT_EQ(QualityManager::CountVehicles(), 5);
    EXPECT_EQ(QualityManager::CountPedestrians(), 5);
    EXPECT_EQ(QualityManager::QualityLvl(), QualityLvls::Low);
    for (const char* key : {"QualityLevel", "FarClipPlane", "MaxCountVehicles", "MaxCountPedestrians"})
        EXPECT_TRUE(BaseProfile::HasKey(key)) << key;
}

TEST_F(QualityManagerTest, EachLevelStoresItsDrawDistanceAndTrafficLimits) {
    struct Case {
        int asked;  // through the engine-level form
        int level, farClip, traffic;
        QualityLvls lvl;
    } cases[] = {{6, 6, 200, 5, QualityLvls::Low},  {7, 7, 250, 7, QualityLvls::Mid},
                 {8, 8, 450, 8, QualityLvls::High}, {9, 9, 650, 9, QualityLvls::Ultra},
                 {5, 6, 200, 5, QualityLvls::Low},  {10, 6, 200, 5, QualityLvls::Low}};
    int raised = 0;
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns; the Clear at the end does that.
    QualityManager::updateQuality.Add([&raised] { ++raised; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        SettingsStore::OpenInMemory();
        // Reset for each case, because the named call at the end of the previous pass may have
        // raised the event too.
        raised = 0;
        QualityManager::ChangeQuality(c.asked, false);
        EXPECT_EQ(QualityManager::QualityLevel(), c.level);
        EXPECT_EQ(QualityManager::FarClipPlane(), c.farClip);
        EXPECT_EQ(QualityManager::CountVehicles(), c.traffic);
        EXPECT_EQ(QualityManager::CountPedestrians(), c.traffic);
        EXPECT_EQ(QualityManager::QualityLvl(), c.lvl);
        // One choice stores four values, yet listeners are told once.
        EXPECT_EQ(raised, 1);
        // The named form gives the same.
        SettingsStore::OpenInMemory();
        QualityManager::ChangeQuality(c.lvl, false);
        EXPECT_EQ(QualityManager::QualityLevel(), c.level);
        EXPECT_EQ(QualityManager::FarClipPlane(), c.farClip);
    }
    QualityManager::updateQuality.Clear();
}

TEST_F(QualityManagerTest, TrafficLimitsAreStoredWithinThreeToTen) {
    struct Case {
        // Both ends are covered from inside and outside: 3 and 10 are kept, 2 is raised to 3 and
        // 12 is lowered to 10.
        int asked, stored;
    } cases[] = {{2, 3}, {3, 3}, {7, 7}, {10, 10}, {12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        QualityManager::SetCountPedestrians(c.asked);
        QualityManager::SetCountVehicles(c.asked);
        EXPECT_EQ(QualityManager::CountPedestrians(), c.stored);
        EXPECT_EQ(QualityManager::CountVehicles(), c.stored);
    }
    // The 6 is a quality level, not a limit. Taken as a limit it would be stored as 6; as Low it
    // gives 5, replacing the 10 left by the last case.
    QualityManager::ChangeTrafficDensity(6);
    EXPECT_EQ(QualityManager::CountPedestrians(), 5);
}

TEST_F(QualityManagerTest, TheRunningTrafficTakesTheLimitsUnclamped) {
    // Created before the setters are called, because this test is about limits reaching traffic
    // that already exists.
    auto* traffic = platform::GameObject::Create("Traffic")->AddComponent<Game::Traffic::TrafficManager>();
    for (int asked : {2, 8, 12}) {
        QualityManager::SetCountVehicles(asked);
        QualityManager::SetCountPedestrians(asked);
        EXPECT_EQ(traffic->MaxCountVehicles, asked);
        EXPECT_EQ(traffic->MaxCountPedestrians, asked);
    }
    // After the last pass the two differ: the running traffic holds the 12 that was asked for, the
    // profile the clamped 10.
    EXPECT_EQ(QualityManager::CountVehicles(), 10);
}

TEST_F(QualityManagerTest, FogIsTurnedOffAtLowOrWhenAskedAndNeverOn) {
    struct Case {
        int level;
        // Rows read level, disable, before, after. Level 7 leaves fog alone unless asked to
        // disable it, level 6 removes it without being asked, and the last row shows that fog
        // which is off stays off.
        bool disable, fogBefore, fogAfter;
    } cases[] = {{7, false, true, true}, {7, true, true, false}, {6, false, true, false}, {7, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.disable << " " << c.fogBefore);
        // Written straight to the profile, which is where ChangeFog looks up the level, so that no
        // other effect of choosing a level can touch the fog.
        BaseProfile::StoreValue<int>(c.level, "QualityLevel");
        RenderSettings::fog = c.fogBefore;
        QualityManager::ChangeFog(c.disable);
        EXPECT_EQ(RenderSettings::fog, c.fogAfter);
    }
}

TEST_F(QualityManagerTest, AManagerInASceneReappliesTheStoredDrawDistanceWhenItStarts) {
    // With no manager in the scene Instance throws instead of returning null, while the static
    // calls, such as the next one, work without a manager.
    EXPECT_THROW(QualityManager::Instance(), std::exception);
    QualityManager::ChangeQuality(8, false);
    GameObject* cameraObject = GameObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    // A distance that no level uses, so the change to 450 can be told from the starting value.
    camera->set_farClipPlane(1000.0f);
    auto* cameras = GameObject::Create("Cameras")->AddComponent<CameraManager>();
    cameras->ViewCamera = camera;
    auto* manager = GameObject::Create("Quality")->AddComponent<QualityManager>();
    // The manager is reachable as soon as it is added, before its first frame; applying the stored
    // settings waits for that frame.
    EXPECT_EQ(&QualityManager::Instance(), manager);
    // Set to something other than the stored 8, so that the check after the frame proves the
    // manager switched the engine's level.
    QualitySettings::SetQualityLevel(7);
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 1000.0f);  // only stored so far
    Frame();
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 450.0f);
    // The engine's level too: High's shadows and filtering.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 8);
    EXPECT_NE(QualitySettings::shadows, ShadowQuality::Disable);
    // The fraction is cut off, not rounded: 320.7 becomes 320, both on the camera and in the
    // profile.
    manager->ChangeCameraCliping(320.7f);
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 320.0f);
    EXPECT_EQ(QualityManager::FarClipPlane(), 320);
}


// The density slider lives in the menu; the city that starts next must run with it, not with the
// level's own limits.
TEST_F(QualityManagerTest, AStartingSceneKeepsTheTrafficDensityChosenAfterTheLevel) {
    QualityManager::ChangeQuality(QualityLvls::Mid, false);
    // 10 and 9 differ from Mid's 7 and from each other, so neither falling back to the level's
    // limits nor mixing up the two kinds would pass.
    QualityManager::SetCountVehicles(10);
    QualityManager::SetCountPedestrians(9);
    // Created after the limits were stored, so the setter calls above could not reach it; it has
    // to get them as the scene starts.
    auto* traffic = GameObject::Create("Traffic")->AddComponent<Game::Traffic::TrafficManager>();
    GameObject::Create("Quality")->AddComponent<QualityManager>();
    Frame();
    EXPECT_EQ(QualityManager::QualityLevel(), 7);
    EXPECT_EQ(QualityManager::CountVehicles(), 10);
    EXPECT_EQ(QualityManager::CountPedestrians(), 9);
    EXPECT_EQ(traffic->MaxCountVehicles, 10);
    EXPECT_EQ(traffic->MaxCountPedestrians, 9);
    // Choosing a level afterwards still sets that level's limits.
    QualityManager::ChangeQuality(QualityLvls::High, false);
    // The level's 8 replaces the 10 chosen by hand, in the running traffic as well as in the
    // profile.
    EXPECT_EQ(traffic->MaxCountVehicles, 8);
    EXPECT_EQ(QualityManager::CountPedestrians(), 8);
}

// The settings panels' controls: the level buttons' states, the draw-distance, density and volume
// sliders, the waiting panel behind an applied switch, and the menu's settings screen wired to them.
class QualityControlsTest : public QualityManagerTest {
protected:
    // A level button as the settings screen has it, awake.
    QualityButton* Button(QualityLvls level) {
        GameObject* go = GameObject::Create("Quality");
        // Inactive while it is put together, so that the button wakes with its level and both
        // state objects already set; activating it earlier would wake it without them.
        go->SetActive(false);
        auto* b = go->AddComponent<QualityButton>();
        b->QualityLvl = level;
        b->OnStateObject = GameObject::Create("On");
        b->OffStateObject = GameObject::Create("Off");
        go->SetActive(true);
        return b;
    }
    // Requires both halves to agree: a button showing both objects, or neither, does not count as
    // on.
    static bool On(QualityButton* b) { return b->OnStateObject->activeSelf() && !b->OffStateObject->activeSelf(); }
};

TEST_F(QualityControlsTest, TheButtonOfTheStoredLevelIsOnAndFollowsEveryChange) {
    // In level order, so index i stands for engine level 6 + i; the loops below rely on it.
    QualityButton* buttons[] = {Button(QualityLvls::Low), Button(QualityLvls::Mid), Button(QualityLvls::High), Button(QualityLvls::Ultra)};
    // A fresh profile reads Low.
    EXPECT_TRUE(On(buttons[0]));
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(On(buttons[i])) << i;
    buttons[2]->SetQualityLvl();
    EXPECT_EQ(QualityManager::QualityLevel(), 8);
    EXPECT_EQ(QualityManager::FarClipPlane(), 450);
    EXPECT_EQ(QualityManager::CountVehicles(), 8);
    EXPECT_EQ(QualityManager::CountPedestrians(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(On(buttons[i]), i == 2) << i;
    // Store only: the engine's level waits for a scene with a manager.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), level_);
    // A destroyed button hears no more changes.
    Object::DestroyImmediate(buttons[1]->gameObject());
    buttons[3]->SetQualityLvl();
    // Index 1 is left out because its pointer now refers to a destroyed button and must not be
    // followed.
    for (int i : {0, 2, 3}) EXPECT_EQ(On(buttons[i]), i == 3) << i;
}

TEST_F(QualityControlsTest, TheDrawDistanceSliderShowsTheStoredDistanceAndStoresWhereItIsMoved) {
    GameObject* go = GameObject::Create("DrawDistance");
    go->SetActive(false);
    // The control sits on a child, and the test never assigns it: the component on the parent has
    // to find it when it wakes.
    GameObject* track = GameObject::Create("Track");
    track->transform()->SetParent(go->transform(), false);
    auto* control = track->AddComponent<Slider>();
    auto* slider = go->AddComponent<QualitySlider>();
    // Stored before the object is activated, so the 250 checked below is read on waking, not
    // received as a later change.
    QualityManager::ChangeQuality(QualityLvls::Mid, false);
    go->SetActive(true);
    ASSERT_EQ(slider->slider.get(), control);
    EXPECT_FLOAT_EQ(control->minValue(), 100.0f);
    EXPECT_FLOAT_EQ(control->maxValue(), 650.0f);
    EXPECT_FLOAT_EQ(control->value(), 250.0f);
    // Moving the control stores 333, with the fraction cut off, and leaves the level at 7: a
    // distance set by hand does not alter the level.
    control->set_value(333.7f);
    EXPECT_EQ(QualityManager::FarClipPlane(), 333);
    EXPECT_EQ(QualityManager::QualityLevel(), 7);
    // Another level's distance shows at once.
    QualityManager::ChangeQuality(QualityLvls::Ultra, false);
    EXPECT_FLOAT_EQ(control->value(), 650.0f);
    // Following the level moves the control, which could store a value in turn; the profile must
    // still hold the level's own 650.
    EXPECT_EQ(QualityManager::FarClipPlane(), 650);
}

TEST_F(QualityControlsTest, TheDensitySliderStoresBothLimitsClampedAndShowsTheStoredOne) {
    GameObject* go = GameObject::Create("Density");
    go->SetActive(false);
    auto* control = go->AddComponent<Slider>();
    // A range wider than the stored 3 to 10, so that the control's own bounds cannot be what turns
    // 12 into 10.
    control->set_minValue(0.0f);
    control->set_maxValue(20.0f);
    auto* density = go->AddComponent<TrafficSlider>();
    // Sets just the pedestrian limit. Vehicles keep their default of 5, so a slider showing 6 has
    // read the pedestrian one.
    QualityManager::SetCountPedestrians(6);
    go->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(control->value(), 6.0f);
    struct Case {
        float moved;
        int stored;
    } cases[] = {{2.0f, 3}, {12.0f, 10}, {7.6f, 7}};
    for (Case c : cases) {
        SCOPED_TRACE(c.moved);
        density->ChangeDensity(c.moved);
        EXPECT_EQ(QualityManager::CountPedestrians(), c.stored);
        EXPECT_EQ(QualityManager::CountVehicles(), c.stored);
        // The control goes back to what was stored, not to where it was moved: 12 shows as 10, 2
        // as 3 and 7.6 as 7.
        EXPECT_FLOAT_EQ(control->value(), static_cast<float>(c.stored));
    }
    // A level's limits show on the slider too.
    QualityManager::ChangeQuality(QualityLvls::High, false);
    EXPECT_FLOAT_EQ(control->value(), 8.0f);
}

TEST_F(QualityControlsTest, AnAppliedSwitchWaitsBehindThePanelForTwoFramesAndThePanelStaysTen) {
    QualitySettings::SetQualityLevel(7);
    GameObject* go = GameObject::Create("Waiting");
    auto* waiting = go->AddComponent<WaitingPanelController>();
    // The panel is an object of its own, so hiding it does not switch off the controller that
    // counts the frames.
    waiting->PanelWaiting = GameObject::Create("Panel");
    waiting->PanelWaiting->SetActive(false);
    Frame();
    ASSERT_EQ(WaitingPanelController::Instance(), waiting);
    QualityManager::SetQuality(9, 650, true);
    EXPECT_EQ(QualityManager::QualityLevel(), 9);  // stored at once
    EXPECT_TRUE(waiting->PanelWaiting->activeSelf());
    // The profile is already at 9 while the engine still draws at 7: storing is immediate, the
    // switch waits behind the panel.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 7);
    Frame();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 7);
    Frame();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 9);
    EXPECT_TRUE(waiting->PanelWaiting->activeSelf());
    // Two frames have passed since the request, so these eight make ten. The panel outlasts the
    // switch, which came in the second frame.
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_FALSE(waiting->PanelWaiting->activeSelf());
    // Back to zero, ready to count for the next request.
    EXPECT_EQ(waiting->timer, 0.0f);

    // Without a panel in the scene the switch is made at once.
    Object::DestroyImmediate(go);
    QualityManager::SetQuality(6, 200, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 6);
}

TEST_F(QualityControlsTest, TheMenusSettingsScreenHoldsTheFourLevelsAndBothSliders) {
    QualityManager::ChangeQuality(QualityLvls::Mid, false);
    GameObject* ui = Game::UI::ScreenLayouts::BuildMenu(false);
    Transform* screen = ui->transform()->Find("Canvas/Menu/MenuPanel/SettingsScreen");
    ASSERT_NE(screen, nullptr);
    // The checks below read live controls, so the screen is made active before they are looked up.
    screen->gameObject()->SetActive(true);
    std::vector<QualityButton*> buttons = screen->GetComponentsInChildren<QualityButton>();
    ASSERT_EQ(buttons.size(), 4u);
    for (QualityButton* b : buttons) {
        EXPECT_EQ(On(b), b->QualityLvl == QualityLvls::Mid);
        auto* click = b->GetComponent<platform::Button>();
        ASSERT_NE(click, nullptr);
    }
    // A click on ULTRA through the button stores Ultra and moves the draw distance to 650.
    QualityButton* ultra = buttons[3];
    // Pins the order of the buttons on the screen before the click, since the button was picked by
    // its index.
    ASSERT_EQ(ultra->QualityLvl, QualityLvls::Ultra);
    // Goes through the platform button instead of calling SetQualityLvl directly, so the wiring
    // between the two is tested as well.
    EXPECT_TRUE(ultra->GetComponent<platform::Button>()->Click());
    EXPECT_EQ(QualityManager::QualityLevel(), 9);
    auto* distance = screen->GetComponentInChildren<QualitySlider>();
    ASSERT_NE(distance, nullptr);
    ASSERT_NE(distance->slider.get(), nullptr);
    EXPECT_FLOAT_EQ(distance->slider->value(), 650.0f);
    auto* density = screen->GetComponentInChildren<TrafficSlider>();
    ASSERT_NE(density, nullptr);
    auto* densityControl = density->GetComponent<Slider>();
    // Moves the control itself, not ChangeDensity, to test that the two are connected. 4 lies
    // within 3 to 10 and differs from Ultra's 9, so it is stored unchanged and visibly new.
    densityControl->set_value(4.0f);
    EXPECT_EQ(QualityManager::CountPedestrians(), 4);
    EXPECT_EQ(QualityManager::CountVehicles(), 4);
}

// The settings screen's sound and music sliders show the current volumes and set them when moved.
TEST_F(QualityControlsTest, TheSettingsScreensVolumeSlidersShowAndSetTheVolumes) {
    using Game::Managers::SoundManager;
    SoundManager& sound = SoundManager::instance();
    // The sound manager is a shared instance, and the fixture does not restore its volumes; they
    // are kept here and put back at the end.
    const float soundBefore = sound.GetSoundValue(), musicBefore = sound.GetMusicValue();
    // Two different volumes, set before the menu is built, so that a slider tied to the wrong one
    // would show it.
    sound.SetSoundValue(0.25f);
    sound.SetMusicValue(0.75f);
    GameObject* ui = Game::UI::ScreenLayouts::BuildMenu(false);
    Transform* screen = ui->transform()->Find("Canvas/Menu/MenuPanel/SettingsScreen");
    ASSERT_NE(screen, nullptr);
    screen->gameObject()->SetActive(true);
    Transform* soundRow = screen->Find("SoundVolume");
    Transform* musicRow = screen->Find("MusicVolume");
    ASSERT_NE(soundRow, nullptr);
    ASSERT_NE(musicRow, nullptr);
    auto* soundSlider = soundRow->GetComponent<Slider>();
    auto* musicSlider = musicRow->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(soundSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.75f);
    EXPECT_FLOAT_EQ(sound.GetSoundValue(), 0.25f) << "showing a volume sets nothing";
    soundSlider->set_value(0.6f);
    EXPECT_FLOAT_EQ(sound.GetSoundValue(), 0.6f);
    // Each move is checked against the other volume too: the sound slider leaves music at 0.75,
    // and the music slider then leaves sound at 0.6.
    EXPECT_FLOAT_EQ(sound.GetMusicValue(), 0.75f);
    musicSlider->set_value(0.1f);
    EXPECT_FLOAT_EQ(sound.GetMusicValue(), 0.1f);
    EXPECT_FLOAT_EQ(sound.GetSoundValue(), 0.6f);
    sound.SetSoundValue(soundBefore);
    sound.SetMusicValue(musicBefore);
}

// The city itself: TRAFFIC set to MANY in the menu's settings at the Low level reaches the city's
// traffic when it starts.
class QualityInCityTest : public testing_support::FreshGamePlayTest {};

TEST_F(QualityInCityTest, TheCityStartsWithTheTrafficDensityChosenInTheSettings) {
    // Stored before the city runs its first frames here; 10 is twice Low's own limit of 5.
    QualityManager::SetCountVehicles(10);
    QualityManager::SetCountPedestrians(10);
    Run(1.0f);
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    ASSERT_NE(traffic, nullptr);
    // The level is still Low, whose own limits are 5, so the 10s below can come only from the
    // stored density.
    EXPECT_EQ(QualityManager::QualityLevel(), QualityManager::LowQualityLevelIndex);
    EXPECT_EQ(traffic->MaxCountVehicles, 10);
    EXPECT_EQ(traffic->MaxCountPedestrians, 10);
}

}  // namespace
