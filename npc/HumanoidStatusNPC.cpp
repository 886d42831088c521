/*
 * Damages a human NPC, reports the player's hits and kills as crimes, and swaps the body for a
 * pooled ragdoll when it falls or dies. The ReplaceOnRagdoll overloads end in Swap, which poses a
 * pooled copy like the body and then switches the NPC's own object off. currentRagdoll is the
 * state they share: while it is set, Swap does nothing and OnDie turns to the wake-upper instead.
 * It is cleared when that ragdoll goes back to the pool or when DeInit runs.
 */
#include "npc/HumanoidStatusNPC.h"

#include "weapons/EffectDifferentiator.h"

#include <algorithm>
#include <vector>

#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "npc/RagdollDrowning.h"
#include "npc/RagdollMark.h"
#include "npc/RagdollStatus.h"
#include "platform/core/Exception.h"
#include "platform/core/ScratchList.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "npc/BaseNPC.h"
#include "player/CharacterWaterSensor.h"
#include "player/EntityManager.h"
#include "player/Human.h"
#include "player/PlayerDieManager.h"
#include "weapons/EffectDifferentiator.h"

using platform::GameObject;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

namespace {

constexpr float AlarmShoutRange = 20.0f;

// The ragdoll part takes the body part's world pose, the small-dynamic layer and the start velocity,
// then each of its children does the same from the body's child of the same name.
void CopyPose(Transform* source, Transform* target, int layer, const Vector3& velocity) {
    // The parent is placed before its children: these are world poses, so moving a parent
    // afterwards would carry the placed children away with it.
    target->set_position(source->position());
    target->set_rotation(source->rotation());
    target->set_localScale(source->localScale());
    if (layer >= 0) target->gameObject()->set_layer(layer);
    if (Rigidbody* rb = target->gameObject()->GetComponent<Rigidbody>()) rb->set_velocity(velocity);
    for (int i = 0; i < target->childCount(); ++i) {
        Transform* child = target->GetChild(i);
        // Children are matched by name, not by index, and the first match wins. A ragdoll child
        // with no namesake in the body is skipped with its whole subtree, which then gets no pose,
        // layer or velocity from here.
        for (int j = 0; j < source->childCount(); ++j)
            if (source->GetChild(j)->gameObject()->name() == child->gameObject()->name()) {
                CopyPose(source->GetChild(j), child, layer, velocity);
                break;
            }
    }
}

// The ragdoll wears the body's colours, so one ragdoll template serves every colouring.
void WearColours(Transform* model, Transform* ragdoll) {
    auto* from = model->gameObject()->GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
    auto* to = ragdoll->gameObject()->GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
    // Without a first material on the body's renderer the ragdoll keeps the materials it already
    // has.
    if (from && to && from->sharedMaterial()) to->set_sharedMaterials(from->sharedMaterials());
}

}  // namespace

int HumanoidStatusNPC::SmallDynamicLayerNumber = -1;

void HumanoidStatusNPC::Awake() {
    BaseStatusNPC::Awake();
    // Looked up once and shared by all human NPCs. If the result is still negative, the next Awake
    // tries again, and CopyPose leaves the layers alone meanwhile.
    if (SmallDynamicLayerNumber < 0) SmallDynamicLayerNumber = platform::LayerNames::NameToLayer("SmallDynamic");
    ::RagdollWakeUper::PrepareRagdollCopies(Ragdoll.get(), RagdollWakeUper.get());
    // The swap lists the ragdoll's bodies; made here, so a knock-down in play takes no heap.
    if (Ragdoll) platform::ScratchList<Rigidbody*>::Keep(1, 32);
}

void HumanoidStatusNPC::Init() {
    if (initialised) return;
    BaseStatusNPC::Init();
    if (CharacterWaterSensor* sensor = WaterSensor.get()) sensor->Init(this);
}

Transform* HumanoidStatusNPC::FindHips(Transform* root) {
    if (!root) return nullptr;
    if (Transform* h = root->Find(HipsPath)) return h;
    if (Transform* h = root->Find("metarig/mixamorig:Hips")) return h;
    return root->Find("mixamorig:Hips");
}

void HumanoidStatusNPC::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos,
                              const Vector3& hitVector, float defenceReduction) {
    // The owner may be null, as it is for Drowning, so it is tested before its faction is read.
    // The report comes before the base class handles the damage.
    if (owner && owner->Faction == ::Faction::Player) Game::Factions::FactionsManager::Instance()->PlayerAttackHuman(this);
    BaseStatusNPC::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
}

void HumanoidStatusNPC::Drowning(float waterHeight, float counter) {
    IsInWater = true;
    // The damage grows with counter: 0.5 gives 12 * 0.5 = 6. With no owner, the hit is never
    // reported as the player's.
    OnHit(DamageType::Water, nullptr, DeductedHpForDrowning * counter, Vector3::zero(), Vector3::zero(), 0.0f);
    LastWaterHeight = waterHeight;
}

void HumanoidStatusNPC::OnDie(DamageType damageType) {
    // Once Dead is set, a further call ends here, so the same death is not reported as a crime
    // twice.
    if (Dead) return;
    if (HitEntity* last = LastHitOwner.get(); last && last->Faction == ::Faction::Player)
        Game::Factions::FactionsManager::Instance()->CommitedACrime();
    // A standing NPC gets a ragdoll that cannot wake. One already knocked down has its ragdoll in
    // play, and a second Swap would do nothing, so the wake-upper of the present one is shut down
    // instead.
    if (!currentRagdoll) ReplaceOnRagdoll(false, damageType);
    else if (::RagdollWakeUper* wake = currentWakeUper.get()) wake->DeInitRagdoll(true, false, false);
    BaseStatusNPC::OnDie(damageType);
}

void HumanoidStatusNPC::KnockDown() {
    if (Ragdollable) ReplaceOnRagdoll(!Dead, DamageType::Bullet);
}

void HumanoidStatusNPC::ReplaceOnRagdoll(bool canWakeUp, DamageType damageType) {
    GameObject* ignored = nullptr;
    ReplaceOnRagdoll(canWakeUp, ignored, damageType);
}

void HumanoidStatusNPC::ReplaceOnRagdoll(bool canWakeUp, const Vector3& force, DamageType damageType) {
    GameObject* ragdoll = nullptr;
    ReplaceOnRagdoll(canWakeUp, ragdoll, damageType);
    // Swap leaves this null when it did nothing, for example because a ragdoll is already out; the
    // force is then dropped.
    if (!ragdoll) return;
    if (Transform* hips = FindHips(ragdoll->transform()))
        if (Rigidbody* rb = hips->gameObject()->GetComponent<Rigidbody>()) {
            // A blast's throw as a bounded speed change: the raw impulse would send the body kilometres.
            const float mass = std::max(rb->mass(), 1e-3f);
            // Dividing the impulse by the mass gives a speed change: 200 on hips of mass 10 asks
            // for 20, which BoundThrow then limits. It comes on top of the start velocity from
            // CopyPose.
            rb->AddForce(Human::BoundThrow(force / mass), platform::ForceMode::VelocityChange);
        }
}

// The kick's own damage reaches the person while it lies: the ragdoll starts with the health the kick
// leaves, so getting up does not give it back.
void HumanoidStatusNPC::ReplaceOnRagdoll(float health, GameObject*& ragdoll) { Swap(health > 0.0f, ragdoll, std::min(health, Health.Current)); }

void HumanoidStatusNPC::ReplaceOnRagdoll(bool canWakeUp, GameObject*& ragdoll, DamageType damageType) {
    // The -1 makes Swap use Health.Current. The pointer to the parameter is good only during this
    // call, so Swap must not store it or capture it in a pool event.
    Swap(canWakeUp, ragdoll, -1.0f, &damageType);
}

EffectDifferentiator::RagdollType HumanoidStatusNPC::EffectFor(DamageType damageType) {
    switch (damageType) {
        case DamageType::Bubble: return EffectDifferentiator::RagdollType::Bubble;
        case DamageType::Ballon: return EffectDifferentiator::RagdollType::ballon;
        case DamageType::Net: return EffectDifferentiator::RagdollType::Net;
        default: return EffectDifferentiator::RagdollType::Fire;
    }
}

// Cleared first, `ragdoll` is set only once the copy is posed and active, so callers can take null
// to mean that no swap happened. A copy that cannot wake gets a mark and perhaps a return timer;
// one that can gets a wake-upper.
void HumanoidStatusNPC::Swap(bool canWakeUp, GameObject*& ragdoll, float currentHealth, const DamageType* damageType) {
    ragdoll = nullptr;
    if (!Ragdoll || currentRagdoll) return;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    GameObject* templ = Ragdoll.get();
    // Only a body that stays down may take the ragdoll specific to its last damage type; one that
    // can get up keeps its own.
    if (!canWakeUp && !IsTransformer)
        if (PlayerDieManager* die = PlayerDieManager::Instance())
            if (GameObject* specific = die->GetSpecificRagdoll(LastDamageType)) templ = specific;
    GameObject* copy = pool->GetFromPool(templ);
    if (!copy) throw platform::Exception("Current ragdoll for object " + gameObject()->name() + " not inited!");
    currentRagdoll = copy;
    platform::Ref<HumanoidStatusNPC> self = this;
    pool->AddBeforeReturnEvent(copy, PoolEventProcessor::PoolEvent([self](GameObject* back) {
        // The returning object is compared because the NPC may have moved on: if DeInit forgot
        // ragdoll A and a later Swap took B, A's return must not clear the link to B.
        if (HumanoidStatusNPC* npc = self.get(); npc && npc->currentRagdoll.get() == back) npc->currentRagdoll = nullptr;
    }));
    copy->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    // The cap limits the start speed: a damage of 100 becomes 30 and scales the hit vector by 30 /
    // 5 = 6, while a damage of 10 scales it by 2. The capped value stays in LastDamage.
    if (LastDamage > VelocityTreshold) LastDamage = VelocityTreshold;
    ragdollStartVelocity = LastHitVector * (LastDamage / VelocityReduction);
    // The copy stays inactive while its bodies are freed and its pose, colours and effect type are
    // set, so it becomes active already in the body's pose.
    copy->SetActive(false);
    // The parts lie free from here: the template's bodies, and those of a copy back from a get-up,
    // are kinematic, and would hold the body standing in the pose it was taken in.
    {
        platform::ScratchList<Rigidbody*> bodies;
        copy->GetComponentsInChildren<Rigidbody>(*bodies, true);
        for (Rigidbody* b : bodies) b->set_isKinematic(false);
    }
    ::BaseNPC* npc = BaseNPC.get();
    // The pose comes from the visible model when the NPC has one, otherwise from this object's own
    // hierarchy.
    Transform* model = npc && npc->RootModel ? npc->RootModel->transform() : transform();
    CopyPose(model, copy->transform(), SmallDynamicLayerNumber, ragdollStartVelocity);
    WearColours(model, copy->transform());
    // The ragdoll shows the effect of how the body went down (burning, netted, balloons, a bubble).
    EffectDifferentiator* effects = damageType ? copy->GetComponent<EffectDifferentiator>() : nullptr;
    if (effects) effects->type = EffectFor(*damageType);
    copy->SetActive(true);
    if (effects) effects->isActualSpawm = true;
    copy->transform()->SetParent(nullptr, true);
    ragdoll = copy;
    gameObject()->SetActive(false);
    if (IsInWater) {
        auto* drowning = copy->AddComponent<::RagdollDrowning>();
        drowning->Init(FindHips(copy->transform()), LastWaterHeight);
        platform::Ref<::RagdollDrowning> link = drowning;
        // The drowning component belongs to this use of the copy only. It is destroyed before the
        // return, or the next NPC to get the copy would start with it.
        pool->AddBeforeReturnEvent(copy, PoolEventProcessor::PoolEvent([link](GameObject*) {
            if (::RagdollDrowning* d = link.get()) platform::Object::Destroy(d);
        }));
    }
    if (!canWakeUp) {
        if (Transform* hips = FindHips(copy->transform())) RagdollMark::Setup(hips->gameObject());
        if (RagdollDestroyTime > 0.0f) pool->ReturnToPoolWithDelay(copy, RagdollDestroyTime);
        return;
    }
    if (!RagdollWakeUper) return;
    ::RagdollWakeUper* wake = copy->GetComponentInChildren<::RagdollWakeUper>(true);
    // A copy that already carries a wake-upper reuses it. Otherwise one is taken from the pool and
    // put at the hips, or at the ragdoll's root when no hips are found.
    if (!wake) {
        wake = pool->GetFromPool(RagdollWakeUper.get());
        if (!wake) return;
        Transform* hips = FindHips(copy->transform());
        wake->transform()->SetParent(hips ? hips : copy->transform(), false);
        wake->transform()->set_localPosition(Vector3::zero());
        wake->transform()->set_localRotation(platform::Quaternion::identity());
    }
    currentWakeUper = wake;
    // Zero or more overrides the health: with 80 left, an override of 50 hands over 50, while -1
    // hands over 80.
    wake->Init(gameObject(), Health.Max, currentHealth >= 0.0f ? currentHealth : Health.Current, Defence, Faction);
}

Transform* HumanoidStatusNPC::GetRagdollHips() const {
    GameObject* r = currentRagdoll.get();
    return r ? FindHips(r->transform()) : nullptr;
}

void HumanoidStatusNPC::DeInit() {
    BaseStatusNPC::DeInit();
    IsInWater = false;
    // Only the links are dropped; the ragdoll is not returned here. Left set, currentRagdoll would
    // make Swap refuse the next knock-down of a reused NPC.
    currentRagdoll = nullptr;
    currentWakeUper = nullptr;
}
