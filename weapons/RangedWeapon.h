#pragma once
// The hit-scan gun: a cartridge, a reserve (the player's shared one or its own), a timed reload,
// scatter, shotgun pellets and the shoot alarm. The spinning minigun builds on it.
#include <string>

#include "platform/core/Delegate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "weapons/AmmoManager.h"
#include "weapons/Weapon.h"

struct CastResult;


enum class ShotSFXType : int32_t { None = -1, Gun = 0, Laser = 1, AlternativeLaser = 2 };
platform::TypeInfo& DescribeType(platform::TypeTag<ShotSFXType>);

class RangedWeapon : public Weapon {
public:
    static constexpr float TimeToDisableBigGunModel = 1.0f;
    static constexpr const char* MuzzleName = "Muzzle";

    ::RangedWeaponType RangedWeaponType = ::RangedWeaponType::None;
    bool BigGun = false;
    ShotSFXType ShotSfx = ShotSFXType::None;
    platform::Ref<platform::GameObject> Tracer;
    std::shared_ptr<platform::AudioClip> RechargeSound;
    int ShotgunBulletsCount = 8;
    float RechargeDelay = 1.0f;
    float ScatterAngle = 0.0f;
    float FireKickPower = 0.0f;
    bool IsFiniteAmmo = true;
    float ShootAlarmRange = 10.0f;
    platform::Ref<platform::Transform> Muzzle;
    bool IgnoreMuzzleDirection = false;
    bool IsRecharging = false;
    platform::Ref<JointAmmoContainer> AmmoContainer;
    float RangedFireDistanceNPC = 15.0f;
    int AmmoCartridgeCapacity = 1;
    int AmmoOutOfCartridgeCount = 0;
    int ammoInCartridgeCount = 0;
    float EnergyCost = 0.0f;
    platform::Vector3 LastHitDirectionVector;
    platform::Vector3 LastHitPosition;
    float LastGetStateTime = -1e9f;
    float rechargeStartTime = 0.0f;
    platform::Ref<::Player> player;
    float maxScatterRadius = 0.0f;

    AttackEvent AmmoChangedEvent;
    AttackEvent RechargeStartedEvent;
    AttackEvent RechargeSuccessfullEvent;
    // The one notification with several listeners.
    platform::Event<Weapon*> AfterAttackEvent;

    void SetUp() override;
    void Init() override;
    void DeInit() override;
    void Attack(HitEntity* owner) override;
    void Attack(HitEntity* owner, const platform::Vector3& direction) override;
    void Attack(HitEntity* owner, HitEntity* victim) override;

    virtual int AmmoInCartridgeCount();
    virtual void set_AmmoInCartridgeCount(int value) { ammoInCartridgeCount = value; }
    virtual int AmmoCount();
    virtual std::string AmmoCountText();
    virtual RangedAttackState GetRangedAttackState();
    virtual void ChangeAmmo(int amount);

    bool PrepareAttack();
    void CheckRecharge();
    // Starts the reload whatever the cartridge holds.
    void RechargeCall();
    void RechargeFinish();
    float GetRechargeStatus() const;
    void PlayRechargeSound(platform::AudioSource* source) const { PlaySound(source, RechargeSound); }
    platform::Vector3 ScatterVector() const;
    bool IsCartridgeEmpty() { return AmmoInCartridgeCount() <= 0; }
    void SetScatterCalculateFromMuzzle() { scatterFromMuzzle = true; }
    // The spare ammunition: the shared container's count, else the weapon's own.
    int Reserve();

    void Update() override;

    // The "Character" layer (-1 until the first Init) and its mask.
    static int CharacterLayer() { return characterLayer; }

protected:
    // Whether the line of fire first meets a friend of the owner (only the "Character" layer; the
    // owner's own colliders are passed over). With needHuman only bodies carrying a Human count.
    bool FriendInLineOfFire(bool needHuman);
    bool IsPlayerWeapon() const;
    bool IsDefaultPlayerWeapon() const;
    // Alarms the people around a player's shot (no one for other owners).
    void ShootAlarm(HitEntity* victim);

private:
    platform::Routine RechargeRoutine();
    void AddToReserve(int amount);
    void ShootTrace(const platform::Vector3& direction, float length);
    void ShowImpact(const CastResult& cast);
    void ShowWeaponObjects();

    bool scatterFromMuzzle = false;
    static inline int characterLayer = -1;
    static inline int characterMask = 0;
};

// A gun that must spin its barrel up before it fires and slows it down after the last shot.
class MinigunRangedWeapon : public RangedWeapon {
public:
    platform::Ref<platform::GameObject> RotatedObject;
    platform::Ref<platform::Transform> RotationAxisY;
    float RotateToShooting = 10.0f;
    float CrankingCounter = 1.0f;
    float currentRotateSpeed = 0.0f;

    void DeInit() override;
    RangedAttackState GetRangedAttackState() override;
    void FixedUpdate() override;
};
