/*
 * Throws the rider off when the bicycle's trigger volume runs into something solid. Init finds the
 * controller through the vehicle above it, and each contact is filtered before that controller is
 * told to drop its rider; with no controller, contacts are ignored.
 */
#include "vehicles/BikeTrigger.h"

#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/GameObject.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleController.h"

namespace Game::Vehicle {

int BikeTrigger::sensorLayer_ = -1;

int BikeTrigger::collisionSensorLayerNumber() {
    // Looked up once and then kept; a negative result is looked up again on the next call.
    if (sensorLayer_ < 0) sensorLayer_ = platform::LayerNames::NameToLayer("CollisionSensor");
    return sensorLayer_;
}

void BikeTrigger::Init() {
    collisionSensorLayerNumber();
    DrivableVehicle* v = GetComponentInParent<DrivableVehicle>();
    controller = v ? v->controller.get() : nullptr;
}

void BikeTrigger::OnTriggerEnter(platform::Collider* other) {
    // Other sensors and seat volumes are nothing to run into.
    if (!other || other->isTrigger()) return;
    if (other->GetComponentInParent<::Player>()) return;
    if (other->gameObject()->layer() == collisionSensorLayerNumber()) return;
    // Its own body's colliders are not something it ran into.
    DrivableVehicle* mine = GetComponentInParent<DrivableVehicle>();
    if (mine && other->GetComponentInParent<DrivableVehicle>() == mine) return;
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    VehicleController* c = controller.get();
    // A bicycle nobody rides, or whose controller is switched off, has no one to throw.
    if (!pim || !pim->inVehicle || !c || !c->isActiveAndEnabled()) return;
    c->DropFrom();
}

}  // namespace Game::Vehicle
