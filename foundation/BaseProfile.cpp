/*
 * Holds the untyped half of the save layer: key access, array counts, the resets and a few named
 * settings. The two partial resets share ClearProgress, which deletes keys group by group, and
 * then save explicitly; ClearProfile wipes the whole store instead.
 */
#include "foundation/BaseProfile.h"

#include <limits>

#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "economy/WeaponNameList.h"
#include "missions/QwestProfileList.h"
#include "missions/TrainingManager.h"
#include "npc/FactionsManager.h"
#include "player/PlayerInfoManager.h"
#include "player/Stats.h"

namespace {

// Deletes the whole key of every member name: an array stored under such a name keeps its
// elements.
template <class E>
void ClearEnumNames() {
    for (const platform::EnumMember& m : platform::TypeOf<E>().EnumMembers()) BaseProfile::ClearValue(m.name);
}

}  // namespace

int BaseProfile::ArrayCount(const std::string& name, bool* damaged) {
    const int count = ResolveValue<int>(name + "Length", 0);
    const size_t held = platform::SettingsStore::KeyCount();
    // An array's elements each occupy a key, so a store of 40 keys cannot hold 41 of them.
    // Excluding the largest int keeps count + 1 in StoreLastElementOfArray from overflowing.
    if (count >= 0 && static_cast<size_t>(count) <= held && count < std::numeric_limits<int>::max()) return count;
    if (damaged) *damaged = true;
    // Each element found is a distinct key, so this stops within the store's size.
    int found = 0;
    while (found < std::numeric_limits<int>::max() - 1 && HasKey(name + std::to_string(found))) ++found;
    platform::Debug::LogError("BaseProfile: array " + std::string(KeyPrefix) + name + " has a damaged count of " +
                              std::to_string(count) + " (the store holds " + std::to_string(held) +
                              " values); using the " + std::to_string(found) + " elements found");
    return found;
}

bool BaseProfile::HasKey(const std::string& name) { return platform::SettingsStore::HasKey(KeyPrefix + name); }

void BaseProfile::ClearValue(const std::string& name) { platform::SettingsStore::DeleteKey(KeyPrefix + name); }

void BaseProfile::ClearProgress() {
    using Game::Character::Stats::StatsList;
    // Walks the numeric range with both ends included, so a stat placed after SpecialStat3 would
    // survive a reset.
    for (int s = static_cast<int>(StatsList::none); s <= static_cast<int>(StatsList::SpecialStat3); ++s)
        ClearValue(Game::Character::Stats::StatName(static_cast<StatsList>(s)));
    ClearEnumNames<Game::Shop::WeaponNameList>();
    ClearEnumNames<QwestProfileList>();
    ClearValue("SkipTraining");
    TrainingManager::ClearCompletedTrainingsInfo();
    Game::Shop::ShopManager::ClearBI(false);
    Game::Shop::PlayerStoreProfile::ClearLoadout();
    Game::Factions::FactionsManager::ClearPlayerRelations();
}

void BaseProfile::ClearBaseProfileWithoutSystemSettings() {
    ClearProgress();
    PlayerInfoManager::ClearPlayerInfo();
    // Deletions alone are not flushed by the steps above.
    platform::SettingsStore::Save();
}

void BaseProfile::ClearBaseDataAtlastLevel() {
    ClearProgress();
    platform::SettingsStore::Save();
}

void BaseProfile::ClearProfile() {
    platform::SettingsStore::DeleteAll();
    platform::SettingsStore::Save();
}

// Reading can also write: a missing volume is stored as 1.0 by ResolveValue and then returned. The
// music volume and SkipTraining getters do the same with their own defaults.
float BaseProfile::SoundVolume() { return static_cast<float>(ResolveValue<double>("SoundVolume", 1.0)); }

void BaseProfile::SetSoundVolume(float value) { StoreValue<double>(value, "SoundVolume"); }

float BaseProfile::MusicVolume() { return ResolveValue<float>("MusicVolume", 1.0f); }

void BaseProfile::SetMusicVolume(float value) { StoreValue<float>(value, "MusicVolume"); }

bool BaseProfile::SkipTraining() { return ResolveValue<bool>("SkipTraining", false); }

void BaseProfile::SetSkipTraining(bool value) { StoreValue<bool>(value, "SkipTraining"); }
