/*
 * Pays out the two instant combo rewards, experience for the last kill and a lift to health, each
 * as a share that grows with the combo count up to a cap. Both act once, when the effect starts,
 * and store nothing, so there is nothing to undo at the stop.
 */
#include "weapons/ComboEffects.h"

#include <algorithm>

#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "player/CharacterStatDisplay.h"
#include "player/HitEntity.h"
#include "player/LevelManager.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"

using platform::Debug;

void ExperienceBurstCombo::StartEffect(ComboManager::ComboInfo& comboInfo) {
    HitEntity* victim = comboInfo.LastVictim.get();
    if (!victim) return;
    // With the default 0.05 per kill and cap of 1.0, a combo of 4 pays 20% of the victim's kill
    // experience; the cast to int drops the fraction.
    const float m = std::min(MaxAdditionalExpMult, PerKillExpMult * static_cast<float>(comboInfo.ComboMultiplier));
    const int experience = static_cast<int>(m * victim->ExperienceForAKill);
    if (LevelManager* levels = LevelManager::Instance()) levels->AddExperience(experience, false);
    if (DebugLog && Game::Managers::GameManager::ShowDebugs)
        Debug::Log("Combo experience bonus: " + std::to_string(experience));
}

void HPRegenCombo::StartEffect(ComboManager::ComboInfo& comboInfo) {
    ::Player* player = PlayerInteractionsManager::Player();
    if (!player) return;
    const float m = std::min(MaxAdditionalHPRegen, PerKillHPRegen * static_cast<float>(comboInfo.ComboMultiplier));
    const float amount = m * player->Health.Max;
    // Raised directly: a combo may lift health above its maximum.
    player->Health.Current += amount;
    if (auto* display = player->Health.StatDisplay.get()) display->SetCurrent(player->Health.Current);
    if (DebugLog) Debug::Log("Combo health bonus: " + std::to_string(amount));
}
