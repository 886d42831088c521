/*
 * Describes the frontend's enums, data structs and components to the platform, tying written names
 * to C++ types, fields and methods. RegisterFrontendTypes is the way in: it runs
 * RegisterSceneFlowTypes first and goes on with the menus, the game screen, the marks and the map.
 * The DescribeType overloads serve types that aren't components and return the description. The
 * compiler checks the member pointers but not the strings, so a renamed member fails to build,
 * while a changed string builds and alters the name the member is known by. Among the types
 * described here, a base comes before the types derived from it.
 */
#include "app/RegisterTypes.h"
#include "foundation/MetroManager.h"
#include "frontend/MarkForMiniMap.h"
#include "frontend/MiniMap.h"
#include "platform/render/RenderAssets.h"
#include "platform/ui/UiAssets.h"
#include "frontend/ChooseWeaponPanel.h"
#include "frontend/CurrentRelationsView.h"
#include "frontend/DangerIndicator.h"
#include "frontend/InGameLogManager.h"
#include "frontend/LevelSelect.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/PerformanceDetecting.h"
#include "frontend/LocalSoundManager.h"
#include "frontend/QualityButton.h"
#include "frontend/SoundButtonToggle.h"
#include "frontend/SoundSliderController.h"
#include "frontend/QualityManager.h"
#include "frontend/QualitySlider.h"
#include "frontend/TrafficSlider.h"
#include "frontend/WaitingPanelController.h"
#include "frontend/UIGame.h"
#include "frontend/MissionScreens.h"
#include "frontend/UIMarkManager.h"
#include "platform/ui/UiAssets.h"
#include "frontend/BackButton.h"
#include "frontend/ScreenLayouts.h"
#include "frontend/UIMenu.h"
#include "frontend/UniversalYesNoPanel.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/scene/SceneLinks.h"

// The unnamed TypeTag parameter carries no data; its type picks this overload. The plus sign is
// the .NET way of writing a type nested in another, so the string differs from the C++ spelling.
// The values are listed by hand: an enumerator added to Scenes has no name here until it gets its
// own line.
platform::TypeInfo& DescribeType(platform::TypeTag<Constants::Scenes>) {
    using S = Constants::Scenes;
    return platform::TypeBuilder<S>("Constants+Scenes")
        .Value("Menu", S::Menu)
        .Value("GamePlay", S::GamePlay)
        .Value("PerformanceDetecting", S::PerformanceDetecting)
        .Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<Constants::MenuState>) {
    using M = Constants::MenuState;
    return platform::TypeBuilder<M>("Constants+MenuState").Value("None", M::None).Value("Levels", M::Levels).Info();
}
namespace Game::GlobalComponent::Quality {
// Defined inside the namespace where QualityManager.h declares it; at global scope it would be a
// different function and the declared one would have no body. The names stand for 0 to 3, not for
// the engine's levels: QualityManager subtracts 6 from the stored level, so level 8 is High, with
// the value 2.
platform::TypeInfo& DescribeType(platform::TypeTag<QualityLvls>) {
    return platform::TypeBuilder<QualityLvls>("Game.GlobalComponent.Quality.QualityLvls")
        .Value("Low", QualityLvls::Low)
        .Value("Mid", QualityLvls::Mid)
        .Value("High", QualityLvls::High)
        .Value("Ultra", QualityLvls::Ultra)
        .Info();
}
}  // namespace Game::GlobalComponent::Quality
namespace Game::GlobalComponent {
// A plain struct, so it names no Base. PerformanceTests refers to the common base class, which
// lets one group mix frame rate, text and creation tests; PerformanceDetecting starts them
// together.
platform::TypeInfo& DescribeType(platform::TypeTag<TestGroup>) {
    return platform::TypeBuilder<TestGroup>("Game.GlobalComponent.TestGroup")
        .Field("Name", &TestGroup::Name)
        .Field("PerformanceTests", &TestGroup::PerformanceTests)
        .Info();
}
}  // namespace Game::GlobalComponent

namespace {

// Covers scene loading, the performance test, the quality settings and the sound controls. The
// using-directive is why Quality::QualityManager needs no longer prefix, while TrafficSlider, from
// another namespace, is written out in full.
void RegisterSceneFlowTypes() {
    using namespace Game::GlobalComponent;
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    TypeBuilder<AsyncSceneLoader>("AsyncSceneLoader")
        .Base<GameBehaviour>()
        .Field("m_Slider", &AsyncSceneLoader::m_Slider)
        .Field("m_Panel", &AsyncSceneLoader::m_Panel);
    TypeBuilder<LoadSceneController>("LoadSceneController")
        .Base<GameBehaviour>()
        .Field("SceneToLoad", &LoadSceneController::SceneToLoad)
        .Field("MenuState", &LoadSceneController::MenuState)
        .Field("Loader", &LoadSceneController::Loader)
        .Field("Delay", &LoadSceneController::Delay)
        .Field("image1", &LoadSceneController::image1)
        .Field("image2", &LoadSceneController::image2)
        .Field("fadeDuration", &LoadSceneController::fadeDuration)
        .Field("delayDuration", &LoadSceneController::delayDuration)
        .Op("Load", &LoadSceneController::Load);
    // Has pure virtual methods and can't be created itself; it is described so that the shared
    // fields are written once and the three kinds of test name it as Base. Result matters as a
    // starting value for InstantiateTest, which only takes points off it: from 100, two failures
    // leave 80, while the C++ default of 0 would end at -20.
    TypeBuilder<PerformanceTest>("Game.GlobalComponent.PerformanceTest")
        .Base<GameBehaviour>()
        .Field("IsEnd", &PerformanceTest::IsEnd)
        .Field("IsNotReturnResults", &PerformanceTest::IsNotReturnResults)
        .Field("DetectingTime", &PerformanceTest::DetectingTime)
        .Field("Result", &PerformanceTest::Result);
    // Only the two settings are listed; the timer, the frame counts and the level to restore are
    // run state that FpsTest keeps for itself.
    TypeBuilder<FpsTest>("Game.GlobalComponent.FpsTest")
        .Base<PerformanceTest>()
        .Field("MaxFps", &FpsTest::MaxFps)
        .Field("DrawQualityLevel", &FpsTest::DrawQualityLevel);
    // A larger count makes each step do more work and so lowers the score: the repeats are count
    // times 0.27, so 100 gives 27 and 200 gives 54. The input text and the collected times aren't
    // listed.
    TypeBuilder<CPUTest>("Game.GlobalComponent.CPUTest").Base<PerformanceTest>().Field("count", &CPUTest::count);
    // Both lists need live entries: InstantiateOne throws on an empty list or a lost reference,
    // and the failure costs 10 points. MaxObjectOnScene limits the objects alive at once,
    // InstantiateObjectsCount is the number to create in all.
    TypeBuilder<InstantiateTest>("Game.GlobalComponent.InstantiateTest")
        .Base<PerformanceTest>()
        .Field("InstantiateObjects", &InstantiateTest::InstantiateObjects)
        .Field("InstantiatePoints", &InstantiateTest::InstantiatePoints)
        .Field("MaxObjectOnScene", &InstantiateTest::MaxObjectOnScene)
        .Field("InstantiateObjectsCount", &InstantiateTest::InstantiateObjectsCount);
    // The four thresholds have to fall from Ultra to Low, since the conclusion tests them in that
    // order: with High at 97 above Ultra at 95, no score could give level 8. The object references
    // may be left empty, as the code checks each before use. The group index, the scores and the
    // time left are run state and aren't listed.
    TypeBuilder<PerformanceDetecting>("Game.GlobalComponent.PerformanceDetecting")
        .Base<GameBehaviour>()
        .Field("ResultToUltraQuality", &PerformanceDetecting::ResultToUltraQuality)
        .Field("ResultToHighQuality", &PerformanceDetecting::ResultToHighQuality)
        .Field("ResultToMidQuality", &PerformanceDetecting::ResultToMidQuality)
        .Field("ResultToLowQuality", &PerformanceDetecting::ResultToLowQuality)
        .Field("MinRam", &PerformanceDetecting::MinRam)
        .Field("TestGroups", &PerformanceDetecting::TestGroups)
        .Field("ResultPanel", &PerformanceDetecting::ResultPanel)
        .Field("MainMenuLoader", &PerformanceDetecting::MainMenuLoader)
        .Field("BonusGameLoader", &PerformanceDetecting::BonusGameLoader)
        .Field("ProgressBar", &PerformanceDetecting::ProgressBar)
        .Field("ProgressText", &PerformanceDetecting::ProgressText)
        .Field("Test", &PerformanceDetecting::Test)
        .Field("IsDebug", &PerformanceDetecting::IsDebug)
        .Op("PlayAnyway", &PerformanceDetecting::PlayAnyway)
        .Op("PlayBonusGame", &PerformanceDetecting::PlayBonusGame);
    // No fields: the level, draw distance and traffic limits live in the profile, and their bounds
    // are constants. The component is still described, since one placed in a scene applies the
    // stored values again when it starts.
    TypeBuilder<Quality::QualityManager>("Game.GlobalComponent.Quality.QualityManager").Base<GameBehaviour>();
    // SetQualityLvl is the button's action. UpdateButtonState isn't listed, since OnEnable and the
    // updateQuality event run it.
    TypeBuilder<Quality::QualityButton>("Game.GlobalComponent.Quality.QualityButton")
        .Base<GameBehaviour>()
        .Field("ApplyNow", &Quality::QualityButton::ApplyNow)
        .Field("QualityLvl", &Quality::QualityButton::QualityLvl)
        .Field("OnStateObject", &Quality::QualityButton::OnStateObject)
        .Field("OffStateObject", &Quality::QualityButton::OffStateObject)
        .Op("SetQualityLvl", &Quality::QualityButton::SetQualityLvl);
    // The slider reference isn't listed because Awake finds it among the children, and ChangeValue
    // isn't an operation because Awake adds it to the slider's onValueChanged itself.
    TypeBuilder<Quality::QualitySlider>("Game.GlobalComponent.Quality.QualitySlider")
        .Base<GameBehaviour>()
        .Field("ApplyNow", &Quality::QualitySlider::ApplyNow);
    // QualityManager::SetQuality looks for this controller when a change is to be applied now, and
    // without one switches the engine at once.
    TypeBuilder<Quality::WaitingPanelController>("Game.GlobalComponent.Quality.WaitingPanelController")
        .Base<GameBehaviour>()
        .Field("PanelWaiting", &Quality::WaitingPanelController::PanelWaiting);
    // Has no fields to set; QualityManager refreshes it through the static UpdteValue after
    // storing a new limit.
    TypeBuilder<Game::Traffic::TrafficSlider>("Game.Traffic.TrafficSlider").Base<GameBehaviour>();
    TypeBuilder<LocalSoundManager>("LocalSoundManager").Base<GameBehaviour>();
    TypeBuilder<SoundSliderController>("SoundSliderController").Base<GameBehaviour>();
    TypeBuilder<SoundButtonToggle>("SoundButtonToggle")
        .Base<GameBehaviour>()
        .Field("Slider", &SoundButtonToggle::Slider)
        .Field("ValueSlider", &SoundButtonToggle::ValueSlider);
    // The LoadSceneController it starts isn't a field: Start fetches it with GetComponent, so it
    // must sit on the same object.
    TypeBuilder<PerformanceDetectingManager>("Game.GlobalComponent.PerformanceDetectingManager")
        .Base<GameBehaviour>()
        .Field("MenuPanelManager", &PerformanceDetectingManager::MenuPanelManager);
}

}  // namespace

// A new component needs its own builder here or in RegisterSceneFlowTypes, with its Base and the
// fields and operations that are to have names. A member must be accessible for its pointer to be
// taken here, so private state such as KeyClick's pressed_ can't simply be added.
void RegisterFrontendTypes() {
    RegisterSceneFlowTypes();
    // FirstOpen is the panel PerformanceDetectingManager switches off and clears while the device
    // is unmeasured. The operation strings repeat the C++ spelling exactly, FreeCashWatchVedio
    // included; respelling one here would give the method another name.
    platform::TypeBuilder<MenuPanelManager>("MenuPanelManager")
        .Base<platform::GameBehaviour>()
        .Field("FirstOpen", &MenuPanelManager::FirstOpen)
        .Op("ResetSaves", &MenuPanelManager::ResetSaves)
        .Op("ExitApplication", &MenuPanelManager::ExitApplication)
        .Op("PrivacyPolicy", &MenuPanelManager::PrivacyPolicy)
        .Op("FreeCashWatchVedio", &MenuPanelManager::FreeCashWatchVedio);
    platform::TypeBuilder<BackButton>("BackButton").Base<platform::GameBehaviour>();
    platform::TypeBuilder<UniversalYesNoPanel>("UniversalYesNoPanel")
        .Base<platform::GameBehaviour>()
        .Field("Content", &UniversalYesNoPanel::Content)
        .Field("HeaderContent", &UniversalYesNoPanel::HeaderContent)
        .Field("HeaderText", &UniversalYesNoPanel::HeaderText)
        .Field("MessageText", &UniversalYesNoPanel::MessageText)
        .Field("YesButton", &UniversalYesNoPanel::YesButton)
        .Field("NoButton", &UniversalYesNoPanel::NoButton)
        .Field("watchAdIcon", &UniversalYesNoPanel::watchAdIcon)
        .Field("CrossButton", &UniversalYesNoPanel::CrossButton)
        .Op("YesClick", &UniversalYesNoPanel::YesClick)
        .Op("NoClick", &UniversalYesNoPanel::NoClick)
        .Op("HidePanel", &UniversalYesNoPanel::HidePanel);
    {
        using namespace Game::UI;
        // The returned descriptions aren't used; these calls are made for the effect of asking for
        // them, ahead of UIMenu. The block keeps the Game::UI using-directive from reaching the
        // rest of the function.
        platform::TypeOf<ScreenType>();
        platform::TypeOf<ScreenObj>();
        platform::TypeBuilder<UIMenu>("Game.UI.UIMenu")
            .Base<platform::GameBehaviour>()
            .Field("Screens", &UIMenu::Screens)
            .Field("topBar", &UIMenu::topBar)
            .Field("ScreenTitleText", &UIMenu::ScreenTitleText)
            .Field("backBtn", &UIMenu::backBtn)
            .Field("exitBtn", &UIMenu::exitBtn)
            .Field("storeScreen", &UIMenu::storeScreen)
            .Field("PanelManager", &UIMenu::PanelManager)
            .Field("SceneController", &UIMenu::SceneController)
            .Field("LoadingPanel", &UIMenu::LoadingPanel)
            .Field("Background1", &UIMenu::Background1)
            .Field("AdsCaller", &UIMenu::AdsCaller)
            .Field("TopBanner", &UIMenu::TopBanner)
            .Op("OnMainScreen", &UIMenu::OnMainScreen)
            .Op("OnStoreScreen", &UIMenu::OnStoreScreen)
            .Op("OnAchievmentScreen", &UIMenu::OnAchievmentScreen)
            .Op("OnModeSelectionScreen", &UIMenu::OnModeSelectionScreen)
            .Op("OnSettingsScreen", &UIMenu::OnSettingsScreen)
            .Op("OnBackButton", &UIMenu::OnBackButton)
            .Op("StartNewGame", &UIMenu::StartNewGame)
            .Op("Play", &UIMenu::Play)
            .Op("CloseApplication", &UIMenu::CloseApplication)
            .Op("MoreGames", &UIMenu::MoreGames)
            .Op("Rateus", &UIMenu::Rateus);
        // The string MenuPanelManager names a member here, not the class of the same name;
        // LevelSelectManager and PerformanceDetectingManager have such a member too. Each builder
        // carries its own class, so equal member names in different types don't clash.
        platform::TypeBuilder<MenuPreSetter>("Game.UI.MenuPreSetter")
            .Base<platform::GameBehaviour>()
            .Field("MenuPanelManager", &MenuPreSetter::MenuPanelManager)
            .Field("LevelsPanel", &MenuPreSetter::LevelsPanel);
        platform::TypeBuilder<MenuLayout>("Game.UI.MenuLayout").Base<platform::GameBehaviour>().Field("Achievements", &MenuLayout::Achievements);
        // The name has no Game.UI prefix although it stands in this block: prefixes are typed by
        // hand for each type and don't come from the using-directive.
        platform::TypeBuilder<OpenPanelButton>("OpenPanelButton")
            .Base<platform::GameBehaviour>()
            .Field("Manager", &OpenPanelButton::Manager)
            .Field("Panel", &OpenPanelButton::Panel)
            .Op("Open", &OpenPanelButton::Open);
        platform::TypeBuilder<LevelButtonController>("LevelButtonController")
            .Base<platform::GameBehaviour>()
            .Field("Stars", &LevelButtonController::Stars)
            .Field("LevelText", &LevelButtonController::LevelText)
            .Field("Button", &LevelButtonController::Button)
            .Op("SelectLevel", &LevelButtonController::SelectLevel);
        platform::TypeBuilder<LevelSelectManager>("LevelSelectManager")
            .Base<platform::GameBehaviour>()
            .Field("MenuPanelManager", &LevelSelectManager::MenuPanelManager)
            .Field("LoadingPanel", &LevelSelectManager::LoadingPanel)
            .Field("LevelButtonPrefab", &LevelSelectManager::LevelButtonPrefab)
            .Field("LevelsCount", &LevelSelectManager::LevelsCount)
            .Op("LoadLevel", &LevelSelectManager::LoadLevel);
        platform::TypeBuilder<WinnerStarsController>("WinnerStarsController")
            .Base<platform::GameBehaviour>()
            .Field("Stars", &WinnerStarsController::Stars);
    }
    platform::TypeBuilder<InGameLogManager>("InGameLogManager")
        .Base<platform::GameBehaviour>()
        .Field("TextSample", &InGameLogManager::TextSample)
        .Field("InGameLogPanel", &InGameLogManager::InGameLogPanel)
        .Field("StartTextPosition", &InGameLogManager::StartTextPosition)
        .Field("MaxMessageCount", &InGameLogManager::MaxMessageCount)
        .Field("StartedShowTime", &InGameLogManager::StartedShowTime)
        .Field("MessageLifeTime", &InGameLogManager::MessageLifeTime);
    // Outside the block above, so Game::UI is written out. Pause and OpenPause are separate
    // methods, as are Resume and ClosePause, and each name is tied to its own.
    platform::TypeBuilder<Game::UI::UIGame>("Game.UI.UIGame")
        .Base<platform::GameBehaviour>()
        .Field("HDScreenshots", &Game::UI::UIGame::HDScreenshots)
        .Field("PanelManager", &Game::UI::UIGame::PanelManager)
        .Field("achievmentUI", &Game::UI::UIGame::achievmentUI)
        .Field("LoosePanel", &Game::UI::UIGame::LoosePanel)
        .Field("WinPanel", &Game::UI::UIGame::WinPanel)
        .Field("Timer", &Game::UI::UIGame::Timer)
        .Field("Score", &Game::UI::UIGame::Score)
        .Field("ProgeressBar", &Game::UI::UIGame::ProgeressBar)
        .Field("HpBar", &Game::UI::UIGame::HpBar)
        .Field("netTimerText", &Game::UI::UIGame::netTimerText)
        .Field("ballonTimerText", &Game::UI::UIGame::ballonTimerText)
        .Field("bubbleTimerText", &Game::UI::UIGame::bubbleTimerText)
        .Field("pausePanel", &Game::UI::UIGame::pausePanel)
        .Field("FreeGoldPanel", &Game::UI::UIGame::FreeGoldPanel)
        .Field("NoInternetPanel", &Game::UI::UIGame::NoInternetPanel)
        .Field("Interstitialads", &Game::UI::UIGame::Interstitialads)
        .Field("AdaptiveBanner", &Game::UI::UIGame::AdaptiveBanner)
        .Field("TopBanner", &Game::UI::UIGame::TopBanner)
        .Op("Pause", &Game::UI::UIGame::Pause)
        .Op("Resume", &Game::UI::UIGame::Resume)
        .Op("OpenPause", &Game::UI::UIGame::OpenPause)
        .Op("ClosePause", &Game::UI::UIGame::ClosePause)
        .Op("ExitInMenu", &Game::UI::UIGame::ExitInMenu)
        .Op("FreeGoldYes", &Game::UI::UIGame::FreeGoldYes)
        .Op("FreeGoldNo", &Game::UI::UIGame::FreeGoldNo)
        .Op("OnOkInternetConnectionPanel", &Game::UI::UIGame::OnOkInternetConnectionPanel)
        .Op("Win", &Game::UI::UIGame::Win)
        .Op("Loose", &Game::UI::UIGame::Loose);
    platform::TypeBuilder<CurrentRelationsView>("CurrentRelationsView")
        .Base<platform::GameBehaviour>()
        .Field("RelationSlider", &CurrentRelationsView::RelationSlider)
        .Field("RelationSubSlider", &CurrentRelationsView::RelationSubSlider)
        .Field("m_ClampInverted", &CurrentRelationsView::m_ClampInverted)
        .Field("m_ObservedFaction", &CurrentRelationsView::m_ObservedFaction)
        .Op("Setup", &CurrentRelationsView::Setup)
        .Op("UpdateValues", &CurrentRelationsView::UpdateValues);
    platform::TypeBuilder<DangerIndicator>("DangerIndicator")
        .Base<platform::GameBehaviour>()
        .Field("Panel", &DangerIndicator::Panel)
        .Field("Text", &DangerIndicator::Text)
        .Field("Duration", &DangerIndicator::Duration)
        .Field("MaxAlpha", &DangerIndicator::MaxAlpha)
        .Field("MinAlpha", &DangerIndicator::MinAlpha)
        .Op("Deactivate", &DangerIndicator::Deactivate);
    // As with ScreenType, called for their effect and not for the result, ahead of the mark views
    // and the manager.
    platform::TypeOf<MarkDetails>();
    platform::TypeOf<MarkListBase>();
    platform::TypeBuilder<UIMarkViewBase>("UIMarkViewBase")
        .Base<platform::GameBehaviour>()
        .Field("m_Rect", &UIMarkViewBase::m_Rect)
        .Field("m_Image", &UIMarkViewBase::m_Image)
        .Field("m_CanvasGroup", &UIMarkViewBase::m_CanvasGroup);
    // Names UIMarkViewBase as its Base, so the rectangle, image and canvas group are listed there
    // and not repeated here.
    platform::TypeBuilder<UIMarkView>("UIMarkView")
        .Base<UIMarkViewBase>()
        .Field("m_DistanceLabel", &UIMarkView::m_DistanceLabel)
        .Field("m_ColorA", &UIMarkView::m_ColorA)
        .Field("m_ColorB", &UIMarkView::m_ColorB)
        .Field("m_Curve", &UIMarkView::m_Curve);
    platform::TypeBuilder<UIMarkManager>("UIMarkManager")
        .Base<platform::GameBehaviour>()
        .Field("m_Camera", &UIMarkManager::m_Camera)
        .Field("m_StaticMarkView", &UIMarkManager::m_StaticMarkView)
        .Field("m_RectView", &UIMarkManager::m_RectView)
        .Field("m_DialogWindow", &UIMarkManager::m_DialogWindow)
        .Field("m_MarksData", &UIMarkManager::m_MarksData)
        .Field("m_MarkParent", &UIMarkManager::m_MarkParent)
        .Field("m_UIMarkSimplePrefab", &UIMarkManager::m_UIMarkSimplePrefab);
    platform::TypeBuilder<SearchProcessing>("SearchProcessing").Base<platform::GameBehaviour>();
    // The only state is private and starts as false, so there is nothing to list. MissionScreens,
    // from the same header, is a struct with a static Build and not a component, and has no entry.
    platform::TypeBuilder<Game::UI::KeyClick>("Game.UI.KeyClick").Base<platform::GameBehaviour>();
    platform::TypeBuilder<ChooseWeaponPanel>("ChooseWeaponPanel")
        .Base<platform::GameBehaviour>()
        .Op("OpenPanel", &ChooseWeaponPanel::OpenPanel)
        .Op("ClosePanel", &ChooseWeaponPanel::ClosePanel);
    // The map and its marks.
    platform::TypeBuilder<WorldSpaceForMiniMap>("WorldSpaceForMiniMap").Base<platform::GameBehaviour>().Field("Size", &WorldSpaceForMiniMap::Size);
    // Several names come in pairs that differ only in the prefix, such as MiniMapRect and
    // FullMapRect. A string set beside the other pointer of its pair would still build, so check
    // both halves of a line when editing.
    platform::TypeBuilder<MiniMap>("MiniMap")
        .Base<platform::GameBehaviour>()
        .Field("MiniMapCamera", &MiniMap::MiniMapCamera)
        .Field("WorldSpace", &MiniMap::WorldSpace)
        .Field("PlayerIcon", &MiniMap::PlayerIcon)
        .Field("MapPlaneShader", &MiniMap::MapPlaneShader)
        .Field("MapTexture", &MiniMap::MapTexture)
        .Field("MiniMapOrthographicSize", &MiniMap::MiniMapOrthographicSize)
        .Field("FullMapOrthographicSize", &MiniMap::FullMapOrthographicSize)
        .Field("ScrollSpeed", &MiniMap::ScrollSpeed)
        .Field("ZoomSpeed", &MiniMap::ZoomSpeed)
        .Field("MinOrthographicSize", &MiniMap::MinOrthographicSize)
        .Field("UserMark", &MiniMap::UserMark)
        .Field("PlayerMark", &MiniMap::PlayerMark)
        .Field("tintColor", &MiniMap::tintColor)
        .Field("specularColor", &MiniMap::specularColor)
        .Field("emessiveColor", &MiniMap::emessiveColor)
        .Field("PlanePosition", &MiniMap::PlanePosition)
        .Field("PlaneScale", &MiniMap::PlaneScale)
        .Field("MiniMapRect", &MiniMap::MiniMapRect)
        .Field("FullMapRect", &MiniMap::FullMapRect);
    platform::TypeBuilder<TouchPadForUserMark>("TouchPadForUserMark").Base<platform::GameBehaviour>();
    platform::TypeBuilder<MarkForMiniMap>("MarkForMiniMap")
        .Base<platform::GameBehaviour>()
        .Field("IconImage", &MarkForMiniMap::IconImage)
        .Field("ArrowImage", &MarkForMiniMap::ArrowImage)
        .Field("RotateArrow", &MarkForMiniMap::RotateArrow)
        .Field("FullMapArrow", &MarkForMiniMap::FullMapArrow)
        .Field("NotFullMapVisibleRange", &MarkForMiniMap::NotFullMapVisibleRange)
        .Field("Color", &MarkForMiniMap::Color)
        .Field("IconScale", &MarkForMiniMap::IconScale)
        .Field("ArrowScale", &MarkForMiniMap::ArrowScale)
        .Field("SortLayer", &MarkForMiniMap::SortLayer)
        .Field("highLight", &MarkForMiniMap::highLight);
    // MainMetro is the one field added to those of MarkForMiniMap, which is described just above;
    // a field common to both kinds of mark belongs there.
    platform::TypeBuilder<MetroMarkForMiniMap>("MetroMarkForMiniMap").Base<MarkForMiniMap>().Field("MainMetro", &MetroMarkForMiniMap::MainMetro);
    platform::TypeBuilder<MarkButton>("MarkButton").Base<platform::GameBehaviour>().Field("mark", &MarkButton::mark);
}
