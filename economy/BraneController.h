#pragma once
// The single entry point for rewarded videos and the analytics hub: every reward in the game asks
// it for a video and hands one callback that takes whether the reward was earned. The callback is
// called with true only when a video pays; a video that never comes leaves it uncalled. It starts
// the analytics and the remote configuration of platform/services.
#include <functional>
#include <string>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Brane {

class Controller : public platform::GameBehaviour {
public:
    using Result = std::function<void(bool)>;

    // The first instance; later copies destroy themselves.
    static Controller* Instance() { return instance.get(); }

    Result customActionVideo;
    bool isAdmob = false;
    // The app-analytics side is running: its events are sent from then on.
    bool firebaseInitialized = false;
    // Why the app analytics could not start, when it could not.
    std::string dependencyStatus = "UnavailableOther";

    void Awake() override;
    void OnDestroy() override;

    // Replaces any pending callback, then asks the ad controllers for a video.
    void RewardedVideo(Result result);
    // The end of every rewarded flow: calls the pending callback (it stays stored).
    void ActionVideo(bool value);
    void VideoEvent(const std::string& message);

private:
    void OnAnalyticsReady(bool available, const std::string& status);
    void FetchRemoteData();

    static inline platform::Ref<Controller> instance;
};

}  // namespace Brane
