#pragma once
// The quiet controller of pedestrians: walks the lanes of the sidewalk graph from point to point,
// turns back after standing stuck for four seconds, and may ride a prop (skateboard, hoverboard,
// gyro scooter, small bicycle) whose grips hold the rider's hands and feet.
#include "foundation/SlowUpdateProc.h"
#include "npc/SimpleHumanoidController.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/scene/Ref.h"

namespace Game::Traffic {
struct RoadPoint;
}

class PedestrianHumanoidController : public SimpleHumanoidController {
public:
    static constexpr float StayTimeout = 4.0f;
    static constexpr float SlowUpdatePeriod = 0.5f;
    static constexpr const char* BiCycleKey = "BiCycle";

    PedestrianHumanoidController();
    PedestrianHumanoidController(const PedestrianHumanoidController& o);

    bool isIK = false;
    platform::Ref<platform::Transform> leftHand;
    platform::Ref<platform::Transform> rightHand;
    platform::Ref<platform::Transform> leftFoot;
    platform::Ref<platform::Transform> rightFoot;
    platform::Ref<platform::Transform> footRotation;

    void Init(BaseNPC* npc) override;
    PedestrianHumanoidController* AsPedestrian() override { return this; }
    void DeInit() override;
    void FixedUpdate() override;
    void Update() override;
    // The segment and lane to walk; traffic calls it right after spawning a pedestrian.
    void InitPedestrianPath(Game::Traffic::RoadPoint* from, Game::Traffic::RoadPoint* to, int line);
    // The 0.5 s routing step (the tick's work).
    void SlowUpdate();
    // The NPC root's limb-target pass: a rider's hands and feet on the prop's grips.
    void LimbTargets(platform::Animator* animator) const;

    Game::Traffic::RoadPoint* CurrentFromPoint() const { return currentFromPoint; }
    Game::Traffic::RoadPoint* CurrentToPoint() const { return currentToPoint; }
    int CurrentLine() const { return currentLine; }
    float StayingTime() const { return stayingTime; }
    // On its way round a building back to its lane (the corner it heads for is `wayPoint`).
    bool OnDetour() const { return headForWayPoint; }

private:
    void CalcMovePoint();
    // A walker that is not on its lane (handed back from a fight in a yard, turned back at a
    // wall) walks the navigation mesh's way to its move point instead of a straight line into the
    // building between; on the pavement the way is straight and nothing changes.
    void PlanWayToMovePoint();
    void FollowWay();
    void SetUpProp(BaseNPC* npc);

    // The sidewalk graph's points belong to the traffic manager, which outlives its pedestrians.
    Game::Traffic::RoadPoint* currentFromPoint = nullptr;
    Game::Traffic::RoadPoint* currentToPoint = nullptr;
    int currentLine = 0;
    float stayingTime = 0.0f;
    SlowUpdateProc slowUpdateProc;
    // The corners of the way round, kept so a new way reuses their room; `nextCorner` indexes them.
    platform::NavigationPath way;
    size_t nextCorner = 0;
};
