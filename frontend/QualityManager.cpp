#include "frontend/QualityManager.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "foundation/BaseProfile.h"
#include "frontend/TrafficSlider.h"
#include "frontend/WaitingPanelController.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Exception.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"

namespace Game::GlobalComponent::Quality {

platform::Ref<QualityManager> QualityManager::instance;

QualityManager& QualityManager::Instance() {
    if (!instance) throw platform::Exception("QualityManager is not initialized");
    return *instance;
}

int QualityManager::QualityLevel() { return BaseProfile::ResolveValue<int>("QualityLevel", LowQualityLevelIndex); }
int QualityManager::FarClipPlane() { return BaseProfile::ResolveValue<int>("FarClipPlane", 300); }
int QualityManager::CountVehicles() { return BaseProfile::ResolveValue<int>("MaxCountVehicles", 5); }
int QualityManager::CountPedestrians() { return BaseProfile::ResolveValue<int>("MaxCountPedestrians", 5); }

// The stored limit is clamped; the running traffic takes the value as given.
void QualityManager::SetCountVehicles(int n) {
    BaseProfile::StoreValue<int>(std::clamp(n, MinCountVehicles, MaxCountVehicles), "MaxCountVehicles");
    Game::Traffic::TrafficSlider::UpdteValue();
    if (auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull()) traffic->MaxCountVehicles = n;
}
void QualityManager::SetCountPedestrians(int n) {
    BaseProfile::StoreValue<int>(std::clamp(n, MinCountPedestrians, MaxCountPedestrians), "MaxCountPedestrians");
    Game::Traffic::TrafficSlider::UpdteValue();
    if (auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull()) traffic->MaxCountPedestrians = n;
}

QualityLvls QualityManager::QualityLvl() {
    int level = QualityLevel();
    if (level >= MidQualityLevelIndex && level <= UltraQualityLevelIndex) return static_cast<QualityLvls>(level - 6);
    return QualityLvls::Low;
}

void QualityManager::ChangeQuality(QualityLvls lvl, bool setNow) {
    switch (lvl) {
        case QualityLvls::Low: SetQuality(LowQualityLevelIndex, LowQualityClipPlane, setNow); break;
        case QualityLvls::Mid: SetQuality(MidQualityLevelIndex, MidQualityClipPlane, setNow); break;
        case QualityLvls::High: SetQuality(HighQualityLevelIndex, HighQualityClipPlane, setNow); break;
        case QualityLvls::Ultra: SetQuality(UltraQualityLevelIndex, UltraQualityClipPlane, setNow); break;
    }
}

void QualityManager::ChangeQuality(int level, bool setNow) {
    if (level >= MidQualityLevelIndex && level <= UltraQualityLevelIndex) SetQuality(level, level * 200 - 1150, setNow);
    else SetQuality(LowQualityLevelIndex, LowQualityClipPlane, setNow);
}

void QualityManager::SetQuality(int level, int farClip, bool change) {
    int n = level == LowQualityLevelIndex ? 5 : level;
    SetCountPedestrians(n);
    SetCountVehicles(n);
    BaseProfile::StoreValue<int>(level, "QualityLevel");
    BaseProfile::StoreValue<int>(farClip, "FarClipPlane");
    // Behind the scene's waiting panel two frames later, so the costly switch happens while the
    // panel shows; without a panel at once. Either way after the values are stored.
    if (change) {
        if (WaitingPanelController* waiting = WaitingPanelController::Instance()) waiting->StartWaiting([level, farClip] { Apply(level, farClip); });
        else Apply(level, farClip);
    }
    if (updateQuality) updateQuality.Invoke();
}

// The engine's level carries the shadows, texture filtering and colour precision of the four.
void QualityManager::Apply(int level, int farClip) {
    platform::QualitySettings::SetQualityLevel(level);
    ChangeFog(false);
    if (CameraManager* cameras = CameraManager::Instance())
        if (platform::Camera* camera = cameras->ViewCamera.get()) camera->set_farClipPlane(static_cast<float>(farClip));
}

void QualityManager::ChangeTrafficDensity(int qualityLevel) {
    int n = qualityLevel == LowQualityLevelIndex ? 5 : qualityLevel;
    SetCountPedestrians(n);
    SetCountVehicles(n);
}

void QualityManager::ChangeFog(bool disable) {
    if (QualityLevel() == LowQualityLevelIndex || disable) platform::RenderSettings::fog = false;
}

void QualityManager::ChangeCameraCliping(float farClip) {
    int clip = static_cast<int>(farClip);
    if (CameraManager* cameras = CameraManager::Instance())
        if (platform::Camera* camera = cameras->ViewCamera.get()) camera->set_farClipPlane(static_cast<float>(clip));
    BaseProfile::StoreValue<int>(clip, "FarClipPlane");
    ChangeFog(false);
}

void QualityManager::Awake() { instance = this; }

// A scene start re-applies what is saved: the level and draw distance, and the traffic density the
// player chose with the slider after the level, which the level's own limits would overwrite.
void QualityManager::Start() {
    const int vehicles = CountVehicles();
    const int pedestrians = CountPedestrians();
    SetQuality(QualityLevel(), FarClipPlane(), true);
    SetCountPedestrians(pedestrians);
    SetCountVehicles(vehicles);
}

}  // namespace Game::GlobalComponent::Quality
