/*
 * Switches one vehicle's lights, map marks and siren sound on and off as a unit. Two paths lead to
 * StartWorking: the delayed look for a seated DummyDriver that Init schedules, and FixedUpdate
 * seeing a controller on the vehicle. Either way DeInit clears the state, so the next start begins
 * from silence. The working flag keeps a second start out, and playerDriving records which path
 * began the ride.
 */
#include "vehicles/PoliceSiren.h"

#include "platform/core/Delegate.h"
#include "platform/scene/GameObject.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/DummyDriver.h"

using platform::GameObject;

namespace Game::Vehicle {

namespace {
void Show(const platform::Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace

PoliceSiren::PoliceSiren() = default;

// A copy keeps the designer's objects and timing; it starts switched off.
PoliceSiren::PoliceSiren(const PoliceSiren& o)
    : platform::GameBehaviour(o),
      IInitable(o),
      BlueLight(o.BlueLight),
      RedLight(o.RedLight),
      BlueMark(o.BlueMark),
      RedMark(o.RedMark),
      ChangeLightTime(o.ChangeLightTime),
      SirenAudioSource(o.SirenAudioSource),
      SirenSound(o.SirenSound) {}

void PoliceSiren::Awake() {
    slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { FlipLights(); }, ChangeLightTime);
    DeInit();
}

DrivableVehicle* PoliceSiren::Body() {
    if (!body) body = GetComponentInParent<DrivableVehicle>();
    return body.get();
}

void PoliceSiren::Init() {
    if (platform::AudioSource* source = SirenAudioSource.get())
        if (SirenSound) source->set_clip(SirenSound);
    Invoke("InitDummyDriver", 0.2f);
}

void PoliceSiren::DeInit() {
    if (platform::AudioSource* source = SirenAudioSource.get()) {
        source->Stop();
        source->set_clip(nullptr);
    }
    Show(BlueLight, false);
    Show(RedLight, false);
    Show(BlueMark, false);
    Show(RedMark, false);
    // Binding the same object and method again stands for the delegate that InitDummyDriver added.
    if (DummyDriver* driver = currentDummyDriver.get()) driver->DummyExitEvent.Remove(platform::Delegate<void()>::Bind(this, &PoliceSiren::DeInit));
    currentDummyDriver = nullptr;
    working = false;
    playerDriving = false;
    StopAllRoutines();
    // A vehicle returned within 0.2 s still has its driver look pending; left alone, it could
    // start the siren after this switch-off.
    CancelInvoke("InitDummyDriver");
}

void PoliceSiren::InitDummyDriver() {
    DrivableVehicle* vehicle = Body();
    DummyDriver* driver = vehicle ? vehicle->GetComponentInChildren<DummyDriver>() : nullptr;
    // A parked police car has nobody inside: it stays silent.
    if (!driver) return;
    currentDummyDriver = driver;
    driver->DummyExitEvent.Add(platform::Delegate<void()>::Bind(this, &PoliceSiren::DeInit));
    StartWorking();
}

void PoliceSiren::StartWorking() {
    if (working) return;
    if (platform::AudioSource* source = SirenAudioSource.get()) {
        // DeInit takes the clip away, and Init may not run again before the player gets in, so it
        // is put back here.
        if (!source->clip() && SirenSound) source->set_clip(SirenSound);
        source->Play();
    }
    if (gameObject()->activeInHierarchy()) StartRoutine(Marks());
    working = true;
}

void PoliceSiren::FixedUpdate() {
    // The player at the wheel works the light bar too; it goes off when he gets out.
    DrivableVehicle* vehicle = Body();
    const bool driven = vehicle && vehicle->controller;
    if (driven && !working) {
        StartWorking();
        // Set just for a start made by the player, so a siren run by a dummy driver is not cut off
        // for lack of a controller.
        playerDriving = true;
    } else if (!driven && playerDriving) {
        DeInit();
    }
    if (working && slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void PoliceSiren::FlipLights() {
    activeRedLight = !activeRedLight;
    Show(RedLight, activeRedLight);
    Show(BlueLight, !activeRedLight);
}

platform::Routine PoliceSiren::Marks() {
    for (;;) {
        activeRedMark = !activeRedMark;
        Show(RedMark, activeRedMark);
        Show(BlueMark, !activeRedMark);
        // Counted in frames, not seconds: 15 frames last 0.25 s at 60 fps and 0.5 s at 30.
        for (int i = 0; i < ChangeMarkerWaitingFrame; ++i) co_await platform::WaitForEndOfFrame();
    }
}

}  // namespace Game::Vehicle
