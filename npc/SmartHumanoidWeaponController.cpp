/*
 * Arms a combat NPC and turns its decisions into attacks. A weapon set copied from the pool hangs
 * its placeholders on the NPC's hands and lends its weapons to the controller, which keeps one in
 * hand. An attack takes two steps: the controller stores a victim and reports an attack state,
 * then the animation behaviours find the controller through the animator and trigger the weapon
 * from inside the clip. The weapon answers through bound events that play sounds and deal damage.
 * Init and DeInit must be paired, because the copy goes back to the pool for reuse.
 */
#include "npc/SmartHumanoidWeaponController.h"

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/BaseStatusNPC.h"
#include "npc/SmartHumanoidController.h"
#include "npc/SpecificNPCLinks.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/RangedWeapon.h"
#include "weapons/WeaponManager.h"

using platform::GameObject;
using platform::Transform;

// ---- the weapon set ----

void WeaponForSmartHumanoidNPC::MovePlaceholder(GameObject* placeholder, Transform* target) {
    // With either side missing the placeholder stays where it is. Otherwise the zeroed local pose
    // puts it exactly at the target's origin and orientation.
    if (!placeholder || !target) return;
    placeholder->transform()->SetParent(target, false);
    placeholder->transform()->set_localPosition(platform::Vector3::zero());
    placeholder->transform()->set_localRotation(platform::Quaternion::identity());
}

// The first call collects the weapons and records each reserve; later calls, when the pooled copy
// is used again, only write those reserves back. A gun recorded with 30 starts its next use with
// 30, whatever was spent.
void WeaponForSmartHumanoidNPC::WeaponsInitialize() {
    if (!collected) {
        collected = true;
        weaponsInCase.clear();
        weaponsStartAmmo.clear();
        // The true argument includes weapons whose objects are inactive.
        for (Weapon* w : gameObject()->GetComponentsInChildren<Weapon>(true)) {
            weaponsInCase.emplace_back(w);
            auto* ranged = dynamic_cast<RangedWeapon*>(w);
            // Melee weapons get a 0 so that both lists keep the same indices; the restoring loop
            // pairs them by position.
            weaponsStartAmmo.push_back(ranged ? ranged->Reserve() : 0);
            // Weapons rest inactive until TakeWeapon switches one on.
            w->gameObject()->SetActive(false);
        }
        return;
    }
    for (size_t i = 0; i < weaponsInCase.size(); ++i)
        if (auto* ranged = dynamic_cast<RangedWeapon*>(weaponsInCase[i].get())) ranged->AmmoOutOfCartridgeCount = weaponsStartAmmo[i];
}

void WeaponForSmartHumanoidNPC::Init(BaseNPC* npc, SmartHumanoidWeaponController* controller) {
    // Collecting comes before the placeholders move: the search covers only this object's
    // children, so weapons under a placeholder already hanging on the NPC would be missed.
    WeaponsInitialize();
    SpecificNPCLinks* links = npc ? npc->SpecificNpcLinks.get() : nullptr;
    platform::Animator* anim = npc ? npc->NPCAnimator.get() : nullptr;
    // The links name the hands; a rig built at waking is asked for its hand bones instead.
    auto hand = [&](const platform::Ref<GameObject>& link, platform::HumanBone bone) -> Transform* {
        if (link) return link->transform();
        if (anim)
            if (Transform* t = anim->GetBoneTransform(bone)) return t;
        // Without a link or a bone the placeholder hangs on the NPC's own root; without an NPC the
        // result is null and MovePlaceholder does nothing.
        return npc ? npc->transform() : nullptr;
    };
    Transform* right = hand(links ? links->RightHand : platform::Ref<GameObject>(), platform::HumanBone::RightHand);
    Transform* left = hand(links ? links->LeftHand : platform::Ref<GameObject>(), platform::HumanBone::LeftHand);
    MovePlaceholder(RightHandWeaponPlaceholder.get(), right);
    MovePlaceholder(LeftHandWeaponPlaceholder.get(), left);
    currentWeaponController = controller;
}

// Brings the placeholders back under the set, so the copy returns to the pool whole and leaves no
// parts on the NPC's hands. The controller's list is emptied too, since its entries belong to this
// copy.
void WeaponForSmartHumanoidNPC::DeInit() {
    if (SmartHumanoidWeaponController* c = currentWeaponController.get()) c->Weapons.clear();
    MovePlaceholder(RightHandWeaponPlaceholder.get(), transform());
    MovePlaceholder(LeftHandWeaponPlaceholder.get(), transform());
    currentWeaponController = nullptr;
}

// ---- the controller ----

void SmartHumanoidWeaponController::Init(BaseNPC* npc) {
    if (!npc) return;
    controllerOwner = npc->StatusNpc ? static_cast<HitEntity*>(npc->StatusNpc.get()) : nullptr;
    SpecificNPCLinks* links = npc->SpecificNpcLinks.get();
    GameObject* templ = links ? links->UsingWeapons.get() : nullptr;
    usingWeapons = templ ? templ->GetComponent<WeaponForSmartHumanoidNPC>() : nullptr;
    PoolManager* pool = PoolManager::InstanceOrNull();
    // An NPC without a weapon set fights with nothing in hand.
    if (!usingWeapons || !pool) return;
    // The linked set serves only as the template; the weapons that are used and changed are those
    // of the pooled copy.
    GameObject* copy = pool->GetFromPool(templ);
    WeaponForSmartHumanoidNPC* set = copy ? copy->GetComponent<WeaponForSmartHumanoidNPC>() : nullptr;
    if (!set) {
        // A copy without the set component is no use here, but it still has to go back to the
        // pool.
        if (copy) pool->ReturnToPool(copy);
        return;
    }
    copy->transform()->SetParent(transform(), false);
    copy->transform()->set_localPosition(platform::Vector3::zero());
    copy->transform()->set_localRotation(platform::Quaternion::identity());
    currentInitedWeapons = set;
    set->Init(npc, this);
    for (const auto& w : set->weaponsInCase)
        if (w) Weapons.push_back(w);
    // A lone weapon is taken directly, because ActivateWeaponByType refuses to choose among fewer
    // than two. With more, a ranged weapon with ammunition is preferred, then a melee one.
    if (Weapons.size() == 1) ChangeWeapon(Weapons.front().get());
    else if (!ActivateWeaponByType(WeaponArchetype::Ranged)) ActivateWeaponByType(WeaponArchetype::Melee);
}

void SmartHumanoidWeaponController::DeInit() {
    controllerOwner = nullptr;
    // Must run before the set is returned: it unbinds the weapon's events from this controller,
    // which would otherwise still be called when another NPC uses the copy.
    PutAway();
    attackTargetParameters = {};
    if (WeaponForSmartHumanoidNPC* set = currentInitedWeapons.get()) {
        set->DeInit();
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(set->gameObject());
    }
    currentInitedWeapons = nullptr;
    Weapons.clear();
}

void SmartHumanoidWeaponController::OnEnable() { CheckReloadOnWakeUp(); }

void SmartHumanoidWeaponController::Update() {
    if (DebugLog && currentWeapon) platform::Debug::Log(currentWeapon->Name);
}

void SmartHumanoidWeaponController::CheckReloadOnWakeUp() {
    auto* ranged = dynamic_cast<RangedWeapon*>(currentWeapon.get());
    // An empty cartridge is filled at once on enabling, without waiting for a reload to run.
    if (ranged && ranged->IsCartridgeEmpty()) ranged->RechargeFinish();
}

WeaponArchetype SmartHumanoidWeaponController::CurrentArchetype() const {
    // Empty hands count as melee.
    return currentWeapon ? currentWeapon->Archetype : WeaponArchetype::Melee;
}

bool SmartHumanoidWeaponController::CheckCurrentWeaponAmmoExist() const {
    auto* ranged = dynamic_cast<RangedWeapon*>(currentWeapon.get());
    // Only a ranged weapon can run out; a melee weapon or empty hands always pass.
    return !ranged || ranged->AmmoCount() > 0;
}

// Returns true when a weapon of that type is in hand afterwards. One already held is accepted
// without an ammunition check, while a candidate from the list is skipped when it has none.
bool SmartHumanoidWeaponController::ActivateWeaponByType(WeaponArchetype archetype) {
    if (currentWeapon && currentWeapon->Archetype == archetype) return true;
    if (Weapons.size() < 2) return false;
    for (const auto& ref : Weapons) {
        Weapon* w = ref.get();
        if (!w || w->Archetype != archetype) continue;
        auto* ranged = dynamic_cast<RangedWeapon*>(w);
        if (ranged && ranged->AmmoCount() <= 0) continue;
        ChangeWeapon(w);
        return true;
    }
    return false;
}

void SmartHumanoidWeaponController::ChangeWeapon(Weapon* w) {
    // Asking for the weapon already in hand changes nothing, so it is not put away and initialised
    // again.
    if (!w || w == currentWeapon.get()) return;
    PutAway();
    TakeWeapon(w);
}

void SmartHumanoidWeaponController::TakeWeapon(Weapon* w) {
    currentWeapon = w;
    // The object is activated before the weapon's Init, and the events are bound after it; PutAway
    // undoes these steps in reverse.
    w->gameObject()->SetActive(true);
    w->Init();
    w->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &SmartHumanoidWeaponController::OnAttackPerformed);
    w->InflictDamageEvent = Weapon::DamageEvent::Bind(this, &SmartHumanoidWeaponController::OnDamage);
    if (auto* ranged = dynamic_cast<RangedWeapon*>(w))
        ranged->RechargeStartedEvent = Weapon::AttackEvent::Bind(this, &SmartHumanoidWeaponController::OnRechargeStarted);
}

void SmartHumanoidWeaponController::PutAway() {
    Weapon* w = currentWeapon.get();
    // The field is cleared and the events unbound before the weapon's DeInit, so nothing that call
    // raises reaches this controller.
    currentWeapon = nullptr;
    if (!w) return;
    w->PerformAttackEvent = nullptr;
    w->InflictDamageEvent = nullptr;
    if (auto* ranged = dynamic_cast<RangedWeapon*>(w)) ranged->RechargeStartedEvent = nullptr;
    w->DeInit();
    w->gameObject()->SetActive(false);
}

::AttackState SmartHumanoidWeaponController::UpdateAttackState(bool attack) {
    attackState = ::AttackState();
    attackState.MeleeAttackState = MeleeAttackState::None;
    attackState.RangedAttackState = RangedAttackState::None;
    attackState.RangedWeaponType = RangedWeaponType::None;
    attackState.MeleeWeaponType = MeleeWeapon::MeleeWeaponType::Hand;
    auto* ranged = dynamic_cast<RangedWeapon*>(currentWeapon.get());
    if (ranged) attackState.RangedWeaponType = ranged->RangedWeaponType;
    if (!attack) return attackState;
    if (ranged) {
        attackState.Aim = true;
        attackState.RangedAttackState = ranged->GetRangedAttackState();
        // Aiming holds during the whole attack request, but firing is allowed only while the
        // weapon reports Shoot.
        attackState.CanAttack = attackState.RangedAttackState == RangedAttackState::Shoot;
    } else if (auto* melee = dynamic_cast<MeleeWeapon*>(currentWeapon.get())) {
        attackState.MeleeWeaponType = melee->MeleeType;
        if (melee->IsOnCooldown()) {
            // During the cooldown the state is Idle and CanAttack stays false, so no new blow
            // starts.
            attackState.MeleeAttackState = MeleeAttackState::Idle;
        } else {
            attackState.MeleeAttackState = melee->GetMeleeAttackState();
            attackState.CanAttack =
                attackState.MeleeAttackState != MeleeAttackState::None && attackState.MeleeAttackState != MeleeAttackState::Idle;
        }
    }
    return attackState;
}

// Only remembers the victim; the weapon is used later, when the shooting animation calls
// AttackWithWeapon. A new call replaces the earlier victim.
void SmartHumanoidWeaponController::Attack(HitEntity* entity) {
    attackTargetParameters.AttackMethod = AttackTargetParameters::Method::AttackEntity;
    attackTargetParameters.Victim = entity;
}

void SmartHumanoidWeaponController::AttackWithWeapon() {
    Weapon* w = currentWeapon.get();
    if (!w) return;
    w->Attack(controllerOwner.get(), attackTargetParameters.Victim.get());
}

void SmartHumanoidWeaponController::MeleeWeaponAttack(int state) {
    if (auto* melee = dynamic_cast<MeleeWeapon*>(currentWeapon.get())) melee->MeleeAttack(state);
}

// Hides just the object: the weapon stays current with its events bound, so ShowWeapon can bring
// it back without a new Init.
void SmartHumanoidWeaponController::HideWeapon() {
    if (Weapon* w = currentWeapon.get()) w->gameObject()->SetActive(false);
}

void SmartHumanoidWeaponController::ShowWeapon() {
    if (Weapon* w = currentWeapon.get()) w->gameObject()->SetActive(true);
}

void SmartHumanoidWeaponController::OnAttackPerformed(Weapon* w) {
    if (!w) return;
    w->PlayAttackSound(WeaponAudio.get());
    auto* ranged = dynamic_cast<RangedWeapon*>(w);
    if (ranged && ranged->Muzzle)
        if (WeaponManager* wm = WeaponManager::Instance()) wm->StartShootSFX(ranged->Muzzle.get(), ranged->ShotSfx);
}

void SmartHumanoidWeaponController::OnDamage(Weapon* w, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                                             const platform::Vector3& hitVector, float defenceReduction) {
    // Damage needs a victim, so a hit that reports none ends here.
    if (!w || !victim) return;
    victim->OnHit(w->WeaponDamageType, owner, w->Damage, hitPos, hitVector, defenceReduction);
}

void SmartHumanoidWeaponController::OnRechargeStarted(Weapon* w) {
    if (auto* ranged = dynamic_cast<RangedWeapon*>(w)) ranged->PlayRechargeSound(WeaponAudio.get());
}

// ---- the animation behaviours ----

SmartHumanoidWeaponController* FindNpcWeaponController(platform::Animator* animator) {
    BaseNPC* npc = animator ? animator->GetComponent<BaseNPC>() : nullptr;
    auto* smart = npc ? dynamic_cast<SmartHumanoidController*>(npc->CurrentController()) : nullptr;
    return smart ? smart->WeaponController.get() : nullptr;
}

void NPCShootingAssistant::OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot&, int) {
    // Looked up at every entry: the combat controller that drove the NPC last may be back in its pool.
    weaponController = FindNpcWeaponController(animator);
    shooted = false;
    SmartHumanoidWeaponController* wc = weaponController.get();
    Weapon* w = wc ? wc->CurrentWeapon() : nullptr;
    // A weapon without a delay keeps the clip's own speed.
    if (w && animator && w->AttackDelay > 0.0f) animator->SetFloat("ShootSpeed", 1.0f / w->AttackDelay);
}

void NPCShootingAssistant::OnStateUpdate(platform::Animator*, const platform::AnimatorStateSnapshot& stateInfo, int) {
    // Entry clears the flag, so the first update attacks at once and the following ones wait until
    // it is cleared again.
    if (!shooted) {
        if (SmartHumanoidWeaponController* wc = weaponController.get()) wc->AttackWithWeapon();
        shooted = true;
    }
    if (stateInfo.normalizedTime > 0.9f) shooted = false;
}

void NPCMeleeHitAssistant::OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot&, int) {
    weaponController = FindNpcWeaponController(animator);
    // The blow's number is read once at entry and kept, so a later change of the parameter does
    // not alter the blow under way.
    meleeAttackState = animator ? animator->GetInteger("Melee") : -2;
    hitted = false;
}

void NPCMeleeHitAssistant::OnStateUpdate(platform::Animator*, const platform::AnimatorStateSnapshot&, int) {
    // One blow per entry into the state; only entering it again allows another.
    if (hitted) return;
    hitted = true;
    if (SmartHumanoidWeaponController* wc = weaponController.get()) wc->MeleeWeaponAttack(meleeAttackState);
}
