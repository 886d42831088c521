/*
 * Runs the ammunition, reloading, scatter and instant-hit shots of guns held by the player or by
 * other characters. An attack asks PrepareAttack for leave, which checks the state, spends one
 * round and may start a reload; the shot is then cast pellet by pellet, and hits go out through
 * InflictDamageEvent. The cached player pointer decides much of this: whether stamina can replace
 * rounds, whether the shared reserve is fetched, and whether shots raise an alarm. SetUp must come
 * before shooting, since it computes the scatter radius, and Init before that pointer is used. The
 * minigun at the end adds a barrel that must spin up before it fires.
 */
#include "weapons/RangedWeapon.h"

#include <array>
#include <cmath>

#include "economy/HelpfullAdsManager.h"
#include "npc/FactionsManager.h"
#include "platform/core/Log.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Maths.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "player/Human.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "weapons/AmmoManager.h"
#include "weapons/HitEffects.h"
#include "weapons/TargetManager.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponManager.h"

using namespace platform;

void RangedWeapon::SetUp() {
    Weapon::SetUp();
    // Sideways offset at unit distance for the full angle: 5 degrees gives about 0.087. It is
    // computed once, so a later change of ScatterAngle does not widen the spread.
    maxScatterRadius = std::tan(ScatterAngle * Maths::Deg2Rad);
    if (DebugLog) Debug::Log("maxScatterRadius: " + std::to_string(maxScatterRadius));
    if (!Muzzle) {
        if (Transform* m = transform()->Find(MuzzleName)) Muzzle = m;
        else Debug::LogError("Can't find Muzzle");
    }
    Archetype = WeaponArchetype::Ranged;
    if (WeaponObjects.empty()) WeaponObjects.emplace_back(gameObject());
}

void RangedWeapon::Init() {
    Weapon::Init();
    // The layer lookup is repeated on each Init until it succeeds. While it fails the mask stays
    // 0, which turns the friendly-fire check off.
    if (characterLayer < 0) {
        characterLayer = LayerMask::NameToLayer("Character");
        characterMask = characterLayer >= 0 ? 1 << characterLayer : 0;
    }
    // Null for an owner that is not a player; such a weapon does not fetch a shared container
    // here.
    player = dynamic_cast<::Player*>(WeaponOwner());
    if (player)
        if (AmmoManager* ammo = AmmoManager::Instance()) AmmoContainer = ammo->GetContainer(AmmoType);
    // An empty weapon is filled at once, without the reload delay, and the reload events fire for
    // it too.
    if (AmmoInCartridgeCount() <= 0) RechargeFinish();
}

void RangedWeapon::DeInit() {
    AmmoChangedEvent = nullptr;
    RechargeStartedEvent = nullptr;
    if (IsFiniteAmmo) {
        // Loaded rounds go back to the reserve before the counter is cleared, otherwise putting
        // the weapon away would lose them. The save follows so that it includes them.
        AddToReserve(ammoInCartridgeCount);
        if (EnergyCost <= 0.0f && IsDefaultPlayerWeapon())
            if (JointAmmoContainer* c = AmmoContainer.get()) c->SaveAmmo();
    }
    ammoInCartridgeCount = 0;
}

int RangedWeapon::Reserve() {
    if (JointAmmoContainer* c = AmmoContainer.get()) return c->AmmoCount();
    return AmmoOutOfCartridgeCount;
}

void RangedWeapon::AddToReserve(int amount) {
    if (JointAmmoContainer* c = AmmoContainer.get()) c->set_AmmoCount(c->AmmoCount() + amount);
    else AmmoOutOfCartridgeCount += amount;
}

// For a player's energy weapon the rounds are whole shots' worth of stamina: 25 stamina at a cost
// of 10 gives 2. Other owners use the plain counter even when EnergyCost is set.
int RangedWeapon::AmmoInCartridgeCount() {
    if (EnergyCost > 0.0f)
        if (::Player* p = player.get()) return static_cast<int>(p->stats.stamina.Current / EnergyCost);
    return ammoInCartridgeCount;
}

int RangedWeapon::AmmoCount() { return Reserve() + ammoInCartridgeCount; }

std::string RangedWeapon::AmmoCountText() {
    std::string text = std::to_string(ammoInCartridgeCount);
    if (IsFiniteAmmo) text += " / " + std::to_string(Reserve());
    return text;
}

// Zero or less spends from the cartridge, or takes one EnergyCost of stamina from a player
// whatever the amount. A positive amount goes to the reserve, so picked-up rounds need a reload
// before they can be fired.
void RangedWeapon::ChangeAmmo(int amount) {
    if (amount <= 0) {
        ::Player* p = player.get();
        if (p && EnergyCost != 0.0f) p->stats.stamina.Change(-EnergyCost);
        else ammoInCartridgeCount += amount;
    } else {
        AddToReserve(amount);
    }
    if (AmmoChangedEvent) AmmoChangedEvent(this);
}

bool RangedWeapon::IsPlayerWeapon() const { return player.get() != nullptr; }

// True only when the owner is the very player the manager holds; saving of ammo depends on it.
bool RangedWeapon::IsDefaultPlayerWeapon() const {
    ::Player* p = player.get();
    if (!p) return false;
    PlayerManager* pm = PlayerManager::Instance();
    return pm && pm->Player.get() == p;
}

// Looks along the crosshair ray for a player, or from the muzzle along the owner's forward axis
// for others. Only the nearest character counts, so a friend standing behind an enemy does not
// hold the shot.
bool RangedWeapon::FriendInLineOfFire(bool needHuman) {
    HitEntity* owner = WeaponOwner();
    if (!owner || characterMask == 0) return false;
    Ray ray;
    if (player) {
        TargetManager* tm = TargetManager::Instance();
        if (!tm) return false;
        ray = tm->GetCameraScreenPointToRay();
    } else {
        Transform* m = Muzzle.get();
        if (!m) return false;
        ray = Ray(m->position(), owner->transform()->forward());
    }
    // The owner's own body lies on this layer too and must not count as the friend in the way.
    std::array<RaycastHit, 16> hits;
    // At most 16 hits fit the buffer, and the loop picks the nearest itself rather than relying on
    // their order.
    int n = Physics::RaycastNonAlloc(ray, hits, AttackDistance, characterMask);
    const RaycastHit* nearest = nullptr;
    for (int i = 0; i < n; ++i) {
        platform::Collider* c = hits[i].collider();
        if (!c || c->transform()->IsChildOf(owner->transform())) continue;
        if (!nearest || hits[i].distance() < nearest->distance()) nearest = &hits[i];
    }
    if (!nearest) return false;
    GameObject* hitObject = nearest->collider()->gameObject();
    HitEntity* entity = hitObject->GetComponent<HitEntity>();
    if (!entity) return false;
    if (needHuman && !hitObject->GetComponent<Human>()) return false;
    return Game::Factions::FactionsManager::Instance()->GetRelations(entity->Faction, owner->Faction) == Relations::Friendly;
}

// The order of checks sets the priority: a friend in the way is reported even during a cooldown or
// reload. Asking has effects: it stamps the time Update reads, and with no rounds left it may
// start a reload.
RangedAttackState RangedWeapon::GetRangedAttackState() {
    LastGetStateTime = Time::time();
    if (FriendInLineOfFire(false)) return RangedAttackState::ShootInFriendly;
    if (IsOnCooldown()) return RangedAttackState::Idle;
    if (IsRecharging) return RangedAttackState::Recharge;
    if (AmmoInCartridgeCount() > 0) return RangedAttackState::Shoot;
    CheckRecharge();
    // IsRecharging is read again because CheckRecharge may just have set it. Energy weapons report
    // Idle here, as their shots return with stamina.
    return IsRecharging && EnergyCost == 0.0f ? RangedAttackState::Recharge : RangedAttackState::Idle;
}

// Starts a reload if there is room in the cartridge and something to fill it with. A player whose
// finite reserve is empty is offered help instead, stamina or ammo by weapon kind, provided the
// weapon belongs to the player's weapon controller.
void RangedWeapon::CheckRecharge() {
    int reserve = Reserve();
    if (!IsRecharging && (reserve > 0 || !IsFiniteAmmo) && ammoInCartridgeCount < AmmoCartridgeCapacity) RechargeCall();
    if (reserve <= 0 && IsFiniteAmmo && player) {
        PlayerManager* pm = PlayerManager::Instance();
        ::WeaponController* wc = pm ? pm->WeaponController.get() : nullptr;
        if (wc && wc->CheckIsThisWeaponControllerWeapon(this))
            if (auto* ads = Game::GlobalComponent::HelpfulAds::HelpfullAdsManager::Instance())
                ads->OfferAssistance(EnergyCost != 0.0f ? Game::GlobalComponent::HelpfulAds::HelpfullAdsType::Stamina : Game::GlobalComponent::HelpfulAds::HelpfullAdsType::Ammo, nullptr);
    }
}

void RangedWeapon::RechargeCall() { StartRoutine(RechargeRoutine()); }

Routine RangedWeapon::RechargeRoutine() {
    IsRecharging = true;
    rechargeStartTime = Time::time();
    if (RechargeStartedEvent) RechargeStartedEvent(this);
    // Update leaves the model alone during a reload, so a big gun is shown here.
    if (BigGun) ShowWeaponObjects();
    co_await WaitForSeconds(RechargeDelay);
    RechargeFinish();
}

void RangedWeapon::RechargeFinish() {
    IsRecharging = false;
    if (IsFiniteAmmo) {
        int reserve = Reserve();
        // Takes what fits or what is left, whichever is less: with capacity 30, 12 loaded and 10
        // in reserve, 10 move and the cartridge holds 22. A negative reserve moves nothing.
        int moved = reserve < 0 ? 0 : std::min(AmmoCartridgeCapacity - ammoInCartridgeCount, reserve);
        ammoInCartridgeCount += moved;
        AddToReserve(-moved);
    } else {
        ammoInCartridgeCount = AmmoCartridgeCapacity;
    }
    if (AmmoChangedEvent) AmmoChangedEvent(this);
    if (RechargeSuccessfullEvent) RechargeSuccessfullEvent(this);
    if (EnergyCost <= 0.0f && IsDefaultPlayerWeapon())
        if (JointAmmoContainer* c = AmmoContainer.get()) c->SaveAmmo();
}

// Fraction of the delay elapsed, 0.25 after half a second of a two-second reload. It keeps growing
// past 1 afterwards, so it has meaning only while IsRecharging is set.
float RangedWeapon::GetRechargeStatus() const { return (Time::time() - rechargeStartTime) / RechargeDelay; }

// The gate before a shot. On true the round is already spent and the attack time stamped, so
// callers must not charge for it again; a shotgun pays one round for all its pellets.
bool RangedWeapon::PrepareAttack() {
    if (GetRangedAttackState() != RangedAttackState::Shoot) return false;
    lastAttackTime = Time::time();
    ChangeAmmo(-1);
    if (PerformAttackEvent) PerformAttackEvent(this);
    // The player's gun reloads as soon as its last round leaves, not at the next trigger press.
    if (player && EnergyCost == 0.0f && IsCartridgeEmpty()) CheckRecharge();
    return true;
}

Vector3 RangedWeapon::ScatterVector() const {
    if (ScatterAngle == 0.0f) return Vector3::zero();
    float u = Random::value();
    float a = Random::Range(0.0f, 360.0f) * Maths::Deg2Rad;
    // Squaring the random value crowds shots towards the centre: 0.5 gives a quarter of the full
    // radius, not half.
    float radius = u * u * maxScatterRadius;
    if (::Player* p = player.get()) radius *= p->stats.GetPlayerStat(Game::Character::Stats::StatsList::ScatterBullets);
    // The offset lies across the muzzle's forward axis, and is meant to be added to a unit
    // direction.
    const Transform* axes = Muzzle ? Muzzle.get() : (WeaponOwner() ? WeaponOwner()->transform() : transform());
    return axes->up() * (radius * std::sin(a)) + axes->right() * (radius * std::cos(a));
}

namespace {
int PelletCount(const RangedWeapon& w) {
    return w.RangedWeaponType == RangedWeaponType::Shotgun ? w.ShotgunBulletsCount : 1;
}
}  // namespace

void RangedWeapon::Attack(HitEntity* owner) {
    if (!PrepareAttack()) return;
    TargetManager* tm = TargetManager::Instance();
    if (!tm) return;
    const int n = PelletCount(*this);
    // One cast through the crosshair finds the aim point; every pellet then goes towards it.
    const Vector3 aimPoint = n > 0 ? tm->CrosshairAimPoint(owner, Muzzle.get()) : Vector3::zero();
    // Each pellet draws its own scatter and has its own hit, trace and alarm.
    for (int i = 0; i < n; ++i) {
        Vector3 direction;
        const CastResult& cast =
            tm->ShootTowards(owner, aimPoint, ScatterVector(), direction, AttackDistance, Muzzle.get(), IgnoreMuzzleDirection, true);
        if (cast.TargetType == TargetType::Enemy)
            if (HitEntity* victim = cast.HitEntity.get()) {
                if (InflictDamageEvent) InflictDamageEvent(this, owner, victim, cast.HitPosition, cast.HitVector, DefenceIgnorence);
                PlayHitSound(cast.HitPosition);
            }
        LastHitDirectionVector = direction;
        LastHitPosition = cast.HitPosition;
        ShowImpact(cast);
        ShootTrace(direction, cast.RayLength);
        AfterAttackEvent(this);
        ShootAlarm(cast.HitEntity.get());
    }
}

void RangedWeapon::Attack(HitEntity* owner, const Vector3& direction) {
    if (!PrepareAttack()) return;
    TargetManager* tm = TargetManager::Instance();
    if (!tm) return;
    const int n = PelletCount(*this);
    for (int i = 0; i < n; ++i) {
        // Casts take unit directions: a long aim vector plus scatter would otherwise pass unnormalised.
        Vector3 d = (direction + ScatterVector()).normalized();
        Transform* m = Muzzle.get();
        const CastResult& cast = m ? tm->ShootFromAt(owner, m->position(), d, AttackDistance) : tm->ShootAt(owner, d, AttackDistance);
        if (cast.TargetType == TargetType::Enemy)
            if (HitEntity* victim = cast.HitEntity.get()) {
                if (InflictDamageEvent) InflictDamageEvent(this, owner, victim, cast.HitPosition, cast.HitVector, DefenceIgnorence);
                PlayHitSound(cast.HitPosition);
            }
        LastHitDirectionVector = d;
        LastHitPosition = cast.HitPosition;
        ShowImpact(cast);
        ShootTrace(d, cast.RayLength);
        AfterAttackEvent(this);
        ShootAlarm(cast.HitEntity.get());
    }
}

// Only works out a direction and passes it on, so ammo is spent there and not when the victim is
// null. A launcher overrides that overload, and this one then fires its projectile.
void RangedWeapon::Attack(HitEntity* owner, HitEntity* victim) {
    if (!victim) return;
    Vector3 direction;
    if (Transform* m = Muzzle.get()) direction = (victim->transform()->position() + victim->NPCShootVectorOffset() - m->position()).normalized();
    else if (owner) direction = victim->transform()->position() - owner->transform()->position();  // made unit with the scatter
    else return;
    Attack(owner, direction);
}

// Does nothing unless a player holds the weapon and its alarm range is above zero. The victim may
// be null.
void RangedWeapon::ShootAlarm(HitEntity* victim) {
    HitEntity* owner = WeaponOwner();
    if (!player || ShootAlarmRange <= 0.0f || !owner) return;
    Vector3 at = Muzzle ? Muzzle->position() : transform()->position();
    EntityManager::Instance().OverallAlarm(owner, victim, at, ShootAlarmRange);
}

void RangedWeapon::ShowImpact(const CastResult& cast) {
    // A body shows its own blood or sparks when it takes the hit; a wall, the street or a prop shows sparks here.
    if (!cast.TargetObject || cast.HitEntity) return;
    if (Game::Character::Extras::SparksHitEffect* sparks = Game::Character::Extras::SparksHitEffect::Instance()) sparks->Emit(cast.HitPosition);
}

void RangedWeapon::ShootTrace(const Vector3& direction, float length) {
    if (!Tracer) return;
    if (WeaponManager* wm = WeaponManager::Instance()) wm->StartTraceSfx(Muzzle.get(), Tracer.get(), direction, length);
}

void RangedWeapon::ShowWeaponObjects() {
    for (auto& o : WeaponObjects)
        if (GameObject* go = o.get()) go->SetActive(true);
}

void RangedWeapon::Update() {
    // Keeps a big gun visible for a while after its attack state was last asked for; this only
    // shows the model and never hides it.
    if (BigGun && !IsRecharging && Time::time() - LastGetStateTime < TimeToDisableBigGunModel) ShowWeaponObjects();
}

void MinigunRangedWeapon::DeInit() {
    RangedWeapon::DeInit();
    currentRotateSpeed = 0.0f;
}

RangedAttackState MinigunRangedWeapon::GetRangedAttackState() {
    LastGetStateTime = Time::time();
    // Each query adds one frame's worth of spin, so the caller must keep asking for the barrel to
    // reach firing speed: at a CrankingCounter of 10, a threshold of 20 takes about two seconds.
    // Until then the friend, ammo and reload checks are not reached.
    if (currentRotateSpeed <= RotateToShooting) {
        currentRotateSpeed += Time::deltaTime() * CrankingCounter;
        // Counts as an attack so that FixedUpdate does not slow the barrel while it is spinning
        // up.
        lastAttackTime = Time::time();
        return RangedAttackState::Idle;
    }
    return RangedWeapon::GetRangedAttackState();
}

void MinigunRangedWeapon::FixedUpdate() {
    if (currentRotateSpeed <= 0.0f) return;
    // The speed is used directly as the angle turned per physics step, about the given axis or
    // else the barrel's own x axis.
    if (GameObject* barrel = RotatedObject.get()) {
        if (Transform* axis = RotationAxisY.get()) barrel->transform()->Rotate(axis->up(), currentRotateSpeed, Space::World);
        else barrel->transform()->Rotate(Vector3(1.0f, 0.0f, 0.0f), currentRotateSpeed, Space::Self);
    }
    // Slowing starts one second after the attack delay has run out, so pauses between shots do not
    // cost speed. The floor at zero stops the barrel from turning backwards.
    if (Time::time() > lastAttackTime + AttackDelay + 1.0f) currentRotateSpeed = std::max(0.0f, currentRotateSpeed - Time::deltaTime() * CrankingCounter);
}
