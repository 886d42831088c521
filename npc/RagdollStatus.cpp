/*
 * Runs a knocked-down person's ragdoll from the fall to its end. `RagdollWakeUper::Init` arms it
 * and sets up `RagdollStatus`, whose timed check waits until the bones are slow and then starts
 * the get-up. `LateUpdate` blends from the lying pose into the animation, and `PutBack` hands over
 * to the person through `DeInitRagdoll`. Death takes another way there, through `OnHit` or
 * `Drowning` and then `OnDie`. The two components point at each other, and `mainObject` is set
 * only while the ragdoll is armed.
 */
#include "npc/RagdollStatus.h"

#include "npc/HumanoidStatusNPC.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "foundation/PoolManager.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollDrowning.h"
#include "npc/RagdollMark.h"
#include "player/CharacterWaterSensor.h"
#include "platform/anim/Animator.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/core/ScratchList.h"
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

namespace {
// More than a person's rig has parts and bodies.
constexpr size_t kRigPartsKept = 96;
constexpr size_t kRigBodiesKept = 24;

// Filled and emptied within one call at every knock-down and get-up; made with the first wake-up.
std::vector<Transform*>& PartsScratch() {
    static thread_local std::vector<Transform*> parts;
    return parts;
}
// One list per thread, shared by `SetBodiesKinematic` and `RagdollStatus::Init`: a call made while
// it is filled must not use it again, or the loop would run over a changed list.
std::vector<Rigidbody*>& BodiesScratch() {
    static thread_local std::vector<Rigidbody*> bodies;
    return bodies;
}
}  // namespace

void RagdollWakeUper::Awake() {
    bodyParts.reserve(kRigPartsKept);
    PartsScratch().reserve(kRigPartsKept);
    BodiesScratch().reserve(kRigBodiesKept);
    // The get-up's ray down from the hips meets the ragdoll's own bodies before the ground.
    platform::ScratchList<platform::RaycastHit>::Keep(1, kRigBodiesKept + 8);
}

namespace {
std::shared_ptr<platform::AnimatorController> GetUpController(const RagdollWakeUper* wakeUp) {
    platform::Animator* carrier = wakeUp ? wakeUp->WakeUpAnimController.get() : nullptr;
    return carrier ? carrier->runtimeAnimatorController() : nullptr;
}
}  // namespace

void RagdollWakeUper::PrepareRagdollCopies(GameObject* ragdoll, const RagdollWakeUper* wakeUp) {
    std::shared_ptr<platform::AnimatorController> getUp = GetUpController(wakeUp);
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!ragdoll || !getUp || !pool) return;
    pool->PrepareCopies(ragdoll, PoolEventProcessor::PoolEvent([getUp](GameObject* copy) {
        if (auto* anim = copy->GetComponent<platform::Animator>()) anim->ReserveController(getUp);
    }));
}

void RagdollWakeUper::PrepareRagdoll(GameObject* ragdoll, const RagdollWakeUper* wakeUp) {
    std::shared_ptr<platform::AnimatorController> getUp = GetUpController(wakeUp);
    if (!ragdoll || !getUp) return;
    if (auto* anim = ragdoll->GetComponent<platform::Animator>()) anim->ReserveController(getUp);
}

void RagdollWakeUper::Init(GameObject* rootObject, float maxHp, float currentHp, const ::Defence& defence, ::Faction faction) {
    // The ragdoll root is the object of the animator above the wake-up component; it stays off
    // while the bodies lie free.
    anim = GetComponentInParent<platform::Animator>(true);
    Transform* root = anim ? anim->transform() : transform()->root();
    if (anim) {
        if (WakeUpAnimController) anim->set_runtimeAnimatorController(WakeUpAnimController->runtimeAnimatorController());
        anim->Rebind();
        anim->set_enabled(false);
    }
    rootTransform = root;
    mainObject = rootObject;
    mainHitEntity = rootObject ? rootObject->GetComponent<HitEntity>() : nullptr;
    mainHuman = rootObject ? rootObject->GetComponent<Human>() : nullptr;
    auto* npc = rootObject ? rootObject->GetComponent<HumanoidStatusNPC>() : nullptr;
    // A human's time comes first, then the NPC's; with neither it is 0, and `DeInitRagdoll` then
    // schedules no removal of a dead body.
    ragDollDestroyTime = mainHuman ? mainHuman->DestroyTime : npc ? npc->RagdollDestroyTime : 0.0f;
    CurrentState = RagdollState::Ragdolled;
    rdStatus = GetComponent<RagdollStatus>();
    if (!rdStatus) rdStatus = gameObject()->AddComponent<RagdollStatus>();
    // The link must stand before `Init`, which asks `IsPlayer` through it for the speed limit;
    // `IsPlayer` in turn needs `mainHuman`, set above.
    rdStatus->wakeUper = this;
    rdStatus->Init(maxHp, currentHp, defence, root->gameObject(), faction);
    rdStatus->CheckWakeUpAbility();
    knockdownTime = platform::Time::time();
    resistTime = knockdownTime;
    bodyParts.clear();
    // Run at every knock-down: the lists go in kept buffers.
    std::vector<Transform*>& all = PartsScratch();
    all.clear();
    root->gameObject()->GetComponentsInChildren<Transform>(all, true);
    // Parts tagged Untweakable stay out of the list, so neither the blend nor the limb
    // straightening turns them directly.
    for (Transform* t : all)
        if (t->gameObject()->tag() != "Untweakable") bodyParts.push_back({t, t->position(), t->rotation()});
    all.clear();
}

bool RagdollWakeUper::IsPlayer() const { return mainHuman && dynamic_cast<const Player*>(mainHuman.get()); }

Transform* RagdollWakeUper::Bone(platform::HumanBone bone) const { return anim && anim->isHuman() ? anim->GetBoneTransform(bone) : nullptr; }

void RagdollWakeUper::SetBodiesKinematic(bool on) {
    if (!rootTransform) return;
    std::vector<Rigidbody*>& bodies = BodiesScratch();
    bodies.clear();
    rootTransform->gameObject()->GetComponentsInChildren<Rigidbody>(bodies, true);
    for (Rigidbody* b : bodies) b->set_isKinematic(on);
    bodies.clear();
}

// Climbs from the hips to the direct child of the root, which is the rig. It does nothing when the
// hips aren't under the root, hang straight from it, or the rig has a body of its own.
void RagdollWakeUper::HomeRig() {
    Transform* root = rootTransform.get();
    Transform* rig = Hips();
    while (rig && rig->parent() != root) rig = rig->parent();
    if (!rig || rig == Hips() || rig->gameObject()->GetComponent<Rigidbody>()) return;
    // Already in place: within 0.0001 of the root (1e-8 when squared) and nearly unturned. The
    // absolute value is needed because a quaternion and its negative are the same rotation.
    if (rig->localPosition().sqrMagnitude() < 1e-8f && std::fabs(Quaternion::Dot(rig->localRotation(), Quaternion::identity())) > 1.0f - 1e-7f) return;
    // The root takes the rig's place and the rig sits on it again; every bone keeps where it lies.
    const Vector3 at = rig->position();
    const Quaternion turn = rig->rotation();
    root->SetPositionAndRotation(at, turn);
    rig->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
}

Transform* RagdollWakeUper::Hips() const {
    if (!rootTransform) return nullptr;
    if (Transform* h = Bone(platform::HumanBone::Hips)) return h;
    if (Transform* h = rootTransform->Find("metarig/mixamorig:Hips")) return h;
    if (Transform* h = rootTransform->Find("mixamorig:Hips")) return h;
    return rootTransform->Find("metarig/hips");
}

// Only two changes get through: Ragdolled to BlendToAnim on true, and Animated to Ragdolled on
// false. Calls in other states return at once, so a knock-down asked for during the blend is
// ignored.
void RagdollWakeUper::SetRagdollWakeUpStatus(bool wakeUp) {
    if (!wakeUp) {
        if (CurrentState != RagdollState::Animated) return;
        // Stops the pending `PutBack`; left running, it would stand the person up while the body
        // lies on the ground again.
        StopAllRoutines();
        if (anim) anim->set_enabled(false);
        SetBodiesKinematic(false);
        CurrentState = RagdollState::Ragdolled;
        if (rdStatus) rdStatus->CheckWakeUpAbility();
        return;
    }
    if (CurrentState != RagdollState::Ragdolled) return;
    rdEndTime = platform::Time::time();
    // Comes before the animator starts and the poses are stored, as both depend on where the root
    // and the rig are.
    HomeRig();
    if (anim) anim->set_enabled(true);
    // From here the get-up animation drives the bones.
    SetBodiesKinematic(true);
    CurrentState = RagdollState::BlendToAnim;
    // The lying pose, in world space, is what `LateUpdate` blends away from; it stays right while
    // the root moves under it.
    for (BodyPart& p : bodyParts)
        if (p.Transform) {
            p.StoredPosition = p.Transform->position();
            p.StoredRotation = p.Transform->rotation();
        }
    Transform* hips = Hips();
    rdHipPosition = hips ? hips->position() : transform()->position();
    Transform* head = Bone(platform::HumanBone::Head);
    rdHeadPosition = head ? head->position() : rdHipPosition;
    Transform* lt = Bone(platform::HumanBone::LeftToes);
    Transform* rt = Bone(platform::HumanBone::RightToes);
    // Both feet must be measured at the same joint, so one missing toe bone sends both sides to
    // the foot bones.
    if (!lt || !rt) {
        lt = Bone(platform::HumanBone::LeftFoot);
        rt = Bone(platform::HumanBone::RightFoot);
    }
    rdFeetPosition = lt && rt ? (lt->position() + rt->position()) * 0.5f : rdHipPosition;
    // Lying on the back: the hips face up.
    const bool onBack = hips && hips->forward().y > 0.0f;
    currentReplaceTime = onBack ? WakeUpFromBackAnimationLength : WakeUpFromChestAnimLength;
    if (anim && anim->runtimeAnimatorController()) anim->SetBool(onBack ? GetUpFromBackKey : GetUpFromChestKey, true);
    knockdownTime = platform::Time::time();
}

namespace {
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }
}  // namespace

// Works in two overlapping steps: in the first 0.05 s it places the root, and through the whole
// blend it mixes each part's stored rotation with the current one. Positions are left to the
// animation, except for the hips, whose position is mixed too.
void RagdollWakeUper::LateUpdate() {
    if (CurrentState != RagdollState::BlendToAnim || !rootTransform) return;
    const float now = platform::Time::time();
    if (now - rdEndTime <= getUpTransTime) {
        // The root goes to the ground under the hips, where the person will stand; the parts keep
        // their lying pose through the blend below.
        // The root moves by what the animated hips lack to reach the lying hips. Without a get-up
        // animation nothing poses the bones, and the root goes straight under the hips.
        Transform* animatedHips = Hips();
        const bool animated = anim && anim->runtimeAnimatorController() && animatedHips;
        // Example along x: with the root at 4.5, the animated hips at 5 and the lying hips at 4,
        // the root goes to 3.5 and carries the animated hips to 4.
        Vector3 p = animated ? rootTransform->position() + (rdHipPosition - animatedHips->position()) : rdHipPosition;
        float best = -1000.0f;
        bool found = false;
        platform::ScratchList<platform::RaycastHit> hits;
        platform::Physics::RaycastAll(platform::Ray(p + Vector3(0, 0.2f, 0), Vector3::down()), *hits, platform::Maths::Infinity,
                                      RayLayerMask);
        for (const platform::RaycastHit& hit : hits) {
            Transform* t = hit.collider() ? hit.collider()->transform() : nullptr;
            if (t && t->IsChildOf(rootTransform.get())) continue;
            // The highest surface wins: hits at 3.0 and 3.4 give 3.4.
            best = std::max(best, hit.point().y);
            found = true;
        }
        // With no ground found the root keeps its height: the "none" height of -1000 would stand
        // the person up a kilometre below the city.
        rootTransform->set_position(Vector3(p.x, found ? best : rootTransform->position().y, p.z));
        // Heading: the animated body turns to lie along the ragdoll, head to feet.
        Transform* head = Bone(platform::HumanBone::Head);
        Transform* lf = Bone(platform::HumanBone::LeftFoot);
        Transform* rf = Bone(platform::HumanBone::RightFoot);
        Vector3 lying = Flat(rdHeadPosition - rdFeetPosition).normalized();
        // Compared flat, so that only the heading changes; a missing bone or a nearly upright pose
        // gives zero and skips the turn.
        Vector3 posed = head && lf && rf ? Flat(head->position() - (lf->position() + rf->position()) * 0.5f) : Vector3::zero();
        posed = posed.magnitude() < 0.00001f ? Vector3::zero() : posed.normalized();
        if (animated && lying != Vector3::zero() && posed != Vector3::zero())
            rootTransform->set_rotation(rootTransform->rotation() * Quaternion::FromToRotation(posed, lying));
    }
    // A blend time of 0 (or less) ends the blend at once instead of dividing by it.
    const float b = BlendTime > 0.0f ? std::clamp(1.0f - (now - rdEndTime - getUpTransTime) / BlendTime, 0.0f, 1.0f) : 0.0f;
    Transform* hips = Hips();
    // `b` is 1 for the stored pose and 0 for the animated one. With a `BlendTime` of 0.5 it stays
    // 1 up to 0.05 s, is 0.5 at 0.3 s and reaches 0 at 0.55 s.
    for (BodyPart& part : bodyParts) {
        Transform* t = part.Transform.get();
        // The root is skipped: it was placed above, and blending it toward its stored rotation
        // would undo the turn.
        if (!t || t == rootTransform.get()) continue;
        if (t == hips) t->set_position(Vector3::Lerp(t->position(), part.StoredPosition, b));
        t->set_rotation(Quaternion::Slerp(t->rotation(), part.StoredRotation, b));
    }
    if (b <= 0.0f) {
        const Vector3 e = rootTransform->eulerAngles();
        rootTransform->set_rotation(Quaternion::Euler(0.0f, e.y, 0.0f));
        if (anim && anim->runtimeAnimatorController()) {
            anim->SetBool(GetUpFromBackKey, false);
            anim->SetBool(GetUpFromChestKey, false);
        }
        CurrentState = RagdollState::Animated;
        // The wait starts at the end of the blend: with the default blend, a length of 2 s ends
        // the ragdoll about 2.55 s after the get-up began.
        StartRoutine(PutBack(currentReplaceTime));
    }
}

// Called from `WakeUpCheck` about once a second while the body is restless, so after 10 s the
// damage comes at about 10 a second before any reduction.
void RagdollWakeUper::TryWakeup() {
    if (!IsPlayer() || !IsArmed()) return;
    const float now = platform::Time::time();
    if (now - knockdownTime <= ForceWakeupTime) return;
    const Vector3 centre = transform()->position();
    const int bigDynamic = platform::LayerNames::NameToLayer("BigDynamic");
    // A negative layer number can't be shifted into a mask, so the push is left out then.
    if (bigDynamic >= 0)
        for (platform::Collider* c : platform::Physics::OverlapSphere(centre, PushRigidbodiesRadius, 1 << bigDynamic)) {
            Rigidbody* body = c->GetComponentInParent<Rigidbody>();
            // As an impulse: a force over one step would not stir a car.
            if (body && !body->isKinematic())
                body->AddExplosionForce(PushForce, centre, PushRigidbodiesRadius, 0.0f, platform::ForceMode::Impulse);
        }
    if (rdStatus) rdStatus->OnHit(DamageType::Instant, nullptr, PeriodicDamage, centre, Vector3::zero(), 0.0f);
    // Turns each limb that has a body halfway to its unturned local rotation: one bent by 60
    // degrees goes to 30.
    if (now - resistTime > ResistTimeout) {
        for (BodyPart& part : bodyParts) {
            Transform* t = part.Transform.get();
            if (t && t->gameObject()->GetComponent<Rigidbody>())
                t->set_localRotation(Quaternion::Slerp(t->localRotation(), Quaternion::identity(), 0.5f));
        }
        resistTime = now;
    }
}

platform::Routine RagdollWakeUper::PutBack(float delay) {
    co_await platform::WaitForSeconds(delay);
    DeInitRagdoll(false, true, false);
}

// A player's own health takes the loss straight away and the get-up goes on; an NPC is knocked
// back down, and its health is brought up to date only when `DeInitRagdoll` puts it back alive.
void RagdollWakeUper::OnHealthChange(float amount) {
    if (IsPlayer()) {
        if (mainHitEntity) mainHitEntity->Health.Change(-amount);
        return;
    }
    SetRagdollWakeUpStatus(false);
}

void RagdollWakeUper::Drowning(float waterDepth) {
    if (IsPlayer()) return;
    SetRagdollWakeUpStatus(false);
    Transform* hips = Hips();
    if (!hips) return;
    // A component already on the hips is used again, and its clean-up event isn't added twice.
    auto* drowning = hips->gameObject()->GetComponent<RagdollDrowning>();
    if (!drowning) {
        drowning = hips->gameObject()->AddComponent<RagdollDrowning>();
        platform::Ref<RagdollDrowning> link = drowning;
        if (PoolManager* pool = PoolManager::InstanceOrNull())
            pool->AddBeforeReturnEvent(gameObject(), PoolEventProcessor::PoolEvent([link](GameObject*) {
                if (RagdollDrowning* d = link.get()) platform::Object::Destroy(d);
            }));
    }
    drowning->Init(hips, waterDepth);
}

// The person is placed and the animator and status are shut down in both cases; then a dead body
// is left lying for its time, while a living person takes over the ragdoll's health and is
// switched on again. A null `mainObject` means the ragdoll has already ended.
void RagdollWakeUper::DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly) {
    GameObject* person = mainObject.get();
    if (!person) return;
    // Cleared first: the death handling below may end the ragdoll again from inside.
    mainObject = nullptr;
    Transform* hips = Hips();
    Transform* root = rootTransform.get();
    if (root) {
        // A dead or instantly ended body leaves the person at the hips, where the body lies; after
        // a get-up the root stands on the ground and is used instead.
        Transform* at = (mainObjectDead || instantly) && hips ? hips : root;
        person->transform()->set_position(at->position());
        person->transform()->set_rotation(root->rotation());
    }
    if (anim) {
        anim->set_runtimeAnimatorController(nullptr);
        anim->set_enabled(false);
    }
    if (rdStatus) rdStatus->DeInit();
    HitEntity* entity = mainHitEntity.get();
    Human* human = mainHuman.get();
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (mainObjectDead) {
        // A body that dies in its get-up falls as it is.
        if (CurrentState != RagdollState::Ragdolled) SetBodiesKinematic(false);
        if (callOnDieEvent && entity) entity->OnDieEventCaller();
        if (ragDollDestroyTime > 0.0f) {
            // A human only gets the time of removal written down; other ragdolls are queued in the
            // pool. At 0 or less neither happens.
            if (human)
                human->DestroyRagdollTime = platform::Time::time() + ragDollDestroyTime;
            else if (pool && root)
                pool->ReturnToPoolWithDelay(root->gameObject(), ragDollDestroyTime);
        }
    } else {
        // The ragdoll's health is the one that counts, and it overwrites whatever the person has.
        // `RagdollStatus::DeInit` above leaves it readable.
        if (entity && rdStatus) entity->Health.Current = rdStatus->Health.Current;
        if (human)
            human->ClearCurrentRagdoll();
        else if (pool && root)
            pool->ReturnToPool(root->gameObject());
        if (human && IsPlayer()) {
            // The camera comes back to the standing player.
            if (CameraManager* cm = CameraManager::Instance()) {
                if (cm->GetCurrentCameraMode() != cm->ActivateModeOnStart.get()) cm->ResetCameraMode();
                cm->SetCameraTarget(person->transform());
                if (CameraMode* mode = cm->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
            }
            const Vector3 e = person->transform()->eulerAngles();
            person->transform()->set_rotation(Quaternion::Euler(0.0f, e.y, 0.0f));
            human->set_enabled(true);
            human->CheckReloadOnWakeUp();
        }
        // Comes last, so the person is switched on with place and health already set.
        person->SetActive(true);
    }
    if (Transform* parent = transform()->parent()) RagdollMark::Setup(parent->gameObject());
    CurrentState = RagdollState::Ragdolled;
    if (pool) pool->ReturnToPool(gameObject());
}

// ---- RagdollStatus ----

void RagdollStatus::Awake() {
    HitEntity::Awake();
    rigidbodies.reserve(kRigBodiesKept);
    damageRecievers.reserve(kRigBodiesKept);
    // The bones' hit receivers are added at every knock-down and removed at its end: the first
    // ragdoll of the game finds their room made.
    platform::RecycledBlocks::MakeAhead(sizeof(RagdollDamageReciever), static_cast<int>(kRigBodiesKept));
}

void RagdollStatus::Init(float maxHp, float currentHp, const ::Defence& defence, GameObject* rootObject, ::Faction faction) {
    EntityManager::Instance().RegisterLivingRagdoll(this);
    Health.Setup(currentHp, maxHp);
    Defence.Set(defence);
    Faction = faction;
    Dead = false;
    mainRootObject = rootObject;
    // A player may get up at a bone speed of up to 0.3, an NPC only at up to 0.1.
    canNotWakeUpSpeed = wakeUper && wakeUper->IsPlayer() ? CanNotWakeUpSpeedPlayer : CanNotWakeUpSpeedNpc;
    rigidbodies.clear();
    if (rootObject) {
        std::vector<Rigidbody*>& bodies = BodiesScratch();
        bodies.clear();
        rootObject->GetComponentsInChildren<Rigidbody>(bodies, true);
        for (Rigidbody* b : bodies) rigidbodies.emplace_back(b);
        bodies.clear();
    }
    if (CharacterWaterSensor* sensor = WaterSensor.get()) sensor->Init(this);
    SetUpRecievers(rootObject, faction);
}

void RagdollStatus::SetUpRecievers(GameObject* rootObject, ::Faction faction) {
    damageRecievers.clear();
    constexpr auto sourced = SourcedBonesNames();
    for (const auto& body : rigidbodies) {
        Rigidbody* rb = body.get();
        if (!rb) continue;
        GameObject* bone = rb->gameObject();
        // Bodies outside the named bones get no receiver but stay in `rigidbodies`, so
        // `ApplyForce` still moves them.
        if (std::find(sourced.begin(), sourced.end(), bone->name()) == sourced.end()) continue;
        auto* reciever = bone->GetComponent<RagdollDamageReciever>();
        if (!reciever) reciever = bone->AddComponent<RagdollDamageReciever>();
        reciever->RdStatus = this;
        reciever->Faction = faction;
        reciever->set_NPCShootVectorOffset(Vector3::zero());
        reciever->rootParent = rootObject ? rootObject->transform() : nullptr;
        reciever->rigidBody = rb;
        // A hit of 10 counts as 50 on the head and 10 elsewhere.
        reciever->DamageMultiplier = bone->name() == HeadName ? HeadDamageMultiplier : DefaultDamageMultiplier;
        if (bone->name() == ChestName && BoneSource)
            if (PoolManager* pool = PoolManager::InstanceOrNull()) {
                // Resetting the local place below makes a reused sensor sit on the bone whatever
                // pose it had; `RagdollDamageReciever::DeInit` gives it back.
                GameObject* sensor = pool->GetFromPool(BoneSource.get());
                sensor->transform()->SetParent(bone->transform(), false);
                sensor->transform()->set_localPosition(Vector3::zero());
                sensor->transform()->set_localRotation(Quaternion::identity());
                reciever->RecieverSensor = sensor;
            }
        damageRecievers.emplace_back(reciever);
    }
}

// A force of 4 gives 6 on `bodyPart` and 4 on the rest before `Human::BoundThrow`. As a velocity
// change it ignores mass; with a null `bodyPart` all bodies get the plain force.
void RagdollStatus::ApplyForce(Rigidbody* bodyPart, const Vector3& force) {
    for (const auto& body : rigidbodies)
        if (Rigidbody* rb = body.get())
            rb->AddForce(Human::BoundThrow(rb == bodyPart ? force * ToSpecificBodyForceCounter : force), platform::ForceMode::VelocityChange);
}

void RagdollStatus::DeInit() {
    StopRoutine(check);
    for (const auto& r : damageRecievers)
        if (RagdollDamageReciever* reciever = r.get()) {
            // The sensor must be returned before the receiver that holds it is destroyed.
            reciever->DeInit();
            platform::Object::Destroy(reciever);
        }
    damageRecievers.clear();
    rigidbodies.clear();
    EntityManager::Instance().UnregisterRagdoll(this);
}

// Replaces any running check, so at most one loop drives the get-up. An inactive object starts
// none.
void RagdollStatus::CheckWakeUpAbility() {
    if (!gameObject()->activeInHierarchy()) return;
    StopRoutine(check);
    check = StartRoutine(WakeUpCheck());
}

// Calm when every bone that takes hits is slow enough (also when there are none).
bool RagdollStatus::Calm() const {
    for (const auto& r : damageRecievers)
        if (r && r->Magnitude() > canNotWakeUpSpeed) return false;
    return true;
}

// Looks first at 2 s and then about every second: a body that comes to rest at 3.4 s is seen at 4
// s. The loop ends with the get-up and starts again only through `CheckWakeUpAbility`.
platform::Routine RagdollStatus::WakeUpCheck() {
    co_await platform::WaitForSeconds(2.0f);
    while (true) {
        if (Calm()) {
            if (wakeUper) wakeUper->SetRagdollWakeUpStatus(true);
            co_return;
        }
        if (wakeUper) wakeUper->TryWakeup();
        co_await platform::WaitForSeconds(CheckWakeUpAbilityPeriod);
    }
}

void RagdollStatus::Drowning(float waterDepth, float) {
    if (wakeUper) wakeUper->Drowning(waterDepth);
    if (!Dead) OnDie(DamageType::Bullet);
    for (const auto& b : rigidbodies)
        if (b) b->set_velocity(Vector3::zero());
}

void RagdollStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                          float defenceReduction) {
    // Same rule as every hit: a negative or undefined amount is no hit.
    if (Dead || !(damage >= 0.0f)) return;
    HitEntity* person = wakeUper ? wakeUper->OriginHitEntity() : nullptr;
    // Copied before the base call, so that a death it leads to finds the value already on the
    // person.
    if (person) person->KilledByAbillity = KilledByAbillity;
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
    // If the hit led to `OnDie` and an NPC's ragdoll ended, `mainObject` is null by now and
    // nothing more is passed on.
    if (wakeUper && wakeUper->IsArmed()) wakeUper->OnHealthChange(damage);
}

void RagdollStatus::OnDie(DamageType) {
    if (Dead) return;
    // Set before the person dies, so a call back into `OnDie` or `OnHit` from there returns at
    // once.
    Dead = true;
    RagdollWakeUper* w = wakeUper.get();
    HitEntity* person = w ? w->OriginHitEntity() : nullptr;
    if (person) {
        person->KilledByAbillity = KilledByAbillity;
        person->Die(LastHitOwner.get());
    }
    // Only an NPC's ragdoll is ended here. If the person's death has already ended it,
    // `DeInitRagdoll` finds no `mainObject` and returns.
    if (w && !w->IsPlayer()) w->DeInitRagdoll(true, true, false);
}
