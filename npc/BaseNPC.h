#pragma once
// The NPC root: holds the pooled behaviour controller and swaps it by kind, forwards alarms to it,
// and gives the NPC back to its pool once it is outside the active sectors.
#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SlowUpdateProc.h"
#include "npc/HumanoidBehaiviour.h"
#include "npc/SpecificNPCLinks.h"
#include "npc/TalkingObject.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"
#include "player/WaterSensor.h"

class BaseNPC;
class BaseStatusNPC;
class PedestrianHumanoidController;
class SmartHumanoidController;

// A pooled behaviour object that drives one NPC at a time.
class BaseControllerNPC : public platform::GameBehaviour {
public:
    // When set, its controller asset replaces the NPC animator's while this controller drives it.
    platform::Ref<platform::Animator> AnimatorWithController;
    HumanoidBehaiviour behaiviour = HumanoidBehaiviour::Walk;
    // The prop shown while this controller drives the NPC.
    platform::Ref<platform::GameObject> behvObject;
    // A prop left in the world when a pedestrian controller is removed.
    platform::Ref<platform::GameObject> dummyPropObject;
    platform::Ref<BaseNPC> CurrentControlledNpc;

    bool IsInited() const { return isInited; }
    virtual void Init(BaseNPC* npc);
    virtual void DeInit();
    // What kind of controller this is, asked on every animator step: cheaper than a cast that fails.
    virtual SmartHumanoidController* AsSmart() { return nullptr; }
    virtual PedestrianHumanoidController* AsPedestrian() { return nullptr; }

private:
    bool isInited = false;
};

class BaseNPC : public platform::GameBehaviour, public IInitable {
public:
    enum class NPCControllerType { None = -1, Simple = 0, Smart = 1, Pedestrian = 2 };

    struct NPCControllerLink {
        NPCControllerType ControllerType = NPCControllerType::Simple;
        platform::Ref<BaseControllerNPC> Controller;  // the controller template
        friend platform::TypeInfo& DescribeType(platform::TypeTag<NPCControllerLink>);
    };

    static constexpr float ToCheckSectorTime = 1.0f;

    BaseNPC();
    BaseNPC(const BaseNPC& other);

    std::vector<NPCControllerLink> Controllers;
    NPCControllerType QuietControllerType = NPCControllerType::Simple;
    platform::Ref<platform::Rigidbody> NPCRigidbody;
    platform::Ref<platform::Animator> NPCAnimator;
    // The visible model; ragdolls copy its bones.
    platform::Ref<platform::GameObject> RootModel;
    platform::Ref<SpecificNPCLinks> SpecificNpcLinks;
    platform::Ref<BaseStatusNPC> StatusNpc;
    platform::Ref<TalkingObject> NPCPhrases;
    platform::Ref<::WaterSensor> WaterSensor;

    void Awake() override;
    void FixedUpdate() override;

    // Pool taking: attach the quiet controller.
    void Init() override;
    // Pool return: detach and pool the controller.
    void DeInit() override;

    void ChangeController(NPCControllerType type);
    // Gives the controller attached afterwards.
    virtual void ChangeController(NPCControllerType type, BaseControllerNPC*& controller);
    // Alarmed by `disturber`: unless it is a friend, the combat controller takes it as a target.
    virtual void OnAlarm(HitEntity* disturber);
    void TryTalk(TalkingObject::PhraseType type);

    BaseControllerNPC* CurrentController() const { return currentNpcController.get(); }
    NPCControllerType CurrentControllerType() const { return currentControllerType; }

    static const char* ControllerTypeName(NPCControllerType type);

protected:
    NPCControllerType currentControllerType = NPCControllerType::None;
    platform::Ref<BaseControllerNPC> currentNpcController;
    float toCheckSectorTimer = 0.0f;

private:
    void DetachController();
    void SectorCheck();
    SlowUpdateProc slowUpdateProc;
};

platform::TypeInfo& DescribeType(platform::TypeTag<BaseNPC::NPCControllerType>);

// A person. Its animator's messages go to the controller driving it: the combat controller's
// motor takes the root motion and the look-at; a rider's hands and feet are held on its prop.
class HumanoidNPC : public BaseNPC {
public:
    void Init() override { BaseNPC::Init(); }
    void DeInit() override { BaseNPC::DeInit(); }
    // The ground smash animation's event.
    void Smash();
    void OnAnimatorMove() override;
    void OnAnimatorIK(int layerIndex) override;
};
