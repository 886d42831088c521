/*
 * Holds the one pending reward callback and runs it when an ad pays, and brings up analytics and
 * remote configuration. RewardedVideo stores the callback and asks the ad controller for a video;
 * the ad notices come back through ActionVideo. Startup is a chain of callbacks that must keep its
 * order: analytics ready, defaults set, remote values fetched, then activated.
 */
#include "economy/BraneController.h"

#include <exception>

#include "economy/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Services.h"

namespace Brane {

namespace {
void DebugLine(const std::string& line) {
    if (platform::Debug::Verbose()) platform::Debug::Log(line);
}
}  // namespace

void Controller::Awake() {
    if (instance && instance.get() != this) {
        platform::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    platform::Object::KeepAcrossLoads(gameObject());
    // The callback may come after this object is gone; the Ref then tests false, where a plain
    // this would dangle.
    platform::Ref<Controller> self(this);
    platform::Services::Analytics().Start([self](bool available, const std::string& status) {
        if (self) self->OnAnalyticsReady(available, status);
    });
}

void Controller::OnDestroy() {
    // A duplicate removed in Awake also ends here and must not clear the link to the first
    // instance.
    if (instance.get() == this) instance = nullptr;
}

void Controller::OnAnalyticsReady(bool available, const std::string& status) {
    dependencyStatus = status;
    if (!available) {
        platform::Debug::LogError("The app analytics cannot start: " + status);
        return;
    }
    DebugLine("Enabling data collection.");
    platform::AnalyticsService& analytics = platform::Services::Analytics();
    analytics.SetCollectionEnabled(true);
    DebugLine("Set user properties.");
    analytics.SetUserProperty("sign_up_method", "Google");
    // From here on VideoEvent also sends through LogEvent; before that, or if analytics never
    // starts, only the design events go out.
    firebaseInitialized = true;
    platform::Ref<Controller> self(this);
    platform::Services::RemoteConfig().SetDefaults({{"ActionsAdsTime", 20LL},
                                                    {"IsBannerAd", true},
                                                    {"IsAdaptiveBannerAd", true},
                                                    {"IsInterstitialAd", true},
                                                    {"IsRewardedAd", true}},
                                                   [self] {
                                                       if (self) self->FetchRemoteData();
                                                   });
}

void Controller::FetchRemoteData() {
    DebugLine("Fetching data...");
    platform::Services::RemoteConfig().Fetch(0.0, [](const platform::RemoteFetchResult& r) {
        using R = platform::RemoteFetchResult;
        if (r.outcome == R::Outcome::Canceled) DebugLine("Fetch canceled.");
        else if (r.outcome == R::Outcome::Faulted) DebugLine("Fetch encountered an error.");
        else DebugLine("Fetch completed successfully!");
        // The outcome above is only logged; the status decides, and fetched values are activated
        // on Success alone.
        switch (r.status) {
            case R::Status::Success:
                platform::Services::RemoteConfig().Activate([](const std::string& fetchTime) {
                    DebugLine("Remote data loaded and ready (last fetch time " + fetchTime + ").");
                });
                break;
            case R::Status::Failure:
                if (r.failure == R::Failure::Throttled) DebugLine("Fetch throttled until " + r.throttledUntil);
                else if (r.failure == R::Failure::Error) DebugLine("Fetch failed for unknown reason");
                break;
            case R::Status::Pending: DebugLine("Latest Fetch call still pending."); break;
        }
    });
}

void Controller::RewardedVideo(Result result) {
    // Stored before the video is asked for, so a notice arriving during the call finds the new
    // callback. Without an ad controller it just stays stored, and the click is still reported.
    customActionVideo = std::move(result);
    isAdmob = false;
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAd();
    VideoEvent("Click");
}

void Controller::ActionVideo(bool value) {
    // The reward comes first and outside the try, so trouble with the event cannot take it away;
    // an exception from the callback itself passes on to the caller.
    if (customActionVideo) customActionVideo(value);
    try {
        VideoEvent(value ? "Completed" : "Failed");
    } catch (const std::exception& e) {
        platform::Debug::LogError(e.what());
    }
}

void Controller::VideoEvent(const std::string& message) {
    platform::AnalyticsService& analytics = platform::Services::Analytics();
    analytics.DesignEvent("Video_" + message);
    if (!firebaseInitialized) return;
    analytics.LogEvent("Video_" + message, {});
    DebugLine("Event :Video_" + message);
}

}  // namespace Brane
