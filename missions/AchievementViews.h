#pragma once
// The lists of the achievements with their stored progress: a row per achievement, made from a
// row template. The menu's list reads the achievements off the hub's template.
#include <memory>
#include <string>

#include "missions/Achievement.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace Game::GlobalComponent::Qwest {

struct AchievmentInfo {
    std::string id = "NoNameAchievment";
    std::string description = "NoNameAchievment";
    std::string rewardText = "GET REWARD";
    std::shared_ptr<platform::Sprite> icon;
    bool isDone = false;
    int currentProgress = 0;
    int targetValue = 0;
    bool showFullInfo = false;
};

// What a list shows of one achievement: the stored state when the profile holds one.
AchievmentInfo GenerateInfo(const Achievement& achievement);

class AchievementPanelItem : public platform::GameBehaviour {
public:
    platform::Ref<platform::Text> AchievName, AchievDescription, RewardText, StatusText;
    platform::Ref<platform::Image> AchievIcon;
    platform::Ref<platform::Slider> StatusSlider;
    platform::Ref<platform::RectTransform> DoneContrainer, NotDoneContainer;

    void InitInfo(const AchievmentInfo& info);
};

// The in-game list.
class AchievmentPanel : public platform::GameBehaviour {
public:
    platform::Ref<platform::RectTransform> achievHolder;
    platform::Ref<AchievementPanelItem> AchievPanelItem;
    void OnEnable() override;
    void OnDisable() override;
};

// The menu's list.
class AchievmentsViewController : public platform::GameBehaviour {
public:
    platform::Ref<platform::RectTransform> achievHolder;
    platform::Ref<AchievementPanelItem> AchievPanelItem;
    platform::Ref<platform::GameObject> GameEventManagerPrefab;
    void OnEnable() override;
};

}  // namespace Game::GlobalComponent::Qwest
