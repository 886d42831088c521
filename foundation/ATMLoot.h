#pragma once
// Robbing a cash machine: the on-screen button starts the drill, a progress image fills over about
// ten seconds, then the cash is shown to be collected (a floor machine also turns away and stops
// blocking).
#include <cstdint>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"

class ATMLoot : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> DrillParticle;
    platform::Ref<platform::GameObject> AtmCash;
    int32_t AtmHealth = 0;
    platform::Ref<platform::Image> ImageSlider;
    platform::Ref<platform::GameObject> drillingUI;
    platform::Ref<platform::GameObject> collectCash;
    bool isBottom = false;
    platform::Ref<platform::GameObject> ShootATM;
    platform::Ref<platform::GameObject> ATMPoint;
    int32_t num = 0;

    void SHowSparks();
    void startTimer();
};
