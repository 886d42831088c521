#pragma once
// A knocked-down person's ragdoll: its hit entity (`RagdollStatus`) and the component that decides
// when it may get up and puts the person back (`RagdollWakeUper`). Both sit on the pooled wake-up
// object under the ragdoll's hips.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "npc/Faction.h"
#include "platform/anim/Animator.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "player/Defence.h"
#include "player/HitEntity.h"

#include "player/CharacterWaterSensor.h"
class Human;
class RagdollDamageReciever;
class RagdollStatus;

enum class RagdollState { Animated = 0, Ragdolled = 1, BlendToAnim = 2 };

class RagdollWakeUper : public platform::GameBehaviour {
public:
    static constexpr float getUpTransTime = 0.05f;
    static constexpr float ForceWakeupTime = 10.0f;
    static constexpr float PushRigidbodiesRadius = 10.0f;
    static constexpr float PushForce = 500.0f;
    static constexpr float PeriodicDamage = 10.0f;
    static constexpr float ResistTimeout = 3.0f;
    static constexpr const char* GetUpFromBackKey = "GetUpFromBack";
    static constexpr const char* GetUpFromChestKey = "GetUpFromChest";

    struct BodyPart {
        platform::Ref<platform::Transform> Transform;
        platform::Vector3 StoredPosition;
        platform::Quaternion StoredRotation;
    };

    float BlendTime = 0.5f;
    int RayLayerMask = platform::Physics::DefaultRaycastLayers;
    // Carries the get-up controller (its two bools and clips) that the ragdoll's animator takes.
    platform::Ref<platform::Animator> WakeUpAnimController;
    float WakeUpFromChestAnimLength = 0.0f;
    float WakeUpFromBackAnimationLength = 0.0f;
    RagdollState CurrentState = RagdollState::Ragdolled;

    // Arms the ragdoll for getting up; `rootObject` is the person standing behind it.
    void Init(platform::GameObject* rootObject, float maxHp, float currentHp, const ::Defence& defence, ::Faction faction);
    // true starts the get-up (from Ragdolled); false knocks a person in its get-up back down.
    void SetRagdollWakeUpStatus(bool wakeUp);
    // Ends the ragdoll: dead or alive, with or without the person's death notice. Once per arming.
    virtual void DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly);
    void OnHealthChange(float amount);
    // An NPC's ragdoll in water: it stops getting up and its hips float at the water's height.
    void Drowning(float waterDepth);
    // The player's struggle while it cannot get up: after 10 s lying, cars on top are thrown off,
    // the ragdoll takes periodic damage and straightens its limbs every 3 s. Nothing for an NPC.
    void TryWakeup();

    bool IsArmed() const { return static_cast<bool>(mainObject); }
    platform::Animator* Anim() const { return anim.get(); }
    float KnockdownTime() const { return knockdownTime; }
    bool IsPlayer() const;
    HitEntity* OriginHitEntity() const { return mainHitEntity.get(); }
    RagdollStatus* Status() const { return rdStatus.get(); }
    platform::Transform* RootTransform() const { return rootTransform.get(); }

    // Room for a rig's parts, made with the pooled copy, so its knock-downs in play take no heap.
    void Awake() override;
    // Each copy of `ragdoll` binds `wakeUp`'s get-up controller as the pool makes it, so that the
    // copy's first knock-down and get-up take no heap memory either.
    static void PrepareRagdollCopies(platform::GameObject* ragdoll, const RagdollWakeUper* wakeUp);
    // The same for one ragdoll made outside the pools (the player's own).
    static void PrepareRagdoll(platform::GameObject* ragdoll, const RagdollWakeUper* wakeUp);
    void LateUpdate() override;

private:
    platform::Routine PutBack(float delay);
    // The ragdoll's hips: the body part named like the rig's hips bone.
    platform::Transform* Hips() const;

    float rdEndTime = -100.0f;
    platform::Vector3 rdHipPosition;
    platform::Vector3 rdHeadPosition;
    platform::Vector3 rdFeetPosition;
    platform::Ref<platform::Animator> anim;
    std::vector<BodyPart> bodyParts;
    platform::Ref<platform::Transform> rootTransform;
    platform::Ref<platform::GameObject> mainObject;
    platform::Ref<HitEntity> mainHitEntity;
    platform::Ref<Human> mainHuman;
    float currentReplaceTime = 0.0f;
    platform::Ref<RagdollStatus> rdStatus;
    float ragDollDestroyTime = 0.0f;
    float knockdownTime = 0.0f;
    float resistTime = 0.0f;
    // The get-up animates the bones on the rig under the root: a rig the pose was copied from off
    // its place (a rider's, left on the seat below him) would stand the body up that far off, under
    // the street. The root takes the rig's place first, and the rig sits on it again.
    void HomeRig();
    // The ragdoll's bodies turn kinematic while the animation stands the body up.
    void SetBodiesKinematic(bool on);
    platform::Transform* Bone(platform::HumanBone bone) const;
};

class RagdollStatus : public HitEntity {
public:
    static constexpr float CanNotWakeUpSpeedPlayer = 0.3f;
    static constexpr float CanNotWakeUpSpeedNpc = 0.1f;
    static constexpr float CheckWakeUpAbilityPeriod = 1.0f;
    static constexpr float HeadDamageMultiplier = 5.0f;
    static constexpr float DefaultDamageMultiplier = 1.0f;
    static constexpr const char* HeadName = "mixamorig:Head";
    static constexpr const char* ChestName = "mixamorig:Spine1";
    static constexpr float ToSpecificBodyForceCounter = 1.5f;
    // The bones that take hits, in order.
    static constexpr std::array<std::string_view, 7> SourcedBonesNames() {
        return {"mixamorig:Hips", "mixamorig:Head", "mixamorig:Spine1", "mixamorig:LeftArm", "mixamorig:RightArm", "mixamorig:LeftLeg",
                "mixamorig:RightLeg"};
    }

    platform::Ref<RagdollWakeUper> wakeUper;
    // A sensor fixed to the chest bone while the ragdoll lives.
    platform::Ref<platform::GameObject> BoneSource;
    platform::Ref<CharacterWaterSensor> WaterSensor;
    float canNotWakeUpSpeed = CanNotWakeUpSpeedNpc;
    platform::Ref<platform::GameObject> mainRootObject;

    void Awake() override;
    void Start() override {}
    void Init(float maxHp, float currentHp, const ::Defence& defence, platform::GameObject* rootObject, ::Faction faction);
    void DeInit();
    void CheckWakeUpAbility();
    void Drowning(float waterDepth, float counter) override;
    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void OnDie(DamageType damageType) override;

    // `force` as a velocity change on every body, half as much again on `bodyPart`.
    void ApplyForce(platform::Rigidbody* bodyPart, const platform::Vector3& force);

    const std::vector<platform::Ref<platform::Rigidbody>>& Rigidbodies() const { return rigidbodies; }
    const std::vector<platform::Ref<RagdollDamageReciever>>& DamageRecievers() const { return damageRecievers; }

private:
    platform::Routine WakeUpCheck();
    bool Calm() const;

    void SetUpRecievers(platform::GameObject* rootObject, ::Faction faction);

    std::vector<platform::Ref<platform::Rigidbody>> rigidbodies;
    std::vector<platform::Ref<RagdollDamageReciever>> damageRecievers;
    platform::RoutineHandle check;
};
