#pragma once
// The hit entity of a pooled NPC: every hit alarms the people around, collisions hurt and knock it
// down, a sudden speed knocks it over, and its death drops a pick-up and gives it back to the pool.
#include "foundation/PoolManager.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class BaseNPC;

class BaseStatusNPC : public HitEntity, public IInitable {
public:
    // How the NPC reacts to a fight near it; copied from the NPC's links when it is taken from the pool.
    enum class SmartActionType { Coward = 0, Neutral = 1, Agressive = 2 };
    SmartActionType SmartActionType = SmartActionType::Neutral;

    static constexpr float AlarmShoutRange = 20.0f;
    static constexpr float OnBackCollisionRelativeForceCouter = 2.0f;
    static constexpr float OnBigDynamicCollisionForceCounter = 3.0f;
    static constexpr float CollisionTreshold = 10.0f;
    static constexpr float CollisionDamageFactor = 1.0f;
    static constexpr float MinVelocityToFall = 8.0f;
    static constexpr float CheckSpeedTime = 2.0f;
    static constexpr float MinPlayerHealthProcentForHealthPack = 0.25f;
    // -1 until the first NPC status wakes.
    static int bigDynamicLayerNumber;

    BaseStatusNPC();
    BaseStatusNPC(const BaseStatusNPC& other);

    platform::Ref<::BaseNPC> BaseNPC;
    // Designer flag; nothing reads it.
    bool canDropEnergy = false;
    bool isTransformer = false;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    // Pool taking: alive, full health, registered. Runs once per taking, before the NPC root's, so
    // listeners its controller adds are not cleared afterwards.
    void Init() override;
    void DeInit() override;
    bool IsInitialised() const { return initialised; }

    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void OnDie(DamageType damageType) override;
    // Someone disturbed this NPC; the NPC root takes it from here.
    virtual void OnStatusAlarm(HitEntity* disturber);
    // A contact with the other side's velocity relative to this body and the contact normal (pointing
    // at this body): damage by the impact, then a knock-down.
    void TakeCollision(const platform::Vector3& relativeVelocity, const platform::Vector3& normal, const platform::Vector3& point,
                       platform::GameObject* other);
    // Knocked down by a contact (or, without one, by a sudden speed). Nothing for a plain NPC.
    virtual void KnockDown();
    // Health pack for a hurt player, else money (energy for a transformer in the transformers game).
    virtual void DropPickup();

protected:
    void VelocityCheck();

    SlowUpdateProc slowUpdateProc;
    platform::Vector3 lastPosition;
    float checkSpeedTimer = 0.0f;
    bool initialised = false;
};
