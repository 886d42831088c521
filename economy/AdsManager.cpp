/*
 * Loads and shows the mediation network's ads, with the direct network as fallback for
 * interstitials and rewarded videos. Start registers the kept instance as listener and initializes
 * the network; OnInitialized asks for the first ads. From then on notices drive the next step: a
 * closed ad loads its successor, a failed interstitial or rewarded load sets a retry time that
 * Update watches, and an earned reward goes to the Brane controller. The flag
 * isInterstialAdPresent, also set by the direct controller, keeps OnApplicationPause from showing
 * an app-open ad on the return from another ad.
 */
#include "economy/AdsManager.h"

#include <cmath>

#include "economy/AdMob_Wend.h"
#include "economy/BraneController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"

using platform::AdFormat;
using platform::AdNotice;
using platform::AdNoticeKind;

namespace {
platform::AdService& Ads() { return platform::Services::MediationAds(); }

// Lines for developers; built only when someone reads them, so a retry costs no memory.
template <class Build>
void DebugLine(Build build) {
    if (platform::Debug::Verbose()) platform::Debug::Log(build());
}

// The wait before the next load after `attempt` failures in a row: 2, 4, 8, 16 ... s.
float RetryDelay(int attempt) { return std::exp2(static_cast<float>(attempt)); }
}  // namespace

void AdsManager::Awake() {
    if (!instance) {
        instance = this;
        platform::Object::KeepAcrossLoads(gameObject());
    }
}

void AdsManager::Start() {
    // A further copy stays alive but does not register itself, so it gets no notices.
    if (instance.get() != this) return;
    Ads().SetListener(this);
    Ads().Initialize(MaxSdkKey);
}

void AdsManager::OnDestroy() {
    if (instance.get() != this) return;
    instance = nullptr;
    // The network holds a plain pointer to this object, so it must be withdrawn before the object
    // is gone; a listener set by someone else in the meantime stays.
    if (Ads().listener() == this) Ads().SetListener(nullptr);
}

void AdsManager::Update() {
    const float now = platform::Time::time();
    if (interstitialRetryAt >= 0.0f && now >= interstitialRetryAt) {
        // Cleared before the load, so that a failure reported during the call can set a new time
        // without having it wiped here.
        interstitialRetryAt = -1.0f;
        LoadInterstitial();
    }
    if (rewardedRetryAt >= 0.0f && now >= rewardedRetryAt) {
        rewardedRetryAt = -1.0f;
        LoadRewardedAd();
    }
}

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) return;
    // No app-open ad right after a full-screen one.
    if (isInterstialAdPresent) {
        isInterstialAdPresent = false;
        return;
    }
    DebugLine([] { return std::string("Call Send"); });
    ShowAdIfReady();
}

bool AdsManager::InterstitialReady() const { return Ads().IsReady(AdFormat::Interstitial, InterstitialAdUnitId); }
bool AdsManager::RewardedReady() const { return Ads().IsReady(AdFormat::Rewarded, RewardedAdUnitId); }

void AdsManager::ShowInterstitial(bool isRewarded) {
    // Kept until the Hidden notice, which has to know whether closing this ad pays.
    isRewardedIntestitial = isRewarded;
    if (InterstitialReady()) {
        isInterstialAdPresent = true;
        Ads().Show(AdFormat::Interstitial, InterstitialAdUnitId, "");
        return;
    }
    // Asking also starts a load at the direct network when it has nothing, so even a miss prepares
    // its next ad.
    if (AdMob_Wend::IsInterstitialReady(AdMob_Wend::RequestFloorType::AllPrice)) {
        AdMob_Wend::ShowInterstitial(isRewarded);
        isInterstialAdPresent = true;
    }
    // Reached whether or not the direct network filled in: mediation had nothing ready, so it gets
    // a request for the next time.
    LoadInterstitial();
}

void AdsManager::ShowRewardedAd() {
    if (RewardedReady()) {
        isInterstialAdPresent = true;
        Ads().Show(AdFormat::Rewarded, RewardedAdUnitId, platform::SettingsStore::GetString("RewardedAdPlacement", "default"));
        return;
    }
    // Mediation is asked to load for the next time, while the direct network shows its video now
    // or, having none, starts a load as well.
    LoadRewardedAd();
    AdMob_Wend::ShowRewardedAdmob();
}

void AdsManager::LoadInterstitial() {
    if (!InterstitialReady()) Ads().Load(AdFormat::Interstitial, InterstitialAdUnitId);
}

void AdsManager::LoadRewardedAd() {
    if (!RewardedReady()) Ads().Load(AdFormat::Rewarded, RewardedAdUnitId);
}

// With no ad ready, a return to the foreground only starts the load; the ad can appear at a later
// return.
void AdsManager::ShowAdIfReady() {
    if (Ads().IsReady(AdFormat::AppOpen, AppOpenAdUnitId))
        Ads().Show(AdFormat::AppOpen, AppOpenAdUnitId, "");
    else
        Ads().Load(AdFormat::AppOpen, AppOpenAdUnitId);
}

void AdsManager::ShowBanner() {
    isBannerShowing = true;
    Ads().SetBannerVisible(AdFormat::Banner, BannerAdUnitId, true);
}

void AdsManager::HideBanner() {
    // Records what was asked for, not what the network displays; ToggleBannerVisibility decides by
    // it.
    isBannerShowing = false;
    Ads().SetBannerVisible(AdFormat::Banner, BannerAdUnitId, false);
}

void AdsManager::ToggleBannerVisibility() {
    if (isBannerShowing) HideBanner();
    else ShowBanner();
}

void AdsManager::OnAdNotice(const AdNotice& notice) {
    if (notice.kind == AdNoticeKind::Initialized) {
        OnInitialized();
        return;
    }
    switch (notice.format) {
        case AdFormat::Interstitial: OnInterstitialNotice(notice); break;
        case AdFormat::Rewarded: OnRewardedNotice(notice); break;
        case AdFormat::Banner:
            if (notice.kind == AdNoticeKind::Paid) ReportRevenue("Banner_", "BannerAdPlacement", notice.revenue);
            break;
        case AdFormat::AppOpen:
            // A failed app-open load gets no retry time; the next ShowAdIfReady asks again.
            if (notice.kind == AdNoticeKind::Hidden) Ads().Load(AdFormat::AppOpen, AppOpenAdUnitId);
            break;
        default: break;
    }
}

void AdsManager::OnInitialized() {
    LoadInterstitial();
    LoadRewardedAd();
    Ads().CreateBanner(AdFormat::Banner, BannerAdUnitId, maxBannerPosition);
    if (Ads().IsReady(AdFormat::AppOpen, AppOpenAdUnitId))
        Ads().Show(AdFormat::AppOpen, AppOpenAdUnitId, "");
    else
        AdMob_Wend::ShowRewardedAdmob();
}

void AdsManager::OnInterstitialNotice(const AdNotice& notice) {
    switch (notice.kind) {
        case AdNoticeKind::Loaded:
            // The row of failures is broken, so the next failure waits 2 s again.
            interstitialRetryAttempt = 0;
            DebugLine([] { return std::string("Interstitial loaded"); });
            break;
        case AdNoticeKind::LoadFailed:
            DebugLine([&] { return "Interstitial failed to load with error code: " + std::to_string(notice.errorCode); });
            DebugLine([&] { return InterstitialAdUnitId + "InterstitialAdUnitId"; });
            // Counted before the delay is worked out: the first failure gives 2 s, the third 8 s,
            // so a third failure at time 100 is retried in the first Update at 108 or later.
            ++interstitialRetryAttempt;
            interstitialRetryAt = platform::Time::time() + RetryDelay(interstitialRetryAttempt);
            break;
        case AdNoticeKind::DisplayFailed:
            DebugLine([&] { return "Interstitial failed to display with error code: " + std::to_string(notice.errorCode); });
            // Reloads at once, without a delay; LoadInterstitial does nothing if another ad is
            // ready.
            LoadInterstitial();
            break;
        case AdNoticeKind::Hidden:
            DebugLine([] { return std::string("Interstitial dismissed"); });
            platform::SettingsStore::SetInt("InterstitialAdsCount", platform::SettingsStore::GetInt("InterstitialAdsCount", 0) + 1);
            // A rewarded interstitial pays on closing, unlike a rewarded video, which pays on
            // RewardEarned. The flag stays as it is until the next ShowInterstitial overwrites it.
            if (isRewardedIntestitial)
                if (Brane::Controller* hub = Brane::Controller::Instance()) hub->ActionVideo(true);
            LoadInterstitial();
            break;
        case AdNoticeKind::Paid: ReportRevenue("Interstitial_", "InterstitialAdPlacement", notice.revenue); break;
        default: break;
    }
}

void AdsManager::OnRewardedNotice(const AdNotice& notice) {
    switch (notice.kind) {
        case AdNoticeKind::Loaded:
            rewardedRetryAttempt = 0;
            DebugLine([] { return std::string("Rewarded ad loaded"); });
            break;
        case AdNoticeKind::LoadFailed:
            DebugLine([&] { return "Rewarded ad failed to load with error code: " + std::to_string(notice.errorCode); });
            // Rewarded videos keep their own count and time, so failures of one kind do not
            // lengthen the wait of the other.
            ++rewardedRetryAttempt;
            rewardedRetryAt = platform::Time::time() + RetryDelay(rewardedRetryAttempt);
            break;
        case AdNoticeKind::DisplayFailed:
            DebugLine([&] { return "Rewarded ad failed to display with error code: " + std::to_string(notice.errorCode); });
            LoadRewardedAd();
            break;
        case AdNoticeKind::Displayed: DebugLine([] { return std::string("Rewarded ad displayed"); }); break;
        case AdNoticeKind::Clicked: DebugLine([] { return std::string("Rewarded ad clicked"); }); break;
        case AdNoticeKind::Hidden:
            DebugLine([] { return std::string("Rewarded ad dismissed"); });
            LoadRewardedAd();
            break;
        case AdNoticeKind::RewardEarned:
            platform::SettingsStore::SetInt("RewardedAdsCount", platform::SettingsStore::GetInt("RewardedAdsCount", 0) + 1);
            if (Brane::Controller* hub = Brane::Controller::Instance()) hub->ActionVideo(true);
            DebugLine([] { return std::string("Rewarded ad received reward"); });
            break;
        case AdNoticeKind::Paid: ReportRevenue("Reward_", "RewardedAdPlacement", notice.revenue); break;
        default: break;
    }
}

// Prefix and placement serve only the developer line; the event sent at the end carries neither.
void AdsManager::ReportRevenue(const char* prefix, const char* placementKey, const platform::AdRevenue& revenue) {
    const std::string placement = platform::SettingsStore::GetString(placementKey, "default");
    DebugLine([&] { return prefix + placement + revenue.unitId + revenue.network; });
    // The direct network reports its own impressions.
    if (revenue.network == platform::Services::DirectAds().NetworkName()) return;
    // The currency is a fixed USD, and the value is sent as it came, without conversion.
    platform::Services::Analytics().LogEvent("ad_impression", {{"ad_platform", Ads().NetworkName()},
                                                               {"ad_source", revenue.network},
                                                               {"ad_unit_name", revenue.unitId},
                                                               {"ad_format", revenue.format},
                                                               {"value", revenue.value},
                                                               {"currency", std::string("USD")}});
}
