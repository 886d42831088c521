/*
 * Turns stored levels into stat values. Init copies each row's level from the profile into the
 * shared upgrade table, and GetPlayerStat then reads a row's table value plus its bonus. Stamina
 * is also kept as a running CharacterStat whose maximum and regeneration UpdateStats derives from
 * the table, so levels have to be loaded before it runs. SaveStat writes the profile and repeats
 * Init on the registered instance to bring the two back in step.
 */
#include "player/Stats.h"

#include "platform/core/Serializer.h"

#include <algorithm>

#include "foundation/BaseProfile.h"

namespace Game::Character::Stats {

StatsManager* StatsManager::instance = nullptr;

// GetStat and SaveStat both build their key from these strings, so changing one cuts the stat off
// from levels already stored.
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
    // Reached by a number cast to the enum that matches no enumerator. With no default in the
    // switch, compilers can warn about a stat left out.
    return "none";
}

// The names match StatName entry for entry, so a new stat has to be added in both places.
platform::TypeInfo& DescribeType(platform::TypeTag<StatsList>) {
    return platform::TypeBuilder<StatsList>("Game.Character.Stats.StatsList")
        .Value("none", StatsList::none)
        .Value("Health", StatsList::Health)
        .Value("HealthRegeneration", StatsList::HealthRegeneration)
        .Value("Stamina", StatsList::Stamina)
        .Value("StaminaRegeneration", StatsList::StaminaRegeneration)
        .Value("DrivingMaxSpeed", StatsList::DrivingMaxSpeed)
        .Value("CarAcceleration", StatsList::CarAcceleration)
        .Value("MeleeWeaponDamage", StatsList::MeleeWeaponDamage)
        .Value("MeleeWeaponAttackSpeed", StatsList::MeleeWeaponAttackSpeed)
        .Value("ScatterBullets", StatsList::ScatterBullets)
        .Value("SpecialWeaponDamage", StatsList::SpecialWeaponDamage)
        .Value("SpecialWeaponStaminaCost", StatsList::SpecialWeaponStaminaCost)
        .Value("SuperFlySpeedMult", StatsList::SuperFlySpeedMult)
        .Value("SuperFlySprintStaminaCost", StatsList::SuperFlySprintStaminaCost)
        .Value("ExplosionDamageMult", StatsList::ExplosionDamageMult)
        .Value("ExplosionForceMult", StatsList::ExplosionForceMult)
        .Value("BulletsDefence", StatsList::BulletsDefence)
        .Value("EnergyDefence", StatsList::EnergyDefence)
        .Value("ExplosionsDefence", StatsList::ExplosionsDefence)
        .Value("SpecialStat1", StatsList::SpecialStat1)
        .Value("SpecialStat2", StatsList::SpecialStat2)
        .Value("SpecialStat3", StatsList::SpecialStat3)
        .Info();
}

// SpentPoints and bonusvalue are not described here: Init refills the first from the profile, and
// the second starts at 0.
platform::TypeInfo& DescribeType(platform::TypeTag<StatsMas>) {
    return platform::TypeBuilder<StatsMas>("Game.Character.Stats.StatsMas")
        .Field("name", &StatsMas::name)
        .Field("stat", &StatsMas::stat)
        .Field("values", &StatsMas::values)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<UpgradeList>) {
    return platform::TypeBuilder<UpgradeList>("Game.Character.Stats.UpgradeList").Field("m_Details", &UpgradeList::m_Details).Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<StatsManager>) {
    return platform::TypeBuilder<StatsManager>("Game.Character.Stats.StatsManager")
        .Field("TimeForFullStaminaRegeneration", &StatsManager::TimeForFullStaminaRegeneration)
        .Field("stamina", &StatsManager::stamina)
        .Field("upgradeValues", &StatsManager::upgradeValues)
        .Info();
}

// With the values 100, 110, 120, 130, 140, 150 and a bonus of 5, level 2 gives 125, while level 9
// is clamped to 5 and gives 155. The empty case must return first, since clamp is undefined when
// its upper bound, here -1, lies below the lower one.
float StatsMas::ActualValue() const {
    if (values.empty()) return bonusvalue;
    int i = std::clamp(SpentPoints, 0, static_cast<int>(values.size()) - 1);
    return values[static_cast<size_t>(i)] + bonusvalue;
}

// The first row wins if a stat is listed twice. The pointer goes into the vector, so adding or
// removing rows can invalidate it.
StatsMas* UpgradeList::GetStatMas(StatsList stat) {
    for (auto& row : m_Details)
        if (row.stat == stat) return &row;
    return nullptr;
}

void UpgradeList::ResetBonusValues() {
    for (auto& row : m_Details) row.bonusvalue = 0.0f;
}

// The empty record's statType is 0, which is Health, so a miss can't be told from the type alone.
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
    // Stored before Init, which reads the levels back from the profile. That refresh also sets
    // current stamina to full; without an instance just the profile changes.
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
    // A maximum of 120 with the default time of 60 gives 2 per second, and a larger maximum raises
    // the rate in proportion.
    stamina.RegenPerSecond = s / static_cast<float>(TimeForFullStaminaRegeneration);
}

// A missing table or row reads as 0, the same as a stat whose value is 0.
float StatsManager::GetPlayerStat(StatsList stat) const {
    if (!upgradeValues) return 0.0f;
    const StatsMas* row = upgradeValues->GetStatMas(stat);
    return row ? row->ActualValue() : 0.0f;
}

}  // namespace Game::Character::Stats
