#pragma once
// The panel that celebrates a completed mission or an unlocked achievement: the accomplish banner
// first, then (when the reward has something) the header, one line per part of the reward and a
// rising experience bar, with the game paused until the player closes it.
#include <string>

#include "missions/UniversalReward.h"
#include "platform/math/Color.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace Game::GlobalComponent::Qwest {

// On each reward line template.
class QwestCompleteLineContent : public platform::GameBehaviour {
public:
    platform::Ref<platform::Image> ImageSample;
    platform::Ref<platform::Text> TextSample;
};

class QwestCompletePanel : public platform::GameBehaviour {
public:
    // The registered panel; raises "Qwest Complete Panel Not Find" when none has registered.
    static QwestCompletePanel* Instance();
    static QwestCompletePanel* InstanceOrNull() { return instance.get(); }

    float DeactivateDelay = 0.0f;
    platform::Ref<platform::CanvasGroup> CanvasGroup;
    platform::Ref<platform::RectTransform> MissionCompletePanel;
    platform::Ref<platform::RectTransform> MissionAccomplishPanel;
    platform::Ref<platform::RectTransform> ContentContainer;
    platform::Ref<platform::RectTransform> LineWithTextSample;
    platform::Ref<platform::RectTransform> LineWithImageSample;
    platform::Ref<platform::Text> HeaderText;
    platform::Ref<platform::Text> MaxExpForLvl;
    platform::Ref<platform::Text> CurrentExp;
    platform::Ref<platform::Text> CurrentLvl;
    platform::Ref<platform::Slider> expSlider;

    QwestCompletePanel() = default;
    QwestCompletePanel(const QwestCompletePanel& other);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void ShowCompletedQwestInfo(const std::string& headerMessage, const UniversalReward& reward);
    // The end of the banner's animation.
    void ShowMissionCompleteNow();
    void HideQwestInfo();
    void CompletePanelAnimation(int expReward);
    void CompletePanelAnimationCaller(int expReward) { CompletePanelAnimation(expReward); }
    void AddTextInfo(const std::string& text, const platform::Color& color);
    void AddImageInfo(const std::shared_ptr<platform::Sprite>& image, const std::string& name);
    QwestCompleteLineContent* CreateNewLine(platform::RectTransform* sample);

    // The reward's lines as the panel writes them, in its order (no item line).
    static std::vector<std::string> RewardLines(const UniversalReward& reward, bool transformer, int vipLevel, float moneyVip,
                                                float experienceVip);

    bool RewardShown() const { return rewardShow; }
    bool TimeWasFreezed() const { return timeWasFreezed; }

private:
    platform::Routine Hide();
    platform::Routine ExperienceBar(int expReward);
    static platform::Ref<QwestCompletePanel> instance;
    bool timeWasFreezed = false;
    bool rewardShow = false;
    std::string headerMessage;
    UniversalReward reward;
};

// The end of an interface animation: tells its listeners once the banner has played. Our
// banner is a short pop of its own, timed in real seconds so it also plays over a paused game.
class AnimationEvent : public platform::GameBehaviour {
public:
    float Duration = 1.2f;
    std::vector<platform::ButtonCall> OnComplete;
    void OnEnable() override;
    void AnimationComplete();

private:
    platform::Routine Play();
};

}  // namespace Game::GlobalComponent::Qwest
