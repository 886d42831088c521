/*
 * Keeps the car body working with or without a driver: it tracks ground contact, counters roll and
 * shows a door attachment for passengers. OpenVehicleDoor borrows that attachment from the pool,
 * and DoorRoutine gives it back after the animation; Drive and DeInit give it back sooner. Every
 * one of these paths goes through ReturnEarlyAttachment, and the handler registered with the pool
 * resets the car's state.
 */
#include "vehicles/DrivableCar.h"

#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "vehicles/VehicleController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace Game::Vehicle {

namespace {
// Only the address matters: it goes to WithTarget beside the car as the tag of the door handler.
const char kDoorReturnTag = 0;
}

void DrivableCar::CreationSetup() {
    DrivableVehicle::CreationSetup();
    steeringWheels = GetComponentInChildren<SteeringWheels>(true);
    if (!steeringWheels) platform::Debug::LogWarning("Drivable car without steeringWheels");
    // Emptied first, so a repeated setup does not list the wheels twice.
    wheels.clear();
    for (platform::WheelCollider* w : GetComponentsInChildren<platform::WheelCollider>(true)) wheels.emplace_back(w);
    if (wheels.empty()) platform::Debug::LogError("Drivable car without wheels");
}

bool DrivableCar::IsAbleToEnter() { return !whileDoorOpenLock && DrivableVehicle::IsAbleToEnter() && !DeepInWater; }

// One touching wheel is enough here, unlike the controller's own test. With no wheels OnGround
// keeps its previous value.
void DrivableCar::CheckLocationOnGround() {
    if (wheels.empty()) return;
    bool grounded = false;
    for (const auto& w : wheels)
        if (w && w->isGrounded()) grounded = true;
    OnGround = grounded;
}

void DrivableCar::ApplyStabilization(float force) {
    if (!OnGround) return;
    platform::Rigidbody* rb = MainRigidbody();
    if (!rb) return;
    const Vector3 anchor = VehiclePoints.CenterOfMass ? VehiclePoints.CenterOfMass->position() : rb->position();
    // The body's turn, read once for its right and the torque's direction.
    const Quaternion turn = transform()->rotation();
    const Vector3 right = turn * Vector3::right();
    float sum = 0.0f;
    for (const auto& ref : wheels) {
        platform::WheelCollider* w = ref.get();
        // A wheel without suspension travel would divide by zero below.
        if (!w || w->suspensionDistance() <= 0.0f) continue;
        const Vector3 pose = w->WorldCentre();
        const Vector3 at = w->transform()->position();
        const float extension = Vector3::Distance(pose, at) / w->suspensionDistance();
        // The lever is positive for wheels left of the centre of mass and negative for those on
        // the right, so equal extensions cancel. With levers of 0.8 and extensions of 0.5 left and
        // 0.25 right the sum is 0.4 - 0.2 = 0.2, which presses the lifted left side down.
        const float lever = Vector3::Dot(anchor - at, right);
        sum += extension * lever;
    }
    // The body's own transform is this object's: its turn is the one read above.
    if (rb->transform() == transform()) rb->AddTorque(turn * (Vector3::forward() * (sum * force)));
    else rb->AddRelativeTorque(Vector3::forward() * (sum * force));
}

void DrivableCar::OpenVehicleDoor(VehicleDoor door, bool isGettingIn) {
    // A driven car, a door already showing or a missing template ends the call, so at most one
    // attachment is out.
    if (controller || vehicleSpecific || !VehicleSpecificPrefab) return;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    GameObject* copy = pool->GetFromPool(VehicleSpecificPrefab->gameObject());
    auto* attachment = copy ? copy->GetComponent<VehicleSpecific>() : nullptr;
    if (!attachment) return;
    vehicleSpecific = attachment;
    whileDoorOpenLock = true;
    // The cleanup hangs on the pool's return event, so it runs whoever sends the copy back. It
    // holds a Ref because the car may be gone by then, and it shows the simple model only if no
    // controller has taken over.
    pool->AddBeforeReturnEvent(copy, PoolEventProcessor::PoolEvent::WithTarget(this, &kDoorReturnTag, [self = platform::Ref<DrivableCar>(this)](GameObject*) {
        DrivableCar* car = self.get();
        if (!car) return;
        car->whileDoorOpenLock = false;
        car->vehicleSpecific = nullptr;
        if (!car->controller)
            if (GameObject* simple = car->SimpleModel.get()) simple->SetActive(true);
    }));
    if (GameObject* simple = SimpleModel.get()) simple->SetActive(false);
    Transform* parent = MainRigidbody() ? MainRigidbody()->transform() : transform();
    // Parent first, then zero the local pose; the other way round the copy would not sit on the
    // body's origin.
    copy->transform()->SetParent(parent);
    copy->transform()->set_localPosition(Vector3::zero());
    copy->transform()->set_localRotation(Quaternion::identity());
    float duration = 1.0f;
    if (auto* car = dynamic_cast<CarSpecific*>(attachment)) {
        duration = car->GetOutAnimationTime;
        if (platform::Animator* a = car->CarAnimator.get()) {
            a->SetBool(CarSpecific::EnterInCarAnimatorBool, isGettingIn);
            a->SetTrigger(door == VehicleDoor::LeftDoor ? CarSpecific::LeftDoorOpenTrigger
                          : door == VehicleDoor::RightDoor ? CarSpecific::RightDoorOpenTrigger
                                                           : "");
        }
    }
    StartRoutine(DoorRoutine(duration));
}

// With a duration of 2 the entry lock opens after 1 second and the attachment goes back after 2.
// If it has already gone back, both steps do nothing.
platform::Routine DrivableCar::DoorRoutine(float duration) {
    co_await platform::WaitForSeconds(duration * 0.5f);
    if (vehicleSpecific) whileDoorOpenLock = false;
    co_await platform::WaitForSeconds(duration * 0.5f);
    ReturnEarlyAttachment();
}

// Does not clear vehicleSpecific itself; the return handler does that.
void DrivableCar::ReturnEarlyAttachment() {
    VehicleSpecific* early = vehicleSpecific.get();
    if (!early) return;
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(early->gameObject());
}

void DrivableCar::doorOpenRotation() { platform::Debug::Log("LeftDoor Open"); }
void DrivableCar::doorClosedRotation() { platform::Debug::Log("LeftDoor Closed"); }

void DrivableCar::Drive(::Player* driver) {
    // Returned before the base starts the drive, so the passenger door copy is not left hanging on
    // a driven car.
    ReturnEarlyAttachment();
    DrivableVehicle::Drive(driver);
}

void DrivableCar::DeInit() {
    ReturnEarlyAttachment();
    DrivableVehicle::DeInit();
}

void DrivableCar::OnTriggerEnter(platform::Collider* other) {
    if (!other || other->gameObject()->tag() != "Booster") return;
    // Replaces the velocity instead of adding to it: any entry speed becomes 40 m/s (144 km/h)
    // along the nose, and sideways or falling motion is lost.
    if (platform::Rigidbody* rb = MainRigidbody()) rb->set_velocity(transform()->forward() * BoosterSpeed);
}

}  // namespace Game::Vehicle
