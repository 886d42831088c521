// The small parts every vehicle kind uses: wheels, the marker box, contact forwarding, attachments.
#include "foundation/PoolManager.h"
#include "foundation/Utils.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/OnCollisionEnterRerouting.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/VehicleList.h"
#include "vehicles/VehicleSource.h"
#include "vehicles/VehicleSpecific.h"

using platform::Quaternion;
using platform::Vector3;

namespace Game::Vehicle {

// ---- Wheels ----

SimpleWheelController::SimpleWheelController() = default;

// Copies the set-up references only. The radii and the slow update are made by Awake on the copy,
// since the slow update's callback captures the wheel it was built for.
SimpleWheelController::SimpleWheelController(const SimpleWheelController& o)
    : GameBehaviour(o), Wheel(o.Wheel), WheelModel(o.WheelModel), WheelPoint(o.WheelPoint), IsBikeWheel(o.IsBikeWheel) {}

void SimpleWheelController::Awake() {
    if (!WheelModel && transform()->childCount() > 0) WheelModel = transform()->GetChild(0);
    if (!Wheel) Wheel = GetComponent<platform::WheelCollider>();
    if (platform::WheelCollider* w = Wheel.get()) {
        // The radius found here is the resting one and the base of the upper limit: a wheel of 0.4
        // may grow to 0.6. ResetWheelCollider returns to it, so it must not be called before
        // Awake.
        startWheelRadius = w->radius();
        maxWheelRadius = startWheelRadius * 1.5f;
    }
    slowUpdate = std::make_unique<SlowUpdateProc>([this] { UpdateRadius(); }, 0.1f);
}

void SimpleWheelController::Update() {
    platform::WheelCollider* w = Wheel.get();
    platform::Transform* model = WheelModel.get();
    if (!w || !model) return;
    Vector3 pos;
    Quaternion rot;
    // A model right below its wheel takes the pose in the wheel's space: the same place without the
    // world poses up the car's chain, every frame for every wheel.
    if (model->parent() == w->transform() && !(IsBikeWheel && WheelPoint)) {
        w->GetLocalPose(pos, rot);
        model->SetLocalPositionAndRotation(pos, rot);
        return;
    }
    w->GetWorldPose(pos, rot);
    if (IsBikeWheel && WheelPoint) {
        // A bike wheel keeps to the fork point in the horizontal plane and takes only its height
        // from the collider, so the suspension still moves it up and down.
        const Vector3 fork = WheelPoint->position();
        pos = Vector3(fork.x, pos.y, fork.z);
    }
    model->set_position(pos);
    model->set_rotation(rot);
}

void SimpleWheelController::FixedUpdate() {
    if (slowUpdate) slowUpdate->ProceedOnFixedUpdate();
}

// In the air the radius grows by dt a call, on the ground it shrinks twice as fast and stops at
// the resting radius. The upper limit is tested before adding, so the last growth may pass it by
// less than one dt.
void SimpleWheelController::UpdateRadius() {
    platform::WheelCollider* w = Wheel.get();
    if (!w) return;
    const float dt = platform::Time::deltaTime();
    if (w->isGrounded()) {
        if (w->radius() > startWheelRadius) w->set_radius(std::max(startWheelRadius, w->radius() - 2.0f * dt));
    } else if (w->radius() < maxWheelRadius) {
        w->set_radius(w->radius() + dt);
    }
}

void SimpleWheelController::ResetWheelCollider() {
    if (platform::WheelCollider* w = Wheel.get()) w->set_radius(startWheelRadius);
}

// ---- The marker box ----

platform::BoxCollider* VehicleSource::SourceCollider() {
    // A failed lookup isn't remembered, so a box added later is still found by the next call.
    if (!sourceCollider) sourceCollider = GetComponent<platform::BoxCollider>();
    return sourceCollider.get();
}

// Searched up the hierarchy once and then kept, even if the box is later moved under another
// parent.
DrivableVehicle* VehicleSource::RootVehicle() {
    if (!owner) owner = GetComponentInParent<DrivableVehicle>();
    return owner.get();
}

// ---- Contacts of child colliders ----

void OnCollisionEnterRerouting::OnCollisionEnter(const platform::Collision& collision) {
    DrivableVehicle* receiver = Reciever.get();
    if (!receiver) return;
    // A collider of the receiver's own body already reported this contact to the body itself.
    if (collision.contactCount() > 0) {
        // The first contact stands for the whole collision. One without contact points can't be
        // tested this way and is passed on.
        platform::Collider* mine = collision.GetContact(0).thisCollider();
        if (mine && mine->attachedRigidbody() && mine->attachedRigidbody() == receiver->MainRigidbody()) return;
    }
    receiver->CollisionHandler(collision);
}

// ---- Attachments ----

void CarSpecific::DeInit() {
    // The template's animator tree is the source and this copy's tree the destination. Without a
    // pool, a known template or an animator on both sides, the pose stays as it is.
    PoolManager* pool = PoolManager::InstanceOrNull();
    platform::GameObject* prefab = pool ? pool->PrefabOf(gameObject()) : nullptr;
    auto* original = prefab ? prefab->GetComponent<CarSpecific>() : nullptr;
    if (original && original->CarAnimator && CarAnimator)
        Game::GlobalComponent::Utils::CopyTransforms(original->CarAnimator->transform(), CarAnimator->transform());
}

const char* VehicleListName(VehicleList model) {
    // Indexed by the enum's value, so a new model needs its name at the same position: 16 gives
    // "Helicopter". Values outside the table, such as -1 or 30, give "None".
    static const char* const kNames[] = {"None", "F80Guard", "Pregunta", "Alpine", "SteelSnake", "ZBird", "Arancione", "SkyRay",
                                         "Cervo", "Bike", "MamasCar", "Jeep", "Van", "Universal", "Ambulance", "Police", "Helicopter",
                                         "MotoCrosser", "ShadowFighter", "RateSpacer", "Avalanche", "Longcarr", "Hammster", "Taxi",
                                         "Bigfoot", "Spider", "Steam", "Skull", "NimbusOver9K", "HoneyBadger"};
    const int i = static_cast<int>(model);
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "None";
}

}  // namespace Game::Vehicle
