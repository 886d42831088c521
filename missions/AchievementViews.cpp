/*
 * Builds the achievement lists: GenerateInfo joins an achievement's texts with its profile entry,
 * InitInfo puts the result into a row, and AddRows does both for each achievement found under an
 * object. Progress comes from the profile and not from the component's own achiveParams, which is
 * why a template that never ran can serve as the source. The two lists differ in when they clear
 * their rows.
 */
#include "missions/AchievementViews.h"

#include "foundation/BaseProfile.h"
#include "missions/GameEventManager.h"
#include "platform/core/Exception.h"
#include "platform/scene/Instantiate.h"

namespace Game::GlobalComponent::Qwest {

AchievmentInfo GenerateInfo(const Achievement& achievement) {
    AchievmentInfo info;
    info.id = achievement.achievementName;
    info.description = achievement.achievementDiscription;
    info.icon = achievement.achievementPicture;
    // A MoneyReward of 500 reads "GET 500 CASH", or "GET 500 GOLD" when RewardInGems is set.
    info.rewardText = "GET " + std::to_string(achievement.Rewards.MoneyReward) + (achievement.Rewards.RewardInGems ? " GOLD" : " CASH");
    if (!BaseProfile::HasKey(achievement.achievementName)) return info;
    try {
        const auto stored = BaseProfile::GetValue<Achievement::SaveLoadAchievmentStruct>(achievement.achievementName);
        // Set only after the read has succeeded, so an entry that throws leaves showFullInfo false
        // and the defaults in place.
        info.showFullInfo = true;
        info.isDone = stored.isDone;
        info.currentProgress = stored.achiveCounter;
        info.targetValue = stored.achiveTarget;
    } catch (const platform::Exception&) {
        // Unreadable: shown as never saved.
    }
    return info;
}

void AchievementPanelItem::InitInfo(const AchievmentInfo& info) {
    if (AchievName) AchievName->set_text(info.id);
    if (AchievDescription) AchievDescription->set_text(info.description);
    if (AchievIcon && info.icon) AchievIcon->set_sprite(info.icon);
    auto show = [](auto& ref, bool on) {
        if (ref) ref->gameObject()->SetActive(on);
    };
    // Without a stored state the row ends here, and the status and reward texts keep what the row
    // template holds.
    if (!info.showFullInfo) {
        show(DoneContrainer, false);
        show(NotDoneContainer, false);
        show(StatusSlider, false);
        return;
    }
    // A target of 0, as an achievement without a counter has, hides the bar; it also keeps the
    // slider from getting a maximum of 0.
    show(StatusSlider, info.targetValue != 0);
    if (StatusSlider && info.targetValue != 0) {
        StatusSlider->set_maxValue(static_cast<float>(info.targetValue));
        StatusSlider->set_value(static_cast<float>(info.currentProgress));
        StatusSlider->set_interactable(false);
    }
    if (StatusText) StatusText->set_text(std::to_string(info.currentProgress) + " / " + std::to_string(info.targetValue));
    show(DoneContrainer, info.isDone);
    show(NotDoneContainer, !info.isDone);
    if (RewardText) RewardText->set_text(info.rewardText);
}

namespace {
// Each row is filled before it is switched on, so the template itself may be kept inactive.
void AddRows(platform::RectTransform* holder, AchievementPanelItem* row, platform::GameObject* from) {
    if (!holder || !row || !from) return;
    for (Achievement* a : from->GetComponentsInChildren<Achievement>(true)) {
        auto* made = platform::Instantiate(row, holder, false);
        made->transform()->set_localScale(platform::Vector3::one());
        made->InitInfo(GenerateInfo(*a));
        made->gameObject()->SetActive(true);
    }
}
void Clear(platform::RectTransform* holder) {
    if (!holder) return;
    // Runs from the last child down, so the remaining indices stay valid even if a child leaves
    // the holder at once.
    for (int i = holder->childCount() - 1; i >= 0; --i) platform::Object::Destroy(holder->GetChild(i)->gameObject());
}
}  // namespace

void AchievmentPanel::OnEnable() {
    GameEventManager* hub = GameEventManager::Instance();
    AddRows(achievHolder.get(), AchievPanelItem.get(), hub ? hub->gameObject() : nullptr);
}

// Rows are added on each enable, so without this clearing a reopened panel would list them twice.
void AchievmentPanel::OnDisable() { Clear(achievHolder.get()); }

// Clears before filling, so the old rows stay in the holder while the list is hidden and are
// replaced at the next opening.
void AchievmentsViewController::OnEnable() {
    Clear(achievHolder.get());
    AddRows(achievHolder.get(), AchievPanelItem.get(), GameEventManagerPrefab.get());
}

}  // namespace Game::GlobalComponent::Qwest
