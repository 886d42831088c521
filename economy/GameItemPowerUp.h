#pragma once
// Timed power-ups. A bought power-up switched on runs for its bought time, counted down in steps of
// 3 s and stored at each step; used up, it switches itself off and its cooldown starts, after which
// the store refills its time. The character changer swaps the player's body for another character
// while it runs and brings the hero's own body back when it stops.
#include <cstdint>
#include <vector>

#include "economy/GameItem.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace Game::Items {

class GameItemPowerUp : public GameItem {
public:
    static constexpr float updateCD = 3.0f;
    static constexpr const char* durationStorePrefix = "duration";
    static constexpr const char* cdStartStorePrefix = "cdStart";

    // Seconds of running time per bought stack, and of cooldown.
    int Duration = 60;
    int64_t Cooldawn = 600;
    // When the cooldown started, as a file time (100 ns ticks since 1601).
    int64_t cdStartTime = 0;
    float remainingUpdateCD = updateCD;
    bool Paused = false;
    int RemainingDuration = 0;
    int RemainingCooldawn = 0;
    bool isActive = false;

    // While time is left; with none, once the cooldown is over.
    bool CanBeEquiped() override;
    // The store's look at a bought power-up: its stored time and cooldown, refilled when it rests.
    void UpdateItem() override;
    // A purchase: the cooldown counts as over and the time is full.
    void OnBuy() override;
    virtual void Activate();
    virtual void Deactivate();
    void ResetDuration();
    void Pause() { Paused = true; }
    void Continue() { Paused = false; }

    // The running clock.
    void FixedUpdate() override;

protected:
    void StoreDuration() const;
    void StoreCooldownStart() const;
};

// Swaps the player's body for `NewPlayerPrefab`'s character while it runs.
class GameItemPlayerChanger : public GameItemPowerUp {
public:
    platform::Ref<platform::GameObject> NewPlayerPrefab;
    // The room the new character needs around the player: across, up and along.
    platform::Vector3 ModelSizeVector{1.0f, 2.0f, 1.0f};

    // Its time (as every power-up's); when not running, room round the living player too.
    bool CanBeEquiped() override;
    void Activate() override;
    void Deactivate() override;
    // The first parameter is the character's template.
    bool SameParametrWithOther(const ItemParameters& parametrs) override;
    // The changer that swaps in `playerTemplate`, among the registry's items; none without one.
    static GameItemPlayerChanger* ForCharacter(const platform::GameObject* playerTemplate);
};

}  // namespace Game::Items
