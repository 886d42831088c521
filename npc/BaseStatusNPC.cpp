/*
 * Turns damage, collisions and abrupt movement into an NPC's alarm, knock-down and death. Physics
 * contacts pass through OnCollisionEnter and TakeCollision into OnHit, which alarms the
 * neighbourhood before handing the damage to HitEntity; a death ends in OnDie with a drop and the
 * return to the pool. Beside that path, FixedUpdate drives a throttled VelocityCheck that compares
 * positions between its runs. Instances are reused, so OnEnable restarts the movement tracking,
 * and Init and DeInit bracket each taking from the pool.
 */
#include "npc/BaseStatusNPC.h"

#include "foundation/GameManager.h"
#include "missions/PickUpManager.h"
#include "vehicles/Transformer.h"
#include "npc/BaseNPC.h"
#include "npc/SpecificNPCLinks.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "vehicles/VehicleStatus.h"

using platform::GameObject;
using platform::Vector3;

int BaseStatusNPC::bigDynamicLayerNumber = -1;

BaseStatusNPC::BaseStatusNPC() : slowUpdateProc([this] { VelocityCheck(); }, 1.0f) {}

// A copy gets a throttle of its own: the original's would call back into the original.
BaseStatusNPC::BaseStatusNPC(const BaseStatusNPC& o)
    : HitEntity(o),
      IInitable(o),
      SmartActionType(o.SmartActionType),
      BaseNPC(o.BaseNPC),
      canDropEnergy(o.canDropEnergy),
      isTransformer(o.isTransformer),
      slowUpdateProc([this] { VelocityCheck(); }, 1.0f) {}

void BaseStatusNPC::Awake() {
    HitEntity::Awake();
    // The controllers listen to these at every take of the pooled person: their lists are made
    // with the copy.
    OnHitEvent.Prepare();
    DiedEvent.Prepare();
    if (bigDynamicLayerNumber < 0) bigDynamicLayerNumber = platform::LayerNames::NameToLayer("BigDynamic");
    if (!BaseNPC) BaseNPC = GetComponent<::BaseNPC>();
    isTransformer = GetComponent<Transformer>() != nullptr;
}

// A reused body can reappear far from its last position; without this reset the jump would count
// as speed and could knock it over.
void BaseStatusNPC::OnEnable() {
    lastPosition = transform()->position();
    checkSpeedTimer = CheckSpeedTime;
}

void BaseStatusNPC::FixedUpdate() { slowUpdateProc.ProceedOnFixedUpdate(); }

void BaseStatusNPC::Init() {
    // Repeated calls do nothing until DeInit clears the flag, so the setup happens once per
    // taking.
    if (initialised) return;
    initialised = true;
    if (::BaseNPC* npc = BaseNPC.get())
        if (SpecificNPCLinks* links = npc->SpecificNpcLinks.get())
            SmartActionType = static_cast<enum SmartActionType>(links->SmartActionType);
    Initialization(true);
}

void BaseStatusNPC::DeInit() { initialised = false; }

void BaseStatusNPC::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                          float defenceReduction) {
    // The alarm goes out first because the hit can kill and send this object back to the pool.
    // Hits without an owner, such as a bump against an ordinary object, raise no alarm.
    if (owner) EntityManager::Instance().OverallAlarm(owner, this, transform()->position(), AlarmShoutRange);
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
}

void BaseStatusNPC::OnStatusAlarm(HitEntity* disturber) {
    if (::BaseNPC* npc = BaseNPC.get()) npc->OnAlarm(disturber);
}

void BaseStatusNPC::OnCollisionEnter(const platform::Collision& collision) {
    if (collision.contactCount() == 0) return;
    const platform::ContactPoint first = collision.GetContact(0);
    TakeCollision(collision.relativeVelocity(), first.normal(), first.point(), collision.gameObject());
}

// The impact is the part of the relative velocity along the normal. Both multipliers apply before
// the threshold and stack: an impact of 4 is ignored by itself, but from a BigDynamic object
// striking from behind it becomes 4 * 3 * 2 = 24, passes 10 and deals 24 damage.
void BaseStatusNPC::TakeCollision(const Vector3& relativeVelocity, const Vector3& normal, const Vector3& point, GameObject* other) {
    float impact = Vector3::Dot(relativeVelocity, normal);
    if (other && bigDynamicLayerNumber >= 0 && other->layer() == bigDynamicLayerNumber) impact *= OnBigDynamicCollisionForceCounter;
    if (Vector3::Dot(transform()->forward(), relativeVelocity.normalized()) > 0.2f) impact *= OnBackCollisionRelativeForceCouter;
    if (!(std::fabs(impact) >= CollisionTreshold)) return;
    HitEntity* driver = nullptr;
    if (other)
        if (auto* status = other->GetComponent<Game::Vehicle::VehicleStatus>()) driver = status->GetVehicleDriver();
    // A separating contact (negative impact) hurts nothing: the hit path never heals.
    OnHit(DamageType::Collision, driver, impact * CollisionDamageFactor, point, normal.normalized(), 0.0f);
    // A killing hit has laid the body down already.
    if (!Dead) KnockDown();
}

void BaseStatusNPC::KnockDown() {}

void BaseStatusNPC::VelocityCheck() {
    const float dt = slowUpdateProc.DeltaTime();
    const Vector3 p = transform()->position();
    // Height is left out, so a plain fall does not count as speed.
    const Vector3 d(p.x - lastPosition.x, 0.0f, p.z - lastPosition.z);
    const float speed = dt > 0.0f ? d.magnitude() / dt : 0.0f;
    lastPosition = p;
    // Grace time after enabling: with runs 1 s apart the 2 s timer covers the first two, and the
    // third can knock down. lastPosition is already updated above, so the first counted run
    // measures just its own interval.
    if (checkSpeedTimer > 0.0f) {
        checkSpeedTimer -= dt;
        return;
    }
    if (speed > MinVelocityToFall && !Dead) KnockDown();
}

void BaseStatusNPC::DropPickup() {
    PickUpManager* pickups = PickUpManager::Instance();
    const Vector3 at = transform()->position() + transform()->right();
    PlayerManager* registry = PlayerManager::Instance();
    const ::Player* player = registry ? registry->Player.get() : nullptr;
    // The limit is inclusive: at 25 of 100 health the player gets the pack, at 26 not.
    if (player && player->Health.Current <= player->Health.Max * MinPlayerHealthProcentForHealthPack) {
        pickups->GenerateHealthPackOnPoint(at, Game::PickUps::HealthPackType::Random);
        return;
    }
    const bool transformersGame = Game::Managers::GameManager::Instance() && Game::Managers::GameManager::Instance()->IsTransformersGame;
    if (isTransformer && transformersGame) {
        pickups->GenerateEnergyOnPoint(at);
        return;
    }
    if (!transformersGame) pickups->GenerateMoneyOnPoint(at);
}

void BaseStatusNPC::OnDie(DamageType damageType) {
    if (Dead) return;
    HitEntity::OnDie(damageType);
    // A missing pick-up template costs the drop only, never the rest of the death.
    try {
        DropPickup();
    } catch (const platform::Exception& e) {
        platform::Debug::LogError(e.what());
    }
    // Comes last, because DropPickup reads the drop point from this object's transform.
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gameObject());
}
