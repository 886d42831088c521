/*
 * Runs the one mission countdown. StartCountdown stores the time and the mission, FixedUpdate
 * takes time off and refreshes the text, and the step that finds no time left reports the mission
 * to GameEventManager as failed and ends the countdown. The countdown flag gates the whole loop.
 * The displayed minutes and seconds are a cache that keeps the text from being rebuilt while its
 * digits stay the same.
 */
#include "missions/QwestTimerManager.h"

#include <cmath>
#include <cstdio>

#include "economy/HelpfullAdsManager.h"
#include "frontend/InGameLogManager.h"
#include "missions/GameEventManager.h"
#include "missions/Qwest.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace Game::GlobalComponent::Qwest {

platform::Ref<QwestTimerManager> QwestTimerManager::instance;

// A copy takes over the text link only; the counting state gets its defaults, so the copy starts
// idle and without a mission.
QwestTimerManager::QwestTimerManager(const QwestTimerManager& other) : platform::GameBehaviour(other), TimerText(other.TimerText) {}

QwestTimerManager* QwestTimerManager::Instance() {
    if (!instance) throw platform::Exception("Qwest Timer Manager not found!");
    return instance.get();
}

void QwestTimerManager::Awake() {
    instance = this;
    // The flag decides, so a countdown started before Awake keeps its text visible.
    if (TimerText) TimerText->gameObject()->SetActive(countdown);
}

void QwestTimerManager::OnDestroy() {
    // Only the registered component clears the slot; if a later Awake has replaced it, the newer
    // one stays registered.
    if (instance.get() == this) instance = nullptr;
    currentQwest = nullptr;
}

namespace {
// Minutes and seconds of a remaining time, never below zero: the last step may overshoot.
void Split(float remaining, float& minutes, float& seconds) {
    const float r = std::max(remaining, 0.0f);
    // 125.7 s gives 2 and 5; -0.02 s is raised to 0 first and gives 0 and 0.
    minutes = std::floor(r / 60.0f);
    seconds = std::floor(std::fmod(r, 60.0f));
}
}  // namespace

std::string QwestTimerManager::Format(float remaining) {
    float minutes = 0.0f, seconds = 0.0f;
    Split(remaining, minutes, seconds);
    char buffer[32];
    // Two digits are the minimum width, so 6000 s reads 100:00.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds));
    return buffer;
}

void QwestTimerManager::StartCountdown(float timerValue, const std::shared_ptr<Qwest>& qwest) {
    // The full time stays as set here when time is added later, so a share is counted from the
    // starting value.
    currentTimerValue = maxTimerValue = timerValue;
    countdown = true;
    currentQwest = qwest;
    // Force the first display: the values shown belong to no countdown yet.
    displayedMin = displayedSec = -1.0f;
    UpdateDisplay();
    if (TimerText) TimerText->gameObject()->SetActive(true);
}

void QwestTimerManager::EndCountdown() {
    countdown = false;
    if (TimerText) TimerText->set_text("");
    currentTimerValue = 0.0f;
    currentQwest = nullptr;
    displayedMin = displayedSec = 0.0f;
    if (TimerText) TimerText->gameObject()->SetActive(false);
}

void QwestTimerManager::AddAdditionalTimeOfProcentMaxTime(float procent) {
    // The share is a fraction of one: 0.25 of a 120 s mission adds 30 s. The log drops the
    // decimals, so 7.8 s is announced as 7.
    const float added = maxTimerValue * procent;
    currentTimerValue += added;
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull())
        log->RegisterNewMessage(MessageType::AddQuestTime, std::to_string(static_cast<int>(std::trunc(added))));
}

void QwestTimerManager::QwestCanceled(const std::shared_ptr<Qwest>& qwest) {
    // Missions are compared by identity; cancelling another mission leaves the countdown running.
    if (countdown && qwest && qwest == currentQwest) EndCountdown();
}

void QwestTimerManager::UpdateDisplay() {
    float minutes = 0.0f, seconds = 0.0f;
    Split(currentTimerValue, minutes, seconds);
    if (minutes == displayedMin && seconds == displayedSec) return;
    if (TimerText) TimerText->set_text(Format(currentTimerValue));
    displayedMin = minutes;
    displayedSec = seconds;
}

void QwestTimerManager::FixedUpdate() {
    if (!countdown) return;
    // The step that crosses zero still shows 00:00 and returns. The failure comes one step later,
    // so time added in between that lifts the value above zero keeps the mission going.
    if (currentTimerValue > 0.0f) {
        currentTimerValue -= platform::Time::deltaTime();
        if (currentTimerValue < HelpOfferTime) {
            using Game::GlobalComponent::HelpfulAds::HelpfullAdsManager;
            using Game::GlobalComponent::HelpfulAds::HelpfullAdsType;
            // The help manager decides whether and when to show the offer; asked every such step.
            if (HelpfullAdsManager* help = HelpfullAdsManager::Instance()) {
                try {
                    help->OfferAssistance(HelpfullAdsType::Time, nullptr);
                } catch (const platform::Exception& e) {
                    // A help list without the time help costs the offer, not the countdown.
                    platform::Debug::LogError(e.what());
                }
            }
        }
        UpdateDisplay();
        return;
    }
    // The local copy keeps the mission alive through the call, even if currentQwest is cleared
    // meanwhile.
    std::shared_ptr<Qwest> qwest = currentQwest;
    if (GameEventManager* hub = GameEventManager::Instance()) hub->QwestFailed(qwest);
    EndCountdown();
}

}  // namespace Game::GlobalComponent::Qwest
