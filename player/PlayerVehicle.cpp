// The player body's share of getting into and out of vehicles: its physics, collider, sensors and
// weapon switched off or on, the door side and the motor's animation, the jump out of a moving
// vehicle and the seat entity that takes the hits meant for the driver.
#include "camera/CameraManager.h"
#include "foundation/BackgroundMusic.h"
#include "foundation/PoolManager.h"
#include "npc/DriverStatus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/DontGoThroughThings.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/ShootinIKHandler.h"
#include "vehicles/DrivableVehicle.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;
using Game::Vehicle::DrivableVehicle;

namespace {
// The seat entity's return listener on the pool.
const char kDriverStatusReturnTag = 0;

// ProceedDriverStatus turns the music source off when the driver sits down and on again when he
// leaves.
void SetMusicSource(bool on) {
    if (BackgroundMusic* music = BackgroundMusic::Instance())
        if (platform::AudioSource* source = music->GetAudioSource()) source->set_enabled(on);
}
}  // namespace

// isInOut is true for getting in and false for getting out. The body's parts are switched first,
// then one of three ways is taken: forced out, seated at once, or animated through the motor. A
// null vehicle stops everything, the event included.
void Player::GetInOutVehicle(bool isInOut, bool force, DrivableVehicle* vehicle, bool crash) {
    if (!vehicle) return;
    auto* motor = Motor();
    if (motor) motor->set_enabled(!isInOut);
    if (auto* ik = GetComponent<ShootinIKHandler>()) ik->isOnBike = false;
    if (platform::Collider* c = collider.get()) c->set_enabled(!isInOut);
    // A kinematic body is not pushed by physics while the vehicle carries it. A transformer's
    // rigidbody is left as it is.
    if (!IsTransformer)
        if (platform::Rigidbody* rb = rigidbody.get()) rb->set_isKinematic(isInOut);
    if (DontGoThroughThings* d = dontGoThroughThings.get()) d->set_enabled(!isInOut);
    if (GameObject* sensor = CharacterSensor.get()) sensor->SetActive(!isInOut);
    ::WeaponController* weapons = WeaponController();
    if (isInOut) {
        // The exit branch does not turn the player back on; ForcedOutOfTheVehicle and
        // JumpOutRoutine do that for their ways out.
        set_enabled(false);
        if (weapons) weapons->HideWeapon();
    } else {
        if (motor && motor->MainAnimator) {
            // EnterToVehicleInstantly may have left the animator off, and an exit clip could not
            // play on it.
            motor->MainAnimator->set_enabled(true);
            ForgetPendingGetIn();
        }
        // The weapon is shown at once only when there is no exit clip to wait for or the exit is a
        // crash.
        if (weapons && (!vehicle->HasExitAnimation() || crash)) weapons->ShowWeapon();
    }
    Vector3 offset = Vector3::zero();
    bool skipped = false;
    if (!isInOut) {
        // What the door check leaves in offset is used both to place a driver who is forced out
        // and to tell the door side below.
        const bool blocked = vehicle->IsDoorBlockedOffset(BlockedLayerMask, transform(), offset, false);
        if (blocked || crash || !vehicle->HasExitAnimation()) {
            ForcedOutOfTheVehicle(offset, vehicle);
            vehicle->ResetDriver();
            skipped = true;
        }
    } else if (MoveToCarTimer >= MoveToCarTimeout || !vehicle->HasEnterAnimation()) {
        EnterToVehicleInstantly(vehicle);
        // Left at its limit, the timer would make the next get-in instant as well.
        MoveToCarTimer = 0.0f;
        skipped = true;
    }
    if (!skipped) {
        vehicle->AnimateGetInOut = true;
        // The side is read from where the body stands now, before the next line moves it to the
        // exit point on that side.
        const bool toLeft = vehicle->PointOnTheLeft(transform()->position() + offset);
        if (!isInOut && !IsTransformer) transform()->set_position(vehicle->GetExitPosition(toLeft));
        if (motor) motor->GetInOutVehicle(vehicle->GetVehicleType(), isInOut, force, toLeft, true, false);
        if (!isInOut) vehicle->ResetDriver();
    }
    if (weapons) weapons->CheckReloadOnWakeUp();
    // Reached by the forced, instant and animated ways alike, after the body has been handled.
    PlayerGetInOutVehicleEvent.Invoke(isInOut);
}

// A seat taken at once fires "GetIn" and turns the animator off in the same frame, so the trigger
// is never used up; left set, the animator would play the get-in clip on foot after the exit, and
// its seat event would put the unparented body at the seat's local place (near the world's origin).
void Player::ForgetPendingGetIn() {
    if (auto* motor = Motor())
        if (platform::Animator* a = motor->MainAnimator.get()) a->ResetTrigger("GetIn");
}

// Seats the driver without a clip. The body is first put at the first entry point and then, unless
// the vehicle seats its rider itself, moved on to the driver's seat.
void Player::EnterToVehicleInstantly(DrivableVehicle* vehicle) {
    platform::Debug::Log("sd");
    vehicle->AnimateGetInOut = false;
    auto* motor = Motor();
    if (motor && motor->MainAnimator) motor->MainAnimator->set_enabled(false);
    const auto& points = vehicle->VehiclePoints.EnterFromPositions;
    if (!IsTransformer && !points.empty() && points[0]) {
        transform()->set_position(points[0]->position());
        transform()->set_rotation(Quaternion::identity());
    }
    // A bike carries its rider on its own rig and the robot sits hidden in its car form. The hero at
    // the wheel of the robot's car (while the robot cools down) takes its driver seat like at any car,
    // instead of riding along outside its door.
    const bool seatsItself = vehicle->IsControlsPlayerAnimations() && (IsTransformer || vehicle->GetVehicleType() != VehicleType::Car);
    // With a vehicle that controls the player's animations, the hero on a Moto gives true &&
    // (false || true), so the work ends here. In a Car he gives true && (false || false) and goes
    // on to the seat. A transformer ends here in either.
    if (seatsItself) return;
    if (motor) {
        motor->SetGetInTrigger(vehicle);
        // With the animator off, the clip just triggered cannot play over the seated pose set
        // below.
        if (motor->MainAnimator) motor->MainAnimator->set_enabled(false);
    }
    Transform* seat = vehicle->VehiclePoints.DriverPosition.get();
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (pim) {
        pim->MoveCharacterToSitPosition(seat, seat, 1.0f);
        pim->TweakingSkeleton(pim->CharacterHips(), seat, 1.0f);
    }
    // Our rider rigs are the body's own bones in the seated pose, so the body itself takes the seat
    // (no glide back to the door).
    if (seat && !IsTransformer) {
        if (pim) pim->MovePlayerToVehicle = false;
        transform()->set_position(seat->position());
        transform()->set_rotation(seat->rotation());
        // The rigidbody gets the same pose as the transform, so physics goes on from the seat
        // rather than from the door.
        if (platform::Rigidbody* rb = rigidbody.get()) {
            rb->set_position(seat->position());
            rb->set_rotation(seat->rotation());
        }
    }
}

// Puts the body on foot with no exit clip. It is unparented first, so the position set below is a
// world one and the vehicle no longer carries it. The offset is added in world axes: a vehicle at
// (10, 0, 5) with offset (2, 0, 0) puts the player at (12, 0, 5).
void Player::ForcedOutOfTheVehicle(const Vector3& offset, DrivableVehicle* vehicle) {
    transform()->SetParent(nullptr);
    auto* motor = Motor();
    if (motor && motor->MainAnimator) motor->MainAnimator->Rebind();
    vehicle->AnimateGetInOut = false;
    set_enabled(true);
    transform()->set_position(vehicle->transform()->position() + offset);
    if (motor) {
        // No clip plays to mark its start and end, so both steps are run back to back.
        motor->ExitAnimStart();
        motor->ExitAnimEnd();
    }
}

// A transformer never jumps out. The vehicle passed in serves only to reset its driver; the
// routine finds its own through the interactions manager.
void Player::JumpOutFromVehicle(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool, bool jumpInAir,
                                bool revertYRotateOnFinish, DrivableVehicle* vehicle) {
    if (IsTransformer) return;
    StartRoutine(JumpOutRoutine(canWakeUp, animationTimeLength, isReplaceOnRagdoll, jumpInAir, revertYRotateOnFinish));
    if (vehicle) vehicle->ResetDriver();
}

// Plays the jump in stages: the motor and animator come on and start the clip, one physics step
// later the body moves to the jump point, and after animationTimeLength seconds it gets its
// collider, physics and sensor back. Only then may a ragdoll take over or the body turn round.
platform::Routine Player::JumpOutRoutine(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool jumpInAir,
                                         bool revertYRotateOnFinish) {
    auto* motor = Motor();
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    // Held as a Ref because the vehicle may be destroyed during the waits below, which is why it
    // is tested again after them.
    platform::Ref<DrivableVehicle> vehicle = pim ? pim->LastDrivableVehicle.get() : nullptr;
    if (motor) {
        motor->tweakStart = false;
        motor->set_enabled(true);
        motor->ExitAnimStart();
        if (motor->MainAnimator) {
            motor->MainAnimator->set_enabled(true);
            ForgetPendingGetIn();
        }
        if (vehicle) motor->GetInOutVehicle(vehicle->GetVehicleType(), false, false, true, true, jumpInAir);
    }
    co_await platform::WaitForFixedUpdate();
    if (vehicle && vehicle->VehiclePoints.JumpOutPosition && !Dead) transform()->set_position(vehicle->VehiclePoints.JumpOutPosition->position());
    if (CameraManager* cm = CameraManager::Instance()) cm->SetCameraTarget(GetHips());
    // The vehicle's speed at the jump, for the throw below.
    Vector3 vehicleVelocity = vehicle && vehicle->MainRigidbody() ? vehicle->MainRigidbody()->velocity() : Vector3::zero();
    co_await platform::WaitForSeconds(animationTimeLength);
    // Read again because the speed may have changed during the clip. If the vehicle is gone by
    // now, the speed taken before the wait stands.
    if (vehicle && vehicle->MainRigidbody()) vehicleVelocity = vehicle->MainRigidbody()->velocity();
    transform()->SetParent(nullptr);
    if (platform::Collider* c = collider.get()) c->set_enabled(true);
    if (platform::Rigidbody* rb = rigidbody.get()) rb->set_isKinematic(false);
    set_enabled(true);
    if (GameObject* sensor = CharacterSensor.get()) sensor->SetActive(true);
    if (motor) motor->ExitAnimEnd();
    if (isReplaceOnRagdoll) {
        ReplaceOnRagdoll(canWakeUp, false);
        // The hips are looked up after the replacement, so that they belong to the ragdoll now in
        // use.
        if (Transform* hips = GetRagdollHips()) {
            if (CameraManager* cm = CameraManager::Instance()) cm->SetCameraTarget(hips);
            // The throw is 3/20 of the vehicle's velocity plus a slight lift: (0, 0, 20) gives (0,
            // 0.2, 60) / 20 = (0, 0.01, 3). VelocityChange ignores mass, so a heavy ragdoll flies
            // as fast as a light one.
            if (auto* body = hips->GetComponent<platform::Rigidbody>())
                body->AddForce((vehicleVelocity * 3.0f + Vector3::up() * 0.2f) / 20.0f, platform::ForceMode::VelocityChange);
        }
    }
    // Turns the body half round, a heading of 30 degrees becoming 210, and points the view camera
    // the same way so that it does not look at his face.
    if (revertYRotateOnFinish) {
        transform()->set_forward(-transform()->forward());
        if (CameraManager* cm = CameraManager::Instance())
            if (cm->ViewCamera) cm->ViewCamera->transform()->set_forward(transform()->forward());
    }
    // Off since the get-in, this comes back only when the jump has finished moving the body.
    if (DontGoThroughThings* d = dontGoThroughThings.get()) d->set_enabled(true);
    ResetRotation();
}

// Getting in takes a seat entity from the pool, fixes it to the vehicle and sends its damage
// events there. Getting out returns it to the pool, and the listener added here undoes the links.
void Player::ProceedDriverStatus(DrivableVehicle* vehicle, bool isGettingIn, float delayedActivateTime) {
    if (!vehicle) return;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (isGettingIn) {
        SetMusicSource(false);
        platform::Debug::Log("Going to sit");
        if (!pool || !DriverStatusPrefab) return;
        GameObject* go = pool->GetFromPool(DriverStatusPrefab.get());
        if (!go) return;
        initiatedDriverStatusGO = go;
        auto* status = go->GetComponent<::DriverStatus>();
        // The listener runs when the entity goes back, possibly long after this call, so it holds
        // Refs and tests them instead of keeping raw pointers.
        platform::Ref<DrivableVehicle> seatOf(vehicle);
        platform::Ref<Player> self(this);
        // Pooled objects are reused: without this removal, the entity would go on reporting hits
        // to the old vehicle when it next serves another.
        pool->AddBeforeReturnEvent(go, PoolEventProcessor::PoolEvent::WithTarget(this, &kDriverStatusReturnTag, [self, seatOf](GameObject* g) {
            if (DrivableVehicle* v = seatOf.get())
                if (auto* s = g->GetComponent<::DriverStatus>())
                    s->DamageEvent.Remove(platform::Delegate<void(float, HitEntity*)>::Bind(v, &DrivableVehicle::OnDriverStatusDamageEvent));
            if (Player* p = self.get()) p->initiatedDriverStatusGO = nullptr;
        }));
        // The parent is set before the local pose, because the seat position and angles are given
        // in the vehicle's space.
        go->transform()->SetParent(vehicle->transform());
        if (Game::Vehicle::VehicleSpecific* model = vehicle->VehicleSpecificPrefab.get()) {
            go->transform()->set_localPosition(model->PlayerDriverStatusPosition);
            go->transform()->set_localEulerAngles(model->PlayerDriverStatusRotation);
        } else {
            go->transform()->set_localPosition(Vector3::zero());
            go->transform()->set_localRotation(Quaternion::identity());
        }
        InitiatedDriverStatus = status;
        if (status) {
            status->DamageEvent.Add(platform::Delegate<void(float, HitEntity*)>::Bind(vehicle, &DrivableVehicle::OnDriverStatusDamageEvent));
            status->Init(gameObject(), vehicle->DriverIsVulnerable());
            // The vehicle learns of its driver only after Init has given the status the player's
            // object and whether he can be hurt.
            vehicle->CurrentDriver = status;
        }
        // A delay of 1.5 keeps the entity inactive for 1.5 seconds; with zero or less it is not
        // switched off here.
        if (delayedActivateTime > 0.0f) {
            go->SetActive(false);
            StartRoutine(DelayedDriverStatus(delayedActivateTime, go));
        }
        return;
    }
    GameObject* go = initiatedDriverStatusGO.get();
    // The return listener clears this link, so a second call after the entity has gone back ends
    // here.
    if (!go) return;
    SetMusicSource(true);
    platform::Debug::Log("Status 5");
    // The model's first child goes back to its local origin, so a shift picked up in the seat is
    // not kept on foot.
    if (GameObject* model = rootModel.get())
        if (model->transform()->childCount() > 0) model->transform()->GetChild(0)->set_localPosition(Vector3::zero());
    if (pool) pool->ReturnToPool(go);
    InitiatedDriverStatus = nullptr;
}

// A return to the pool during the wait nulls the player's link, so the comparison below fails and
// the entity stays inactive.
platform::Routine Player::DelayedDriverStatus(float seconds, platform::Ref<GameObject> status) {
    co_await platform::WaitForSeconds(seconds);
    platform::Debug::Log("Status 6");
    // Not brought back when it went back to the pool meanwhile.
    if (status && status.get() == initiatedDriverStatusGO.get()) {
        platform::Debug::Log("Status 7");
        status->SetActive(true);
    }
}

// Activates the current seat entity at once, with no wait; without one it only logs.
void Player::DelayedDriverStatusActivator() {
    platform::Debug::Log("Status 6");
    if (GameObject* go = initiatedDriverStatusGO.get()) {
        platform::Debug::Log("Status 7");
        go->SetActive(true);
    }
}

void Player::ApplyOffset(const Vector3& offset) {
    // A routine needs an active object to run on, so for an inactive player the offset is dropped.
    if (gameObject()->activeInHierarchy()) StartRoutine(ApplyOffsetRoutine(offset));
}

// Takes the offset by value, since the caller's reference may be gone when the routine resumes.
platform::Routine Player::ApplyOffsetRoutine(Vector3 offset) {
    co_await platform::WaitForEndOfFrame();
    // Added to the position found at the end of the frame, so the frame's own movement is kept and
    // two calls add up: (1, 0, 0) and (0, 0, 2) move the body by (1, 0, 2).
    transform()->set_position(transform()->position() + offset);
}

// Stands the body upright and keeps its heading: angles (20, 135, 350) become (0, 135, 0).
void Player::ResetRotation() {
    const Vector3 e = transform()->eulerAngles();
    transform()->set_eulerAngles(Vector3(0.0f, e.y, 0.0f));
}
