/*
 * Builds one button per level from a prefab and fills each from the saved profile. A click travels
 * from the button through the callback given in Init to the manager, which records the level,
 * opens the loading panel and loads the gameplay scene half a second later.
 */
#include "frontend/LevelSelect.h"

#include <algorithm>

#include "foundation/BaseProfile.h"
#include "foundation/GameManager.h"
#include "frontend/Constants.h"
#include "frontend/MenuPanelManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"

namespace Game::UI {

// Level 3 with the stars parameter gives "LevelInfo_3_LevelInfo.StarsCount". These strings are the
// keys of saved progress, so changing their form or spelling loses what players have stored.
std::string LevelsProfile::GetLevelId(int level, const std::string& param) { return "LevelInfo_" + std::to_string(level) + "_" + param; }

LevelInfo LevelsProfile::GetLevelInfo(int level) {
    LevelInfo info;
    info.IsAvailable = BaseProfile::ResolveValue<bool>(GetLevelId(level, LevelInfo_isAvaiable), false);
    info.StarsCount = BaseProfile::ResolveValue<int>(GetLevelId(level, LevelInfo_StarsCount), 0);
    return info;
}

void LevelsProfile::SetLevelInfo(int level, const LevelInfo& info) {
    BaseProfile::StoreValue<bool>(info.IsAvailable, GetLevelId(level, LevelInfo_isAvaiable));
    BaseProfile::StoreValue<int>(info.StarsCount, GetLevelId(level, LevelInfo_StarsCount));
}

namespace {
// A count of 2 with three stars lights indexes 0 and 1 and hides 2. Zero or less hides all; an
// empty slot still uses up its place.
void ShowFirst(const std::vector<platform::Ref<platform::GameObject>>& stars, int count) {
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->SetActive(static_cast<int>(i) < count);
}
}  // namespace

void LevelButtonController::Init(LevelSelected levelSelected, const LevelInfo& levelInfo, int level) {
    selected_ = std::move(levelSelected);
    info_ = levelInfo;
    level_ = level;
    // A locked level shows no stars, whatever number is stored for it.
    ShowFirst(Stars, info_.IsAvailable ? info_.StarsCount : 0);
    if (Button) Button->set_interactable(info_.IsAvailable);
    if (LevelText) LevelText->set_text(std::to_string(level));
}

void LevelButtonController::SelectLevel() {
    if (selected_) selected_(level_);
}

void LevelSelectManager::Awake() {
    // Levels default to locked, so the first is unlocked here before the buttons read the profile.
    // Reading the whole record first keeps its stored stars.
    if (!LevelsProfile::GetLevelInfo(1).IsAvailable) {
        LevelInfo first = LevelsProfile::GetLevelInfo(1);
        first.IsAvailable = true;
        LevelsProfile::SetLevelInfo(1, first);
    }
    if (!LevelButtonPrefab) return;
    for (int level = 1; level <= LevelsCount; ++level) {
        platform::GameObject* made = platform::Instantiate(LevelButtonPrefab->gameObject(), transform(), false);
        made->transform()->set_localScale(platform::Vector3::one());
        auto* button = made->GetComponent<LevelButtonController>();
        if (button) button->Init([this](int chosen) { SelectLevel(chosen); }, LevelsProfile::GetLevelInfo(level), level);
        made->SetActive(true);
    }
}

void LevelSelectManager::SelectLevel(int level) {
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Selected level = " + std::to_string(level));
    MApplication::CurrentLevel = level;
    if (MenuPanelManager && LoadingPanel) MenuPanelManager->OpenPanel(LoadingPanel.get());
    // The method is named by a string, so renaming LoadLevel means changing it here too.
    Invoke("LoadLevel", 0.5f);
}

void LevelSelectManager::LoadLevel() { platform::SceneManager::LoadScene(Constants::SceneName(Constants::Scenes::GamePlay)); }

void WinnerStarsController::Awake() { ShowFirst(Stars, 0); }

void WinnerStarsController::SetStarts(int starsCount) { ShowFirst(Stars, starsCount); }

}  // namespace Game::UI
