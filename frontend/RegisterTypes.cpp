#include "app/RegisterTypes.h"
#include "frontend/ChooseWeaponPanel.h"
#include "frontend/DangerIndicator.h"
#include "frontend/InGameLogManager.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/PerformanceDetecting.h"
#include "frontend/QualityManager.h"
#include "frontend/UIGame.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/scene/SceneLinks.h"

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
namespace Game::GlobalComponent {
platform::TypeInfo& DescribeType(platform::TypeTag<TestGroup>) {
    return platform::TypeBuilder<TestGroup>("Game.GlobalComponent.TestGroup")
        .Field("Name", &TestGroup::Name)
        .Field("PerformanceTests", &TestGroup::PerformanceTests)
        .Info();
}
}  // namespace Game::GlobalComponent

namespace {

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
    TypeBuilder<PerformanceTest>("Game.GlobalComponent.PerformanceTest")
        .Base<GameBehaviour>()
        .Field("IsEnd", &PerformanceTest::IsEnd)
        .Field("IsNotReturnResults", &PerformanceTest::IsNotReturnResults)
        .Field("DetectingTime", &PerformanceTest::DetectingTime)
        .Field("Result", &PerformanceTest::Result);
    TypeBuilder<FpsTest>("Game.GlobalComponent.FpsTest").Base<PerformanceTest>().Field("MaxFps", &FpsTest::MaxFps);
    TypeBuilder<CPUTest>("Game.GlobalComponent.CPUTest").Base<PerformanceTest>().Field("count", &CPUTest::count);
    TypeBuilder<InstantiateTest>("Game.GlobalComponent.InstantiateTest")
        .Base<PerformanceTest>()
        .Field("InstantiateObjects", &InstantiateTest::InstantiateObjects)
        .Field("InstantiatePoints", &InstantiateTest::InstantiatePoints)
        .Field("MaxObjectOnScene", &InstantiateTest::MaxObjectOnScene)
        .Field("InstantiateObjectsCount", &InstantiateTest::InstantiateObjectsCount);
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
    TypeBuilder<Quality::QualityManager>("Game.GlobalComponent.Quality.QualityManager").Base<GameBehaviour>();
    TypeBuilder<PerformanceDetectingManager>("Game.GlobalComponent.PerformanceDetectingManager")
        .Base<GameBehaviour>()
        .Field("MenuPanelManager", &PerformanceDetectingManager::MenuPanelManager);
}

}  // namespace

void RegisterFrontendTypes() {
    RegisterSceneFlowTypes();
    platform::TypeBuilder<MenuPanelManager>("MenuPanelManager")
        .Base<platform::GameBehaviour>()
        .Field("FirstOpen", &MenuPanelManager::FirstOpen);
    platform::TypeBuilder<InGameLogManager>("InGameLogManager")
        .Base<platform::GameBehaviour>()
        .Field("TextSample", &InGameLogManager::TextSample)
        .Field("InGameLogPanel", &InGameLogManager::InGameLogPanel)
        .Field("StartTextPosition", &InGameLogManager::StartTextPosition)
        .Field("MaxMessageCount", &InGameLogManager::MaxMessageCount)
        .Field("StartedShowTime", &InGameLogManager::StartedShowTime)
        .Field("MessageLifeTime", &InGameLogManager::MessageLifeTime);
    platform::TypeBuilder<Game::UI::UIGame>("Game.UI.UIGame")
        .Base<platform::GameBehaviour>()
        .Field("netTimerText", &Game::UI::UIGame::netTimerText)
        .Field("ballonTimerText", &Game::UI::UIGame::ballonTimerText)
        .Field("bubbleTimerText", &Game::UI::UIGame::bubbleTimerText);
    platform::TypeBuilder<DangerIndicator>("DangerIndicator")
        .Base<platform::GameBehaviour>()
        .Field("Panel", &DangerIndicator::Panel)
        .Field("Text", &DangerIndicator::Text)
        .Field("Duration", &DangerIndicator::Duration)
        .Field("MaxAlpha", &DangerIndicator::MaxAlpha)
        .Field("MinAlpha", &DangerIndicator::MinAlpha)
        .Op("Deactivate", &DangerIndicator::Deactivate);
    platform::TypeBuilder<ChooseWeaponPanel>("ChooseWeaponPanel")
        .Base<platform::GameBehaviour>()
        .Op("OpenPanel", &ChooseWeaponPanel::OpenPanel)
        .Op("ClosePanel", &ChooseWeaponPanel::ClosePanel);
}
