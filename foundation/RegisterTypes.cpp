/*
 * Describes the foundation types to the type system under string names. The DescribeType overloads
 * build and return descriptions of enums and plain structs, while RegisterFoundationTypes lists
 * the components with their bases, settable members and callable methods. Each entry pairs a
 * string with a member pointer or enumerator, so renaming the C++ side breaks the build here,
 * whereas a changed string still compiles and shows up only where the old name is used.
 */
#include "app/RegisterTypes.h"
#include "foundation/ATMLoot.h"
#include "foundation/AmbientSoundPoint.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/BaseSoundController.h"
#include "foundation/DestroyMe.h"
#include "foundation/DisableWithTime.h"
#include "foundation/DontGoTrowBuilding.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "platform/anim/AnimatorController.h"  // describes StateBehaviour, the base named below
#include "platform/audio/AudioAssets.h"
#include "foundation/GameManager.h"
#include "foundation/MainThreadExecuter.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "foundation/PseudoDynamicObject.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "foundation/SystemSettingsList.h"
#include "foundation/UnderwaterEffect.h"
#include "foundation/CloudSpawner.h"
#include "foundation/DayNightManager.h"
#include "foundation/LightMapsManager.h"
#include "foundation/MainMenuSwitcher.h"
#include "foundation/MaterialModifier.h"
#include "foundation/MetroManager.h"
#include "frontend/MarkForMiniMap.h"
#include "frontend/MenuPanelManager.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiAssets.h"
#include "foundation/fly.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"

namespace Game::GlobalComponent {
// This overload sits in Game::GlobalComponent because argument-dependent lookup searches the
// namespace of the type inside TypeTag; an unqualified call would not find it that way at global
// scope. The tag parameter is unnamed and only selects the overload.
platform::TypeInfo& DescribeType(platform::TypeTag<MetroPanel::AnimationSetup>) {
    using A = MetroPanel::AnimationSetup;
    // The string follows the .NET form for type names, with dots between namespaces and a plus
    // sign before a nested type, so it differs from the C++ spelling.
    return platform::TypeBuilder<A>("Game.GlobalComponent.MetroPanel+AnimationSetup")
        .Field("Scale", &A::Scale)
        .Field("StartColor", &A::StartColor)
        .Field("EndColor", &A::EndColor)
        .Field("timePerFrame", &A::timePerFrame)
        .Info();
}
}  // namespace Game::GlobalComponent

// Pairs each enumerator with a string, so its name here does not depend on its number or its order
// in the enum. A new enumerator has no name until it gets a line here.
platform::TypeInfo& DescribeType(platform::TypeTag<LightingModes>) {
    return platform::TypeBuilder<LightingModes>("LightingModes")
        .Value("Day", LightingModes::Day)
        .Value("Night", LightingModes::Night)
        .Value("DawnDusk", LightingModes::DawnDusk)
        .Info();
}
// A separate enum from LightingModes with only two named values: DawnDusk exists there but not
// here, so the two sets of strings are not interchangeable.
platform::TypeInfo& DescribeType(platform::TypeTag<DayNightManager::DayStatus>) {
    using S = DayNightManager::DayStatus;
    return platform::TypeBuilder<S>("DayNightManager+DayStatus").Value("Day", S::Day).Value("Night", S::Night).Info();
}
// Member pointers carry the type of each member, so a change of type in MaterialInfo reaches the
// builder without an edit here, while a new member stays out of the description until a line is
// added.
platform::TypeInfo& DescribeType(platform::TypeTag<MaterialInfo>) {
    return platform::TypeBuilder<MaterialInfo>("MaterialInfo")
        .Field("mat", &MaterialInfo::mat)
        .Field("col", &MaterialInfo::col)
        .Field("tex", &MaterialInfo::tex)
        .Field("active", &MaterialInfo::active)
        .Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<LightMapInfo>) {
    return platform::TypeBuilder<LightMapInfo>("LightMapInfo")
        .Field("Dir", &LightMapInfo::Dir)
        .Field("Light", &LightMapInfo::Light)
        .Field("isInitialized", &LightMapInfo::isInitialized)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<RespawnedObjectType>) {
    return platform::TypeBuilder<RespawnedObjectType>("RespawnedObjectType")
        .Value("None", RespawnedObjectType::None)
        .Value("Entity", RespawnedObjectType::Entity)
        .Value("Pickup", RespawnedObjectType::Pickup)
        .Value("CollectionItem", RespawnedObjectType::CollectionItem)
        .Info();
}

// A struct nested in a component gets its own description. The PointSoundManager entry further
// down lists only the component's direct members; the parts of an AudioClipConfig are listed only
// here.
platform::TypeInfo& DescribeType(platform::TypeTag<PointSoundManager::AudioClipConfig>) {
    using C = PointSoundManager::AudioClipConfig;
    return platform::TypeBuilder<C>("PointSoundManager+AudioClipConfig")
        .Field("name", &C::name)
        .Field("specificPointSound", &C::specificPointSound)
        .Field("clip", &C::clip)
        .Field("volume", &C::volume)
        .Field("type", &C::type)
        .Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<AmbientSoundPoint::ZoneType>) {
    using Z = AmbientSoundPoint::ZoneType;
    return platform::TypeBuilder<Z>("AmbientSoundPoint+ZoneType").Value("Sphere", Z::Sphere).Value("Box", Z::Box).Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<AmbientSoundPoint::AmbientPoint>) {
    using P = AmbientSoundPoint::AmbientPoint;
    return platform::TypeBuilder<P>("AmbientSoundPoint+AmbientPoint")
        .Field("Name", &P::Name)
        .Field("AudioMixer", &P::AudioMixer)
        .Field("CurrentVolume", &P::CurrentVolume)
        .Field("AmbientSound", &P::AmbientSound)
        .Field("MaxVolume", &P::MaxVolume)
        .Field("MinVolume", &P::MinVolume)
        .Info();
}
// CurrentClipIndex must stay below the number of AudioClips, because EnableStation indexes the
// list with it directly: with three clips, 0 to 2 are valid. LastTime and LastClipTime are exposed
// as well, so values given there count as if the station had been tuned away at that moment.
platform::TypeInfo& DescribeType(platform::TypeTag<RadioManager::RadioStation>) {
    using S = RadioManager::RadioStation;
    // The logo is set in code until pictures are described for files.
    return platform::TypeBuilder<S>("RadioManager+RadioStation")
        .Field("Name", &S::Name)
        .Field("AudioClips", &S::AudioClips)
        .Field("CurrentClipIndex", &S::CurrentClipIndex)
        .Field("StationEnabled", &S::StationEnabled)
        .Field("LastTime", &S::LastTime)
        .Field("LastClipTime", &S::LastClipTime)
        .Info();
}

// Runs one builder chain per component for its effect and drops the result, so these chains do not
// end in Info() as those above do. Base names the parent type, Field a data member and Op a
// method. Members left out, such as RadioManager's isPlay and prevRadioInput, are running state
// that the code sets itself.
void RegisterFoundationTypes() {
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    // Designer-set members, so that scene and template files can set them.
    TypeBuilder<PseudoDynamicObject>("PseudoDynamicObject")
        .Base<GameBehaviour>()
        .Field("BodyMass", &PseudoDynamicObject::BodyMass)
        .Field("StayImpulse", &PseudoDynamicObject::StayImpulse)
        .Field("MaxVelocity", &PseudoDynamicObject::MaxVelocity)
        .Field("isAnimated", &PseudoDynamicObject::isAnimated)
        .Field("animation", &PseudoDynamicObject::animation)
        .Field("IsDebug", &PseudoDynamicObject::IsDebug);
    TypeBuilder<DestroyMe>("DestroyMe").Base<GameBehaviour>().Field("DestroyTime", &DestroyMe::DestroyTime);
    TypeBuilder<DestroyObject>("DestroyObject").Base<GameBehaviour>().Field("time", &DestroyObject::time);
    // SetParent is listed as an Op beside the field parentTran: a Field exposes stored data, an Op
    // a method that can be found by its string.
    TypeBuilder<BackToParent>("BackToParent")
        .Base<GameBehaviour>()
        .Field("parentTran", &BackToParent::parentTran)
        .Op("SetParent", &BackToParent::SetParent);
    TypeBuilder<DisableWithTime>("DisableWithTime")
        .Base<GameBehaviour>()
        .Field("time", &DisableWithTime::time)
        .Op("Delay", &DisableWithTime::Delay);
    // No members are offered, but the entry still gives the class a name and a base, which it
    // would otherwise not get in this function.
    TypeBuilder<DontGoTrowBuilding>("DontGoTrowBuilding").Base<GameBehaviour>();
    // The strings repeat the identifiers letter for letter, unusual capitals included, as in
    // SHowSparks. Changing only the string still compiles but leaves existing uses of the old name
    // without a match.
    TypeBuilder<ATMLoot>("ATMLoot")
        .Base<GameBehaviour>()
        .Field("DrillParticle", &ATMLoot::DrillParticle)
        .Field("AtmCash", &ATMLoot::AtmCash)
        .Field("AtmHealth", &ATMLoot::AtmHealth)
        .Field("ImageSlider", &ATMLoot::ImageSlider)
        .Field("drillingUI", &ATMLoot::drillingUI)
        .Field("collectCash", &ATMLoot::collectCash)
        .Field("isBottom", &ATMLoot::isBottom)
        .Field("ShootATM", &ATMLoot::ShootATM)
        .Field("ATMPoint", &ATMLoot::ATMPoint)
        .Field("num", &ATMLoot::num)
        .Op("SHowSparks", &ATMLoot::SHowSparks)
        .Op("startTimer", &ATMLoot::startTimer);
    TypeBuilder<fly>("fly").Base<GameBehaviour>();
    TypeBuilder<Game::Managers::GameManager>("Game.Managers.GameManager")
        .Base<GameBehaviour>()
        .Field("IsTransformersGame", &Game::Managers::GameManager::IsTransformersGame);
    TypeBuilder<MainThreadExecuter>("MainThreadExecuter").Base<GameBehaviour>().Field("RunsPerFrame", &MainThreadExecuter::RunsPerFrame);
    TypeBuilder<ObjectRespawner>("ObjectRespawner")
        .Base<GameBehaviour>()
        .Field("ObjectPrefab", &ObjectRespawner::ObjectPrefab)
        .Field("ObjectType", &ObjectRespawner::ObjectType)
        .Field("RespawnTime", &ObjectRespawner::RespawnTime)
        .Field("SpawnGuardNpc", &ObjectRespawner::SpawnGuardNpc)
        .Field("SpawnManiacNpc", &ObjectRespawner::SpawnManiacNpc)
        .Field("isTaken", &ObjectRespawner::isTaken)
        .Field("DebugVal", &ObjectRespawner::DebugVal);
    // Names ObjectRespawner as its base instead of GameBehaviour and adds no fields of its own;
    // the members it inherits are listed once, in the entry above.
    TypeBuilder<ControlableObjectRespawner>("ControlableObjectRespawner").Base<ObjectRespawner>();
    TypeBuilder<PoolManager>("PoolManager").Base<GameBehaviour>().Field("IsDebug", &PoolManager::IsDebug);
    // These values shape the grid. With SectorSize 100 and SectorLineCount 10 it covers 1000 by
    // 1000 units, centred on the manager's object, in 100 sectors. Awake sizes the active mask
    // from SectorLineCount, so the value has to be in place before then.
    TypeBuilder<SectorManager>("SectorManager")
        .Base<GameBehaviour>()
        .Field("SectorUpdateTime", &SectorManager::SectorUpdateTime)
        .Field("SectorUpdateTimeSpeedFactor", &SectorManager::SectorUpdateTimeSpeedFactor)
        .Field("SectorSize", &SectorManager::SectorSize)
        .Field("SectorLineCount", &SectorManager::SectorLineCount)
        .Field("IsDebug", &SectorManager::IsDebug);
    TypeBuilder<StashManager>("StashManager")
        .Base<GameBehaviour>()
        .Field("RootCity", &StashManager::RootCity)
        .Field("ObjectsToManage", &StashManager::ObjectsToManage);
    TypeBuilder<StashHelper>("StashHelper").Base<GameBehaviour>().Op("UpdateObjects", &StashHelper::UpdateObjects);
    // This call and the next drop their results, so they serve only to have the two descriptions
    // requested during registration; the members are not listed in this function. TypeOfSound is
    // written with its full namespace because the using directive comes further down.
    platform::TypeOf<SystemSettingsList>();
    platform::TypeOf<Game::GlobalComponent::TypeOfSound>();
    platform::TypeBuilder<BaseSoundController>("BaseSoundController")
        .Base<GameBehaviour>()
        .Field("VolumeEffect", &BaseSoundController::VolumeEffect)
        .Field("IsInGameSound", &BaseSoundController::IsInGameSound)
        .Field("IsMusicPlayer", &BaseSoundController::IsMusicPlayer);
    TypeBuilder<PointSoundManager>("PointSoundManager")
        .Base<GameBehaviour>()
        .Field("pointSound", &PointSoundManager::pointSound)
        .Field("SamplePointSound3D", &PointSoundManager::SamplePointSound3D)
        .Field("Volume", &PointSoundManager::Volume)
        .Field("AudioClips", &PointSoundManager::AudioClips);
    // Its base is the animator's StateBehaviour, unlike the GameBehaviour components around it, so
    // it is described as a part of an animation state and not as an ordinary component.
    platform::TypeBuilder<PlaySoundOnAnimation>("PlaySoundOnAnimation")
        .Base<platform::StateBehaviour>()
        .Field("sound", &PlaySoundOnAnimation::sound);
    TypeBuilder<AmbientSoundPoint>("AmbientSoundPoint")
        .Base<GameBehaviour>()
        .Field("CurrZoneType", &AmbientSoundPoint::CurrZoneType)
        .Field("SwitchingDistance", &AmbientSoundPoint::SwitchingDistance)
        .Field("BoxRect", &AmbientSoundPoint::BoxRect)
        .Field("AmbiantPointPrefab", &AmbientSoundPoint::AmbiantPointPrefab)
        .Field("AmbientPoints", &AmbientSoundPoint::AmbientPoints)
        .Field("GizmosColor", &AmbientSoundPoint::GizmosColor);
    TypeBuilder<ActivateOnTriggerStayHack>("ActivateOnTriggerStayHack").Base<GameBehaviour>();
    // The panel's widgets are set in code until interface components are described for files.
    TypeBuilder<RadioManager>("RadioManager")
        .Base<GameBehaviour>()
        .Field("RadioPanel", &RadioManager::RadioPanel)
        .Field("Stations", &RadioManager::Stations)
        .Field("BlockRadio", &RadioManager::BlockRadio)
        .Field("audioSource", &RadioManager::audioSource);
    TypeBuilder<BackgroundMusic>("BackgroundMusic")
        .Base<GameBehaviour>()
        .Field("Clips", &BackgroundMusic::Clips)
        .Field("TimeQuestClip", &BackgroundMusic::TimeQuestClip)
        .Field("gameplayBGSound", &BackgroundMusic::gameplayBGSound)
        .Field("MusicVolumeFactor", &BackgroundMusic::MusicVolumeFactor)
        .Field("PlayBackgroundInGameScene", &BackgroundMusic::PlayBackgroundInGameScene);
    TypeBuilder<MaterialModifier>("MaterialModifier").Base<GameBehaviour>().Field("Mats", &MaterialModifier::Mats);
    TypeBuilder<LightMapsManager>("LightMapsManager").Base<GameBehaviour>().Field("Infos", &LightMapsManager::Infos);
    // The light colour, light mask and ambient colour each come in a Day, Night and DawnDusk
    // version, the same three names as in LightingModes. Each version needs its own line: with one
    // left out, that one could not be set by name while its two companions could.
    TypeBuilder<DayNightManager>("DayNightManager")
        .Base<GameBehaviour>()
        .Field("m_Daystatus", &DayNightManager::m_Daystatus)
        .Field("DirLight", &DayNightManager::DirLight)
        .Field("RefPoint", &DayNightManager::RefPoint)
        .Field("SunAngle", &DayNightManager::SunAngle)
        .Field("SunAngle1", &DayNightManager::SunAngle1)
        .Field("secondsInDay", &DayNightManager::secondsInDay)
        .Field("clouds", &DayNightManager::clouds)
        .Field("Stars", &DayNightManager::Stars)
        .Field("DayLightColor", &DayNightManager::DayLightColor)
        .Field("NightLightColor", &DayNightManager::NightLightColor)
        .Field("DawnDuskLightColor", &DayNightManager::DawnDuskLightColor)
        .Field("DayLightMask", &DayNightManager::DayLightMask)
        .Field("NightLightMask", &DayNightManager::NightLightMask)
        .Field("DawnDuskLightMask", &DayNightManager::DawnDuskLightMask)
        .Field("DayAmbientColor", &DayNightManager::DayAmbientColor)
        .Field("NightAmbientColor", &DayNightManager::NightAmbientColor)
        .Field("DawnDuskAmbientColor", &DayNightManager::DawnDuskAmbientColor);
    TypeBuilder<MainMenuSwitcher>("MainMenuSwitcher")
        .Base<GameBehaviour>()
        .Field("Sun", &MainMenuSwitcher::Sun)
        .Field("Clouds", &MainMenuSwitcher::Clouds)
        .Field("Stars", &MainMenuSwitcher::Stars);
    TypeBuilder<CloudSpawner>("CloudSpawner")
        .Base<GameBehaviour>()
        .Field("Clouds", &CloudSpawner::Clouds)
        .Field("poolSize", &CloudSpawner::poolSize)
        .Field("SpawnRate", &CloudSpawner::SpawnRate)
        .Field("CountPerSpawn", &CloudSpawner::CountPerSpawn)
        .Field("DistnceToDeSpawn", &CloudSpawner::DistnceToDeSpawn)
        .Field("speed", &CloudSpawner::speed);
    using Game::GlobalComponent::UnderwaterEffect;
    // The using declaration above shortens only the C++ name; the string still carries the full
    // dotted path.
    TypeBuilder<UnderwaterEffect>("Game.GlobalComponent.UnderwaterEffect")
        .Base<GameBehaviour>()
        .Field("FogColor", &UnderwaterEffect::FogColor)
        .Field("FogDensity", &UnderwaterEffect::FogDensity)
        .Field("FogStartDistance", &UnderwaterEffect::FogStartDistance);
    // Metro travel: the stations, their manager and the station map panel.
    using namespace Game::GlobalComponent;
    TypeBuilder<Metro>("Game.GlobalComponent.Metro")
        .Base<GameBehaviour>()
        .Field("EnterPoint", &Metro::EnterPoint)
        .Field("MainEnterCutsceneManager", &Metro::MainEnterCutsceneManager)
        .Field("MainExitCutsceneManager", &Metro::MainExitCutsceneManager)
        .Field("MetroMark", &Metro::MetroMark)
        .Field("DeathBox", &Metro::DeathBox);
    // MetroPanel is both a class and a member of MetroManager. Qualified with MetroManager:: it
    // means the member; in the next entry the bare name means the class.
    TypeBuilder<MetroManager>("Game.GlobalComponent.MetroManager")
        .Base<GameBehaviour>()
        .Field("MetroPanel", &MetroManager::MetroPanel)
        .Op("GetInMetro", &MetroManager::GetInMetro)
        .Op("ExitMetro", &MetroManager::ExitMetro)
        .Op("TakeTheSubway", &MetroManager::TakeTheSubway);
    // The nested AnimationSetup struct is described by its own overload near the top, so a member
    // added to it belongs there and not in this list.
    TypeBuilder<MetroPanel>("Game.GlobalComponent.MetroPanel")
        .Base<GameBehaviour>()
        .Field("MenuMapSprite", &MetroPanel::MenuMapSprite)
        .Field("MetroMapSprite", &MetroPanel::MetroMapSprite)
        .Field("NormalScale", &MetroPanel::NormalScale)
        .Field("MetroPaneleAnimator", &MetroPanel::MetroPaneleAnimator)
        .Field("MenuManager", &MetroPanel::MenuManager)
        .Field("AnimationSettings", &MetroPanel::AnimationSettings);
}
