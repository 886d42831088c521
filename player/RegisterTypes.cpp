/*
 * Gives the platform's type system descriptions of the player, rig, prop, sensor and stat types.
 * RegisterPlayerTypes is the entry point: it runs RegisterRigAndPropTypes first and then registers
 * the remaining components, one builder chain per component, made of a name, a base class and,
 * where present, fields and operations. Enums and plain records go another way, through
 * DescribeType overloads picked by the TypeTag of the type asked for. Names are string literals
 * while members are pointers checked by the compiler, so renaming a member breaks the build, but a
 * changed string still compiles and alters the registered name.
 */
#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "camera/ControlsType.h"
#include "camera/CameraMode.h"
#include "player/AnimationController.h"
#include "npc/HumanoidBehaiviour.h"
#include "player/CharacterPropsController.h"
#include "player/CharacterSensor.h"
#include "player/HideMe.h"
#include "player/MotorcicleHandsPositionController.h"
#include "player/RealFixedJoint.h"
#include "player/RigidBodySlowDown.h"
#include "player/ShootinIKHandler.h"
#include "npc/RagdollStatus.h"
#include "player/CharacterStatDisplay.h"
#include "player/CharacterWaterSensor.h"
#include "player/ClimbingSensors.h"
#include "player/DontGoThroughThings.h"
#include "player/Human.h"
#include "player/LevelManager.h"
#include "player/PlayerDieManager.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerSurfaceSensor.h"
#include "player/PlaySoundTypeOnAnimation.h"
#include "player/SuperKick.h"
#include "player/PlayerInitializer.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "player/PlayerSetuperHelper.h"
#include "player/SurfaceSensor.h"
#include "player/UISetUpHelper.h"
#include "player/UpgradeManager.h"
#include "player/WaterSensor.h"
#include "player/WingsFly.h"

// Described with the on-screen controls and the camera modes.
platform::TypeInfo& DescribeType(platform::TypeTag<ControlsType>);
// The signature has to match the definition kept with the camera modes exactly, because a
// differing parameter would declare a separate overload and show up only as a link error.
platform::TypeInfo& DescribeType(platform::TypeTag<Modes::Type>);

// The tag parameter is unnamed because only its type matters: it selects this overload for
// DamageType at compile time. Value pairs a name with the enumerator itself and not with a number,
// so renumbering the enum needs no edit here. A new enumerator without a line of its own still
// compiles and simply stays out of this description.
platform::TypeInfo& DescribeType(platform::TypeTag<DamageType>) {
    using D = DamageType;
    // The builder is a temporary that dies at the end of this return statement, so the TypeInfo
    // behind the returned reference has to live outside it. The same holds for the other overloads
    // that end in Info. No result is cached here, so a second call runs the whole chain again.
    return platform::TypeBuilder<D>("DamageType")
        .Value("Instant", D::Instant)
        .Value("MeleeHit", D::MeleeHit)
        .Value("Bullet", D::Bullet)
        .Value("Explosion", D::Explosion)
        .Value("Water", D::Water)
        .Value("Collision", D::Collision)
        .Value("Energy", D::Energy)
        .Value("Net", D::Net)
        .Value("Ballon", D::Ballon)
        .Value("Bubble", D::Bubble)
        .Info();
}
// A plain record gets fields but no Base call; in this code only the component chains name a base
// class.
platform::TypeInfo& DescribeType(platform::TypeTag<PlayerDieManager::UILinks>) {
    using L = PlayerDieManager::UILinks;
    // A plus sign separates a nested type from its owner in registered names, as in
    // PlayerDieManager+UILinks, while a dot separates namespaces, as in
    // Game.Character.Stats.PanelsList. Keep both conventions for new types, since the C++ double
    // colon is not used in these strings.
    return platform::TypeBuilder<L>("PlayerDieManager+UILinks")
        .Field("MenuManager", &L::MenuManager)
        .Field("DeadPanel", &L::DeadPanel)
        .Field("BlackScreen", &L::BlackScreen)
        .Field("DeadMessageText", &L::DeadMessageText)
        .Info();
}
// The type is spelled with one l and its member ChangedRagdoll with two. Both strings follow the
// code, so evening them out by eye would change a registered name.
platform::TypeInfo& DescribeType(platform::TypeTag<PlayerDieManager::RagdolChanger>) {
    using R = PlayerDieManager::RagdolChanger;
    return platform::TypeBuilder<R>("PlayerDieManager+RagdolChanger")
        .Field("LastHitDamageType", &R::LastHitDamageType)
        .Field("ChangedRagdoll", &R::ChangedRagdoll)
        .Info();
}
// An enum nested in a class is described just like a free one. The enumerators are qualified
// through the alias K, which works whether or not the enum is scoped.
platform::TypeInfo& DescribeType(platform::TypeTag<PlayerDieManager::PointKind>) {
    using K = PlayerDieManager::PointKind;
    return platform::TypeBuilder<K>("PlayerDieManager+PointKind")
        .Value("Hospital", K::Hospital)
        .Value("Police", K::Police)
        .Value("Port", K::Port)
        .Info();
}

// The rig and prop components' records.
platform::TypeInfo& DescribeType(platform::TypeTag<HumanoidBehaiviour>) {
    using E = HumanoidBehaiviour;
    // Idel is the enumerator's own spelling and the string matches it. Correcting only the string
    // would still compile, but a lookup by the old name would no longer find the value.
    return platform::TypeBuilder<E>("HumanoidBehaiviour")
        .Value("Walk", E::Walk)
        .Value("Idel", E::Idel)
        .Value("SkateBoard", E::SkateBoard)
        .Value("HoverBoard", E::HoverBoard)
        .Value("Gyro", E::Gyro)
        .Value("SmallBicycle", E::SmallBicycle)
        .Info();
}

// Members mix upper and lower case first letters, as RootPlayerPosition beside rootPlayerRotation
// shows. The strings copy that case exactly, a detail to keep when adding a member, since two
// strings that differ only in case are not equal.
platform::TypeInfo& DescribeType(platform::TypeTag<CharacterPropsController::Prop>) {
    using P = CharacterPropsController::Prop;
    return platform::TypeBuilder<P>("CharacterPropsController+Prop")
        .Field("name", &P::name)
        .Field("behaviour", &P::behaviour)
        .Field("propObject", &P::propObject)
        .Field("mainModel", &P::mainModel)
        .Field("speed", &P::speed)
        .Field("RootPlayerPosition", &P::RootPlayerPosition)
        .Field("rootPlayerRotation", &P::rootPlayerRotation)
        .Field("hasIK", &P::hasIK)
        .Field("leftHand", &P::leftHand)
        .Field("rightHand", &P::rightHand)
        .Field("leftLeg", &P::leftLeg)
        .Field("rightLeg", &P::rightLeg)
        .Field("BtnOnOff", &P::BtnOnOff)
        .Info();
}

using Rider = MotorcicleHandsPositionController;

// Rider is an alias for the rest of the file and shortens only the C++ side. The registered string
// still needs the full class name, because an alias leaves string literals untouched.
platform::TypeInfo& DescribeType(platform::TypeTag<Rider::BoneState>) {
    return platform::TypeBuilder<Rider::BoneState>("MotorcicleHandsPositionController+BoneState")
        .Field("rotation", &Rider::BoneState::rotation)
        .Info();
}

// Fields are not discovered from the struct: the bone and its three states are known only through
// these lines. A further state added to BoneHandler would compile without an entry and be absent
// from the description.
platform::TypeInfo& DescribeType(platform::TypeTag<Rider::BoneHandler>) {
    using B = Rider::BoneHandler;
    return platform::TypeBuilder<B>("MotorcicleHandsPositionController+BoneHandler")
        .Field("bone", &B::bone)
        .Field("TurnLeftState", &B::TurnLeftState)
        .Field("MiddleState", &B::MiddleState)
        .Field("TurnRightState", &B::TurnRightState)
        .Info();
}

// One description covers the type however many members use it, so a left and a right arm need no
// separate overloads.
platform::TypeInfo& DescribeType(platform::TypeTag<Rider::Arm>) {
    return platform::TypeBuilder<Rider::Arm>("MotorcicleHandsPositionController+Arm")
        .Field("Upperarm", &Rider::Arm::Upperarm)
        .Field("Forearm", &Rider::Arm::Forearm)
        .Info();
}

// The spine and the chest have parallel groups of a transform, a max position and a zero position.
// Check both halves of a line when editing: the string maxChestPosition next to the pointer for
// maxSpinePosition would still compile if the two members share a type, and the values would then
// land in the wrong place.
platform::TypeInfo& DescribeType(platform::TypeTag<Rider::Spine>) {
    using S = Rider::Spine;
    return platform::TypeBuilder<S>("MotorcicleHandsPositionController+Spine")
        .Field("spineTransform", &S::spineTransform)
        .Field("maxSpinePosition", &S::maxSpinePosition)
        .Field("zeroSpinePosition", &S::zeroSpinePosition)
        .Field("chestTransform", &S::chestTransform)
        .Field("maxChestPosition", &S::maxChestPosition)
        .Field("zeroChestPosition", &S::zeroChestPosition)
        .Info();
}

namespace Game::Character::Stats {
// The overload sits inside the namespace of PanelsList so that argument-dependent lookup can find
// it: a call with TypeTag<PanelsList> also searches the namespaces of the tag's template argument.
// Defined in the global namespace instead, it could be missed by template code that relies on that
// lookup.
platform::TypeInfo& DescribeType(platform::TypeTag<PanelsList>) {
    return platform::TypeBuilder<PanelsList>("Game.Character.Stats.PanelsList")
        .Value("none", PanelsList::none)
        .Value("MeleeWeapon", PanelsList::MeleeWeapon)
        .Value("RangeWeapon", PanelsList::RangeWeapon)
        .Value("Fly", PanelsList::Fly)
        .Value("Personage", PanelsList::Personage)
        .Value("Car", PanelsList::Car)
        .Value("Defence", PanelsList::Defence)
        .Value("Special", PanelsList::Special)
        .Info();
}
}  // namespace Game::Character::Stats

// UpgradePanel is named without a namespace, in the code and in the string alike, so its overload
// stays outside the block above. Moving it into that block would take it away from the place where
// argument-dependent lookup on its tag searches.
platform::TypeInfo& DescribeType(platform::TypeTag<UpgradePanel>) {
    return platform::TypeBuilder<UpgradePanel>("UpgradePanel")
        .Field("name", &UpgradePanel::name)
        .Field("type", &UpgradePanel::type)
        .Field("OnState", &UpgradePanel::OnState)
        .Field("OffState", &UpgradePanel::OffState)
        .Info();
}

namespace {

// Covers the prop, hand placement, joint and hiding components. It has internal linkage, so only
// code in this file can call it. No chain here ends in Info because no result is needed: the
// registration has to come from the builder calls themselves.
void RegisterRigAndPropTypes() {
    // A statement is one complete registration. The unnamed builder is destroyed at the semicolon,
    // so a further Field call has to be added inside the chain and cannot follow later in the
    // function.
    platform::TypeBuilder<PropPickUpDummy>("PropPickUpDummy").Base<platform::GameBehaviour>().Field("type", &PropPickUpDummy::type);
    // This chain registers the controller's own members. The make-up of a single Prop is described
    // by its DescribeType overload above, so a new member of Prop is added there and not here.
    platform::TypeBuilder<CharacterPropsController>("CharacterPropsController")
        .Base<platform::GameBehaviour>()
        .Field("anim", &CharacterPropsController::anim)
        .Field("props", &CharacterPropsController::props)
        .Field("GetOffBtn", &CharacterPropsController::GetOffBtn);
    // Several names here are easy to mix up: leftIKHandTarget, leftIKHandHint and lefthandIkPoint
    // are three different members. Each string has to stay beside the pointer of the same
    // spelling.
    platform::TypeBuilder<ShootinIKHandler>("ShootinIKHandler")
        .Base<platform::GameBehaviour>()
        .Field("anim", &ShootinIKHandler::anim)
        .Field("ikWeightHand", &ShootinIKHandler::ikWeightHand)
        .Field("ikWeightElbow", &ShootinIKHandler::ikWeightElbow)
        .Field("DoIKAnimation", &ShootinIKHandler::DoIKAnimation)
        .Field("leftIKHandTarget", &ShootinIKHandler::leftIKHandTarget)
        .Field("leftIKHandHint", &ShootinIKHandler::leftIKHandHint)
        .Field("animationController", &ShootinIKHandler::animationController)
        .Field("isOnBike", &ShootinIKHandler::isOnBike)
        .Field("lefthandIkPoint", &ShootinIKHandler::lefthandIkPoint)
        .Field("righthandIkPoint", &ShootinIKHandler::righthandIkPoint);
    using IKanimations::IKPointOnGun;
    // The using declaration shortens only the C++ name. The string keeps the IKanimations prefix,
    // and leaving it out would register the class under a different name.
    platform::TypeBuilder<IKPointOnGun>("IKanimations.IKPointOnGun")
        .Base<platform::GameBehaviour>()
        .Field("IKHandler", &IKPointOnGun::IKHandler)
        .Field("LeftHandTargetOnPlayer", &IKPointOnGun::LeftHandTargetOnPlayer)
        .Field("LeftHandHintOnWeapon", &IKPointOnGun::LeftHandHintOnWeapon)
        .Field("LeftHandHintOnPlayer", &IKPointOnGun::LeftHandHintOnPlayer);
    using IKanimations::PreviewHandTarget;
    // The four field names are the same as those of IKPointOnGun, but the two classes are
    // registered independently, with GameBehaviour as the base of each. A field renamed or added
    // in one chain is therefore not carried over to the other.
    platform::TypeBuilder<PreviewHandTarget>("IKanimations.PreviewHandTarget")
        .Base<platform::GameBehaviour>()
        .Field("IKHandler", &PreviewHandTarget::IKHandler)
        .Field("LeftHandTargetOnPlayer", &PreviewHandTarget::LeftHandTargetOnPlayer)
        .Field("LeftHandHintOnWeapon", &PreviewHandTarget::LeftHandHintOnWeapon)
        .Field("LeftHandHintOnPlayer", &PreviewHandTarget::LeftHandHintOnPlayer);
    // Op is given pointers to member functions where Field is given pointers to data members. The
    // six operations form two families, with and without Character in the name, each having a
    // middle, a right and a left variant. Adding an overload of one of these methods can make its
    // plain pointer ambiguous and stop the chain from compiling.
    platform::TypeBuilder<Rider>("MotorcicleHandsPositionController")
        .Base<platform::GameBehaviour>()
        .Field("spine", &Rider::spine)
        .Field("LeftArm", &Rider::LeftArm)
        .Field("RightArm", &Rider::RightArm)
        .Field("SteeringWheel", &Rider::SteeringWheel)
        .Field("MaxSteeringAngle", &Rider::MaxSteeringAngle)
        .Field("ZeroSteeringAngle", &Rider::ZeroSteeringAngle)
        .Field("leftIkPoint", &Rider::leftIkPoint)
        .Field("rightIkPoint", &Rider::rightIkPoint)
        .Op("SetMiddlePosition", &Rider::SetMiddlePosition)
        .Op("SetRightPosition", &Rider::SetRightPosition)
        .Op("SetLeftPosition", &Rider::SetLeftPosition)
        .Op("SetCharacterMiddlePosition", &Rider::SetCharacterMiddlePosition)
        .Op("SetCharacterRightPosition", &Rider::SetCharacterRightPosition)
        .Op("SetCharacterLeftPosition", &Rider::SetCharacterLeftPosition);
    using Game::GlobalComponent::RealFixedJoint;
    // The ten public data members are registered, while the helper transforms, the measured
    // lengths and the last shoulder angle are left out because Start and LateUpdate fill them at
    // run time. LateUpdate clamps Transition to the range 0 to 1 before blending, so a value of 5
    // acts as 1.
    platform::TypeBuilder<RealFixedJoint>("Game.GlobalComponent.RealFixedJoint")
        .Base<platform::GameBehaviour>()
        .Field("Debug", &RealFixedJoint::Debug)
        .Field("Forearm", &RealFixedJoint::Forearm)
        .Field("Hand", &RealFixedJoint::Hand)
        .Field("Target", &RealFixedJoint::Target)
        .Field("RooTransform", &RealFixedJoint::RooTransform)
        .Field("OfsetRotation", &RealFixedJoint::OfsetRotation)
        .Field("ForearmOfsetRotation", &RealFixedJoint::ForearmOfsetRotation)
        .Field("HandOfsetRotation", &RealFixedJoint::HandOfsetRotation)
        .Field("Transition", &RealFixedJoint::Transition)
        .Field("elbowAngle", &RealFixedJoint::elbowAngle);
    platform::TypeBuilder<RigidBodySlowDown>("RigidBodySlowDown")
        .Base<platform::GameBehaviour>()
        .Field("MaxSpeed", &RigidBodySlowDown::MaxSpeed)
        .Field("MainRigidbody", &RigidBodySlowDown::MainRigidbody);
    // With no Field call, the class is registered by name and base alone. A member it gains later
    // stays out of the description until it gets a line here.
    platform::TypeBuilder<CharacterSensor>("CharacterSensor").Base<platform::GameBehaviour>();
    platform::TypeBuilder<CharacterSource>("CharacterSource").Base<platform::GameBehaviour>();
    platform::TypeBuilder<HideMe>("HideMe").Base<platform::GameBehaviour>().Field("Models", &HideMe::Models).Field("isHiden", &HideMe::isHiden);
}

}  // namespace

namespace Game::Character::CharacterController {

// The record's owner lives in this namespace, so argument-dependent lookup on the tag searches
// here. That is why these two overloads are kept apart from the global ones above.
platform::TypeInfo& DescribeType(platform::TypeTag<AnimationController::LookAtWeights>) {
    using W = AnimationController::LookAtWeights;
    return platform::TypeBuilder<W>("Game.Character.CharacterController.AnimationController+LookAtWeights")
        .Field("weight", &W::weight)
        .Field("bodyWeight", &W::bodyWeight)
        .Field("headWeight", &W::headWeight)
        .Field("eyesWeight", &W::eyesWeight)
        .Field("clampWeight", &W::clampWeight)
        .Info();
}

// AdvancedSettings is described apart from AnimationController, whose own chain registers just the
// advancedSettings member. A new tuning value in the record is therefore added here, and the
// component's chain stays unchanged.
platform::TypeInfo& DescribeType(platform::TypeTag<AnimationController::AdvancedSettings>) {
    using A = AnimationController::AdvancedSettings;
    return platform::TypeBuilder<A>("Game.Character.CharacterController.AnimationController+AdvancedSettings")
        .Field("stationaryTurnSpeed", &A::stationaryTurnSpeed)
        .Field("movingTurnSpeed", &A::movingTurnSpeed)
        .Field("crouchHeightFactor", &A::crouchHeightFactor)
        .Field("FlyHeightFactor", &A::FlyHeightFactor)
        .Field("autoTurnThresholdAngle", &A::autoTurnThresholdAngle)
        .Field("autoTurnSpeed", &A::autoTurnSpeed)
        .Field("zeroFrictionMaterial", &A::zeroFrictionMaterial)
        .Field("highFrictionMaterial", &A::highFrictionMaterial)
        .Field("jumpRepeatDelayTime", &A::jumpRepeatDelayTime)
        .Field("runCycleLegOffset", &A::runCycleLegOffset)
        .Field("GroundLayerMask", &A::GroundLayerMask)
        .Field("groundStickyEffect", &A::groundStickyEffect)
        .Field("climbVelocityLow", &A::climbVelocityLow)
        .Field("climbVelocityMedium", &A::climbVelocityMedium)
        .Field("IdlelookAtWeights", &A::IdlelookAtWeights)
        .Field("AimlookAtWeights", &A::AimlookAtWeights)
        .Field("FlyAimlookAtWeights", &A::FlyAimlookAtWeights)
        .Field("DefaultSpeedMult", &A::DefaultSpeedMult)
        .Field("UnderWaterSpeedMult", &A::UnderWaterSpeedMult)
        .Info();
}

}  // namespace Game::Character::CharacterController

// Bases registered in this function come ahead of the classes that name them: WaterSensor before
// SurfaceSensor, HitEntity before Human before Player, and CharacterStatDisplay before StatBar,
// StatText and WorldStatBar. Placing a new derived class after its base keeps that order.
// GameBehaviour and StateBehaviour are platform bases and are only referred to.
void RegisterPlayerTypes() {
    // This is the sole call to that function, so without it none of the rig and prop components
    // would be registered.
    RegisterRigAndPropTypes();
    platform::TypeBuilder<PlayerInfoManager>("PlayerInfoManager").Base<platform::GameBehaviour>();
    // DebugLog and sensorCollider are registered once, at this level. The classes that name
    // WaterSensor as their base do not repeat them.
    platform::TypeBuilder<WaterSensor>("WaterSensor")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &WaterSensor::DebugLog)
        .Field("sensorCollider", &WaterSensor::sensorCollider);
    // PSS_DebugLog has a prefix because the base already registers a DebugLog. The two are
    // separate switches, and sharing one name would leave two levels of the same object with
    // fields that cannot be told apart by name.
    platform::TypeBuilder<SurfaceSensor>("SurfaceSensor")
        .Base<WaterSensor>()
        .Field("PSS_DebugLog", &SurfaceSensor::PSS_DebugLog)
        .Field("SurfaceLayerMask", &SurfaceSensor::SurfaceLayerMask)
        .Field("TransformPositionOffset", &SurfaceSensor::TransformPositionOffset)
        .Field("CheckingRayLenght", &SurfaceSensor::CheckingRayLenght);
    // A sibling of SurfaceSensor and not a descendant: both name WaterSensor as their base, so the
    // layer mask and ray settings are not part of this chain. Its own switch again carries a
    // prefix, CWS, to stay distinct from the inherited DebugLog.
    platform::TypeBuilder<CharacterWaterSensor>("CharacterWaterSensor")
        .Base<WaterSensor>()
        .Field("CWS_DebugLog", &CharacterWaterSensor::CWS_DebugLog)
        .Field("WaterEffect", &CharacterWaterSensor::WaterEffect)
        .Field("DepthForDrowning", &CharacterWaterSensor::DepthForDrowning)
        .Field("DrowningDamageMult", &CharacterWaterSensor::DrowningDamageMult);
    platform::TypeBuilder<LevelManager>("LevelManager")
        .Base<platform::GameBehaviour>()
        .Field("ExpForFirstLevel", &LevelManager::ExpForFirstLevel)
        .Field("PercenOfExpForNextLevel", &LevelManager::PercenOfExpForNextLevel);
    platform::TypeBuilder<UpgradeManager>("UpgradeManager")
        .Base<platform::GameBehaviour>()
        .Field("LevelPerStatLevel", &UpgradeManager::LevelPerStatLevel);
    platform::TypeBuilder<UISetUpHelper>("UISetUpHelper").Base<platform::GameBehaviour>().Field("Panels", &UISetUpHelper::Panels);
    // Adds a single field at the end of a longer line: PlayerSurfaceSensor, SurfaceSensor,
    // WaterSensor, GameBehaviour. Naming GameBehaviour here directly would cut the two sensor
    // levels, and the fields registered on them, out of the description.
    platform::TypeBuilder<PlayerSurfaceSensor>("PlayerSurfaceSensor").Base<SurfaceSensor>().Field("player", &PlayerSurfaceSensor::player);
    using Motor = Game::Character::CharacterController::AnimationController;
    // Motor is a local alias, and the string carries the full dotted name. The field SurfaceSensor
    // shares its name with a class registered above, but the qualified pointer picks the data
    // member. Operations follow the fields, and some end in Flase; that is how the methods are
    // spelled, so a lookup by name has to use the same spelling.
    platform::TypeBuilder<Motor>("Game.Character.CharacterController.AnimationController")
        .Base<platform::GameBehaviour>()
        .Field("sitPos", &Motor::sitPos)
        .Field("jumpPower", &Motor::jumpPower)
        .Field("airSpeed", &Motor::airSpeed)
        .Field("airControl", &Motor::airControl)
        .Field("gravityMultiplier", &Motor::gravityMultiplier)
        .Field("moveToSprintMultiplier", &Motor::moveToSprintMultiplier)
        .Field("moveSpeedMultiplier", &Motor::moveSpeedMultiplier)
        .Field("animSpeedMultiplier", &Motor::animSpeedMultiplier)
        .Field("advancedSettings", &Motor::advancedSettings)
        .Field("ObstaclesLayerMask", &Motor::ObstaclesLayerMask)
        .Field("SurfaceSensor", &Motor::SurfaceSensor)
        .Field("MainAnimator", &Motor::MainAnimator)
        .Field("useIKLook", &Motor::useIKLook)
        .Field("DebugLog", &Motor::DebugLog)
        .Field("SmashPrefab", &Motor::SmashPrefab)
        .Field("SmashOffset", &Motor::SmashOffset)
        .Field("sprintEffect", &Motor::sprintEffect)
        .Field("useGravityMults", &Motor::useGravityMults)
        .Field("jumpGravityMultiplier", &Motor::jumpGravityMultiplier)
        .Field("fallGravityMultiplier", &Motor::fallGravityMultiplier)
        .Field("MaxFallSpeed", &Motor::MaxFallSpeed)
        .Field("jumpToFallSpeed", &Motor::jumpToFallSpeed)
        .Field("fallToGlideSpeed", &Motor::fallToGlideSpeed)
        .Field("EnableClimbWalls", &Motor::EnableClimbWalls)
        .Field("ClimbingForwardSpeed", &Motor::ClimbingForwardSpeed)
        .Field("JumpOffTheWallForce", &Motor::JumpOffTheWallForce)
        .Field("climbDotParameter", &Motor::climbDotParameter)
        .Field("UseSuperFly", &Motor::UseSuperFly)
        .Field("superheroAirSpeed", &Motor::superheroAirSpeed)
        .Field("superheroFastAirSpeed", &Motor::superheroFastAirSpeed)
        .Field("MinHeightForGlide", &Motor::MinHeightForGlide)
        .Field("FlyInputs", &Motor::FlyInputs)
        .Field("FlyInputsCD", &Motor::FlyInputsCD)
        .Field("MaxAngleNearTheGround", &Motor::MaxAngleNearTheGround)
        .Field("SuperFlyDefaultSpeed", &Motor::SuperFlyDefaultSpeed)
        .Field("SuperFlyDefaultSprintSpeed", &Motor::SuperFlyDefaultSprintSpeed)
        .Field("KeepFlyingAfterRagdoll", &Motor::KeepFlyingAfterRagdoll)
        .Field("RDExpInvulOnFly", &Motor::RDExpInvulOnFly)
        .Field("RDCollInvulOnFly", &Motor::RDCollInvulOnFly)
        .Field("FlyRotationLerpMult", &Motor::FlyRotationLerpMult)
        .Field("MaxHigh", &Motor::MaxHigh)
        .Field("OverHighDamagePerTic", &Motor::OverHighDamagePerTic)
        .Field("useRope", &Motor::useRope)
        .Field("UseRopeWhileFlying", &Motor::UseRopeWhileFlying)
        .Field("WallsLayerMask", &Motor::WallsLayerMask)
        .Field("DoNotShootThroughThisLayerMask", &Motor::DoNotShootThroughThisLayerMask)
        .Field("DragLayerMask", &Motor::DragLayerMask)
        .Field("maxRopeXZDistance", &Motor::maxRopeXZDistance)
        .Field("ropeStartForce", &Motor::ropeStartForce)
        .Field("ropeForce", &Motor::ropeForce)
        .Field("flyStartDelay", &Motor::flyStartDelay)
        .Field("dragDelay", &Motor::dragDelay)
        .Field("rope", &Motor::rope)
        .Field("ropeExpandTime", &Motor::ropeExpandTime)
        .Field("ropeStraighteningTime", &Motor::ropeStraighteningTime)
        .Field("dragVerticalSpeedComponent", &Motor::dragVerticalSpeedComponent)
        .Field("targetOffset", &Motor::targetOffset)
        .Field("cooldownTime", &Motor::cooldownTime)
        .Field("StaminaCost", &Motor::StaminaCost)
        .Field("Effects", &Motor::Effects)
        .Field("SpawnPoints", &Motor::SpawnPoints)
        .Field("Parents", &Motor::Parents)
        .Field("color", &Motor::color)
        .Field("overlapSpherePoint", &Motor::overlapSpherePoint)
        .Op("Smash", &Motor::Smash)
        .Op("SprintEffectFalseDelay", &Motor::SprintEffectFalseDelay)
        .Op("ClimbStart", &Motor::ClimbStart)
        .Op("ClimbEnd", &Motor::ClimbEnd)
        .Op("TweeningFalseDelay", &Motor::TweeningFalseDelay)
        .Op("LaserActiveFlase", &Motor::LaserActiveFlase)
        .Op("FlameActiveFlase", &Motor::FlameActiveFlase)
        .Op("WebThrowActiveFlase", &Motor::WebThrowActiveFlase)
        .Op("BallonthrowActiveFlase", &Motor::BallonthrowActiveFlase)
        .Op("BubblethrowActiveFlase", &Motor::BubblethrowActiveFlase)
        .Op("WebSpawn", &Motor::WebSpawn)
        .Op("Delay", &Motor::Delay)
        .Op("ExitAnimEnd", &Motor::ExitAnimEnd)
        .Op("StartTweak", &Motor::StartTweak)
        .Op("DelayTweak", &Motor::DelayTweak)
        .Op("HeliCopterSittingPos", &Motor::HeliCopterSittingPos)
        .Op("GetPlayerDuplicate", &Motor::GetPlayerDuplicate)
        .Op("DelayGetoutFalse", &Motor::DelayGetoutFalse)
        .Op("DelayGetOutHeliFalse", &Motor::DelayGetOutHeliFalse);
    using Game::Character::CharacterController::ClimbingSensors;
    // EnableSensors is the only method registered for this class. Another method meant to be
    // reached by name needs an Op line of its own, as being public is not enough.
    platform::TypeBuilder<ClimbingSensors>("Game.Character.CharacterController.ClimbingSensors")
        .Base<platform::GameBehaviour>()
        .Field("RaycastLength", &ClimbingSensors::RaycastLength)
        .Field("DrawDebug", &ClimbingSensors::DrawDebug)
        .Field("TopPoint", &ClimbingSensors::TopPoint)
        .Field("BottomPoint", &ClimbingSensors::BottomPoint)
        .Field("playerTransform", &ClimbingSensors::playerTransform)
        .Field("HookLayerMask", &ClimbingSensors::HookLayerMask)
        .Field("maxNoWallTick", &ClimbingSensors::maxNoWallTick)
        .Field("disableTime", &ClimbingSensors::disableTime)
        .Op("EnableSensors", &ClimbingSensors::EnableSensors);
    // SuperKick is also the name of a field of PlayerSetuperHelper further down. One string names
    // a type and the other a member of a different class, so renaming one does not rename the
    // other.
    platform::TypeBuilder<SuperKick>("SuperKick")
        .Base<platform::GameBehaviour>()
        .Field("SuperKickButton", &SuperKick::SuperKickButton)
        .Field("TimeOffsetForAnimation", &SuperKick::TimeOffsetForAnimation)
        .Field("kickDamage", &SuperKick::kickDamage)
        .Field("HorizontalPushForce", &SuperKick::HorizontalPushForce)
        .Field("VerticalPushForce", &SuperKick::VerticalPushForce)
        .Field("IgnoreMass", &SuperKick::IgnoreMass)
        .Field("staminaForKick", &SuperKick::staminaForKick)
        .Op("Kick", &SuperKick::Kick);
    platform::TypeBuilder<WingsFly>("WingsFly")
        .Base<platform::GameBehaviour>()
        .Field("MainAnimator", &WingsFly::MainAnimator)
        .Field("WingsAnimator", &WingsFly::WingsAnimator);
    platform::TypeBuilder<RagdollWingsHelper>("RagdollWingsHelper").Base<platform::GameBehaviour>();
    // The timing fields belong to the rope itself. AnimationController registers its own
    // ropeExpandTime and ropeStraighteningTime, and nothing in these chains links the two sets.
    platform::TypeBuilder<RopeNamespace::Rope>("RopeNamespace.Rope")
        .Base<platform::GameBehaviour>()
        .Field("HookPlaceholder", &RopeNamespace::Rope::HookPlaceholder)
        .Field("increasingTime", &RopeNamespace::Rope::increasingTime)
        .Field("straighteningTime", &RopeNamespace::Rope::straighteningTime)
        .Field("dragDecreasingTime", &RopeNamespace::Rope::dragDecreasingTime);
    // The health stat links its display in data (the player's HUD bar in the gameplay scene).
    platform::TypeBuilder<HitEntity>("HitEntity")
        .Base<platform::GameBehaviour>()
        .Field("Faction", &HitEntity::Faction)
        .Field("Immortal", &HitEntity::Immortal)
        .Field("Health", &HitEntity::Health)
        .Field("ExperienceForAKill", &HitEntity::ExperienceForAKill)
        .Field("NpcShootVectorOffset", &HitEntity::NpcShootVectorOffset);
    // Health, Faction and the other HitEntity fields come through Base and are not listed again.
    // Repeating an inherited member here would register it on two levels, with two entries for one
    // piece of storage.
    platform::TypeBuilder<Human>("Human")
        .Base<HitEntity>()
        .Field("SwimOffset", &Human::SwimOffset)
        .Field("SwimLerpMult", &Human::SwimLerpMult)
        .Field("DamagePerDrow", &Human::DamagePerDrow)
        .Field("Ragdoll", &Human::Ragdoll)
        .Field("RagdollWakeUper", &Human::RagdollWakeUper)
        .Field("DestroyTime", &Human::DestroyTime)
        .Field("LayerNumber", &Human::LayerNumber)
        .Field("rootModel", &Human::rootModel)
        .Field("IsTransformer", &Human::IsTransformer)
        .Field("OnCollisionKnockingTreshold", &Human::OnCollisionKnockingTreshold);
    // The result is dropped on purpose of the call alone: it asks for the enum's description
    // directly, without waiting for a field of that type to need it.
    platform::TypeOf<DamageType>();
    // UILinks, RagdolChanger and PointKind have their own overloads above, so this chain lists
    // only the manager's direct members. Hospital and Police each have a cost and a point, whereas
    // Ports is a single field with no cost registered beside it.
    platform::TypeBuilder<PlayerDieManager>("PlayerDieManager")
        .Base<platform::GameBehaviour>()
        .Field("Links", &PlayerDieManager::Links)
        .Field("BlackScreenLevel", &PlayerDieManager::BlackScreenLevel)
        .Field("FadeSpeed", &PlayerDieManager::FadeSpeed)
        .Field("DeadMessage", &PlayerDieManager::DeadMessage)
        .Field("TextTypingDelay", &PlayerDieManager::TextTypingDelay)
        .Field("WaitingTime", &PlayerDieManager::WaitingTime)
        .Field("LostWeaponAfterDead", &PlayerDieManager::LostWeaponAfterDead)
        .Field("HospitalRessurectCost", &PlayerDieManager::HospitalRessurectCost)
        .Field("HospitalRessurectPoint", &PlayerDieManager::HospitalRessurectPoint)
        .Field("PoliceRessurectCost", &PlayerDieManager::PoliceRessurectCost)
        .Field("PoliceRessurectPoint", &PlayerDieManager::PoliceRessurectPoint)
        .Field("Ports", &PlayerDieManager::Ports)
        .Field("RagdolChangers", &PlayerDieManager::RagdolChangers);
    platform::TypeBuilder<PlayerRespawnPoint>("PlayerRespawnPoint").Base<platform::GameBehaviour>().Field("Kind", &PlayerRespawnPoint::Kind);
    using namespace Game::Character::Stats;
    // The using directive reaches to the end of the function, so the stat classes need no
    // qualification from here on. A global class with the same name as one of them would become
    // ambiguous in that stretch. The strings are unaffected and still spell out the namespace.
    platform::TypeBuilder<CharacterStatDisplay>("Game.Character.Stats.CharacterStatDisplay")
        .Base<platform::GameBehaviour>()
        .Field("current", &CharacterStatDisplay::current)
        .Field("max", &CharacterStatDisplay::max)
        .Field("DoSlowUpdate", &CharacterStatDisplay::DoSlowUpdate)
        .Field("SlowUpdateRate", &CharacterStatDisplay::SlowUpdateRate);
    // The current and max values and the slow update settings are registered on
    // CharacterStatDisplay, so this chain adds only what concerns the bar: colour, fill and
    // blinking.
    platform::TypeBuilder<StatBar>("Game.Character.Stats.StatBar")
        .Base<CharacterStatDisplay>()
        .Field("DoSetColor", &StatBar::DoSetColor)
        .Field("BarColor", &StatBar::BarColor)
        .Field("fillAmountPercent", &StatBar::fillAmountPercent)
        .Field("DoBlink", &StatBar::DoBlink)
        .Field("BlinkingAnimator", &StatBar::BlinkingAnimator);
    // StatText registers no field of its own, yet it needs an entry, because registering a base
    // class does not register the classes derived from it.
    platform::TypeBuilder<StatText>("Game.Character.Stats.StatText").Base<CharacterStatDisplay>();
    platform::TypeBuilder<WorldStatBar>("Game.Character.Stats.WorldStatBar")
        .Base<CharacterStatDisplay>()
        .Field("CamTrf", &WorldStatBar::CamTrf)
        .Field("SpriteFrontTrf", &WorldStatBar::SpriteFrontTrf)
        .Field("Children", &WorldStatBar::Children)
        .Field("isSetActive", &WorldStatBar::isSetActive);
    // The one class here whose base is StateBehaviour; the other components lead back to
    // GameBehaviour. Copying a neighbouring line for another class of this kind would give it the
    // wrong base.
    platform::TypeBuilder<PlaySoundTypeOnAnimation>("PlaySoundTypeOnAnimation")
        .Base<platform::StateBehaviour>()
        .Field("soundType", &PlaySoundTypeOnAnimation::soundType);
    // The full line is Player, Human, HitEntity, GameBehaviour. The plain name DebugLog does not
    // clash here, since neither Human nor HitEntity registers a field called that. CharacterSensor
    // is a data member in this chain, although a component class with the same name is registered
    // in RegisterRigAndPropTypes.
    platform::TypeBuilder<Player>("Player")
        .Base<Human>()
        .Field("DebugLog", &Player::DebugLog)
        .Field("stats", &Player::stats)
        .Field("StaminaAduioSource", &Player::StaminaAduioSource)
        .Field("WalkByDefault", &Player::WalkByDefault)
        .Field("collider", &Player::collider)
        .Field("rigidbody", &Player::rigidbody)
        .Field("CharacterSensor", &Player::CharacterSensor)
        .Field("agent", &Player::agent)
        .Field("BlockedLayerMask", &Player::BlockedLayerMask)
        .Field("DriverStatusPrefab", &Player::DriverStatusPrefab)
        .Field("StaminaPerSprint", &Player::StaminaPerSprint)
        .Field("StaminaPerFlySprint", &Player::StaminaPerFlySprint)
        .Field("StaminaPerSwim", &Player::StaminaPerSwim)
        .Field("StaminaPerJump", &Player::StaminaPerJump)
        .Field("StaminaRefillDelay", &Player::StaminaRefillDelay)
        .Field("UseSuperLandingExplosion", &Player::UseSuperLandingExplosion)
        .Field("LandingExplosionPrefab", &Player::LandingExplosionPrefab)
        .Field("LandingExplosionOffset", &Player::LandingExplosionOffset)
        .Field("TriggerSpeed", &Player::TriggerSpeed)
        .Field("TriggerSpeedMults", &Player::TriggerSpeedMults)
        .Field("ExplosionOffset", &Player::ExplosionOffset)
        .Field("dontGoThroughThings", &Player::dontGoThroughThings);
    // Differs only in the case of its first letter from Player's field dontGoThroughThings. This
    // string names the type and the other a member, so keep the case when editing either.
    platform::TypeBuilder<DontGoThroughThings>("DontGoThroughThings")
        .Base<platform::GameBehaviour>()
        .Field("sendTriggerMessage", &DontGoThroughThings::sendTriggerMessage)
        .Field("layerMask", &DontGoThroughThings::layerMask)
        .Field("skinWidth", &DontGoThroughThings::skinWidth);
    platform::TypeBuilder<PlayerInitializer>("PlayerInitializer")
        .Base<platform::GameBehaviour>()
        .Field("PlayerAm", &PlayerInitializer::PlayerAm)
        .Field("PlayerWc", &PlayerInitializer::PlayerWc)
        .Field("PlayerStatus", &PlayerInitializer::PlayerStatus)
        .Field("WaterSensor", &PlayerInitializer::WaterSensor);
    // Several fields share their names with registered classes. The string AnimationController
    // here is a bare field name, while the class itself is registered with its namespace in front,
    // so a search for the short name finds both.
    platform::TypeBuilder<PlayerSetuperHelper>("PlayerSetuperHelper")
        .Base<platform::GameBehaviour>()
        .Field("PlayerScript", &PlayerSetuperHelper::PlayerScript)
        .Field("WeaponController", &PlayerSetuperHelper::WeaponController)
        .Field("AnimationController", &PlayerSetuperHelper::AnimationController)
        .Field("Initializer", &PlayerSetuperHelper::Initializer)
        .Field("CameraModeType", &PlayerSetuperHelper::CameraModeType)
        .Field("CollisionConfigName", &PlayerSetuperHelper::CollisionConfigName)
        .Field("Rope", &PlayerSetuperHelper::Rope)
        .Field("SuperFly", &PlayerSetuperHelper::SuperFly)
        .Field("SuperKick", &PlayerSetuperHelper::SuperKick)
        .Field("TransformationControlsPanels", &PlayerSetuperHelper::TransformationControlsPanels);
    platform::TypeBuilder<PlayerManager>("PlayerManager")
        .Base<platform::GameBehaviour>()
        .Field("PlayerSignlineMask", &PlayerManager::PlayerSignlineMask)
        .Field("PlayerSignlineRadius", &PlayerManager::PlayerSignlineRadius);
    // A component with no registered fields still takes its own statement, since the name and the
    // base are known only through it.
    platform::TypeBuilder<PlayerInteractionsManager>("PlayerInteractionsManager").Base<platform::GameBehaviour>();
}
