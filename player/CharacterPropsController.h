#pragma once
// Ride-on props (skateboard, hoverboard, gyro): a prop lying within the body's trigger volume is
// offered; taking it re-poses the model, carries the prop and sets the limb targets on it; taking it
// off lays it down again.
#include <string>
#include <vector>

#include "npc/HumanoidBehaiviour.h"
#include "platform/core/TypeInfo.h"
#include "platform/anim/Animator.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Transform.h"
#include "vehicles/VehicleType.h"

// On a prop lying in the world: what kind of prop it is.
class PropPickUpDummy : public platform::GameBehaviour {
public:
    HumanoidBehaiviour type = HumanoidBehaiviour::SkateBoard;
};

class CharacterPropsController : public platform::GameBehaviour {
public:
    struct Prop {
        std::string name;
        HumanoidBehaiviour behaviour = HumanoidBehaiviour::Walk;
        platform::Ref<platform::GameObject> propObject;  // the prop model carried on the body
        platform::Ref<platform::GameObject> mainModel;   // the character model to re-pose
        float speed = 0.0f;
        platform::Vector3 RootPlayerPosition, rootPlayerRotation;  // the model's local pose while riding
        bool hasIK = false;
        platform::Ref<platform::Transform> leftHand, rightHand, leftLeg, rightLeg;
        std::vector<platform::Ref<platform::GameObject>> BtnOnOff;  // controls hidden while riding
        friend platform::TypeInfo& DescribeType(platform::TypeTag<Prop>);
    };

    // The first controller created.
    static CharacterPropsController* Instance() { return instance.get(); }

    bool isSkating = false;
    float speed = 0.0f;
    HumanoidBehaiviour behaviour = HumanoidBehaiviour::Walk;
    platform::Ref<platform::Animator> anim;
    std::vector<Prop> props = std::vector<Prop>(1);
    platform::Ref<platform::GameObject> GetOffBtn;
    VehicleType type = VehicleType::None;
    bool IsIk = false;
    platform::Ref<platform::Transform> leftHand, rightHand, leftLeg, rightLeg;
    platform::Vector3 TempPos, tempRot, CurrentPos, currentRot;
    platform::Ref<platform::GameObject> propObject, mainModel, dummyProp, currentProp;
    bool isDelayWorking = false;
    float TempWeight = 0.0f;

    void PropHandles(bool value) { GetProp(behaviour, value); }
    void GetProp(HumanoidBehaiviour kind, bool value);

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;
    void OnAnimatorIK(int layerIndex) override;

private:
    platform::Routine Delay(float seconds);
    static void ShowGetInPropsButton(bool show);

    static platform::Ref<CharacterPropsController> instance;
    platform::RoutineHandle delayRoutine;
};
