/*
 * Carries a character's weapons from the loadout to the hit. Equipping fills a slot with a pooled
 * instance, and each change of the current weapon goes through DeInitWeapon and then InitWeapon,
 * which gives the new weapon this controller's handlers. An attack takes two steps: Attack only
 * records a request, and ShootingAssistant calls AttackWithWeapon from the animation state to fire
 * it. The weapon reports back through its events, and the handlers add sound, muzzle effect,
 * camera kick and damage. Initialization has to come before attacks, since it finds the owner that
 * hits are credited to.
 */
#include "weapons/WeaponController.h"

#include "camera/EffectManager.h"
#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "foundation/BaseSoundController.h"
#include "foundation/PoolManager.h"
#include "frontend/UIGame.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/RangedWeapon.h"
#include "weapons/WeaponManager.h"

using namespace platform;
using Game::Shop::Loadout;
using Game::Shop::PlayerStoreProfile;

// ---- slots

bool WeaponSlot::Available() const {
    // A slot without an unlock item is free from the start.
    const Game::Items::GameItem* item = BuyToUnlock.get();
    return !item || Game::Shop::ShopManager::BoughtAlredy(item);
}

WeaponSlot* WeaponSet::GetFirstSlotOfType(WeaponSlotTypes type) {
    for (WeaponSlot& s : Slots)
        if (s.WeaponSlotType == type) return &s;
    return nullptr;
}

int WeaponSet::FirstSlotOfType(WeaponSlotTypes type) const {
    for (size_t i = 0; i < Slots.size(); ++i)
        if (Slots[i].WeaponSlotType == type) return static_cast<int>(i);
    return -1;
}

Weapon* WeaponSet::WeaponInSlot(int index) const { return InRange(index) ? Slots[static_cast<size_t>(index)].WeaponPrefab.get() : nullptr; }

bool WeaponSet::SlotIsEmpty(int index) const { return WeaponInSlot(index) == nullptr; }

WeaponSlot* WeaponSet::GetEmptySlotOfType(WeaponSlotTypes type) {
    for (WeaponSlot& s : Slots)
        if (s.WeaponSlotType == type && !s.WeaponPrefab) return &s;
    return nullptr;
}

int WeaponSet::GetEmptySlotOfTypeInt(WeaponSlotTypes type) const {
    for (size_t i = 0; i < Slots.size(); ++i) {
        const WeaponSlot& s = Slots[i];
        // Unlike GetEmptySlotOfType, this also accepts Universal slots and passes over slots not
        // yet bought. The lowest index wins, so a Universal slot that stands before a matching
        // typed one is taken first.
        if ((s.WeaponSlotType == type || s.WeaponSlotType == WeaponSlotTypes::Universal) && s.Available() && !s.WeaponPrefab)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- life

void WeaponController::Initialization() {
    player = GetComponent<::Player>();
    ActivateFists();
    Owner = GetComponent<HitEntity>();
    if (!Owner) Debug::LogError("Can't find owner!");
    if (dynamic_cast<::Player*>(Owner.get()) && !AmmoText) Debug::LogError("AmmoText is not set");
    if (auto* sound = GetComponent<BaseSoundController>()) sound->IsInGameSound = true;
    // With None recorded, AttackWithWeapon logs an error instead of attacking until a first
    // request arrives.
    attackTargetParameters.AttackMethod = AttackMethod::None;
    // The flag keeps a repeated Initialization from subscribing twice, and tells OnDestroy whether
    // there is a handler to remove.
    if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance(); ui && !exitHandlerAdded) {
        ui->OnExitInMenu.Add(Delegate<void()>::Bind(this, &WeaponController::OnExitToMenu));
        exitHandlerAdded = true;
    }
}

void WeaponController::OnExitToMenu() {
    PlayerManager* pm = PlayerManager::Instance();
    // Each initialized controller may hear the exit event, but only the manager's default one
    // leaves its weapon.
    if (pm && pm->DefaultWeaponController.get() == this) Deinitialization();
}

void WeaponController::OnDestroy() {
    if (!exitHandlerAdded) return;
    if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance())
        ui->OnExitInMenu.Remove(Delegate<void()>::Bind(this, &WeaponController::OnExitToMenu));
}

void WeaponController::Deinitialization() {
    if (Weapon* w = currentWeapon.get()) w->DeInit();
}

// ---- making weapons current

void WeaponController::InitWeapon() {
    Weapon* w = currentWeapon.get();
    if (!w) return;
    if (Image* img = WeaponImage.get()) img->set_sprite(w->image);
    if (Image* img = ControllerWeaponImage.get()) img->set_sprite(w->image);
    w->gameObject()->SetActive(true);
    w->Init();
    // These handlers are how a hit turns into damage. DeInitWeapon clears both, so a weapon put
    // away no longer acts through this controller.
    w->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &WeaponController::OnPerformAttack);
    w->InflictDamageEvent = Weapon::DamageEvent::Bind(this, &WeaponController::OnInflictDamage);
    auto* ranged = dynamic_cast<RangedWeapon*>(w);
    // The ammo text belongs to ranged weapons without an energy cost; for other weapons it is
    // switched off.
    if (ranged && ranged->EnergyCost == 0.0f) {
        ranged->AmmoChangedEvent = Weapon::AttackEvent::Bind(this, &WeaponController::OnAmmoChanged);
        ranged->RechargeStartedEvent = Weapon::AttackEvent::Bind(this, &WeaponController::OnRechargeStarted);
        if (Text* t = AmmoText.get()) t->set_enabled(true);
        UpdateAmmoText(ranged);
    } else if (Text* t = AmmoText.get()) {
        t->set_enabled(false);
    }
}

void WeaponController::DeInitWeapon() {
    Weapon* w = currentWeapon.get();
    if (!w) return;
    // The handlers go before DeInit, so nothing the weapon does while shutting down can cause a
    // hit or an attack effect here.
    w->PerformAttackEvent = nullptr;
    w->InflictDamageEvent = nullptr;
    w->DeInit();
    if (Text* t = AmmoText.get()) t->set_enabled(false);
    w->gameObject()->SetActive(false);
}

bool WeaponController::RefuseSlotIndex(int index, const char* operation) const {
    if (WeaponSet.InRange(index)) return false;
    Debug::LogError(std::string(operation) + ": no weapon slot " + std::to_string(index) + " (the set has " +
                    std::to_string(WeaponSet.Slots.size()) + ")");
    return true;
}

void WeaponController::ChooseSlot(int index) {
    if (WeaponSet.Locked) return;
    // A bad index is refused before DeInitWeapon, so the weapon in hand stays as it was.
    if (RefuseSlotIndex(index, "ChooseSlot")) return;
    DeInitWeapon();
    // An empty slot leaves no current weapon; InitWeapon then does nothing and attack requests are
    // ignored.
    currentWeapon = WeaponSet.Slots[static_cast<size_t>(index)].WeaponInstance.get();
    InitWeapon();
    currentSlotIndex = index;
}

void WeaponController::ActivateFists() {
    // A locked set keeps its weapon. It is only armed again when the displayed icon is not that
    // weapon's image, which brings the icon and handlers back in line.
    if (WeaponSet.Locked) {
        Weapon* w = currentWeapon.get();
        Image* img = WeaponImage.get();
        if (w && img && img->sprite() != w->image) InitWeapon();
        return;
    }
    DeInitWeapon();
    // The fists are the first slot of type None; a set without one ends up with no current weapon.
    // currentSlotIndex is left alone, so it still names the slot chosen last.
    WeaponSlot* fists = WeaponSet.GetFirstSlotOfType(WeaponSlotTypes::None);
    currentWeapon = fists ? fists->WeaponInstance.get() : nullptr;
    InitWeapon();
}

WeaponSlotTypes WeaponController::GetTargetSlot(const Weapon* weapon) {
    // No weapon maps to None, the fists' slot type. Rifles and shotguns share Main, pistols and
    // SMGs share Additional, and a type outside the cases falls through to Universal.
    if (!weapon) return WeaponSlotTypes::None;
    switch (weapon->Type) {
        case WeaponTypes::None: return WeaponSlotTypes::None;
        case WeaponTypes::Melee: return WeaponSlotTypes::Melee;
        case WeaponTypes::Pistol: return WeaponSlotTypes::Additional;
        case WeaponTypes::Rifle: return WeaponSlotTypes::Main;
        case WeaponTypes::Heavy: return WeaponSlotTypes::Heavy;
        case WeaponTypes::Shotgun: return WeaponSlotTypes::Main;
        case WeaponTypes::SMG: return WeaponSlotTypes::Additional;
    }
    return WeaponSlotTypes::Universal;
}

int WeaponController::EquipWeapon(Game::Items::GameItemWeapon* item, int slotIndex, bool temporary) {
    if (WeaponSet.Locked) return -1;
    if (RefuseSlotIndex(slotIndex, "EquipWeapon")) return -1;
    const std::string key = Loadout::KeyFromWeaponSlot(slotIndex);
    // Going to the fists runs DeInitWeapon on the weapon in hand before its instance is returned
    // to the pool below.
    if (slotIndex == currentSlotIndex) ActivateFists();
    auto& weapons = PlayerStoreProfile::CurrentLoadout.Weapons;
    const int* found = weapons.Find(key);
    // The old ID is copied out before the assignment below replaces it: a slot that held 12 and
    // now gets item 30 returns 12. A temporary weapon leaves the entry alone, so the result is
    // still the loadout's ID and not that of an earlier temporary weapon.
    const int previous = found ? *found : 0;
    // A temporary weapon (a mission's) never enters the loadout, so no later save can keep it.
    if (!temporary) weapons[key] = item ? item->ID : 0;

    WeaponSlot& slot = WeaponSet.Slots[static_cast<size_t>(slotIndex)];
    slot.WeaponPrefab = item ? item->Weapon.get() : nullptr;
    // The old instance is switched off and returned before the slot forgets it, since the slot's
    // reference is what leads to it here.
    if (Weapon* old = slot.WeaponInstance.get()) {
        old->gameObject()->SetActive(false);
        PoolManager::Instance()->ReturnToPool(old->gameObject());
    }
    slot.WeaponInstance = nullptr;
    if (Weapon* prefab = slot.WeaponPrefab.get()) {
        Weapon* instance = PoolManager::Instance()->GetFromPool<Weapon>(prefab);
        Transform* t = instance->transform();
        t->SetParent(slot.Placeholder ? slot.Placeholder->transform() : transform(), false);
        // The local pose is reset so the weapon sits exactly on its parent, whatever pose the
        // pooled object had before.
        t->set_localPosition(Vector3::zero());
        t->set_localRotation(Quaternion::identity());
        t->set_localScale(Vector3::one());
        // Must be set before UpdatePlayerStats below, which finds the melee weapon through the
        // slot and not through this local.
        slot.WeaponInstance = instance;
        // The instance waits switched off; InitWeapon turns it on when its slot is chosen.
        instance->gameObject()->SetActive(false);
        if (auto* ranged = dynamic_cast<RangedWeapon*>(instance)) ranged->IsFiniteAmmo = !temporary;
        else if (dynamic_cast<MeleeWeapon*>(instance)) UpdatePlayerStats();
    }
    if (!temporary) PlayerStoreProfile::SaveLoadout();
    PlayerManager* pm = PlayerManager::Instance();
    ::WeaponController* playerController = pm ? pm->WeaponController.get() : nullptr;
    (playerController ? playerController : this)->ChooseSlot(slotIndex);
    return previous;
}

void WeaponController::UnEquipWeapon(int slotIndex) {
    if (WeaponSet.Locked) return;
    if (RefuseSlotIndex(slotIndex, "UnEquipWeapon")) return;
    // As in EquipWeapon, the weapon in hand is shut down before its instance goes back to the
    // pool.
    if (slotIndex == currentSlotIndex) ActivateFists();
    // Zero stands for an empty slot, the same value EquipWeapon writes for a null item.
    PlayerStoreProfile::CurrentLoadout.Weapons[Loadout::KeyFromWeaponSlot(slotIndex)] = 0;
    WeaponSlot& slot = WeaponSet.Slots[static_cast<size_t>(slotIndex)];
    slot.WeaponPrefab = nullptr;
    if (Weapon* old = slot.WeaponInstance.get()) {
        old->gameObject()->SetActive(false);
        PoolManager::Instance()->ReturnToPool(old->gameObject());
    }
    slot.WeaponInstance = nullptr;
    PlayerStoreProfile::SaveLoadout();
}

// ---- attacks

void WeaponController::Attack() {
    if (!currentWeapon) return;
    // Only records the request; a later one replaces it if it has not fired yet. Firing does not
    // clear it, so AttackWithWeapon repeats the last request until another is made.
    attackTargetParameters.AttackMethod = AttackMethod::Attack;
}

void WeaponController::Attack(HitEntity* victim) {
    if (!currentWeapon) return;
    attackTargetParameters.AttackMethod = AttackMethod::AttackEntity;
    attackTargetParameters.Victim = victim;
}

void WeaponController::Attack(const Vector3& direction) {
    if (!currentWeapon) return;
    attackTargetParameters.AttackMethod = AttackMethod::AttackByDirection;
    attackTargetParameters.Direction = direction;
}

void WeaponController::AttackWithWeapon() {
    Weapon* w = currentWeapon.get();
    if (!w) return;
    switch (attackTargetParameters.AttackMethod) {
        case AttackMethod::Attack: w->Attack(Owner.get()); break;
        case AttackMethod::AttackByDirection: w->Attack(Owner.get(), attackTargetParameters.Direction); break;
        case AttackMethod::AttackEntity: w->Attack(Owner.get(), attackTargetParameters.Victim.get()); break;
        // Reached when the state fires before a request has been recorded.
        default: Debug::LogError("Unsupported attack method!"); break;
    }
}

void WeaponController::MeleeWeaponAttack(int attackState) {
    // Does nothing unless the current weapon is a melee one.
    if (auto* melee = dynamic_cast<MeleeWeapon*>(currentWeapon.get())) melee->MeleeAttack(attackState);
}

// ---- handlers

void WeaponController::OnInflictDamage(Weapon* weapon, HitEntity* owner, HitEntity* victim, const Vector3& hitPos,
                                       const Vector3& hitVector, float defenceReduction) {
    if (!weapon || !victim) return;
    // The multiplier needs both a player on this object and a melee weapon: with Damage 20 and a
    // multiplier of 1.5 the player's melee hit deals 30, while a ranged hit or another character's
    // melee hit deals 20.
    const float multiplier = player && weapon->Archetype == WeaponArchetype::Melee ? meleeWeaponDamageMultipler : 1.0f;
    // The hit is credited to this controller's Owner, not to the owner the weapon passed in.
    victim->OnHit(weapon->WeaponDamageType, Owner.get(), multiplier * weapon->Damage, hitPos, hitVector, defenceReduction);
}

void WeaponController::OnPerformAttack(Weapon* weapon) {
    if (!weapon) return;
    weapon->PlayAttackSound(AudioSource.get());
    auto* ranged = dynamic_cast<RangedWeapon*>(weapon);
    // Melee weapons stop here with just their sound; the muzzle effect and the kick need a ranged
    // weapon.
    if (!ranged) return;
    if (WeaponManager* wm = WeaponManager::Instance())
        if (Transform* muzzle = ranged->Muzzle.get()) wm->StartShootSFX(muzzle, ranged->ShotSfx);
    // The camera kick is for the player alone, so other characters' shots do not shake the view.
    if (!dynamic_cast<::Player*>(Owner.get())) return;
    if (EffectManager* effects = EffectManager::instance.get())
        if (auto* kick = dynamic_cast<FireKick*>(effects->Create(CameraEffects::Type::FireKick))) {
            kick->KickAngle = ranged->FireKickPower;
            kick->Play();
        }
}

void WeaponController::OnAmmoChanged(Weapon* weapon) { UpdateAmmoText(); }

void WeaponController::OnRechargeStarted(Weapon* weapon) {
    if (auto* ranged = dynamic_cast<RangedWeapon*>(weapon)) ranged->PlayRechargeSound(AudioSource.get());
}

void WeaponController::UpdateAmmoText(RangedWeapon* weapon) {
    // Characters other than the player never write to the ammo text, even when they hold a ranged
    // weapon.
    if (!weapon || !dynamic_cast<::Player*>(Owner.get())) return;
    if (Text* t = AmmoText.get()) t->set_text(weapon->AmmoCountText());
}

void WeaponController::UpdateAmmoText() { UpdateAmmoText(dynamic_cast<RangedWeapon*>(currentWeapon.get())); }

void WeaponController::CheckReloadOnWakeUp() {
    if (auto* ranged = dynamic_cast<RangedWeapon*>(currentWeapon.get()))
        if (ranged->IsCartridgeEmpty()) ranged->RechargeFinish();
}

void WeaponController::HideWeapon() {
    // Only the object is switched off: the weapon stays current and keeps its handlers, unlike
    // after DeInitWeapon.
    if (Weapon* w = currentWeapon.get()) w->gameObject()->SetActive(false);
}

void WeaponController::ShowWeapon() {
    if (Weapon* w = currentWeapon.get()) w->gameObject()->SetActive(true);
}

void WeaponController::UpdatePlayerStats() {
    ::Player* p = player.get();
    if (!p) return;
    // The stat is copied, so this has to run again after the stat changes for melee damage to
    // follow it.
    meleeWeaponDamageMultipler = p->stats.GetPlayerStat(Game::Character::Stats::StatsList::MeleeWeaponDamage);
    // The melee weapon is looked for in slot 1 only, and the size check covers sets with fewer
    // than two slots.
    if (WeaponSet.Slots.size() > 1)
        if (auto* melee = dynamic_cast<MeleeWeapon*>(WeaponSet.Slots[1].WeaponInstance.get())) melee->UpdateStats(p);
}

// ---- the alternative list

void WeaponController::MakeListWeaponCurrent(int index) {
    if (Weapons.empty()) return;
    const int n = static_cast<int>(Weapons.size());
    DeInitWeapon();
    // The remainder keeps the sign of the index in C++, so n is added and the remainder taken
    // again. With three weapons, -1 gives 2 and 3 gives 0.
    currentWeapon = Weapons[static_cast<size_t>(((index % n) + n) % n)].get();
    InitWeapon();
}

void WeaponController::SwitchWeapon(bool right) {
    // With a single weapon there is nothing to switch to, and the check also keeps n from being
    // zero in the remainder below.
    if (Weapons.size() <= 1) return;
    const int n = static_cast<int>(Weapons.size());
    currentWeaponIndex = ((currentWeaponIndex + (right ? 1 : -1)) % n + n) % n;
    MakeListWeaponCurrent(currentWeaponIndex);
}

Weapon* WeaponController::GetWeapon(const std::string& name) const {
    for (const auto& w : Weapons)
        if (w && w->gameObject()->name() == name) return w.get();
    // An unknown name yields the first weapon of the list, so a result does not prove that the
    // name was found.
    return Weapons.empty() ? nullptr : Weapons.front().get();
}

bool WeaponController::ActivateWeaponByType(WeaponArchetype archetype) {
    // A list of one returns false even when its weapon has the wanted archetype.
    if (Weapons.size() <= 1) return false;
    for (size_t i = 0; i < Weapons.size(); ++i) {
        Weapon* w = Weapons[i].get();
        if (!w || w->Archetype != archetype) continue;
        // A ranged weapon without ammo is passed over, so the search goes on to the next of the
        // same archetype.
        if (auto* ranged = dynamic_cast<RangedWeapon*>(w); ranged && ranged->AmmoCount() <= 0) continue;
        currentWeaponIndex = static_cast<int>(i);
        MakeListWeaponCurrent(currentWeaponIndex);
        return true;
    }
    return false;
}

void WeaponController::AddWeaponInList(Weapon* weapon) {
    // Duplicates are turned away, which lets RemoveWeaponFromList stop at its first match.
    for (const auto& w : Weapons)
        if (w.get() == weapon) return;
    Weapons.emplace_back(weapon);
}

void WeaponController::RemoveWeaponFromList(Weapon* weapon) {
    // The switch to melee is tried before the erase, so a ranged weapon in hand is shut down while
    // it is still listed. It does nothing when the list has one entry or no melee weapon.
    ActivateWeaponByType(WeaponArchetype::Melee);
    for (auto it = Weapons.begin(); it != Weapons.end(); ++it)
        if (it->get() == weapon) {
            Weapons.erase(it);
            return;
        }
}

// ---- the attack states' behaviour

void ShootingAssistant::OnStateEnter(Animator* animator, const AnimatorStateSnapshot& stateInfo, int layerIndex) {
    // Found on the animator's object at the first entry and kept for later ones.
    if (!weaponController && animator) weaponController = animator->GetComponent<WeaponController>();
    WeaponController* wc = weaponController.get();
    if (!wc) {
        Debug::LogError("Can't find WeaponController");
    } else if (Weapon* w = wc->CurrentWeapon(); w && animator) {
        // The animation is paced to the weapon: a delay of 0.5 gives a speed of 2, a delay of 2
        // gives 0.5.
        animator->SetFloat("ShootSpeed", 1.0f / w->AttackDelay);
    }
    // Entering only arms the shot; the first update fires it.
    shooted = false;
}

void ShootingAssistant::OnStateUpdate(Animator* animator, const AnimatorStateSnapshot& stateInfo, int layerIndex) {
    if (!shooted) {
        if (WeaponController* wc = weaponController.get()) wc->AttackWithWeapon();
        shooted = true;
    }
    // Updates at 0.1, 0.5, 0.92 and 0.97 fire at 0.1, skip 0.5, re-arm at 0.92 without firing, and
    // fire again at 0.97. The test comes after the shot, so passing 0.9 takes effect on the
    // following update.
    if (stateInfo.normalizedTime > 0.9f) shooted = false;
}
