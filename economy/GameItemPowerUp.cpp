/*
 * Runs the life of a timed power-up: a purchase or store refresh fills its time, activation enters
 * it in the shared StuffManager::ActivePowerUps list, the physics step counts it down, and
 * deactivation removes it and starts the cooldown. Remaining time and cooldown start are kept in
 * the profile under a prefix plus the item ID, so an item whose ID changes loses them. The
 * character changer builds on the same calls and adds the body swap.
 */
#include "economy/GameItemPowerUp.h"

#include <algorithm>
#include <string>

#include "economy/ItemsManager.h"
#include "economy/ShopManager.h"
#include "economy/StuffManager.h"
#include "foundation/BaseProfile.h"
#include "foundation/TimeManager.h"
#include "platform/core/DateTime.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace Game::Items {

namespace {
int64_t Now() { return platform::DateTime::UtcNow().ToFileTimeUtc(); }
}  // namespace

void GameItemPowerUp::StoreDuration() const { BaseProfile::StoreValue(RemainingDuration, durationStorePrefix + std::to_string(ID)); }

void GameItemPowerUp::StoreCooldownStart() const { BaseProfile::StoreValue(cdStartTime, cdStartStorePrefix + std::to_string(ID)); }

bool GameItemPowerUp::CanBeEquiped() {
    if (RemainingDuration > 0) return true;
    return !TimeManager::OnCoolDown(cdStartTime, Cooldawn);
}

void GameItemPowerUp::UpdateItem() {
    if (!Game::Shop::ShopManager::BoughtAlredy(this)) return;
    cdStartTime = BaseProfile::ResolveValueWitoutDefault<int64_t>(cdStartStorePrefix + std::to_string(ID));
    RemainingDuration = BaseProfile::ResolveValueWitoutDefault<int>(durationStorePrefix + std::to_string(ID));
    RemainingCooldawn = TimeManager::RemainingCooldawn(cdStartTime, Cooldawn);
    // Needs the start time loaded above. A running item is left alone, since a refill at each
    // refresh could keep it from ever running out.
    if (!isActive && !TimeManager::OnCoolDown(cdStartTime, Cooldawn)) ResetDuration();
}

void GameItemPowerUp::OnBuy() {
    // Backdates the start by one full cooldown, so none is left to wait for: with 600 s, the start
    // lies 6,000,000,000 ticks before now.
    cdStartTime = Now() - Cooldawn * platform::DateTime::TicksPerSecond;
    ResetDuration();
    StoreCooldownStart();
}

void GameItemPowerUp::Activate() {
    if (isActive) return;
    isActive = true;
    StuffManager::ActivePowerUps.emplace_back(this);
}

void GameItemPowerUp::Deactivate() {
    // A repeated call must not move the cooldown start. Stopping early starts the cooldown too but
    // keeps the time left, and with that the base CanBeEquiped still says yes.
    if (!isActive) return;
    cdStartTime = Now();
    StoreCooldownStart();
    StoreDuration();
    isActive = false;
    auto& running = StuffManager::ActivePowerUps;
    running.erase(std::remove_if(running.begin(), running.end(), [this](const auto& p) { return p.get() == this; }), running.end());
}

void GameItemPowerUp::ResetDuration() {
    RemainingDuration = Duration * Game::Shop::ShopManager::GetBIValue(ID, ShopVariables.gemPrice);
    StoreDuration();
}

// The time goes in steps of 3 s, stored at each; physics steps stop at time scale 0, so a paused
// game stops the clock too.
void GameItemPowerUp::FixedUpdate() {
    if (!isActive || Paused) return;
    remainingUpdateCD -= platform::Time::deltaTime();
    if (remainingUpdateCD <= 0.0f) {
        remainingUpdateCD = updateCD;
        // Time goes in whole steps: 10 s counts 7, 4, 1, -2 and so ends after about 12 s.
        RemainingDuration -= static_cast<int>(updateCD);
        StoreDuration();
    }
    // Tested at every physics step of a running item, so one switched on with no time stops at the
    // next. The call is virtual, which lets a changer restore the hero as well.
    if (RemainingDuration <= 0) Deactivate();
}

// ---- The character changer ----

bool GameItemPlayerChanger::CanBeEquiped() {
    if (RemainingDuration <= 0 && TimeManager::OnCoolDown(cdStartTime, Cooldawn)) return false;
    if (isActive) return true;
    PlayerManager* players = PlayerManager::Instance();
    ::Player* player = players ? players->Player.get() : nullptr;
    if (!player || player->Dead) return false;
    const auto* motor = players->DefaulAnimationController.get();
    const int mask = motor ? motor->ObstaclesLayerMask : platform::Physics::DefaultRaycastLayers;
    const platform::Transform* t = player->transform();
    const platform::Vector3 o = t->position() + platform::Vector3::up() * 0.05f;
    const platform::Vector3 r = t->right(), u = t->up(), f = t->forward();
    // A hit on any of the three rays refuses the swap. For an upright player and a height of 2,
    // the upward ray ends 2.05 above the position.
    return !platform::Physics::Raycast(o - r, r, ModelSizeVector.x, mask) && !platform::Physics::Raycast(o, u, ModelSizeVector.y, mask) &&
           !platform::Physics::Raycast(o - f, f, ModelSizeVector.z, mask);
}

void GameItemPlayerChanger::Activate() {
    GameItemPowerUp::Activate();
    // One other character at a time: the ones running stop first (and bring the hero back).
    std::vector<GameItemPlayerChanger*> others;
    // Collected first because Deactivate erases from this same list, which would invalidate the
    // loop's iterators.
    for (const auto& p : StuffManager::ActivePowerUps)
        if (auto* changer = dynamic_cast<GameItemPlayerChanger*>(p.get()); changer && changer != this) others.push_back(changer);
    for (GameItemPlayerChanger* changer : others) changer->Deactivate();
    // Has to come last: each changer stopped above calls ResetPlayer, which would undo a swap made
    // earlier.
    if (PlayerManager* players = PlayerManager::Instance()) players->SwitchPlayer(NewPlayerPrefab.get());
}

void GameItemPlayerChanger::Deactivate() {
    GameItemPowerUp::Deactivate();
    if (PlayerManager* players = PlayerManager::Instance()) players->ResetPlayer();
}

bool GameItemPlayerChanger::SameParametrWithOther(const ItemParameters& parametrs) {
    if (parametrs.empty()) return false;
    const auto* object = std::get_if<const void*>(&parametrs[0]);
    return object && *object == static_cast<const void*>(NewPlayerPrefab.get());
}

GameItemPlayerChanger* GameItemPlayerChanger::ForCharacter(const platform::GameObject* playerTemplate) {
    ItemsManager* items = ItemsManager::Instance();
    // A null template must stop here, or it would match a changer whose own template is unset.
    if (!items || !playerTemplate) return nullptr;
    const ItemParameters character{static_cast<const void*>(playerTemplate)};
    for (const auto& [id, item] : items->Items)
        if (auto* changer = dynamic_cast<GameItemPlayerChanger*>(item.get()); changer && changer->SameParametrWithOther(character)) return changer;
    return nullptr;
}

}  // namespace Game::Items
