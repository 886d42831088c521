#pragma once
// Play statistics of a scene: the lifetime play time, counted in whole minutes of the scene's time
// into the counters. (The statistics' events are not sent: the game has no analytics manager yet to
// hand them to the analytics service.)
#include "platform/scene/GameBehaviour.h"

namespace Common::Analytics {

class AnalyticsController : public platform::GameBehaviour {
public:
    static constexpr float TimeThresholdToStartSendingEvents = 20.0f;
    static constexpr float TimePeriodToRepeatSendingEvents = 300.0f;

    float timer = 0.0f;
    // Scene time (s) up to which play time has been counted.
    float alreadyConsideredTime = 0.0f;
    bool firstEventIsSent = false;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace Common::Analytics
