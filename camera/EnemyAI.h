#pragma once
// The camera framework's sample enemies: they walk the navigation mesh towards the player, hit him
// when close and lie where they fell (the oldest corpses go once there are many).
#include <memory>
#include <string>

#include "camera/InputFilter.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class EnemyAI : public HitEntity {
public:
    enum class AnimationState : int32_t { Idle = 0, Walk = 1, Run = 2, Attack = 3, Dead = 4 };

    float AttackDistance = 2.0f;
    float AttackTimeout = 1.0f;
    bool Aggresive = false;
    platform::Ref<platform::NavigationAgent> agent;
    float attackTimer = 0.0f;
    platform::Ref<HitEntity> player;
    InputFilter velocityFilter{10, 1.0f};
    float targetSpeed = 0.0f;
    // Dead enemies lying in the scene.
    static int corpseCounter;
    float deadTimeout = 0.0f;
    float agentSpeed = 0.0f;
    AnimationState animState = AnimationState::Idle;

    // Corpses beyond this many go 5 s after dying.
    static constexpr int kMaxCorpses = 10;
    static constexpr float kCorpseTime = 5.0f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos, const platform::Vector3& hitVector,
               float defenceReduction) override;
    void OnDie(DamageType damageType) override;

protected:
    // The kind's animation for the current state; sets `targetSpeed` and `agentSpeed`.
    virtual void UpdateAnimation() {}
    // What the kind adds to dying.
    virtual void OnDeath() {}
    void StopAgent();
};

class Zombie : public EnemyAI {
public:
    platform::Ref<platform::Animator> animator;
    bool injured = false;
    float speed = 0.0f;

    void Start() override;

protected:
    void UpdateAnimation() override;
    void OnDeath() override;
};

class CaveWorm : public EnemyAI {
public:
    std::string ClipIdle = "Idle", ClipMove = "Move", ClipAttack = "Attack", ClipDead = "Dead";
    platform::Ref<platform::Animation> animation;
    float speed = 0.0f;

    void Start() override;

protected:
    void UpdateAnimation() override;
    void OnDeath() override;
};
