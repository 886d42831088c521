/*
 * Takes a vehicle from damage through smoke and fire to its wreck, and readies the body for its
 * next use. A hit lowers the health, the health fraction picks the smoke, and critical smoke
 * lights a fire whose own hits drain the rest. Death kills the driver, then, if the templates are
 * set, spawns a wreck and an explosion and takes the body apart. Callbacks run before a pool
 * return reset what the life changed, on the body as on the wreck, whose thrown wheels are
 * gathered again.
 */
#include "vehicles/VehicleStatus.h"

#include <cmath>

#include "camera/CameraCollision.h"
#include "camera/Configs.h"
#include "foundation/PoolManager.h"
#include "npc/DriverStatus.h"
#include "npc/FactionsManager.h"
#include "platform/core/ScratchList.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleSpecific.h"
#include "weapons/Explosion.h"
#include "weapons/HitEffects.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace Game::Vehicle {

namespace {
// Delegate tags: one callback of each kind per status on a body.
const char kIgnoreTag = 0;
// Only the addresses of these tags matter: they differ although the values are all zero, which
// keeps the callbacks of one status apart.
const char kResetTag = 0;
const char kWheelsTag = 0;

PoolManager* Pool() { return PoolManager::InstanceOrNull(); }
}  // namespace

// ---- Health ----

float VehicleStatus::HealthProcent() const {
    // Written as a negated comparison so that a NaN maximum also ends here, along with zero and
    // negative ones, before the division.
    if (!(Health.Max > 0.0f)) return 0.0f;
    // The default rounding mode rounds halves to even: 7.5 tenths read 8, 2.5 read 2.
    const double tenths = static_cast<double>(Health.Current / Health.Max) * 10.0;
    // The result moves in steps of a tenth: 37 of 100 gives 3.7, rounds to 4 and reads 0.4. The
    // smoke thresholds are compared with this rounded value.
    return static_cast<float>(std::nearbyint(tenths) / 10.0);
}

HitEntity* VehicleStatus::GetVehicleDriver() const {
    return rootDrivableVehicle ? rootDrivableVehicle->CurrentDriver.get() : nullptr;
}

// Fills only what is still empty, so it can be called from OnEnable, Initialization and
// OnDieAction in any order.
void VehicleStatus::FindRoot() {
    if (!rootDrivableVehicle) rootDrivableVehicle = GetComponentInParent<DrivableVehicle>();
    if (!rootObject && rootDrivableVehicle) rootObject = rootDrivableVehicle->gameObject();
}

void VehicleStatus::OnEnable() {
    FindRoot();
    // A body back from its pool comes back alive, healthy and without smoke or fire.
    if (GameObject* body = rootObject.get())
        if (PoolManager* pool = Pool()) {
            // The callback hangs on the body's object, not on this one, so it holds a Ref and
            // checks it instead of trusting a raw pointer.
            platform::Ref<VehicleStatus> self(this);
            pool->AddBeforeReturnEvent(body, PoolEventProcessor::PoolEvent::WithTarget(this, &kResetTag, [self](GameObject*) {
                if (VehicleStatus* s = self.get()) s->OnBodyReturn();
            }));
        }
}

// Health is set up before the smoke is updated, because the smoke is chosen from the health.
// Clearing burned lets IgniteCar light the body again in its next life.
void VehicleStatus::OnBodyReturn() {
    Dead = false;
    burned = false;
    Health.Setup();
    EntityManager::Instance().Register(this);
    UpdateSmokeState();
}

void VehicleStatus::Initialization(bool setUpHealth) {
    HitEntity::Initialization(setUpHealth);
    // Without setUpHealth the current health and smoke are kept, yet the vehicle still counts as
    // alive afterwards.
    if (setUpHealth) {
        Health.Current = Health.Max;
        UpdateSmokeState();
    }
    Dead = false;
    if (!MainCollider) MainCollider = GetComponent<platform::Collider>();
    FindRoot();
}

// ---- Smoke ----

VehicleStatus::SmokeState VehicleStatus::CalculateSmokeState(float fraction, SmokeState current) {
    // The first threshold strictly below the fraction wins, so a higher threshold must stand
    // before a lower one or it would never be picked. With 0.5 before 0.2, a fraction of 0.5 fails
    // the first and takes the second. A fraction above none of them keeps the current state.
    for (const SmokeRate& rate : SmokeRates)
        if (rate.threshold < fraction) return rate.state;
    return current;
}

const VehicleStatus::Smoke* VehicleStatus::GetCurrentSmoke(SmokeState state) const {
    for (const Smoke& s : CarSmokes)
        if (s.SmokeState == state) return &s;
    return nullptr;
}

// Both references are dropped with the return, since the pool may hand the same copy to another
// vehicle.
void VehicleStatus::ReturnSmoke() {
    for (auto& ps : currentSmokeParticleSystems)
        if (ps) ps->Stop();
    currentSmokeParticleSystems.clear();
    if (GameObject* smoke = currentSmoke.get())
        if (PoolManager* pool = Pool()) pool->ReturnToPool(smoke);
    currentSmoke = nullptr;
}

void VehicleStatus::UpdateSmokeState() {
    GameObject* anchor = SmokePoint.get();
    // Without a smoke point the state itself stays unchanged too, and with it the Critical test
    // that OnHit makes.
    if (!anchor) return;
    const SmokeState next = CalculateSmokeState(HealthProcent(), currentSmokeState);
    // Hits within the same state leave the running smoke alone instead of restarting it.
    if (next == currentSmokeState) return;
    // Stored before the smoke is looked up, so a state with no particle template still counts and
    // can still lead to fire.
    currentSmokeState = next;
    ReturnSmoke();
    const Smoke* smoke = GetCurrentSmoke(next);
    PoolManager* pool = Pool();
    if (!smoke || !smoke->SmokeParticle || !pool) return;
    GameObject* copy = pool->GetFromPool(smoke->SmokeParticle.get());
    if (!copy) return;
    copy->transform()->SetParent(anchor->transform());
    copy->transform()->set_localPosition(Vector3::zero());
    copy->transform()->set_localRotation(Quaternion::identity());
    currentSmoke = copy;
    platform::ScratchList<platform::ParticleSystem*> systems;
    // The list includes the systems further down in the copy, so each one is started by itself and
    // remembered for ReturnSmoke to stop.
    copy->GetComponentsInChildren<platform::ParticleSystem>(*systems, true);
    for (platform::ParticleSystem* ps : systems) {
        currentSmokeParticleSystems.emplace_back(ps);
        ps->Play(false);
    }
}

// ---- Hits ----

namespace {
// The player at the wheel rams as his seated driver entity, which stands for him.
bool ByThePlayer(const HitEntity* owner) {
    // A null owner fails both casts, so the fire's own hits, which have no attacker, don't count
    // as the player's.
    if (dynamic_cast<const ::Player*>(owner)) return true;
    const auto* seat = dynamic_cast<const DriverStatus*>(owner);
    return seat && seat->IsPlayer();
}
}  // namespace

void VehicleStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                          float defenceReduction) {
    if (Dead) return;
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    // Decided before the damage is dealt: should the hit end in death, DeInitOnExplosion gets the
    // player out, and the answer would come too late.
    const bool playersVehicle = pim && pim->inVehicle && rootDrivableVehicle && pim->LastDrivableVehicle.get() == rootDrivableVehicle.get();
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
    if (playersVehicle) {
        ::Player* p = PlayerInteractionsManager::Player();
        // While a transformer player drives, hits bring neither smoke nor fire. For any player,
        // damage to the vehicle he sits in doesn't touch his relations, as this branch returns
        // first.
        if (p && p->IsTransformer) return;
        UpdateSmokeState();
        if (currentSmokeState == SmokeState::Critical) IgniteCar();
        return;
    }
    UpdateSmokeState();
    if (currentSmokeState == SmokeState::Critical) IgniteCar();
    if (ByThePlayer(owner)) WorsenRelations();
}

// The offence is against the driver, so ramming or shooting an empty vehicle costs the player no
// standing here.
void VehicleStatus::WorsenRelations() {
    HitEntity* driver = GetVehicleDriver();
    if (!driver) return;
    if (auto* factions = Game::Factions::FactionsManager::InstanceOrNull()) factions->PlayerAttackHuman(driver);
}

void VehicleStatus::SpecifficEffect(const Vector3& hitPos) {
    if (auto* sparks = Game::Character::Extras::SparksHitEffect::Instance()) sparks->Emit(hitPos);
}

// ---- Fire ----

void VehicleStatus::IgniteCar() {
    // The hit that led here may already have put the vehicle away, and an inactive one isn't lit.
    if (!gameObject()->activeInHierarchy() || burned) return;
    // Set before the routine starts, because each of the fire's hits passes through OnHit and
    // comes back here while the smoke is critical. Without the flag every tick would start another
    // fire.
    burned = true;
    if (DrivableVehicle* body = rootDrivableVehicle.get())
        if (VehicleController* c = body->GetComponentInChildren<VehicleController>()) c->DisableEngine();
    StartRoutine(CarBurned());
}

// The first hit falls before the first wait, the others a second apart. If the full 10 is taken
// each time, 35 health is gone at the fourth hit, three seconds in. The loop has no end of its
// own; Repair stops it.
platform::Routine VehicleStatus::CarBurned() {
    for (;;) {
        // No attacker: a vehicle that burns out has nobody as its killer.
        OnHit(DamageType::Instant, nullptr, 10.0f, transform()->position(), transform()->up(), 0.0f);
        co_await platform::WaitForSeconds(1.0f);
    }
}

// Any amount puts out the fire, even one that leaves the smoke critical. In that case the next hit
// lights it again, since OnHit tests the state and not a change of it.
void VehicleStatus::Repair(float amount) {
    Health.Change(amount);
    UpdateSmokeState();
    if (!burned) return;
    if (DrivableVehicle* body = rootDrivableVehicle.get())
        if (VehicleController* c = body->GetComponentInChildren<VehicleController>()) c->EnableEngine();
    // The burning loop must stop before burned is cleared, or a later fire would run beside the
    // old one and double the damage.
    StopAllRoutines();
    burned = false;
}

// ---- Death ----

void VehicleStatus::OnDie(DamageType) { OnDieAction(false); }

void VehicleStatus::OnDieAction(bool notDie) {
    // A true notDie turns the call into nothing, and a vehicle already dead doesn't die twice.
    if (notDie || Dead) return;
    FindRoot();
    if (HitEntity* driver = GetVehicleDriver()) {
        // Handed over before Die, so the driver's death has the same last attacker as the
        // vehicle's. The driver is dealt with first, while the body still names him; further down
        // he is made to get out.
        driver->LastHitOwner = LastHitOwner;
        if (ByThePlayer(LastHitOwner.get()))
            if (auto* factions = Game::Factions::FactionsManager::InstanceOrNull()) factions->CommitedACrime();
        driver->Die(LastHitOwner.get());
    }
    HitEntity::OnDie(DamageType::Energy);
    // Wreck and explosion are needed together. If either template is missing, the entity is dead
    // but the body stays in the scene and isn't taken apart.
    if (!DestroyReplace || !Explosion) return;
    // The wreck comes first because the explosion gets it, with this object, in its ignore list.
    // Both come before the teardown, as they are placed by the body's position and rotation.
    SpawnWreck();
    if (PoolManager* pool = Pool()) {
        Transform* body = rootObject ? rootObject->transform() : transform();
        if (GameObject* blast = pool->GetFromPool(Explosion.get(), body->position(), body->rotation()))
            if (auto* e = blast->GetComponent<Game::Weapons::Explosion>()) {
                GameObject* ignored[] = {destroyedObject.get(), gameObject()};
                e->Init(LastHitOwner.get(), ignored);
            }
    }
    DeInitOnExplosion();
}

void VehicleStatus::SpawnWreck() {
    PoolManager* pool = Pool();
    if (!pool) return;
    Transform* body = rootObject ? rootObject->transform() : transform();
    // The offset is added along the world axes and isn't turned with the body: an offset of one
    // unit up lifts the wreck upwards even when the car lies on its roof.
    GameObject* wreck = pool->GetFromPool(DestroyReplace.get(), body->position() + DestroyOffset, body->rotation());
    if (!wreck) return;
    wreck->transform()->set_position(body->position() + DestroyOffset);
    wreck->transform()->set_rotation(body->rotation());
    if (auto* rb = wreck->GetComponent<platform::Rigidbody>()) {
        // Three pushes add up: straight up, along the last hit in proportion to its damage, and a
        // random spin about each axis between minus and plus DeadVelocity.
        rb->AddForce(Vector3::up() * DeadVelocity);
        rb->AddForce(LastHitVector * LastDamage);
        rb->AddTorque(Vector3(platform::Random::Range(-DeadVelocity, DeadVelocity), platform::Random::Range(-DeadVelocity, DeadVelocity),
                              platform::Random::Range(-DeadVelocity, DeadVelocity)));
    }
    destroyedObject = wreck;
    // A wreck with loose wheels runs its own delay so that it can collect them first; any other is
    // left to the pool's timer.
    if (auto* wreckage = wreck->GetComponent<DestroyedCar>()) {
        wreckage->Init();
        wreckage->DeInitWithDelay(ReplacementDestroyTime);
    } else {
        pool->ReturnToPoolWithDelay(wreck, ReplacementDestroyTime);
    }
}

void VehicleStatus::DeInitOnExplosion() {
    DrivableVehicle* body = rootDrivableVehicle.get();
    if (!body) return;
    // The driver's exit and the body's own shutdown come first, and DestroyVehicle last, once
    // everything borrowed or still alive has been taken out from under the body.
    body->GetOut();
    body->DeInit();
    PoolManager* pool = Pool();
    // The attachment belongs to the pool, so it goes back before the body that carries it is
    // destroyed. The smoke follows for the same reason.
    if (pool)
        if (CarSpecific* model = body->GetComponentInChildren<CarSpecific>()) pool->ReturnToPool(model->gameObject());
    ReturnSmoke();
    Transform* bt = body->transform();
    // Finds a player still parented under the body. He is detached before DestroyVehicle so that
    // he doesn't go with it, and set one unit to the body's left; his ragdoll is pushed the same
    // way.
    if (::Player* p = body->GetComponentInChildren<::Player>()) {
        p->transform()->SetParent(nullptr);
        p->transform()->set_position(p->transform()->position() - bt->right());
        p->Die();
        if (!p->IsTransformer)
            // A body thrown out without a ragdoll (none made yet) has nothing to push.
            if (GameObject* ragdoll = p->GetCurrentRagdoll())
                for (platform::Rigidbody* rb : ragdoll->GetComponentsInChildren<platform::Rigidbody>())
                    rb->AddForce(bt->right() * -CorpseVelocityPower);
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) pim->ResetGetInOutButtons();
    }
    body->DestroyVehicle();
}

// ---- The camera ----

void VehicleStatus::SetCameraIgnoreCollision() {
    // Each marker added is remembered, so that RemoveCameraIgnoreCollision destroys exactly these
    // and no marker put there by someone else.
    ignoreCollisionsInstance.emplace_back(gameObject()->AddComponent<IgnoreCollision>());
    for (const auto& extra : AdditionalColliders)
        if (extra) ignoreCollisionsInstance.emplace_back(extra->AddComponent<IgnoreCollision>());
    if (DrivableVehicle* body = rootDrivableVehicle.get())
        if (PoolManager* pool = Pool()) {
            platform::Ref<VehicleStatus> self(this);
            // Bound to the body's return, so a vehicle that goes back to its pool while still
            // driven doesn't carry the markers into its next life.
            pool->AddBeforeReturnEvent(body->gameObject(), PoolEventProcessor::PoolEvent::WithTarget(this, &kIgnoreTag, [self](GameObject*) {
                if (VehicleStatus* s = self.get()) s->RemoveCameraIgnoreCollision();
            }));
        }
}

void VehicleStatus::RemoveCameraIgnoreCollision() {
    for (auto& marker : ignoreCollisionsInstance)
        if (IgnoreCollision* m = marker.get()) platform::Object::Destroy(m);
    ignoreCollisionsInstance.clear();
}

platform::TypeInfo& DescribeType(platform::TypeTag<VehicleStatus::Smoke>) {
    using S = VehicleStatus::Smoke;
    // A field added to Smoke is described only if it gets its own entry here.
    return platform::TypeBuilder<S>("Game.Vehicle.VehicleStatus+Smoke")
        .Field("SmokeState", &S::SmokeState)
        .Field("SmokeParticle", &S::SmokeParticle)
        .Info();
}

// ---- The wreck ----

void DestroyedCar::Init() {
    // Recorded on the first Init only, while the wheels are still in place; later lives reuse the
    // list. The poses are local, so they hold wherever the wreck is spawned.
    if (startedTranforms.empty()) {
        for (const auto* list : {&LeftWheels, &RightWheels})
            for (const auto& wheel : *list)
                if (platform::Rigidbody* rb = wheel.get())
                    startedTranforms.push_back({rb->gameObject(), rb->transform()->localPosition(), rb->transform()->localRotation()});
    }
    // However the wreck goes back (its own delay, or a sweep of the pools), its wheels go back with it.
    if (PoolManager* pool = Pool()) {
        platform::Ref<DestroyedCar> self(this);
        pool->AddBeforeReturnEvent(gameObject(), PoolEventProcessor::PoolEvent::WithTarget(this, &kWheelsTag, [self](GameObject*) {
            if (DestroyedCar* w = self.get()) w->PutWheelsBack();
        }));
    }
    const Vector3 right = transform()->right();
    for (const auto& wheel : LeftWheels)
        if (platform::Rigidbody* rb = wheel.get()) {
            // Detached before the push, so the wheel moves free of the wreck. Left wheels go
            // against the wreck's right axis and right wheels along it, so both fly outwards.
            rb->transform()->SetParent(nullptr);
            rb->AddForce(-right * WheelPushStrength);
        }
    for (const auto& wheel : RightWheels)
        if (platform::Rigidbody* rb = wheel.get()) {
            rb->transform()->SetParent(nullptr);
            rb->AddForce(right * WheelPushStrength);
        }
}

// Can run twice for one return, from the delay and then from the pool's callback; the second run
// writes the same poses again.
void DestroyedCar::PutWheelsBack() {
    for (const StartedTranform& t : startedTranforms) {
        GameObject* wheel = t.Object.get();
        if (!wheel) continue;
        // The parent is set first because the poses that follow are relative to it.
        wheel->transform()->SetParent(transform());
        wheel->transform()->set_localPosition(t.LocalPosition);
        wheel->transform()->set_localRotation(t.LocalRotation);
        if (auto* rb = wheel->GetComponent<platform::Rigidbody>()) {
            // Speeds left from the throw would otherwise carry over into the wreck's next use.
            rb->set_velocity(Vector3::zero());
            rb->set_angularVelocity(Vector3::zero());
        }
    }
}

void DestroyedCar::DeInitWithDelay(float delay) { StartRoutine(DeInitAfter(delay)); }

platform::Routine DestroyedCar::DeInitAfter(float delay) {
    co_await platform::WaitForSeconds(delay);
    // The wheels hang under no parent by now, so they are gathered before the wreck goes back;
    // returning it alone would leave them lying in the scene.
    PutWheelsBack();
    if (PoolManager* pool = Pool()) pool->ReturnToPool(gameObject());
}

}  // namespace Game::Vehicle
