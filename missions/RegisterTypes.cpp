/*
 * Registers the mission, pickup and cutscene types with the platform under fixed text names,
 * together with the fields and methods that can be reached by name. RegisterMissionsTypes is the
 * entry point: it handles the pickups itself, then calls RegisterMissionHub and
 * RegisterCutsceneTypes. Types with a DescribeType function are requested through TypeOf; the
 * others are built in place with TypeBuilder. The text names stand apart from the C++ names, so
 * renaming a class or member leaves its registered name unchanged, while editing the text changes
 * the name a lookup has to use. Within a family the base is registered ahead of its subclasses.
 */
#include "app/RegisterTypes.h"
#include "frontend/MenuPanelManager.h"
#include "missions/CutsceneManager.h"
#include "platform/anim/Animator.h"
#include "missions/Achievement.h"
#include "missions/AchievementViews.h"
#include "missions/BeaconColumn.h"
#include "missions/CollectionPickUpsManager.h"
#include "missions/DialogManager.h"
#include "missions/GameEventManager.h"
#include "missions/PickUp.h"
#include "missions/PickUpManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/QwestMaker.h"
#include "missions/QwestPanel.h"
#include "missions/QwestProfileList.h"
#include "missions/QwestTimerManager.h"
#include "missions/TravelTasks.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"
#include "platform/ui/UiAssets.h"

namespace Game::PickUps {
// Chosen by overload on the type tag. It has to stay in Game::PickUps, the namespace of
// CollectionPickup, for argument-dependent lookup to find it.
platform::TypeInfo& DescribeType(platform::TypeTag<CollectionPickup::CollectionTypes>) {
    using E = CollectionPickup::CollectionTypes;
    // The plus sign in the text joins the outer class and the type nested in it.
    return platform::TypeBuilder<E>("Game.PickUps.CollectionPickup+CollectionTypes")
        .Value("Umbrel", E::Umbrel)
        .Value("Corliss", E::Corliss)
        .Value("Ovalier", E::Ovalier)
        .Info();
}
platform::TypeInfo& DescribeType(platform::TypeTag<HealthPackType>) {
    using E = HealthPackType;
    // The registered name places the enumeration inside PickUpManager, although in C++ it stands
    // directly in Game::PickUps. The two names are independent, so neither can be derived from the
    // other.
    return platform::TypeBuilder<E>("PickUpManager+HealthPackType")
        .Value("Random", E::Random)
        .Value("Small", E::Small)
        .Value("Medium", E::Medium)
        .Value("Large", E::Large)
        .Info();
}
}  // namespace Game::PickUps

// Frame is nested in CutsceneManager, which is a global class, so its description sits in the
// global namespace and not in the unnamed one below.
platform::TypeInfo& DescribeType(platform::TypeTag<CutsceneManager::Frame>) {
    using F = CutsceneManager::Frame;
    // A frame is described as a plain value: it has no GameBehaviour base, unlike the manager that
    // is registered further down.
    return platform::TypeBuilder<F>("CutsceneManager+Frame")
        .Field("Name", &F::Name)
        .Field("Scenes", &F::Scenes)
        .Field("Time", &F::Time)
        .Field("EndMainAction", &F::EndMainAction)
        .Info();
}

namespace {

// Cutscenes: the manager, its panel and the steps of its frames.
void RegisterCutsceneTypes() {
    using platform::GameBehaviour;
    using platform::TypeBuilder;
    // Base of the cutscene steps below. Name and IsMainAction are registered once here and are not
    // repeated by the subclasses.
    TypeBuilder<Cutscene>("Cutscene").Base<GameBehaviour>().Field("Name", &Cutscene::Name).Field("IsMainAction", &Cutscene::IsMainAction);
    // Only the list of scenes is registered; the type of its frames is described separately by the
    // DescribeType above.
    TypeBuilder<CutsceneManager>("CutsceneManager").Base<GameBehaviour>().Field("Scenes", &CutsceneManager::Scenes);
    TypeBuilder<CutscenePanel>("CutscenePanel")
        .Base<GameBehaviour>()
        .Field("CutsceneAnimator", &CutscenePanel::CutsceneAnimator)
        .Field("mainAnimator", &CutscenePanel::mainAnimator)
        .Field("MenuManager", &CutscenePanel::MenuManager);
    // Derives from Cutscene, so its registered chain runs from AnimatePanel through Cutscene to
    // GameBehaviour. A new step type needs the same Base call to be known as a cutscene step.
    TypeBuilder<AnimatePanel>("AnimatePanel")
        .Base<Cutscene>()
        .Field("StartColor", &AnimatePanel::StartColor)
        .Field("EndColor", &AnimatePanel::EndColor)
        .Field("TimeOut", &AnimatePanel::TimeOut)
        .Field("Speed", &AnimatePanel::Speed)
        .Field("img", &AnimatePanel::img);
    // Registers the speed, both end positions and the distance as separate fields, next to the
    // Name and IsMainAction that come from Cutscene.
    TypeBuilder<CutscenePlayerMoveToPoint>("CutscenePlayerMoveToPoint")
        .Base<Cutscene>()
        .Field("MoveSpeed", &CutscenePlayerMoveToPoint::MoveSpeed)
        .Field("StartPosition", &CutscenePlayerMoveToPoint::StartPosition)
        .Field("EndPosition", &CutscenePlayerMoveToPoint::EndPosition)
        .Field("DistanceToPoint", &CutscenePlayerMoveToPoint::DistanceToPoint);
    // Adds no registered fields of its own; what can be reached by name comes from its bases.
    TypeBuilder<CutsceneGeneralForTimeline>("CutsceneGeneralForTimeline").Base<Cutscene>();
    // This is a GameBehaviour and not a Cutscene, so it cannot stand where a cutscene step is
    // expected. Field registers a data member, Op registers a method under a name.
    TypeBuilder<CutScenesController>("CutScenesController")
        .Base<GameBehaviour>()
        .Field("firstCutScene", &CutScenesController::firstCutScene)
        .Op("OnButtonClickOfCutScene", &CutScenesController::OnButtonClickOfCutScene);
}

// Registers the mission data, the points, the achievements, the dialogs, the panels and the
// authoring nodes. A new task type needs an entry among the TypeOf calls, and its fields go in its
// own DescribeType.
void RegisterMissionHub() {
    using namespace Game::GlobalComponent::Qwest;
    using platform::GameBehaviour;
    // The mission data's types: a task read back by its "$type" must be known by name.
    platform::TypeOf<Qwest>();
    // The tasks named below give BaseTask as their base in their own descriptions, so it is
    // requested ahead of them.
    platform::TypeOf<BaseTask>();
    // The fields of this task and the four after it are listed in TravelTasks.cpp. Here the types
    // are only requested, so that they are known before mission data is read.
    platform::TypeOf<ReachPointTask>();
    platform::TypeOf<TeleportPlayerToPositionTask>();
    platform::TypeOf<StealAVehicleTask>();
    platform::TypeOf<DriveToPointTask>();
    platform::TypeOf<LeaveACarAtPointTask>();
    // The start marker, the beacon and the two point types register no fields. What a point needs,
    // such as its task, position and size, is set in code when it is taken from the pool.
    platform::TypeBuilder<QwestStart>("Game.GlobalComponent.Qwest.QwestStart").Base<GameBehaviour>();
    platform::TypeBuilder<BeaconColumn>("Game.GlobalComponent.Qwest.BeaconColumn").Base<GameBehaviour>();
    platform::TypeBuilder<QwestPoint>("Game.GlobalComponent.Qwest.QwestPoint").Base<GameBehaviour>();
    platform::TypeBuilder<QwestVehiclePoint>("Game.GlobalComponent.Qwest.QwestVehiclePoint").Base<GameBehaviour>();
    // The name, the description and the rewards are registered on the base, so the achievements
    // below need only a name and a base. The spelling achievementDiscription is the registered
    // name as well as the member's.
    platform::TypeBuilder<Achievement>("Game.GlobalComponent.Qwest.Achievement")
        .Base<GameBehaviour>()
        .Field("achievementName", &Achievement::achievementName)
        .Field("achievementDiscription", &Achievement::achievementDiscription)
        .Field("Rewards", &Achievement::Rewards);
    // The five achievements from here on differ in their code and not in registered data, so each
    // entry gives just its text name and the Achievement base.
    platform::TypeBuilder<KillAchievement>("KillAchievement").Base<Achievement>();
    platform::TypeBuilder<GetStoreAchievement>("GetStoreAchievement").Base<Achievement>();
    platform::TypeBuilder<DieAchievment>("DieAchievment").Base<Achievement>();
    platform::TypeBuilder<GetLevellAchievement>("GetLevellAchievement").Base<Achievement>();
    platform::TypeBuilder<DrownTankAchievement>("DrownTankAchievement").Base<Achievement>();
    // One row of the achievement list. The done and not-done containers are separate fields, and
    // DoneContrainer is spelled the same way in the text and in the class.
    platform::TypeBuilder<AchievementPanelItem>("AchievementPanelItem")
        .Base<GameBehaviour>()
        .Field("AchievName", &AchievementPanelItem::AchievName)
        .Field("AchievDescription", &AchievementPanelItem::AchievDescription)
        .Field("RewardText", &AchievementPanelItem::RewardText)
        .Field("StatusText", &AchievementPanelItem::StatusText)
        .Field("AchievIcon", &AchievementPanelItem::AchievIcon)
        .Field("StatusSlider", &AchievementPanelItem::StatusSlider)
        .Field("DoneContrainer", &AchievementPanelItem::DoneContrainer)
        .Field("NotDoneContainer", &AchievementPanelItem::NotDoneContainer);
    // Registers the holder and the row template under the same field names as
    // AchievmentsViewController below. The two classes are not related by a base, so a renamed
    // field has to be changed in both entries.
    platform::TypeBuilder<AchievmentPanel>("AchievmentPanel")
        .Base<GameBehaviour>()
        .Field("achievHolder", &AchievmentPanel::achievHolder)
        .Field("AchievPanelItem", &AchievmentPanel::AchievPanelItem);
    // Has the two fields of AchievmentPanel and a link to a GameEventManager prefab in addition.
    platform::TypeBuilder<AchievmentsViewController>("AchievmentsViewController")
        .Base<GameBehaviour>()
        .Field("achievHolder", &AchievmentsViewController::achievHolder)
        .Field("AchievPanelItem", &AchievmentsViewController::AchievPanelItem)
        .Field("GameEventManagerPrefab", &AchievmentsViewController::GameEventManagerPrefab);
    // The two point prefabs registered here are the templates that the travel tasks copy from the
    // pool. Without QwestPointPrefab or QwestVehiclePointPrefab a task logs an error and gets no
    // point.
    platform::TypeBuilder<GameEventManager>("Game.GlobalComponent.Qwest.GameEventManager")
        .Base<GameBehaviour>()
        .Field("QwestData", &GameEventManager::QwestData)
        .Field("MMMark", &GameEventManager::MMMark)
        .Field("MapMarksListTransform", &GameEventManager::MapMarksListTransform)
        .Field("QwestStartPrefab", &GameEventManager::QwestStartPrefab)
        .Field("QwestPointPrefab", &GameEventManager::QwestPointPrefab)
        .Field("QwestVehiclePointPrefab", &GameEventManager::QwestVehiclePointPrefab)
        .Field("AchievmentsReset", &GameEventManager::AchievmentsReset);

    // Dialog is data with a description of its own, so it is requested through TypeOf; the manager
    // that shows it is a scene component and is built in place.
    platform::TypeOf<Game::DialogSystem::Dialog>();
    // Continue and ExitFromDialog are registered as operations, which lets the dialog's controls
    // call them by name. A method without an Op entry can be called from C++ only.
    platform::TypeBuilder<Game::DialogSystem::DialogManager>("Game.DialogSystem.DialogManager")
        .Base<GameBehaviour>()
        .Field("DialogPanel", &Game::DialogSystem::DialogManager::DialogPanel)
        .Field("MenuManager", &Game::DialogSystem::DialogManager::MenuManager)
        .Field("DialogText", &Game::DialogSystem::DialogManager::DialogText)
        .Field("DialogName", &Game::DialogSystem::DialogManager::DialogName)
        .Field("ActorText", &Game::DialogSystem::DialogManager::ActorText)
        .Field("ActorImage", &Game::DialogSystem::DialogManager::ActorImage)
        .Field("Talvia", &Game::DialogSystem::DialogManager::Talvia)
        .Field("TeoBrannik", &Game::DialogSystem::DialogManager::TeoBrannik)
        .Field("Corvath", &Game::DialogSystem::DialogManager::Corvath)
        .Op("Continue", &Game::DialogSystem::DialogManager::Continue)
        .Op("ExitFromDialog", &Game::DialogSystem::DialogManager::ExitFromDialog);
    // A line holds one image and one text sample; the panel below keeps two line templates, one
    // for text and one for images.
    platform::TypeBuilder<QwestCompleteLineContent>("QwestCompleteLineContent")
        .Base<GameBehaviour>()
        .Field("ImageSample", &QwestCompleteLineContent::ImageSample)
        .Field("TextSample", &QwestCompleteLineContent::TextSample);
    // DeactivateDelay and the experience widgets are registered along with the containers.
    // ShowMissionCompleteNow and HideQwestInfo are the two methods that can be called by name.
    platform::TypeBuilder<QwestCompletePanel>("QwestCompletePanel")
        .Base<GameBehaviour>()
        .Field("DeactivateDelay", &QwestCompletePanel::DeactivateDelay)
        .Field("CanvasGroup", &QwestCompletePanel::CanvasGroup)
        .Field("MissionCompletePanel", &QwestCompletePanel::MissionCompletePanel)
        .Field("MissionAccomplishPanel", &QwestCompletePanel::MissionAccomplishPanel)
        .Field("ContentContainer", &QwestCompletePanel::ContentContainer)
        .Field("LineWithTextSample", &QwestCompletePanel::LineWithTextSample)
        .Field("LineWithImageSample", &QwestCompletePanel::LineWithImageSample)
        .Field("HeaderText", &QwestCompletePanel::HeaderText)
        .Field("MaxExpForLvl", &QwestCompletePanel::MaxExpForLvl)
        .Field("CurrentExp", &QwestCompletePanel::CurrentExp)
        .Field("CurrentLvl", &QwestCompletePanel::CurrentLvl)
        .Field("expSlider", &QwestCompletePanel::expSlider)
        .Op("ShowMissionCompleteNow", &QwestCompletePanel::ShowMissionCompleteNow)
        .Op("HideQwestInfo", &QwestCompletePanel::HideQwestInfo);
    // AnimationComplete is registered as an operation and OnComplete as a field, so the call that
    // comes in and the reaction that goes out can both be wired by name.
    platform::TypeBuilder<AnimationEvent>("AnimationEvent")
        .Base<GameBehaviour>()
        .Field("Duration", &AnimationEvent::Duration)
        .Field("OnComplete", &AnimationEvent::OnComplete)
        .Op("AnimationComplete", &AnimationEvent::AnimationComplete);
    // The record's mission is left out of the fields because it is state of the running game. A
    // record is thus registered with its two click methods alone.
    platform::TypeBuilder<QwestUIRecord>("QwestUIRecord")
        .Base<GameBehaviour>()
        .Op("RecordClick", &QwestUIRecord::RecordClick)
        .Op("CancelQwest", &QwestUIRecord::CancelQwest);
    // Only OnPanelOpen can be called by name; ReloadRecords and ReviewRecords are reached from
    // code. The order of Records matters, since record 0 is the line for an empty list.
    platform::TypeBuilder<QwestPanelManager>("QwestPanelManager")
        .Base<GameBehaviour>()
        .Field("markSprite", &QwestPanelManager::markSprite)
        .Field("defaultSprite", &QwestPanelManager::defaultSprite)
        .Field("Records", &QwestPanelManager::Records)
        .Op("OnPanelOpen", &QwestPanelManager::OnPanelOpen);
    // Toggle is registered too, so a control can open and close the panel the same way as the key
    // does.
    platform::TypeBuilder<QwestPanelKey>("QwestPanelKey").Base<GameBehaviour>().Field("Panel", &QwestPanelKey::Panel).Op("Toggle", &QwestPanelKey::Toggle);
    // Flip is the registered method and takes no argument. Toggle needs the new state passed in,
    // so it is left to C++ callers.
    platform::TypeBuilder<QwestArrowToggle>("QwestArrowToggle")
        .Base<GameBehaviour>()
        .Field("Check", &QwestArrowToggle::Check)
        .Op("Flip", &QwestArrowToggle::Flip);
    // Shift and AnimSpeed can be set per arrow. The height of the bobbing is the constant
    // AmpValue, and the current phase and shift are private running state.
    platform::TypeBuilder<DirectionArrow>("DirectionArrow")
        .Base<GameBehaviour>()
        .Field("Shift", &DirectionArrow::Shift)
        .Field("AnimSpeed", &DirectionArrow::AnimSpeed);
    // The text link is the only registered field. The countdown flag, the times and the mission
    // are left out, as StartCountdown sets them.
    platform::TypeBuilder<QwestTimerManager>("Game.GlobalComponent.Qwest.QwestTimerManager")
        .Base<GameBehaviour>()
        .Field("TimerText", &QwestTimerManager::TimerText);

    // QwestMaker has no registered fields. The node types after it carry the authored data of
    // missions and tasks as scene components, apart from the Qwest and BaseTask types that the
    // running game uses.
    platform::TypeBuilder<QwestMaker>("Game.GlobalComponent.Qwest.QwestMaker").Base<GameBehaviour>();
    // TimerValue, the dialogs, the rewards and the start position describe the mission as a whole;
    // what belongs to a single step is on TaskNode.
    platform::TypeBuilder<QwestNode>("Game.GlobalComponent.Qwest.QwestNode")
        .Base<GameBehaviour>()
        .Field("QwestTitle", &QwestNode::QwestTitle)
        .Field("Rewards", &QwestNode::Rewards)
        .Field("ShowQwestCompletePanel", &QwestNode::ShowQwestCompletePanel)
        .Field("TimerValue", &QwestNode::TimerValue)
        .Field("RepeatableQuest", &QwestNode::RepeatableQuest)
        .Field("MMMark", &QwestNode::MMMark)
        .Field("StartDialog", &QwestNode::StartDialog)
        .Field("EndDialog", &QwestNode::EndDialog)
        .Field("StartPosition", &QwestNode::StartPosition)
        .Field("AdditionalPointRadius", &QwestNode::AdditionalPointRadius)
        .Field("IsDebug", &QwestNode::IsDebug);
    // PrevTask and NextTask link the steps. The running tasks move along the same two directions
    // with Prev() and Next(), so a step can fall back as well as advance.
    platform::TypeBuilder<TaskNode>("Game.GlobalComponent.Qwest.TaskNode")
        .Base<GameBehaviour>()
        .Field("TaskText", &TaskNode::TaskText)
        .Field("PrevTask", &TaskNode::PrevTask)
        .Field("NextTask", &TaskNode::NextTask)
        .Field("AdditionalTimer", &TaskNode::AdditionalTimer)
        .Field("DialogData", &TaskNode::DialogData)
        .Field("EndDialogData", &TaskNode::EndDialogData)
        .Field("IsDebug", &TaskNode::IsDebug);
    // Adds the position and the extra radius to the common step fields. ReachPointTask uses the
    // same two names.
    platform::TypeBuilder<ReachPointTaskNode>("Game.GlobalComponent.Qwest.ReachPointTaskNode")
        .Base<TaskNode>()
        .Field("PointPosition", &ReachPointTaskNode::PointPosition)
        .Field("AdditionalPointRadius", &ReachPointTaskNode::AdditionalPointRadius);
    // The names differ from those of StealAVehicleTask, which has SpecificVehicleName,
    // countVisualMarks and markVisualType. A rename on one side does not carry over to the other.
    platform::TypeBuilder<StealAVehicleTaskNode>("Game.GlobalComponent.Qwest.StealAVehicleTaskNode")
        .Base<TaskNode>()
        .Field("VehicleName", &StealAVehicleTaskNode::VehicleName)
        .Field("VehicleType", &StealAVehicleTaskNode::VehicleType)
        .Field("MarksCount", &StealAVehicleTaskNode::MarksCount)
        .Field("MarksType", &StealAVehicleTaskNode::MarksType);
    // VehicleName corresponds to SpecificVehicleName in DriveToPointTask; the point's position,
    // its radius and the vehicle type have equal names on both sides.
    platform::TypeBuilder<DriveToPointTaskNode>("Game.GlobalComponent.Qwest.DriveToPointTaskNode")
        .Base<TaskNode>()
        .Field("PointPosition", &DriveToPointTaskNode::PointPosition)
        .Field("VehicleName", &DriveToPointTaskNode::VehicleName)
        .Field("PointRadius", &DriveToPointTaskNode::PointRadius)
        .Field("VehicleType", &DriveToPointTaskNode::VehicleType);
    // The node derives from DriveToPointTaskNode and so needs only two more fields. The running
    // LeaveACarAtPointTask names BaseTask as its base and lists the shared fields again.
    platform::TypeBuilder<LeaveACarAtPointTaskNode>("Game.GlobalComponent.Qwest.LeaveACarAtPointTaskNode")
        .Base<DriveToPointTaskNode>()
        .Field("AtPointDialog", &LeaveACarAtPointTaskNode::AtPointDialog)
        .Field("LeaveRange", &LeaveACarAtPointTaskNode::LeaveRange);
    // The target can be given as a transform or as a position and rotation. The running task has
    // only targetPosition and targetRotarion.
    platform::TypeBuilder<TeleportPlayerToPositionTaskNode>("Game.GlobalComponent.Qwest.TeleportPlayerToPositionTaskNode")
        .Base<TaskNode>()
        .Field("m_LoadPositionFromTargetTransform", &TeleportPlayerToPositionTaskNode::m_LoadPositionFromTargetTransform)
        .Field("m_TargetPoint", &TeleportPlayerToPositionTaskNode::m_TargetPoint)
        .Field("m_TargetPositon", &TeleportPlayerToPositionTaskNode::m_TargetPositon)
        .Field("m_TargetRotation", &TeleportPlayerToPositionTaskNode::m_TargetRotation)
        .Field("UpdatePosition", &TeleportPlayerToPositionTaskNode::UpdatePosition);
}

}  // namespace

// Entry point for the types of this area. A type that is added to the game but not registered from
// here, directly or through the two helpers, is not known by name.
void RegisterMissionsTypes() {
    using namespace Game::PickUps;
    using platform::GameBehaviour;
    // RotateCenter belongs to the base, so the pickups below do not list it again.
    platform::TypeBuilder<PickUp>("Game.PickUps.PickUp").Base<GameBehaviour>().Field("RotateCenter", &PickUp::RotateCenter);
    platform::TypeBuilder<MoneyPickup>("Game.PickUps.MoneyPickup").Base<PickUp>();
    // The spelling enegryCountInPickUp is used in both the text and the class; correcting just the
    // text would lose the match with data stored under the old name.
    platform::TypeBuilder<EnergyPickup>("Game.PickUps.EnergyPickup").Base<PickUp>().Field("enegryCountInPickUp", &EnergyPickup::enegryCountInPickUp);
    platform::TypeBuilder<BulletsPickup>("Game.PickUps.BulletsPickup").Base<PickUp>().Field("BulletType", &BulletsPickup::BulletType);
    // The registered field name starts with a capital, while the member is healthPackType. Its
    // values are described by DescribeType at the top.
    platform::TypeBuilder<HealthPickup>("Game.PickUps.HealthPickup")
        .Base<PickUp>()
        .Field("HealthPackType", &HealthPickup::healthPackType);
    // CollectionType takes its values from the enumeration described at the top, which registers
    // Umbrel, Corliss and Ovalier.
    platform::TypeBuilder<CollectionPickup>("Game.PickUps.CollectionPickup")
        .Base<PickUp>()
        .Field("CollectionType", &CollectionPickup::CollectionType)
        .Field("m_ShowedName", &CollectionPickup::m_ShowedName);
    platform::TypeBuilder<PickUpManager>("PickUpManager").Base<GameBehaviour>().Field("Pickups", &PickUpManager::Pickups);
    platform::TypeBuilder<CollectionPickUpsManager>("CollectionPickUpsManager").Base<GameBehaviour>();
    // An enumeration, not a component: its values are listed in QwestProfileList.cpp.
    platform::TypeOf<QwestProfileList>();
    RegisterMissionHub();
    RegisterCutsceneTypes();
}
