/*
 * Each fixed step compares the scene time with the last counted mark and adds one minute to the
 * lifetime total once more than 60 s lie between them.
 */
#include "economy/AnalyticsController.h"

#include "platform/scene/Time.h"
#include "player/PlayerInfoManager.h"

namespace Common::Analytics {

void AnalyticsController::Start() { alreadyConsideredTime = platform::Time::timeSinceLevelLoad(); }

void AnalyticsController::FixedUpdate() {
    const float now = platform::Time::timeSinceLevelLoad();
    if (now - alreadyConsideredTime > 60.0f) {
        // The mark moves to now, so a minute counted at 60.02 s puts the next one after 120.02 s.
        alreadyConsideredTime = now;
        PlayerInfoManager::set_TotalTimeInGame(PlayerInfoManager::TotalTimeInGame() + 1);
    }
    if (!firstEventIsSent) {
        firstEventIsSent = now >= TimeThresholdToStartSendingEvents;
        return;
    }
    if (timer >= TimePeriodToRepeatSendingEvents) timer = 0.0f;
    else timer += platform::Time::deltaTime();
}

}  // namespace Common::Analytics
