#pragma once
// The quiet controller of NPCs placed at a spot: walks the NPC to one move point (its spot) and
// stands there turning smoothly; the first hit turns it into a fighter.
#include "npc/BaseNPC.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

// A trigger volume in front of an NPC: it may walk on a second after the way is clear.
class DummyNPCSensor : public platform::GameBehaviour {
public:
    float counter = 0.0f;
    bool CanMove() const { return counter <= 0.0f; }
    void OnTriggerStay(platform::Collider* other) override;
    void Update() override;
};

class SimpleHumanoidController : public BaseControllerNPC {
public:
    static constexpr const char* WalkKey = "Walk";

    bool DebugLog_SimpleHumanoidController = false;
    float StoppingDistance = 1.0f;
    float RotateSpeed = 1.0f;
    // Units per second for rides on a prop.
    float speed = 1.0f;
    platform::Ref<DummyNPCSensor> ObstacleSensor;
    platform::Vector3 MovePoint;

    bool IsMoving() const { return isMoving; }
    void SetMovePoint(const platform::Vector3& point) { MovePoint = point; }

    void Init(BaseNPC* npc) override;
    void DeInit() override;
    void Update() override;
    // Hit listener: the NPC switches to its combat controller with the attacker as its target.
    void BecomeSmartOnHit(HitEntity* attacker);

protected:
    // The turn's measure (0 facing the point, 1 facing away) below which the NPC faces it.
    static constexpr float kFacedSlack = 1e-6f;
    // Closer than this the point gives no heading: a standing body's creep of a tenth of a
    // millimetre would turn the NPC round and keep the body from ever falling asleep.
    static constexpr float kNoHeadingDistance = 0.01f;
    // A quiet person's bones carry nothing but the picture: beyond this distance from the camera
    // they are posed on fewer frames (a fight poses every frame: weapons and blows ride the bones).
    static constexpr float kFarPoseDistance = 30.0f;
    bool isMoving = false;
    // Where the NPC heads on its way to `MovePoint` when the way is not straight (a corner round a
    // building); otherwise it heads for the move point itself.
    bool headForWayPoint = false;
    platform::Vector3 wayPoint;
    // The animator's walk bool as last set (it starts false).
    bool walkSet = false;
};
