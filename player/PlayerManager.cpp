#include "player/PlayerManager.h"

#include "platform/scene/Instantiate.h"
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

bool PlayerManager::OnPlayerSignline(HitEntity* target, float maxDistance) {
    // Sight lines are blocked only by colliders; until the world has physics queries nothing blocks.
    return Player && platform::IsAlive(target);
}
