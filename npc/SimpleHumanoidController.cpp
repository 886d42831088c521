#include "npc/SimpleHumanoidController.h"

#include <algorithm>

#include "foundation/GameManager.h"
#include "npc/BaseStatusNPC.h"
#include "npc/FactionsManager.h"
#include "npc/SmartHumanoidController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using platform::Vector3;

// Other volumes (sensors, water, signals) are no obstacle: only solids stop the NPC.
void DummyNPCSensor::OnTriggerStay(platform::Collider* other) {
    if (other && !other->isTrigger()) counter = 1.0f;
}

void DummyNPCSensor::Update() {
    if (counter > 0.0f) counter -= platform::Time::deltaTime();
}

void SimpleHumanoidController::Init(BaseNPC* npc) {
    BaseControllerNPC::Init(npc);
    if (!npc) return;
    MovePoint = npc->transform()->position();
    if (platform::Animator* anim = npc->NPCAnimator.get()) anim->lagPoseBeyond = kFarPoseDistance;
    if (BaseStatusNPC* status = npc->StatusNpc.get())
        status->OnHitEvent.AddUnique(HitEntity::HealthChagedEvent::Handler::Bind(this, &SimpleHumanoidController::BecomeSmartOnHit));
}

void SimpleHumanoidController::DeInit() {
    if (BaseNPC* npc = CurrentControlledNpc.get()) {
        if (platform::Animator* anim = npc->NPCAnimator.get()) anim->lagPoseBeyond = 0.0f;
        if (BaseStatusNPC* status = npc->StatusNpc.get())
            status->OnHitEvent.Remove(HitEntity::HealthChagedEvent::Handler::Bind(this, &SimpleHumanoidController::BecomeSmartOnHit));
    }
    isMoving = false;
    walkSet = false;
    headForWayPoint = false;
    BaseControllerNPC::DeInit();
}

void SimpleHumanoidController::Update() {
    BaseNPC* npc = CurrentControlledNpc.get();
    if (!IsInited() || !npc) return;
    platform::Transform* t = npc->transform();
    const Vector3 to = MovePoint - t->position();
    const bool clear = !ObstacleSensor || ObstacleSensor->CanMove();
    const bool moving = to.magnitude() > StoppingDistance && clear;
    isMoving = moving;
    // Turn at a roughly constant rate: the step shrinks as the heading closes in. Facing the point
    // to about a tenth of a degree the turn is over: writing the same heading again every frame
    // would count as a move and keep a standing person's body awake for ever.
    const Vector3 heading = headForWayPoint ? wayPoint - t->position() : to;
    Vector3 d(heading.x, 0.0f, heading.z);
    if (d.sqrMagnitude() > kNoHeadingDistance * kNoHeadingDistance) {
        d = d.normalized();
        const float b = 0.5f - 0.5f * Vector3::Dot(d, t->forward());
        if (b > kFacedSlack) {
            const Vector3 f = Vector3::Slerp(t->forward(), d, std::min(RotateSpeed * platform::Time::deltaTime() / b, 1.0f));
            if (f.sqrMagnitude() > 1e-8f) t->set_rotation(platform::Quaternion::LookRotation(f));
        }
    }
    platform::Animator* anim = npc->NPCAnimator.get();
    if (moving && behaiviour != HumanoidBehaiviour::Walk) t->set_position(t->position() + t->forward() * speed * platform::Time::deltaTime());
    // The walk clip moves the NPC by its root motion.
    const bool walk = moving && behaiviour == HumanoidBehaiviour::Walk;
    if (anim && walk != walkSet && anim->runtimeAnimatorController()) {
        anim->SetBool(WalkKey, walk);
        walkSet = walk;
    }
}

void SimpleHumanoidController::BecomeSmartOnHit(HitEntity* attacker) {
    BaseNPC* npc = CurrentControlledNpc.get();
    if (!npc) return;
    if (DebugLog_SimpleHumanoidController && Game::Managers::GameManager::ShowDebugs)
        platform::Debug::Log(std::string("Become smart on hit by ") + (attacker ? attacker->gameObject()->name() : "nobody"));
    BaseControllerNPC* controller = nullptr;
    // This controller is detached here: nothing of it is used afterwards.
    npc->ChangeController(BaseNPC::NPCControllerType::Smart, controller);
    auto* smart = dynamic_cast<SmartHumanoidController*>(controller);
    if (!smart) return;
    smart->InitBackToDummyLogic();
    if (attacker) smart->AddPersonalTarget(attacker);
}
