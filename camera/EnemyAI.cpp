/*
 * Drives enemies that chase the player, strike when near and remain as corpses for a while. Update
 * picks the state from the distance to the player and the agent's path, and moves the object
 * itself; the agent only supplies the way. The derived kinds turn the state into animation in
 * UpdateAnimation and set agentSpeed, which Update uses for the step. OnDie switches the enemy
 * over to the corpse branch of Update, where a counter shared by the kinds decides whether it is
 * removed.
 */
#include "camera/EnemyAI.h"

#include <algorithm>

#include "camera/CameraDemos.h"
#include "platform/math/Maths.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "player/EntityManager.h"

using platform::Quaternion;
using platform::Time;
using platform::Vector2;
using platform::Vector3;

int EnemyAI::corpseCounter = 0;

void EnemyAI::Start() {
    Initialization(true);
    agent = GetComponent<platform::NavigationAgent>();
    // The enemy moves itself along the agent's way.
    if (agent) agent->set_movesObject(false);
    animState = AnimationState::Idle;
    player = EntityManager::Instance().Player();
    velocityFilter = InputFilter(10, 1.0f);
}

// OnDie disables the agent before the last UpdateAnimation, which still comes here, so a disabled
// agent must be left alone.
void EnemyAI::StopAgent() {
    if (agent && agent->isActiveAndEnabled()) agent->Stop();
}

void EnemyAI::Update() {
    const float dt = Time::deltaTime();
    if (Dead) {
        deadTimeout += dt;
        // Both conditions must hold. With 12 corpses past the time, the first two to update go and
        // the other ten stay; the count drops before the next corpse tests it.
        if (deadTimeout > kCorpseTime && corpseCounter > kMaxCorpses) {
            --corpseCounter;
            platform::Object::Destroy(gameObject());
        }
        return;
    }
    if (!player) player = EntityManager::Instance().Player();
    HitEntity* target = player.get();
    if (!target || target->Dead) animState = AnimationState::Idle;
    // Runs before this frame's state is chosen, so animation and agentSpeed follow a new state one
    // frame later. It also has to come before the return below, so that an enemy without a living
    // target still settles into idle.
    UpdateAnimation();
    if (!target || target->Dead) return;
    const Vector3 me = transform()->position(), there = target->transform()->position();
    if ((there - me).sqrMagnitude() < AttackDistance * AttackDistance) {
        animState = AnimationState::Attack;
        StopAgent();
        // The timer starts at zero, so the first blow lands as soon as the player is in reach. It
        // runs only in reach: if he leaves with 0.4 s to go, 0.4 s remain when he returns.
        attackTimer -= dt;
        if (attackTimer < 0.0f) {
            const Vector3 at = me + transform()->forward() + Vector3::up() * 0.5f;
            target->OnHit(DamageType::Bullet, this, 10.0f, at, there - me, 0.0f);
            attackTimer = AttackTimeout;
        }
        return;
    }
    if (!agent || !agent->isActiveAndEnabled()) return;
    // Attack and idle stop the agent, so it is resumed before each new destination. Without a path
    // the enemy idles but asks again next frame.
    agent->Resume();
    agent->SetDestination(there);
    if (!agent->hasPath()) {
        animState = AnimationState::Idle;
        return;
    }
    animState = Aggresive ? AnimationState::Run : AnimationState::Walk;
    // Height is dropped, so the step below is level. Samples have unit length, so a far corner
    // weighs no more than a near one.
    Vector3 way = agent->steeringTarget() - me;
    way.y = 0.0f;
    velocityFilter.AddSample(Vector2(way.x, way.z).normalized());
    const Vector2 f = velocityFilter.GetValue();
    const Vector3 dir(f.x, 0.0f, f.y);
    // Samples pointing opposite ways can cancel out, and a zero vector gives no direction to walk
    // or look in.
    if (dir.sqrMagnitude() < 1e-6f) return;
    transform()->set_position(me + dir.normalized() * agentSpeed * dt);
    transform()->set_rotation(Quaternion::LookRotation(dir));
}

// Update returns before its own turning while attacking, so the enemy is turned to the player
// here. With a deltaTime of 0.02 it covers a fifth of the remaining turn per step; dropping the
// height keeps it upright.
void EnemyAI::FixedUpdate() {
    if (Dead || animState != AnimationState::Attack || !player) return;
    Vector3 to = player->transform()->position() - transform()->position();
    to.y = 0.0f;
    if (to.sqrMagnitude() < 1e-6f) return;
    transform()->set_rotation(Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(to), 10.0f * Time::deltaTime()));
}

void EnemyAI::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                    float defenceReduction) {
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
    // From the first hit on, the enemy runs instead of walking; nothing in this class sets it
    // back.
    Aggresive = true;
}

void EnemyAI::OnDie(DamageType damageType) {
    // A further killing blow must not count the same corpse twice or repeat OnDeath.
    if (Dead) return;
    HitEntity::OnDie(damageType);
    animState = AnimationState::Dead;
    if (auto* c = GetComponent<platform::Collider>()) c->set_enabled(false);
    if (agent) agent->set_enabled(false);
    ++corpseCounter;
    deadTimeout = 0.0f;
    // Update leaves early for the dead, so the death pose has to be set off here, after animState
    // has changed.
    UpdateAnimation();
    OnDeath();
}

// ---- zombie ----

void Zombie::Start() {
    EnemyAI::Start();
    if (!animator) animator = GetComponentInChildren<platform::Animator>();
    // Update moves the object; root motion from the clips would add a second movement.
    if (animator) animator->applyRootMotion = false;
    injured = platform::Random::value() > 0.5f;
}

void Zombie::UpdateAnimation() {
    switch (animState) {
        case AnimationState::Idle:
        case AnimationState::Dead:
            targetSpeed = 0.0f;
            StopAgent();
            break;
        case AnimationState::Walk:
        // An attacking zombie stands still, since Update returns before the step. The value still
        // feeds the animator, and the walk resumes from it.
        case AnimationState::Attack: targetSpeed = 0.5f; break;
        case AnimationState::Run: targetSpeed = 1.0f; break;
    }
    // Closes part of the gap each frame: at 0.02 s a tenth, so 0 goes to 0.05 on the way to 0.5.
    // The clamp keeps frames longer than 0.2 s from overshooting.
    speed += (targetSpeed - speed) * std::clamp(Time::deltaTime() * 5.0f, 0.0f, 1.0f);
    agentSpeed = speed <= 0.5f ? speed * 2.0f : 0.5f + (speed - 0.5f) * 7.0f;
    if (platform::Animator* a = animator.get()) {
        a->SetFloat("Speed", speed);
        a->SetBool("Injured", injured);
    }
}

void Zombie::OnDeath() {
    if (platform::Animator* a = animator.get()) a->SetBool("Die", true);
    ZombieHUD::ZombieKilled();
}

// ---- cave worm ----

void CaveWorm::Start() {
    EnemyAI::Start();
    if (!animation) animation = GetComponentInChildren<platform::Animation>();
}

void CaveWorm::UpdateAnimation() {
    platform::Animation* a = animation.get();
    auto play = [&](const std::string& clip, bool once) {
        // This is asked every frame, so a clip that is already playing must not be faded in
        // afresh.
        if (!a || a->IsPlaying(clip)) return;
        if (once) {
            if (auto* s = a->GetState(clip)) s->wrapMode = platform::WrapMode::Once;
        }
        a->CrossFade(clip);
    };
    switch (animState) {
        case AnimationState::Idle:
            play(ClipIdle, false);
            StopAgent();
            targetSpeed = 0.0f;
            break;
        // Worms have one moving clip and speed, so becoming aggressive does not make them faster.
        case AnimationState::Walk:
        case AnimationState::Run:
            play(ClipMove, false);
            targetSpeed = 2.0f;
            break;
        case AnimationState::Attack:
            play(ClipAttack, false);
            targetSpeed = 0.5f;
            break;
        case AnimationState::Dead:
            play(ClipDead, true);
            StopAgent();
            targetSpeed = 0.5f;
            break;
    }
    speed += (targetSpeed - speed) * std::clamp(Time::deltaTime() * 5.0f, 0.0f, 1.0f);
    agentSpeed = speed;
}

void CaveWorm::OnDeath() { ZombieHUD::WormKilled(); }
