#pragma once
// The player's spare ammunition: one shared reserve per ammunition type, kept as the shop's
// bought count of the ammunition item so buying and spending move the same number.
#include <optional>
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/AmmoTypes.h"

namespace Game::Items {
class GameItemAmmo;
}

class JointAmmoContainer : public platform::GameBehaviour {
public:
    platform::Ref<Game::Items::GameItemAmmo> GameItemAmmo;

    int AmmoCount() { return GetAmmoCount(); }
    void set_AmmoCount(int value) { ammoCount = value; }
    virtual int GetAmmoCount() { return ammoCount; }

    // Stores the reserve as the item's bought count.
    void SaveAmmo();
    // Reads the stored count back. Changes made here since the last save or load are kept on top
    // of it, so a reload never drops ammunition gained (or refunds ammunition spent) in play.
    void UpdateAmmo();

    AmmoTypes Type() const;
    // The count as last saved or loaded; none before the first.
    std::optional<int> SyncedCount() const { return syncedCount; }

protected:
    int ammoCount = 0;

private:
    std::optional<int> syncedCount;
};

class Player;
namespace Game::Character::Stats {
class CharacterStat;
}

// A reserve fed by stamina: for the player its count is the current stamina.
class EnergyAmmoContainer : public JointAmmoContainer {
public:
    bool IsPlayer = false;

    // The stamina stat read (the player's, taken at creation); null without a player.
    Game::Character::Stats::CharacterStat* stamina() const;
    int GetAmmoCount() override;
    void Awake() override;

private:
    mutable platform::Ref<::Player> staminaOwner;
};

class AmmoManager : public platform::GameBehaviour {
public:
    // The manager found in the scene on first use.
    static AmmoManager* Instance();

    std::vector<platform::Ref<JointAmmoContainer>> ammoContainers;

    JointAmmoContainer* GetContainer(AmmoTypes type);
    void CreateContainer(Game::Items::GameItemAmmo* item);
    void AddAmmo(AmmoTypes type);
    void UpdateAmmo(AmmoTypes type);
    void AddContainer(Game::Items::GameItemAmmo* item);
    // Stores every reserve; the game does it when it pauses or quits.
    void SaveAll();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void InitOnce();
    JointAmmoContainer* First(AmmoTypes type);

    bool inited = false;
    static platform::Ref<AmmoManager> instance;
};
