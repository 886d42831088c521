/*
 * Makes the NPC side known to the platform by name in a single call, RegisterNpcTypes. It first
 * hands over makers for the ragdoll templates: callbacks that build a rig when run, and that log
 * the problem and return null if that fails. The rest describes component types, each builder
 * giving a string name, a base and, where there are any, pairs of a string with a member pointer.
 * Bases described here come ahead of the types derived from them, as with BaseControllerNPC,
 * SimpleHumanoidController and PedestrianHumanoidController.
 */
#include "npc/DriverStatus.h"
#include "app/RegisterTypes.h"
#include "npc/HumanoidRagdoll.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "npc/BaseNPC.h"
#include "npc/FactionsManager.h"
#include "npc/GameEvent.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollDrowning.h"
#include "npc/RagdollMark.h"
#include "npc/RagdollStatus.h"
#include "npc/NpcWeaponSets.h"
#include "npc/PedestrianHumanoidController.h"
#include "npc/SimpleHumanoidController.h"
#include "npc/SmartHumanoidAnimationController.h"
#include "npc/SmartHumanoidWeaponController.h"
#include "npc/SmartHumanoidController.h"
#include "npc/SpecificNPCLinks.h"
#include "npc/TalkingObject.h"
#include "npc/BodyPartDamageReciever.h"
#include "player/CharacterWaterSensor.h"
#include "platform/audio/AudioAssets.h"
#include "player/Human.h"
#include "player/HitEntity.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "economy/StuffHelper.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/SceneLinks.h"

namespace {
// The maker's key and the name passed to MakeTemplate both come from this constant, so the two
// cannot drift apart. The lambda needs no capture for it because it is a constant at namespace
// scope.
constexpr const char* NpcRagdollName = "NpcRagdoll";
// A robot lies down in its own body: the player's robot (dressed like its body) and the robot NPCs'.
constexpr const char* RobotRig = "Animation/Rigs/Robot.rig.json";
// Besides being a key, this name decides in the shared robot maker which of the two robot
// templates gets a StuffHelper.
constexpr const char* RobotPlayerRagdollName = "RobotPlayerRagdoll";
constexpr const char* RobotRagdollName = "RobotRagdoll";
}  // namespace

// A registered string stands apart from the C++ identifier: renaming a member in code leaves the
// string as it was, and a changed string still compiles. A new setting needs its own Field entry
// here. Members left out, such as SimpleHumanoidController's MovePoint and walkSet, are state that
// the code fills at run time.
void RegisterNpcTypes() {
    platform::TypeBuilder<DriverStatus>("DriverStatus").Base<HitEntity>();
    platform::Resources::RegisterTemplateMaker(HumanoidRagdoll::PlayerRagdollName, [] {
        // Local to each run, so the text of an earlier failure cannot show up in a later message.
        std::string problem;
        platform::GameObject* t = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, HumanoidRagdoll::PlayerRagdollName, &problem);
        // The null test has to come first, because AddComponent is called through t. On failure
        // the log line reads as template name, colon, problem text, and the null still goes back
        // to whoever ran the maker.
        if (!t) platform::Debug::LogError(std::string(HumanoidRagdoll::PlayerRagdollName) + ": " + problem);
        else t->AddComponent<StuffHelper>();  // dressed like the body it stands for
        return t;
    });
    // NPCs take copies of this one: the same rig, its own pool.
    platform::Resources::RegisterTemplateMaker(NpcRagdollName, [] {
        std::string problem;
        platform::GameObject* t = HumanoidRagdoll::MakeTemplate(HumanoidRagdoll::HumanoidRig, NpcRagdollName, &problem);
        // No StuffHelper is added here, unlike in the player's maker, so success needs no branch
        // of its own.
        if (!t) platform::Debug::LogError(std::string(NpcRagdollName) + ": " + problem);
        return t;
    });
    // Both robot names share one maker body and one rig. Each lambda captures its name by value,
    // and that pointer refers to a string literal, so it stays valid after the loop and its braced
    // list are gone. A capture by reference would leave the maker holding a dead loop variable.
    for (const char* name : {RobotPlayerRagdollName, RobotRagdollName})
        platform::Resources::RegisterTemplateMaker(name, [name] {
            std::string problem;
            platform::GameObject* t = HumanoidRagdoll::MakeTemplate(RobotRig, name, &problem);
            // Comparing through std::string tests the characters, not the pointer addresses.
            // RobotRagdoll fails the test and goes back plain; RobotPlayerRagdoll passes and gets
            // a StuffHelper, as the human player's template does.
            if (!t) platform::Debug::LogError(std::string(name) + ": " + problem);
            else if (std::string(name) == RobotPlayerRagdollName) t->AddComponent<StuffHelper>();
            return t;
        });
    // These are requested by type alone, with no fields given. HumanoidBehaiviour is what
    // SimpleHumanoidController::Update compares with Walk, and NPCControllerType is what
    // BecomeSmartOnHit passes to ChangeController.
    platform::TypeOf<HumanoidBehaiviour>();
    platform::TypeOf<ActionType>();
    platform::TypeOf<BaseNPC::NPCControllerType>();
    platform::TypeOf<TalkingObject::PhraseType>();
    // Under SimpleHumanoidController, behaiviour decides what moves the NPC: with Walk it is the
    // clip's root motion, with another value Update shifts the transform by speed. Controllers
    // that name this type as their base do not list these fields again.
    platform::TypeBuilder<BaseControllerNPC>("BaseControllerNPC")
        .Base<platform::GameBehaviour>()
        .Field("AnimatorWithController", &BaseControllerNPC::AnimatorWithController)
        .Field("behaiviour", &BaseControllerNPC::behaiviour)
        .Field("behvObject", &BaseControllerNPC::behvObject)
        .Field("dummyPropObject", &BaseControllerNPC::dummyPropObject);
    // SimpleHumanoidController reads NPCAnimator and StatusNpc and accepts either being unset.
    // Without an animator no walk bool is set; without a status its Init adds no hit listener, so
    // a hit does not turn the NPC into a fighter that way.
    platform::TypeBuilder<BaseNPC>("BaseNPC")
        .Base<platform::GameBehaviour>()
        .Field("Controllers", &BaseNPC::Controllers)
        .Field("QuietControllerType", &BaseNPC::QuietControllerType)
        .Field("NPCRigidbody", &BaseNPC::NPCRigidbody)
        .Field("NPCAnimator", &BaseNPC::NPCAnimator)
        .Field("RootModel", &BaseNPC::RootModel)
        .Field("SpecificNpcLinks", &BaseNPC::SpecificNpcLinks)
        .Field("StatusNpc", &BaseNPC::StatusNpc)
        .Field("NPCPhrases", &BaseNPC::NPCPhrases)
        .Field("WaterSensor", &BaseNPC::WaterSensor);
    // Smash goes in through Op, where data members go through Field. No field is listed because
    // the described ones belong to BaseNPC.
    platform::TypeBuilder<HumanoidNPC>("HumanoidNPC").Base<BaseNPC>().Op("Smash", &HumanoidNPC::Smash);
    platform::TypeBuilder<SpecificNPCLinks>("SpecificNPCLinks")
        .Base<platform::GameBehaviour>()
        .Field("Hips", &SpecificNPCLinks::Hips)
        .Field("Head", &SpecificNPCLinks::Head)
        .Field("LeftHand", &SpecificNPCLinks::LeftHand)
        .Field("RightHand", &SpecificNPCLinks::RightHand)
        .Field("ModelColliders", &SpecificNPCLinks::ModelColliders)
        .Field("UsingWeapons", &SpecificNPCLinks::UsingWeapons)
        .Field("SmartActionType", &SpecificNPCLinks::SmartActionType)
        .Field("SmartSprintTime", &SpecificNPCLinks::SmartSprintTime);
    platform::TypeBuilder<TalkingObject>("TalkingObject")
        .Base<platform::GameBehaviour>()
        .Field("Phrases", &TalkingObject::Phrases);
    platform::TypeOf<SmartHumanoidCollisionTrigger::HumanoidSensorType>();
    // BecomeSmartOnHit casts the controller it receives for the Smart kind to this type. If the
    // cast fails it returns early and the attacker is not added as a target.
    platform::TypeBuilder<SmartHumanoidController>("SmartHumanoidController")
        .Base<BaseControllerNPC>()
        .Field("DebugLog", &SmartHumanoidController::DebugLog)
        .Field("WalkSpeed", &SmartHumanoidController::WalkSpeed)
        .Field("RunSpeed", &SmartHumanoidController::RunSpeed)
        .Field("RangeAttackDistance", &SmartHumanoidController::RangeAttackDistance)
        .Field("MeleeWeaponDistance", &SmartHumanoidController::MeleeWeaponDistance)
        .Field("MeleeAttackDistance", &SmartHumanoidController::MeleeAttackDistance)
        .Field("IsManiac", &SmartHumanoidController::IsManiac)
        .Field("VehiclesAsTargets", &SmartHumanoidController::VehiclesAsTargets)
        .Field("AnimationController", &SmartHumanoidController::AnimationController)
        .Field("WeaponController", &SmartHumanoidController::WeaponController)
        .Field("AutoAimTrigger", &SmartHumanoidController::AutoAimTrigger)
        .Field("NavMeshAgent", &SmartHumanoidController::NavMeshAgent);
    platform::TypeBuilder<NPCSensor>("NPCSensor")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &NPCSensor::DebugLog)
        .Field("SmartNpcController", &NPCSensor::SmartNpcController);
    platform::TypeBuilder<SmartHumanoidCollisionTrigger>("SmartHumanoidCollisionTrigger")
        .Base<platform::GameBehaviour>()
        .Field("SensorType", &SmartHumanoidCollisionTrigger::SensorType)
        .Field("HumanoidController", &SmartHumanoidCollisionTrigger::HumanoidController);
    platform::TypeBuilder<SmartHumanoidAnimationController>("SmartHumanoidAnimationController")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &SmartHumanoidAnimationController::DebugLog)
        .Field("AutoTurnThresholdAngle", &SmartHumanoidAnimationController::AutoTurnThresholdAngle)
        .Field("AutoTurnSpeed", &SmartHumanoidAnimationController::AutoTurnSpeed)
        .Field("StationaryTurnSpeed", &SmartHumanoidAnimationController::StationaryTurnSpeed)
        .Field("MovingTurnSpeed", &SmartHumanoidAnimationController::MovingTurnSpeed)
        .Field("MoveSpeedMultiplier", &SmartHumanoidAnimationController::MoveSpeedMultiplier)
        .Field("GroundLayerMask", &SmartHumanoidAnimationController::GroundLayerMask)
        .Field("GroundStickyEffect", &SmartHumanoidAnimationController::GroundStickyEffect)
        .Field("ZeroFrictionMaterial", &SmartHumanoidAnimationController::ZeroFrictionMaterial)
        .Field("HighFrictionMaterial", &SmartHumanoidAnimationController::HighFrictionMaterial)
        .Field("GravityMultiplier", &SmartHumanoidAnimationController::GravityMultiplier)
        .Field("LookAtWeights", &SmartHumanoidAnimationController::LookAtWeights)
        .Field("SmashPrefab", &SmartHumanoidAnimationController::SmashPrefab);
    platform::TypeBuilder<SmartHumanoidWeaponController>("SmartHumanoidWeaponController")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &SmartHumanoidWeaponController::DebugLog)
        .Field("WeaponAudio", &SmartHumanoidWeaponController::WeaponAudio)
        .Op("InvokedAttack", &SmartHumanoidWeaponController::InvokedAttack);
    platform::TypeBuilder<WeaponForSmartHumanoidNPC>("WeaponForSmartHumanoidNPC")
        .Base<platform::GameBehaviour>()
        .Field("RightHandWeaponPlaceholder", &WeaponForSmartHumanoidNPC::RightHandWeaponPlaceholder)
        .Field("LeftHandWeaponPlaceholder", &WeaponForSmartHumanoidNPC::LeftHandWeaponPlaceholder);
    // This type and the next two name StateBehaviour as their base, not GameBehaviour, and have no
    // settings to list.
    platform::TypeBuilder<NPCShootingAssistant>("NPCShootingAssistant").Base<platform::StateBehaviour>();
    platform::TypeBuilder<NPCMeleeHitAssistant>("NPCMeleeHitAssistant").Base<platform::StateBehaviour>();
    platform::TypeBuilder<ForceGetOutReset>("ForceGetOutReset").Base<platform::StateBehaviour>();
    // Update halts the NPC at StoppingDistance or nearer, measured in three dimensions, so height
    // counts. The share of the turn made per frame is RotateSpeed times delta time over b, which
    // runs from 0 facing the point to 1 facing away. With RotateSpeed 1 and a 0.02 s frame, a
    // point at 90 degrees gives b 0.5 and a share of 0.04, about 3.6 degrees. An unset
    // ObstacleSensor counts as a clear way.
    platform::TypeBuilder<SimpleHumanoidController>("SimpleHumanoidController")
        .Base<BaseControllerNPC>()
        .Field("DebugLog_SimpleHumanoidController", &SimpleHumanoidController::DebugLog_SimpleHumanoidController)
        .Field("StoppingDistance", &SimpleHumanoidController::StoppingDistance)
        .Field("RotateSpeed", &SimpleHumanoidController::RotateSpeed)
        .Field("speed", &SimpleHumanoidController::speed)
        .Field("ObstacleSensor", &SimpleHumanoidController::ObstacleSensor);
    platform::TypeBuilder<PedestrianHumanoidController>("PedestrianHumanoidController")
        .Base<SimpleHumanoidController>()
        .Field("leftHand", &PedestrianHumanoidController::leftHand)
        .Field("rightHand", &PedestrianHumanoidController::rightHand)
        .Field("leftFoot", &PedestrianHumanoidController::leftFoot)
        .Field("rightFoot", &PedestrianHumanoidController::rightFoot)
        .Field("footRotation", &PedestrianHumanoidController::footRotation);
    // The counter is not listed because it is run-time state: a solid collider in the volume sets
    // it back to 1 and Update takes off delta time, so at 0.02 s a frame the way opens after about
    // 50 frames without contact.
    platform::TypeBuilder<DummyNPCSensor>("DummyNPCSensor").Base<platform::GameBehaviour>();
    RegisterNpcWeaponSets();
    // Faction and Relations are the types behind the fields of PlayerRelations and NpcRelations.
    // SavePlayerRelations writes a Faction as its integer, so renumbering the values would change
    // which faction a stored standing belongs to.
    platform::TypeOf<Faction>();
    platform::TypeOf<Relations>();
    // Types inside a C++ namespace are registered with dots in place of the double colons, as the
    // relation tables are too.
    platform::TypeBuilder<Game::Events::GameEvent>("Game.Events.GameEvent").Base<platform::GameBehaviour>();
    platform::TypeBuilder<Game::Events::GameEventListener>("Game.Events.GameEventListener")
        .Base<platform::GameBehaviour>()
        .Field("Event", &Game::Events::GameEventListener::Event)
        .Field("Response", &Game::Events::GameEventListener::Response);
    // The gameplay scene's relations service; its default tables are scene data.
    platform::TypeBuilder<Game::Factions::FactionsManager>("Game.Factions.FactionsManager")
        .Base<platform::GameBehaviour>()
        .Field("m_RelationManager", &Game::Factions::FactionsManager::m_RelationManager)
        .Field("m_RelationChangeEvent", &Game::Factions::FactionsManager::m_RelationChangeEvent);
    // HumanoidStatusNPC has a field registered under this same string. One names a type and the
    // other a member, so a text replacement must tell them apart.
    platform::TypeBuilder<RagdollWakeUper>("RagdollWakeUper")
        .Base<platform::GameBehaviour>()
        .Field("BlendTime", &RagdollWakeUper::BlendTime)
        .Field("RayLayerMask", &RagdollWakeUper::RayLayerMask)
        .Field("WakeUpAnimController", &RagdollWakeUper::WakeUpAnimController)
        .Field("WakeUpFromChestAnimLength", &RagdollWakeUper::WakeUpFromChestAnimLength)
        .Field("WakeUpFromBackAnimationLength", &RagdollWakeUper::WakeUpFromBackAnimationLength);
    platform::TypeBuilder<RagdollStatus>("RagdollStatus")
        .Base<platform::GameBehaviour>()
        .Field("BoneSource", &RagdollStatus::BoneSource)
        .Field("WaterSensor", &RagdollStatus::WaterSensor);
    // SimpleHumanoidController adds its hit listener to the OnHitEvent of this type in Init and
    // removes it in DeInit.
    platform::TypeBuilder<BaseStatusNPC>("BaseStatusNPC")
        .Base<HitEntity>()
        .Field("canDropEnergy", &BaseStatusNPC::canDropEnergy);
    platform::TypeBuilder<HumanoidStatusNPC>("HumanoidStatusNPC")
        .Base<BaseStatusNPC>()
        .Field("WaterSensor", &HumanoidStatusNPC::WaterSensor)
        .Field("Ragdollable", &HumanoidStatusNPC::Ragdollable)
        .Field("Ragdoll", &HumanoidStatusNPC::Ragdoll)
        .Field("RagdollDestroyTime", &HumanoidStatusNPC::RagdollDestroyTime)
        .Field("RagdollWakeUper", &HumanoidStatusNPC::RagdollWakeUper)
        .Field("IsTransformer", &HumanoidStatusNPC::IsTransformer);
    platform::TypeBuilder<BodyPartDamageReciever>("BodyPartDamageReciever")
        .Base<HitEntity>()
        .Field("RerouteEntity", &BodyPartDamageReciever::RerouteEntity)
        .Field("DamageCounter", &BodyPartDamageReciever::DamageCounter);
    platform::TypeBuilder<RagdollDrowning>("RagdollDrowning").Base<platform::GameBehaviour>();
    platform::TypeBuilder<RagdollMark>("RagdollMark").Base<platform::GameBehaviour>();
    // DriverStatus, BaseStatusNPC, BodyPartDamageReciever and this type share HitEntity as their
    // base, so code that takes a HitEntity pointer can be handed one of them.
    platform::TypeBuilder<RagdollDamageReciever>("RagdollDamageReciever")
        .Base<HitEntity>()
        .Field("rootParent", &RagdollDamageReciever::rootParent)
        .Field("RdStatus", &RagdollDamageReciever::RdStatus)
        .Field("DamageMultiplier", &RagdollDamageReciever::DamageMultiplier);
}
