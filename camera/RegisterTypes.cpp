/*
 * Describes the camera framework's types and the on-screen controls to the platform's type
 * registry under string names, so that scene, template and parameter data can refer to them. The
 * DescribeType overloads give enums their value names and one plain struct its fields.
 * RegisterCameraTypes is the entry point: it adds the camera tag, then registers the configs,
 * components, camera modes and effects, and ends with RegisterControlsTypes for the touch panels
 * and widgets. A member can be reached by name only where a Field call lists it.
 */
#include "app/RegisterTypes.h"
#include "camera/ButtonHandler.h"
#include "camera/CharacterControlPanel.h"
#include "camera/ControlButtonManager.h"
#include "camera/ControlsLayout.h"
#include "camera/Modes.h"
#include "camera/ControlsPanelManager.h"
#include "camera/HoldButton.h"
#include "camera/InputButton.h"
#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/LookControlsSwitcher.h"
#include "camera/TouchPad.h"
#include "camera/VehicleControlPanels.h"
#include "camera/Wheel.h"
#include "frontend/MenuPanelManager.h"
#include "camera/CameraCollision.h"
#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/CursorLocking.h"
#include "camera/EffectManager.h"
#include "camera/FrameworkCameraModes.h"
#include "camera/FrameworkInputs.h"
#include "camera/CameraDemos.h"
#include "camera/EnemyAI.h"
#include "camera/InputManager.h"
#include "camera/MobileControls.h"
#include "camera/ThirdPersonCameraMode.h"
#include "camera/ThirdPersonInput.h"
#include "camera/PostEffectDrawingCrosshatch.h"
#include "camera/TransparencyManager.h"
#include "camera/utils/DebugDraw.h"
#include "camera/TravelCameraModes.h"
#include "platform/core/Collections.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLinks.h"
#include "platform/ui/Image.h"

// The on-screen controls, so that the gameplay interface is scene data.
platform::TypeInfo& DescribeType(platform::TypeTag<ControlsType>) {
    auto b = platform::TypeBuilder<ControlsType>("ControlsType");
    // The loop counts on the enum running from 0 without gaps and on Mech being its last value. A
    // value placed after Mech stays unregistered until this bound moves. The strings come from
    // ControlsTypeName, so a change there also changes the names that data must use.
    for (int i = 0; i <= static_cast<int>(ControlsType::Mech); ++i) b.Value(ControlsTypeName(static_cast<ControlsType>(i)), static_cast<ControlsType>(i));
    return b.Info();
}
// A character's camera mode is named in its template.
platform::TypeInfo& DescribeType(platform::TypeTag<Modes::Type>) {
    // The plus sign joins the outer type's name to the nested one's. It keeps nested enums apart
    // when they share a short name, as the three AxisOption enums below do.
    auto b = platform::TypeBuilder<Modes::Type>("Modes+Type");
    // Registers the values 0 to 12, thirteen in all; i = 7, for example, pairs
    // Modes::Name(Modes::Type::FPS) with Modes::Type::FPS. A mode added as 13 needs both a string
    // in Modes::Name and a new upper bound here.
    for (int i = 0; i <= static_cast<int>(Modes::Type::ThirdPersonBig); ++i) b.Value(Modes::Name(static_cast<Modes::Type>(i)), static_cast<Modes::Type>(i));
    return b.Info();
}
// Shared by the three widgets that each nest an axis enum of their own. E must have enumerators
// with exactly these three names, or the instantiation does not compile.
template <class E>
platform::TypeInfo& AxisOptions(const char* name) {
    return platform::TypeBuilder<E>(name).Value("Both", E::Both).Value("OnlyHorizontal", E::OnlyHorizontal).Value("OnlyVertical", E::OnlyVertical).Info();
}
// The same for JoyPad and TouchPad, whose ControlStyle enums have the same four enumerators. A
// style added to only one of them cannot go in here, because the other's instantiation would then
// fail to compile.
template <class E>
platform::TypeInfo& ControlStyles(const char* name) {
    return platform::TypeBuilder<E>(name)
        .Value("Absolute", E::Absolute)
        .Value("Relative", E::Relative)
        .Value("Swipe", E::Swipe)
        .Value("Look", E::Look)
        .Info();
}
// The nested enums look alike but are distinct C++ types, so each needs its own overload, chosen
// by its TypeTag, and its own registered name. Joystick has only an axis overload.
platform::TypeInfo& DescribeType(platform::TypeTag<JoyPad::AxisOption>) { return AxisOptions<JoyPad::AxisOption>("JoyPad+AxisOption"); }
platform::TypeInfo& DescribeType(platform::TypeTag<JoyPad::ControlStyle>) { return ControlStyles<JoyPad::ControlStyle>("JoyPad+ControlStyle"); }
platform::TypeInfo& DescribeType(platform::TypeTag<TouchPad::AxisOption>) { return AxisOptions<TouchPad::AxisOption>("TouchPad+AxisOption"); }
platform::TypeInfo& DescribeType(platform::TypeTag<TouchPad::ControlStyle>) { return ControlStyles<TouchPad::ControlStyle>("TouchPad+ControlStyle"); }
platform::TypeInfo& DescribeType(platform::TypeTag<Joystick::AxisOption>) { return AxisOptions<Joystick::AxisOption>("Joystick+AxisOption"); }
platform::TypeInfo& DescribeType(platform::TypeTag<HoldButton::Kind>) {
    using K = HoldButton::Kind;
    // The value names are written out by hand, so renaming an enumerator leaves the registered
    // name as it was, while editing a string changes what data has to say.
    return platform::TypeBuilder<K>("HoldButton+Kind").Value("Button", K::Button).Value("AxisPositive", K::AxisPositive).Value("AxisNegative", K::AxisNegative).Info();
}
// A plain struct with no Base. CharacterControlPanel, CharacterFlyControlPanel and
// SubCharacterPanel each expose a member of it as their widgets field, so a field added here
// becomes available in all three.
platform::TypeInfo& DescribeType(platform::TypeTag<CharacterWidgets>) {
    return platform::TypeBuilder<CharacterWidgets>("CharacterWidgets")
        .Field("AimJoystick", &CharacterWidgets::AimJoystick)
        .Field("RotatePad", &CharacterWidgets::RotatePad)
        .Field("MoveJoystick", &CharacterWidgets::MoveJoystick)
        .Info();
}

namespace {

// Each builder is a temporary made for its effect on the registry. Base names the direct parent
// only, so longer chains are built link by link, and a parent registered in this function stands
// ahead of the classes derived from it; keep that order when adding a panel.
void RegisterControlsTypes() {
    using platform::TypeBuilder;
    using platform::GameBehaviour;
    // &ControlPanel::ControlsType is looked up inside the class and finds the member, not the enum
    // of the same name described above.
    TypeBuilder<ControlPanel>("ControlPanel").Base<GameBehaviour>().Field("ControlsType", &ControlPanel::ControlsType);
    TypeBuilder<SubPanel>("SubPanel").Base<ControlPanel>();
    TypeBuilder<SubPanelsController>("SubPanelsController")
        .Base<ControlPanel>()
        .Field("ControlPanels", &SubPanelsController::ControlPanels)
        .Field("IndexForFirstPanel", &SubPanelsController::IndexForFirstPanel);
    TypeBuilder<CharacterControlPanel>("CharacterControlPanel").Base<ControlPanel>().Field("widgets", &CharacterControlPanel::widgets);
    TypeBuilder<CharacterFlyControlPanel>("CharacterFlyControlPanel").Base<ControlPanel>().Field("widgets", &CharacterFlyControlPanel::widgets);
    TypeBuilder<SubCharacterPanel>("SubCharacterPanel").Base<SubPanel>().Field("widgets", &SubCharacterPanel::widgets);
    TypeBuilder<CarControlPanel>("CarControlPanel").Base<ControlPanel>();
    TypeBuilder<DelayedGetOut>("DelayedGetOut")
        .Base<ControlPanel>()
        .Field("GetOutButton", &DelayedGetOut::GetOutButton)
        .Field("GetInAnimationLength", &DelayedGetOut::GetInAnimationLength);
    TypeBuilder<BikeControlPanel>("BikeControlPanel")
        .Base<DelayedGetOut>()
        .Field("Joysticks", &BikeControlPanel::Joysticks)
        .Field("ButtonManager", &BikeControlPanel::ButtonManager);
    // The chain is TankControlPanel, BikeControlPanel, DelayedGetOut, ControlPanel. Joysticks,
    // ButtonManager and the get-out fields are listed on those parents, so only ReloadIndicator is
    // added here.
    TypeBuilder<TankControlPanel>("TankControlPanel").Base<BikeControlPanel>().Field("ReloadIndicator", &TankControlPanel::ReloadIndicator);
    // Derives from DelayedGetOut directly and not through BikeControlPanel, so it lists its own
    // joysticks. It also lists a ReloadIndicator of its own, because the nearest parent it shares
    // with TankControlPanel has none.
    TypeBuilder<MechControlPanel>("MechControlPanel")
        .Base<DelayedGetOut>()
        .Field("AimJoystick", &MechControlPanel::AimJoystick)
        .Field("RotatePad", &MechControlPanel::RotatePad)
        .Field("MoveJoystick", &MechControlPanel::MoveJoystick)
        .Field("ReloadIndicator", &MechControlPanel::ReloadIndicator)
        .Field("RotateRight", &MechControlPanel::RotateRight)
        .Field("RotateLeft", &MechControlPanel::RotateLeft)
        .Field("isBigFoot", &MechControlPanel::isBigFoot);
    TypeBuilder<ControlsPanelManager>("ControlsPanelManager").Base<GameBehaviour>();
    TypeBuilder<ButtonHandler>("ButtonHandler").Base<GameBehaviour>();
    TypeBuilder<HoldButton>("HoldButton")
        .Base<GameBehaviour>()
        .Field("Handler", &HoldButton::Handler)
        .Field("Name", &HoldButton::Name)
        .Field("kind", &HoldButton::kind);
    TypeBuilder<InputButton>("InputButton").Base<GameBehaviour>().Field("InputButtonName", &InputButton::InputButtonName);
    TypeBuilder<ControlButtonManager>("ControlButtonManager").Base<GameBehaviour>().Field("AxisName", &ControlButtonManager::AxisName);
    TypeBuilder<JoyPad>("JoyPad")
        .Base<GameBehaviour>()
        .Field("MovementRange", &JoyPad::MovementRange)
        .Field("Thumb", &JoyPad::Thumb)
        .Field("Base", &JoyPad::Base)
        .Field("AxesToUse", &JoyPad::AxesToUse)
        .Field("HorizontalAxisName", &JoyPad::HorizontalAxisName)
        .Field("VerticalAxisName", &JoyPad::VerticalAxisName)
        .Field("PadControlStyle", &JoyPad::PadControlStyle)
        .Field("UseJoy", &JoyPad::UseJoy)
        .Field("JoySensitivity", &JoyPad::JoySensitivity)
        .Field("JoySensitivityLimit", &JoyPad::JoySensitivityLimit)
        .Field("Multipler", &JoyPad::Multipler)
        .Field("UsePad", &JoyPad::UsePad);
    // The axis field names start with a small letter here and with a capital in JoyPad. Each
    // string follows its own class's member, so entries written for one widget do not match the
    // other letter for letter.
    TypeBuilder<Joystick>("Joystick")
        .Base<GameBehaviour>()
        .Field("DebugLog", &Joystick::DebugLog)
        .Field("MovementRange", &Joystick::MovementRange)
        .Field("Thumb", &Joystick::Thumb)
        .Field("Base", &Joystick::Base)
        .Field("StaticPosition", &Joystick::StaticPosition)
        .Field("axesToUse", &Joystick::axesToUse)
        .Field("horizontalAxisName", &Joystick::horizontalAxisName)
        .Field("verticalAxisName", &Joystick::verticalAxisName);
    // The ControlType field is TouchPad's own member. Looking it up through the class keeps it
    // clear of the global ControlType enum that MobileControls.h declares.
    TypeBuilder<TouchPad>("TouchPad")
        .Base<GameBehaviour>()
        .Field("AxesToUse", &TouchPad::AxesToUse)
        .Field("Sensitivity", &TouchPad::Sensitivity)
        .Field("ControlType", &TouchPad::ControlType)
        .Field("HorizontalAxisName", &TouchPad::HorizontalAxisName)
        .Field("VerticalAxisName", &TouchPad::VerticalAxisName);
    TypeBuilder<Wheel>("Wheel")
        .Base<GameBehaviour>()
        .Field("MovementRange", &Wheel::MovementRange)
        .Field("WheelImage", &Wheel::WheelImage)
        .Field("MaxMinRotationAngle", &Wheel::MaxMinRotationAngle)
        .Field("WheelMoveSmoothness", &Wheel::WheelMoveSmoothness)
        .Field("horizontalAxisName", &Wheel::horizontalAxisName);
    // Three of these members bear the names of classes registered above. Qualified by
    // LookControlsSwitcher they mean the members, while TypeBuilder<TouchPad> and the like still
    // mean the classes.
    TypeBuilder<LookControlsSwitcher>("LookControlsSwitcher")
        .Base<GameBehaviour>()
        .Field("TouchPad", &LookControlsSwitcher::TouchPad)
        .Field("JoyPad", &LookControlsSwitcher::JoyPad)
        .Field("ButtonHandler", &LookControlsSwitcher::ButtonHandler)
        .Field("InputButtons", &LookControlsSwitcher::InputButtons);
    TypeBuilder<TouchControlsVisibility>("TouchControlsVisibility").Base<GameBehaviour>();
}

}  // namespace

// Has to run before any data that names these types is read, since the names are unknown to the
// registry until then.
void RegisterCameraTypes() {
    // Scenery the camera sees through.
    platform::Tags::Add("CameraTransparent");
    // Parameter files hold typed maps and arrays of any value.
    platform::TypeOf<platform::Dictionary<std::string, platform::Box>>();
    platform::TypeOf<platform::Dictionary<std::string, float>>();
    // These TypeOf calls are made for their effect and the result is dropped. Each container
    // instantiation is a type of its own, so one with another element type needs its own line.
    platform::TypeOf<std::vector<platform::Box>>();
    // The common parent of the thirteen configs below. None of them lists a field, so the registry
    // learns their names and parent but no members.
    platform::TypeBuilder<Config>("Config");
    platform::TypeBuilder<ThirdPersonConfig>("ThirdPersonConfig").Base<Config>();
    // Derives from Config and not from ThirdPersonConfig, so it does not count as a
    // ThirdPersonConfig. The two matching camera modes are siblings in the same way.
    platform::TypeBuilder<ThirdPersonConfigBIG>("ThirdPersonConfigBIG").Base<Config>();
    platform::TypeBuilder<FlyConfig>("FlyConfig").Base<Config>();
    platform::TypeBuilder<CarConfig>("CarConfig").Base<Config>();
    platform::TypeBuilder<CollisionConfig>("CollisionConfig").Base<Config>();
    platform::TypeBuilder<DeadConfig>("DeadConfig").Base<Config>();
    platform::TypeBuilder<DebugConfig>("DebugConfig").Base<Config>();
    platform::TypeBuilder<EmptyConfig>("EmptyConfig").Base<Config>();
    platform::TypeBuilder<FPSConfig>("FPSConfig").Base<Config>();
    platform::TypeBuilder<LookAtConfig>("LookAtConfig").Base<Config>();
    platform::TypeBuilder<OrbitConfig>("OrbitConfig").Base<Config>();
    platform::TypeBuilder<RPGConfig>("RPGConfig").Base<Config>();
    platform::TypeBuilder<RTSConfig>("RTSConfig").Base<Config>();
    // Only these two members can be set by name; another one needs its own Field call.
    platform::TypeBuilder<CameraManager>("CameraManager")
        .Base<platform::GameBehaviour>()
        .Field("ActivateModeOnStart", &CameraManager::ActivateModeOnStart)
        .Field("CameraTarget", &CameraManager::CameraTarget);
    platform::TypeBuilder<GameInput>("GameInput").Base<platform::GameBehaviour>();
    platform::TypeBuilder<ThirdPersonInput>("ThirdPersonInput").Base<GameInput>();
    platform::TypeBuilder<FPSInput>("FPSInput").Base<GameInput>();
    platform::TypeBuilder<OrbitInput>("OrbitInput").Base<GameInput>();
    platform::TypeBuilder<RPGInput>("RPGInput").Base<GameInput>();
    // The one input preset here with another preset as its parent: an RTSInput is also an
    // RPGInput, so a search for RPGInput by type can match it.
    platform::TypeBuilder<RTSInput>("RTSInput").Base<RPGInput>();
    platform::TypeBuilder<CustomInput>("CustomInput").Base<GameInput>();
    platform::TypeBuilder<InputManager>("InputManager")
        .Base<platform::GameBehaviour>()
        .Field("FilterInput", &InputManager::FilterInput)
        .Field("MobileInput", &InputManager::MobileInput);
    // The list form of the records a layout file holds. ControlRecord declares its own
    // DescribeType as a friend, so its fields are described there and not here.
    platform::TypeOf<std::vector<MobileControls::ControlRecord>>();
    platform::TypeBuilder<MobileControls>("MobileControls").Base<platform::GameBehaviour>();
    // BaseControl has pure virtual methods, so no object can be made of it. It is registered as
    // the parent of the six controls that follow.
    platform::TypeBuilder<BaseControl>("BaseControl").Base<platform::GameBehaviour>();
    platform::TypeBuilder<Stick>("Stick").Base<BaseControl>();
    platform::TypeBuilder<CameraPanel>("CameraPanel").Base<BaseControl>();
    platform::TypeBuilder<Button>("Button").Base<BaseControl>();
    platform::TypeBuilder<Zoom>("Zoom").Base<BaseControl>();
    platform::TypeBuilder<Rotate>("Rotate").Base<BaseControl>();
    platform::TypeBuilder<Pan>("Pan").Base<BaseControl>();
    // Zombie and CaveWorm reach HitEntity through this class, so their own lines name EnemyAI
    // alone.
    platform::TypeBuilder<EnemyAI>("EnemyAI").Base<HitEntity>();
    platform::TypeBuilder<Zombie>("Zombie").Base<EnemyAI>();
    platform::TypeBuilder<CaveWorm>("CaveWorm").Base<EnemyAI>();
    platform::TypeBuilder<HealthBar>("HealthBar").Base<platform::GameBehaviour>();
    platform::TypeBuilder<RTSProjector>("RTSProjector").Base<platform::GameBehaviour>();
    platform::TypeBuilder<Tweener>("Tweener").Base<platform::GameBehaviour>();
    platform::TypeBuilder<CameraTrigger>("CameraTrigger").Base<platform::GameBehaviour>();
    platform::TypeBuilder<CameraEvent>("CameraEvent").Base<platform::GameBehaviour>();
    platform::TypeBuilder<AIController>("AIController").Base<platform::GameBehaviour>();
    platform::TypeBuilder<DummyPlayer>("DummyPlayer").Base<platform::GameBehaviour>();
    platform::TypeBuilder<DemoHuman>("DemoHuman").Base<Human>();
    platform::TypeBuilder<ZombieHUD>("ZombieHUD").Base<platform::GameBehaviour>();
    platform::TypeBuilder<ZombieSpawner>("ZombieSpawner").Base<platform::GameBehaviour>();
    platform::TypeBuilder<DemoMain>("DemoMain").Base<platform::GameBehaviour>();
    platform::TypeBuilder<DummyDemo>("DummyDemo").Base<DemoMain>();
    platform::TypeBuilder<MultiplayerDemo>("MultiplayerDemo").Base<DemoMain>();
    platform::TypeBuilder<HelpScreen>("HelpScreen").Base<platform::GameBehaviour>();
    platform::TypeBuilder<SpawnDespawn>("SpawnDespawn").Base<platform::GameBehaviour>();
    platform::TypeBuilder<TestCustomInput>("TestCustomInput").Base<platform::GameBehaviour>();
    platform::TypeBuilder<CursorLocking>("CursorLocking").Base<platform::GameBehaviour>();
    // The parent of the mode classes. These strings name classes and are separate from the
    // Modes::Type value names registered above, so adding a mode means extending both.
    platform::TypeBuilder<CameraMode>("CameraMode");
    platform::TypeBuilder<ThirdPersonCameraMode>("ThirdPersonCameraMode").Base<CameraMode>();
    platform::TypeBuilder<ThirdPersonCameraModeBIG>("ThirdPersonCameraModeBIG").Base<CameraMode>();
    platform::TypeBuilder<FlyCameraMode>("FlyCameraMode").Base<CameraMode>();
    platform::TypeBuilder<VehicleCameraMode>("VehicleCameraMode").Base<CameraMode>();
    platform::TypeBuilder<DeadCameraMode>("DeadCameraMode").Base<CameraMode>();
    platform::TypeBuilder<ShopCameraMode>("ShopCameraMode").Base<CameraMode>();
    platform::TypeBuilder<RTSCameraMode>("RTSCameraMode").Base<CameraMode>();
    platform::TypeBuilder<RPGCameraMode>("RPGCameraMode").Base<CameraMode>();
    platform::TypeBuilder<OrbitCameraMode>("OrbitCameraMode").Base<CameraMode>();
    platform::TypeBuilder<FPSCameraMode>("FPSCameraMode").Base<CameraMode>();
    // The only camera mode with a field reachable by name.
    platform::TypeBuilder<LookAtCameraMode>("LookAtCameraMode").Base<CameraMode>().Field("LookAtTime", &LookAtCameraMode::LookAtTime);
    platform::TypeBuilder<DebugCameraMode>("DebugCameraMode").Base<CameraMode>();
    platform::TypeBuilder<EmptyCameraMode>("EmptyCameraMode").Base<CameraMode>();
    platform::TypeBuilder<PostEffectDrawingCrosshatch>("PostEffectDrawingCrosshatch");
    // The class sits in the CameraFramework namespace, but its registered name leaves that out.
    platform::TypeBuilder<CameraFramework::DebugDraw>("DebugDraw");
    platform::TypeBuilder<CameraCollision>("CameraCollision");
    platform::TypeBuilder<IgnoreCollision>("IgnoreCollision");
    platform::TypeBuilder<TransparentCollision>("TransparentCollision");
    platform::TypeBuilder<TransparencyManager>("TransparencyManager");
    platform::TypeBuilder<EffectManager>("EffectManager");
    // The parent of the eight effects below; a new effect needs a line of its own naming it as
    // Base.
    platform::TypeBuilder<CameraEffect>("CameraEffect");
    platform::TypeBuilder<SprintShake>("SprintShake").Base<CameraEffect>();
    platform::TypeBuilder<Earthquake>("Earthquake").Base<CameraEffect>();
    // No and Yes are effect classes like their neighbours, not flags.
    platform::TypeBuilder<No>("No").Base<CameraEffect>();
    platform::TypeBuilder<Yes>("Yes").Base<CameraEffect>();
    platform::TypeBuilder<Stomp>("Stomp").Base<CameraEffect>();
    platform::TypeBuilder<Fall>("Fall").Base<CameraEffect>();
    platform::TypeBuilder<FireKick>("FireKick").Base<CameraEffect>();
    platform::TypeBuilder<ExplosionCFX>("ExplosionCFX").Base<CameraEffect>();
    // RegisterControlsTypes sits in an unnamed namespace and cannot be called from another file,
    // so without this call the panels and widgets would stay unregistered.
    RegisterControlsTypes();
}
