#pragma once
// The combo effect kinds: two instant rewards (experience, health) and five timed buffs that show
// their visual and count their stacks while they run.
#include "weapons/ComboManager.h"

class ExperienceBurstCombo : public ComboManager::BaseComboEffect {
public:
    float PerKillExpMult = 0.05f;
    float MaxAdditionalExpMult = 1.0f;
    using BaseComboEffect::StartEffect;
    void StartEffect(ComboManager::ComboInfo& comboInfo) override;
    void StopEffect(ComboManager::ComboInfo&) override {}
};

class HPRegenCombo : public ComboManager::BaseComboEffect {
public:
    float PerKillHPRegen = 0.05f;
    float MaxAdditionalHPRegen = 0.5f;
    using BaseComboEffect::StartEffect;
    void StartEffect(ComboManager::ComboInfo& comboInfo) override;
    void StopEffect(ComboManager::ComboInfo&) override {}
};

class DamageBurstCombo : public ComboManager::BaseComboEffect {};
class DefenceBurstCombo : public ComboManager::BaseComboEffect {};
class EnrageCombo : public ComboManager::BaseComboEffect {};
class ImuneToFallCombo : public ComboManager::BaseComboEffect {};
class SpeedBurstCombo : public ComboManager::BaseComboEffect {};
