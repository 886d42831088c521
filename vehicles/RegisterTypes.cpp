/*
 * Gives the vehicle classes and enums their string names, together with the members that can be
 * reached by name. The DescribeType overloads pair enum values with strings, and
 * RegisterVehiclesTypes runs one TypeBuilder chain per class: Base names the parent, Field a data
 * member and Op a method. A few classes keep their chain in a static Describe of their own, called
 * from here. Nothing compares these lists with the classes, so a new member stays nameless until a
 * line is added for it.
 */
#include "app/RegisterTypes.h"
#include "vehicles/Autopilot.h"
#include "platform/audio/AudioAssets.h"
#include "platform/core/Serializer.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"
#include "vehicles/BikeController.h"
#include "vehicles/BikeTrigger.h"
#include "vehicles/CarController.h"
#include "vehicles/MotorcycleController.h"
#include "vehicles/DrivableBike.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/DrivableCarForTransformer.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/MechController.h"
#include "vehicles/TankController.h"
#include "vehicles/HelicopterController.h"
#include "vehicles/GarageSensor.h"
#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/TouchPad.h"
#include "vehicles/HelicopterControlPanel.h"
#include "vehicles/HelicopterGunController.h"
#include "vehicles/MechGunController.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/OnCollisionEnterRerouting.h"
#include "vehicles/ParkedTransformer.h"
#include "vehicles/PoliceSiren.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/SteeringWheels.h"
#include "vehicles/AutoPilotGunController.h"
#include "vehicles/TankGunController.h"
#include "vehicles/Transformer.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleList.h"
#include "vehicles/VehicleSound.h"
#include "vehicles/VehicleSource.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"

// Stands in the global namespace because VehicleType does: argument-dependent lookup through
// TypeTag searches the namespace of the enum, so it would not find this overload inside
// Game::Vehicle.
platform::TypeInfo& DescribeType(platform::TypeTag<VehicleType>) {
    using E = VehicleType;
    // The number comes from the enum and the string from here, so reordering these lines changes
    // no pairing. An enumerator added to VehicleType needs its own line, and the compiler does not
    // ask for it.
    return platform::TypeBuilder<E>("VehicleType")
        .Value("None", E::None)
        .Value("Car", E::Car)
        .Value("Any", E::Any)
        .Value("Motorbike", E::Motorbike)
        .Value("Bicycle", E::Bicycle)
        .Value("Tank", E::Tank)
        .Value("Copter", E::Copter)
        .Value("Boat", E::Boat)
        .Value("Plane", E::Plane)
        .Value("Mech", E::Mech)
        .Value("SkateBoard", E::SkateBoard)
        .Value("HoverBoard", E::HoverBoard)
        .Value("Gyro", E::Gyro)
        .Info();
}

namespace Game::Vehicle {
// Fills the list by counting instead of by hand, with the strings taken from VehicleListName. It
// relies on the enumerators running from 0 up to HoneyBadger without gaps, because each number in
// between is cast and named.
platform::TypeInfo& DescribeType(platform::TypeTag<VehicleList>) {
    auto b = platform::TypeBuilder<VehicleList>("Game.Vehicle.VehicleList");
    // The bound is inclusive: were HoneyBadger 3, the loop would add 0, 1, 2 and 3, four values.
    // An enumerator placed after HoneyBadger stays out until the bound moves to it.
    for (int i = 0; i <= static_cast<int>(VehicleList::HoneyBadger); ++i) b.Value(VehicleListName(static_cast<VehicleList>(i)), static_cast<VehicleList>(i));
    return b.Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<VehicleStatus::SmokeState>) {
    using E = VehicleStatus::SmokeState;
    // The plus sign joins a nested type to its outer one, while dots separate the namespaces; the
    // C++ side writes both as ::.
    return platform::TypeBuilder<E>("Game.Vehicle.VehicleStatus+SmokeState")
        .Value("None", E::None)
        .Value("Low", E::Low)
        .Value("Medium", E::Medium)
        .Value("Critical", E::Critical)
        .Info();
}
}  // namespace Game::Vehicle

// Runs straight through, one statement per class. Strings and member pointers are separate:
// renaming a member breaks the build here, but its string stays as it was and has to be weighed on
// its own. As a free function it can name just the members it has access to, so a private one has
// to be registered from inside its class.
void RegisterVehiclesTypes() {
    using namespace Game::Vehicle;
    using platform::TypeBuilder;
    // Parent of the car, motorcycle and helicopter descriptions below. What it lists is not
    // repeated in them; they point to it through Base.
    TypeBuilder<VehicleSpecific>("Game.Vehicle.VehicleSpecific")
        .Base<platform::GameBehaviour>()
        .Field("Name", &VehicleSpecific::Name)
        .Field("Skeleton", &VehicleSpecific::Skeleton)
        .Field("SkeletonDead", &VehicleSpecific::SkeletonDead)
        .Field("DriverStatusPosition", &VehicleSpecific::DriverStatusPosition)
        .Field("DriverStatusRotation", &VehicleSpecific::DriverStatusRotation)
        .Field("PlayerOnlySkeleton", &VehicleSpecific::PlayerOnlySkeleton)
        .Field("PlayerOnlyDeadSkeleton", &VehicleSpecific::PlayerOnlyDeadSkeleton)
        .Field("PlayerDriverStatusPosition", &VehicleSpecific::PlayerDriverStatusPosition)
        .Field("PlayerDriverStatusRotation", &VehicleSpecific::PlayerDriverStatusRotation)
        .Field("ShowDriverStatusesPoint", &VehicleSpecific::ShowDriverStatusesPoint)
        .Field("MaxLength", &VehicleSpecific::MaxLength)
        .Field("MaxHeight", &VehicleSpecific::MaxHeight)
        .Field("MaxWidth", &VehicleSpecific::MaxWidth)
        .Field("HasRadio", &VehicleSpecific::HasRadio)
        .Field("forceGetOutAnimationLength", &VehicleSpecific::forceGetOutAnimationLength)
        .Field("PullForce", &VehicleSpecific::PullForce)
        .Field("EngineTorque", &VehicleSpecific::EngineTorque)
        .Field("RotateForce", &VehicleSpecific::RotateForce)
        .Field("BrakeTorque", &VehicleSpecific::BrakeTorque)
        .Field("SteerMaxAngle", &VehicleSpecific::SteerMaxAngle)
        .Field("ArrowPosOffset", &VehicleSpecific::ArrowPosOffset);
    // GearShiftSound and EngineSounds appear again under VehicleSound, and BodyRenderers under
    // DrivableVehicle. Equal strings in different types stand for separate members, so a change to
    // one leaves the other alone.
    TypeBuilder<CarSpecific>("Game.Vehicle.CarSpecific")
        .Base<VehicleSpecific>()
        .Field("CarAnimator", &CarSpecific::CarAnimator)
        .Field("GetOutAnimationTime", &CarSpecific::GetOutAnimationTime)
        .Field("PitchOffset", &CarSpecific::PitchOffset)
        .Field("Taillights", &CarSpecific::Taillights)
        .Field("GearShiftSound", &CarSpecific::GearShiftSound)
        .Field("EngineSounds", &CarSpecific::EngineSounds)
        .Field("BrakeSound", &CarSpecific::BrakeSound)
        .Field("BodyRenderers", &CarSpecific::BodyRenderers);
    // Lists just what a motorcycle adds: Taillights and EngineSounds, for example, come from
    // CarSpecific, and MaxLength and EngineTorque from VehicleSpecific one level further up.
    TypeBuilder<MotorcycleSpecific>("Game.Vehicle.MotorcycleSpecific")
        .Base<CarSpecific>()
        .Field("DriverModel", &MotorcycleSpecific::DriverModel)
        .Field("Helm", &MotorcycleSpecific::Helm)
        .Field("HelmAngle", &MotorcycleSpecific::HelmAngle)
        .Field("FrontWheelPoint", &MotorcycleSpecific::FrontWheelPoint)
        .Field("HandsController", &MotorcycleSpecific::HandsController)
        .Field("MaxLeanAngle", &MotorcycleSpecific::MaxLeanAngle);
    // A sibling of CarSpecific rather than a child, so GetOutAnimationTime is registered a second
    // time here.
    TypeBuilder<HelicopterSpecific>("Game.Vehicle.HelicopterSpecific")
        .Base<VehicleSpecific>()
        .Field("CabinAnimator", &HelicopterSpecific::CabinAnimator)
        .Field("GetOutAnimationTime", &HelicopterSpecific::GetOutAnimationTime);
    TypeBuilder<VehicleSound>("Game.Vehicle.VehicleSound")
        .Base<platform::GameBehaviour>()
        .Field("GearShiftSound", &VehicleSound::GearShiftSound)
        .Field("EngineSounds", &VehicleSound::EngineSounds);
    TypeBuilder<VehicleSource>("Game.Vehicle.VehicleSource")
        .Base<platform::GameBehaviour>()
        .Field("sourceCollider", &VehicleSource::sourceCollider)
        .Field("owner", &VehicleSource::owner);
    TypeBuilder<SteeringWheels>("Game.Vehicle.SteeringWheels").Base<platform::GameBehaviour>().Field("Wheels", &SteeringWheels::Wheels);
    TypeBuilder<SimpleWheelController>("Game.Vehicle.SimpleWheelController")
        .Base<platform::GameBehaviour>()
        .Field("Wheel", &SimpleWheelController::Wheel)
        .Field("WheelModel", &SimpleWheelController::WheelModel)
        .Field("WheelPoint", &SimpleWheelController::WheelPoint)
        .Field("IsBikeWheel", &SimpleWheelController::IsBikeWheel);
    // Reciever is spelled as in the class. The string is free text to the compiler, so changing it
    // alone would still build and leave the two names different.
    TypeBuilder<OnCollisionEnterRerouting>("Game.Vehicle.OnCollisionEnterRerouting")
        .Base<platform::GameBehaviour>()
        .Field("Reciever", &OnCollisionEnterRerouting::Reciever);
    TypeBuilder<VehicleStatus>("Game.Vehicle.VehicleStatus")
        .Base<HitEntity>()
        .Field("IsArmored", &VehicleStatus::IsArmored)
        .Field("AdditionalColliders", &VehicleStatus::AdditionalColliders)
        .Field("DestroyReplace", &VehicleStatus::DestroyReplace)
        .Field("DestroyOffset", &VehicleStatus::DestroyOffset)
        .Field("SmokePoint", &VehicleStatus::SmokePoint)
        .Field("CarSmokes", &VehicleStatus::CarSmokes)
        .Field("Explosion", &VehicleStatus::Explosion)
        .Field("ReplacementDestroyTime", &VehicleStatus::ReplacementDestroyTime)
        .Field("rootDrivableVehicle", &VehicleStatus::rootDrivableVehicle);
    // Covers the designer's objects, timing and sound. The fields working, activeRedLight,
    // activeRedMark and currentDummyDriver are left out, since the siren sets them itself while it
    // runs, and ChangeMarkerWaitingFrame is a static constant with no member pointer to hand over.
    // The Op string has to match, letter for letter, the one that PoliceSiren passes to Invoke in
    // Init and to CancelInvoke in DeInit.
    TypeBuilder<PoliceSiren>("Game.Vehicle.PoliceSiren")
        .Base<platform::GameBehaviour>()
        .Field("BlueLight", &PoliceSiren::BlueLight)
        .Field("RedLight", &PoliceSiren::RedLight)
        .Field("BlueMark", &PoliceSiren::BlueMark)
        .Field("RedMark", &PoliceSiren::RedMark)
        .Field("ChangeLightTime", &PoliceSiren::ChangeLightTime)
        .Field("SirenAudioSource", &PoliceSiren::SirenAudioSource)
        .Field("SirenSound", &PoliceSiren::SirenSound)
        .Op("InitDummyDriver", &PoliceSiren::InitDummyDriver);
    // TankGunController and AutoPilotGunController take this type as their Base, so an entry added
    // here counts for both.
    TypeBuilder<TankGunBase>("Game.Vehicle.TankGunBase")
        .Base<platform::GameBehaviour>()
        .Field("LauncherPrefab", &TankGunBase::LauncherPrefab)
        .Field("FirekickForce", &TankGunBase::FirekickForce)
        .Field("RotationTorque", &TankGunBase::RotationTorque)
        .Field("MainGunSlerpSpeed", &TankGunBase::MainGunSlerpSpeed)
        .Field("MaximumAngularVelocity", &TankGunBase::MaximumAngularVelocity)
        .Field("MaximumRotaitonLimit", &TankGunBase::MaximumRotaitonLimit)
        .Field("MinElevationLimit", &TankGunBase::MinElevationLimit)
        .Field("MaxElevationLimit", &TankGunBase::MaxElevationLimit)
        .Field("UseLimitsForRotation", &TankGunBase::UseLimitsForRotation);
    // Adds no entry of its own; the statement still gives the type its own name and parent, so it
    // can be told from TankGunBase.
    TypeBuilder<TankGunController>("Game.Vehicle.TankGunController").Base<TankGunBase>();
    // Setup and DeInit are registered as methods: Op takes a pointer to a member function where
    // Field takes one to data.
    TypeBuilder<AutoPilotGunController>("Game.Vehicle.AutoPilotGunController")
        .Base<TankGunBase>()
        .Field("m_AutoPilot", &AutoPilotGunController::m_AutoPilot)
        .Op("Setup", &AutoPilotGunController::Setup)
        .Op("DeInit", &AutoPilotGunController::DeInit);
    // The string has no namespace prefix, unlike the neighbouring Game.Vehicle names. Bringing it
    // into line with them would give the type a different name, so whatever uses the present one
    // would have to change too.
    TypeBuilder<HelicopterControlPanel>("HelicopterControlPanel")
        .Base<DelayedGetOut>()
        .Field("AimJoystick", &HelicopterControlPanel::AimJoystick)
        .Field("RotatePad", &HelicopterControlPanel::RotatePad)
        .Field("MoveJoystick", &HelicopterControlPanel::MoveJoystick)
        .Field("ClimbJoystick", &HelicopterControlPanel::ClimbJoystick)
        .Field("ReloadIndicator", &HelicopterControlPanel::ReloadIndicator);
    TypeBuilder<HelicopterGunController>("Game.Vehicle.HelicopterGunController")
        .Base<platform::GameBehaviour>()
        .Field("MinigunPrefab", &HelicopterGunController::MinigunPrefab)
        .Field("LauncherPrefab", &HelicopterGunController::LauncherPrefab)
        .Field("audioSource", &HelicopterGunController::audioSource);
    // Sits in Game::Mech, which the using directive above does not cover, hence the full
    // qualification on each member pointer. The string follows the same namespace, with dots.
    TypeBuilder<Game::Mech::MechGunController>("Game.Mech.MechGunController")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &Game::Mech::MechGunController::DebugLog)
        .Field("LimitedShotDirections", &Game::Mech::MechGunController::LimitedShotDirections)
        .Field("PermittedAngleForShooting", &Game::Mech::MechGunController::PermittedAngleForShooting)
        .Field("WeaponLayerMask", &Game::Mech::MechGunController::WeaponLayerMask)
        .Field("GroundLayerMask", &Game::Mech::MechGunController::GroundLayerMask)
        .Field("RangedWeaponPrefab", &Game::Mech::MechGunController::RangedWeaponPrefab)
        .Field("LauncherPrefab", &Game::Mech::MechGunController::LauncherPrefab)
        .Field("audioSource", &Game::Mech::MechGunController::audioSource);
    TypeBuilder<GarageSensor>("Game.Vehicle.GarageSensor")
        .Base<platform::GameBehaviour>()
        .Field("GarageRespawner", &GarageSensor::GarageRespawner);
    // Where two neighbours have the same type, the compiler cannot notice that their pointers were
    // swapped, so in pairs such as left and right the string and the pointer on a line have to be
    // compared by eye.
    TypeBuilder<DestroyedCar>("Game.Vehicle.DestroyedCar")
        .Base<platform::GameBehaviour>()
        .Field("LeftWheels", &DestroyedCar::LeftWheels)
        .Field("RightWheels", &DestroyedCar::RightWheels)
        .Field("WheelPushStrength", &DestroyedCar::WheelPushStrength);

    // Common parent of the vehicle bodies that follow, from DrivableCar to DrivableMech.
    // VehicleControllerPrefab is listed, but not controller, the member that
    // PoliceSiren::FixedUpdate reads to tell whether the player is at the wheel.
    // VehicleSubstrateColider keeps the member's spelling.
    TypeBuilder<DrivableVehicle>("Game.Vehicle.DrivableVehicle")
        .Base<platform::GameBehaviour>()
        .Field("CanNotDestroyOutOfActiveSector", &DrivableVehicle::CanNotDestroyOutOfActiveSector)
        .Field("DoWatchAdToPlay", &DrivableVehicle::DoWatchAdToPlay)
        .Field("particles", &DrivableVehicle::particles)
        .Field("playNearSound", &DrivableVehicle::playNearSound)
        .Field("VehicleSubstrateColider", &DrivableVehicle::VehicleSubstrateColider)
        .Field("Wheels", &DrivableVehicle::Wheels)
        .Field("VehicleControllerPrefab", &DrivableVehicle::VehicleControllerPrefab)
        .Field("VehicleSpecificPrefab", &DrivableVehicle::VehicleSpecificPrefab)
        .Field("SoundsPrefab", &DrivableVehicle::SoundsPrefab)
        .Field("SimpleModel", &DrivableVehicle::SimpleModel)
        .Field("BodyRenderers", &DrivableVehicle::BodyRenderers)
        .Field("BodyMaterials", &DrivableVehicle::BodyMaterials)
        .Field("Tuning", &DrivableVehicle::Tuning)
        .Field("OnGround", &DrivableVehicle::OnGround)
        .Field("Acceleration", &DrivableVehicle::Acceleration)
        .Field("MaxSpeed", &DrivableVehicle::MaxSpeed)
        .Field("DamagePerSpeed", &DrivableVehicle::DamagePerSpeed)
        .Field("SpeedForImpact", &DrivableVehicle::SpeedForImpact)
        .Field("DamagingFromCollision", &DrivableVehicle::DamagingFromCollision)
        .Field("VehiclePoints", &DrivableVehicle::VehiclePoints)
        .Field("WaterSensor", &DrivableVehicle::WaterSensor)
        .Field("MaxAcceptableWaterHigh", &DrivableVehicle::MaxAcceptableWaterHigh)
        .Field("ToSitPositionLerpTic", &DrivableVehicle::ToSitPositionLerpTic)
        .Field("ExitRightMinDistance", &DrivableVehicle::ExitRightMinDistance)
        .Field("ExitLeftMinDistance", &DrivableVehicle::ExitLeftMinDistance)
        .Field("ExitUpMinDistance", &DrivableVehicle::ExitUpMinDistance);
    // The two animation flags stand here and not in DrivableVehicle, so types that derive from
    // DrivableVehicle directly, such as DrivableBike or DrivableTank, have no entry for them.
    TypeBuilder<DrivableCar>("Game.Vehicle.DrivableCar")
        .Base<DrivableVehicle>()
        .Field("HasEnterAnim", &DrivableCar::HasEnterAnim)
        .Field("HasExitAnim", &DrivableCar::HasExitAnim);
    // Two steps from DrivableVehicle, by way of DrivableCar. It needs a statement despite having
    // no entries, as the name is its own.
    TypeBuilder<DrivableCarForTransformer>("Game.Vehicle.DrivableCarForTransformer").Base<DrivableCar>();
    TypeBuilder<DrivableBike>("Game.Vehicle.DrivableBike")
        .Base<DrivableVehicle>()
        .Field("metarig", &DrivableBike::metarig)
        .Field("animator", &DrivableBike::animator)
        .Field("BikeTrigger", &DrivableBike::BikeTrigger);
    // Derives from DrivableVehicle and not from DrivableBike, so BikeTrigger has to be listed
    // again.
    TypeBuilder<DrivableMotorcycle>("Game.Vehicle.DrivableMotorcycle").Base<DrivableVehicle>().Field("BikeTrigger", &DrivableMotorcycle::BikeTrigger);
    TypeBuilder<DrivableHelicopter>("Game.Vehicle.DrivableHelicopter")
        .Base<DrivableVehicle>()
        .Field("GunController", &DrivableHelicopter::GunController)
        .Field("MinigunPoint", &DrivableHelicopter::MinigunPoint)
        .Field("RocketsPoints", &DrivableHelicopter::RocketsPoints)
        .Field("AdditionalObstacles", &DrivableHelicopter::AdditionalObstacles)
        .Field("BigBlade", &DrivableHelicopter::BigBlade)
        .Field("SmallBlade", &DrivableHelicopter::SmallBlade)
        .Field("RigidbodyMaxDrag", &DrivableHelicopter::RigidbodyMaxDrag);
    // The left and right names are not all mirror images: WheelTransformLeft has no s where
    // WheelTransformsRight has one. The strings copy the members exactly, so a name built by
    // swapping Left for Right would miss here.
    TypeBuilder<DrivableTank>("Game.Vehicle.DrivableTank")
        .Base<DrivableVehicle>()
        .Field("GunController", &DrivableTank::GunController)
        .Field("WheelTransformLeft", &DrivableTank::WheelTransformLeft)
        .Field("WheelTransformsRight", &DrivableTank::WheelTransformsRight)
        .Field("WheelCollidersLeft", &DrivableTank::WheelCollidersLeft)
        .Field("WheelCollidersRight", &DrivableTank::WheelCollidersRight)
        .Field("UselessGearTransformsLeft", &DrivableTank::UselessGearTransformsLeft)
        .Field("UselessGearTransformsRight", &DrivableTank::UselessGearTransformsRight)
        .Field("TrackBoneTransformsLeft", &DrivableTank::TrackBoneTransformsLeft)
        .Field("TrackBoneTransformsRight", &DrivableTank::TrackBoneTransformsRight)
        .Field("TrackObjectLeft", &DrivableTank::TrackObjectLeft)
        .Field("TrackObjectRight", &DrivableTank::TrackObjectRight)
        .Field("ExhaustGasPoint", &DrivableTank::ExhaustGasPoint)
        .Field("Tower", &DrivableTank::Tower)
        .Field("MainGun", &DrivableTank::MainGun)
        .Field("MainGunOut", &DrivableTank::MainGunOut);
    // The gun entry is GunControllerPrefab, not GunController as in the tank and the helicopter,
    // so code that handles the three by name needs both strings.
    TypeBuilder<DrivableMech>("Game.Vehicle.DrivableMech")
        .Base<DrivableVehicle>()
        .Field("GunControllerPrefab", &DrivableMech::GunControllerPrefab)
        .Field("LasergunPoint1", &DrivableMech::LasergunPoint1)
        .Field("LasergunPoint2", &DrivableMech::LasergunPoint2)
        .Field("LauncherPoint1", &DrivableMech::LauncherPoint1)
        .Field("rotatedPart", &DrivableMech::rotatedPart)
        .Field("mainTarget", &DrivableMech::mainTarget)
        .Field("mainCollider", &DrivableMech::mainCollider)
        .Field("fixCameraTarget", &DrivableMech::fixCameraTarget)
        .Field("AnimationController", &DrivableMech::AnimationController)
        .Field("testObject", &DrivableMech::testObject);
    TypeBuilder<Game::Mech::MechAnimationController>("Game.Mech.MechAnimationController")
        .Base<platform::GameBehaviour>()
        .Field("isSpider", &Game::Mech::MechAnimationController::isSpider)
        .Field("groundLayerMask", &Game::Mech::MechAnimationController::groundLayerMask)
        .Op("DisableAnimator", &Game::Mech::MechAnimationController::DisableAnimator);
    using VerdanGames::Mech::MechController;
    // Described ahead of its parent: VehicleController has its own statement further down. Base
    // takes the parent as a type, not as a string, so a wrong name there fails to compile.
    TypeBuilder<MechController>("VerdanGames.Mech.MechController")
        .Base<VehicleController>()
        .Field("GroundMask", &MechController::GroundMask)
        .Field("FootStepsClip", &MechController::FootStepsClip)
        .Field("IdleClip", &MechController::IdleClip)
        .Field("StadUp", &MechController::StadUp)
        .Field("SitDown", &MechController::SitDown)
        .Field("IdlePitch", &MechController::IdlePitch)
        .Field("minMovePitch", &MechController::minMovePitch)
        .Field("maxMovePitch", &MechController::maxMovePitch);
    // The using declaration brings in MechController alone, so this class and the spider below are
    // spelled with their full namespace. Both have MechController as parent; this one adds two
    // rotations, the spider nothing.
    TypeBuilder<VerdanGames::Mech::MechBigfootController>("VerdanGames.Mech.MechBigfootController")
        .Base<MechController>()
        .Field("toSideRotation", &VerdanGames::Mech::MechBigfootController::toSideRotation)
        .Field("toBackRotation", &VerdanGames::Mech::MechBigfootController::toBackRotation);
    TypeBuilder<VerdanGames::Mech::MechSpiderController>("VerdanGames.Mech.MechSpiderController").Base<MechController>();

    // The VehicleType member has the name of the global enum and hides it inside the controller
    // classes, which is why MotorcycleController::GetVehicleType has to write ::VehicleType for
    // the enum.
    TypeBuilder<VehicleController>("Game.Vehicle.VehicleController")
        .Base<platform::GameBehaviour>()
        .Field("ConfigName", &VehicleController::ConfigName)
        .Field("VehicleType", &VehicleController::VehicleType)
        .Field("EngineAudioSource", &VehicleController::EngineAudioSource)
        .Field("BrakeAudioSource", &VehicleController::BrakeAudioSource);
    // DeferredDeInit is listed here and again under HelicopterController, as the two derive from
    // VehicleController separately. MotorcycleController has this type as Base and does not repeat
    // it.
    TypeBuilder<CarController>("Game.Vehicle.CarController")
        .Base<VehicleController>()
        .Field("ScratchParticles", &CarController::ScratchParticles)
        .Field("vehicleSound", &CarController::vehicleSound)
        .Op("DeferredDeInit", &CarController::DeferredDeInit);
    // The header's defaults, such as 1500 for EngineTorque and 40 for SteerAngle, hold until
    // something sets these fields. maxSpeed is not listed: by the header's note it is worked out
    // on Init from the body's top speed and the player's stat.
    TypeBuilder<MotorcycleController>("Game.Vehicle.MotorcycleController")
        .Base<CarController>()
        .Field("EngineTorque", &MotorcycleController::EngineTorque)
        .Field("MaxEngineRPM", &MotorcycleController::MaxEngineRPM)
        .Field("MinEngineRPM", &MotorcycleController::MinEngineRPM)
        .Field("SteerAngle", &MotorcycleController::SteerAngle)
        .Field("Brake", &MotorcycleController::Brake);
    // Repeats the five strings of MotorcycleController, since BikeController derives from
    // VehicleController and not from it. The members are distinct, so tuning one class leaves the
    // other untouched.
    TypeBuilder<BikeController>("Game.Vehicle.BikeController")
        .Base<VehicleController>()
        .Field("EngineTorque", &BikeController::EngineTorque)
        .Field("MaxEngineRPM", &BikeController::MaxEngineRPM)
        .Field("MinEngineRPM", &BikeController::MinEngineRPM)
        .Field("SteerAngle", &BikeController::SteerAngle)
        .Field("Brake", &BikeController::Brake)
        .Field("animatorController", &BikeController::animatorController);
    TypeBuilder<BikeAnimatorController>("Game.Vehicle.BikeAnimatorController")
        .Base<platform::GameBehaviour>()
        .Field("TimeToSit", &BikeAnimatorController::TimeToSit);
    TypeBuilder<BikeTrigger>("Game.Vehicle.BikeTrigger").Base<platform::GameBehaviour>();
    // From here to ParkedTransformer the classes describe themselves. A static Describe is a
    // member, so it can also name private and protected data. ParkedTransformer::Describe shows
    // the pattern: it lists PlayerPrefab and TakeOverDelay and leaves out seatedFor and refused,
    // which OnEnable resets. A class written this way needs its call added here, as its chain does
    // nothing until it runs.
    DummyDriver::Describe();
    CollisionTrigger::Describe();
    Autopilot::Describe();
    TransformerAutopilot::Describe();
    Transformer::Describe();
    CarTransformer::Describe();
    ParkedTransformer::Describe();
    // EngineTorque and BrakeTorque are also strings of VehicleSpecific, and MaxSpeed is one of
    // DrivableVehicle. The entries here point to the controller's own members, so setting one by
    // name touches this copy alone.
    TypeBuilder<TankController>("Game.Vehicle.TankController")
        .Base<VehicleController>()
        .Field("TrackOffset", &TankController::TrackOffset)
        .Field("TrackScrollSpeedMultipler", &TankController::TrackScrollSpeedMultipler)
        .Field("EngineTorqueCurve", &TankController::EngineTorqueCurve)
        .Field("EngineTorque", &TankController::EngineTorque)
        .Field("BrakeTorque", &TankController::BrakeTorque)
        .Field("MinEngineRPM", &TankController::MinEngineRPM)
        .Field("MaxEngineRPM", &TankController::MaxEngineRPM)
        .Field("MaxSpeed", &TankController::MaxSpeed)
        .Field("SteerTorque", &TankController::SteerTorque)
        .Field("EngineRunningAudioSource", &TankController::EngineRunningAudioSource)
        .Field("EngineRunningAudioClip", &TankController::EngineRunningAudioClip)
        .Field("WheelSlipPrefab", &TankController::WheelSlipPrefab)
        .Field("NormalExhaustGas", &TankController::NormalExhaustGas)
        .Field("HeavyExhaustGas", &TankController::HeavyExhaustGas);
    // RigidbodyAngularDrag belongs to this controller, while the similar RigidbodyMaxDrag is an
    // entry of DrivableHelicopter, the body. AvaibleToFlyBladesRotateSpeed is spelled as in the
    // class, and a lookup by name has to use that spelling.
    TypeBuilder<HelicopterController>("Game.Vehicle.HelicopterController")
        .Base<VehicleController>()
        .Field("GroundLayerMask", &HelicopterController::GroundLayerMask)
        .Field("TiltAngleSpeed", &HelicopterController::TiltAngleSpeed)
        .Field("MaxTiltAngle", &HelicopterController::MaxTiltAngle)
        .Field("VerticalMovementVelocity", &HelicopterController::VerticalMovementVelocity)
        .Field("MaxVerticalVelocity", &HelicopterController::MaxVerticalVelocity)
        .Field("VerticalMovementBrakeForce", &HelicopterController::VerticalMovementBrakeForce)
        .Field("SideMovementForce", &HelicopterController::SideMovementForce)
        .Field("MaximumSideForce", &HelicopterController::MaximumSideForce)
        .Field("TorqueForce", &HelicopterController::TorqueForce)
        .Field("MaxBladesRotateSpeed", &HelicopterController::MaxBladesRotateSpeed)
        .Field("AvaibleToFlyBladesRotateSpeed", &HelicopterController::AvaibleToFlyBladesRotateSpeed)
        .Field("RigidbodyAngularDrag", &HelicopterController::RigidbodyAngularDrag)
        .Field("OpenCabineSound", &HelicopterController::OpenCabineSound)
        .Op("DeferredDeInit", &HelicopterController::DeferredDeInit)
        .Op("EvacuationTilt", &HelicopterController::EvacuationTilt);
}
