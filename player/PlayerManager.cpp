#include "player/PlayerManager.h"

#include <algorithm>

#include "platform/physics/Physics.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "weapons/WeaponController.h"

platform::Ref<PlayerManager> PlayerManager::instance;

PlayerManager* PlayerManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<PlayerManager>();
    return instance.get();
}

void PlayerManager::Awake() {
    if (!instance) instance = this;
}

void PlayerManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool PlayerManager::OnPlayerSignline(platform::Transform* target) {
    if (!Player || !platform::IsAlive(target)) return false;
    return !platform::Physics::Linecast(Player->transform()->position(), target->position(), PlayerSignlineMask);
}

bool PlayerManager::OnPlayerSignline(HitEntity* target, float maxDistance) {
    if (!Player || !platform::IsAlive(target)) return false;
    platform::Vector3 from = Player->transform()->position() + Player->NPCShootVectorOffset();
    platform::Vector3 to = target->transform()->position() + target->NPCShootVectorOffset();
    platform::Vector3 line = to - from;
    float distance = line.magnitude();
    if (distance <= 0.0f) return true;  // nothing can lie between
    return !platform::Physics::Raycast(from, line / distance, std::min(distance, maxDistance), PlayerSignlineMask);
}
