#pragma once
// The menu's levels panel: numbered levels with up to three stars each, playable once available.
// Availability and stars live in the profile; choosing a level loads the city with it current.
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

class MenuPanelManager;

namespace Game::UI {

struct LevelInfo {
    int StarsCount = 0;
    bool IsAvailable = false;
};

class LevelsProfile {
public:
    static constexpr const char* LevelInfo_isAvaiable = "LevelInfo.isAvaiable";
    static constexpr const char* LevelInfo_StarsCount = "LevelInfo.StarsCount";
    static std::string GetLevelId(int level, const std::string& param);
    static LevelInfo GetLevelInfo(int level);
    static void SetLevelInfo(int level, const LevelInfo& info);
};

class LevelButtonController : public platform::GameBehaviour {
public:
    using LevelSelected = std::function<void(int)>;
    std::vector<platform::Ref<platform::GameObject>> Stars;
    platform::Ref<platform::Text> LevelText;
    platform::Ref<platform::Button> Button;

    void Init(LevelSelected levelSelected, const LevelInfo& levelInfo, int level);
    // The button's click.
    void SelectLevel();
    int Level() const { return level_; }
    const LevelInfo& Info() const { return info_; }

private:
    LevelSelected selected_;
    LevelInfo info_;
    int level_ = 0;
};

class LevelSelectManager : public platform::GameBehaviour {
public:
    platform::Ref<::MenuPanelManager> MenuPanelManager;
    platform::Ref<platform::Animator> LoadingPanel;
    platform::Ref<LevelButtonController> LevelButtonPrefab;
    int LevelsCount = 0;

    void Awake() override;
    void SelectLevel(int level);
    // Loads the city at once.
    void LoadLevel();
};

// The stars of the win panel.
class WinnerStarsController : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<platform::GameObject>> Stars;
    void Awake() override;
    void SetStarts(int starsCount);
};

}  // namespace Game::UI
