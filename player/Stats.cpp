#include "player/Stats.h"

#include <algorithm>

#include "foundation/BaseProfile.h"

namespace Game::Character::Stats {

StatsManager* StatsManager::instance = nullptr;

const char* StatName(StatsList stat) {
    switch (stat) {
        case StatsList::none: return "none";
        case StatsList::Health: return "Health";
        case StatsList::HealthRegeneration: return "HealthRegeneration";
        case StatsList::Stamina: return "Stamina";
        case StatsList::StaminaRegeneration: return "StaminaRegeneration";
        case StatsList::DrivingMaxSpeed: return "DrivingMaxSpeed";
        case StatsList::CarAcceleration: return "CarAcceleration";
        case StatsList::MeleeWeaponDamage: return "MeleeWeaponDamage";
        case StatsList::MeleeWeaponAttackSpeed: return "MeleeWeaponAttackSpeed";
        case StatsList::ScatterBullets: return "ScatterBullets";
        case StatsList::SpecialWeaponDamage: return "SpecialWeaponDamage";
        case StatsList::SpecialWeaponStaminaCost: return "SpecialWeaponStaminaCost";
        case StatsList::SuperFlySpeedMult: return "SuperFlySpeedMult";
        case StatsList::SuperFlySprintStaminaCost: return "SuperFlySprintStaminaCost";
        case StatsList::ExplosionDamageMult: return "ExplosionDamageMult";
        case StatsList::ExplosionForceMult: return "ExplosionForceMult";
        case StatsList::BulletsDefence: return "BulletsDefence";
        case StatsList::EnergyDefence: return "EnergyDefence";
        case StatsList::ExplosionsDefence: return "ExplosionsDefence";
        case StatsList::SpecialStat1: return "SpecialStat1";
        case StatsList::SpecialStat2: return "SpecialStat2";
        case StatsList::SpecialStat3: return "SpecialStat3";
    }
    return "none";
}

float StatsMas::ActualValue() const {
    if (values.empty()) return bonusvalue;
    int i = std::clamp(SpentPoints, 0, static_cast<int>(values.size()) - 1);
    return values[static_cast<size_t>(i)] + bonusvalue;
}

StatsMas* UpgradeList::GetStatMas(StatsList stat) {
    for (auto& row : m_Details)
        if (row.stat == stat) return &row;
    return nullptr;
}

void UpgradeList::ResetBonusValues() {
    for (auto& row : m_Details) row.bonusvalue = 0.0f;
}

StatIcon StatIconList::GetDefinition(StatsList stat) const {
    for (const auto& icon : m_Details)
        if (icon.statType == stat) return icon;
    return StatIcon{};
}

StatsManager::~StatsManager() {
    if (instance == this) instance = nullptr;
}

int32_t StatsManager::GetStat(StatsList stat) { return BaseProfile::ResolveValue<int>(StatName(stat), 0); }

void StatsManager::SaveStat(StatsList stat, int value) {
    BaseProfile::StoreValue<int>(value, StatName(stat));
    if (instance) instance->Init();
}

void StatsManager::Init() {
    if (!instance) instance = this;
    if (upgradeValues)
        for (auto& row : upgradeValues->Rows()) row.SpentPoints = GetStat(row.stat);
    UpdateStats(true);
}

void StatsManager::UpdateStats(bool resetCurrent) {
    float s = GetPlayerStat(StatsList::Stamina);
    stamina.Setup(resetCurrent ? s : stamina.Current, s);
    stamina.RegenPerSecond = s / static_cast<float>(TimeForFullStaminaRegeneration);
}

float StatsManager::GetPlayerStat(StatsList stat) const {
    if (!upgradeValues) return 0.0f;
    const StatsMas* row = upgradeValues->GetStatMas(stat);
    return row ? row->ActualValue() : 0.0f;
}

}  // namespace Game::Character::Stats
