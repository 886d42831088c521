/*
 * Runs an NPC around one pooled controller at a time. Init readies the status and attaches the
 * quiet controller, OnAlarm swaps in the smart one, and DeInit gives the current one back; these
 * swaps pass through ChangeController and DetachController, which keep the controller and its type
 * in step. FixedUpdate drives a throttled check that returns the whole NPC to the pool. For
 * people, the animator's callbacks ask the current controller what it is and pass the work to it.
 */
#include "npc/BaseNPC.h"

#include "foundation/SectorManager.h"
#include "player/PlayerInteractionsManager.h"
#include "npc/BaseStatusNPC.h"
#include "npc/FactionsManager.h"
#include "npc/PedestrianHumanoidController.h"
#include "npc/SmartHumanoidController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Exception.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

platform::TypeInfo& DescribeType(platform::TypeTag<ActionType>) {
    return platform::TypeBuilder<ActionType>("Game.Enemy.ActionType")
        .Value("Coward", ActionType::Coward)
        .Value("Neutral", ActionType::Neutral)
        .Value("Agressive", ActionType::Agressive)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<BaseNPC::NPCControllerType>) {
    return platform::TypeBuilder<BaseNPC::NPCControllerType>("BaseNPC+NPCControllerType")
        .Value("None", BaseNPC::NPCControllerType::None)
        .Value("Simple", BaseNPC::NPCControllerType::Simple)
        .Value("Smart", BaseNPC::NPCControllerType::Smart)
        .Value("Pedestrian", BaseNPC::NPCControllerType::Pedestrian)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<BaseNPC::NPCControllerLink>) {
    return platform::TypeBuilder<BaseNPC::NPCControllerLink>("BaseNPC+NPCControllerLink")
        .Field("ControllerType", &BaseNPC::NPCControllerLink::ControllerType)
        .Field("Controller", &BaseNPC::NPCControllerLink::Controller)
        .Info();
}

// A controller without an animator of its own leaves the NPC's animator as the previous one set
// it, because DeInit does not put the former asset back.
void BaseControllerNPC::Init(BaseNPC* npc) {
    CurrentControlledNpc = npc;
    isInited = true;
    if (npc && AnimatorWithController)
        if (platform::Animator* anim = npc->NPCAnimator.get())
            anim->set_runtimeAnimatorController(AnimatorWithController->runtimeAnimatorController());
}

void BaseControllerNPC::DeInit() {
    CurrentControlledNpc = nullptr;
    isInited = false;
}

// The callback captures this very object, hence the hand-written copy constructor below. That one
// also leaves out the current controller, its type and the sector timer, so a copy starts with
// None and gets its own controller in Init.
BaseNPC::BaseNPC() : slowUpdateProc([this] { SectorCheck(); }, ToCheckSectorTime) {}

// A copy gets a throttle of its own: the original's would call back into the original.
BaseNPC::BaseNPC(const BaseNPC& o)
    : platform::GameBehaviour(o),
      IInitable(o),
      Controllers(o.Controllers),
      QuietControllerType(o.QuietControllerType),
      NPCRigidbody(o.NPCRigidbody),
      NPCAnimator(o.NPCAnimator),
      RootModel(o.RootModel),
      SpecificNpcLinks(o.SpecificNpcLinks),
      StatusNpc(o.StatusNpc),
      NPCPhrases(o.NPCPhrases),
      WaterSensor(o.WaterSensor),
      slowUpdateProc([this] { SectorCheck(); }, ToCheckSectorTime) {}

const char* BaseNPC::ControllerTypeName(NPCControllerType type) {
    switch (type) {
        case NPCControllerType::None: return "None";
        case NPCControllerType::Simple: return "Simple";
        case NPCControllerType::Smart: return "Smart";
        case NPCControllerType::Pedestrian: return "Pedestrian";
    }
    // Reached only by a number outside the enum; the name is used in the error text of
    // ChangeController.
    return "";
}

void BaseNPC::Awake() {
    // A sensor already linked in the template is kept; the search only fills an empty link.
    if (!WaterSensor) WaterSensor = GetComponentInChildren<::WaterSensor>(true);
    // The animator makes its tables for every controller this person may be given, as the person
    // is made (a pooled copy, in the pool's fill), so that the first switch in play (a walker
    // alarmed into a fight) makes nothing.
    if (platform::Animator* animator = NPCAnimator.get())
        for (const NPCControllerLink& link : Controllers)
            if (BaseControllerNPC* controller = link.Controller.get())
                if (platform::Animator* with = controller->AnimatorWithController.get())
                    animator->ReserveController(with->runtimeAnimatorController());
}

void BaseNPC::FixedUpdate() { slowUpdateProc.ProceedOnFixedUpdate(); }

void BaseNPC::Init() {
    // The status first, whatever the template's order: its initialisation clears the death
    // listeners that the controller attached below adds.
    if (BaseStatusNPC* status = StatusNpc.get()) status->Init();
    // DeInit leaves the type at None, so every taking from the pool attaches a controller afresh.
    // Were the old type still set to the quiet one, this call would do nothing.
    ChangeController(QuietControllerType);
    toCheckSectorTimer = ToCheckSectorTime;
}

void BaseNPC::DeInit() { DetachController(); }

// The timer gives a newly taken NPC a grace period. If a call reports a delta of 1.0, the first
// call brings the timer from 1.0 to 0 and returns, and the second does the check. The timer then
// stays at or below zero, so later calls check each time until Init sets it again.
void BaseNPC::SectorCheck() {
    if (toCheckSectorTimer > 0.0f) {
        toCheckSectorTimer -= slowUpdateProc.DeltaTime();
        return;
    }
    SectorManager* sectors = SectorManager::InstanceOrNull();
    // The city empties around a hero who rides the metro; the people come back where he comes out.
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    const bool inMetro = interactions && interactions->IsPlayerInMetro();
    // Without a sector manager only the metro ride sends the NPC back.
    if ((sectors && !sectors->IsInActiveSector(transform()->position())) || inMetro)
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gameObject());
}

// The controller lets go of the NPC before it enters the pool, so it does not lie there linked to
// its last one. The fields are reset even when no controller is found; a stale type would make
// ChangeController skip the next attachment of that kind.
void BaseNPC::DetachController() {
    if (BaseControllerNPC* current = currentNpcController.get()) {
        current->DeInit();
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(current->gameObject());
    }
    currentNpcController = nullptr;
    currentControllerType = NPCControllerType::None;
}

// Goes through the virtual overload, so a subclass that overrides that one changes this call too.
void BaseNPC::ChangeController(NPCControllerType type) {
    BaseControllerNPC* ignored = nullptr;
    ChangeController(type, ignored);
}

// Asking for the type already attached changes nothing and hands back the same controller without
// a second Init. Otherwise the old one is detached first, then the first link of the wanted type
// is used. With no such link it throws, and by then the NPC has no controller and its type is
// None.
void BaseNPC::ChangeController(NPCControllerType type, BaseControllerNPC*& controller) {
    if (type != currentControllerType) {
        DetachController();
        BaseControllerNPC* prefab = nullptr;
        for (const NPCControllerLink& link : Controllers)
            if (link.ControllerType == type) {
                prefab = link.Controller.get();
                break;
            }
        if (!prefab)
            throw platform::Exception(std::string("Controller type '") + ControllerTypeName(type) + "' for NPC '" +
                                      gameObject()->name() + "' not assigned!");
        platform::Transform* t = transform();
        platform::GameObject* copy = PoolManager::Instance()->GetFromPool(prefab->gameObject(), t->position(), t->rotation());
        copy->transform()->SetParent(t);
        BaseControllerNPC* attached = copy->GetComponent<BaseControllerNPC>();
        currentNpcController = attached;
        if (attached) attached->Init(this);
        // Set after the controller's Init, so code running inside that Init already finds the new
        // controller but still reads None as its type.
        currentControllerType = type;
    }
    controller = currentNpcController.get();
}

void BaseNPC::OnAlarm(HitEntity* disturber) {
    if (!disturber) return;
    BaseStatusNPC* status = StatusNpc.get();
    const Faction own = status ? status->Faction : Faction::NoneFaction;
    // Asked before the switch, so a friend's disturbance leaves the quiet controller in place. An
    // NPC without a status is judged as NoneFaction.
    if (Game::Factions::FactionsManager::Instance()->GetRelations(disturber->Faction, own) == Relations::Friendly) return;
    BaseControllerNPC* controller = nullptr;
    // Needs a Smart link in Controllers, or this throws. On a repeated alarm the smart controller
    // is already attached, so the new disturber is simply added to its targets.
    ChangeController(NPCControllerType::Smart, controller);
    if (auto* smart = dynamic_cast<SmartHumanoidController*>(controller)) {
        smart->AddPersonalTarget(disturber);
        smart->InitBackToDummyLogic();
    }
}

void BaseNPC::TryTalk(TalkingObject::PhraseType type) {
    if (TalkingObject* phrases = NPCPhrases.get()) phrases->TalkPhraseOfType(type);
}

// ---- people ----

void HumanoidNPC::Smash() {
    // The animation event may arrive while another kind of controller drives the person; AsSmart
    // then gives null and the event is dropped.
    BaseControllerNPC* controller = CurrentController();
    SmartHumanoidController* smart = controller ? controller->AsSmart() : nullptr;
    SmartHumanoidAnimationController* anim = smart ? smart->AnimationController.get() : nullptr;
    if (!anim) return;
    anim->Smash(StatusNpc.get(), {gameObject()});
}

// Root motion has one taker per step: the smart controller's animation part if there is one,
// otherwise the animator's built-in motion.
void HumanoidNPC::OnAnimatorMove() {
    BaseControllerNPC* controller = CurrentController();
    SmartHumanoidController* smart = controller ? controller->AsSmart() : nullptr;
    if (SmartHumanoidAnimationController* anim = smart ? smart->AnimationController.get() : nullptr) {
        anim->AnimatorMove();
        return;
    }
    platform::Animator* animator = NPCAnimator.get();
    if (!animator) return;
    // A person standing still leaves its body alone, so the body can fall asleep: setting a zero
    // velocity every step would keep it awake for ever.
    platform::Rigidbody* body = NPCRigidbody.get();
    // Movement, turn and speed must all be tiny to skip the step. Lengths are compared squared:
    // 1e-10 is a move of 0.00001 and 1e-4 a speed of 0.01. A body pushed to a speed of 0.02 gives
    // 0.0004, so the built-in motion is applied.
    if (body && !body->isKinematic() && animator->deltaPosition().sqrMagnitude() < 1e-10f &&
        platform::Quaternion::Angle(animator->deltaRotation(), platform::Quaternion::identity()) < 0.01f &&
        body->velocity().sqrMagnitude() < 1e-4f)
        return;
    animator->ApplyBuiltinRootMotion();
}

void HumanoidNPC::OnAnimatorIK(int layerIndex) {
    BaseControllerNPC* controller = CurrentController();
    if (!controller) return;
    // A smart controller ends the matter here even when it has no animation part. A pedestrian's
    // limbs are set on each call, whatever the layer.
    if (SmartHumanoidController* smart = controller->AsSmart()) {
        if (SmartHumanoidAnimationController* anim = smart->AnimationController.get()) anim->AnimatorIK(layerIndex);
        return;
    }
    if (PedestrianHumanoidController* pedestrian = controller->AsPedestrian()) pedestrian->LimbTargets(NPCAnimator.get());
}
