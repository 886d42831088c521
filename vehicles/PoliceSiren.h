#pragma once
// The light bar and siren of a police vehicle. While a police driver sits in it (0.2 s after the
// vehicle is taken from its pool), or while the player drives it, the siren sounds, a red and a blue
// light alternate every half second and the red and blue map marks blink; everything goes off when
// the driver leaves or the vehicle goes back to its pool.
#include <memory>

#include "foundation/PoolManager.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace Game::Vehicle {

class DrivableVehicle;
class DummyDriver;

class PoliceSiren : public platform::GameBehaviour, public IInitable {
public:
    static constexpr int ChangeMarkerWaitingFrame = 15;

    // Designer-set.
    platform::Ref<platform::GameObject> BlueLight;
    platform::Ref<platform::GameObject> RedLight;
    platform::Ref<platform::GameObject> BlueMark;
    platform::Ref<platform::GameObject> RedMark;
    float ChangeLightTime = 0.5f;
    platform::Ref<platform::AudioSource> SirenAudioSource;
    std::shared_ptr<platform::AudioClip> SirenSound;

    // Run-time.
    bool working = false;
    bool activeRedLight = false;
    bool activeRedMark = false;
    platform::Ref<DummyDriver> currentDummyDriver;

    PoliceSiren();
    PoliceSiren(const PoliceSiren& other);

    void Awake() override;
    void FixedUpdate() override;
    // Pool take: the siren's clip, and a look for the seated driver 0.2 s later.
    void Init() override;
    // Pool return and the driver's exit: everything off.
    void DeInit() override;
    void InitDummyDriver();

private:
    void StartWorking();
    void FlipLights();
    platform::Routine Marks();
    DrivableVehicle* Body();

    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
    platform::Ref<DrivableVehicle> body;
    bool playerDriving = false;
};

}  // namespace Game::Vehicle
