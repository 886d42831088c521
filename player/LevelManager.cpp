/*
 * Turns earned experience into levels and announces each level to listeners. AddExperience stores
 * the points, then repeats LevelUp for as long as the total reaches ExpForNextLevel, carrying the
 * surplus over. LevelUp raises the stored level before it informs the event hub and fires
 * OnLevelUpAction, which OnLevelUpEffectEnabler uses to switch on its effect.
 */
#include "player/LevelManager.h"

#include <string>

#include "economy/AdsManager.h"
#include "foundation/GameManager.h"
#include "missions/GameEventManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"

platform::Ref<LevelManager> LevelManager::instance;

void LevelManager::Awake() {
    instance = this;
    ExpForNextLevel = CalculateExpForLvl(PlayerInfoManager::Level(), ExpForFirstLevel);
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}

// With the default 1000 and 0.1 the thresholds run 1000, 1100, 1210, 1331, then 1464, because
// 1464.1 loses its fraction before the next step builds on it. A lvl of 0 or less returns exp
// unchanged.
int32_t LevelManager::CalculateExpForLvl(int lvl, int exp) const {
    int32_t x = exp;
    for (int i = 0; i < lvl; ++i) {
        float grown = PercenOfExpForNextLevel * static_cast<float>(x);
        float sum = grown + static_cast<float>(x);
        x = static_cast<int32_t>(sum);
    }
    return x;
}

void LevelManager::AddExperience(int exp, bool useVIPmult) {
    PlayerInfoManager* info = PlayerInfoManager::Instance();
    if (!info) return;
    info->ChangeInfoValue(PlayerInfoType::Experience, exp, useVIPmult);
    // A threshold of 0 or less (designer data) would level up forever.
    while (ExpForNextLevel > 0 && PlayerInfoManager::Experience() >= ExpForNextLevel) {
        LevelUp();
        // Taken before the threshold is replaced, since the surplus is measured against the level
        // just passed. With 2300 points at level 0 the loop leaves 1300 against 1100, then 200
        // against 1210, and stops at level 2.
        int leftover = PlayerInfoManager::Experience() - ExpForNextLevel;
        ExpForNextLevel = CalculateExpForLvl(PlayerInfoManager::Level(), ExpForFirstLevel);
        PlayerInfoManager::set_Experience(0);
        // The multiplier stays off here because these points already went through it when they
        // were first added.
        info->ChangeInfoValue(PlayerInfoType::Experience, leftover, false);
    }
}

void LevelManager::LevelUp() {
    PlayerInfoManager::set_UpgradePoints(PlayerInfoManager::UpgradePoints() + 1);
    PlayerInfoManager::set_Level(PlayerInfoManager::Level() + 1);
    int level = PlayerInfoManager::Level();
    if (auto* hub = Game::GlobalComponent::Qwest::GameEventManager::Instance()) hub->Event.GetLevelEvent(level);
    OnLevelUpAction.Invoke();
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("new lvl: " + std::to_string(level));
}

void OnLevelUpEffectEnabler::Awake() {
    if (Effect) Effect->SetActive(false);
    // Kept so that OnDestroy unsubscribes from the very manager this object subscribed to. If no
    // LevelManager is awake yet, nothing is subscribed.
    subscribed = LevelManager::Instance();
    if (subscribed) subscribed->OnLevelUpAction.Add(platform::Delegate<void()>::Bind(this, &OnLevelUpEffectEnabler::OnLevelUp));
}

void OnLevelUpEffectEnabler::OnDestroy() {
    if (subscribed) subscribed->OnLevelUpAction.Remove(platform::Delegate<void()>::Bind(this, &OnLevelUpEffectEnabler::OnLevelUp));
}

void OnLevelUpEffectEnabler::OnLevelUp() {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (pim && pim->inVehicle) return;
    if (Effect) Effect->SetActive(true);
}
