/*
 * Requests, shows and reloads the ads of the direct network. Start registers one file-level
 * listener and initializes the network; the Initialized notice then makes the first requests, and
 * later notices pay rewards and load the next ad. Notices are handled statically, so only the
 * app-open ad needs a living copy of the component, reached through appOpenHolder.
 */
#include "economy/AdMob_Wend.h"

#include "economy/AdsManager.h"
#include "economy/BraneController.h"
#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/services/Services.h"

using platform::AdFormat;
using platform::AdNoticeKind;

namespace {
// Whether the network's ad objects have been made (on the first request of each).
bool bannerView = false, adaptiveView = false, interstitialObject = false, rewardedObject = false;
// The copy that started last: it holds the app-open ad.
platform::Ref<AdMob_Wend> appOpenHolder;

platform::AdService& Ads() { return platform::Services::DirectAds(); }

// The listener is a static object rather than a copy of the component, so the pointer given to the
// network stays valid when a copy is destroyed.
struct Listener final : platform::AdListener {
    void OnAdNotice(const platform::AdNotice& notice) override { AdMob_Wend::OnAdNotice(notice); }
};
Listener listener;
}  // namespace

void AdMob_Wend::Start() {
    platform::Object::KeepAcrossLoads(gameObject());
    appOpenHolder = this;
    // The listener goes in before Initialize, so the Initialized notice, which starts the first
    // loads, has a receiver.
    Ads().SetListener(&listener);
    Ads().Initialize(appId);
}

void AdMob_Wend::OnDestroy() {
    // A copy that is no longer the holder must leave the link alone, or its end would cut off the
    // newer copy's app-open ad.
    if (appOpenHolder.get() == this) appOpenHolder = nullptr;
}

void AdMob_Wend::RequestBanner(platform::AdPosition position) {
    // BottomRight, the default argument, stands for no choice and is replaced by bannerPosition,
    // so an explicit BottomRight is replaced too. Any other position is used as given.
    tempAdPosition = position == platform::AdPosition::BottomRight ? bannerPosition : position;
    // The view is made once: a later request with another position changes tempAdPosition and
    // loads again, but creates no new view until DestroyBanner has cleared the flag.
    if (!bannerView) {
        Ads().CreateBanner(AdFormat::Banner, bannerID, tempAdPosition);
        bannerView = true;
    }
    Ads().Load(AdFormat::Banner, bannerID);
}

void AdMob_Wend::ShowBanner() {
    IsShownBanner = true;
    if (bannerView) Ads().SetBannerVisible(AdFormat::Banner, bannerID, true);
}

void AdMob_Wend::HideBanner() {
    if (bannerView) Ads().SetBannerVisible(AdFormat::Banner, bannerID, false);
}

void AdMob_Wend::ShowAdaptiveBanner() {
    IsShownAdaptive = true;
    if (adaptiveView) Ads().SetBannerVisible(AdFormat::AdaptiveBanner, Adaptive_bannerID, true);
}

void AdMob_Wend::HideAdaptiveBanner() {
    if (adaptiveView) Ads().SetBannerVisible(AdFormat::AdaptiveBanner, Adaptive_bannerID, false);
}

void AdMob_Wend::DestroyBanner() {
    if (!bannerView) return;
    Ads().DestroyBanner(AdFormat::Banner, bannerID);
    bannerView = false;
}

void AdMob_Wend::RequestInterstitial() {
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Rquest Interstiail");
    interstitialObject = true;
    Ads().Load(AdFormat::Interstitial, interstitialID);
}

// A false answer for AllPrice also starts a load, so asking again later may succeed; the other
// types return false without a load.
bool AdMob_Wend::IsInterstitialReady(RequestFloorType type) {
    if (type != RequestFloorType::AllPrice) return false;
    if (interstitialObject && Ads().IsReady(AdFormat::Interstitial, interstitialID)) return true;
    RequestInterstitial();
    return false;
}

void AdMob_Wend::ShowInterstitial(bool isRewarded) {
    // Set before Show, since the Hidden notice reads it to decide whether closing the ad pays.
    IsRewardedInterstitial = isRewarded;
    AdsManager::isInterstialAdPresent = true;
    if (IsInterstitialReady(RequestFloorType::AllPrice)) Ads().Show(AdFormat::Interstitial, interstitialID, "");
}

void AdMob_Wend::CreateAndLoadRewardedAd() {
    rewardedObject = true;
    Ads().Load(AdFormat::Rewarded, rewardedAdID);
}

bool AdMob_Wend::RewardedLoaded() { return rewardedObject && Ads().IsReady(AdFormat::Rewarded, rewardedAdID); }

void AdMob_Wend::ShowRewardedAdmob() {
    if (RewardedLoaded()) {
        Ads().Show(AdFormat::Rewarded, rewardedAdID, "");
        AdsManager::isInterstialAdPresent = true;
        return;
    }
    CreateAndLoadRewardedAd();
}

void AdMob_Wend::LoadAdAppOpen() { Ads().Load(AdFormat::AppOpen, AppOpen_ID); }

void AdMob_Wend::OnAdNotice(const platform::AdNotice& notice) {
    if (notice.kind == AdNoticeKind::Initialized) {
        if (platform::Debug::Verbose()) platform::Debug::Log("Initialization complete.");
        RequestBanner(platform::AdPosition::BottomRight);
        RequestInterstitial();
        if (AdMob_Wend* holder = appOpenHolder.get()) holder->LoadAdAppOpen();
        CreateAndLoadRewardedAd();
        return;
    }
    switch (notice.format) {
        case AdFormat::Interstitial:
            if (notice.kind != AdNoticeKind::Hidden) break;
            // One showing pays once: the flag is cleared here, and the next closing pays only if
            // ShowInterstitial sets it again.
            if (IsRewardedInterstitial) {
                if (Brane::Controller* hub = Brane::Controller::Instance()) hub->ActionVideo(true);
                IsRewardedInterstitial = false;
            }
            RequestInterstitial();
            break;
        case AdFormat::Rewarded:
            if (notice.kind == AdNoticeKind::RewardEarned) {
                if (platform::Debug::Verbose()) platform::Debug::Log("Rewarded Claimed");
                if (Brane::Controller* hub = Brane::Controller::Instance()) hub->ActionVideo(true);
                platform::Services::Host().ShowToast("Reward hase added");
            } else if (notice.kind == AdNoticeKind::Hidden && !RewardedLoaded()) {
                CreateAndLoadRewardedAd();
            }
            break;
        case AdFormat::AppOpen: {
            // Null once the holder is destroyed; a loaded ad is then not recorded on any copy.
            AdMob_Wend* holder = appOpenHolder.get();
            if (notice.kind == AdNoticeKind::LoadFailed) {
                if (platform::Debug::Verbose()) platform::Debug::Log("Failed to load the ad. (reason: " + notice.message + ")");
            } else if (notice.kind == AdNoticeKind::Loaded && holder) {
                holder->appOpenHeld = true;
                holder->loadTime = platform::DateTime::UtcNow();
                if (platform::Debug::Verbose()) platform::Debug::Log("End Request  ");
            }
            break;
        }
        default: break;  // banner loads have no effect
    }
}
