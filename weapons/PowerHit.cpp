/*
 * Settles which entity a power acts for, then spreads the consequences of its hit to nearby
 * entities, the sound and the factions.
 */
#include "weapons/PowerHit.h"

#include "npc/FactionsManager.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "weapons/Weapon.h"

namespace Game::Weapons {

HitEntity* PowerOwner(const platform::Component& power, Player* designerPlayer) {
    if (designerPlayer) return designerPlayer;
    if (auto* own = power.GetComponentInParent<Player>()) return own;
    return EntityManager::Instance().Player();
}

void PowerHitAftermath(const Weapon& power, HitEntity* owner, HitEntity* victim, const platform::Vector3& at) {
    EntityManager::Instance().OverallAlarm(owner, victim, at, PowerAlarmRange);
    power.PlayHitSound(at);
    // Takes no owner, since the three sources in PowerOwner are all players.
    Game::Factions::FactionsManager::Instance()->PlayerAttackHuman(victim);
}

}  // namespace Game::Weapons
