#include "player/WaterSensor.h"

#include <algorithm>
#include <string>

#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

using platform::Collider;

int WaterSensor::WaterLayerNumber = -1;

void WaterSensor::Awake() {
    if (WaterLayerNumber == -1) WaterLayerNumber = platform::LayerNames::NameToLayer("Water");
    waterHeight = defaultSurfaceHeight;
    if (!sensorCollider) sensorCollider = GetComponent<Collider>();
}

void WaterSensor::Start() { gameIsStarted = true; }

void WaterSensor::OnEnable() {
    if (DebugLog && Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Сенсор воды проснулся.");
}

void WaterSensor::FixedUpdate() { CheckSurface(); }

float WaterSensor::SurfaceOf(Collider* water) {
    platform::Bounds b = water->bounds();
    if (b.size().sqrMagnitude() > 0.0f) return b.max().y;
    return water->transform()->position().y;
}

void WaterSensor::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->layer() != WaterLayerNumber) return;
    if (lastEnteredTrigger.get() == other) return;
    waterHeight = SurfaceOf(other);
    ++waterTriggersCount;
    lastEnteredTrigger = other;
    if (DebugLog)
        platform::Debug::Log("Вошел в триггер: " + std::to_string(waterTriggersCount) + " " + other->gameObject()->name());
}

void WaterSensor::OnTriggerExit(Collider* other) {
    if (!other || other->gameObject()->layer() != WaterLayerNumber) return;
    if (lastEnteredTrigger.get() == other) lastEnteredTrigger = nullptr;
    waterTriggersCount = std::max(waterTriggersCount - 1, 0);
    // Out of every water volume there is no surface (a sinking test would still see the last one).
    // The in-water flag goes with it at once: until the next check it would pair "in water" with
    // the no-surface height, and whatever moves towards the surface would head 1000 m down.
    if (waterTriggersCount == 0) {
        waterHeight = defaultSurfaceHeight;
        currSurfaceStatePack.InWater = false;
    }
    if (DebugLog && Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Вышел из триггера: " + std::to_string(waterTriggersCount));
}

void WaterSensor::Init() { CheckSurface(); }

void WaterSensor::Reset() {
    waterTriggersCount = 0;
    lastEnteredTrigger = nullptr;
    currSurfaceStatePack.SetTypePack(false, false, false);
    waterHeight = defaultSurfaceHeight;
}

void WaterSensor::CheckSurface() { currSurfaceStatePack.InWater = waterTriggersCount > 0; }
