/*
 * Seats an AI driver in a pooled vehicle and takes him out again, either through an animated exit
 * or at once as a ragdoll. InitDriver comes first: it draws a body model and a status object from
 * the pool, poses the model and hands itself to the vehicle. Both exits swap that model for a full
 * NPC, carry the seated health over to it, stop the vehicle and give the pooled pieces back, the
 * driver's own object last. driverOnVehicle is the gate they share, set at seating and cleared by
 * whichever exit starts first. DriverDie leaves the body in the seat and sets DriverDead, which
 * the animated exit reads to choose its exit point, its wait and its ending.
 */
#include "vehicles/DummyDriver.h"

#include <vector>

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/DriverStatus.h"
#include "npc/FactionsManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/SmartHumanoidController.h"
#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Transform.h"
#include "vehicles/Autopilot.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"

namespace Game::Vehicle {

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace {

Game::Traffic::TrafficManager* Traffic() { return Game::Traffic::TrafficManager::InstanceOrNull(); }

// An entry of the right type with an empty controller reference does not count, so a true result
// means there is a controller to switch to.
bool HasController(BaseNPC* npc, BaseNPC::NPCControllerType type) {
    for (const auto& link : npc->Controllers)
        if (link.ControllerType == type && link.Controller) return true;
    return false;
}

// A driver that leaves goes back to walking when it can walk, else to its own quiet behaviour.
void QuietOnFoot(BaseNPC* npc) {
    // Without a pedestrian controller the NPC's quiet type stays as it was.
    if (HasController(npc, BaseNPC::NPCControllerType::Pedestrian)) npc->QuietControllerType = BaseNPC::NPCControllerType::Pedestrian;
}

// The ragdoll's hips are pushed for one physics step, as a force, not as an impulse.
void RagdollWithPush(HumanoidStatusNPC* status, bool canWakeUp, const Vector3& force) {
    GameObject* ragdoll = nullptr;
    status->ReplaceOnRagdoll(canWakeUp, ragdoll, ::DamageType::Bullet);
    // A zero push still leaves the ragdoll in place; only the force is skipped.
    if (!ragdoll || force.sqrMagnitude() == 0.0f) return;
    if (Transform* hips = status->GetRagdollHips())
        if (auto* rb = hips->gameObject()->GetComponent<platform::Rigidbody>()) rb->AddForce(force);
}

// This is more than a lookup: it makes the smart controller the NPC's current one. An NPC without
// one keeps its present controller and the result is null, so callers test it.
SmartHumanoidController* ToSmart(BaseNPC* npc) {
    if (!HasController(npc, BaseNPC::NPCControllerType::Smart)) return nullptr;
    BaseControllerNPC* controller = nullptr;
    npc->ChangeController(BaseNPC::NPCControllerType::Smart, controller);
    return dynamic_cast<SmartHumanoidController*>(controller);
}

}  // namespace

// Copies the same five fields that Describe registers. The model, status, vehicle and seat flags
// are left out, so a copy does not share another driver's pooled objects. A new designer field has
// to be added in both places.
DummyDriver::DummyDriver(const DummyDriver& o)
    : GameBehaviour(o),
      DriverModel(o.DriverModel),
      DriverNPC(o.DriverNPC),
      DriverVehStatusPrefab(o.DriverVehStatusPrefab),
      forceGetOutAnimationLength(o.forceGetOutAnimationLength),
      getOutAnimationLength(o.getOutAnimationLength) {}

// Does nothing without a model prefab or a vehicle, and then driverOnVehicle is not set here.
// VehicleSpecificPrefab may be missing: the status then sits at zero offset and rotation, and the
// model is placed at the seat point.
void DummyDriver::InitDriver(DrivableVehicle* vehicle) {
    if (!DriverModel || !vehicle) return;
    PoolManager* pools = PoolManager::Instance();
    driverOnVehicle = true;
    Transform* vt = vehicle->transform();
    GameObject* model = pools->GetFromPool(DriverModel.get(), vt->position(), vt->rotation());
    model->transform()->SetParent(transform(), true);
    initedDriverModel = model;
    localDrivableVehicle = vehicle;
    VehicleSpecific* specific = vehicle->VehicleSpecificPrefab.get();
    if (!driverStatusGO && DriverVehStatusPrefab) {
        GameObject* status = pools->GetFromPool(DriverVehStatusPrefab.get(), vt->position(), vt->rotation());
        Transform* hips = HumanoidStatusNPC::FindHips(model->transform());
        status->transform()->SetParent(hips ? hips : model->transform(), false);
        status->transform()->set_localPosition(specific ? specific->DriverStatusPosition : Vector3::zero());
        status->transform()->set_localRotation(Quaternion::Euler(specific ? specific->DriverStatusRotation : Vector3::zero()));
        // Made apart in the pool, its trigger joins the car's body only when switched on under it.
        // Run at each seating: the list goes in a kept buffer.
        static thread_local std::vector<platform::Collider*> colliders;
        colliders.clear();
        status->GetComponentsInChildren<platform::Collider>(colliders, true);
        for (platform::Collider* c : colliders) {
            c->set_enabled(false);
            c->set_enabled(true);
        }
        // The buffer outlives the call, so it is emptied to keep no pointers to pooled colliders
        // between seatings.
        colliders.clear();
        driverStatusGO = status;
        platform::Ref<DummyDriver> self(this);
        // Whoever returns the status object, the reference is dropped here. DeInitDriver relies on
        // this and does not clear it itself, and the next seating then sees null and takes a new
        // status.
        pools->AddBeforeReturnEvent(status, [self](GameObject*) {
            if (self) self->driverStatusGO = nullptr;
        });
    }
    DriverStatus = driverStatusGO ? driverStatusGO->GetComponent<::DriverStatus>() : nullptr;
    if (::DriverStatus* status = DriverStatus.get()) {
        VehicleStatus* vs = vehicle->GetVehicleStatus();
        // The second argument is false only when the vehicle has a status and that status is
        // armored; a vehicle without a status counts as unarmored.
        status->Init(gameObject(), !(vs && vs->IsArmored));
    }
    vehicle->SetDummyDriver(this);
    platform::Ref<DummyDriver> self(this);
    // Ties the status object to the driver's own: if the driver goes back to the pool while still
    // holding a status, the status goes too. Once the status has been returned the reference is
    // null and nothing is returned twice.
    pools->AddBeforeReturnEvent(gameObject(), [self](GameObject*) {
        if (!self || !self->driverStatusGO) return;
        if (PoolManager* p = PoolManager::InstanceOrNull()) p->ReturnToPool(self->driverStatusGO.get());
    });
    DriverDead = false;
    driverIdeal = specific ? specific->Skeleton.get() : nullptr;
    if (driverIdeal) {
        CopyTransformRecurse(driverIdeal.get(), model);
    } else if (Transform* seat = vehicle->VehiclePoints.DriverPosition.get()) {
        // No posed skeleton: the model's own animator sits it, at the seat.
        model->transform()->set_position(seat->position());
        model->transform()->set_rotation(seat->rotation());
    }
    // A pooled model can still carry the flag ShowDeadPose set in an earlier use, so each seating
    // clears it.
    if (auto* animator = model->GetComponentInChildren<platform::Animator>()) animator->SetBool(DeadPoseParameter, false);
}

// Walks the model's tree and looks up each child by name under the matching ideal node. A child
// with no match is skipped together with its whole subtree, which keeps its pose. The root is
// overwritten too, so a caller that wants the model elsewhere must place it after this call.
void DummyDriver::CopyTransformRecurse(Transform* ideal, GameObject* model) {
    if (!ideal || !model) return;
    // Depth first with a stack: a deep skeleton cannot run the call stack out.
    std::vector<std::pair<Transform*, Transform*>> stack{{ideal, model->transform()}};
    while (!stack.empty()) {
        auto [from, to] = stack.back();
        stack.pop_back();
        to->set_localPosition(from->localPosition());
        to->set_localRotation(from->localRotation());
        to->set_localScale(from->localScale());
        for (int i = 0; i < to->childCount(); ++i) {
            Transform* child = to->GetChild(i);
            if (Transform* match = from->Find(child->gameObject()->name())) stack.emplace_back(match, child);
        }
    }
}

// Force outranks death when both are set. For example, a chosen index of 3 in a list of two points
// fails the range test and gives point 0. The result can be null, and the caller then leaves the
// NPC where it is.
Transform* DummyDriver::ExitPointOf(DrivableVehicle* vehicle, bool force, bool dead) {
    if (!vehicle) return nullptr;
    const auto& points = vehicle->VehiclePoints.EnterFromPositions;
    if (points.empty()) return nullptr;
    const size_t index = force ? ForcedExitPoint : dead ? DeadExitPoint : ExitPoint;
    // A vehicle with fewer exit points lets its driver out at the first.
    if (index < points.size() && points[index]) return points[index].get();
    return points[0].get();
}

// Both means are used: the dead skeleton when the vehicle has one, and the animator flag whether
// it has or not.
void DummyDriver::ShowDeadPose() {
    GameObject* model = initedDriverModel.get();
    if (!model) return;
    DrivableVehicle* vehicle = localDrivableVehicle.get();
    if (vehicle && vehicle->VehicleSpecificPrefab && vehicle->VehicleSpecificPrefab->SkeletonDead)
        CopyTransformRecurse(vehicle->VehicleSpecificPrefab->SkeletonDead.get(), model);
    if (auto* animator = model->GetComponentInChildren<platform::Animator>()) animator->SetBool(DeadPoseParameter, true);
}

// The model stays seated and driverOnVehicle stays set, so the body can still be taken out later
// through InitOutOfVehicle. The pose and the flag are set even if the vehicle is gone.
void DummyDriver::DriverDie() {
    ShowDeadPose();
    DriverDead = true;
    DeInitTrafficDriver();
    DrivableVehicle* vehicle = localDrivableVehicle.get();
    if (!vehicle) return;
    if (Autopilot* pilot = vehicle->GetComponentInChildren<Autopilot>()) pilot->DropPassangers();
    vehicle->StopVehicle();
}

// The model reference marks whether there is anything to undo. The animated exit returns the model
// early and clears it, so its later call here stops at once, and the status goes back through the
// event InitDriver put on the driver's object.
void DummyDriver::DeInitDriver() {
    if (!initedDriverModel) return;
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (pools) pools->ReturnToPool(initedDriverModel.get());
    initedStatusNpc = nullptr;
    driverIdeal = nullptr;
    initedDriverModel = nullptr;
    if (driverStatusGO && pools) pools->ReturnToPool(driverStatusGO.get());
}

void DummyDriver::DeInitTrafficDriver() {
    DrivableVehicle* vehicle = localDrivableVehicle.get();
    if (!vehicle) return;
    if (auto* driver = vehicle->GetComponentInChildren<Game::Traffic::TrafficDriver>())
        if (PoolManager* pools = PoolManager::InstanceOrNull()) pools->ReturnToPool(driver->gameObject());
}

// Returns null when there is no prefab or the pooled object has no BaseNPC; in the second case the
// object goes straight back to the pool. Callers must handle null and still empty the seat.
BaseNPC* DummyDriver::TakeNpc() {
    if (!DriverNPC) return nullptr;
    Transform* t = transform();
    GameObject* go = PoolManager::Instance()->GetFromPool(DriverNPC.get(), t->position(), t->rotation());
    BaseNPC* npc = go ? go->GetComponent<BaseNPC>() : nullptr;
    if (!npc) {
        if (go) PoolManager::Instance()->ReturnToPool(go);
        return nullptr;
    }
    // A pooled NPC may bring water state from its last use.
    if (npc->WaterSensor) npc->WaterSensor->Reset();
    return npc;
}

// Only a living driver takes a pedestrian slot. DriverDead must therefore be settled before the
// call.
void DummyDriver::TakeSlotFor(BaseNPC* npc) {
    const bool alive = !DriverDead;
    Game::Traffic::TrafficManager* traffic = Traffic();
    if (alive && traffic) traffic->TakePedestrianSlot(npc);
    // Remembered by value, so that a slot is given back only if one was taken, even if the NPC
    // dies or the traffic manager appears later.
    const bool took = alive && traffic;
    platform::Ref<BaseNPC> ref(npc);
    PoolManager::Instance()->AddBeforeReturnEvent(npc->gameObject(), [ref, took](GameObject*) {
        if (ref && ref->WaterSensor) ref->WaterSensor->Reset();
        if (took)
            if (Game::Traffic::TrafficManager* tm = Traffic()) tm->FreePedestrianSlot();
    });
}

// The second condition turns away a repeated call while an exit is already running. The disturber
// travels as a Ref because it may disappear during the routine's waits.
void DummyDriver::InitOutOfVehicle(bool force, HitEntity* disturber, bool isReplaceOnRagdoll) {
    if (!initedDriverModel || !driverOnVehicle) return;
    StartRoutine(ExitRoutine(force, platform::Ref<HitEntity>(disturber), isReplaceOnRagdoll));
}

// Works in three stages: take and prepare the NPC, put it at the exit point in place of the model
// at the end of the frame, then give it back its physics and behaviour once the animation time has
// passed.
platform::Routine DummyDriver::ExitRoutine(bool force, platform::Ref<HitEntity> disturber, bool isReplaceOnRagdoll) {
    // Cleared before the first wait, so neither another exit nor DropRagdoll can take a second NPC
    // out of the same seat.
    driverOnVehicle = false;
    platform::Ref<DrivableVehicle> vehicle = localDrivableVehicle;
    // If someone already holds the seat, the vehicle keeps its faction.
    if (vehicle && !vehicle->CurrentDriver)
        if (VehicleStatus* vs = vehicle->GetVehicleStatus()) vs->Faction = ::Faction::NoneFaction;
    BaseNPC* taken = TakeNpc();
    if (!taken) {
        // No NPC to stand in: the seat empties all the same.
        if (vehicle) vehicle->StopVehicle();
        DeInitTrafficDriver();
        DeInitDriver();
        ReturnSelf();
        co_return;
    }
    // Tested after each wait; the raw pointer is used further only while this reference is still
    // set.
    platform::Ref<BaseNPC> npc(taken);
    TakeSlotFor(taken);
    SmartHumanoidController* smart = ToSmart(taken);
    if (smart) smart->InitBackToDummyLogic();
    platform::Ref<SmartHumanoidController> fighter(smart);
    initedStatusNpc = dynamic_cast<HumanoidStatusNPC*>(taken->StatusNpc.get());
    taken->transform()->SetParent(transform()->parent(), true);
    // Carried through the door: no collisions and no falling until the exit ends.
    std::vector<platform::Ref<platform::Collider>> madeTriggers;
    for (platform::Collider* c : taken->GetComponentsInChildren<platform::Collider>(false))
        if (!c->isTrigger()) {
            c->set_isTrigger(true);
            // Only colliders changed here are listed, so those that were triggers from the start
            // stay triggers when the exit ends.
            madeTriggers.emplace_back(c);
        }
    if (platform::Rigidbody* rb = taken->NPCRigidbody.get()) rb->set_isKinematic(true);
    // Damage taken in the seat is kept: a driver with 40 health left steps out with 40.
    if (initedStatusNpc && DriverStatus) initedStatusNpc->Health.Current = DriverStatus->Health.Current;
    if (smart && smart->AnimationController && vehicle)
        smart->AnimationController->StartInCar(static_cast<int>(vehicle->GetVehicleType()), force, DriverDead);
    // Held off the physics with its controller off, nobody tests the ground under it: it steps out
    // onto the street, not into a fall.
    if (platform::Animator* animator = taken->NPCAnimator.get())
        if (animator->HasParameter(OnGroundParameter)) animator->SetBool(OnGroundParameter, true);
    co_await platform::WaitForEndOfFrame{};

    if (!npc) co_return;
    // The gun in his hand, not the weapon set's template, which every other NPC draws from.
    SmartHumanoidWeaponController* weapons = fighter ? fighter->WeaponController.get() : nullptr;
    if (weapons) weapons->HideWeapon();
    platform::Ref<GameObject> controllerObject;
    if (BaseControllerNPC* c = taken->CurrentController()) {
        // Kept so that the same object can be switched back on after the wait.
        controllerObject = c->gameObject();
        controllerObject->SetActive(false);
    }
    // Read once, so the exit point, the wait and the ending agree even if DriverDead changes
    // during the animation.
    const bool dead = DriverDead;
    if (Transform* exit = ExitPointOf(vehicle.get(), force, dead)) {
        taken->transform()->set_position(exit->position());
        taken->transform()->set_rotation(exit->rotation());
    }
    // The model leaves in the same step that the NPC reaches the exit point, so the two do not
    // stand in for the driver together.
    if (initedDriverModel) {
        PoolManager::Instance()->ReturnToPool(initedDriverModel.get());
        initedDriverModel = nullptr;
    }
    float wait = getOutAnimationLength;
    // Here death outranks force, the reverse of ExitPointOf: a corpse pulled out by force leaves
    // from the forced point but waits the corpse time. A living driver forced out uses the
    // vehicle's own length if it has one, else this driver's.
    if (dead)
        wait = CorpseFallAnimationLength;
    else if (force)
        wait = vehicle && vehicle->VehicleSpecificPrefab ? vehicle->VehicleSpecificPrefab->forceGetOutAnimationLength : forceGetOutAnimationLength;
    co_await platform::WaitForSeconds{wait};

    if (!npc) co_return;
    if (fighter && fighter->WeaponController) fighter->WeaponController->ShowWeapon();
    if (controllerObject) controllerObject->SetActive(true);
    for (auto& c : madeTriggers)
        if (c) c->set_isTrigger(false);
    if (platform::Rigidbody* rb = taken->NPCRigidbody.get()) rb->set_isKinematic(false);
    taken->transform()->SetParent(nullptr, true);
    HumanoidStatusNPC* status = initedStatusNpc.get();
    if (dead) {
        if (status) status->ReplaceOnRagdoll(false, ::DamageType::Bullet);
    } else {
        QuietOnFoot(taken);
        if (isReplaceOnRagdoll && status) {
            // The minus sign pushes him backwards from the way the driver's object faces.
            RagdollWithPush(status, true, transform()->forward() * -DropForce);
        } else {
            // Keeps the heading and drops the tilt taken from the vehicle: angles of (10, 90, 5)
            // become (0, 90, 0), so he stands upright on a slope.
            const Vector3 e = taken->transform()->eulerAngles();
            taken->transform()->set_eulerAngles(Vector3(0.0f, e.y, 0.0f));
        }
    }
    if (HitEntity* d = disturber.get(); d && !dead) {
        if (status) status->OnStatusAlarm(d);
        if (SmartHumanoidController* smart = ToSmart(taken)) smart->AddPersonalTarget(d);
        // For the player only a forced exit counts as a crime; the alarm and the personal target
        // above apply to any disturber.
        if (force && d->Faction == ::Faction::Player)
            if (auto* factions = Game::Factions::FactionsManager::Instance()) factions->CommitedACrime();
    }
    DummyExitEvent.Invoke();
    // Listeners are dropped after one exit, since this driver is pooled and will be seated again.
    // They must subscribe anew for each seating.
    DummyExitEvent.Clear();
    if (vehicle) vehicle->StopVehicle();
    DeInitTrafficDriver();
    DeInitDriver();
    ReturnSelf();
}

// The exit without waits: the NPC appears where the model sat and turns into a ragdoll in the same
// call. With no NPC the seat is emptied all the same.
void DummyDriver::DropRagdoll(HitEntity* disturber, const Vector3& direction, bool canWakeUp, bool isOnWater, float waterHight) {
    if (!initedDriverModel || !driverOnVehicle) return;
    driverOnVehicle = false;
    BaseNPC* npc = TakeNpc();
    DrivableVehicle* vehicle = localDrivableVehicle.get();
    if (npc) {
        auto* status = dynamic_cast<HumanoidStatusNPC*>(npc->StatusNpc.get());
        if (status && DriverStatus) status->Health.Current = DriverStatus->Health.Current;
        GameObject* model = initedDriverModel.get();
        // Gives the NPC the sitting pose, so the ragdoll starts from it. This must come before the
        // placing below, because the copy also overwrites the root's own position, rotation and
        // scale.
        if (vehicle && vehicle->VehicleSpecificPrefab && vehicle->VehicleSpecificPrefab->Skeleton && npc->RootModel)
            CopyTransformRecurse(vehicle->VehicleSpecificPrefab->Skeleton.get(), npc->RootModel.get());
        npc->transform()->set_position(model->transform()->position());
        npc->transform()->set_rotation(model->transform()->rotation());
        // Removes the offset the copied pose gave the root model. When the root model is the NPC
        // object itself this is skipped, as zeroing it would undo the position just set.
        if (npc->RootModel && npc->RootModel.get() != npc->gameObject()) npc->RootModel->transform()->set_localPosition(Vector3::zero());
        QuietOnFoot(npc);
        TakeSlotFor(npc);
        if (disturber) {
            SmartHumanoidController* smart = ToSmart(npc);
            if (status) status->OnStatusAlarm(disturber);
            if (smart) {
                smart->AddPersonalTarget(disturber);
                smart->InitBackToDummyLogic();
            }
            if (disturber->Faction == ::Faction::Player)
                if (auto* factions = Game::Factions::FactionsManager::Instance()) {
                    // A driver who can wake up is reported as an attack on his status; one who
                    // cannot, or who has no status, is reported as a crime.
                    if (canWakeUp && DriverStatus)
                        factions->PlayerAttackHuman(DriverStatus.get());
                    else
                        factions->CommitedACrime();
                }
        }
        if (status) {
            status->IsInWater = isOnWater;
            // The stored height is 1.6 below the one passed in: 5.0 becomes 3.4.
            status->LastWaterHeight = waterHight - 1.6f;
            // A zero direction gives a plain ragdoll with no push.
            RagdollWithPush(status, canWakeUp, direction * DropForce);
        }
    }
    if (vehicle) vehicle->StopVehicle();
    DeInitTrafficDriver();
    DeInitDriver();
    ReturnSelf();
}

// Called last in both exits, because returning the object fires the event that releases a status
// still held.
void DummyDriver::ReturnSelf() {
    if (PoolManager* pools = PoolManager::InstanceOrNull()) pools->ReturnToPool(gameObject());
}

void DummyDriver::Describe() {
    platform::TypeBuilder<DummyDriver>("Game.Vehicle.DummyDriver")
        .Base<platform::GameBehaviour>()
        .Field("DriverModel", &DummyDriver::DriverModel)
        .Field("DriverNPC", &DummyDriver::DriverNPC)
        .Field("DriverVehStatusPrefab", &DummyDriver::DriverVehStatusPrefab)
        .Field("forceGetOutAnimationLength", &DummyDriver::forceGetOutAnimationLength)
        .Field("getOutAnimationLength", &DummyDriver::getOutAnimationLength);
}

}  // namespace Game::Vehicle
