#pragma once
// The scene's holder of the current player body (the player, its weapon controller, motor and
// ragdoll) and of the default body the scene started with. A character-changer swaps in a body
// made from a template and later restores the default one.
#include "camera/CameraMode.h"
#include "camera/Modes.h"
#include "economy/StuffHelper.h"
#include "platform/math/LayerMask.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerSetuperHelper.h"
#include "weapons/WeaponController.h"

class PlayerManager : public platform::GameBehaviour {
public:
    using Motor = Game::Character::CharacterController::AnimationController;

    // The registered manager, else the first in the scene.
    static PlayerManager* Instance();

    // Layers that block sight lines.
    platform::LayerMask PlayerSignlineMask;
    float PlayerSignlineRadius = 50.0f;
    platform::Ref<::Player> Player;
    platform::Ref<platform::Transform> playerPosition;
    platform::Ref<::WeaponController> WeaponController;
    platform::Ref<Motor> AnimationController;
    // The current body's costume holder.
    platform::Ref<StuffHelper> CurrentStuffHelper;
    platform::Ref<platform::GameObject> defaultPlayerInstance;
    platform::Ref<PlayerSetuperHelper> defaultHelper;
    platform::Ref<platform::GameObject> defaultRagdollInstance;
    platform::Ref<CameraMode> defaulCameraMode;
    platform::Ref<platform::GameObject> currPlayerInstance;
    // The current body's one ragdoll, made from the body's ragdoll template and inactive until used.
    platform::Ref<platform::GameObject> PlayerRagdoll;
    platform::Ref<StuffHelper> DefaultStuffHelper, DefaultRagdollStuffHelper;
    platform::Ref<::WeaponController> DefaultWeaponController;
    platform::Ref<Motor> DefaulAnimationController;
    platform::Ref<::Player> DefaulPlayer;

    // Below this height nothing of the city is left: a player (or the body he lies in) that gets
    // there has fallen out of the world and dies, and the death screen brings him back.
    static constexpr float WorldFloorHeight = -60.0f;

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    // What enemies aim at: the seated driver in a vehicle, the ragdoll's status while knocked down,
    // else the player.
    HitEntity* PlayerAsTarget();
    bool PlayerIsDefault() const { return Player && Player.get() == DefaulPlayer.get(); }
    bool IsOriginalPlayer() const { return currPlayerInstance && currPlayerInstance.get() == defaultPlayerInstance.get(); }
    bool IsGettingInOrOut() const;
    // Whether the weapon in hand is a gun that is reloading.
    bool WeaponIsRecharging() const;

    // Whether nothing on the sight-line layers lies between the player's position and the target's.
    bool OnPlayerSignline(platform::Transform* target);
    bool OnPlayerSignline(HitEntity* target) { return OnPlayerSignline(target, PlayerSignlineRadius); }
    // Whether nothing on the sight-line layers lies on the ray from the player's aim point towards
    // the target's, up to the nearer of the target and maxDistance.
    bool OnPlayerSignline(HitEntity* target, float maxDistance);

    PlayerSetuperHelper* GetDefaultHelper();
    void SetDefualtPlayer();
    // Replaces the current body with a new one made from `playerTemplate`, at its place.
    void SwitchPlayer(platform::GameObject* playerTemplate);
    // Brings the default body back at the current body's place; nothing when it is current.
    void ResetPlayer();

private:
    static platform::Ref<PlayerManager> instance;
    bool ragdollMissingLogged_ = false;
    platform::GameObject* MakeRagdoll(::Player* body, bool logMissing);
};
