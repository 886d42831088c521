#pragma once
// The player's upgradeable stats: a level 0..5 per stat bought with upgrade points, mapped to a
// value by the designer's table, plus the bonuses of equipped items.
#include <memory>
#include <string>
#include <vector>

#include "foundation/BaseListScriptable.h"
#include "platform/core/TypeInfo.h"
#include "player/CharacterStat.h"
#include "platform/ui/Sprite.h"

namespace Game::Character::Stats {

enum class StatsList : int32_t {
    none = -1,
    Health = 0,
    HealthRegeneration = 1,
    Stamina = 2,
    StaminaRegeneration = 3,
    DrivingMaxSpeed = 4,
    CarAcceleration = 5,
    MeleeWeaponDamage = 6,
    MeleeWeaponAttackSpeed = 7,
    ScatterBullets = 8,
    SpecialWeaponDamage = 9,
    SpecialWeaponStaminaCost = 10,
    SuperFlySpeedMult = 11,
    SuperFlySprintStaminaCost = 12,
    ExplosionDamageMult = 13,
    ExplosionForceMult = 14,
    BulletsDefence = 15,
    EnergyDefence = 16,
    ExplosionsDefence = 17,
    SpecialStat1 = 18,
    SpecialStat2 = 19,
    SpecialStat3 = 20,
};

// The enumerator's name: the stat level's profile key.
const char* StatName(StatsList stat);
platform::TypeInfo& DescribeType(platform::TypeTag<StatsList>);

enum class PanelsList : int32_t { none = -1, MeleeWeapon = 0, RangeWeapon = 1, Fly = 2, Personage = 3, Car = 4, Defence = 5, Special = 6 };
platform::TypeInfo& DescribeType(platform::TypeTag<PanelsList>);

// One row of the upgrade table.
class StatsMas {
public:
    std::string name;
    StatsList stat = StatsList::none;
    std::vector<float> values = std::vector<float>(6, 0.0f);
    int32_t SpentPoints = 0;
    float bonusvalue = 0.0f;

    // A level outside the table reads as its nearest end, so a stored level never reads past it.
    float ActualValue() const;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<StatsMas>);
};

class UpgradeList : public BaseListScriptable<StatsMas> {
public:
    StatsMas* GetStatMas(StatsList stat);
    void ResetBonusValues();
    std::vector<StatsMas>& Rows() { return m_Details; }
    friend platform::TypeInfo& DescribeType(platform::TypeTag<UpgradeList>);
};

class StatIcon {
public:
    std::shared_ptr<platform::Sprite> icon;
    StatsList statType = static_cast<StatsList>(0);
    std::string statShowName;
    const std::shared_ptr<platform::Sprite>& Icon() const { return icon; }
    StatsList StatType() const { return statType; }
    const std::string& ShowedName() const { return statShowName; }
};

class StatIconList : public BaseListScriptable<StatIcon> {
public:
    // The first entry of the stat, or an empty record.
    StatIcon GetDefinition(StatsList stat) const;
    std::vector<StatIcon>& Items() { return m_Details; }
};

class StatAttribute {
public:
    StatAttribute() = default;
    StatAttribute(StatsList type, float v) : statType(type), value(v) {}
    StatsList statType = StatsList::none;
    float value = 0.0f;
    StatsList StatType() const { return statType; }
    float GetStatValue() const { return value; }
};

class StatsManager {
public:
    // The first stats object initialised; it stays for the run.
    static StatsManager* Instance() { return instance; }
    static void ResetInstance() { instance = nullptr; }

    int32_t TimeForFullStaminaRegeneration = 60;
    CharacterStat stamina;
    // Shared by every player; the designer's asset.
    std::shared_ptr<UpgradeList> upgradeValues;

    ~StatsManager();

    static int32_t GetStat(StatsList stat);
    static void SaveStat(StatsList stat, int value);
    void Init();
    void UpdateStats(bool resetCurrent);
    float GetPlayerStat(StatsList stat) const;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<StatsManager>);

private:
    static StatsManager* instance;
};

}  // namespace Game::Character::Stats
