/*
 * Ties quoted names to the enumerators, data members and one member function of the weapon code,
 * so that values and objects can be reached by name. Enums and plain structs get a DescribeType
 * overload, selected by the type inside its TypeTag argument, which returns a reference to the
 * finished TypeInfo. Behaviour classes are entered by RegisterWeaponsTypes, which also calls the
 * effect and combo helpers. A weapon class that serves as a base is entered before the classes
 * built on it, so the order of statements and of the two helper calls matters.
 */
#include "app/RegisterTypes.h"
#include "platform/anim/AnimatorController.h"  // describes StateBehaviour, the base named below
#include "platform/audio/AudioAssets.h"
#include "platform/core/Serializer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"
#include "weapons/AmmoManager.h"
#include "weapons/BaseBuff.h"
#include "weapons/BaseFX.h"
#include "weapons/ComboEffects.h"
#include "weapons/ComboManager.h"
#include "weapons/SpecialWeaponComboController.h"
#include "weapons/EGA_Laser.h"
#include "weapons/EffectArea.h"
#include "weapons/EffectAreaProjectile.h"
#include "weapons/EffectDifferentiator.h"
#include "weapons/EnergyAmmoRangedWeapon.h"
#include "weapons/Explosion.h"
#include "weapons/FlameController.h"
#include "weapons/HitEffects.h"
#include "weapons/LaserTracer.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/Particles.h"
#include "weapons/Projectile.h"
#include "weapons/RangeWeaponProjectile.h"
#include "weapons/RangedWeapon.h"
#include "weapons/TargetManager.h"
#include "weapons/ThrowControllers.h"
#include "weapons/TriggerableVFX.h"
#include "weapons/UIWeaponHelper.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponPanelLayout.h"
#include "platform/ui/UiAssets.h"
#include "frontend/ChooseWeaponPanel.h"

// The string is the outside name and the enumerator supplies the number. A rename in C++ therefore
// touches the right-hand side alone, and moving a row changes no number. An enumerator added to
// the enum has no name here until it gets a Value row as well.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponArchetype>) {
    return platform::TypeBuilder<WeaponArchetype>("WeaponArchetype")
        .Value("Ranged", WeaponArchetype::Ranged)
        .Value("Grenade", WeaponArchetype::Grenade)
        .Value("Melee", WeaponArchetype::Melee)
        .Info();
}

// Melee is also a row of the WeaponArchetype table. The two do not collide, because each overload
// fills a table for its own type, so a name means something only together with the enum it is
// looked up in.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponTypes>) {
    return platform::TypeBuilder<WeaponTypes>("WeaponTypes")
        .Value("None", WeaponTypes::None)
        .Value("Melee", WeaponTypes::Melee)
        .Value("Pistol", WeaponTypes::Pistol)
        .Value("Rifle", WeaponTypes::Rifle)
        .Value("Heavy", WeaponTypes::Heavy)
        .Value("Shotgun", WeaponTypes::Shotgun)
        .Value("SMG", WeaponTypes::SMG)
        .Info();
}

// The key SemiRiffle has two f's while AssaultRifle has one. Keep the strings exactly as they
// stand: changing one changes the name by which the value is known, even if the enumerator behind
// it stays the same.
platform::TypeInfo& DescribeType(platform::TypeTag<RangedWeaponType>) {
    using R = RangedWeaponType;
    return platform::TypeBuilder<R>("RangedWeaponType")
        .Value("None", R::None)
        .Value("Pistol", R::Pistol)
        .Value("Revolver", R::Revolver)
        .Value("Shotgun", R::Shotgun)
        .Value("SemiRiffle", R::SemiRiffle)
        .Value("AssaultRifle", R::AssaultRifle)
        .Value("Launcher", R::Launcher)
        .Value("Lasergun", R::Lasergun)
        .Value("RocketLauncher", R::RocketLauncher)
        .Value("Minigun", R::Minigun)
        .Value("FireEyes", R::FireEyes)
        .Info();
}

// Row position and number differ here. None comes first but is -1, so Gun is 0, Laser 1 and
// AlternativeLaser 2. Code that turns the value into an array index has to deal with None before
// it does so.
platform::TypeInfo& DescribeType(platform::TypeTag<ShotSFXType>) {
    return platform::TypeBuilder<ShotSFXType>("ShotSFXType")
        .Value("None", ShotSFXType::None)
        .Value("Gun", ShotSFXType::Gun)
        .Value("Laser", ShotSFXType::Laser)
        .Value("AlternativeLaser", ShotSFXType::AlternativeLaser)
        .Info();
}

// Names such as mm9 and mm762 put the letters first, since a C++ identifier cannot begin with a
// digit, and the strings repeat the enumerators letter for letter.
platform::TypeInfo& DescribeType(platform::TypeTag<AmmoTypes>) {
    using A = AmmoTypes;
    return platform::TypeBuilder<A>("AmmoTypes")
        .Value("None", A::None)
        .Value("mm9", A::mm9)
        .Value("Magnum357", A::Magnum357)
        .Value("NATO556mm", A::NATO556mm)
        .Value("mm762", A::mm762)
        .Value("cal12", A::cal12)
        .Value("Rocket", A::Rocket)
        .Value("HomingRocket", A::HomingRocket)
        .Value("Grenade", A::Grenade)
        .Value("Battery", A::Battery)
        .Value("HVBattery", A::HVBattery)
        .Info();
}

// The string carries a Game.Weapons prefix although the C++ enum is named without a namespace. The
// two are independent, so moving the enum to another namespace would not alter its described name,
// and the prefix must not be dropped to match the C++ spelling.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponSlotTypes>) {
    using S = WeaponSlotTypes;
    return platform::TypeBuilder<S>("Game.Weapons.WeaponSlotTypes")
        .Value("None", S::None)
        .Value("Melee", S::Melee)
        .Value("Additional", S::Additional)
        .Value("Main", S::Main)
        .Value("Heavy", S::Heavy)
        .Value("Universal", S::Universal)
        .Info();
}

// A plain record: it names no base, and it is described through this overload instead of a
// statement in RegisterWeaponsTypes. A member added to the struct stays out of the description
// until it gets a Field row.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponSlot>) {
    return platform::TypeBuilder<WeaponSlot>("Game.Weapons.WeaponSlot")
        .Field("WeaponSlotType", &WeaponSlot::WeaponSlotType)
        .Field("WeaponPrefab", &WeaponSlot::WeaponPrefab)
        .Field("WeaponInstance", &WeaponSlot::WeaponInstance)
        .Field("Placeholder", &WeaponSlot::Placeholder)
        .Field("BuyToUnlock", &WeaponSlot::BuyToUnlock)
        .Info();
}

// Describes the set's own two members; the layout of a slot is left to the WeaponSlot overload
// above, so a change to the slot's fields is made there and not here.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponSet>) {
    return platform::TypeBuilder<WeaponSet>("Game.Weapons.WeaponSet")
        .Field("Slots", &WeaponSet::Slots)
        .Field("Locked", &WeaponSet::Locked)
        .Info();
}

// The digit at the end of a key is part of the name and not the enumerator's number: PunchLeft1
// and PunchRight1 share a digit but are different states. None and Idle are separate entries too,
// so one cannot stand in for the other.
platform::TypeInfo& DescribeType(platform::TypeTag<MeleeAttackState>) {
    using M = MeleeAttackState;
    return platform::TypeBuilder<M>("MeleeAttackState")
        .Value("None", M::None)
        .Value("Idle", M::Idle)
        .Value("PunchLeft1", M::PunchLeft1)
        .Value("PunchLeft2", M::PunchLeft2)
        .Value("PunchLeft3", M::PunchLeft3)
        .Value("PunchRight1", M::PunchRight1)
        .Value("PunchRight2", M::PunchRight2)
        .Value("PunchRight3", M::PunchRight3)
        .Value("PunchRight4", M::PunchRight4)
        .Value("StabRight1", M::StabRight1)
        .Value("StabRight2", M::StabRight2)
        .Value("StabRight3", M::StabRight3)
        .Value("DoubleArmHit1", M::DoubleArmHit1)
        .Value("DoubleArmHit2", M::DoubleArmHit2)
        .Value("DoubleArmHit3", M::DoubleArmHit3)
        .Value("BattleAxeHit1", M::BattleAxeHit1)
        .Value("BattleAxeHit2", M::BattleAxeHit2)
        .Value("LowKickLeft1", M::LowKickLeft1)
        .Value("LowKickRight1", M::LowKickRight1)
        .Value("HighKickLeft1", M::HighKickLeft1)
        .Value("HighKickRight1", M::HighKickRight1)
        .Value("HighKickRight2", M::HighKickRight2)
        .Value("HighKick360Right1", M::HighKick360Right1)
        .Value("GroundSmash", M::GroundSmash)
        .Info();
}

// The plus sign joins the outer type to the nested one, as .NET type names do, where C++ writes a
// double colon. With a dot instead, MeleeWeapon would read like a namespace and the name would be
// a different one.
platform::TypeInfo& DescribeType(platform::TypeTag<MeleeWeapon::MeleeWeaponType>) {
    using T = MeleeWeapon::MeleeWeaponType;
    return platform::TypeBuilder<T>("MeleeWeapon+MeleeWeaponType")
        .Value("Hand", T::Hand)
        .Value("Knife", T::Knife)
        .Value("DoubleHand", T::DoubleHand)
        .Value("BattleAxe", T::BattleAxe)
        .Info();
}

// This nested type is a struct, not an enum, so its rows are Field entries that pair a name with a
// member pointer, where the enum above pairs names with constants.
platform::TypeInfo& DescribeType(platform::TypeTag<MeleeWeapon::MeleeAnim>) {
    using A = MeleeWeapon::MeleeAnim;
    return platform::TypeBuilder<A>("MeleeWeapon+MeleeAnim")
        .Field("AnimationState", &A::AnimationState)
        .Field("DamageTrigger", &A::DamageTrigger)
        .Field("AnimationLength", &A::AnimationLength)
        .Info();
}

// The key ballon is lower case with a single o in the middle, while Fire, Net and Bubble start
// with a capital. String and enumerator agree, and tidying the string alone would change the
// described name.
platform::TypeInfo& DescribeType(platform::TypeTag<EffectDifferentiator::RagdollType>) {
    using RT = EffectDifferentiator::RagdollType;
    return platform::TypeBuilder<RT>("EffectDifferentiator+RagdollType")
        .Value("Fire", RT::Fire)
        .Value("Net", RT::Net)
        .Value("ballon", RT::ballon)
        .Value("Bubble", RT::Bubble)
        .Info();
}

// Nested in the controller that RegisterComboTypes enters, but described here on its own, because
// a value struct goes through DescribeType and has no behaviour base to name.
platform::TypeInfo& DescribeType(platform::TypeTag<SpecialWeaponComboController::ComboEffectTrigger>) {
    using T = SpecialWeaponComboController::ComboEffectTrigger;
    return platform::TypeBuilder<T>("SpecialWeaponComboController+ComboEffectTrigger")
        .Field("ComboTriggerMultiplier", &T::ComboTriggerMultiplier)
        .Field("ComboEffects", &T::ComboEffects)
        .Info();
}

namespace {

// The kill-combo counter, its controllers and the effect kinds they start.
void RegisterComboTypes() {
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    // In the key of AutoCalculateMaxTime the letter after Auto is U+0421, the Cyrillic capital
    // that looks like a Latin C, whereas the C++ member uses the Latin letter. The escape keeps
    // the difference visible. Retyping the key with a plain C gives another string, and a text
    // search for the member's name will not find the key. AutoCalculateMult below it is plain
    // Latin throughout.
    TypeBuilder<ComboManager>("ComboManager")
        .Base<GameBehaviour>()
        .Field("DebugLog", &ComboManager::DebugLog)
        .Field("MaxTimeBetweenKills", &ComboManager::MaxTimeBetweenKills)
        .Field("Auto\u0421alculateMaxTime", &ComboManager::AutoCalculateMaxTime)
        .Field("AutoCalculateMult", &ComboManager::AutoCalculateMult)
        .Field("ComboPanel", &ComboManager::ComboPanel)
        .Field("ComboMeterText", &ComboManager::ComboMeterText)
        .Field("ComboMeterSlider", &ComboManager::ComboMeterSlider)
        .Field("ComboMeterUpdateCooldown", &ComboManager::ComboMeterUpdateCooldown);
    using Effect = ComboManager::BaseComboEffect;
    // This Effect is a local alias for ComboManager::BaseComboEffect and has nothing to do with
    // Game::Weapons::Effect, entered later. Its base BaseBuff is entered by RegisterEffectTypes,
    // which is why that helper has to run before this one.
    TypeBuilder<Effect>("ComboManager+BaseComboEffect")
        .Base<BaseBuff>()
        .Field("MultAsStackCount", &Effect::MultAsStackCount)
        .Field("IsFinisher", &Effect::IsFinisher);
    // The two multipliers come on top of the inherited fields: two from BaseComboEffect and five
    // from BaseBuff, which makes nine described in the weapon classes for this combo.
    TypeBuilder<ExperienceBurstCombo>("ExperienceBurstCombo")
        .Base<Effect>()
        .Field("PerKillExpMult", &ExperienceBurstCombo::PerKillExpMult)
        .Field("MaxAdditionalExpMult", &ExperienceBurstCombo::MaxAdditionalExpMult);
    // Same shape as the experience combo, a per-kill amount and a maximum, but under its own keys.
    // The two classes are siblings under BaseComboEffect, so a field added to one does not appear
    // in the other.
    TypeBuilder<HPRegenCombo>("HPRegenCombo")
        .Base<Effect>()
        .Field("PerKillHPRegen", &HPRegenCombo::PerKillHPRegen)
        .Field("MaxAdditionalHPRegen", &HPRegenCombo::MaxAdditionalHPRegen);
    // This combo and the four after it add no field of their own. They still need a statement
    // each, since that is what gives the class a name and links it to the fields of
    // BaseComboEffect and BaseBuff.
    TypeBuilder<DamageBurstCombo>("DamageBurstCombo").Base<Effect>();
    TypeBuilder<DefenceBurstCombo>("DefenceBurstCombo").Base<Effect>();
    TypeBuilder<EnrageCombo>("EnrageCombo").Base<Effect>();
    TypeBuilder<ImuneToFallCombo>("ImuneToFallCombo").Base<Effect>();
    TypeBuilder<SpeedBurstCombo>("SpeedBurstCombo").Base<Effect>();
    // A behaviour in its own right and not a combo effect, so it inherits none of the BaseBuff
    // fields and has to list DebugLog itself. The key comboEffectTriggers starts in lower case,
    // unlike its neighbours.
    TypeBuilder<SpecialWeaponComboController>("SpecialWeaponComboController")
        .Base<GameBehaviour>()
        .Field("DebugLog", &SpecialWeaponComboController::DebugLog)
        .Field("WeaponDependent", &SpecialWeaponComboController::WeaponDependent)
        .Field("LinkedWeapon", &SpecialWeaponComboController::LinkedWeapon)
        .Field("comboEffectTriggers", &SpecialWeaponComboController::comboEffectTriggers);
    TypeBuilder<CombosPlaceholder>("CombosPlaceholder").Base<GameBehaviour>();
}

// Buffs, their visuals and the particle helpers of the effect templates.
void RegisterEffectTypes() {
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    // Root of the visual classes below. EffectDuration and StackableDuration also occur in
    // BaseBuff, but the two classes share only GameBehaviour, so these are separate members and
    // setting one leaves the other alone.
    TypeBuilder<BaseFX>("BaseFX")
        .Base<GameBehaviour>()
        .Field("DebugLog", &BaseFX::DebugLog)
        .Field("EffectDuration", &BaseFX::EffectDuration)
        .Field("StackableDuration", &BaseFX::StackableDuration);
    // Start of a chain in which each class adds one list: ParticleEffects here, OneshotParticles
    // in BaseComboVFX and Trails in TrailedComboVFX. With the three fields of BaseFX, a
    // TrailedComboVFX thus has six described fields from this group.
    TypeBuilder<BaseParticlesVFX>("BaseParticlesVFX").Base<BaseFX>().Field("ParticleEffects", &BaseParticlesVFX::ParticleEffects);
    TypeBuilder<BaseComboVFX>("BaseComboVFX").Base<BaseParticlesVFX>().Field("OneshotParticles", &BaseComboVFX::OneshotParticles);
    TypeBuilder<TrailedComboVFX>("TrailedComboVFX").Base<BaseComboVFX>().Field("Trails", &TrailedComboVFX::Trails);
    TypeBuilder<BaseGameObjectsVFX>("BaseGameObjectsVFX").Base<BaseFX>().Field("GameObjects", &BaseGameObjectsVFX::GameObjects);
    // Derives from BaseFX directly and not from BaseGameObjectsVFX, so GameObjects has to be
    // listed again for its own member. The debug switch is called DebugLog_AreaVFX because
    // DebugLog is already the key inherited from BaseFX, and both exist side by side.
    TypeBuilder<AreaVFX>("AreaVFX")
        .Base<BaseFX>()
        .Field("DebugLog_AreaVFX", &AreaVFX::DebugLog_AreaVFX)
        .Field("GameObjects", &AreaVFX::GameObjects)
        .Field("ScaleMultiplier", &AreaVFX::ScaleMultiplier)
        .Field("SampleCollider", &AreaVFX::SampleCollider)
        .Field("MinRadius", &AreaVFX::MinRadius)
        .Field("MaxRadius", &AreaVFX::MaxRadius)
        .Field("GrowPerSecond", &AreaVFX::GrowPerSecond)
        .Field("StartFromMin", &AreaVFX::StartFromMin);
    // Base of the combo effects in RegisterComboTypes, so a field renamed or removed here affects
    // the combos as well. It must be entered before that helper runs.
    TypeBuilder<BaseBuff>("BaseBuff")
        .Base<GameBehaviour>()
        .Field("DebugLog", &BaseBuff::DebugLog)
        .Field("MaxStacks", &BaseBuff::MaxStacks)
        .Field("EffectDuration", &BaseBuff::EffectDuration)
        .Field("StackableDuration", &BaseBuff::StackableDuration)
        .Field("VFX", &BaseBuff::VFX);
    TypeBuilder<TriggerableVFX>("TriggerableVFX")
        .Base<GameBehaviour>()
        .Field("ShowDebug", &TriggerableVFX::ShowDebug)
        .Field("ParticleSystems", &TriggerableVFX::ParticleSystems);
    // Adds no field, but the entry gives the class its own name, so an object can be of this type
    // rather than of its base while using the same ShowDebug and ParticleSystems members.
    TypeBuilder<VFXTriggerableOnFly>("VFXTriggerableOnFly").Base<TriggerableVFX>();
    // The key type is lower case and belongs to the member of that name; the values of RagdollType
    // have their own table above. BallonStartPos and BubbleStartPos follow the same spellings as
    // the enumerators there.
    TypeBuilder<EffectDifferentiator>("EffectDifferentiator")
        .Base<GameBehaviour>()
        .Field("type", &EffectDifferentiator::type)
        .Field("effects", &EffectDifferentiator::effects)
        .Field("DisableEffects", &EffectDifferentiator::DisableEffects)
        .Field("BallonStartPos", &EffectDifferentiator::BallonStartPos)
        .Field("BubbleStartPos", &EffectDifferentiator::BubbleStartPos);
    // First of three area classes built on one another: EffectArea, EffectGrowingArea and
    // DamageOverTimeArea. Their statements must keep this order, because each later one names the
    // one before it as its base.
    TypeBuilder<EffectArea>("EffectArea")
        .Base<GameBehaviour>()
        .Field("DebugLog", &EffectArea::DebugLog)
        .Field("TriggerCollider", &EffectArea::TriggerCollider)
        .Field("EffectDuration", &EffectArea::EffectDuration)
        .Field("AffectedLayers", &EffectArea::AffectedLayers)
        .Field("VisualEffects", &EffectArea::VisualEffects);
    // MinRadius, MaxRadius, GrowPerSecond and StartFromMin repeat the keys of AreaVFX, but the
    // classes are unrelated. Values for the area and for its visual are therefore stored
    // separately, and a change to one does not reach the other.
    TypeBuilder<EffectGrowingArea>("EffectGrowingArea")
        .Base<EffectArea>()
        .Field("DebugLog_EGArea", &EffectGrowingArea::DebugLog_EGArea)
        .Field("MinRadius", &EffectGrowingArea::MinRadius)
        .Field("MaxRadius", &EffectGrowingArea::MaxRadius)
        .Field("GrowPerSecond", &EffectGrowingArea::GrowPerSecond)
        .Field("StartFromMin", &EffectGrowingArea::StartFromMin);
    // An object of this class carries three debug switches, one from each level: DebugLog,
    // DebugLog_EGArea and DebugLog_DoTArea. The suffixes keep the keys apart, since inherited and
    // own fields belong to the same object.
    TypeBuilder<DamageOverTimeArea>("DamageOverTimeArea")
        .Base<EffectGrowingArea>()
        .Field("DebugLog_DoTArea", &DamageOverTimeArea::DebugLog_DoTArea)
        .Field("TicPeriod", &DamageOverTimeArea::TicPeriod)
        .Field("DamagePerTic", &DamageOverTimeArea::DamagePerTic)
        .Field("DamageType", &DamageOverTimeArea::DamageType);
    using namespace Game::Particles;
    // The using directive above lets the C++ name go without its namespace, but the string must
    // still spell out Game.Particles, because it is ordinary text that the directive does not
    // touch.
    TypeBuilder<DelayedDisableObject>("Game.Particles.DelayedDisableObject").Base<GameBehaviour>().Field("Delay", &DelayedDisableObject::Delay);
    TypeBuilder<EmitOnEnable>("Game.Particles.EmitOnEnable").Base<GameBehaviour>();
    // The keys minEmission and maxEmission begin in lower case and the two before them do not;
    // each follows the exact spelling of its member.
    TypeBuilder<FadeOutParticles>("Game.Particles.FadeOutParticles")
        .Base<GameBehaviour>()
        .Field("DelayBeforeFade", &FadeOutParticles::DelayBeforeFade)
        .Field("StartedFadeProgress", &FadeOutParticles::StartedFadeProgress)
        .Field("minEmission", &FadeOutParticles::minEmission)
        .Field("maxEmission", &FadeOutParticles::maxEmission);
}

}  // namespace

// Entry point for the behaviour classes; the DescribeType overloads above are not called from
// here. When adding a class, put its statement after that of its base, and after the helper calls
// if the base is one of the effect or combo types.
void RegisterWeaponsTypes() {
    platform::TypeBuilder<TargetManager>("TargetManager")
        .Base<platform::GameBehaviour>()
        .Field("AimingLayerMask", &TargetManager::AimingLayerMask)
        .Field("ShootingLayerMask", &TargetManager::ShootingLayerMask)
        .Field("CrosshairImage", &TargetManager::CrosshairImage)
        .Field("CrosshairColor", &TargetManager::CrosshairColor)
        .Field("CrosshairStart", &TargetManager::CrosshairStart)
        .Field("autoAimPositioningSpeed", &TargetManager::autoAimPositioningSpeed)
        .Field("aimingUpdateRate", &TargetManager::aimingUpdateRate)
        .Field("AutoAimToggle", &TargetManager::AutoAimToggle)
        .Field("Camera", &TargetManager::Camera)
        .Field("HumanoidWeaponHoldPosition", &TargetManager::HumanoidWeaponHoldPosition);
    // Base of the ballistic and homing projectiles, whose statements follow it. The spelling
    // DefenceIgnorance used here differs from DefenceIgnorence in Weapon, so the two keys are not
    // interchangeable.
    platform::TypeBuilder<Projectile>("Projectile")
        .Base<platform::GameBehaviour>()
        .Field("ExplosionPrefab", &Projectile::ExplosionPrefab)
        .Field("Trail", &Projectile::Trail)
        .Field("ExplosionRange", &Projectile::ExplosionRange)
        .Field("ExplosionDamage", &Projectile::ExplosionDamage)
        .Field("ExplosionForce", &Projectile::ExplosionForce)
        .Field("ProjectileDamage", &Projectile::ProjectileDamage)
        .Field("HitDamageType", &Projectile::HitDamageType)
        .Field("DefenceIgnorance", &Projectile::DefenceIgnorance)
        .Field("LifeTime", &Projectile::LifeTime)
        .Field("MaxFlightDistance", &Projectile::MaxFlightDistance);
    platform::TypeBuilder<BallisticProjectile>("BallisticProjectile")
        .Base<Projectile>()
        .Field("DetachedTrail", &BallisticProjectile::DetachedTrail)
        .Field("DetachedTrailLifeTime", &BallisticProjectile::DetachedTrailLifeTime);
    // Bases first: the area projectile after the ballistic one.
    platform::TypeBuilder<EffectAreaProjectile>("EffectAreaProjectile")
        .Base<BallisticProjectile>()
        .Field("AreaEffectPrefab", &EffectAreaProjectile::AreaEffectPrefab)
        .Field("ReturnToPoolDelay", &EffectAreaProjectile::ReturnToPoolDelay);
    // Branches off Projectile itself and not off BallisticProjectile, so it has no DetachedTrail
    // fields, while it shares the explosion, damage and lifetime fields of the base.
    platform::TypeBuilder<HomingProjectile>("HomingProjectile")
        .Base<Projectile>()
        .Field("FirstPoint", &HomingProjectile::FirstPoint)
        .Field("Speed", &HomingProjectile::Speed);
    platform::TypeBuilder<DummyBulletMove>("DummyBulletMove").Base<platform::GameBehaviour>().Field("speed", &DummyBulletMove::speed);
    platform::TypeBuilder<PowerGuidedMove>("PowerGuidedMove")
        .Base<platform::GameBehaviour>()
        .Field("speed", &PowerGuidedMove::speed)
        .Field("target", &PowerGuidedMove::target)
        .Field("Offset", &PowerGuidedMove::Offset);
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    // Effects must come before combos: BaseComboEffect names BaseBuff as its base, and BaseBuff is
    // entered by the first call. Swapping the calls would refer to a base that has not been
    // entered yet.
    RegisterEffectTypes();
    RegisterComboTypes();
    // Root of the guns, beams, throwers and melee weapons below, so it has to precede them all.
    // DefenceIgnorence is spelled with an e here; FlameController, EGA_Laser and ThrownPower add a
    // separate DefenceIgnorance, which leaves those objects with two fields one letter apart.
    TypeBuilder<Weapon>("Weapon")
        .Base<GameBehaviour>()
        .Field("DebugLog", &Weapon::DebugLog)
        .Field("Archetype", &Weapon::Archetype)
        .Field("Type", &Weapon::Type)
        .Field("AmmoType", &Weapon::AmmoType)
        .Field("WeaponNameInList", &Weapon::WeaponNameInList)
        .Field("Name", &Weapon::Name)
        .Field("AttackDistance", &Weapon::AttackDistance)
        .Field("Damage", &Weapon::Damage)
        .Field("WeaponDamageType", &Weapon::WeaponDamageType)
        .Field("DefenceIgnorence", &Weapon::DefenceIgnorence)
        .Field("AttackDelay", &Weapon::AttackDelay)
        .Field("SoundAttack", &Weapon::SoundAttack)
        .Field("SoundHit", &Weapon::SoundHit)
        .Field("image", &Weapon::image)
        .Field("WeaponObjects", &Weapon::WeaponObjects)
        .Field("AimOffset", &Weapon::AimOffset);
    // What is listed is the set-up of the gun and its ammunition counts. State that changes in
    // play, such as IsRecharging, rechargeStartTime, the last hit and the player reference, is
    // left out and starts from the defaults in the header. The key ammoInCartridgeCount is lower
    // case because it names the raw member, not the virtual AmmoInCartridgeCount accessor that a
    // subclass may override.
    TypeBuilder<RangedWeapon>("RangedWeapon")
        .Base<Weapon>()
        .Field("RangedWeaponType", &RangedWeapon::RangedWeaponType)
        .Field("BigGun", &RangedWeapon::BigGun)
        .Field("ShotSfx", &RangedWeapon::ShotSfx)
        .Field("Tracer", &RangedWeapon::Tracer)
        .Field("RechargeSound", &RangedWeapon::RechargeSound)
        .Field("ShotgunBulletsCount", &RangedWeapon::ShotgunBulletsCount)
        .Field("RechargeDelay", &RangedWeapon::RechargeDelay)
        .Field("ScatterAngle", &RangedWeapon::ScatterAngle)
        .Field("FireKickPower", &RangedWeapon::FireKickPower)
        .Field("IsFiniteAmmo", &RangedWeapon::IsFiniteAmmo)
        .Field("ShootAlarmRange", &RangedWeapon::ShootAlarmRange)
        .Field("Muzzle", &RangedWeapon::Muzzle)
        .Field("IgnoreMuzzleDirection", &RangedWeapon::IgnoreMuzzleDirection)
        .Field("RangedFireDistanceNPC", &RangedWeapon::RangedFireDistanceNPC)
        .Field("AmmoCartridgeCapacity", &RangedWeapon::AmmoCartridgeCapacity)
        .Field("AmmoOutOfCartridgeCount", &RangedWeapon::AmmoOutOfCartridgeCount)
        .Field("ammoInCartridgeCount", &RangedWeapon::ammoInCartridgeCount)
        .Field("EnergyCost", &RangedWeapon::EnergyCost);
    // EnergyPerShot is a second energy figure next to the EnergyCost inherited from RangedWeapon.
    // Both are described for this class under different keys, so check which one the code reads
    // before changing a value.
    TypeBuilder<EnergyAmmoRangedWeapon>("EnergyAmmoRangedWeapon")
        .Base<RangedWeapon>()
        .Field("EnergyPerShot", &EnergyAmmoRangedWeapon::EnergyPerShot);
    // The current barrel speed, currentRotateSpeed, is not listed, so it begins at the header's 0
    // instead of coming from a described field. Counting the bases, a minigun has 16 fields from
    // Weapon, 18 from RangedWeapon and these 4, so 38 in the weapon classes.
    TypeBuilder<MinigunRangedWeapon>("MinigunRangedWeapon")
        .Base<RangedWeapon>()
        .Field("RotatedObject", &MinigunRangedWeapon::RotatedObject)
        .Field("RotationAxisY", &MinigunRangedWeapon::RotationAxisY)
        .Field("RotateToShooting", &MinigunRangedWeapon::RotateToShooting)
        .Field("CrankingCounter", &MinigunRangedWeapon::CrankingCounter);
    // Built on Weapon and not on RangedWeapon, so it has no cartridge, reload or muzzle fields.
    // HitDamageType stands beside the inherited WeaponDamageType as a separate member.
    TypeBuilder<FlameController>("FlameController")
        .Base<Weapon>()
        .Field("MaxLength", &FlameController::MaxLength)
        .Field("layer", &FlameController::layer)
        .Field("HitDamageType", &FlameController::HitDamageType)
        .Field("player", &FlameController::player)
        .Field("DefenceIgnorance", &FlameController::DefenceIgnorance);
    // Like the flame controller it hangs directly under Weapon, and it lists its own layer, player
    // and MaxLength. The two classes share no base below Weapon, so a field common to both has to
    // be kept in step by hand.
    TypeBuilder<EGA_Laser>("EGA_Laser")
        .Base<Weapon>()
        .Field("HitEffect", &EGA_Laser::HitEffect)
        .Field("HitOffset", &EGA_Laser::HitOffset)
        .Field("MaxLength", &EGA_Laser::MaxLength)
        .Field("MainTextureLength", &EGA_Laser::MainTextureLength)
        .Field("NoiseTextureLength", &EGA_Laser::NoiseTextureLength)
        .Field("layer", &EGA_Laser::layer)
        .Field("HitDamageType", &EGA_Laser::HitDamageType)
        .Field("ProjectileDamage", &EGA_Laser::ProjectileDamage)
        .Field("DefenceIgnorance", &EGA_Laser::DefenceIgnorance)
        .Field("player", &EGA_Laser::player);
    using Game::Weapons::ThrownPower;
    // Holds the fields shared by the three throwers that follow, which add none of their own. A
    // field added here reaches all three, but not the global NetThrowController.
    TypeBuilder<ThrownPower>("Game.Weapons.ThrownPower")
        .Base<Weapon>()
        .Field("layer", &ThrownPower::layer)
        .Field("player", &ThrownPower::player)
        .Field("DefenceIgnorance", &ThrownPower::DefenceIgnorance);
    TypeBuilder<BallonThrowController>("BallonThrowController").Base<ThrownPower>();
    // There are two classes called NetThrowController. This one lives in Game::Weapons and is a
    // weapon through ThrownPower; the next but one is global and a bare behaviour. The namespace
    // in the string is what keeps their described names distinct.
    TypeBuilder<Game::Weapons::NetThrowController>("Game.Weapons.NetThrowController").Base<ThrownPower>();
    TypeBuilder<BubbleThrowController>("BubbleThrowController").Base<ThrownPower>();
    // The leading double colon picks the global class explicitly. It has its own layer member,
    // since it does not inherit the one in ThrownPower.
    TypeBuilder<::NetThrowController>("NetThrowController").Base<GameBehaviour>().Field("layer", &::NetThrowController::layer);
    TypeBuilder<LaserTracer>("LaserTracer")
        .Base<GameBehaviour>()
        .Field("LaserPrefab", &LaserTracer::LaserPrefab)
        .Field("SegmentLength", &LaserTracer::SegmentLength)
        .Field("LaserScatter", &LaserTracer::LaserScatter)
        .Field("LifeTime", &LaserTracer::LifeTime);
    TypeBuilder<FireEyesTracer>("FireEyesTracer").Base<LaserTracer>();
    // A gun with one extra field: SecondMuzzle joins the Muzzle inherited from RangedWeapon. The
    // FireEyes row in the RangedWeaponType table is a separate thing, an enum value and not this
    // class.
    TypeBuilder<FireEyes>("FireEyes").Base<RangedWeapon>().Field("SecondMuzzle", &FireEyes::SecondMuzzle);
    TypeBuilder<MeleeDamageTrigger>("MeleeDamageTrigger")
        .Base<GameBehaviour>()
        .Field("DebugLog", &MeleeDamageTrigger::DebugLog)
        .Field("DamageTrigger", &MeleeDamageTrigger::DamageTrigger)
        .Field("Damage", &MeleeDamageTrigger::Damage);
    TypeBuilder<MeleeWeapon>("MeleeWeapon")
        .Base<Weapon>()
        .Field("MeleeType", &MeleeWeapon::MeleeType)
        .Field("MeleeAnimations", &MeleeWeapon::MeleeAnimations);
    // The base here is StateBehaviour, which the animator include at the top describes. It is not
    // a GameBehaviour like most classes around it, and the same goes for ShootingAssistant below.
    TypeBuilder<MeleeHitAssistant>("MeleeHitAssistant").Base<platform::StateBehaviour>();
    // Despite the word order this is a weapon and not a projectile: it inherits the cartridge and
    // reload fields of RangedWeapon. Its Projectile field is a member that shares its name with
    // the Projectile class.
    TypeBuilder<RangeWeaponProjectile>("RangeWeaponProjectile")
        .Base<RangedWeapon>()
        .Field("MinDistanceForShoot", &RangeWeaponProjectile::MinDistanceForShoot)
        .Field("Projectile", &RangeWeaponProjectile::Projectile)
        .Field("ProjectileSpeedRate", &RangeWeaponProjectile::ProjectileSpeedRate)
        .Field("CurveRate", &RangeWeaponProjectile::CurveRate)
        .Field("BaseRigidbody", &RangeWeaponProjectile::BaseRigidbody);
    TypeBuilder<GunSFX>("GunSFX").Base<GameBehaviour>();
    TypeBuilder<TraceSFX>("TraceSFX").Base<GunSFX>();
    TypeBuilder<WaterSpraySFX>("WaterSpraySFX").Base<GameBehaviour>();
    // The three shot effect fields carry the names Gun, Laser and AlternativeLaser, the same as
    // the ShotSFXType values above -1. An additional kind of shot would need a field here as well
    // as an enumerator and its Value row.
    TypeBuilder<WeaponManager>("WeaponManager")
        .Base<GameBehaviour>()
        .Field("FlashLight", &WeaponManager::FlashLight)
        .Field("GunShotSfx", &WeaponManager::GunShotSfx)
        .Field("LaserShotSfx", &WeaponManager::LaserShotSfx)
        .Field("AlternativeLaserShotSfx", &WeaponManager::AlternativeLaserShotSfx)
        .Field("DoFlash", &WeaponManager::DoFlash)
        .Field("FlashDuration", &WeaponManager::FlashDuration)
        .Field("chooseWeaponPanel", &WeaponManager::chooseWeaponPanel);
    // AudioSource and WeaponSet are members that share their names with types; written after
    // WeaponController and the double colon they mean the members. WeaponSet's own contents are
    // described by its DescribeType overload.
    TypeBuilder<WeaponController>("WeaponController")
        .Base<GameBehaviour>()
        .Field("DebugLog", &WeaponController::DebugLog)
        .Field("AudioSource", &WeaponController::AudioSource)
        .Field("Owner", &WeaponController::Owner)
        .Field("Weapons", &WeaponController::Weapons)
        .Field("WeaponSet", &WeaponController::WeaponSet)
        .Field("AmmoText", &WeaponController::AmmoText)
        .Field("WeaponImage", &WeaponController::WeaponImage)
        .Field("ControllerWeaponImage", &WeaponController::ControllerWeaponImage);
    TypeBuilder<ShootingAssistant>("ShootingAssistant").Base<platform::StateBehaviour>();
    // OnClick is entered with Op, not Field, because it is a member function: the name leads to
    // something that can be called and not to stored data. If the method is renamed, the string
    // should stay so that references to OnClick still find it.
    TypeBuilder<UIWeaponHelper>("UIWeaponHelper")
        .Base<GameBehaviour>()
        .Field("RelatedSlotIndex", &UIWeaponHelper::RelatedSlotIndex)
        .Field("Button", &UIWeaponHelper::Button)
        .Field("ButtonIcon", &UIWeaponHelper::ButtonIcon)
        .Field("WeaponIcon", &UIWeaponHelper::WeaponIcon)
        .Field("EmptySlotIcon", &UIWeaponHelper::EmptySlotIcon)
        .Field("WaterMark", &UIWeaponHelper::WaterMark)
        .Field("AdTxt", &UIWeaponHelper::AdTxt)
        .Op("OnClick", &UIWeaponHelper::OnClick);
    TypeBuilder<WeaponPanelKeys>("WeaponPanelKeys")
        .Base<GameBehaviour>()
        .Field("Panel", &WeaponPanelKeys::Panel)
        .Field("Slots", &WeaponPanelKeys::Slots);
    // Has no field, yet it must be entered before Explosion, which names it as its base in the
    // next statement.
    TypeBuilder<Game::Weapons::Effect>("Game.Weapons.Effect").Base<GameBehaviour>();
    using Game::Weapons::Explosion;
    // ExplosionRange also exists in Projectile, but as a member of a different class. A
    // projectile's range and that of an explosion are therefore two values, and this description
    // does not connect them.
    TypeBuilder<Explosion>("Game.Weapons.Explosion")
        .Base<Game::Weapons::Effect>()
        .Field("AffectedLayerMask", &Explosion::AffectedLayerMask)
        .Field("ExplosionBlockerLayerMask", &Explosion::ExplosionBlockerLayerMask)
        .Field("ExplosionFxPrefab", &Explosion::ExplosionFxPrefab)
        .Field("ExplosionRange", &Explosion::ExplosionRange)
        .Field("MaxDamage", &Explosion::MaxDamage)
        .Field("DamageType", &Explosion::DamageType)
        .Field("ChangeHumanOnRagdoll", &Explosion::ChangeHumanOnRagdoll)
        .Field("MaxForce", &Explosion::MaxForce);
    // The scene's one blast effect: its particle systems play at every blast without a template of its own.
    TypeBuilder<Game::Weapons::ExplosionSFX>("Game.Weapons.ExplosionSFX")
        .Base<GameBehaviour>()
        .Field("PrefabDestructTime", &Game::Weapons::ExplosionSFX::PrefabDestructTime);
    TypeBuilder<JointAmmoContainer>("JointAmmoContainer").Base<GameBehaviour>().Field("GameItemAmmo", &JointAmmoContainer::GameItemAmmo);
    // Entered after JointAmmoContainer because it is built on it, so it has GameItemAmmo too. A
    // RangedWeapon refers to its container through the base type, and that reference can therefore
    // also point at one of these.
    TypeBuilder<EnergyAmmoContainer>("EnergyAmmoContainer").Base<JointAmmoContainer>().Field("IsPlayer", &EnergyAmmoContainer::IsPlayer);
    TypeBuilder<AmmoManager>("AmmoManager").Base<GameBehaviour>();

    // Hit effects are scene data: their particle systems and splash templates come with the scene.
    TypeBuilder<Game::Character::Extras::BaseHitEffect>("Game.Character.Extras.BaseHitEffect").Base<platform::GameBehaviour>();
    // Blood and sparks each appear twice in this group: as a hit effect under BaseHitEffect, and
    // as an SFX class directly under GameBehaviour. BloodSFXPrefabs is listed in both blood
    // classes because neither inherits from the other.
    TypeBuilder<Game::Character::Extras::BloodHitEffect>("Game.Character.Extras.BloodHitEffect")
        .Base<Game::Character::Extras::BaseHitEffect>()
        .Field("BloodSFXPrefabs", &Game::Character::Extras::BloodHitEffect::BloodSFXPrefabs);
    // The prefix in m_Particles is part of the key as well as of the member name. The fields
    // belong to this class; SparksSFX below has none described.
    TypeBuilder<Game::Character::Extras::SparksHitEffect>("Game.Character.Extras.SparksHitEffect")
        .Base<Game::Character::Extras::BaseHitEffect>()
        .Field("m_Particles", &Game::Character::Extras::SparksHitEffect::m_Particles)
        .Field("countEmit", &Game::Character::Extras::SparksHitEffect::countEmit);
    TypeBuilder<Game::Character::Extras::BloodSFX>("Game.Character.Extras.BloodSFX")
        .Base<platform::GameBehaviour>()
        .Field("BloodSFXPrefabs", &Game::Character::Extras::BloodSFX::BloodSFXPrefabs);
    TypeBuilder<Game::Character::Extras::SparksSFX>("Game.Character.Extras.SparksSFX").Base<platform::GameBehaviour>();
}
