// The motor's share of getting into and out of vehicles: the get-in and get-out animations, the player
// switched off while an animation owns the body, and control handed back after 70 % of the clip.
#include "platform/anim/AnimationClip.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/MotorcicleHandsPositionController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/ShootinIKHandler.h"

namespace Game::Character::CharacterController {

// Turns the player component off and raises isGetinOutState, the flag ExitAnimEnd demands before
// it gives control back. A second call while the flag is up does nothing. The flag rises even if
// no Player is found.
void AnimationController::ExitAnimStart() {
    if (isGetinOutState) return;
    if (::Player* p = GetComponent<::Player>()) p->set_enabled(false);
    isGetinOutState = true;
}

// Gives the body back: player, collider, weapon, parent and rotation, then the flag. It acts only
// while isGetinOutState is up, so when two scheduled calls fire, the second finds the flag down
// and returns. Without a Player it returns early and the flag stays up.
void AnimationController::ExitAnimEnd() {
    ::Player* p = GetComponent<::Player>();
    if (!isGetinOutState || !p) return;
    p->set_enabled(true);
    if (p->collider) p->collider->set_enabled(true);
    if (::WeaponController* w = p->WeaponController()) w->ShowWeapon();
    // The body leaves its parent so that it no longer moves with it; a transformer keeps its
    // parent.
    if (!p->IsTransformer) transform()->SetParent(nullptr);
    p->ResetRotation();
    isGetinOutState = false;
}

// Invoke finds its target by the name in the string, so renaming ExitAnimEnd means changing each
// of these strings too.
void AnimationController::ExitAnimEndDelay(float delay) {
    Invoke("ExitAnimEnd", delay);
    platform::Debug::Log("Heli 1");
}

// Sets the animator parameters common to all cases, runs one of three branches (get in, jump out,
// ordinary exit), then schedules ExitAnimEnd from the length of the current clip. Without an
// animator it returns before anything is set or scheduled.
void AnimationController::GetInOutVehicle(VehicleType vehicleType, bool isGettingIn, bool force, bool isLeft, bool jump, bool jumpInAir) {
    platform::Animator* a = MainAnimator.get();
    if (!a) return;
    a->set_enabled(true);
    a->SetInteger(ids.VehicleType, static_cast<int>(vehicleType));
    a->SetBool(ids.CharacterLeftFromVehicle, isLeft);
    a->SetBool(ids.JumpOut, jump);
    // Shared by both ways out. Out stays true for 1.5 s, until DelayGetoutFalse clears it and
    // raises GetOutHeli for another 3.5 s, so the last of these flags drops about 5 s after the
    // exit began.
    auto commonExit = [&] {
        a->SetTrigger(ids.GetOut);
        a->SetBool(ids.Out, true);
        if (auto* ik = GetComponent<ShootinIKHandler>()) ik->isOnBike = false;
        Invoke("DelayGetoutFalse", 1.5f);
        a->SetBool(ids.ForceGet, force);
    };
    if (isGettingIn) {
        a->SetTrigger(ids.GetIn);
        platform::Debug::Log("Rotation Start");
        a->SetBool(ids.ForceGet, force);
        // Outside the copter case the vehicle is remembered, because the ordinary exit turns its
        // doors, and the hand targets are attached 3.5 s later by GetPlayerDuplicate.
        if (vehicleType != VehicleType::Copter) {
            if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) LastDrivableVehicle = pim->LastDrivableVehicle.get();
            Invoke("GetPlayerDuplicate", 3.5f);
            platform::Debug::Log("Rotation End");
        }
    } else if (jump) {
        a->SetTrigger(ids.GetOut);
        if (jumpInAir) a->SetBool(ids.OnGround, false);
        commonExit();
        platform::Debug::Log("Jump Vehicle");
    } else {
        a->Rebind();
        Game::Vehicle::DrivableVehicle* last = LastDrivableVehicle.get();
        if (last) last->doorOpenRotation();
        commonExit();
        if (last) last->doorClosedRotation();
        platform::Debug::Log("Get Out");
    }
    // One frame's time is the fallback when no clip is playing, so control still returns at once
    // after an exit. With a multiplier of 0.7, a 2 s clip gives 1.4 s.
    float d = platform::Time::deltaTime();
    const auto clips = a->GetCurrentAnimatorClipInfo(BaseLayer);
    if (!clips.empty() && clips[0].clip) {
        d = clips[0].clip->length * ExitTimeMultipler;
        Invoke("ExitAnimEnd", d);
    }
    // Getting in does not raise the flag here, so the ExitAnimEnd scheduled above has an effect
    // then only if something else, such as ExitAnimStart, raised it. If a clip was found the call
    // is already pending; otherwise it is scheduled with the one-frame delay.
    if (!isGettingIn && a->gameObject()->activeInHierarchy()) {
        isGetinOutState = true;
        // A second scheduling at the same moment changes nothing.
        if (!IsInvoking("ExitAnimEnd")) Invoke("ExitAnimEnd", d);
    }
}

// Only starts the animation: the flag is left alone and no ExitAnimEnd is scheduled.
void AnimationController::SetGetInTrigger(Game::Vehicle::DrivableVehicle* vehicle) {
    platform::Debug::Log("Sitting1");
    platform::Animator* a = MainAnimator.get();
    if (!a || !vehicle) return;
    a->SetTrigger(ids.GetIn);
    a->SetInteger(ids.VehicleType, static_cast<int>(vehicle->GetVehicleType()));
}

// Starts with the character already in the car. It raises isGetinOutState itself, since the
// ExitAnimEnd scheduled below would otherwise return without doing anything; the player component
// is not switched off here.
void AnimationController::StartInCar(VehicleType vehicleType, bool force, bool driverDead) {
    platform::Animator* a = MainAnimator.get();
    if (!a) return;
    a->SetInteger(ids.VehicleType, static_cast<int>(vehicleType));
    a->SetBool(ids.ForceGet, force);
    a->SetBool(ids.DeadInCar, driverDead);
    a->SetTrigger(ids.StartInCar);
    isGetinOutState = true;
    const auto clips = a->GetCurrentAnimatorClipInfo(BaseLayer);
    Invoke("ExitAnimEnd", !clips.empty() && clips[0].clip ? clips[0].clip->length * ExitTimeMultipler : platform::Time::deltaTime());
}

void AnimationController::StartTweak() { Invoke("DelayTweak", 1.0f); }

void AnimationController::DelayTweak() { tweakStart = true; }

// Copies the driver seat's local pose. Local values are relative to a parent, so the body lands on
// the seat only if both hang under the same parent or equally placed ones. A missing manager,
// vehicle or seat leaves the body where it is.
void AnimationController::HeliCopterSittingPos() {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    Game::Vehicle::DrivableVehicle* v = pim ? pim->LastDrivableVehicle.get() : nullptr;
    platform::Transform* seat = v ? v->VehiclePoints.DriverPosition.get() : nullptr;
    if (!seat) return;
    transform()->set_localPosition(seat->localPosition());
    transform()->set_localRotation(seat->localRotation());
}

// Searches below the body's parent for the hand points, so the body must already be attached to
// the vehicle when the delay ends. isOnBike goes up only once both targets are set; commonExit
// takes it down.
void AnimationController::GetPlayerDuplicate() {
    platform::Transform* parent = transform()->parent();
    if (parent)
        if (auto* hands = parent->GetComponentInChildren<MotorcicleHandsPositionController>())
            if (auto* ik = GetComponent<ShootinIKHandler>()) {
                ik->lefthandIkPoint = hands->leftIkPoint;
                ik->righthandIkPoint = hands->rightIkPoint;
                ik->isOnBike = true;
            }
    platform::Debug::Log("Giving Driving position to player");
    if (Game::Vehicle::DrivableVehicle* last = LastDrivableVehicle.get())
        platform::Debug::Log(std::to_string(static_cast<int>(last->GetVehicleType())));
    platform::Debug::Log("Sitting Finished");
}

void AnimationController::DelayGetoutFalse() {
    if (platform::Animator* a = MainAnimator.get()) {
        a->SetBool(ids.Out, false);
        a->SetBool(ids.GetOutHeli, true);
    }
    // Scheduled even if the animator is gone; the next step checks for it again.
    Invoke("DelayGetOutHeliFalse", 3.5f);
}

void AnimationController::DelayGetOutHeliFalse() {
    if (platform::Animator* a = MainAnimator.get()) a->SetBool(ids.GetOutHeli, false);
}

}  // namespace Game::Character::CharacterController
