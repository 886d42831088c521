#pragma once
// The mediation ad controller: first choice for interstitials and rewarded videos, owner of the
// gameplay banner and of an app-open ad shown on the return to the foreground. It drives the
// mediation network of platform/services; on a desktop that network has nothing to load, so every
// load fails and is asked again later, nothing is shown and no reward is ever paid.
#include <string>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/services/AdService.h"

class AdsManager : public platform::GameBehaviour, private platform::AdListener {
public:
    // The first instance created; it stays across scene changes.
    static AdsManager* Instance() { return instance.get(); }

    // Settings of the ad network (no built-in values for the key and the two units).
    std::string MaxSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string AppOpenAdUnitId = "ENTER_AppOpen_AD_UNIT_ID_HERE";
    std::string BannerAdUnitId = "ENTER_BANNER_AD_UNIT_ID_HERE";
    platform::AdPosition maxBannerPosition = platform::AdPosition::Bottom;

    bool isBannerShowing = false;
    bool isRewardedIntestitial = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    // Game time at which a load that failed is asked again; negative while none waits.
    float interstitialRetryAt = -1.0f;
    float rewardedRetryAt = -1.0f;
    // A full-screen ad has just been shown; consumed by the next return to the foreground.
    static inline bool isInterstialAdPresent = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Mediation first, else the direct network's; then a new load.
    void ShowInterstitial(bool isRewarded);
    // Mediation first, else the direct network's; nothing is shown when neither has one ready.
    void ShowRewardedAd();
    // Loads unless one of that kind is ready.
    void LoadInterstitial();
    void LoadRewardedAd();
    bool InterstitialReady() const;
    bool RewardedReady() const;
    // Shows the app-open ad when one is ready, otherwise starts loading one.
    void ShowAdIfReady();

    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    bool BannerShown() const { return isBannerShowing; }

private:
    void OnAdNotice(const platform::AdNotice& notice) override;
    void OnInitialized();
    void OnInterstitialNotice(const platform::AdNotice& notice);
    void OnRewardedNotice(const platform::AdNotice& notice);
    void ReportRevenue(const char* prefix, const char* placementKey, const platform::AdRevenue& revenue);

    static inline platform::Ref<AdsManager> instance;
};
