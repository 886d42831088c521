#include "npc/RagdollStatus.h"

#include <algorithm>

#include "foundation/PoolManager.h"
#include "npc/RagdollMark.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "player/EntityManager.h"
#include "player/Human.h"
#include "player/Player.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

// ---- RagdollWakeUper ----

void RagdollWakeUper::Init(GameObject* rootObject, float maxHp, float currentHp, const ::Defence& defence, ::Faction faction) {
    // The ragdoll root is the object of the animator above the wake-up component; it stays off
    // while the bodies lie free.
    platform::Animator* anim = GetComponentInParent<platform::Animator>(true);
    Transform* root = anim ? anim->transform() : transform()->root();
    if (anim) anim->set_enabled(false);
    rootTransform = root;
    mainObject = rootObject;
    mainHitEntity = rootObject ? rootObject->GetComponent<HitEntity>() : nullptr;
    mainHuman = rootObject ? rootObject->GetComponent<Human>() : nullptr;
    ragDollDestroyTime = mainHuman ? mainHuman->DestroyTime : 0.0f;
    CurrentState = RagdollState::Ragdolled;
    rdStatus = GetComponent<RagdollStatus>();
    if (!rdStatus) rdStatus = gameObject()->AddComponent<RagdollStatus>();
    rdStatus->wakeUper = this;
    rdStatus->Init(maxHp, currentHp, defence, root->gameObject(), faction);
    rdStatus->CheckWakeUpAbility();
    knockdownTime = platform::Time::time();
    bodyParts.clear();
    std::vector<Transform*> all;
    root->gameObject()->GetComponentsInChildren<Transform>(all, true);
    for (Transform* t : all)
        if (t->gameObject()->tag() != "Untweakable") bodyParts.push_back({t, t->position(), t->rotation()});
}

bool RagdollWakeUper::IsPlayer() const { return mainHuman && dynamic_cast<const Player*>(mainHuman.get()); }

Transform* RagdollWakeUper::Hips() const {
    if (!rootTransform) return nullptr;
    if (Transform* h = rootTransform->Find("metarig/mixamorig:Hips")) return h;
    if (Transform* h = rootTransform->Find("mixamorig:Hips")) return h;
    return rootTransform->Find("metarig/hips");
}

void RagdollWakeUper::SetRagdollWakeUpStatus(bool wakeUp) {
    if (!wakeUp) {
        if (CurrentState != RagdollState::Animated) return;
        StopAllRoutines();
        CurrentState = RagdollState::Ragdolled;
        if (rdStatus) rdStatus->CheckWakeUpAbility();
        return;
    }
    if (CurrentState != RagdollState::Ragdolled) return;
    rdEndTime = platform::Time::time();
    CurrentState = RagdollState::BlendToAnim;
    for (BodyPart& p : bodyParts)
        if (p.Transform) {
            p.StoredPosition = p.Transform->position();
            p.StoredRotation = p.Transform->rotation();
        }
    Transform* hips = Hips();
    rdHipPosition = hips ? hips->position() : transform()->position();
    // Lying on the back: the hips face up.
    const bool onBack = hips && hips->forward().y > 0.0f;
    currentReplaceTime = onBack ? WakeUpFromBackAnimationLength : WakeUpFromChestAnimLength;
    knockdownTime = platform::Time::time();
}

void RagdollWakeUper::LateUpdate() {
    if (CurrentState != RagdollState::BlendToAnim || !rootTransform) return;
    const float now = platform::Time::time();
    if (now - rdEndTime <= getUpTransTime) {
        // The root goes to the ground under the hips, where the person will stand; the parts keep
        // their lying pose through the blend below.
        Vector3 p = rdHipPosition;
        float best = -1000.0f;
        for (const platform::RaycastHit& hit :
             platform::Physics::RaycastAll(p + Vector3(0, 0.2f, 0), Vector3::down(), platform::Maths::Infinity, RayLayerMask)) {
            Transform* t = hit.collider() ? hit.collider()->transform() : nullptr;
            if (t && t->IsChildOf(rootTransform.get())) continue;
            best = std::max(best, hit.point().y);
        }
        rootTransform->set_position(Vector3(p.x, best, p.z));
    }
    const float b = std::clamp(1.0f - (now - rdEndTime - getUpTransTime) / BlendTime, 0.0f, 1.0f);
    Transform* hips = Hips();
    for (BodyPart& part : bodyParts) {
        Transform* t = part.Transform.get();
        if (!t || t == rootTransform.get()) continue;
        if (t == hips) t->set_position(Vector3::Lerp(t->position(), part.StoredPosition, b));
        t->set_rotation(Quaternion::Slerp(t->rotation(), part.StoredRotation, b));
    }
    if (b <= 0.0f) {
        const Vector3 e = rootTransform->eulerAngles();
        rootTransform->set_rotation(Quaternion::Euler(0.0f, e.y, 0.0f));
        CurrentState = RagdollState::Animated;
        StartRoutine(PutBack(currentReplaceTime));
    }
}

platform::Routine RagdollWakeUper::PutBack(float delay) {
    co_await platform::WaitForSeconds(delay);
    DeInitRagdoll(false, true, false);
}

void RagdollWakeUper::OnHealthChange(float amount) {
    if (IsPlayer()) {
        if (mainHitEntity) mainHitEntity->Health.Change(-amount);
        return;
    }
    SetRagdollWakeUpStatus(false);
}

void RagdollWakeUper::DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly) {
    GameObject* person = mainObject.get();
    if (!person) return;
    // Cleared first: the death handling below may end the ragdoll again from inside.
    mainObject = nullptr;
    Transform* hips = Hips();
    Transform* root = rootTransform.get();
    if (root) {
        Transform* at = (mainObjectDead || instantly) && hips ? hips : root;
        person->transform()->set_position(at->position());
        person->transform()->set_rotation(root->rotation());
    }
    if (rdStatus) rdStatus->DeInit();
    HitEntity* entity = mainHitEntity.get();
    Human* human = mainHuman.get();
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (mainObjectDead) {
        if (callOnDieEvent && entity) entity->OnDieEventCaller();
        if (ragDollDestroyTime > 0.0f) {
            if (human)
                human->DestroyRagdollTime = platform::Time::time() + ragDollDestroyTime;
            else if (pool && root)
                pool->ReturnToPoolWithDelay(root->gameObject(), ragDollDestroyTime);
        }
    } else {
        if (entity && rdStatus) entity->Health.Current = rdStatus->Health.Current;
        if (human)
            human->ClearCurrentRagdoll();
        else if (pool && root)
            pool->ReturnToPool(root->gameObject());
        person->SetActive(true);
    }
    if (Transform* parent = transform()->parent()) RagdollMark::Setup(parent->gameObject());
    CurrentState = RagdollState::Ragdolled;
    if (pool) pool->ReturnToPool(gameObject());
}

// ---- RagdollStatus ----

void RagdollStatus::Init(float maxHp, float currentHp, const ::Defence& defence, GameObject* rootObject, ::Faction faction) {
    EntityManager::Instance().RegisterLivingRagdoll(this);
    Health.Setup(currentHp, maxHp);
    Defence.Set(defence);
    Faction = faction;
    Dead = false;
    mainRootObject = rootObject;
    canNotWakeUpSpeed = wakeUper && wakeUper->IsPlayer() ? CanNotWakeUpSpeedPlayer : CanNotWakeUpSpeedNpc;
    rigidbodies.clear();
    if (rootObject) {
        std::vector<Rigidbody*> bodies;
        rootObject->GetComponentsInChildren<Rigidbody>(bodies, true);
        for (Rigidbody* b : bodies) rigidbodies.emplace_back(b);
    }
}

void RagdollStatus::DeInit() {
    StopRoutine(check);
    rigidbodies.clear();
    EntityManager::Instance().UnregisterRagdoll(this);
}

void RagdollStatus::CheckWakeUpAbility() {
    if (!gameObject()->activeInHierarchy()) return;
    StopRoutine(check);
    check = StartRoutine(WakeUpCheck());
}

bool RagdollStatus::Calm() const {
    for (const auto& b : rigidbodies)
        if (b && b->velocity().magnitude() > canNotWakeUpSpeed) return false;
    return true;
}

platform::Routine RagdollStatus::WakeUpCheck() {
    co_await platform::WaitForSeconds(2.0f);
    while (true) {
        if (Calm()) {
            if (wakeUper) wakeUper->SetRagdollWakeUpStatus(true);
            co_return;
        }
        co_await platform::WaitForSeconds(CheckWakeUpAbilityPeriod);
    }
}

void RagdollStatus::Drowning(float waterDepth, float) {
    if (wakeUper) wakeUper->SetRagdollWakeUpStatus(false);
    if (!Dead) OnDie(DamageType::Bullet);
    for (const auto& b : rigidbodies)
        if (b) b->set_velocity(Vector3::zero());
}

void RagdollStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                          float defenceReduction) {
    // Same rule as every hit: a negative or undefined amount is no hit.
    if (Dead || !(damage >= 0.0f)) return;
    HitEntity* person = wakeUper ? wakeUper->OriginHitEntity() : nullptr;
    if (person) person->KilledByAbillity = KilledByAbillity;
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
    if (wakeUper && wakeUper->IsArmed()) wakeUper->OnHealthChange(damage);
}

void RagdollStatus::OnDie(DamageType) {
    if (Dead) return;
    Dead = true;
    RagdollWakeUper* w = wakeUper.get();
    HitEntity* person = w ? w->OriginHitEntity() : nullptr;
    if (person) {
        person->KilledByAbillity = KilledByAbillity;
        person->Die(LastHitOwner.get());
    }
    if (w && !w->IsPlayer()) w->DeInitRagdoll(true, true, false);
}
