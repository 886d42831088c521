#pragma once
// The humanoid body: swaps itself for a ragdoll when knocked down or killed, swims and drowns, takes
// damage and falls over from collisions and from being carried too fast, plays footsteps, and alarms
// nearby NPCs when hit. Its water and ground state come from the surface sensor on the same body.
#include <memory>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/audio/Audio.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Ref.h"
#include "player/AttackState.h"
#include "player/HitEntity.h"
#include "weapons/WeaponTypes.h"

class RagdollWakeUper;
class RagdollDrowning;
class SurfaceSensor;
class WeaponController;
namespace Game::Character::CharacterController {
class AnimationController;
}

class Human : public HitEntity, public IInitable {
public:
    static constexpr float AlarmShoutRange = 20.0f;
    static constexpr float MinVelocityToFall = 22.0f;
    static constexpr float CheckSpeedTime = 2.0f;
    static constexpr float OnBigDynamicCollisionForceCounter = 3.0f;
    static constexpr float OnBackCollisionRelativeForceCouter = 2.0f;
    static constexpr float lowInputMultiplier = 4.0f;
    static constexpr float MinPlayerHealthToHealthPack = 50.0f;
    // The fastest a throw (a blast, a kick) sends a body's ragdoll. A blast's own numbers give up
    // to 6000 units of speed to the hips alone, which flings the body kilometres and never lets it
    // calm down enough to stand up.
    static constexpr float MaxThrowSpeed = 15.0f;
    // `force` shortened to at most MaxThrowSpeed.
    static platform::Vector3 BoundThrow(const platform::Vector3& force);

    // -1 until the first humanoid wakes.
    static int chatacterLayerNumber;
    static int bigDynamicLayerNumber;

    Human();
    Human(const Human& other);

    platform::Ref<platform::AudioSource> audioSource;
    std::vector<std::shared_ptr<platform::AudioClip>> footsteps;
    bool IsSwiming = false;
    bool IsDrowning = false;
    std::vector<std::shared_ptr<platform::AudioClip>> SwimSplashes;
    float SwimOffset = -1.6f;
    float SwimLerpMult = 5.0f;
    float DamagePerDrow = 10.0f;
    platform::Ref<platform::ParticleSystem> WaterEffect;
    platform::Ref<platform::GameObject> PickupPrefab;
    platform::Ref<platform::GameObject> PlayerThug;
    platform::Ref<platform::GameObject> Ragdoll;
    platform::Ref<::RagdollWakeUper> RagdollWakeUper;
    float DestroyTime = 0.0f;
    int LayerNumber = 12;
    platform::Ref<platform::GameObject> rootModel;
    bool IsTransformer = false;
    float OnCollisionKnockingTreshold = 10.0f;
    float DestroyRagdollTime = 0.0f;

    // Steered remotely: never the local player.
    bool Remote = false;
    AttackState attackState;

    // Immunities counted by their sources: the flag holds while any source keeps it on.
    bool RDCollInvul() const { return rdCollInvulCount > 0; }
    void set_RDCollInvul(bool on) { rdCollInvulCount = on ? rdCollInvulCount + 1 : (rdCollInvulCount > 0 ? rdCollInvulCount - 1 : 0); }
    bool RDExpInvul() const { return rdExpInvulCount > 0; }
    void set_RDExpInvul(bool on) { rdExpInvulCount = on ? rdExpInvulCount + 1 : (rdExpInvulCount > 0 ? rdExpInvulCount - 1 : 0); }
    bool RDFullInvul() const { return RDCollInvul() && RDExpInvul(); }
    void set_RDFullInvul(bool on) {
        set_RDCollInvul(on);
        set_RDExpInvul(on);
    }

    platform::GameObject* CurrentRagdoll() const { return currentRagdoll.get(); }
    platform::GameObject* GetCurrentRagdoll() const { return currentRagdoll.get(); }
    platform::GameObject* specificRagdoll() const { return specificRagdoll_.get(); }
    SurfaceSensor* surfaceSensor() const { return surfaceSensor_.get(); }

    // Life cycle.
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    void Initialization(bool setUpHealth) override;
    void Drowning(float waterHeight, float drowningDamageMult) override;
    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void OnDie(DamageType damageType) override;

    // Pool hooks.
    void Init() override;
    void DeInit() override;

    virtual platform::Rigidbody* MainRigidbody();
    // One step of footstep playback from the motor's forward and strafe amounts.
    void Footsteps();
    virtual void Footsteps(float forwardAmount, float strafeAmount);
    virtual void Swim();
    virtual void OnDieSpecific();
    // Money behind the body; a health pack ahead of it for a hurt player, else the ammunition of a
    // ranged weapon. The player's own body drops nothing.
    virtual void DropPickup();
    // The current weapon's archetype; Melee without a weapon controller or a weapon.
    WeaponArchetype GetWeaponType() const;
    // A ranged weapon with an empty cartridge reloads at once (after a get-up or a respawn).
    void CheckReloadOnWakeUp();
    virtual void ReplaceOnRagdoll(bool canWakeUp, bool isDrowning);
    virtual void ReplaceOnRagdoll(bool canWakeUp, const platform::Vector3& forceVector, bool isDrowning);
    virtual void ReplaceOnRagdoll(bool canWakeUp, platform::GameObject*& initRagdoll, bool isDrowning);
    virtual void OnCollisionSpecific(const platform::Collision& collision);
    virtual void VelocityCheck();

    void ClearCurrentRagdoll();
    platform::Transform* GetRagdollHips() const;
    platform::Transform* GetHips();
    static platform::Transform* GetHipsTransform(platform::GameObject* model);
    platform::Transform* GetMetarig();
    const AttackState& UpdateAttackState(bool attack);
    // The swings a melee attack of the next update may take (the jab and cross keys choose).
    MeleeLimb meleeLimb = MeleeLimb::Any;
    // Holds the current weapon ready (true) or lowered (false).
    void Aim(bool aim);
    void Attack(HitEntity* target);
    // Forward to the weapon controller; nothing in the game calls them yet.
    void Attack();
    void Attack(const platform::Vector3& direction);
    bool ChangeTypeOfWeapon(WeaponArchetype archetype);
    // True for a current weapon that needs no ammunition, else whether the ranged one has any.
    bool CheckWeaponAmmoExist() const;
    // The current ranged weapon's type; None without one.
    ::RangedWeaponType GetRangedWeaponType() const;
    // Takes the motor and the weapon controller from the body without touching health or animator.
    void InitializationWithoutHPAndAnimator() { ScriptsInitialization(); }
    HitEntity* FindCollisionDriver(const platform::Collision& collision) const;
    void SetRootModel(platform::GameObject* model) { rootModel = model; }

    // Poses `ragdoll` like `source`, bone by bone by name, with every body left free to move.
    void CopyTransformRecurse(platform::Transform* source, platform::GameObject* ragdoll);

protected:
    // Poses `target` like `source`, bone by bone by name (positions, rotations, the body's layer).
    void CopyPose(platform::Transform* source, platform::Transform* target);
    bool IsPlayerBody() const;
    void ScriptsInitialization();
    // The motor on the body and the surface sensor it reads (the body's own when the motor has none).
    void FindMotorAndSensor();

    platform::Ref<platform::GameObject> currentRagdoll;
    platform::Ref<::RagdollDrowning> ragdollDrowning;
    platform::Ref<WeaponController> weaponController;
    platform::Ref<Game::Character::CharacterController::AnimationController> animController;
    int rdCollInvulCount = 0;
    int rdExpInvulCount = 0;
    float timeToClipEnd = 0.0f;
    int footstepIndex = 0;
    int SplashIndex = 0;
    SlowUpdateProc slowUpdateProc;
    platform::Vector3 lastPosition;
    platform::Vector3 velocityDamage;
    float checkSpeedTimer = 0.0f;
    platform::Ref<platform::Rigidbody> mainRigidbody;
    bool mainRigidbodyResolved = false;
    platform::Ref<platform::Transform> metarig;
    platform::Ref<platform::Transform> hips;
    platform::Ref<platform::GameObject> specificRagdoll_;
    platform::Ref<SurfaceSensor> surfaceSensor_;

private:
    void SlowUpdate() { VelocityCheck(); }
};
