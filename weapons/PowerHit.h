#pragma once
// What every damaging power shares (flame, laser, thrown net, balloon and bubble) besides its own
// damage: a 20-unit alarm around the victim, the hit sound and the crime of attacking a person.
// There is no friend test: whatever the power touches is hit.
#include "platform/math/Vector3.h"

class HitEntity;
class Player;
class Weapon;
namespace platform {
class Component;
}

namespace Game::Weapons {

constexpr float PowerAlarmRange = 20.0f;

// The attacker a power acts for: its designer link, else the player it is attached to, else the
// scene's player (a thrown object flies free of the body that threw it, and a template cannot
// link to the scene's player).
HitEntity* PowerOwner(const platform::Component& power, Player* designerPlayer);

// After the damage: the alarm, the hit sound at `at` and the crime.
void PowerHitAftermath(const Weapon& power, HitEntity* owner, HitEntity* victim, const platform::Vector3& at);

}  // namespace Game::Weapons
