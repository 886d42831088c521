/*
 * Turns one number, bladesRotateSpeed, into rotor motion, sound and air drag on each body step.
 * BodyStep only lets that number fall, and only when no controller is attached. Drive mounts a gun
 * controller and restarts the water check, while GetOut and DeInit both hand the gun controller
 * back.
 */
#include "vehicles/DrivableHelicopter.h"

#include "vehicles/HelicopterControlPanel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "vehicles/HelicopterController.h"
#include "vehicles/HelicopterGunController.h"
#include "vehicles/VehicleGunMount.h"

using platform::Quaternion;
using platform::Vector3;

namespace Game::Vehicle {

// Reads the mounted gun controller, so the result is null while none is mounted or before it has a
// last fired weapon.
Weapon* DrivableHelicopter::LastFiredGun() const {
    platform::GameObject* go = gunControllerLocal.get();
    auto* gun = go ? go->GetComponent<HelicopterGunController>() : nullptr;
    return gun ? gun->lastFired.get() : nullptr;
}

// Shared by all helicopters; a negative value means the layer has not been found yet, and the next
// CreationSetup looks it up again.
int DrivableHelicopter::waterLayer_ = -1;

bool DrivableHelicopter::IsGrounded() const {
    auto* flown = dynamic_cast<HelicopterController*>(controller.get());
    // Any other controller, or none, fails the cast and counts as grounded.
    return !flown || flown->IsGrounded();
}

void DrivableHelicopter::CreationSetup() {
    DrivableVehicle::CreationSetup();
    if (waterLayer_ < 0) waterLayer_ = platform::LayerNames::NameToLayer(WaterLayerName);
    bladesAudioSource = GetComponentInChildren<platform::AudioSource>(true);
    if (platform::AudioSource* a = bladesAudioSource.get()) a->Stop();
    // The top speed is read from the controller template, so pitch and drag can be scaled before
    // anyone has flown it. Without that component it keeps its old value, 0 at first.
    if (platform::GameObject* prefab = VehicleControllerPrefab.get())
        if (auto* c = prefab->GetComponent<HelicopterController>()) maxBladeRotateSpeed = c->MaxBladesRotateSpeed;
}

void DrivableHelicopter::Init() {
    DrivableVehicle::Init();
    bladesRotateSpeed = 0.0f;
}

void DrivableHelicopter::Drive(::Player* driver) {
    DrivableVehicle::Drive(driver);
    // Must come before StartRoutine, or the fresh water check would be stopped too.
    StopAllRoutines();
    // Our own water routine is one of them: the check goes on while it is flown.
    StartRoutine(CheckingIsOnWater());
    MountGunController<HelicopterGunController>(this, GunController.get(), gunControllerLocal, driver);
}

void DrivableHelicopter::GetOut() {
    DrivableVehicle::GetOut();
    ReturnGunController(gunControllerLocal);
}

void DrivableHelicopter::DeInit() {
    DrivableVehicle::DeInit();
    ReturnGunController(gunControllerLocal);
}

bool DrivableHelicopter::AddObstacle() {
    const bool added = DrivableVehicle::AddObstacle();
    // The extra obstacle follows the base result, so it does not appear when the base refuses its
    // own.
    if (added)
        if (platform::GameObject* extra = AdditionalObstacles.get()) extra->SetActive(true);
    return added;
}

void DrivableHelicopter::RemoveObstacle() {
    DrivableVehicle::RemoveObstacle();
    if (platform::GameObject* extra = AdditionalObstacles.get())
        if (extra->activeSelf()) extra->SetActive(false);
}

void DrivableHelicopter::BodyStep() {
    DrivableVehicle::BodyStep();
    if (!gameObject()->activeInHierarchy()) return;
    const float dt = platform::Time::deltaTime();
    if (bladesRotateSpeed > 0.0f) {
        // An abandoned rotor loses 1 unit per second: from 10 it takes ten seconds to stop, and
        // the clamp keeps it from turning backward.
        if (!controller) bladesRotateSpeed = std::max(0.0f, bladesRotateSpeed - dt);
        // The speed is used as the angle for one step, without scaling by time.
        if (platform::GameObject* big = BigBlade.get()) big->transform()->Rotate(Vector3(0.0f, bladesRotateSpeed, 0.0f));
        if (platform::GameObject* small = SmallBlade.get()) small->transform()->Rotate(Vector3(bladesRotateSpeed, 0.0f, 0.0f));
    }
    // A top blade speed of 0 leaves nothing to scale the pitch and drag by.
    const float share = maxBladeRotateSpeed > 0.0f ? bladesRotateSpeed / maxBladeRotateSpeed : 0.0f;
    if (platform::AudioSource* a = bladesAudioSource.get()) {
        if (bladesRotateSpeed > 0.0f) {
            if (!a->isPlaying()) a->Play();
            // At speed 5 of 20 the share is 0.25, so the sound plays at a quarter of its normal
            // pitch.
            if (share >= 0.0f) a->set_pitch(share);
        } else if (a->isPlaying()) {
            a->Stop();
        }
    }
    // Drag follows the rotor: with RigidbodyMaxDrag at 1 a half-speed rotor gives 0.5, and a
    // stopped one gives none, so the body falls freely.
    if (platform::Rigidbody* rb = MainRigidbody()) rb->set_drag(RigidbodyMaxDrag * share);
    // Only the helicopter being flown speaks for the panel: a parked one would show its get-out
    // button to a hero on foot.
    if (dynamic_cast<HelicopterController*>(controller.get()))
        if (::HelicopterControlPanel* panel = ::HelicopterControlPanel::Instance())
            if (platform::GameObject* button = panel->GetOutButton.get()) button->SetActive(IsGrounded());
}

}  // namespace Game::Vehicle
