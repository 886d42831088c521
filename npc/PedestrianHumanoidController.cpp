#include "npc/PedestrianHumanoidController.h"

#include <algorithm>
#include <cmath>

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

namespace {
// A corner counts as passed this close (horizontally): the walk turns at a finite rate, so a
// smaller reach would have the walker circle the corner.
constexpr float kCornerReach = 0.6f;
// How far a way's corner moves out from the building it turns round.
constexpr float kCornerClearance = 1.0f;
// Farther than this from the mesh the walker stands off it (against a wall).
constexpr float kOffMesh = 0.15f;
float FlatDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
// Room for the corners of a way round a block or two.
constexpr size_t kWayCorners = 32;
}  // namespace

PedestrianHumanoidController::PedestrianHumanoidController() : slowUpdateProc([this] { SlowUpdate(); }, SlowUpdatePeriod) {
    way.corners.reserve(kWayCorners);
}

PedestrianHumanoidController::PedestrianHumanoidController(const PedestrianHumanoidController& o)
    : SimpleHumanoidController(o),
      isIK(o.isIK),
      leftHand(o.leftHand),
      rightHand(o.rightHand),
      leftFoot(o.leftFoot),
      rightFoot(o.rightFoot),
      footRotation(o.footRotation),
      slowUpdateProc([this] { SlowUpdate(); }, SlowUpdatePeriod) {
    way.corners.reserve(kWayCorners);
}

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
                    // Handed back where a fight left it: the nearest point may lie behind a building.
                    PlanWayToMovePoint();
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
    headForWayPoint = false;
    stayingTime = 0.0f;
}

void PedestrianHumanoidController::PlanWayToMovePoint() {
    headForWayPoint = false;
    nextCorner = 0;
    const BaseNPC* npc = CurrentControlledNpc.get();
    if (!npc || !platform::NavigationMesh::IsLoaded()) return;
    using platform::NavigationMesh;
    const Vector3 from = npc->transform()->position();
    constexpr int kGround = 1 << NavigationMesh::kGroundArea;
    constexpr int kDry = NavigationMesh::kAllAreas & ~(1 << NavigationMesh::kWaterArea);
    platform::NavigationHit hit;
    // Pressed against a wall the walker stands off the mesh, whose rim keeps a body's width from
    // walls: a straight way from the rim may still graze the wall beside it.
    const bool onMesh = NavigationMesh::NearestPoint(from, 1.0f, kDry, hit) && FlatDistance(hit.position, from) < kOffMesh;
    if (onMesh && !NavigationMesh::CastRay(from, MovePoint, kGround, hit)) return;
    // Pavements and yards first; a lane's end across a street needs the road too.
    if (!NavigationMesh::FindPath(from, MovePoint, kGround, way) || way.status != platform::NavigationPath::Status::Complete)
        if (!NavigationMesh::FindPath(from, MovePoint, kDry, way)) return;
    // Two corners are the straight way itself.
    if (way.corners.size() < 3) return;
    // Each corner moves out from the building it turns round, so the walker (who turns at a finite
    // rate, with its obstacle sensor a step ahead) clears the building's edge.
    for (size_t i = 1; i + 1 < way.corners.size(); ++i) {
        const Vector3 c = way.corners[i];
        Vector3 in = c - way.corners[i - 1], out = way.corners[i + 1] - c;
        in.y = out.y = 0.0f;
        if (in.sqrMagnitude() < 1e-6f || out.sqrMagnitude() < 1e-6f) continue;
        Vector3 push = in.normalized() - out.normalized();
        if (push.sqrMagnitude() < 1e-6f) continue;
        const Vector3 to = c + push.normalized() * kCornerClearance;
        way.corners[i] = NavigationMesh::CastRay(c, to, kDry, hit) ? c + (hit.position - c) * 0.8f : to;
    }
    nextCorner = 1;
    wayPoint = way.corners[nextCorner];
    headForWayPoint = true;
}

void PedestrianHumanoidController::FollowWay() {
    if (!headForWayPoint) return;
    const BaseNPC* npc = CurrentControlledNpc.get();
    if (!npc) return;
    const Vector3 at = npc->transform()->position();
    auto reached = [&at](const Vector3& corner) { return FlatDistance(corner, at) < kCornerReach; };
    // The last corner is the move point's place on the mesh: from the one before it the way is straight.
    while (nextCorner + 1 < way.corners.size() && reached(way.corners[nextCorner])) ++nextCorner;
    if (nextCorner + 1 >= way.corners.size()) {
        headForWayPoint = false;
        return;
    }
    wayPoint = way.corners[nextCorner];
}

void PedestrianHumanoidController::Update() {
    if (IsInited()) FollowWay();
    SimpleHumanoidController::Update();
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
        // Stuck at a wall off the pavement, the way back may lead round it.
        PlanWayToMovePoint();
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
    nextCorner = 0;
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
