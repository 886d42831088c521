/*
 * Moves a humanoid between its standing body and a ragdoll, and drives its footsteps, swimming and
 * attack state. Hard collisions, excessive speed and death lead to ReplaceOnRagdoll, which poses a
 * ragdoll like the model, switches the body off and, for a knock-down, hands over to a
 * RagdollWakeUper. ClearCurrentRagdoll undoes the ragdoll side: specificRagdoll_ tells it whether
 * currentRagdoll goes back to the pool or is merely hidden. Initialization must run before the
 * weapon methods have any effect, since it finds the weapon controller. The surface sensor feeds
 * the water state, the footsteps and the swimming height.
 */
#include "player/Human.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "missions/PickUpManager.h"
#include "npc/RagdollDrowning.h"
#include "npc/RagdollStatus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/ScratchList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/AnimationController.h"
#include "player/CharacterPropsController.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerManager.h"
#include "player/SurfaceSensor.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/RangedWeapon.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

int Human::chatacterLayerNumber = -1;
int Human::bigDynamicLayerNumber = -1;

// The callback captures this very object, so the copy constructor builds its own instead of
// copying one that would check the other body.
Human::Human() : slowUpdateProc([this] { SlowUpdate(); }, 1.0f) {}

// Designer data and links are copied; run-time state (ragdoll, counts, caches) starts afresh.
Human::Human(const Human& o)
    : HitEntity(o),
      audioSource(o.audioSource),
      footsteps(o.footsteps),
      SwimSplashes(o.SwimSplashes),
      SwimOffset(o.SwimOffset),
      SwimLerpMult(o.SwimLerpMult),
      DamagePerDrow(o.DamagePerDrow),
      WaterEffect(o.WaterEffect),
      PickupPrefab(o.PickupPrefab),
      PlayerThug(o.PlayerThug),
      Ragdoll(o.Ragdoll),
      RagdollWakeUper(o.RagdollWakeUper),
      DestroyTime(o.DestroyTime),
      LayerNumber(o.LayerNumber),
      rootModel(o.rootModel),
      IsTransformer(o.IsTransformer),
      OnCollisionKnockingTreshold(o.OnCollisionKnockingTreshold),
      Remote(o.Remote),
      slowUpdateProc([this] { SlowUpdate(); }, 1.0f) {}

bool Human::IsPlayerBody() const { return dynamic_cast<const Player*>(this) != nullptr; }

void Human::Awake() {
    // Replaces the base creation step: no defence capacity hint.
    lastPosition = transform()->position();
    if (chatacterLayerNumber == -1) chatacterLayerNumber = platform::LayerNames::NameToLayer("Character");
    if (bigDynamicLayerNumber == -1) bigDynamicLayerNumber = platform::LayerNames::NameToLayer("BigDynamic");
    if (RagdollWakeUper)
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->InitPoolingPrefab(RagdollWakeUper->gameObject(), 2);
    ::RagdollWakeUper::PrepareRagdollCopies(Ragdoll.get(), RagdollWakeUper.get());
    FindMotorAndSensor();
}

// The motor's sensor wins whenever it has one; the body's own is looked up only while no sensor is
// known. A motor found earlier is kept, so this is cheap to call again.
void Human::FindMotorAndSensor() {
    if (!animController) animController = GetComponent<Game::Character::CharacterController::AnimationController>();
    if (animController && animController->SurfaceSensor) surfaceSensor_ = animController->SurfaceSensor;
    if (!surfaceSensor_) surfaceSensor_ = GetComponent<SurfaceSensor>();
}

void Human::Initialization(bool setUpHealth) {
    HitEntity::Initialization(setUpHealth);
    if (!rootModel) {
        std::vector<platform::Animator*> anims;
        gameObject()->GetComponentsInChildren<platform::Animator>(anims, true);
        // Going backwards picks the last animator listed below the body; the body's own is
        // skipped. With animators on the body, on A and then on B, B's object becomes the root
        // model.
        for (auto it = anims.rbegin(); it != anims.rend(); ++it)
            if ((*it)->gameObject() != gameObject()) {
                rootModel = (*it)->gameObject();
                break;
            }
    }
    platform::Debug::Log("000000000000000");
    ScriptsInitialization();
    if (!audioSource) audioSource = GetComponent<platform::AudioSource>();
    if (!audioSource) audioSource = gameObject()->AddComponent<platform::AudioSource>();
}

void Human::ScriptsInitialization() {
    // Forgetting the cached motor forces a fresh lookup, which matters when the component on the
    // body has been replaced.
    animController = nullptr;
    FindMotorAndSensor();
    weaponController = GetComponent<WeaponController>();
}

// Brings a pooled body back to life with full health and no old listeners. Unlike Initialization
// it leaves the root model, audio source, motor and weapon controller as they were found.
void Human::Init() {
    Health.Setup();
    Dead = false;
    DiedEvent.Clear();
    EntityManager::Instance().Register(this);
}

void Human::DeInit() { ClearCurrentRagdoll(); }

void Human::OnEnable() {
    // Restarting from the current position keeps a move made while the body was off from being
    // measured as speed. The timer adds a grace period in which VelocityCheck knocks nothing down.
    lastPosition = transform()->position();
    checkSpeedTimer = CheckSpeedTime;
    FindMotorAndSensor();
}

void Human::FixedUpdate() {
    slowUpdateProc.ProceedOnFixedUpdate();
    // Without a sensor the flag keeps its last value.
    if (surfaceSensor_) IsInWater = surfaceSensor_->InWater();
    // Zero means that no timed removal is pending, so the time is reset once the ragdoll is
    // cleared.
    if (DestroyRagdollTime != 0.0f && platform::Time::time() >= DestroyRagdollTime) {
        ClearCurrentRagdoll();
        DestroyRagdollTime = 0.0f;
    }
}

void Human::VelocityCheck() {
    const float dt = slowUpdateProc.DeltaTime();
    const Vector3 p = transform()->position();
    // Height is left out, so falling or jumping does not count as being carried. Moving 25 units
    // sideways in one second gives 25, above the limit of 22, and lays the body down.
    const Vector3 d(p.x - lastPosition.x, 0.0f, p.z - lastPosition.z);
    const float speed = dt > 0.0f ? d.magnitude() / dt : 0.0f;
    // Stored before the grace period returns, so the first real check measures its own interval
    // and not the whole way since the body was enabled.
    lastPosition = p;
    if (checkSpeedTimer > 0.0f) {
        checkSpeedTimer -= dt;
        return;
    }
    if (speed > MinVelocityToFall && !RDCollInvul()) ReplaceOnRagdoll(true, false);
}

void Human::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                  float defenceReduction) {
    // The damage comes first and the alarm after it, so a fatal hit still alerts those nearby.
    // Hits without an owner, such as drowning, alarm nobody.
    HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
    if (owner) EntityManager::Instance().OverallAlarm(owner, this, transform()->position(), AlarmShoutRange);
}

void Human::Drowning(float, float drowningDamageMult) {
    if (Dead) return;
    // The rate is scaled to one fixed step: 10 per second with a multiplier of 1 and a step of
    // 0.02 s takes 0.2 each call, before defence. It therefore expects to be called once per fixed
    // step.
    OnHit(DamageType::Water, nullptr, DamagePerDrow * drowningDamageMult * platform::Time::fixedDeltaTime(), Vector3::zero(),
          Vector3::zero(), 0.0f);
}

// Names the driver as the owner of a vehicle hit, so that the alarm and a kill are credited to a
// person. Null means the hit has no owner.
HitEntity* Human::FindCollisionDriver(const platform::Collision& collision) const {
    GameObject* other = collision.gameObject();
    if (!other) return nullptr;
    auto* status = other->GetComponentInChildren<Game::Vehicle::VehicleStatus>();
    return status ? status->GetVehicleDriver() : nullptr;
}

void Human::OnCollisionEnter(const platform::Collision& collision) {
    // A body without a wake-up helper takes no collision damage at all, and neither does one in
    // water. The contact count is tested here because the first contact is read below.
    if (!RagdollWakeUper || IsInWater || collision.contactCount() == 0) return;
    const Vector3 v = collision.relativeVelocity();
    const platform::ContactPoint first = collision.GetContact(0);
    const Vector3 n = first.normal();
    // Only the speed along the contact normal counts, so a glancing touch stays weak. A straight
    // push at 6 is below the default threshold of 10, but from a big dynamic object it becomes 18
    // and knocks a non-player body down.
    float impact = Vector3::Dot(v, n);
    platform::Collider* other = collision.collider();
    // The test for a non-negative layer keeps an unresolved layer number of -1 from matching
    // anything.
    if (other && other->gameObject()->layer() == bigDynamicLayerNumber && bigDynamicLayerNumber >= 0 && !IsPlayerBody())
        impact *= OnBigDynamicCollisionForceCounter;
    // A velocity that runs the way the body faces means the blow comes from behind. The 0.2 limit
    // accepts directions up to about 78 degrees off the forward axis, and the factor stacks with
    // the one above.
    if (Vector3::Dot(transform()->forward(), v.normalized()) > 0.2f) impact *= OnBackCollisionRelativeForceCouter;
    // The contact normal points at this body and the velocity is the other side's, so a real hit is
    // positive; a negative or undefined impact is no hit and knocks nothing down.
    if (!(impact >= OnCollisionKnockingTreshold)) return;
    // The impact itself is the damage, so an impact of 18 deals 18 before defence.
    OnHit(DamageType::Collision, FindCollisionDriver(collision), impact, first.point(), n.normalized(), 0.0f);
    OnCollisionSpecific(collision);
}

void Human::OnCollisionSpecific(const platform::Collision&) {
    // The hit just dealt may have killed the body, in which case OnDie has already dealt with it
    // and a ragdoll that can wake up would be wrong.
    if (!Dead && !RDCollInvul()) ReplaceOnRagdoll(true, false);
}

void Human::OnDie(DamageType damageType) {
    HitEntity::OnDie(damageType);
    // A body still inside its pool's hierarchy is handled by the pool.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<PoolManager>()) return;
    // A missing pick-up template costs the drop only, never the rest of the death.
    try {
        DropPickup();
    } catch (const platform::Exception& e) {
        platform::Debug::LogError(e.what());
    }
    // Comes last because it lays the body down and returns it to the pool, while the drop above
    // still needs the body's position and facing.
    OnDieSpecific();
}

void Human::DropPickup() {
    if (IsPlayerBody()) return;
    PickUpManager* pickups = PickUpManager::Instance();
    const Vector3 p = transform()->position();
    const Vector3 f = transform()->forward();
    pickups->GenerateMoneyOnPoint(p - f);
    PlayerManager* registry = PlayerManager::Instance();
    const ::Player* player = registry ? registry->Player.get() : nullptr;
    // A player at 50 health or less gets a health pack in place of ammunition, not in addition to
    // it.
    if (player && player->Health.Current <= MinPlayerHealthToHealthPack) {
        pickups->GenerateHealthPackOnPoint(p + f, Game::PickUps::HealthPackType::Random);
        return;
    }
    // Ranged is reported only when both the controller and its current weapon exist, so the next
    // line can use them without a check.
    if (GetWeaponType() == WeaponArchetype::Ranged)
        pickups->GenerateBulletsOnPoint(p + f, weaponController->CurrentWeapon()->AmmoType);
}

WeaponArchetype Human::GetWeaponType() const {
    const Weapon* w = weaponController ? weaponController->CurrentWeapon() : nullptr;
    return w ? w->Archetype : WeaponArchetype::Melee;
}

void Human::CheckReloadOnWakeUp() {
    if (weaponController) weaponController->CheckReloadOnWakeUp();
}

void Human::OnDieSpecific() {
    // A body killed while knocked down stays in the ragdoll it already lies in. Otherwise the
    // ragdoll must be made before the pool takes the body, because its pose and parent are copied
    // from it.
    if (!currentRagdoll) ReplaceOnRagdoll(false, IsInWater);
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gameObject());
}

Rigidbody* Human::MainRigidbody() {
    if (!mainRigidbody) mainRigidbody = GetComponent<Rigidbody>();
    // Records that somebody has asked for the rigidbody; ReplaceOnRagdoll looks it up again and
    // stops it only in that case.
    mainRigidbodyResolved = true;
    return mainRigidbody.get();
}

void Human::ReplaceOnRagdoll(bool canWakeUp, bool isDrowning) {
    // A transformer's only form here is the robot: it is laid down only for good.
    if (IsTransformer && canWakeUp) return;
    GameObject* ignored = nullptr;
    ReplaceOnRagdoll(canWakeUp, ignored, isDrowning);
}

void Human::ReplaceOnRagdoll(bool canWakeUp, const Vector3& forceVector, bool isDrowning) {
    if (IsTransformer && canWakeUp) return;
    GameObject* ragdoll = nullptr;
    ReplaceOnRagdoll(canWakeUp, ragdoll, isDrowning);
    if (!ragdoll) return;
    // Skeletons come in two layouts, with the hips directly under the root or under a metarig
    // node. If neither is found, or the hips have no rigidbody, the ragdoll simply drops without a
    // throw.
    Transform* h = ragdoll->transform()->Find("mixamorig:Hips");
    if (!h) h = ragdoll->transform()->Find("metarig/mixamorig:Hips");
    if (Rigidbody* rb = h ? h->gameObject()->GetComponent<Rigidbody>() : nullptr)
        rb->AddForce(BoundThrow(forceVector), platform::ForceMode::VelocityChange);
}

Vector3 Human::BoundThrow(const Vector3& force) {
    const float m = force.magnitude();
    // The negated comparison also catches an undefined length, which becomes no throw. A force of
    // (30, 40, 0) has length 50 and is scaled by 15 / 50 to (9, 12, 0), keeping its direction.
    if (!(m > MaxThrowSpeed)) return std::isfinite(m) ? force : Vector3::zero();
    return force * (MaxThrowSpeed / m);
}

void Human::ReplaceOnRagdoll(bool canWakeUp, GameObject*& initRagdoll, bool isDrowning) {
    // Stays null when no ragdoll can be had, which is how the overload with a force knows there is
    // nothing to throw.
    initRagdoll = nullptr;
    const bool player = IsPlayerBody();
    GameObject* ragdoll = currentRagdoll.get();
    if (!ragdoll) {
        PoolManager* pool = PoolManager::InstanceOrNull();
        // A final ragdolling may take the death ragdoll of the last damage type. It is chosen only
        // when a new ragdoll is taken: a body already lying keeps the ragdoll it lies in, and with
        // it the record of where that ragdoll goes back to.
        specificRagdoll_ = nullptr;
        if (!canWakeUp && !IsTransformer)
            if (PlayerDieManager* die = PlayerDieManager::Instance()) specificRagdoll_ = die->GetSpecificRagdoll(LastDamageType);
        if (specificRagdoll_ && pool) {
            ragdoll = pool->GetFromPool(specificRagdoll_.get());
        } else if (player) {
            // The player's one shared ragdoll, made from its template the first time.
            PlayerManager* pm = PlayerManager::Instance();
            // Made once and then kept by the player manager. specificRagdoll_ stays null on this
            // path, so clearing hides the ragdoll instead of giving it to the pool.
            if (pm && !pm->PlayerRagdoll && Ragdoll) pm->PlayerRagdoll = platform::Instantiate(Ragdoll.get());
            ragdoll = pm ? pm->PlayerRagdoll.get() : nullptr;
        } else if (Ragdoll && pool) {
            // Another humanoid takes a copy of its own template: the player's ragdoll is never lent out.
            ragdoll = pool->GetFromPool(Ragdoll.get());
            // Remembering the template marks the ragdoll as borrowed, and ClearCurrentRagdoll
            // returns it to the pool because of that.
            specificRagdoll_ = Ragdoll;
        }
    }
    // Without a ragdoll the body stays active and standing; nothing on it has been switched off
    // yet.
    if (!ragdoll) return;
    // Set before the steps below because GetRagdollHips reads it for the drowning, the camera and
    // the wake-up helper.
    currentRagdoll = ragdoll;
    // The ragdoll is posed while inactive, so it becomes active with all matching bones already in
    // place.
    ragdoll->SetActive(false);
    CopyTransformRecurse(rootModel ? rootModel->transform() : transform(), ragdoll);
    platform::Debug::Log("Ragdoll is here");
    ragdoll->SetActive(true);
    ragdoll->transform()->SetParent(transform()->parent(), true);
    initRagdoll = ragdoll;

    // Switched off only after the pose was copied. When the body is enabled again, OnEnable
    // restarts its speed check.
    gameObject()->SetActive(false);
    if (mainRigidbodyResolved) {
        mainRigidbody = GetComponent<Rigidbody>();
        if (mainRigidbody) mainRigidbody->set_velocity(Vector3::zero());
    }
    if (animController) animController->Reset();
    if (isDrowning) {
        // Lives only as long as this ragdoll use: ClearCurrentRagdoll destroys it, so a reused
        // ragdoll does not go on drowning. Without a sensor the body's own height stands in for
        // the water surface.
        ragdollDrowning = ragdoll->AddComponent<::RagdollDrowning>();
        ragdollDrowning->Init(GetRagdollHips(), surfaceSensor_ ? surfaceSensor_->CurrWaterSurfaceHeight() : transform()->position().y);
    }

    if (player) {
        // The camera follows the lying body: the dead mode for good, the ragdoll set for a knock-down.
        if (CameraManager* cm = CameraManager::Instance()) {
            if (Transform* hipsT = GetRagdollHips()) cm->SetCameraTarget(hipsT);
            if (!canWakeUp) cm->SetMode(Modes::Type::Dead, false);
            else if (CameraMode* mode = cm->GetCurrentCameraMode()) mode->SetCameraConfigMode("Ragdoll");
        }
        // A knocked-down rider lets go of the board.
        if (canWakeUp) {
            CharacterPropsController* props = GetComponent<CharacterPropsController>();
            if (!props) props = CharacterPropsController::Instance();
            if (props) props->PropHandles(false);
        }
    }
    if (!canWakeUp) {
        // A DestroyTime of zero sets no removal time. With 5, a body laid down at time 100 is due
        // for clearing at 105.
        if (DestroyTime > 0.0f) DestroyRagdollTime = platform::Time::time() + DestroyTime;
        return;
    }
    if (!RagdollWakeUper) return;
    platform::Debug::Log("Character LayDown");
    ::RagdollWakeUper* wake = ragdoll->GetComponentInChildren<::RagdollWakeUper>(true);
    // A ragdoll that already carries a helper, even an inactive one, keeps it. Otherwise one is
    // taken from the pool and hung on the hips, so that it travels with the lying body.
    if (!wake) {
        PoolManager* pool = PoolManager::InstanceOrNull();
        Transform* hipsT = GetRagdollHips();
        if (!pool) return;
        wake = pool->GetFromPool(RagdollWakeUper.get());
        if (!wake) return;
        wake->transform()->SetParent(hipsT ? hipsT : ragdoll->transform(), false);
        wake->transform()->set_localPosition(Vector3::zero());
    }
    // Passes on the health, defence and faction of the body that was switched off, so the helper
    // works with the values held at the moment of the fall.
    wake->Init(gameObject(), Health.Max, Health.Current, Defence, Faction);
}

// Works from the parent down because positions and rotations are in world space: moving a parent
// afterwards would shift children already placed. The target decides which bones are visited; one
// with no namesake under the matching source bone keeps its local pose, along with everything
// below it.
void Human::CopyPose(Transform* source, Transform* target) {
    target->set_position(source->position());
    target->set_rotation(source->rotation());
    target->gameObject()->set_layer(LayerNumber);
    for (int i = 0; i < target->childCount(); ++i) {
        Transform* child = target->GetChild(i);
        for (int j = 0; j < source->childCount(); ++j)
            if (source->GetChild(j)->gameObject()->name() == child->gameObject()->name()) {
                CopyPose(source->GetChild(j), child);
                break;
            }
    }
}

void Human::CopyTransformRecurse(Transform* source, GameObject* ragdoll) {
    platform::ScratchList<Rigidbody*> bodies;
    ragdoll->GetComponentsInChildren<Rigidbody>(*bodies, true);
    // Lets physics move the bones; ClearCurrentRagdoll makes them kinematic again when the ragdoll
    // is put away.
    for (Rigidbody* b : bodies) b->set_isKinematic(false);
    CopyPose(source, ragdoll->transform());
}

void Human::ClearCurrentRagdoll() {
    GameObject* ragdoll = currentRagdoll.get();
    if (!ragdoll) return;
    // A remembered template means the ragdoll was borrowed from the pool. Null means the player's
    // shared one, which is only hidden and used again at the next fall.
    if (specificRagdoll_) {
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(ragdoll);
        specificRagdoll_ = nullptr;
    } else {
        platform::Debug::Log("Character StandUp");
        ragdoll->SetActive(false);
    }
    if (ragdollDrowning) platform::Object::Destroy(ragdollDrowning.get());
    platform::ScratchList<Rigidbody*> bodies;
    ragdoll->GetComponentsInChildren<Rigidbody>(*bodies, true);
    for (Rigidbody* b : bodies) b->set_isKinematic(true);
    // Cleared last, so that the next fall picks a new ragdoll; while it is set, ReplaceOnRagdoll
    // goes on using the same one.
    currentRagdoll = nullptr;
}

Transform* Human::GetRagdollHips() const {
    GameObject* r = currentRagdoll.get();
    if (!r) return nullptr;
    if (Transform* h = r->transform()->Find("metarig/mixamorig:Hips")) return h;
    return r->transform()->Find("mixamorig:Hips");
}

Transform* Human::GetHipsTransform(GameObject* model) { return model ? model->transform()->Find("metarig/mixamorig:Hips") : nullptr; }

Transform* Human::GetHips() {
    // A found bone is cached, while a failed search is repeated on the next call, for instance
    // once a root model has been set.
    if (!hips) hips = GetHipsTransform(rootModel.get());
    return hips.get();
}

Transform* Human::GetMetarig() {
    if (!metarig && rootModel) metarig = rootModel->transform()->Find("metarig");
    return metarig.get();
}

void Human::Footsteps() {
    if (animController) Footsteps(animController->GetForwardAmount(), animController->GetStrafeAmount());
}

void Human::Footsteps(float forwardAmount, float strafeAmount) {
    if (!surfaceSensor_ || !(surfaceSensor_->AboveGround() || surfaceSensor_->InWater())) return;
    platform::AudioSource* src = audioSource.get();
    if (!src) return;
    // The stronger of the two inputs sets the pace, and weak ones are slowed further. An input of
    // 0.5 gives 1.0, 0.25 gives 0.5 and then 0.125, and 0.1 ends at 0.05, which is silent.
    float a = 2.0f * std::max(std::fabs(forwardAmount), std::fabs(strafeAmount));
    if (a <= 0.6f) a /= lowInputMultiplier;
    if (a <= 0.1f) return;
    // An idle source first starts a footstep as its main clip; that clip's length then times the
    // one-shot sounds below.
    if (!src->isPlaying() && !footsteps.empty()) {
        src->set_clip(footsteps[static_cast<size_t>(footstepIndex) % footsteps.size()]);
        timeToClipEnd = src->clip() ? src->clip()->length() : 0.0f;
        src->Play();
        return;
    }
    // The countdown runs at the pace of the movement: at a pace of 1 a clip of 0.5 s is used up in
    // 0.5 s, at 0.125 in 4 s.
    timeToClipEnd -= a * platform::Time::deltaTime();
    // An empty footstep list ends the step here, even in water, so splashes need footsteps to be
    // set too.
    if (timeToClipEnd > 0.0f || footsteps.empty()) return;
    // Both indices advance together and wrap on their own list: three clips play as 0, 1, 2, 0.
    // With no splashes the splash index stays at 0.
    footstepIndex = footstepIndex + 1 >= static_cast<int>(footsteps.size()) ? 0 : footstepIndex + 1;
    SplashIndex = SplashIndex + 1 >= static_cast<int>(SwimSplashes.size()) ? 0 : SplashIndex + 1;
    timeToClipEnd = src->clip() ? src->clip()->length() : 0.0f;
    if (IsInWater) {
        if (!SwimSplashes.empty()) src->PlayOneShot(SwimSplashes[static_cast<size_t>(SplashIndex)]);
    } else {
        src->PlayOneShot(footsteps[static_cast<size_t>(footstepIndex)]);
    }
}

void Human::Swim() {
    if (!surfaceSensor_) return;
    const float target = surfaceSensor_->CurrWaterSurfaceHeight() + SwimOffset;
    Vector3 p = transform()->position();
    // Closes part of the gap each frame: with a multiplier of 5 and a frame of 0.02 s, a tenth of
    // it. The clamp keeps a frame longer than 0.2 s from overshooting the target height.
    p.y += (target - p.y) * std::clamp(SwimLerpMult * platform::Time::deltaTime(), 0.0f, 1.0f);
    transform()->set_position(p);
    // Swimmers fight with their fists only.
    if (weaponController)
        if (Weapon* w = weaponController->CurrentWeapon(); w && w->Name != "Fists") weaponController->ActivateFists();
}

const AttackState& Human::UpdateAttackState(bool attack) {
    // The state is a member handed out by reference, so it is reset first to keep the last attack
    // from leaking in, and a caller's view changes with the next call.
    attackState.Aim = false;
    attackState.CanAttack = false;
    attackState.MeleeAttackState = ::MeleeAttackState::None;
    attackState.RangedAttackState = ::RangedAttackState::None;
    attackState.RangedWeaponType = ::RangedWeaponType::None;
    attackState.MeleeWeaponType = MeleeWeapon::MeleeWeaponType::Hand;
    Weapon* weapon = weaponController ? weaponController->CurrentWeapon() : nullptr;
    auto* ranged = dynamic_cast<RangedWeapon*>(weapon);
    // Filled in even when no attack is wanted, so the kind of weapon held can be read at any time.
    if (ranged) attackState.RangedWeaponType = ranged->RangedWeaponType;
    if (!attack) return attackState;
    if (ranged) {
        // A ranged weapon is aimed as long as the attack is held, but may fire only when it
        // reports Shoot.
        attackState.Aim = true;
        attackState.RangedAttackState = ranged->GetRangedAttackState();
        attackState.CanAttack = attackState.RangedAttackState == ::RangedAttackState::Shoot;
    } else if (auto* melee = dynamic_cast<MeleeWeapon*>(weapon)) {
        attackState.MeleeWeaponType = melee->MeleeType;
        // Between swings the fighter keeps the aiming stance without being allowed to strike.
        if (melee->IsOnCooldown()) {
            attackState.MeleeAttackState = ::MeleeAttackState::Idle;
            attackState.Aim = true;
        } else {
            attackState.MeleeAttackState = melee->GetMeleeAttackState(meleeLimb);
            // None and Idle are no swing, so aiming and attacking both stay off.
            if (attackState.MeleeAttackState != ::MeleeAttackState::None && attackState.MeleeAttackState != ::MeleeAttackState::Idle) {
                attackState.Aim = true;
                attackState.CanAttack = true;
            }
        }
    }
    return attackState;
}

void Human::Aim(bool aim) {
    if (!weaponController) return;
    if (aim) weaponController->Aim();
    else weaponController->Hold();
}

void Human::Attack(HitEntity* target) {
    if (weaponController) weaponController->Attack(target);
}

void Human::Attack() {
    if (weaponController) weaponController->Attack();
}

void Human::Attack(const Vector3& direction) {
    if (weaponController) weaponController->Attack(direction);
}

bool Human::ChangeTypeOfWeapon(WeaponArchetype archetype) {
    return weaponController && weaponController->ActivateWeaponByType(archetype);
}

bool Human::CheckWeaponAmmoExist() const {
    // No controller, no weapon and a melee weapon all give null here, and each counts as having
    // ammunition.
    auto* ranged = weaponController ? dynamic_cast<RangedWeapon*>(weaponController->CurrentWeapon()) : nullptr;
    return !ranged || ranged->AmmoCount() > 0;
}

::RangedWeaponType Human::GetRangedWeaponType() const {
    auto* ranged = weaponController ? dynamic_cast<RangedWeapon*>(weaponController->CurrentWeapon()) : nullptr;
    return ranged ? ranged->RangedWeaponType : ::RangedWeaponType::None;
}
