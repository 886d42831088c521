/*
 * Stores a finished mission's header and reward while the accomplish banner is up, then lays out
 * the reward lines, pauses the game, and undoes both when hidden. ShowCompletedQwestInfo must come
 * before ShowMissionCompleteNow, which reads the stored values and not arguments. AnimationEvent
 * supplies the delay between the two: it plays its pop, waits for any dialog to close and then
 * messages its listeners. Two flags are shared: rewardShow says the reward is up, and
 * timeWasFreezed says the current pause was made by this panel, so that only that pause is lifted.
 */
#include "missions/QwestCompletePanel.h"

#include "economy/GameItem.h"
#include "economy/ItemsManager.h"
#include "foundation/GameplayUtils.h"
#include "foundation/PoolManager.h"
#include "missions/DialogManager.h"
#include "frontend/BackButton.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "npc/Faction.h"
#include "player/LevelManager.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"

namespace Game::GlobalComponent::Qwest {

platform::Ref<QwestCompletePanel> QwestCompletePanel::instance;

// Copies the base and the public fields only. The stored header and reward and both flags start
// fresh, so a copy made while the panel is up does not believe it owns the pause.
QwestCompletePanel::QwestCompletePanel(const QwestCompletePanel& other)
    : platform::GameBehaviour(other), DeactivateDelay(other.DeactivateDelay), CanvasGroup(other.CanvasGroup),
      MissionCompletePanel(other.MissionCompletePanel), MissionAccomplishPanel(other.MissionAccomplishPanel),
      ContentContainer(other.ContentContainer), LineWithTextSample(other.LineWithTextSample), LineWithImageSample(other.LineWithImageSample),
      HeaderText(other.HeaderText), MaxExpForLvl(other.MaxExpForLvl), CurrentExp(other.CurrentExp), CurrentLvl(other.CurrentLvl),
      expSlider(other.expSlider) {}

QwestCompletePanel* QwestCompletePanel::Instance() {
    if (!instance) throw platform::Exception("Qwest Complete Panel Not Find");
    return instance.get();
}

// The latest panel to wake is the registered one, replacing an earlier one without a check.
void QwestCompletePanel::Awake() { instance = this; }

void QwestCompletePanel::OnDestroy() {
    // Clears only its own registration: if another panel woke before this one was destroyed, that
    // newer one stays registered.
    if (instance.get() == this) instance = nullptr;
    // A scene that ends with the panel up must not stay paused.
    if (timeWasFreezed) GameplayUtils::ResumeGame();
    timeWasFreezed = false;
}

namespace {
// Used for the log only, so amounts are raw, without the VIP bonus, and relations appear as a
// count: 50 in gems reads "money 50 gems".
std::string RewardText(const UniversalReward& r) {
    return "money " + std::to_string(r.MoneyReward) + (r.RewardInGems ? " gems" : "") + ", experience " + std::to_string(r.ExperienceReward) +
           ", item " + std::to_string(r.ItemRewardID) + ", relations " + std::to_string(r.RelationRewards.size());
}

const char* FactionName(Faction f) {
    switch (f) {
        case Faction::NoneFaction: return "NoneFaction";
        case Faction::Player: return "Player";
        case Faction::Civilian: return "Civilian";
        case Faction::Gang: return "Gang";
        case Faction::Police: return "Police";
        case Faction::Military: return "Military";
        case Faction::Rednecks: return "Rednecks";
        case Faction::Mafia: return "Mafia";
        case Faction::Yakuza: return "Yakuza";
        case Faction::Transformer: return "Transformer";
        case Faction::BossMafia: return "BossMafia";
    }
    // A value outside the list gives an empty name; its line on the panel would then read "+
    // respect".
    return "";
}

// A missing manager or player counts as not transformed, so the reward lines take the ordinary
// money form.
bool PlayerIsTransformer() {
    PlayerManager* pm = PlayerManager::Instance();
    const ::Player* player = pm ? pm->Player.get() : nullptr;
    return player && player->IsTransformer;
}
}  // namespace

void QwestCompletePanel::ShowCompletedQwestInfo(const std::string& header, const UniversalReward& rewardToShow) {
    if (MissionAccomplishPanel) MissionAccomplishPanel->gameObject()->SetActive(true);
    platform::Debug::Log(header + " | " + RewardText(rewardToShow) + " | Passing Values");
    // Only one reward can wait at a time: a second call before the reward is shown overwrites the
    // first.
    headerMessage = header;
    reward = rewardToShow;
    platform::Debug::Log(headerMessage + " | " + RewardText(reward) + " | Passed Values Succesfully");
}

// Builds the texts without touching the scene, and an amount of zero or less gives no line. A
// transformed player sees money as experience, and only with a VIP level: with 100 money and level
// 0 there is no money line at all, while with level 1 and some experience there are two separate
// EXP lines.
std::vector<std::string> QwestCompletePanel::RewardLines(const UniversalReward& r, bool transformer, int vipLevel, float moneyVip,
                                                         float experienceVip) {
    std::vector<std::string> lines;
    if (r.MoneyReward > 0) {
        const std::string n = UniversalReward::WithVipBonus(r.MoneyReward, moneyVip, vipLevel);
        if (!transformer) {
            // Gems show the plain amount; the VIP bonus goes into the $ text only.
            lines.push_back(r.RewardInGems ? "+" + std::to_string(r.MoneyReward) + " gems!" : "+" + n + " $!");
        } else if (vipLevel > 0) {
            lines.push_back("+" + n + " EXP!");
        }
    }
    if (r.ExperienceReward > 0) lines.push_back("+" + UniversalReward::WithVipBonus(r.ExperienceReward, experienceVip, vipLevel) + " EXP!");
    return lines;
}

void QwestCompletePanel::ShowMissionCompleteNow() {
    if (MissionAccomplishPanel) MissionAccomplishPanel->gameObject()->SetActive(false);
    platform::Debug::Log(headerMessage + " | " + RewardText(reward) + " | Testing Values");
    // With nothing to show it leaves before the back buttons and the pause are touched, so no
    // HideQwestInfo is needed afterwards.
    if (!reward.IsHaveReward()) return;
    if (MissionCompletePanel) MissionCompletePanel->gameObject()->SetActive(true);
    // Hide switches the back buttons on again.
    BackButton::BackButtonsActive = false;
    if (HeaderText) HeaderText->set_text(headerMessage);
    if (platform::RectTransform* content = ContentContainer.get()) {
        // The count is taken once and child 0 is handled on each pass, because removing a line
        // moves the others down. Walking indices 0, 1, 2 over three lines would miss the second.
        // The fixed count also ends the loop should a line stay in the container.
        const int count = content->childCount();
        PoolManager* pool = PoolManager::Instance();
        for (int i = 0; i < count && content->childCount() > 0; ++i) {
            platform::GameObject* line = content->GetChild(0)->gameObject();
            // A line the pool does not know (a left-over of the layout) goes all the same.
            if (!pool->ReturnToPool(line)) {
                // Detached first so that childCount drops at once; this loop and the row positions
                // in CreateNewLine rely on that count.
                line->transform()->SetParent(nullptr, false);
                platform::Object::Destroy(line);
            }
        }
    }
    PlayerInfoManager* info = PlayerInfoManager::Instance();
    const int vip = PlayerInfoManager::VipLevel();
    const float moneyVip = info ? info->GetVipMult(PlayerInfoType::Money) : 0.0f;
    const float expVip = info ? info->GetVipMult(PlayerInfoType::Experience) : 0.0f;
    const platform::Color white = platform::Color::white();
    // Money and experience, then the item, then the standings: the reward's own order.
    for (const std::string& line : RewardLines(reward, PlayerIsTransformer(), vip, moneyVip, expVip)) AddTextInfo(line, white);
    Game::Items::ItemsManager* items = Game::Items::ItemsManager::Instance();
    if (Game::Items::GameItem* item = items ? items->GetItem(reward.ItemRewardID) : nullptr)
        AddImageInfo(nullptr, item->ShopVariables.Name);  // the catalogue carries no shop icons yet
    // Only the sign of the change is shown, not its size: 2.5 for Police gives "+Police respect",
    // and 0 gives no line.
    for (const FactionRelationReward& r : reward.RelationRewards) {
        if (r.ChangeRelationValue > 0.0f) AddTextInfo("+" + std::string(FactionName(r.Faction)) + " respect", white);
        else if (r.ChangeRelationValue < 0.0f) AddTextInfo("-" + std::string(FactionName(r.Faction)) + " respect", white);
    }
    // A pause that is already there belongs to someone else. timeWasFreezed then stays false, and
    // Hide will leave that pause alone.
    if (!GameplayUtils::OnPause()) {
        GameplayUtils::PauseGame();
        timeWasFreezed = true;
    }
    rewardShow = true;
}

// Matters when the game was already paused at opening: once that pause ends, the panel takes one
// of its own. It does nothing while timeWasFreezed is set.
void QwestCompletePanel::Update() {
    // Something resumed the game under the panel: it pauses again, and resumes it when hidden.
    if (rewardShow && !timeWasFreezed && !GameplayUtils::OnPause()) {
        GameplayUtils::PauseGame();
        timeWasFreezed = true;
    }
}

void QwestCompletePanel::HideQwestInfo() { StartRoutine(Hide()); }

// Waits for the end of the frame only when the group's alpha is above 0.1; everything after that
// wait runs in one go.
platform::Routine QwestCompletePanel::Hide() {
    if (platform::CanvasGroup* group = CanvasGroup.get(); group && group->alpha() > 0.1f) {
        platform::Debug::Log("Checking1");
        co_await platform::WaitForEndOfFrame();
        platform::Debug::Log(timeWasFreezed ? "True" : "False");
        // The group is fetched again because it may have been destroyed during the wait.
        if (platform::CanvasGroup* g = CanvasGroup.get()) g->set_alpha(0.1f);
    }
    if (timeWasFreezed) {
        platform::Debug::Log("Checking2");
        GameplayUtils::ResumeGame();
        // Cleared together with the resume, so a second Hide or OnDestroy does not resume a pause
        // that someone else made later.
        timeWasFreezed = false;
    }
    platform::Debug::Log("Checking3");
    // Full alpha is restored before the panel is switched off, so the next opening does not start
    // dimmed.
    if (platform::CanvasGroup* g = CanvasGroup.get()) g->set_alpha(1.0f);
    BackButton::BackButtonsActive = true;
    if (MissionCompletePanel) MissionCompletePanel->gameObject()->SetActive(false);
    // No wait may come between the resume above and this line: Update would find rewardShow set
    // with timeWasFreezed false and pause the game again.
    rewardShow = false;
}

void QwestCompletePanel::CompletePanelAnimation(int expReward) { StartRoutine(ExperienceBar(expReward)); }

platform::Routine QwestCompletePanel::ExperienceBar(int expReward) {
    platform::Slider* slider = expSlider.get();
    if (!slider) co_return;
    LevelManager* levels = LevelManager::Instance();
    const int level = PlayerInfoManager::Level();
    // Without a level manager the maximum falls back to 1.
    slider->set_maxValue(levels ? static_cast<float>(levels->CalculateExpForLvl(level, levels->ExpForFirstLevel)) : 1.0f);
    slider->set_value(static_cast<float>(PlayerInfoManager::Experience()));
    if (CurrentLvl) CurrentLvl->set_text(std::to_string(level));
    if (CurrentExp) CurrentExp->set_text(std::to_string(static_cast<int>(slider->value())));
    if (MaxExpForLvl) MaxExpForLvl->set_text(std::to_string(static_cast<int>(slider->maxValue())));
    // Raised 5 a frame (real time, so also while paused) up to the reward, not the old value plus it.
    while (expSlider && expSlider->value() < static_cast<float>(expReward) && expSlider->value() < expSlider->maxValue()) {
        // From 20, with a reward of 33 and a maximum of 100, the bar goes 25, 30, 35 and stops;
        // starting at 50 it would not move. The three texts are written once above and do not
        // follow it.
        expSlider->set_value(expSlider->value() + 5.0f);
        co_await platform::WaitForSecondsRealtime{0.0001f};
    }
}

QwestCompleteLineContent* QwestCompletePanel::CreateNewLine(platform::RectTransform* sample) {
    if (!sample || !ContentContainer) return nullptr;
    platform::GameObject* line = PoolManager::Instance()->GetFromPool(sample->gameObject());
    if (!line) return nullptr;
    line->transform()->SetParent(ContentContainer.get(), false);
    // A pooled line may come back with another scale, and parenting with false keeps its local
    // values.
    line->transform()->set_localScale(platform::Vector3(1.0f, 1.0f, 1.0f));
    // A column from the container's top, one line under the other.
    if (auto* rt = dynamic_cast<platform::RectTransform*>(line->transform())) {
        const float height = sample->sizeDelta().y;
        rt->set_anchorMin(platform::Vector2(0.5f, 1.0f));
        rt->set_anchorMax(platform::Vector2(0.5f, 1.0f));
        rt->set_pivot(platform::Vector2(0.5f, 1.0f));
        // The line is already a child here, so childCount - 1 is its own row. With a sample height
        // of 40 the rows sit at 0, -48 and -96.
        rt->set_anchoredPosition(platform::Vector2(0.0f, -(height + 8.0f) * static_cast<float>(ContentContainer->childCount() - 1)));
    }
    // Null when the template has no content component, although the line is then already in the
    // container.
    return line->GetComponent<QwestCompleteLineContent>();
}

void QwestCompletePanel::AddTextInfo(const std::string& text, const platform::Color&) {
    if (QwestCompleteLineContent* line = CreateNewLine(LineWithTextSample.get()))
        if (line->TextSample) line->TextSample->set_text(text);
}

void QwestCompletePanel::AddImageInfo(const std::shared_ptr<platform::Sprite>& image, const std::string& name) {
    if (QwestCompleteLineContent* line = CreateNewLine(LineWithImageSample.get())) {
        // Set even when the image is null, so a line reused from the pool does not keep an earlier
        // picture.
        if (line->ImageSample) line->ImageSample->set_sprite(image);
        if (line->TextSample) line->TextSample->set_text(name);
    }
}

// ---- The banner's end ----

void AnimationEvent::OnEnable() { StartRoutine(Play()); }

platform::Routine AnimationEvent::Play() {
    // A pop: the banner grows in, holds, and tells its listeners.
    const float start = platform::Time::unscaledTime();
    for (;;) {
        const float t = platform::Time::unscaledTime() - start;
        // The growth takes a quarter of a second: at 0.125 s k is 0.5 and the scale 0.8. A
        // Duration below 0.25 ends the pop before full size.
        const float k = std::min(t / 0.25f, 1.0f);
        transform()->set_localScale(platform::Vector3(1.0f, 1.0f, 1.0f) * (0.6f + 0.4f * k));
        if (t >= Duration) break;
        co_await nullptr;
    }
    // The words come first: the reward waits for the dialog on screen.
    for (;;) {
        // Looked up anew each frame, since the manager may go away during the wait; none counts as
        // no dialog.
        Game::DialogSystem::DialogManager* dialogs = Game::DialogSystem::DialogManager::InstanceOrNull();
        if (!dialogs || !dialogs->IsShowing()) break;
        co_await nullptr;
    }
    AnimationComplete();
}

void AnimationEvent::AnimationComplete() {
    // Listeners are messaged in list order, and a target that no longer exists is skipped.
    for (const platform::ButtonCall& call : OnComplete)
        if (platform::GameObject* target = call.target.get()) target->SendMessage(call.operation);
}

}  // namespace Game::GlobalComponent::Qwest
