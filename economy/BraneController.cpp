#include "economy/BraneController.h"

#include <exception>

#include "economy/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace Brane {

void Controller::Awake() {
    if (instance && instance.get() != this) {
        platform::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    platform::Object::KeepAcrossLoads(gameObject());
}

void Controller::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void Controller::RewardedVideo(Result result) {
    customActionVideo = std::move(result);
    isAdmob = false;
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAd();
    VideoEvent("Click");
}

void Controller::ActionVideo(bool value) {
    if (customActionVideo) customActionVideo(value);
    try {
        VideoEvent(value ? "Completed" : "Failed");
    } catch (const std::exception& e) {
        platform::Debug::LogError(e.what());
    }
}

void Controller::VideoEvent(const std::string& message) {
    // The game-analytics design event has no SDK to go to on a desktop; the app-analytics one only
    // goes once that SDK is ready.
    if (firebaseInitialized) platform::Debug::Log("Event :Video_" + message);
}

}  // namespace Brane
