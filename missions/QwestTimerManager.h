#pragma once
// The countdown of the timed mission: the remaining time as "mm:ss" on a screen text, the time
// help offered in the last 5 s, the extra time tasks and the help add, and the mission failed
// when the time runs out. Only one timed mission runs at a time, so there is one countdown.
#include <memory>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Text.h"

namespace Game::GlobalComponent::Qwest {

class Qwest;

class QwestTimerManager : public platform::GameBehaviour {
public:
    // Below this many seconds the time help is asked for.
    static constexpr float HelpOfferTime = 5.0f;

    // The registered countdown; raises "Qwest Timer Manager not found!" when none has registered.
    static QwestTimerManager* Instance();
    static QwestTimerManager* InstanceOrNull() { return instance.get(); }

    // Shown only while counting; the component sits above it, so hiding it stops nothing.
    platform::Ref<platform::Text> TimerText;

    bool countdown = false;
    float currentTimerValue = 0.0f;
    float maxTimerValue = 0.0f;
    std::shared_ptr<Qwest> currentQwest;
    float displayedMin = 0.0f;
    float displayedSec = 0.0f;

    QwestTimerManager() = default;
    QwestTimerManager(const QwestTimerManager& other);

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    void StartCountdown(float timerValue, const std::shared_ptr<Qwest>& qwest);
    void EndCountdown();
    void AddAdditionalTime(float value) { currentTimerValue += value; }
    // The time help: a share of the mission's full time, announced in the message log.
    void AddAdditionalTimeOfProcentMaxTime(float procent);
    void QwestCanceled(const std::shared_ptr<Qwest>& qwest);

    // "mm:ss" of a remaining time; a time below zero reads as 00:00.
    static std::string Format(float remaining);

private:
    void UpdateDisplay();
    static platform::Ref<QwestTimerManager> instance;
};

}  // namespace Game::GlobalComponent::Qwest
