#include "npc/PedestrianHumanoidController.h"

#include <algorithm>

#include "npc/traffic/RoadPoint.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"

using Game::Traffic::RoadPoint;
using Game::Traffic::TrafficManager;
using platform::Vector3;

PedestrianHumanoidController::PedestrianHumanoidController() : slowUpdateProc([this] { SlowUpdate(); }, SlowUpdatePeriod) {}

PedestrianHumanoidController::PedestrianHumanoidController(const PedestrianHumanoidController& o)
    : SimpleHumanoidController(o),
      isIK(o.isIK),
      leftHand(o.leftHand),
      rightHand(o.rightHand),
      leftFoot(o.leftFoot),
      rightFoot(o.rightFoot),
      footRotation(o.footRotation),
      slowUpdateProc([this] { SlowUpdate(); }, SlowUpdatePeriod) {}

void PedestrianHumanoidController::Init(BaseNPC* npc) {
    SimpleHumanoidController::Init(npc);
    if (!npc) return;
    if (!currentFromPoint)
        if (TrafficManager* traffic = TrafficManager::InstanceOrNull())
            if (RoadPoint* from = traffic->FindClosestPedestrianPoint(npc->transform()->position())) {
                // A point with no links leads nowhere: the pedestrian stays at its spot.
                RoadPoint* to = TrafficManager::BestDestinationPoint(from);
                if (to) {
                    currentFromPoint = from;
                    currentToPoint = to;
                    currentLine = platform::Random::Range(1, std::max(1, from->LineCount) + 1);
                    CalcMovePoint();
                }
            }
    SetUpProp(npc);
}

void PedestrianHumanoidController::InitPedestrianPath(RoadPoint* from, RoadPoint* to, int line) {
    if (!from || !to) return;
    currentFromPoint = from;
    currentToPoint = to;
    currentLine = line;
    CalcMovePoint();
}

void PedestrianHumanoidController::CalcMovePoint() {
    TrafficManager* traffic = TrafficManager::InstanceOrNull();
    if (traffic && currentFromPoint && currentToPoint) {
        Vector3 start, end;
        traffic->CalcTargetSidewalkPoint(currentFromPoint, currentToPoint, currentLine, start, end);
        MovePoint = end;
    }
    stayingTime = 0.0f;
}

void PedestrianHumanoidController::FixedUpdate() {
    if (IsInited()) slowUpdateProc.ProceedOnFixedUpdate();
}

void PedestrianHumanoidController::SlowUpdate() {
    if (!IsInited() || !currentFromPoint || !currentToPoint) return;
    const bool clear = !ObstacleSensor || ObstacleSensor->CanMove();
    // Arrived means standing at the move point. Not moving alone is no arrival: the first tick comes
    // before the walker's first frame, and one held up by an obstacle stands short of its point.
    // Routing on from there cuts across to the next segment's end, through the corner building.
    const BaseNPC* npc = CurrentControlledNpc.get();
    const bool arrived = npc && Vector3::Distance(npc->transform()->position(), MovePoint) <= StoppingDistance;
    if (!isMoving && arrived && clear) {
        TrafficManager::GetNextRoute(currentFromPoint, currentToPoint, currentLine);
        CalcMovePoint();
    }
    if (stayingTime > StayTimeout) {
        std::swap(currentFromPoint, currentToPoint);
        CalcMovePoint();
    }
    if (!isMoving) stayingTime += slowUpdateProc.DeltaTime();
    else stayingTime = 0.0f;
}

void PedestrianHumanoidController::SetUpProp(BaseNPC* npc) {
    auto* human = dynamic_cast<HumanoidNPC*>(npc);
    if (!human) return;
    platform::GameObject* model = npc->RootModel ? npc->RootModel.get() : npc->gameObject();
    auto* capsule = model->GetComponent<platform::CapsuleCollider>();
    auto show = [this] {
        if (platform::GameObject* prop = behvObject.get()) prop->SetActive(true);
    };
    switch (behaiviour) {
        case HumanoidBehaiviour::Walk:
        case HumanoidBehaiviour::Idel: break;
        case HumanoidBehaiviour::SkateBoard:
            if (capsule) capsule->set_center(Vector3(0.0f, 0.67f, 0.0f));
            if (model != npc->gameObject()) model->transform()->set_localRotation(platform::Quaternion::Euler(0.0f, 90.0f, 0.0f));
            show();
            isIK = false;
            break;
        case HumanoidBehaiviour::HoverBoard:
            if (capsule) capsule->set_center(Vector3(0.0f, 0.7f, 0.0f));
            show();
            isIK = false;
            break;
        case HumanoidBehaiviour::Gyro:
            if (capsule) capsule->set_center(Vector3(0.0f, 0.7f, 0.0f));
            show();
            isIK = true;
            break;
        case HumanoidBehaiviour::SmallBicycle:
            if (capsule) capsule->set_center(Vector3(0.0f, 0.7f, 0.0f));
            show();
            if (platform::Animator* anim = npc->NPCAnimator.get(); anim && anim->runtimeAnimatorController()) anim->SetBool(BiCycleKey, true);
            isIK = true;
            break;
    }
}

void PedestrianHumanoidController::DeInit() {
    currentFromPoint = currentToPoint = nullptr;
    currentLine = 0;
    stayingTime = 0.0f;
    SimpleHumanoidController::DeInit();
    // The board or bicycle stays behind in the world where the rider left it; it is not pooled.
    if (platform::GameObject* prop = dummyPropObject.get()) {
        platform::Transform* at = behvObject ? behvObject->transform() : transform();
        platform::Instantiate(prop, at->position(), at->rotation());
    }
}

void PedestrianHumanoidController::LimbTargets(platform::Animator* animator) const {
    if (!animator) return;
    using platform::IKGoal;
    if (!isIK) {
        animator->SetIKPositionWeight(IKGoal::LeftFoot, 0.0f);
        animator->SetIKPositionWeight(IKGoal::RightFoot, 0.0f);
        animator->SetIKRotationWeight(IKGoal::LeftFoot, 0.0f);
        animator->SetIKRotationWeight(IKGoal::RightFoot, 0.0f);
        return;
    }
    auto hold = [animator](IKGoal goal, const platform::Transform* at, const platform::Quaternion& rotation) {
        animator->SetIKPositionWeight(goal, 1.0f);
        animator->SetIKRotationWeight(goal, 1.0f);
        animator->SetIKPosition(goal, at->position());
        animator->SetIKRotation(goal, rotation);
    };
    if (leftHand && rightHand) {
        hold(IKGoal::LeftHand, leftHand.get(), leftHand->rotation());
        hold(IKGoal::RightHand, rightHand.get(), rightHand->rotation());
    }
    if (leftFoot && rightFoot) {
        const platform::Quaternion r = footRotation ? footRotation->rotation() : leftFoot->rotation();
        hold(IKGoal::LeftFoot, leftFoot.get(), r);
        hold(IKGoal::RightFoot, rightFoot.get(), r);
    }
}
