#pragma once
// The holder of the current player body and of the default body the scene started with.
#include "platform/math/LayerMask.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

#include "player/Player.h"
#include "weapons/WeaponController.h"

class PlayerManager : public platform::GameBehaviour {
public:
    // The registered manager, else the first in the scene.
    static PlayerManager* Instance();

    // Layers that block sight lines.
    platform::LayerMask PlayerSignlineMask;
    float PlayerSignlineRadius = 50.0f;
    platform::Ref<::Player> Player;
    platform::Ref<::WeaponController> WeaponController;
    platform::Ref<::WeaponController> DefaultWeaponController;
    // The player's one ragdoll, made from the body's ragdoll template.
    platform::Ref<platform::GameObject> PlayerRagdoll;

    void Awake() override;
    void OnDestroy() override;

    // Whether nothing on the sight-line layers lies between the player's position and the target's.
    bool OnPlayerSignline(platform::Transform* target);
    bool OnPlayerSignline(HitEntity* target) { return OnPlayerSignline(target, PlayerSignlineRadius); }
    // Whether nothing on the sight-line layers lies on the ray from the player's aim point towards
    // the target's, up to the nearer of the target and maxDistance.
    bool OnPlayerSignline(HitEntity* target, float maxDistance);

private:
    static platform::Ref<PlayerManager> instance;
};
