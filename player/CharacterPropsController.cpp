/*
 * Lets the body pick up, ride and lay down props. The trigger callbacks remember the prop in reach
 * and show the button; GetProp then copies the matching entry of props into the controller's own
 * fields, which Delay and OnAnimatorIK read later. For board-like kinds Delay swaps the lying prop
 * for the carried one and, after a second wait, raises isSkating and IsIk. Taking a prop off works
 * only once isSkating is up and restores the pose saved when it was taken.
 */
#include "player/CharacterPropsController.h"

#include "platform/scene/Time.h"
#include "player/PlayerInteractionsManager.h"

using platform::IKGoal;
using platform::Vector3;

platform::Ref<CharacterPropsController> CharacterPropsController::instance;

namespace {

// The kinds whose pick-up sets the animator flag and runs the Delay routine; the small bicycle is
// not among them.
bool Rideable(HumanoidBehaiviour b) {
    return b == HumanoidBehaiviour::SkateBoard || b == HumanoidBehaiviour::HoverBoard || b == HumanoidBehaiviour::Gyro;
}

// The wider set used when taking a prop off: for the small bicycle too, the animator flag and
// isSkating are cleared.
bool RideOn(HumanoidBehaiviour b) { return Rideable(b) || b == HumanoidBehaiviour::SmallBicycle; }

void ShowAll(const std::vector<platform::Ref<platform::GameObject>>& objects, bool show) {
    for (const auto& o : objects)
        if (o) o->SetActive(show);
}

}  // namespace

// The first controller keeps the static slot, and an animator that is already assigned is not
// replaced.
void CharacterPropsController::Awake() {
    if (!instance) instance = this;
    if (!anim) anim = GetComponent<platform::Animator>();
}

void CharacterPropsController::OnDestroy() {
    // A later controller that is destroyed must not clear the slot held by the first.
    if (instance.get() == this) instance = nullptr;
}

void CharacterPropsController::ShowGetInPropsButton(bool show) {
    PlayerInteractionsManager* manager = PlayerInteractionsManager::Instance();
    if (manager && manager->GetInPropsButton) manager->GetInPropsButton->SetActive(show);
}

void CharacterPropsController::OnTriggerEnter(platform::Collider* other) {
    // One offer at a time: with two props in reach the first keeps the button, and nothing is
    // offered during a pick-up or a ride.
    if (!other || dummyProp || isDelayWorking || delayRoutine || isSkating) return;
    auto* dummy = other->GetComponent<PropPickUpDummy>();
    if (!dummy) return;
    dummyProp = other->gameObject();
    currentProp = other->gameObject();
    behaviour = dummy->type;
    ShowGetInPropsButton(true);
}

void CharacterPropsController::OnTriggerExit(platform::Collider*) {
    ShowGetInPropsButton(false);
    // currentProp and behaviour stay, because Delay and the later taking off still need them after
    // the offer has ended.
    dummyProp = nullptr;
}

// Goes through all entries without stopping at the first match. If two entries share a kind,
// taking leaves the fields of the last one.
void CharacterPropsController::GetProp(HumanoidBehaiviour kind, bool value) {
    for (Prop& p : props) {
        if (p.behaviour != kind) continue;
        if (value) {
            // The model's pose before the ride, put back when the prop is taken off.
            if (p.mainModel) {
                TempPos = p.mainModel->transform()->localPosition();
                tempRot = p.mainModel->transform()->localEulerAngles();
            }
            mainModel = p.mainModel;
            CurrentPos = p.RootPlayerPosition;
            currentRot = p.rootPlayerRotation;
            propObject = p.propObject;
            speed = p.speed;
            leftHand = p.leftHand;
            rightHand = p.rightHand;
            leftLeg = p.leftLeg;
            rightLeg = p.rightLeg;
            if (Rideable(kind)) {
                if (anim) anim->SetBool("IsSkateBoard", true);
                // Taking again during the wait restarts it, so two routines never swap the prop
                // side by side.
                if (delayRoutine) StopRoutine(delayRoutine);
                delayRoutine = StartRoutine(Delay(1.0f));
            }
            ShowAll(p.BtnOnOff, false);
            if (GetOffBtn) GetOffBtn->SetActive(true);
        } else {
            // Only a prop being ridden can be taken off.
            if (!isSkating) continue;
            if (propObject) propObject->SetActive(false);
            if (mainModel) {
                mainModel->transform()->set_localPosition(TempPos);
                mainModel->transform()->set_localEulerAngles(tempRot);
            }
            if (currentProp) {
                // The lying prop has been a child of the body since Delay. Its local pose is
                // therefore set before the detach, while it is still relative to the body: a
                // carried prop at (0, 0.1, 0) puts it at (0, 0.1, -1), one unit behind.
                platform::Transform* lying = currentProp->transform();
                if (propObject) {
                    lying->set_localPosition(propObject->transform()->localPosition() - Vector3(0, 0, 1));
                    lying->set_localEulerAngles(propObject->transform()->localEulerAngles());
                }
                lying->SetParent(nullptr, true);
                currentProp->SetActive(true);
            }
            currentProp = nullptr;
            IsIk = false;
            if (RideOn(kind)) {
                if (anim) anim->SetBool("IsSkateBoard", false);
                isSkating = false;
            }
            ShowAll(p.BtnOnOff, true);
            if (GetOffBtn) GetOffBtn->SetActive(false);
        }
    }
}

// Called with 1, the swap to the carried model comes after 1 s and the ride begins after 2 s.
// isDelayWorking covers the second wait, so that OnTriggerEnter ignores other props meanwhile.
platform::Routine CharacterPropsController::Delay(float seconds) {
    co_await platform::WaitForSeconds(seconds);
    if (currentProp) {
        currentProp->SetActive(false);
        currentProp->transform()->SetParent(transform(), true);
    }
    if (propObject) propObject->SetActive(true);
    isDelayWorking = true;
    co_await platform::WaitForSeconds(1.0f);
    isDelayWorking = false;
    isSkating = true;
    dummyProp = nullptr;
    IsIk = true;
    if (mainModel) mainModel->transform()->set_localEulerAngles(currentRot);
}

void CharacterPropsController::OnAnimatorIK(int) {
    if (!anim) return;
    if (!IsIk) {
        // Starting from zero makes the next ride blend in again instead of snapping the limbs to
        // the prop.
        TempWeight = 0.0f;
        for (IKGoal foot : {IKGoal::LeftFoot, IKGoal::RightFoot}) {
            anim->SetIKPositionWeight(foot, 0.0f);
            anim->SetIKRotationWeight(foot, 0.0f);
        }
        return;
    }
    // The weight grows by elapsed seconds: 0.25 after a quarter of a second, full after one
    // second.
    TempWeight = std::min(TempWeight + platform::Time::deltaTime(), 1.0f);
    auto reach = [&](IKGoal goal, platform::Transform* target) {
        if (!target) return;
        anim->SetIKPositionWeight(goal, TempWeight);
        anim->SetIKRotationWeight(goal, TempWeight);
        anim->SetIKPosition(goal, target->position());
        anim->SetIKRotation(goal, target->rotation());
    };
    // The left target decides for the pair: a right hand or foot target without a left one is not
    // used.
    if (leftHand) {
        reach(IKGoal::LeftHand, leftHand.get());
        reach(IKGoal::RightHand, rightHand.get());
    }
    if (leftLeg) {
        reach(IKGoal::LeftFoot, leftLeg.get());
        reach(IKGoal::RightFoot, rightLeg.get());
    }
}
