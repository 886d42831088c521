/*
 * Carries one driving session from Init to DeInit. Init borrows the model attachment from the
 * pool, binds the body and its rigidbody, and points the controls, the camera and the engine sound
 * at them; DeInit undoes the bindings, returns the attachment and calls back last. In between,
 * each physics step advances the player's stamina and health and sets the engine flag from the
 * water test. Until Init has stored a body, that step finds no sensor and keeps the engine on.
 */
#include "vehicles/VehicleController.h"

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Controls.h"
#include "foundation/PoolManager.h"
#include "frontend/DangerIndicator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/WaterSensor.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSound.h"
#include "vehicles/VehicleSpecific.h"

using platform::Quaternion;
using platform::Vector3;

namespace Game::Vehicle {

void VehicleController::Init(Game::Vehicle::DrivableVehicle* body) {
    if (!body) return;
    if (Game::Vehicle::VehicleSpecific* prefab = body->VehicleSpecificPrefab.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) {
            // The copy is parented before its local pose is cleared, so it sits exactly at the
            // controller's origin. DeInit hands this same copy back through the stored component.
            if (platform::GameObject* copy = pool->GetFromPool(prefab->gameObject())) {
                VehicleSpecific = copy->GetComponent<Game::Vehicle::VehicleSpecific>();
                copy->transform()->SetParent(transform());
                copy->transform()->set_localPosition(Vector3::zero());
                copy->transform()->set_localRotation(Quaternion::identity());
            }
        }
    MainRigidbody = body->MainRigidbody();
    // Read before ApplyCenterOfMass runs below, so it holds the rigidbody's centre as it was at
    // entry.
    primordialCenterOfMass = MainRigidbody ? MainRigidbody->centerOfMass() : Vector3::zero();
    DrivableVehicle = body;
    Controls::SetControlsByVehicle(GetVehicleType());
    SetCameraFollowTarget(body);
    player = PlayerInteractionsManager::Player();
    body->ApplyCenterOfMass(body->VehiclePoints.CenterOfMass.get());
    if (platform::AudioSource* engine = EngineAudioSource.get()) {
        VehicleSound* sounds = body->SoundsPrefab.get();
        // Engine clips exist on car attachments and those derived from them, such as motorcycles;
        // for a helicopter the cast gives null and no clip is started here.
        auto* model = dynamic_cast<CarSpecific*>(body->VehicleSpecificPrefab.get());
        if (sounds && !sounds->EngineSounds.empty() && sounds->EngineSounds[0] && model && !model->EngineSounds.empty()) {
            engine->set_clip(model->EngineSounds[0]);
            engine->Play();
        }
    }
    IsInitialized = true;
}

void VehicleController::SetCameraFollowTarget(Game::Vehicle::DrivableVehicle* body) {
    CameraManager* cm = CameraManager::Instance();
    if (!cm || !body) return;
    cm->SetCameraTarget(body->transform());
    // The mode is switched before the config is applied, because the config goes to whichever mode
    // is current at that moment.
    cm->SetMode(CameraModeType, false);
    if (CameraMode* mode = cm->GetCurrentCameraMode()) mode->SetCameraConfigMode(ConfigName);
}

void VehicleController::DeInit(Callback callbackAfterDeInit) {
    IsInitialized = false;
    if (platform::AudioSource* engine = EngineAudioSource.get()) {
        engine->Stop();
        engine->set_clip(nullptr);
    }
    MainRigidbody = nullptr;
    DrivableVehicle = nullptr;
    if (Game::Vehicle::VehicleSpecific* attachment = VehicleSpecific.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(attachment->gameObject());
    VehicleSpecific = nullptr;
    // Called after the references are gone and the attachment is returned, so the callback meets a
    // controller that is already released.
    if (callbackAfterDeInit) callbackAfterDeInit();
}

void VehicleController::FixedUpdate() { BaseStep(); }

void VehicleController::BaseStep() {
    if (::Player* p = player.get()) {
        p->stats.stamina.DoFixedUpdate();
        p->Health.DoFixedUpdate();
    }
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    ::WaterSensor* sensor = body ? body->WaterSensor.get() : nullptr;
    // Both conditions are needed: a wet sensor on a body that isn't deep leaves the engine
    // running. The test is repeated each step, so a body that gets out of the water has its engine
    // back on the next one.
    if (sensor && sensor->InWater() && body->DeepInWater) {
        Drowning();
        if (player)
            if (DangerIndicator* danger = DangerIndicator::Instance()) danger->Activate("You are drowning.");
    } else {
        EnableEngine();
        if (player)
            if (DangerIndicator* danger = DangerIndicator::Instance()) danger->Deactivate();
    }
}

// Runs on every step spent sinking, so an override has to bear repeated calls.
void VehicleController::Drowning() { DisableEngine(); }

void VehicleController::EnableEngine() {
    if (!engineEnabled) engineEnabled = true;
}

void VehicleController::DisableEngine() {
    if (engineEnabled) engineEnabled = false;
}

}  // namespace Game::Vehicle
